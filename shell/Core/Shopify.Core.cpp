#include "Shopify.Core.h"

#include "Qz.FMX.Analytics.Google.h"
#include "Qz.Logger.FileStream.h"
#include "Qz.Logs.h"
#include "Qz.Services.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Threading.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.Application.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.CacheManager.h"
#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.h"
#include "Shopify.MutationController.h"
#include "Shopify.Settings.h"
#include "Shopify.Tasks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtCore/QtGlobal>

namespace {

constexpr qint64 CMegabyte = 1024 * 1024;

const QString CBannerLine = QString(49, u'*');

QString ExceptionMessage(const std::exception& AE)
{
    if (const auto* own = dynamic_cast<const Exception*>(&AE))
        return own->Message();
    return QString::fromUtf8(AE.what());
}

} // namespace

struct TCore::TRegisteredClasses
{
    TMainViewClass MainView;
    TDataAppClass DataApp;
    TServiceClass<IDataStyles> DataStyles;
    TServiceClass<ISplash> Splash;
    TServiceClass<IMainViewCtrls> MainViewCtrls;
    TServiceClass<IQzNotificationCenter> NotificationCenter;
    TServiceClass<IGridThumbsManager> GridThumbsManager;
};

TCore::TRegisteredClasses& TCore::Registered()
{
    static TRegisteredClasses classes;
    return classes;
}

TCore::TCore() = default;

TCore::~TCore() = default;

int TCore::Run(int& AArgc, char** AArgv)
{
    TShopifyApplication app(AArgc, AArgv);
    const auto core = std::make_shared<TCore>();
    Core = core;
    int exitCode = 1;
    try {
        if (core->Initialize())
            exitCode = app.Run();
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TCore.Run"));
        qCritical().noquote() << ApplicationTitle() << "could not start:" << ExceptionMessage(E);
    }
    try {
        core->Finallize();
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TCore.Finallize"));
        exitCode = 1;
    }
    // Whatever still wants the main thread now would wait for it for good, and
    // the application object's end waits for the pool's threads.
    TMainThread::ShutDown();
    return exitCode;
}

void TCore::RegisterMainView(TMainViewClass AClass)
{
    Registered().MainView = std::move(AClass);
}

void TCore::RegisterDataApp(TDataAppClass AClass)
{
    Registered().DataApp = std::move(AClass);
}

void TCore::RegisterDataStyles(TServiceClass<IDataStyles> AClass)
{
    Registered().DataStyles = std::move(AClass);
}

void TCore::RegisterSplash(TServiceClass<ISplash> AClass)
{
    Registered().Splash = std::move(AClass);
}

void TCore::RegisterMainViewCtrls(TServiceClass<IMainViewCtrls> AClass)
{
    Registered().MainViewCtrls = std::move(AClass);
}

void TCore::RegisterNotificationCenter(TServiceClass<IQzNotificationCenter> AClass)
{
    Registered().NotificationCenter = std::move(AClass);
}

void TCore::RegisterGridThumbsManager(TServiceClass<IGridThumbsManager> AClass)
{
    Registered().GridThumbsManager = std::move(AClass);
}

QString TCore::ApplicationTitle()
{
    return QStringLiteral("Crateline for Shopify");
}

// --- ICore ------------------------------------------------------------------

std::shared_ptr<IShopifyConnection> TCore::GetApiConnection() const
{
    return Get(FApiConnection);
}

std::shared_ptr<IDataConnection> TCore::GetDataConnection() const
{
    return Get(FDataConnection);
}

std::shared_ptr<IQzNotificationCenter> TCore::GetNotificationCenter() const
{
    return Get(FNotificationCenter);
}

std::shared_ptr<ITaskManager> TCore::GetTaskManager() const
{
    return Get(FTaskManager);
}

std::shared_ptr<IGridThumbsManager> TCore::GetGridThumbsManager() const
{
    return Registered().GridThumbsManager.FindPlatformService();
}

std::shared_ptr<IDataStyles> TCore::GetDataStyles() const
{
    return Registered().DataStyles.FindPlatformService();
}

std::shared_ptr<IMutationController> TCore::GetMutationController() const
{
    return Get(FMutationController);
}

