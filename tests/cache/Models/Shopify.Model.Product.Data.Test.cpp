/*
 * Checks the product-data model, which loads the shop's vendors, tags and types in a single
 * GraphQL request and publishes a refresh message when it succeeds. The fixture counts those
 * messages between SetUp and TearDown. The tests compare the model's lists with the same lists
 * read straight from the fake store, and inject faults to show that a failed load keeps the
 * previous lists while setting the state to Empty. They also show that no request goes out without
 * a store connection, and that against a store with 300 vendors only the first 250 are kept.
 */
#include "QtPrinters.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"
#include "TestModels.h"
#include "TestTempDir.h"
#include "TestWaits.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The one query expected for all three lists, each capped at 250 nodes.
const QString ShopLookups = QStringLiteral(
    "{ shop { productVendors(first: 250) { edges { node } } productTags(first: 250) { edges "
    "{ node } } productTypes(first: 250) { edges { node } } } }");

// The nodes of one of the shop's string lists, read straight from the store.
QStringList StoreList(const FakeStore& AStore, const QString& AList)
{
    // Asks the store for one list directly, so the expected values come from the fixture data and
    // not from fixed strings.
    const TestHttpReply reply = AStore.postGraphQL(
        QStringLiteral("{ shop { %1(first: 250) { edges { node } } } }").arg(AList));
    QStringList values;
    for (const QJsonValue& edge : reply.json()["data"]["shop"][AList]["edges"].toArray())
        values.append(edge["node"].toString());
    return values;
}

class ProductDataModelTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FSubscription
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductDataRefresh>(
                [this](const TMessageProductDataRefresh&) { ++FRefreshMessages; });
    }
    void TearDown() override
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageProductDataRefresh>(FSubscription);
    }

    static bool WaitWhileWorking(const TModelProductData& AModel)
    {
        return TMainThread::WaitFor(
            [&AModel] { return !TModelStateHelper::IsWorking(AModel.GetState()); }, 10000);
    }

    int FRefreshMessages = 0;
    TMessageManager::TSubscriptionID FSubscription = 0;
};

} // namespace

TEST_F(ProductDataModelTest, ARefreshWhileLoadingIsIgnored)
{
    const TestStoreConnection connection;
    TModelProductData model;
    model.Refresh();
    // Refresh switches to Working at once, before any answer arrives; the second call made while
    // Working is dropped, so only one request goes out.
    EXPECT_EQ(model.GetState(), TModelState::Working);
    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));

    EXPECT_EQ(model.GetState(), TModelState::Done);
    EXPECT_EQ(FRefreshMessages, 1);
    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(requests[0]["body"].toString().toUtf8())["query"].toString(),
              ShopLookups);
    EXPECT_EQ(model.Vendors(), StoreList(store(), "productVendors"));
    EXPECT_EQ(model.ProductTags(), StoreList(store(), "productTags"));
    EXPECT_EQ(model.ProductTypes(), StoreList(store(), "productTypes"));
    EXPECT_EQ(model.Vendors().size(), 8);

    model.Clear();
    EXPECT_TRUE(model.Vendors().isEmpty() && model.ProductTags().isEmpty()
                && model.ProductTypes().isEmpty());
}

TEST_F(ProductDataModelTest, AFailedLoadKeepsTheListsAndLeavesTheModelEmpty)
{
    const TestStoreConnection connection;
    TModelProductData model;
    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));
    const QStringList vendors = model.Vendors();
    ASSERT_FALSE(vendors.isEmpty());

    // An error status, a null shop, a missing shop and a dropped connection must each fail the
    // load in the same way.
    const QJsonObject faults[] = {
        FakeFault::status(500),
        FakeFault::nullNode("shop"),
        FakeFault::missingNode("shop"),
        FakeFault::drop(),
    };
    for (const QJsonObject& fault : faults) {
        SCOPED_TRACE(QJsonDocument(fault).toJson().toStdString());
        store().queueFault(fault);
        model.Refresh();
        ASSERT_TRUE(WaitWhileWorking(model));
        EXPECT_EQ(model.GetState(), TModelState::Empty);
        EXPECT_EQ(model.Vendors(), vendors);
    }
    // Only the first, successful load published a message.
    EXPECT_EQ(FRefreshMessages, 1);

    // The next refresh asks again.
    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));
    EXPECT_EQ(model.GetState(), TModelState::Done);
}

TEST_F(ProductDataModelTest, WithoutAStoreConnectionTheLoadFails)
{
    // No store connection exists here, so the store never receives a request.
    TModelProductData model;
    model.Refresh();
    ASSERT_TRUE(WaitWhileWorking(model));
    EXPECT_EQ(model.GetState(), TModelState::Empty);
    EXPECT_TRUE(store().requestLog().isEmpty());
}

TEST(ProductDataModelManyValuesTest, OnlyTheFirst250ValuesAreKept)
{
    TestTempDir dir;
    FakeStore::Options options;
    // The fixture generates 300 vendors; the check below confirms that the store itself reports
    // another page after the first 250.
    options.fixtureFile = dir.write("fixture.json", R"({
        "shop": {"id": "gid://shopify/Shop/9", "name": "Many Vendors", "email": "me@example.com",
                 "url": "https://{{store}}.example.com", "currencyCode": "EUR", "domains": []},
        "generate": {"products": 300, "vendors": 300}})");
    const FakeStore manyVendors(options);
    ASSERT_TRUE(manyVendors.isRunning()) << manyVendors.startError().toStdString();
    const TestHttpReply more = manyVendors.postGraphQL(
        "{ shop { productVendors(first: 250) { pageInfo { hasNextPage } } } }");
    ASSERT_TRUE(more.json()["data"]["shop"]["productVendors"]["pageInfo"]["hasNextPage"].toBool());

    const TestStoreConnection connection(manyVendors);
    TModelProductData model;
    model.Refresh();
    ASSERT_TRUE(TMainThread::WaitFor([&model] { return model.GetState() == TModelState::Done; },
                                     CTestSettleMs));
    // The model reads a single page, so it holds exactly 250 vendors.
    EXPECT_EQ(model.Vendors().size(), 250);
    EXPECT_EQ(model.Vendors(), StoreList(manyVendors, "productVendors"));
}
