/*
 * Checks the manual-collections model against the fake store. A refresh sends the
 * custom-collection query, fills the titles in sorted order and publishes one refresh message; a
 * failed load leaves the model empty. The fixture subscribes to the refresh message in SetUp,
 * unsubscribes in TearDown and counts deliveries in FRefreshMessages. WaitWhileWorking runs the
 * main thread for up to ten seconds until the model's state is no longer working.
 */
#include "QtPrinters.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Collection.Manual.h"
#include "TestModels.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The exact query text the model must send, compared with the body of the last logged request.
const QString CollectionsFind = QStringLiteral(
    "query CollectionsFind($first: Int = 100, $after: String = null, $sortKey: "
    "CollectionSortKeys = TITLE) { customCollections: collections(first: $first, query: "
    "\"collection_type:custom\", after: $after, sortKey: $sortKey) { ...CollectionFragment } }\n"
    "fragment CollectionFragment on CollectionConnection { pageInfo { hasNextPage "
    "hasPreviousPage } edges { cursor node { id handle title } } }");

class CollectionManualModelTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FSubscription
            = TMessageManager::DefaultManager()
                  .SubscribeToMessage<TMessageCollectionsManualRefresh>(
                      [this](const TMessageCollectionsManualRefresh&) { ++FRefreshMessages; });
    }
    void TearDown() override
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageCollectionsManualRefresh>(
            FSubscription);
    }

    static bool WaitWhileWorking(const TModelCollectionManual& AModel)
    {
        return TMainThread::WaitFor(
            [&AModel] { return !TModelStateHelper::IsWorking(AModel.GetState()); }, 10000);
    }

    // Held for the fixture's lifetime, so every test runs with a connection to the fake store.
    const TestStoreConnection FConnection;
    int FRefreshMessages = 0;
    TMessageManager::TSubscriptionID FSubscription = 0;
};

} // namespace

TEST_F(CollectionManualModelTest, LoadsTheManualCollectionsByTitle)
{
    TModelCollectionManual model;
    model.Refresh();
    // A second Refresh while the first is still loading must not lead to a second refresh message.
    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));

    EXPECT_EQ(model.GetState(), TModelState::Done);
    EXPECT_EQ(FRefreshMessages, 1);
    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(
        QJsonDocument::fromJson(requests.last()["body"].toString().toUtf8())["query"].toString(),
        CollectionsFind);

    const QStringList titles = model.GetTitles();
    EXPECT_EQ(titles.size(), FakeCatalogue::CustomCollections);
    // The store sorts by title its own way; the model by code unit.
    EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end()));
    // Lookup by title is exact and case-sensitive, and an unknown title gives an empty id.
    EXPECT_EQ(model.GetManualColectionID("Home page"), FakeCatalogue::collectionId(5001));
    EXPECT_EQ(model.GetManualColectionID("home page"), "");
    EXPECT_EQ(model.GetManualColectionID("No such collection"), "");

    model.Clear();
    EXPECT_TRUE(model.GetTitles().isEmpty());
}

TEST_F(CollectionManualModelTest, AFailedLoadLeavesTheModelEmpty)
{
    TModelCollectionManual model;
    // A 503 answer to the next request makes the load fail with no message, and the refresh after
    // it succeeds again.
    store().queueFault(FakeFault::status(503));
    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));
    EXPECT_EQ(model.GetState(), TModelState::Empty);
    EXPECT_TRUE(model.GetTitles().isEmpty());
    EXPECT_EQ(FRefreshMessages, 0);

    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));
    EXPECT_EQ(model.GetState(), TModelState::Done);
}
