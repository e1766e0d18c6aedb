/*
 * Exercises the default TMessageManager: a message is delivered only to subscribers of its exact
 * runtime class, and value messages hand their payload to typed subscribers. TClassRecorder
 * subscribes one lambda per class and records the dynamic type of each message it receives. Its
 * destructor unsubscribes every id it obtained, so the shared default manager keeps no callbacks
 * into a destroyed recorder. The second test unsubscribes by hand for the same reason, before its
 * locals go out of scope.
 */
#include "Shopify.Messaging.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>
#include <vector>

namespace {

// Subscribes to a set of message classes and records which ones arrived.
class TClassRecorder
{
public:
    // Subscribes by typeid(TMsg) but records typeid(AMessage), the dynamic type of what was
    // delivered, so the record shows which class actually arrived. The lambda captures this, so
    // the recorder must outlive its subscriptions.
    template <typename TMsg> void Listen()
    {
        const auto id = TMessageManager::DefaultManager().SubscribeToMessage(
            typeid(TMsg),
            [this](const TMessageBase& AMessage) { FHeard.push_back(typeid(AMessage)); });
        // The closure keeps TMsg as well as the id, because Unsubscribe needs the class together
        // with the id.
        FUnsubscribe.push_back(
            [id] { TMessageManager::DefaultManager().Unsubscribe(typeid(TMsg), id); });
    }
    ~TClassRecorder()
    {
        for (const auto& unsubscribe : FUnsubscribe)
            unsubscribe();
    }

    std::vector<std::type_index> FHeard;

private:
    std::vector<std::function<void()>> FUnsubscribe;
};

} // namespace

TEST(ShopifyMessagingTest, MessagesReachTheSubscribersOfTheirExactClass)
{
    TClassRecorder recorder;
    recorder.Listen<TMessageCountChange>();
    recorder.Listen<TMessageProductCountChange>();
    recorder.Listen<TMessageDataRefresh>();
    recorder.Listen<TMessageCollectionsRefresh>();
    recorder.Listen<TMessageCacheTask>();
    recorder.Listen<TMessageCollectionCacheTaskChange>();

    TMessageManager& manager = TMessageManager::DefaultManager();
    // Of these seven messages only the four whose class was subscribed exactly are recorded, in
    // send order; TMessageCollectionCountChange reaches nobody although TMessageCountChange is
    // subscribed. The check right after the sends expects delivery to happen inside SendMessage.
    manager.SendMessage(TMessageProductCountChange(12));
    manager.SendMessage(TMessageCollectionCountChange(3));
    manager.SendMessage(TMessageLocationsRefresh());
    manager.SendMessage(TMessageCollectionsRefresh());
    manager.SendMessage(TMessageProductCacheTaskChange());
    manager.SendMessage(TMessageCollectionCacheTaskChange());
    manager.SendMessage(TMessageCountChange(1));

    const std::vector<std::type_index> expected
        = {typeid(TMessageProductCountChange), typeid(TMessageCollectionsRefresh),
           typeid(TMessageCollectionCacheTaskChange), typeid(TMessageCountChange)};
    EXPECT_EQ(recorder.FHeard, expected);
}

TEST(ShopifyMessagingTest, ValueMessagesCarryTheirPayload)
{
    // Starting values differ from the ones sent (FirstRun against Data, 0 against 250, an empty
    // name against "new_version"), so each check proves its handler ran.
    TAppRunMode mode = TAppRunMode::FirstRun;
    int count = 0;
    TNotificationName name;
    TMessageManager& manager = TMessageManager::DefaultManager();
    const auto runId = manager.SubscribeToMessage<TMessageRunApp>(
        [&](const TMessageRunApp& AMessage) { mode = AMessage.Value(); });
    const auto countId = manager.SubscribeToMessage<TMessageCollectionCountChange>(
        [&](const TMessageCollectionCountChange& AMessage) { count = AMessage.Value(); });
    const auto nameId = manager.SubscribeToMessage<TMessageNotification>(
        [&](const TMessageNotification& AMessage) { name = AMessage.Value(); });

    manager.SendMessage(TMessageRunApp(TAppRunMode::Data));
    manager.SendMessage(TMessageCollectionCountChange(250));
    manager.SendMessage(TMessageNotification(QStringLiteral("new_version")));

    // Unsubscribing before the checks keeps the default manager from later calling lambdas that
    // capture these locals by reference.
    manager.Unsubscribe<TMessageRunApp>(runId);
    manager.Unsubscribe<TMessageCollectionCountChange>(countId);
    manager.Unsubscribe<TMessageNotification>(nameId);

    EXPECT_EQ(mode, TAppRunMode::Data);
    EXPECT_EQ(count, 250);
    EXPECT_EQ(name, QStringLiteral("new_version"));
}
