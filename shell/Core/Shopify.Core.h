#pragma once

// The composition root. TCore creates every long-lived service and registers
// it in the service registries, decides at start-up which screen the user
// sees first, applies the active store connection whenever it changes, shows
// mutation errors, and tears everything down in a fixed order at shutdown.
// TCore::Run is the whole life of the application; the program's main only
// registers the classes of the layers, then calls it:
//
//     registerPayloads();
//     registerShellClasses();
//     registerStoreScreens();
//     registerMainView();
//     return TCore::Run(argc, argv);
//
// The windows (main window, splash, styles module, window chrome), the toast
// display and the grid thumbnails come from units above this one, which
// register their classes with the core before Run. What is not registered is
// not created and the core goes on without it. Without a main window there
// is nothing to close, so the application ends once start-up has decided the
// run mode.
//
// Start-up (Initialize, then the forms-created step when the event loop
// runs), the run mode (RunApp), store switches (ApplyConfig) and shutdown
// (Finallize) run on the main thread. The ICore operations may be called from
// any thread. OnMutationError is called on the thread that sends the
// mutation and blocks it until the main thread has logged the error and told
// the user that the change of that record was not saved, and why (also when
// a refused token kept it from the store). A connection test that cannot
// reach the store is told under the notice name that the lists use for the
// same (TNotificationNames::StoreUnreachable), so that the user hears of it
// once.

#include "Qz.FMX.Platform.h"
#include "Qz.Messaging.h"
#include "Qz.Notification.h"
#include "Qz.SysUtils.Interfaces.h"
#include "Qz.SystemInfo.h"
#include "Qz.UITypes.h"
#include "Shopify.Constants.h"
#include "Shopify.Data.App.h"
#include "Shopify.MainViewCtrls.h"
#include "Shopify.Mutations.h"
#include "Shopify.Services.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

class QObject;

// How the core makes a service that a unit above the logic layers provides:
// it creates the service, registers it as the platform service of interface
// I at its place in the start-up order, finds it there, and removes it at its
// place at shutdown. I may be incomplete where the core keeps a class; Of<T>
// is called where I is known.
template <class I> class TServiceClass
{
public:
    TServiceClass() = default;

    // T implements I and is default-constructible.
    template <class T> static TServiceClass Of()
    {
        static_assert(std::is_base_of_v<I, T>, "the class implements the interface");
        TServiceClass result;
        result.FCreate = [] {
            return std::shared_ptr<I>(std::make_shared<T>());
        };
        result.FAdd = [](const std::shared_ptr<I>& AService) {
            TPlatformServicesHelper::HAddPlatformService<I>(I::IID(), AService);
        };
        result.FRemove = [] {
            TPlatformServicesHelper::HRemovePlatformService(I::IID());
        };
        result.FFind = [] {
            std::shared_ptr<I> service;
            TPlatformServicesHelper::HSupportsPlatformService(I::IID(), service);
            return service;
        };
        return result;
    }

    bool IsEmpty() const { return FCreate == nullptr; }
    // A new service; null for an empty class.
    std::shared_ptr<I> Create() const { return FCreate ? FCreate() : nullptr; }
    // A null service is not registered.
    void AddPlatformService(const std::shared_ptr<I>& AService) const
    {
        if (FAdd && AService)
            FAdd(AService);
    }
    void RemovePlatformService() const
    {
        if (FRemove)
            FRemove();
    }
    // The registered service; null when none is.
    std::shared_ptr<I> FindPlatformService() const { return FFind ? FFind() : nullptr; }

private:
    std::function<std::shared_ptr<I>()> FCreate;
    std::function<void(const std::shared_ptr<I>&)> FAdd;
    std::function<void()> FRemove;
    std::function<std::shared_ptr<I>()> FFind;
};

class TCore : public ICore
{
public:
    // Makes the main window, which the core owns.
    using TMainViewClass = std::function<std::unique_ptr<QWidget>()>;
    // Makes the cache database module for the store name the source gives.
    using TDataAppClass
        = std::function<std::shared_ptr<IDataConnection>(TDataApp::TStoreNameSource)>;

    // All services empty; nothing happens before Initialize.
    TCore();
    ~TCore() override;
    TCore(const TCore&) = delete;
    TCore& operator=(const TCore&) = delete;

    // The whole life of the application: makes the application object and
    // the core (kept in Core), initializes, runs the event loop and shuts
    // down. Returns the process's exit code: the event loop's, or 1 when
    // start-up failed (the reason is logged and written to standard error).
    static int Run(int& AArgc, char** AArgv);

