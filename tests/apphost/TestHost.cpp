// The application as the start-up tests run it: the real composition root and
// services over stand-in windows, each child process one run of the program.
// What the stand-ins see goes to standard output, one line per event:
//
//     CORE api=<0|1> data=<0|1> tasks=<0|1> styles=<0|1>
//                                             the core's services while the main window is made
//     SPLASH show | SPLASH hide | SPLASH text <text>
//     RUNMODE FirstRun|Settings|Data          the run mode broadcast
//     SERVICES ok | SERVICES missing <names>  the services registered at that moment
//     ACTIVATE <connection name>              a store connection was activated
//     RECONNECT <store name>                  the cache database is being reopened
//     NOTICE <title>|<text>                   a notice reached the display
//     CLICKED <name>                          TMessageNotification after a notice was clicked
//     TASK page | TASK freed                  the stand-in cache task
//     SYNC released <exception class>         a worker's main-thread call was refused
//     LOADING | SWITCHED                      the first store's work has started;
//                                             the second connection was activated
//     EDIT <title>                            a product update has finished
//     DOWNLOAD written | DOWNLOAD freed       the stand-in thumbnail download
//     LOOKUPS <state> <vendors>               the product data model at the end
//     TOAST up                                a toast of the real toast display shows
//
//     SCREEN <class name>                     a stand-in store screen is shown
//     READY | SAVED                           the products screen is idle; its edit is saved
//     TITLE <title>                           the products screen's first product, once loaded
//
// Usage: crateline_test_host [--no-main-view | --real-main-view [--real-screens]]
// [--real-toasts] [--script=<name>]; the scripts, run once the run mode is
// known, are listed at RunScript, and those of the real main window at
// RunRealMainViewScript. With --real-toasts the notices go to the real toast
// display (no NOTICE lines). With --real-main-view the application's main
// window runs over stand-in store screens, or over the real ones with
// --real-screens.

#include "Qz.FMX.Form.Notification.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Notification.Internal.h"
#include "Qz.Notification.h"
#include "Qz.Services.h"
#include "Qz.SystemInfo.h"
#include "Qz.Threading.h"
#include "Shopify.API.Connection.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Application.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.CacheManager.h"
#include "Shopify.Config.h"
#include "Shopify.Core.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"
#include "Shopify.MutationController.h"
#include "Shopify.Screens.h"
#include "Shopify.Settings.h"
#include "Shopify.Shell.h"
#include "Shopify.Tasks.Http.h"
#include "View.Child.h"
#include "View.Main.h"
#include "View.Settings.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

QString GScript;
bool GRealToasts = false;
QPointer<QWidget> GMainView;
// The name of the notice that closes the main view when the stand-in display
// shows it; it is not printed.
const QString CCloseNotice = QStringLiteral("test-host-close");

void Print(const QString& ALine)
{
    static std::mutex lock;
    const std::lock_guard guard(lock);
    std::fputs(qPrintable(ALine + u'\n'), stdout);
    std::fflush(stdout);
}

void CloseMainViewLater()
{
    if (GMainView)
        QMetaObject::invokeMethod(GMainView, &QWidget::close, Qt::QueuedConnection);
}

// Closes the main view once every notice raised so far has been shown. A
// notice reaches the display some time after it was raised, through the
// centre's loop thread, and the centre drops what it has not shown when the
// program ends: a close at once could end the program first. The centre
// shows its notices one by one in the order they were raised, so the notice
// queued here comes after all of them, and closes the view when it comes.
void CloseMainViewAfterTheNotices()
{
    if (GRealToasts) {
        CloseMainViewLater();
        return;
    }
    Core->GetNotificationCenter()->ShowInfo(QString(), QString(), CCloseNotice);
}

