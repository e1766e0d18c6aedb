#pragma once

// Header-only: for test binaries that link ShopifyApi (test_api and the
// layers above it).

#include "FakeStore.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.MutationController.h"
#include "Shopify.Services.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <utility>

// An ICore for tests: a store connection to a fake store and a real mutation
// controller; the other services are null until a test sets them. Creating it
// registers the payload classes.
class TTestCore : public ICore
{
public:
    explicit TTestCore(const FakeStore& AStore = FakeStore::shared(),
                       int AShutdownWaitMs = TMutationController::CShutdownWaitMs)
        : FConnection(std::make_shared<TShopifyConnection>())
        , FMutationController(std::make_shared<TMutationController>(AShutdownWaitMs))
    {
        registerPayloads();
        FConnection->SetStoreDomain(AStore.domain());
        FConnection->SetCredentials(TShopifyCredentials::Create(
            AStore.storeName(), QStringLiteral("api-key"), AStore.token()));
        FApiConnection = FConnection;
    }

    ~TTestCore() override { ShutDownMutationController(); }

    // The connection the core was made with, also while another one is set.
    TShopifyConnection& Connection() const { return *FConnection; }
    // Raises EInvalidOperation once it has been shut down.
    TMutationController& MutationController() const
    {
        const std::lock_guard lock(FLock);
        if (!FMutationController)
            throw EInvalidOperation(QStringLiteral("The mutation controller has been shut down"));
        return *FMutationController;
    }
    // Frees the controller as the composition root does at shutdown: queued
    // items are still sent (through this core), within its shutdown wait.
    void ShutDownMutationController()
    {
        std::shared_ptr<TMutationController> controller;
        {
            const std::lock_guard lock(FLock);
            controller = std::exchange(FMutationController, nullptr);
        }
    }

    void SetApiConnection(std::shared_ptr<IShopifyConnection> AValue)
    {
        Set(FApiConnection, std::move(AValue));
    }
    void SetDataConnection(std::shared_ptr<IDataConnection> AValue)
    {
        Set(FDataConnection, std::move(AValue));
    }
    void SetNotificationCenter(std::shared_ptr<IQzNotificationCenter> AValue)
    {
        Set(FNotificationCenter, std::move(AValue));
    }
    void SetTaskManager(std::shared_ptr<ITaskManager> AValue)
    {
        Set(FTaskManager, std::move(AValue));
    }
    void SetGridThumbsManager(std::shared_ptr<IGridThumbsManager> AValue)
    {
        Set(FGridThumbsManager, std::move(AValue));
    }
    void SetDataStyles(std::shared_ptr<IDataStyles> AValue) { Set(FDataStyles, std::move(AValue)); }

    // The texts UpdateSplashMessage was given, in order.
    QStringList SplashMessages() const
    {
        const std::lock_guard lock(FLock);
        return FSplashMessages;
    }

    std::shared_ptr<IShopifyConnection> GetApiConnection() const override
    {
        return Get(FApiConnection);
    }
    std::shared_ptr<IDataConnection> GetDataConnection() const override
    {
        return Get(FDataConnection);
    }
    std::shared_ptr<IQzNotificationCenter> GetNotificationCenter() const override
    {
        return Get(FNotificationCenter);
    }
    std::shared_ptr<ITaskManager> GetTaskManager() const override { return Get(FTaskManager); }
    std::shared_ptr<IGridThumbsManager> GetGridThumbsManager() const override
    {
        return Get(FGridThumbsManager);
    }
    std::shared_ptr<IDataStyles> GetDataStyles() const override { return Get(FDataStyles); }
    std::shared_ptr<IMutationController> GetMutationController() const override
    {
        return Get(FMutationController);
    }
    void UpdateSplashMessage(const QString& AMessage) override
    {
        const std::lock_guard lock(FLock);
        FSplashMessages.append(AMessage);
    }

private:
    // Services are read from worker threads while a test may swap them.
    template <typename T> std::shared_ptr<T> Get(const std::shared_ptr<T>& AField) const
    {
        const std::lock_guard lock(FLock);
        return AField;
    }
    template <typename T> void Set(std::shared_ptr<T>& AField, std::shared_ptr<T> AValue)
    {
        const std::lock_guard lock(FLock);
        AField = std::move(AValue);
    }

    mutable std::mutex FLock;
    const std::shared_ptr<TShopifyConnection> FConnection;
    std::shared_ptr<IShopifyConnection> FApiConnection;
    std::shared_ptr<IDataConnection> FDataConnection;
    std::shared_ptr<IQzNotificationCenter> FNotificationCenter;
    std::shared_ptr<ITaskManager> FTaskManager;
    std::shared_ptr<IGridThumbsManager> FGridThumbsManager;
    std::shared_ptr<IDataStyles> FDataStyles;
    std::shared_ptr<TMutationController> FMutationController;
    QStringList FSplashMessages;
};

// Makes a core the global Core for its own lifetime. At the end the core's
// mutation controller is shut down while Core is still set (the items still
// queued go out through it), then Core is cleared. Make it while no other
// thread uses Core.
class TTestCoreScope
{
public:
    explicit TTestCoreScope(std::shared_ptr<TTestCore> ACore = std::make_shared<TTestCore>())
        : FCore(std::move(ACore))
    {
        Core = FCore;
    }
    ~TTestCoreScope()
    {
        FCore->ShutDownMutationController();
        Core.reset();
    }
    TTestCoreScope(const TTestCoreScope&) = delete;
    TTestCoreScope& operator=(const TTestCoreScope&) = delete;

    TTestCore& operator*() const { return *FCore; }
    TTestCore* operator->() const { return FCore.get(); }
    std::shared_ptr<TTestCore> Get() const { return FCore; }

private:
    std::shared_ptr<TTestCore> FCore;
};
