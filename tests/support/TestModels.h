#pragma once

// Header-only: for test binaries that link ShopifyApi (test_api and the
// layers above it).

#include "FakeStore.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.API.GraphQL.Client.h"
#include "TestWaits.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>

#include <algorithm>
#include <memory>

// A store connection to a fake store, registered as the IShopifyConnection
// platform service (where models look for it) for its lifetime.
class TestStoreConnection
{
public:
    explicit TestStoreConnection(const FakeStore& AStore = FakeStore::shared())
        : FConnection(std::make_shared<TShopifyConnection>())
    {
        FConnection->SetStoreDomain(AStore.domain());
        FConnection->SetCredentials(TShopifyCredentials::Create(
            AStore.storeName(), QStringLiteral("api-key"), AStore.token()));
        TPlatformServicesHelper::HAddPlatformService<IShopifyConnection>(IShopifyConnection::IID(),
                                                                         FConnection);
    }
    ~TestStoreConnection()
    {
        TPlatformServicesHelper::HRemovePlatformService(IShopifyConnection::IID());
    }
    TestStoreConnection(const TestStoreConnection&) = delete;
    TestStoreConnection& operator=(const TestStoreConnection&) = delete;

    TShopifyConnection& Connection() const { return *FConnection; }

private:
    std::shared_ptr<TShopifyConnection> FConnection;
};

// The numbered messages a listener (a model, a view model) sent, in order.
class TestListenerLog
{
public:
    explicit TestListenerLog(TQzMessageListener& AListener)
        : FListener(AListener)
    {
        FListener.Subscribe(TQzMessageListenerEvent(this, &TestListenerLog::OnMessage));
    }
    ~TestListenerLog()
    {
        FListener.UnSubscribe(TQzMessageListenerEvent(this, &TestListenerLog::OnMessage));
    }
    TestListenerLog(const TestListenerLog&) = delete;
    TestListenerLog& operator=(const TestListenerLog&) = delete;

    const QList<TQzMessageID>& Messages() const { return FMessages; }

    // Runs main-thread calls until the message has come (true) or the
    // settling bound has passed.
    bool WaitFor(TQzMessageID AMsgID)
    {
        return TMainThread::WaitFor([this, AMsgID] { return FMessages.contains(AMsgID); },
                                    CTestSettleMs);
    }

private:
    void OnMessage(TQzMessageID AMsgID, const TMessageBase*) { FMessages.append(AMsgID); }

    TQzMessageListener& FListener;
    QList<TQzMessageID> FMessages;
};

// Runs main-thread calls until the global thread pool has no work left and no
// call waits for the main thread (true), or the settling bound has passed: a
// pool task that hands its result to the main thread has then done so. A task
// queues that call before it counts as done, so the pool can be idle while
// the call still waits; it runs here, and whatever work it starts is waited
// for in turn.
inline bool WaitForPoolIdle()
{
    const QDeadlineTimer deadline(CTestSettleMs);
    for (;;) {
        if (!TQzThreadPool::Global().WaitForDone(
                int(std::max<qint64>(deadline.remainingTime(), 0))))
            return false;
        if (!TMainThread::ProcessPendingCalls())
            return true;
        if (deadline.hasExpired())
            return false;
    }
}