QString RunModeName(TAppRunMode AMode)
{
    switch (AMode) {
    case TAppRunMode::FirstRun:
        return QStringLiteral("FirstRun");
    case TAppRunMode::Settings:
        return QStringLiteral("Settings");
    case TAppRunMode::Data:
        return QStringLiteral("Data");
    }
    return QString();
}

class TStandInSplash : public ISplash
{
public:
    void ShowSplash() override { Print(QStringLiteral("SPLASH show")); }
    void HideSplash() override { Print(QStringLiteral("SPLASH hide")); }
    void ShowAbout() override { }
    void UpdateMessage(const QString& AMessage) override
    {
        Print(QStringLiteral("SPLASH text ") + AMessage);
    }
    void UpdatePosition(qint64) override { }
};

class TStandInChrome : public IMainViewCtrls
{
public:
    void SetTitleArea(QWidget*) override { }
    void SetSizeGrip(QSizeGrip*) override { }
    void SetSystemClose(QAbstractButton*) override { }
    void SetSystemMax(QAbstractButton*) override { }
    void SetSystemMin(QAbstractButton*) override { }
    void SetSystemRes(QAbstractButton*) override { }
};

class TStandInNotificationCenter : public TQzNotificationCenterBase
{
public:
    ~TStandInNotificationCenter() override { StopLoop(); }

    QString NotificationCenterID() const override { return QStringLiteral("StandIn"); }
    std::unique_ptr<TQzNotification> CreateNotification() const override
    {
        return std::make_unique<TQzNotification>();
    }
    void Cancel(const QString&) override { }
    void CancelAll() override { }

protected:
    void DoShow(TQzNotification& ANotification) override
    {
        if (ANotification.Name() == CCloseNotice) {
            CloseMainViewLater();
            return;
        }
        Print(QStringLiteral("NOTICE %1|%2").arg(ANotification.Title(), ANotification.Text()));
        // The user clicks it.
        if (GScript == u"mutation-error")
            DoClick(ANotification.Name());
    }
};

class TTestDataApp : public TDataApp
{
public:
    using TDataApp::TDataApp;

    void Reconnect() override
    {
        Print(QStringLiteral("RECONNECT ") + AppSettings()->GetActiveStoreName());
        TDataApp::Reconnect();
    }
};

// Asks the store for its shop again and again; after the first answer the
// second store connection is activated.
class TStandInCacheTask : public TCacheTask
{
public:
    ~TStandInCacheTask() override { Print(QStringLiteral("TASK freed")); }

    QString GetName() const override { return QStringLiteral("stand_in_cache_task"); }
    TCacheTaskGroup GetGroup() const override { return TCacheTaskGroups::Products; }

protected:
    QString BuildQuery() override { return QStringLiteral("{ shop { id } }"); }
    bool DoUpdateCacheData(const QJsonObject&) override
    {
        if (!FPaged.exchange(true)) {
            Print(QStringLiteral("TASK page"));
            TMainThread::Queue([] {
                AppSettings()->Activate(AppSettings()->GetItem(1)->ConfigName());
                CloseMainViewLater();
            });
        }
        QThread::msleep(20);
        return true;
    }

private:
    std::atomic<bool> FPaged {false};
};

