/*
 * Tests two messaging layers. TQzMessageListener delivers a numeric ID with optional data to
 * member-function subscribers in subscription order, and frees handed-over data after delivery.
 * TMessageManager delivers typed message objects to closures registered for an exact message class
 * and hands out IDs for unsubscribing. Recorders append "name:id" to one shared log, so the order
 * and count of calls compare as a single list, and tracked data counts living instances to show
 * when it is freed. The manager tests cover the delivering thread, Unsubscribe during a running
 * delivery, owner-bound subscriptions and concurrent subscribe, send and unsubscribe.
 */
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "TestWorker.h"

#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Counts living instances, so that a test sees when the listener frees one.
class TTrackedData : public TMessageBase
{
public:
    // ALiving belongs to the test and must outlive this object, which changes it in both the
    // constructor and the destructor.
    explicit TTrackedData(int& ALiving)
        : FLiving(ALiving)
    {
        ++FLiving;
    }
    ~TTrackedData() override { --FLiving; }

private:
    // Held by reference so that the count is still readable after this object is freed.
    int& FLiving;
};

// A subscriber that writes "name:id" into a shared log and may act on each call.
class TRecorder
{
public:
    TRecorder(const QString& AName, QStringList& ALog)
        : FName(AName)
        , FLog(ALog)
    {
    }

    // Logs first, keeps AData, then runs OnCall, so a hook that throws, subscribes or unsubscribes
    // does so after the call is on the log.
    void OnMessage(TQzMessageID AMsgID, const TMessageBase* AData)
    {
        FLog.append(FName + QLatin1Char(':') + QString::number(AMsgID));
        LastData = AData;
        if (OnCall)
            OnCall();
    }

    // A second method of the same object, logged as "name.other:id". The listener treats object
    // and method together as one entry.
    void OnOtherMessage(TQzMessageID AMsgID, const TMessageBase*)
    {
        FLog.append(FName + QStringLiteral(".other:") + QString::number(AMsgID));
    }

    // Two calls give equal events, and duplicate Subscribe and UnSubscribe match on that equality.
    TQzMessageListenerEvent Event() { return {this, &TRecorder::OnMessage}; }

    std::function<void()> OnCall;
    const TMessageBase* LastData = nullptr;

private:
    QString FName;
    QStringList& FLog;
};

// TDerivedMessage derives from this class, so the manager test can show that a base-class
// subscription receives no derived messages.
class TBaseMessage : public TValueMessage<int>
{
public:
    using TValueMessage::TValueMessage;
};

class TDerivedMessage : public TBaseMessage
{
public:
    using TBaseMessage::TBaseMessage;
};

class TOtherMessage : public TMessage
{
};

} // namespace

TEST(MessageListenerTest, CallsEachSubscriberOnceInSubscriptionOrder)
{
    QStringList log;
    TRecorder a(QStringLiteral("a"), log);
    TRecorder b(QStringLiteral("b"), log);
    TQzMessageListener listener;

    listener.Subscribe(a.Event());
    listener.Subscribe(b.Event());
    listener.Subscribe(a.Event()); // already there: stays in its place, called once
    listener.Subscribe({&a, &TRecorder::OnOtherMessage}); // another method of a: its own entry
    // A null member pointer with a valid object, and a default-constructed event, must both be
    // skipped; the log has no entry for either.
    void (TRecorder::*nilMethod)(TQzMessageID, const TMessageBase*) = nullptr;
    listener.Subscribe({&b, nilMethod}); // ignored
    listener.Subscribe(TQzMessageListenerEvent()); // ignored
    listener.UnSubscribe({&b, &TRecorder::OnOtherMessage}); // not subscribed: nothing happens
    // Expected order: a, then b, then a's other method.
    listener.SendMessage(7);
    EXPECT_EQ(log, QStringList({"a:7", "b:7", "a.other:7"}));

    log.clear();
    // Removing and re-adding a moves it behind a.other, which stayed subscribed.
    listener.UnSubscribe(a.Event());
    listener.Subscribe(a.Event()); // back at the end
    // The lowest int, written this way because 2147483648 does not fit in an int. The log shows
    // the ID delivered unchanged as "-2147483648".
    listener.SendMessage(-2147483647 - 1);
    EXPECT_EQ(log, QStringList({"b:-2147483648", "a.other:-2147483648", "a:-2147483648"}));

    // The same operations through the interface reference must act on the same subscriber list.
    IQzMessageListener& intf = listener;
    log.clear();
    intf.UnSubscribe(b.Event());
    intf.SendMessage(1001);
    EXPECT_EQ(log, QStringList({"a.other:1001", "a:1001"}));
}