void TCore::UpdateSplashMessage(const QString& AMessage)
{
    if (!TMainThread::IsMainThread()) {
        // The splash is a window: it is touched on the main thread only.
        try {
            TMainThread::Queue([this, AMessage] { UpdateSplashMessage(AMessage); });
        } catch (const Exception&) {
            // No main thread runs any more: there is no splash to show it on.
        }
        return;
    }
    if (FSplash)
        FSplash->UpdateMessage(AMessage);
}

// --- Start-up ---------------------------------------------------------------

bool TCore::Initialize()
{
    TShopifyApplication& app = TShopifyApplication::Instance();
    app.setApplicationName(ApplicationTitle());
    app.setApplicationVersion(TVersion::OfApp().ToString());
    app.SetOnTerminateRequest([this] { OnTerminateRequest(); });
    // A toast accepts only the closes it asks for itself; the application's
    // quit asks every window to close and is dropped when one refuses.
    app.SetOnQuit([this] {
        if (const std::shared_ptr<IQzNotificationCenter> centre = GetNotificationCenter())
            centre->CancelAll();
    });

    app.SetExceptionHook(
        [this](QObject* AReceiver, const std::exception& AE) { OnAppException(AReceiver, AE); });
    TMainThread::SetExceptionHook([this](const std::exception_ptr& AException, const QString&) {
        try {
            std::rethrow_exception(AException);
        } catch (const std::exception& E) {
            OnAppException(nullptr, E);
        } catch (...) {
            OnAppException(nullptr, Exception(QStringLiteral("Unknown exception")));
        }
    });

    RegisterAppServices();
    // The settings, and with them the configuration file, are read once the
    // log can tell what was wrong with them, and before anything reads a
    // configured value.
    AppSettings();

    FFormsCreatedID = TMessageManager::DefaultManager().SubscribeToMessage<TFormsCreatedMessage>(
        [this](const TFormsCreatedMessage&) { OnFormsCreated(); });

    if (FSplash)
        FSplash->ShowSplash();
    UpdateSplashMessage(QStringLiteral("Initializing..."));

    const TRegisteredClasses& classes = Registered();
    FDataStyles = classes.DataStyles.Create();
    // The windows made next take their icons from its image list.
    classes.DataStyles.AddPlatformService(FDataStyles);
    if (classes.DataApp)
        FDataApp = classes.DataApp([] { return AppSettings()->GetActiveStoreName(); });
    if (classes.MainView) {
        FMainView = classes.MainView();
        app.SetMainForm(FMainView.get());
    }
    return true;
}

void TCore::RegisterAppServices()
{
    FSystemInfo = TQzSystemInfo::CreatePlatformSystemInfo();
    TQzServices::Add(IQzSystemInfo::IID(), FSystemInfo);

    FLoggingService = TQzLoggerFile::Create(TShopifyPath::GetLogDir());
    TQzServices::Add(ILoggingService::IID(), FLoggingService);
    TPlatformServicesHelper::HAddPlatformService(ILoggingService::IID(), FLoggingService);

    LogStartInfo();

    const TRegisteredClasses& classes = Registered();
    FMainViewCtrls = classes.MainViewCtrls.Create();
    classes.MainViewCtrls.AddPlatformService(FMainViewCtrls);

    FSplash = classes.Splash.Create();
    classes.Splash.AddPlatformService(FSplash);

    const std::shared_ptr<IQzNotificationCenter> notificationCenter
        = classes.NotificationCenter.Create();
    if (const auto centre
        = std::dynamic_pointer_cast<TQzNotificationCenterBase>(notificationCenter))
        centre->SetOnClick([this](TQzNotificationCenterBase&, const QString& AName) {
            OnNotificationClick(AName);
        });
    Set(FNotificationCenter, notificationCenter);
    classes.NotificationCenter.AddPlatformService(notificationCenter);

    TPlatformServicesHelper::HAddPlatformService<IThrottleManager>(
        IThrottleManager::IID(), std::make_shared<TThrottleManager>());

    FCacheManager = std::make_shared<TCacheManager>();
    TPlatformServicesHelper::HAddPlatformService(ICacheManager::IID(), FCacheManager);

    classes.GridThumbsManager.AddPlatformService(classes.GridThumbsManager.Create());

    const std::shared_ptr<ITaskManager> taskManager = std::make_shared<TTaskManager>();
    Set(FTaskManager, taskManager);
    TPlatformServicesHelper::HAddPlatformService(ITaskManager::IID(), taskManager);

    const auto mutationController = std::make_shared<TMutationController>();
    mutationController->SetOnError([this](TShopifyMutation& ASender, const QString& AMessage) {
        OnMutationError(ASender, AMessage);
    });
    Set(FMutationController, std::shared_ptr<IMutationController>(mutationController));
    TPlatformServicesHelper::HAddPlatformService<IMutationController>(IMutationController::IID(),
                                                                      mutationController);
}