QString MissingServices()
{
    QStringList missing;
    const auto check = [&missing](const QString& AName, bool APresent) {
        if (!APresent)
            missing.append(AName);
    };
    const auto platform = [](const QUuid& AId) {
        return TPlatformServicesHelper::HSupportsPlatformService(AId);
    };
    std::shared_ptr<IQzSystemInfo> systemInfo;
    std::shared_ptr<ILoggingService> logger;
    check(QStringLiteral("IQzSystemInfo"), TQzServices::Supports(IQzSystemInfo::IID(), systemInfo));
    check(QStringLiteral("ILoggingService"),
          TQzServices::Supports(ILoggingService::IID(), logger)
              && platform(ILoggingService::IID()));
    check(QStringLiteral("IMainViewCtrls"), platform(IMainViewCtrls::IID()));
    check(QStringLiteral("ISplash"), platform(ISplash::IID()));
    check(QStringLiteral("IQzNotificationCenter"),
          platform(IQzNotificationCenter::IID()) && Core->GetNotificationCenter());
    check(QStringLiteral("IThrottleManager"), platform(IThrottleManager::IID()));
    check(QStringLiteral("ICacheManager"), platform(ICacheManager::IID()));
    check(QStringLiteral("ITaskManager"), platform(ITaskManager::IID()) && Core->GetTaskManager());
    check(QStringLiteral("IMutationController"),
          platform(IMutationController::IID()) && Core->GetMutationController());
    check(QStringLiteral("IDataStyles"), platform(IDataStyles::IID()) && Core->GetDataStyles());
    check(QStringLiteral("IDataConnection"),
          platform(IDataConnection::IID()) && Core->GetDataConnection());
    check(QStringLiteral("IShopifyConnection"),
          platform(IShopifyConnection::IID()) && Core->GetApiConnection());
    return missing.join(u' ');
}

// The first store's first page of products has a thumbnail whose download is
// slow (the test delays "switch/thumb.png"); its handler writes the file into
// the image cache as the grid thumbnails do.
class TStandInDownload : public TTaskHttpDownload
{
public:
    explicit TStandInDownload(std::atomic<bool>& AFreed)
        : FFreed(AFreed)
    {
        SetArgs(QStringLiteral("filename"), QStringLiteral("thumb.png"))
            .SetArgs(
                QStringLiteral("url"),
                QStringLiteral("http://%1/cdn/switch/thumb.png").arg(TShopifyConfig::StoreDomain()))
            .SetArgs(QStringLiteral("on_complete"),
                     QVariant::fromValue(TTaskNotifyEvent([](TTaskBase& ASender) {
                         auto& download = static_cast<TTaskHttpDownload&>(ASender);
                         ImageCache().Add(download.GetFileName(),
                                          static_cast<QBuffer&>(download.GetStream()).data(), true);
                         Print(QStringLiteral("DOWNLOAD written"));
                     })));
    }
    ~TStandInDownload() override
    {
        Print(QStringLiteral("DOWNLOAD freed"));
        FFreed.store(true);
    }

private:
    std::atomic<bool>& FFreed;
};

void AddProductUpdate(const QString& ATitle, TMutationFinishEvent AOnFinish = {})
{
    const std::shared_ptr<IMutationController> controller = Core->GetMutationController();
    std::unique_ptr<TMutationItem> item = controller->CreateMutation();
    item->SetOnFinish(std::move(AOnFinish));
    const QString id = QStringLiteral("gid://shopify/Product/1001");
    item->SetMutationName(QStringLiteral("productUpdate"));
    item->SetID(TShopifyID(id));
    item->SetInputQuery(
        QStringLiteral("mutation productUpdate($input: ProductInput!) { productUpdate(input: "
                       "$input) { product { id title } userErrors { field message } } }"));
    item->SetInputVariable(QStringLiteral(R"({"input":{"id":"%1","title":"%2"}})").arg(id, ATitle));
    controller->AddMutation(std::move(item));
}

class TStandInMainView : public QWidget
{
    Q_OBJECT

public:
    TStandInMainView()
    {
        Print(QStringLiteral("CORE api=%1 data=%2 tasks=%3 styles=%4")
                  .arg(Core->GetApiConnection() ? 1 : 0)
                  .arg(Core->GetDataConnection() ? 1 : 0)
                  .arg(Core->GetTaskManager() ? 1 : 0)
                  .arg(Core->GetDataStyles() ? 1 : 0));
        TMessageManager& messages = TMessageManager::DefaultManager();
        FRunAppID = messages.SubscribeToMessage<TMessageRunApp>(
            [this](const TMessageRunApp& AMessage) { RunScript(AMessage.Value()); });
        FNotificationID = messages.SubscribeToMessage<TMessageNotification>(
            [](const TMessageNotification& AMessage) {
                Print(QStringLiteral("CLICKED ") + AMessage.Value());
            });
        FActivateID = messages.SubscribeToMessage<TMessageConfigActivate>(
            [](const TMessageConfigActivate& AMessage) {
                Print(QStringLiteral("ACTIVATE ") + AMessage.Value()->ConfigName());
            });
        GMainView = this;
    }