TEST(MessageListenerTest, FreesHandedOverDataAfterDeliveryEvenWithoutSubscribers)
{
    int living = 0;
    TQzMessageListener listener;

    // The data is freed although no one is subscribed, so the count is back to 0 at once.
    listener.SendMessage(2, std::make_unique<TTrackedData>(living));
    EXPECT_EQ(living, 0);
    listener.SendMessage(3); // a bare number to nobody: nothing happens

    QStringList log;
    TRecorder a(QStringLiteral("a"), log);
    listener.Subscribe(a.Event());
    int livingDuringCall = -1;
    // Captures the count while the subscriber runs: 1 during delivery and 0 after shows that the
    // data is freed only once the call has returned.
    a.OnCall = [&] {
        livingDuringCall = living;
    };
    auto data = std::make_unique<TTrackedData>(living);
    const TMessageBase* sent = data.get();
    listener.SendMessage(4, std::move(data));
    EXPECT_EQ(a.LastData, sent);
    EXPECT_EQ(livingDuringCall, 1);
    EXPECT_EQ(living, 0);

    // Passed on without disposal: the data stays with its sender.
    const TTrackedData kept(living);
    // false means the listener does not free the data. kept stays alive and is counted until the
    // end of the test.
    listener.SendMessage(5, &kept, false);
    EXPECT_EQ(a.LastData, &kept);
    EXPECT_EQ(living, 1);
}

TEST(MessageListenerTest, RaisingSubscriberEndsTheWalkAndTheDataIsStillFreed)
{
    QStringList log;
    TRecorder a(QStringLiteral("a"), log);
    TRecorder b(QStringLiteral("b"), log);
    TRecorder c(QStringLiteral("c"), log);
    // b logs and then throws. The expected log shows that c is never called, and living returning
    // to 0 shows that the data is freed anyway.
    b.OnCall = [] {
        throw EInvalidOperation(QStringLiteral("subscriber failed"));
    };
    TQzMessageListener listener;
    for (TRecorder* recorder : {&a, &b, &c})
        listener.Subscribe(recorder->Event());

    int living = 0;
    try {
        listener.SendMessage(6, std::make_unique<TTrackedData>(living));
        // Reached only if SendMessage returned normally instead of passing the exception on.
        ADD_FAILURE() << "the subscriber's exception did not reach the sender";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("subscriber failed"));
    }
    EXPECT_EQ(log, QStringList({"a:6", "b:6"}));
    EXPECT_EQ(living, 0);
}

TEST(MessageListenerTest, SubscriptionsChangedDuringDeliveryAffectTheSamePass)
{
    QStringList log;
    TRecorder a(QStringLiteral("a"), log);
    TRecorder b(QStringLiteral("b"), log);
    TRecorder c(QStringLiteral("c"), log);
    TRecorder d(QStringLiteral("d"), log);
    TQzMessageListener listener;
    for (TRecorder* recorder : {&a, &b, &c})
        listener.Subscribe(recorder->Event());
    // Both changes are made while the first delivery is still walking the list.
    a.OnCall = [&] {
        listener.Subscribe(d.Event());
    };
    b.OnCall = [&] {
        listener.UnSubscribe(b.Event());
    };

    listener.SendMessage(8);
    // d, added by a, is called in the same pass; b removed itself, so c was passed over.
    EXPECT_EQ(log, QStringList({"a:8", "b:8", "d:8"}));

    log.clear();
    // On the second pass b is gone and d stays at the end: a, c, d.
    listener.SendMessage(8);
    EXPECT_EQ(log, QStringList({"a:8", "c:8", "d:8"}));
}

TEST(MessageManagerTest, DeliversOnlyToTheExactClassInTheSendersThread)
{
    TMessageManager& manager = TMessageManager::DefaultManager();
    // DefaultManager hands back the same instance on every call.
    EXPECT_EQ(&manager, &TMessageManager::DefaultManager());

    // The callbacks run on the worker thread, so the shared log and thread handle are written
    // under a lock.
    std::mutex mutex;
    QStringList received;
    Qt::HANDLE deliveredIn = nullptr;
    const auto record = [&](const QString& AWhat) {
        const std::lock_guard lock(mutex);
        received.append(AWhat);
        deliveredIn = QThread::currentThreadId();
    };
    const auto baseID = manager.SubscribeToMessage<TBaseMessage>([&](const TBaseMessage& AMessage) {
        record(QStringLiteral("base %1").arg(AMessage.Value()));
    });
    const auto derivedID
        = manager.SubscribeToMessage<TDerivedMessage>([&](const TDerivedMessage& AMessage) {
              record(QStringLiteral("derived %1").arg(AMessage.Value()));
          });
    // Each subscription gets its own ID, even across message classes.
    EXPECT_NE(baseID, derivedID);

    Qt::HANDLE worker = nullptr;
    // All three sends happen on the worker. deliveredIn must equal the worker's handle, so
    // delivery runs in the sender's thread.
    TWorker([&] {
        worker = QThread::currentThreadId();
        manager.SendMessage(TDerivedMessage(1));
        manager.SendMessage(TBaseMessage(2));
        manager.SendMessage(TOtherMessage());
    }).Join();
    // The derived message reaches only the derived subscriber, the base one only the base
    // subscriber, and TOtherMessage reaches no one.
    EXPECT_EQ(received, QStringList({"derived 1", "base 2"}));
    EXPECT_EQ(deliveredIn, worker);

    manager.Unsubscribe<TDerivedMessage>(derivedID);
    // Unsubscribing by type_info is the same as the template form; a second time with the same ID
    // does nothing.
    manager.Unsubscribe(typeid(TBaseMessage), baseID);
    manager.Unsubscribe(typeid(TBaseMessage), baseID); // gone already: ignored
    manager.SendMessage(TDerivedMessage(3));
    manager.SendMessage(TBaseMessage(4));
    // After both unsubscribes no send adds an entry.
    EXPECT_EQ(received.size(), 2);
}

