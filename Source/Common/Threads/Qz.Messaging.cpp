#include "Qz.Messaging.h"

#include "Qz.Threading.h"

#include <QtCore/QThread>

#include <algorithm>

// --- TQzMessageListener -----------------------------------------------------

void TQzMessageListener::Subscribe(const TQzMessageListenerEvent& AListener)
{
    if (AListener.IsAssigned() && !FListeners.contains(AListener))
        FListeners.append(AListener);
}

void TQzMessageListener::UnSubscribe(const TQzMessageListenerEvent& AListener)
{
    FListeners.removeOne(AListener);
}

void TQzMessageListener::SendMessage(TQzMessageID AMsgID)
{
    SendMessage(AMsgID, nullptr, false);
}

void TQzMessageListener::SendMessage(TQzMessageID AMsgID, std::unique_ptr<TMessageBase> AData)
{
    SendMessage(AMsgID, AData.release(), true);
}

void TQzMessageListener::SendMessage(TQzMessageID AMsgID, const TMessageBase* AData,
                                     bool ADisposeData)
{
    const std::unique_ptr<const TMessageBase> disposal(ADisposeData ? AData : nullptr);
    // The length is read again at every step: a subscriber added during the
    // walk is called in this pass, and one that removes itself makes the walk
    // pass over the entry that followed it.
    for (qsizetype i = 0; i < FListeners.size(); ++i) {
        const TQzMessageListenerEvent listener = FListeners.at(i);
        listener(AMsgID, AData);
    }
}

// --- TMessageManager --------------------------------------------------------

struct TMessageManager::TSubscription
{
    TSubscriptionID ID = 0;
    TListener Listener;
    // Held by each delivery; only for a subscription made with an owner.
    std::weak_ptr<const void> Owner;
    bool HasOwner = false;
    // Guarded by the manager's mutex.
    bool Active = true;
    QList<Qt::HANDLE> RunningIn; // one entry per delivery in progress, by thread
};

// Marks a subscription as running in the current thread for the length of one call.
class TMessageManager::TDelivery
{
public:
    TDelivery(TMessageManager& AManager, TSubscription& ASubscription)
        : FManager(AManager)
        , FSubscription(ASubscription)
    {
        // Taken first: should it be the last reference, its owner is freed
        // after the delivery has ended (members go after the destructor's body).
        if (FSubscription.HasOwner) {
            FOwner = FSubscription.Owner.lock();
            if (!FOwner)
                return;
        }
        const std::lock_guard lock(FManager.FMutex);
        FStarted = FSubscription.Active;
        if (FStarted)
            FSubscription.RunningIn.append(QThread::currentThreadId());
    }

    ~TDelivery()
    {
        if (!FStarted)
            return;
        {
            const std::lock_guard lock(FManager.FMutex);
            FSubscription.RunningIn.removeOne(QThread::currentThreadId());
        }
        TMainThread::WakeWaiters();
    }

    bool Started() const { return FStarted; }

private:
    std::shared_ptr<const void> FOwner;
    TMessageManager& FManager;
    TSubscription& FSubscription;
    bool FStarted = false;
};

// Never destroyed: threads that are still ending when the process exits may send through it.
TMessageManager& TMessageManager::DefaultManager()
{
    static TMessageManager* const manager = new TMessageManager;
    return *manager;
}

TMessageManager::TSubscriptionID TMessageManager::SubscribeToMessage(std::type_index AMessageClass,
                                                                     TListener AListener)
{
    if (!AListener)
        return 0;
    auto subscription = std::make_shared<TSubscription>();
    subscription->Listener = std::move(AListener);
    return Add(AMessageClass, std::move(subscription));
}

TMessageManager::TSubscriptionID
TMessageManager::SubscribeToMessage(std::type_index AMessageClass, std::weak_ptr<const void> AOwner,
                                    TListener AListener)
{
    if (!AListener)
        return 0;
    auto subscription = std::make_shared<TSubscription>();
    subscription->Listener = std::move(AListener);
    subscription->Owner = std::move(AOwner);
    subscription->HasOwner = true;
    return Add(AMessageClass, std::move(subscription));
}

TMessageManager::TSubscriptionID TMessageManager::Add(std::type_index AMessageClass,
                                                      std::shared_ptr<TSubscription> ASubscription)
{
    const std::lock_guard lock(FMutex);
    ASubscription->ID = ++FLastID;
    const TSubscriptionID id = ASubscription->ID;
    FSubscriptions[AMessageClass].push_back(std::move(ASubscription));
    return id;
}

void TMessageManager::Unsubscribe(std::type_index AMessageClass, TSubscriptionID AId)
{
    std::shared_ptr<TSubscription> subscription;
    {
        const std::lock_guard lock(FMutex);
        const auto found = FSubscriptions.find(AMessageClass);
        if (found == FSubscriptions.end())
            return;
        auto& list = found->second;
        const auto entry = std::find_if(list.begin(), list.end(),
                                        [AId](const auto& AItem) { return AItem->ID == AId; });
        if (entry == list.end())
            return;
        subscription = *entry;
        list.erase(entry);
        subscription->Active = false;
    }
    // Wait for deliveries in other threads; one in this thread is the caller's own
    // call stack (a subscriber that unsubscribes itself, or one whose wait ran
    // this call) and must not be waited for: a subscription with an owner
    // holds that owner until such a delivery has ended.
    const Qt::HANDLE self = QThread::currentThreadId();
    const auto endedElsewhere = [this, &subscription, self] {
        const std::lock_guard lock(FMutex);
        return std::all_of(subscription->RunningIn.cbegin(), subscription->RunningIn.cend(),
                           [self](Qt::HANDLE AThread) { return AThread == self; });
    };
    // The main thread's wait runs its pending calls: only when there is
    // something to wait for, since an unsubscription usually comes from a
    // destructor, in whose middle no other code may run.
    if (!endedElsewhere())
        TMainThread::WaitFor(endedElsewhere);
}

void TMessageManager::SendMessage(const TMessageBase& AMessage)
{
    std::vector<std::shared_ptr<TSubscription>> subscribers;
    {
        const std::lock_guard lock(FMutex);
        const auto found = FSubscriptions.find(typeid(AMessage));
        if (found == FSubscriptions.end())
            return;
        subscribers = found->second;
    }
    for (const auto& subscription : subscribers) {
        const TDelivery delivery(*this, *subscription);
        if (delivery.Started())
            subscription->Listener(AMessage);
    }
}