    ~TStandInMainView() override
    {
        TMessageManager& messages = TMessageManager::DefaultManager();
        messages.Unsubscribe<TMessageRunApp>(FRunAppID);
        messages.Unsubscribe<TMessageConfigActivate>(FActivateID);
        messages.Unsubscribe<TMessageNotification>(FNotificationID);
    }

protected:
    bool event(QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::User)
            throw EAbort(QStringLiteral("stand-in failure in an event handler"));
        return QWidget::event(AEvent);
    }

    void closeEvent(QCloseEvent* AEvent) override
    {
        if (GScript == u"late-sync")
            QThreadPool::globalInstance()->start([] {
                for (;;) {
                    try {
                        TMainThread::Synchronize([] {});
                    } catch (const Exception& E) {
                        Print(QStringLiteral("SYNC released ") + E.ClassName());
                        return;
                    }
                    QThread::msleep(2);
                }
            });
        QWidget::closeEvent(AEvent);
    }

private:
    // close (the default): close once the run mode is known and the notices
    // raised until then are shown; stay: stay open;
    // raise: an event handler and a queued call raise, then close;
    // mutation-error: in Data mode send a product update, click each notice,
    // close once the update has finished and its notices are shown;
    // mutation-at-close: in Data mode queue two product updates and close;
    // switch-store: in Data mode run a cache task, switch to the second connection
    // after its first page, close; switch-with-work: in Data mode start the
    // product lookups and a thumbnail download, and on "switch" from standard
    // input queue two product updates and switch to the second connection at
    // once, close when all has ended; close-with-toast: close once a toast of
    // the real display shows; late-sync:
    // close, a worker then keeps calling the main thread.
    void RunScript(TAppRunMode AMode)
    {
        Print(QStringLiteral("RUNMODE ") + RunModeName(AMode));
        const QString missing = MissingServices();
        Print(missing.isEmpty() ? QStringLiteral("SERVICES ok")
                                : QStringLiteral("SERVICES missing ") + missing);
        const bool dataMode = AMode == TAppRunMode::Data;
        if (GRealToasts)
            WatchToasts();
        if (GScript == u"stay" || GScript == u"close-with-toast")
            return;
        if (GScript == u"raise") {
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            TMainThread::Queue(
                [] { throw EAbort(QStringLiteral("stand-in failure in a queued call")); });
        } else if (GScript == u"mutation-error" && dataMode) {
            // The update's notices are raised before it finishes.
            AddProductUpdate(QStringLiteral("Renamed"), [](TShopifyMutation&, TShopifyPayload&) {
                CloseMainViewAfterTheNotices();
            });
            return;
        } else if (GScript == u"mutation-at-close" && dataMode) {
            AddProductUpdate(QStringLiteral("First"));
            AddProductUpdate(QStringLiteral("Second"));
        } else if (GScript == u"switch-with-work" && dataMode) {
            SwitchWithWork();
            return;
        } else if (GScript == u"switch-store" && dataMode) {
            std::shared_ptr<ICacheManager> cacheManager;
            TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), cacheManager);
            cacheManager->AddTask(std::make_unique<TStandInCacheTask>(), true);
            return;
        }
        CloseMainViewAfterTheNotices();
    }

    // Prints "TOAST up" once a toast of the real display shows; the script
    // close-with-toast then closes the main view.
    void WatchToasts()
    {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            const auto centre = std::dynamic_pointer_cast<TQzNotificationCenterInternal>(
                Core->GetNotificationCenter());
            if (!centre
                || std::none_of(
                    centre->ActiveAlerts().cbegin(), centre->ActiveAlerts().cend(),
                    [](const TFormNotification* AToast) { return AToast->isVisible(); }))
                return;
            poll->stop();
            Print(QStringLiteral("TOAST up"));
            if (GScript == u"close-with-toast")
                close();
        });
        poll->start(50);
    }

    // The product lookups and a thumbnail download of the first store start;
    // once the test writes "switch" on standard input (the lookups' request
    // is then under way), two edits are queued and the second store is
    // activated at once, before the main thread handles any answer.
    void SwitchWithWork()
    {
        FLookups = ModelFactory().GetModel<TModelProductData>(true);
        FLookups->Refresh();
        Core->GetTaskManager()->AddTask(std::make_unique<TStandInDownload>(FDownloadFreed));
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return;
            input->setEnabled(false);
            Switch();
        });
        Print(QStringLiteral("LOADING"));
    }

    void Switch()
    {
        for (const QString& title : {QStringLiteral("First"), QStringLiteral("Second")}) {
            AddProductUpdate(title, [this, title](TShopifyMutation&, TShopifyPayload&) {
                Print(QStringLiteral("EDIT ") + title);
                ++FEditsFinished;
            });
        }
        AppSettings()->Activate(AppSettings()->GetItem(1)->ConfigName());
        Print(QStringLiteral("SWITCHED"));

        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (FEditsFinished < 2 || !FDownloadFreed.load()
                || FLookups->GetState() == TModelState::Working)
                return;
            poll->stop();
            Print(QStringLiteral("LOOKUPS %1 %2")
                      .arg(FLookups->GetState() == TModelState::Done ? "Done" : "Empty")
                      .arg(FLookups->Vendors().size()));
            close();
        });
        poll->start(50);
    }

    TModelProductData* FLookups = nullptr;
    int FEditsFinished = 0;
    std::atomic<bool> FDownloadFreed {false};
    TMessageManager::TSubscriptionID FRunAppID = 0;
    TMessageManager::TSubscriptionID FActivateID = 0;
    TMessageManager::TSubscriptionID FNotificationID = 0;
};