void TCore::LogStartInfo() const
{
    Log::i(QString());
    Log::i(CBannerLine);
    Log::i(QStringLiteral("STARTING [%1] ").arg(TQzPath::AppFileName()));
    if (FSystemInfo) {
        Log::i(QStringLiteral("OS: ") + FSystemInfo->KernelVersion());
        Log::i(QStringLiteral("CPU frequency: %1 Mhz").arg(FSystemInfo->CPUHz()));
        Log::i(QStringLiteral("System memory: %1 Mb, Available: %2 Mb")
                   .arg(FSystemInfo->TotalMemSize() / CMegabyte)
                   .arg(FSystemInfo->AvailMemSize() / CMegabyte));
        Log::i(QStringLiteral("User: ") + FSystemInfo->CurrentUser());
    }
    Log::i(QStringLiteral("App ver.: [") + TVersion::OfApp().ToString() + u']');
    Log::i(TQzPath::AppFileNameOnly() + QStringLiteral(" initializing..."));
    Log::i(QString());
}

void TCore::OnFormsCreated()
{
    // Whatever start-up meets, the splash does not stay up, and without a
    // main window there is nothing left to wait for.
    const auto finish = qScopeGuard([this] {
        if (FSplash)
            FSplash->HideSplash();
        if (!FMainView) {
            Log::w(QStringLiteral("TCore: no main view is registered; the application ends "
                                  "after start-up"));
            qWarning().noquote() << ApplicationTitle()
                                 << "has no main window in this build: start-up has run and the "
                                    "application ends. Its log is in"
                                 << TShopifyPath::GetLogDir();
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    });
    // The connections are not registered yet: this only points the image cache.
    ApplyConfig(false);
    TMessageManager::DefaultManager().Unsubscribe<TFormsCreatedMessage>(
        std::exchange(FFormsCreatedID, 0));
    RunApp();
}

void TCore::RunApp()
{
    // After the main window, made in Initialize: its screens save their
    // pending edits for the store used so far before the new one is applied.
    FConfigActivateID
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageConfigActivate>(
            [this](const TMessageConfigActivate&) { ApplyConfig(false); });
    RegisterOnRunAppServices();

    const std::shared_ptr<TAppSettings> settings = AppSettings();
    // A settings file that could not be read is left as it is; the user is
    // told why the connections are missing.
    if (!settings->LoadError().isEmpty())
        ShowError(settings->LoadError());
    TAppRunMode mode = TAppRunMode::Settings;
    if (settings->GetCount() == 0) {
        mode = TAppRunMode::FirstRun;
    } else if (!settings->GetActiveConfig()) {
        // Activating sends TMessageConfigActivate, which applies it without a test.
        settings->Activate(settings->GetItem(0)->ConfigName());
        mode = TAppRunMode::Settings;
    } else {
        mode = ApplyConfig(true) ? TAppRunMode::Data : TAppRunMode::Settings;
    }
    TMessageManager::DefaultManager().SendMessage(TMessageRunApp(mode));
}

void TCore::RegisterOnRunAppServices()
{
    Log::i(QStringLiteral("TCore.RegisterOnRunAppServices"));
    if (FDataApp)
        TPlatformServicesHelper::HAddPlatformService(IDataConnection::IID(), FDataApp);
    std::shared_ptr<IDataConnection> dataConnection;
    TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), dataConnection);
    Set(FDataConnection, dataConnection);

    const std::shared_ptr<IShopifyConnection> apiConnection
        = std::make_shared<TShopifyConnection>();
    Set(FApiConnection, apiConnection);
    TPlatformServicesHelper::HAddPlatformService(IShopifyConnection::IID(), apiConnection);
}