TEST(MessageManagerTest, UnsubscribeWaitsForARunningDeliveryWhileServingTheMainThread)
{
    // A local manager keeps these subscriptions out of the default one that other tests share.
    TMessageManager manager;
    std::atomic<bool> entered {false};
    std::atomic<bool> unsubscribing {false};
    std::atomic<bool> finished {false};
    bool synchronized = false;
    // The callback holds its delivery until the main thread is about to call Unsubscribe, then
    // needs the main thread through Synchronize. Unless Unsubscribe serves main-thread calls while
    // it waits, the two threads block each other.
    const auto id = manager.SubscribeToMessage<TOtherMessage>([&](const TOtherMessage&) {
        entered = true;
        while (!unsubscribing)
            QThread::msleep(1);
        QThread::msleep(50);
        // The main thread is inside Unsubscribe now; it must still run this.
        TMainThread::Synchronize([&] { synchronized = true; });
        finished = true;
    });

    TWorker worker([&] { manager.SendMessage(TOtherMessage()); });
    ASSERT_TRUE(TMainThread::WaitFor([&] { return entered.load(); }, 30000));
    unsubscribing = true;
    manager.Unsubscribe<TOtherMessage>(id);
    // Unsubscribe returns only after the running delivery has finished, including its Synchronize
    // call.
    EXPECT_TRUE(finished);
    EXPECT_TRUE(synchronized);
}

TEST(MessageManagerTest, UnsubscribeWithNoDeliveryRunningRunsNoPendingCall)
{
    TMessageManager manager;
    const auto id = manager.SubscribeToMessage<TOtherMessage>([](const TOtherMessage&) {});
    bool ran = false;
    // A queued call is pending. Unsubscribe with no delivery running must return without
    // processing it; ProcessPendingCalls then runs it.
    TMainThread::Queue([&] { ran = true; });
    manager.Unsubscribe<TOtherMessage>(id);
    EXPECT_FALSE(ran);
    TMainThread::ProcessPendingCalls();
    EXPECT_TRUE(ran);
}

TEST(MessageManagerTest, SubscriberMayUnsubscribeItselfAndARaisingOneReachesTheSender)
{
    TMessageManager manager;
    int calls = 0;
    TMessageManager::TSubscriptionID selfID = 0;
    // The closure captures selfID by reference, so it reads the ID assigned here although it was
    // built before the assignment.
    selfID = manager.SubscribeToMessage<TOtherMessage>([&](const TOtherMessage&) {
        ++calls;
        manager.Unsubscribe<TOtherMessage>(selfID);
    });
    manager.SendMessage(TOtherMessage());
    manager.SendMessage(TOtherMessage());
    // Unsubscribing from inside its own callback takes effect for the next send.
    EXPECT_EQ(calls, 1);

    int later = 0;
    const auto raisingID = manager.SubscribeToMessage<TOtherMessage>(
        [](const TOtherMessage&) { throw EAbort(QStringLiteral("stop")); });
    // Subscribed after the raising one. The exception ends the walk before this closure, so later
    // stays 0.
    manager.SubscribeToMessage<TOtherMessage>([&](const TOtherMessage&) { ++later; });
    EXPECT_THROW(manager.SendMessage(TOtherMessage()), EAbort);
    EXPECT_EQ(later, 0);
    // The failed delivery left no trace that an unsubscribe from elsewhere would wait for.
    TWorker([&] { manager.Unsubscribe<TOtherMessage>(raisingID); }).Join();
    // The raising subscriber is gone and the later one is still there, so exactly one call reaches
    // it.
    manager.SendMessage(TOtherMessage());
    EXPECT_EQ(later, 1);

    // A null callback gives ID 0, and no subscription is made.
    EXPECT_EQ(manager.SubscribeToMessage(typeid(TOtherMessage), nullptr), 0);
}