// The products screen, which says when it is shown.
class TChildProducts : public TChildView
{
    Q_OBJECT

public:
    using TChildView::TChildView;

protected:
    void DoShow() override
    {
        Print(QStringLiteral("SCREEN TChildProducts"));
        TChildView::DoShow();
    }
};

// The real products screen of the main window, once made.
TChildView* ProductsScreen(const QWidget& AMainView)
{
    for (TChildView* screen : AMainView.findChildren<TChildView*>()) {
        if (QLatin1StringView(screen->metaObject()->className()) == "TChildProducts")
            return screen;
    }
    return nullptr;
}

// Runs AStep every 50 ms until it returns true.
void Poll(QObject* AContext, std::function<bool()> AStep)
{
    auto* timer = new QTimer(AContext);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, AStep = std::move(AStep)] {
        if (AStep())
            timer->deleteLater();
    });
    timer->start(50);
}

// edit-title: once the products screen has loaded and nothing of the program
// asks the store any more (the cache tasks are stopped), "READY"; on "edit"
// from standard input the first product's title becomes "Killed on its way"
// and is saved ("SAVED"); the program then waits to be killed.
void EditTitleOnRequest(QWidget* AMainView)
{
    Poll(AMainView, [AMainView] {
        TChildView* screen = ProductsScreen(*AMainView);
        IViewModelChild* viewModel = screen ? screen->ViewModelIntf() : nullptr;
        if (!viewModel || viewModel->GetViewData().IsEmpty()
            || !dynamic_cast<QWidget*>(screen->Progress())->isHidden())
            return false;
        viewModel->GetViewData().First();
        Core->GetTaskManager()->Clear();
        std::shared_ptr<ICacheManager> cacheManager;
        TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), cacheManager);
        cacheManager->Clear();
        TQzThreadPool::Global().WaitForDone();
        Print(QStringLiteral("READY"));
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, AMainView);
        QObject::connect(input, &QSocketNotifier::activated, AMainView, [viewModel, input] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return;
            input->setEnabled(false);
            viewModel->GetViewData().Edit();
            viewModel->GetViewData()
                .FieldByName(QStringLiteral("title"))
                .SetValue(QStringLiteral("Killed on its way"));
            viewModel->Save();
            Print(QStringLiteral("SAVED"));
        });
        return true;
    });
}