bool TCore::ApplyConfig(bool ATestConnection)
{
    FStoreInUse = false;
    const std::shared_ptr<TAppSettings> settings = AppSettings();
    const TConfigItem* active = settings->GetActiveConfig();
    if (!active)
        return false;
    // The running cache tasks belong to the store used so far: they stop
    // before anything of the new store is touched, or their next pages would
    // come from the new store and land in the old database. So do the
    // thumbnail downloads, whose files would land in the new store's image
    // folder, where a picture of the same file name would show the other
    // store's image.
    if (FCacheManager)
        FCacheManager->Clear();
    if (const std::shared_ptr<ITaskManager> taskManager = GetTaskManager())
        taskManager->Clear();
    ImageCache().SetCacheDir(TShopifyPath::GetCacheImageDir(active->StoreName()));

    const std::shared_ptr<IShopifyConnection> apiConnection = GetApiConnection();
    const std::shared_ptr<IDataConnection> dataConnection = GetDataConnection();
    if (!apiConnection || !dataConnection)
        return false;
    // Queued edits keep the connection they were queued with
    // (TMutationController::AddMutation), so they still reach their store.
    apiConnection->SetCredentials(ConfigCredentials(active));
    // What the shared models hold, or are still loading, is the old store's.
    ModelFactory().ResetAll();
    if (ATestConnection && !TestConnection(*apiConnection))
        return false;
    try {
        dataConnection->Reconnect();
    } catch (const std::exception& E) {
        // A cache that cannot be opened (locked, damaged) is no usable store.
        Log::Exception(E, QStringLiteral("TCore.ApplyConfig"));
        ShowError(ExceptionMessage(E));
        return false;
    }
    try {
        ModelFactory().RefreshAll();
    } catch (const std::exception& E) {
        // The store is in use all the same; a model that failed to refresh
        // loads again when it is next asked.
        Log::Exception(E, QStringLiteral("TCore.ApplyConfig"));
    }
    FStoreInUse = true;
    return true;
}

bool TCore::TestConnection(IShopifyConnection& AConnection) const
{
    QString refused;
    try {
        if (AConnection.TestConnection(refused, nullptr))
            return true;
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TCore.ApplyConfig"));
        ShowError(QStringLiteral("The store cannot be reached: ") + ExceptionMessage(E),
                  TNotificationNames::StoreUnreachable);
        return false;
    }
    // The store's status and message; the request's token is in neither.
    Log::w(QStringLiteral("TCore.ApplyConfig: the store refused the connection test: ") + refused);
    ShowError(QStringLiteral("The store refused the connection test: ") + refused,
              TNotificationNames::StoreUnreachable);
    return false;
}

// --- Events -----------------------------------------------------------------

void TCore::OnAppException(const QObject* ASender, const std::exception& AE) const
{
    const QString sender
        = ASender ? QString::fromLatin1(ASender->metaObject()->className()) : QString();
    Log::Exception(AE, QStringLiteral("TCore.OnAppException ") + sender);
}

void TCore::OnMutationError(TShopifyMutation& ASender, const QString& AMessage)
{
    // Every change the store did not take is told as not saved, with the
    // reason; so is one that a refused token kept from the store, which the
    // user may not connect with the refusal told before.
    QString subject = ASender.Subject();
    if (subject.isEmpty())
        subject = ASender.ID().isEmpty() ? ASender.MutationName() : QString(ASender.ID());
    QString text = QStringLiteral("The change to %1 was not saved").arg(subject);
    text += AMessage.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + AMessage;
    TMainThread::Synchronize([this, &AMessage, &text] {
        Log::e(QStringLiteral("Mutation error: ") + AMessage);
        ShowError(text);
    });
}

void TCore::OnNotificationClick(const QString& AName)
{
    Log::i(QStringLiteral("Notification click: ") + AName);
    TMessageManager::DefaultManager().SendMessage(TMessageNotification(AName));
}

void TCore::OnTerminateRequest()
{
    Log::i(QStringLiteral("TCore: termination requested (SIGTERM); closing the main window"));
    if (!FMainView) {
        QCoreApplication::quit();
        return;
    }
    // Closing the main window ends the application, unless the window
    // refuses to close (it may still have something to ask).
    if (FMainView->close())
        QCoreApplication::quit();
}

void TCore::ShowError(const QString& AText, const TNotificationName& AName) const
{
    const std::shared_ptr<IQzNotificationCenter> centre = GetNotificationCenter();
    if (!centre)
        return;
    try {
        centre->ShowError(AText, QString(), AName);
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TCore.ShowError"));
    }
}

// --- Shutdown ---------------------------------------------------------------