    // Class registrations, made before Run on the main thread.
    static void RegisterMainView(TMainViewClass AClass);
    template <class T> static void RegisterMainView()
    {
        RegisterMainView([] { return std::unique_ptr<QWidget>(std::make_unique<T>()); });
    }
    static void RegisterDataApp(TDataAppClass AClass);
    template <class T> static void RegisterDataApp()
    {
        RegisterDataApp([](TDataApp::TStoreNameSource AStoreName) {
            return std::shared_ptr<IDataConnection>(std::make_shared<T>(std::move(AStoreName)));
        });
    }
    // The styles module, created first among the forms.
    static void RegisterDataStyles(TServiceClass<IDataStyles> AClass);
    static void RegisterSplash(TServiceClass<ISplash> AClass);
    static void RegisterMainViewCtrls(TServiceClass<IMainViewCtrls> AClass);
    // The class's instance is given the core's notice-click handler when it
    // is a TQzNotificationCenterBase.
    static void RegisterNotificationCenter(TServiceClass<IQzNotificationCenter> AClass);
    static void RegisterGridThumbsManager(TServiceClass<IGridThumbsManager> AClass);

    // "Crateline for Shopify", the main window's caption.
    static QString ApplicationTitle();

    // ICore
    std::shared_ptr<IShopifyConnection> GetApiConnection() const override;
    std::shared_ptr<IDataConnection> GetDataConnection() const override;
    std::shared_ptr<IQzNotificationCenter> GetNotificationCenter() const override;
    std::shared_ptr<ITaskManager> GetTaskManager() const override;
    std::shared_ptr<IGridThumbsManager> GetGridThumbsManager() const override;
    std::shared_ptr<IDataStyles> GetDataStyles() const override;
    std::shared_ptr<IMutationController> GetMutationController() const override;
    // From another thread the text is passed to the main thread.
    void UpdateSplashMessage(const QString& AMessage) override;

    // Registers the services, shows the splash and creates the forms; the
    // rest of start-up follows when the event loop runs. Returns true.
    virtual bool Initialize();
    // Shuts everything down in its fixed order; runs once, later calls do
    // nothing. Returns true.
    virtual bool Finallize();
    // Registers the run-time services and broadcasts the run mode.
    virtual void RunApp();
    // Applies the active store connection: stops the cache tasks and the
    // downloads of the store used so far, points the image cache at its
    // folder and, once the store and data connections are registered, hands
    // the credentials over, empties the shared models, runs the connection
    // test when asked, and when that passes (or was not asked for) reopens
    // the store's cache database and refreshes the shared models. Edits
    // still queued go to the store they were made for. Whether the
    // connection is now in use.
    virtual bool ApplyConfig(bool ATestConnection);
    // Whether the last ApplyConfig left a store connection in use: its test
    // passed (or was not asked for) and its cache database is open.
    bool IsStoreInUse() const { return FStoreInUse; }

protected:
    void RegisterAppServices();
    void RegisterOnRunAppServices();
    void UnRegisterOnRunAppServices();
    void UnRegisterAppServices();
    void LogStartInfo() const;

    void OnFormsCreated();
    // Logs what reached the event loop at the exception level; ASender may be null.
    void OnAppException(const QObject* ASender, const std::exception& AE) const;
    void OnMutationError(TShopifyMutation& ASender, const QString& AMessage);
    void OnNotificationClick(const QString& AName);
    // SIGTERM: the main window is closed as if the user closed it.
    void OnTerminateRequest();

private:
    struct TRegisteredClasses;
    static TRegisteredClasses& Registered();

    // The connection test; a failure, raised or answered, is logged and shown.
    bool TestConnection(IShopifyConnection& AConnection) const;
    // Sends what the mutation queue still holds while the store connection
    // is registered, then frees the controller.
    void ShutDownMutationController();
    // An error notice, when there is a notification centre; never raises. A
    // notice named like one still shown takes its place.
    void ShowError(const QString& AText, const TNotificationName& AName = QString()) const;

    template <typename T> std::shared_ptr<T> Get(const std::shared_ptr<T>& AField) const
    {
        const std::lock_guard lock(FLock);
        return AField;
    }
    template <typename T> void Set(std::shared_ptr<T>& AField, std::shared_ptr<T> AValue)
    {
        std::shared_ptr<T> old;
        {
            const std::lock_guard lock(FLock);
            old = std::exchange(AField, std::move(AValue));
        }
        // The old service, when this was its last reference, goes here, outside the lock.
    }

    std::unique_ptr<QWidget> FMainView;
    std::shared_ptr<IDataConnection> FDataApp;
    std::shared_ptr<IDataStyles> FDataStyles;
    std::shared_ptr<IMainViewCtrls> FMainViewCtrls;
    std::shared_ptr<IQzSystemInfo> FSystemInfo;
    std::shared_ptr<ILoggingService> FLoggingService;
    std::shared_ptr<ICacheManager> FCacheManager;
    std::shared_ptr<ISplash> FSplash;

    // Read from any thread through ICore; guarded by FLock.
    mutable std::mutex FLock;
    std::shared_ptr<IDataConnection> FDataConnection;
    std::shared_ptr<IShopifyConnection> FApiConnection;
    std::shared_ptr<IQzNotificationCenter> FNotificationCenter;
    std::shared_ptr<IMutationController> FMutationController;
    std::shared_ptr<ITaskManager> FTaskManager;

    TMessageManager::TSubscriptionID FFormsCreatedID = 0;
    TMessageManager::TSubscriptionID FConfigActivateID = 0;
    bool FFinalized = false;
    bool FStoreInUse = false;
};