// Scripts of the real main window, run once it has handled the run mode:
// cancel-settings: Cancel in the settings view, then close; edit-title: see
// EditTitleOnRequest; show-title: once the products screen has loaded and
// its first product is no longer marked stale, that product's title
// ("TITLE"), then close.
void RunRealMainViewScript(TAppRunMode AMode)
{
    Print(QStringLiteral("RUNMODE ") + RunModeName(AMode));
    QTimer::singleShot(0, [] {
        QWidget* mainView = TShopifyApplication::Instance().MainForm();
        if (!mainView)
            return;
        if (GScript == u"edit-title") {
            EditTitleOnRequest(mainView);
            return;
        }
        if (GScript == u"show-title") {
            Poll(mainView, [mainView] {
                TChildView* screen = ProductsScreen(*mainView);
                IViewModelChild* viewModel = screen ? screen->ViewModelIntf() : nullptr;
                if (!viewModel || viewModel->GetViewData().IsEmpty()
                    || !dynamic_cast<QWidget*>(screen->Progress())->isHidden())
                    return false;
                TFDMemTable& view = viewModel->GetViewData();
                view.First();
                // A row whose change may not have reached the store shows
                // from the cache at once; the store's answer for it follows.
                if (view.FieldByName(QStringLiteral("updatedAt")).IsNull())
                    return false;
                Print(QStringLiteral("TITLE ")
                      + view.FieldByName(QStringLiteral("title")).AsString());
                mainView->close();
                return true;
            });
            return;
        }
        if (GScript == u"cancel-settings") {
            if (auto* settings = mainView->findChild<TViewSettings*>();
                settings && !settings->isHidden())
                settings->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        }
        mainView->close();
    });
}

} // namespace

int main(int argc, char** argv)
{
    bool mainView = true;
    bool realMainView = false;
    bool realScreens = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == u"--no-main-view")
            mainView = false;
        else if (argument == u"--real-main-view")
            realMainView = true;
        else if (argument == u"--real-screens")
            realScreens = true;
        else if (argument == u"--real-toasts")
            GRealToasts = true;
        else if (argument.startsWith(u"--script="))
            GScript = argument.mid(9);
    }

    registerPayloads();
    registerShellClasses();
    registerStoreScreens();
    TCore::RegisterDataApp<TTestDataApp>();
    TCore::RegisterSplash(TServiceClass<ISplash>::Of<TStandInSplash>());
    TCore::RegisterMainViewCtrls(TServiceClass<IMainViewCtrls>::Of<TStandInChrome>());
    TCore::RegisterNotificationCenter(
        GRealToasts ? TServiceClass<IQzNotificationCenter>::Of<TQzNotificationCenterInternal>()
                    : TServiceClass<IQzNotificationCenter>::Of<TStandInNotificationCenter>());
    if (realMainView) {
        registerMainView();
        if (!realScreens)
            TViewFactory::Register<TChildProducts>();
        TMessageManager::DefaultManager().SubscribeToMessage<TMessageRunApp>(
            [](const TMessageRunApp& AMessage) { RunRealMainViewScript(AMessage.Value()); });
    } else if (mainView) {
        TCore::RegisterMainView<TStandInMainView>();
    }
    return TCore::Run(argc, argv);
}

#include "TestHost.moc"