bool TCore::Finallize()
{
    if (FFinalized)
        return true;
    FFinalized = true;
    Log::i(QStringLiteral("TCore.Finallize"));

    TMessageManager& messages = TMessageManager::DefaultManager();
    messages.Unsubscribe<TFormsCreatedMessage>(std::exchange(FFormsCreatedID, 0));
    messages.Unsubscribe<TMessageConfigActivate>(std::exchange(FConfigActivateID, 0));

    if (const std::shared_ptr<ITaskManager> taskManager = GetTaskManager())
        taskManager->Clear();
    if (FCacheManager)
        FCacheManager->Clear();

    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TMainThread::ProcessPendingCalls();

    // The main window with its screens and view models, then the shared
    // models, go while the services they use are still registered and the
    // cache database they are bound to is still open.
    FMainView.reset();
    // The changes still queued are sent while the store connection is there.
    ShutDownMutationController();
    FreeModelFactory();
    FinalizeGoogleAnalyticTracker();
    // A screen may have started a cache task on its way out (its first page
    // ended meanwhile): the tasks end before the connections they use go.
    if (FCacheManager)
        FCacheManager->Clear();

    UnRegisterOnRunAppServices();
    FDataApp.reset();
    FDataStyles.reset();
    UnRegisterAppServices();

    if (auto* app = qobject_cast<TShopifyApplication*>(QCoreApplication::instance()))
        app->SetExceptionHook(nullptr);
    TMainThread::SetExceptionHook(nullptr);
    return true;
}

void TCore::ShutDownMutationController()
{
    std::shared_ptr<IMutationController> controller;
    {
        const std::lock_guard lock(FLock);
        controller = std::exchange(FMutationController, nullptr);
    }
    TPlatformServicesHelper::HRemovePlatformService(IMutationController::IID());
    // The last reference: the controller sends what is queued within its
    // shutdown wait and logs what is left.
    controller.reset();
}

void TCore::UnRegisterOnRunAppServices()
{
    Log::i(QStringLiteral("TCore.UnRegisterOnRunAppServices"));
    TPlatformServicesHelper::HRemovePlatformService(IShopifyConnection::IID());
    Set(FApiConnection, std::shared_ptr<IShopifyConnection>());
    TPlatformServicesHelper::HRemovePlatformService(IDataConnection::IID());
    Set(FDataConnection, std::shared_ptr<IDataConnection>());
    Registered().DataStyles.RemovePlatformService();
}

void TCore::UnRegisterAppServices()
{
    Log::i(QStringLiteral("TCore.UnRegisterAppServices"));
    TPlatformServicesHelper::HRemovePlatformService(IMutationController::IID());
    Set(FMutationController, std::shared_ptr<IMutationController>());

    Log::i(QStringLiteral("TCore.UnRegister ITaskManager"));
    TPlatformServicesHelper::HRemovePlatformService(ITaskManager::IID());
    Set(FTaskManager, std::shared_ptr<ITaskManager>());

    Log::i(QStringLiteral("TCore.UnRegister IGridThumbsManager"));
    Registered().GridThumbsManager.RemovePlatformService();
    TPlatformServicesHelper::HRemovePlatformService(ICacheManager::IID());
    FCacheManager.reset();
    TPlatformServicesHelper::HRemovePlatformService(IThrottleManager::IID());

    Log::i(QStringLiteral("TCore.UnRegister IQzNotificationCenter"));
    TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
    Set(FNotificationCenter, std::shared_ptr<IQzNotificationCenter>());
    TPlatformServicesHelper::HRemovePlatformService(ISplash::IID());
    FSplash.reset();

    Log::i(QStringLiteral("TCore.UnRegister IFormSysCtrl"));
    TPlatformServicesHelper::HRemovePlatformService(IMainViewCtrls::IID());
    FMainViewCtrls.reset();

    Log::i(QStringLiteral("TCore.UnRegister ILoggingService"));
    TPlatformServicesHelper::HRemovePlatformService(ILoggingService::IID());
    // The log facade keeps the logger: the closing banner still reaches the file.
    Log::i(TQzPath::AppFileNameOnly() + QStringLiteral(" finalizing..."));
    Log::i(CBannerLine);
    Log::i(QString());
    TQzServices::Remove(ILoggingService::IID());
    FLoggingService.reset();
    TQzServices::Remove(IQzSystemInfo::IID());
    FSystemInfo.reset();
}