TEST(MessageManagerTest, AnOwnedSubscriberLetGoDuringItsDeliveryLivesUntilTheDeliveryEnds)
{
    // Unsubscribes when freed, as screens and services do.
    class TSubscriber
    {
    public:
        TSubscriber(TMessageManager& AManager, QStringList& ALog)
            : FManager(AManager)
            , FLog(ALog)
        {
        }
        // The destructor unsubscribes, so "destroyed" is logged when the last owning pointer goes.
        ~TSubscriber()
        {
            FLog << "destroyed";
            FManager.Unsubscribe<TOtherMessage>(ID);
        }
        void OnMessage()
        {
            FLog << "delivery starts";
            // The wait runs pending main-thread calls; one lets the subscriber go.
            TMainThread::WaitFor([] { return false; }, 100);
            FLog << QStringLiteral("delivery ends, %1 call").arg(++FCalls);
        }

        TMessageManager::TSubscriptionID ID = 0;

    private:
        TMessageManager& FManager;
        QStringList& FLog;
        int FCalls = 0;
    };

    TMessageManager manager;
    QStringList log;
    auto subscriber = std::make_shared<TSubscriber>(manager, log);
    // The subscription is bound to subscriber as its owner, and the closure holds only a raw
    // pointer. The expected log shows destruction after "delivery ends", although the test's
    // pointer was reset during the delivery.
    subscriber->ID = manager.SubscribeToMessage<TOtherMessage>(
        subscriber, [raw = subscriber.get()](const TOtherMessage&) { raw->OnMessage(); });
    // Runs inside the delivery's wait, dropping the test's only other reference.
    TMainThread::Queue([&] {
        subscriber.reset();
        log << "let go";
    });
    manager.SendMessage(TOtherMessage());
    EXPECT_EQ(log,
              QStringList({"delivery starts", "let go", "delivery ends, 1 call", "destroyed"}));

    // Gone and unsubscribed: nothing more. An owner that is gone without
    // unsubscribing hears nothing either.
    manager.SendMessage(TOtherMessage());
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    const auto id = manager.SubscribeToMessage<TOtherMessage>(
        owner, [&calls](const TOtherMessage&) { ++calls; });
    manager.SendMessage(TOtherMessage());
    // The owner goes without unsubscribing: the next send must skip this subscription.
    owner.reset();
    manager.SendMessage(TOtherMessage());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.size(), 4);
    // Removes the subscription whose owner is gone.
    manager.Unsubscribe<TOtherMessage>(id);
}

TEST(MessageManagerTest, NoDeliveryAfterUnsubscribeReturnsUnderConcurrentUse)
{
    TMessageManager manager;
    constexpr int CThreads = 4;
    constexpr int CRounds = 200;
    std::atomic<bool> stop {false};
    std::vector<std::unique_ptr<TWorker>> workers;
    std::vector<int> lateCalls(CThreads, 0);

    // A steady stream of messages from one more thread.
    TWorker sender([&] {
        while (!stop)
            manager.SendMessage(TOtherMessage());
    });
    for (int t = 0; t < CThreads; ++t) {
        workers.push_back(std::make_unique<TWorker>([&manager, &lateCalls, t] {
            for (int round = 0; round < CRounds; ++round) {
                auto calls = std::make_shared<std::atomic<int>>(0);
                // The counter is shared with the closure, so a late delivery still has a live
                // counter to write to.
                const auto id = manager.SubscribeToMessage<TOtherMessage>(
                    [calls](const TOtherMessage&) { ++*calls; });
                manager.SendMessage(TOtherMessage());
                manager.Unsubscribe<TOtherMessage>(id);
                // The count when Unsubscribe has returned. If it grows after the yield, a delivery
                // ran after unsubscribing.
                const int atUnsubscribe = calls->load();
                // The thread's own SendMessage runs before Unsubscribe, so the count must be at
                // least 1.
                if (atUnsubscribe < 1)
                    ++lateCalls[t]; // its own send did not reach it
                QThread::yieldCurrentThread();
                if (calls->load() != atUnsubscribe)
                    ++lateCalls[t];
            }
        }));
    }
    for (auto& worker : workers)
        EXPECT_TRUE(worker->Join());
    // Stopped only after all workers have joined, so the sender races them throughout. Each
    // lateCalls slot is written by its own worker alone.
    stop = true;
    EXPECT_TRUE(sender.Join());
    for (int t = 0; t < CThreads; ++t)
        EXPECT_EQ(lateCalls[t], 0) << "thread " << t;
}
