/*
 * Checks the collection-products model. A refresh with a CollectionID asks the fake store for the
 * first 50 products with 80-pixel thumbnails, fills the view table and sends the products-loaded
 * message, which a listener log records. A failing load keeps the old rows but still sends the
 * message. When refreshes overlap, only the answer for the latest collection is shown, and a late
 * answer for an earlier one changes neither the rows nor the message count.
 */
#include "QtPrinters.h"
#include "Shopify.Model.Collection.Products.h"
#include "TestModels.h"
#include "TestWaits.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

class CollectionProductsModelTest : public FakeStoreTest
{
protected:
    // Pulls the GraphQL query text out of the JSON body of a logged request.
    static QString Query(const QJsonObject& AEntry)
    {
        return QJsonDocument::fromJson(AEntry["body"].toString().toUtf8())["query"].toString();
    }

    const TestStoreConnection FConnection;
};

} // namespace

TEST_F(CollectionProductsModelTest, LoadsTheFirst50ProductsOfTheCollection)
{
    TModelCollectionProducts model;
    TestListenerLog messages(model);
    const QString collection = FakeCatalogue::collectionId(5001);
    model.Refresh({{"CollectionID", collection}});
    ASSERT_TRUE(messages.WaitFor(TModelCollectionProducts::CMessageProductsLoaded));

    EXPECT_EQ(Query(store().requestLog().first()),
              "{ collection(id: \"" + collection
                  + "\") { id title productsCount products(first: 50) { pageInfo { hasNextPage "
                    "hasPreviousPage } edges { cursor node { id title status featuredImage { id "
                    "transformedSrc(maxWidth: 80, maxHeight: 80) } } } } } }");
    // As read here, column 0 holds the product id, column 2 the status and column 3 the thumbnail
    // URL.
    const TFDMemTable& table = model.GetViewData();
    ASSERT_EQ(table.RecordCount(), 50);
    EXPECT_EQ(table.RecordValue(0, 0), FakeCatalogue::productId(1001));
    EXPECT_EQ(table.RecordValue(49, 0), FakeCatalogue::productId(1050));
    EXPECT_EQ(table.RecordValue(0, 2), "ACTIVE");
    EXPECT_TRUE(table.RecordValue(0, 3).toString().contains("_80x80"));
    // Product 1002 has no images.
    EXPECT_EQ(table.RecordValue(1, 3).toString(), "");
}

TEST_F(CollectionProductsModelTest, AFailureKeepsTheRowsAndStillTells)
{
    TModelCollectionProducts model;
    TestListenerLog messages(model);
    model.Refresh({{"CollectionID", FakeCatalogue::collectionId(5002)}});
    ASSERT_TRUE(messages.WaitFor(TModelCollectionProducts::CMessageProductsLoaded));
    const int rows = model.GetViewData().RecordCount();
    ASSERT_GT(rows, 0);

    store().queueFault(FakeFault::nullNode("collection"));
    model.Refresh({{"CollectionID", FakeCatalogue::collectionId(5045)}});
    ASSERT_TRUE(TMainThread::WaitFor([&messages] { return messages.Messages().size() == 2; },
                                     CTestSettleMs));
    EXPECT_EQ(model.GetViewData().RecordCount(), rows);
    // One message per load, the failed load included, and both messages carry the same id.
    EXPECT_EQ(messages.Messages(), QList<TQzMessageID>({3, 3}));
}

TEST_F(CollectionProductsModelTest, OnlyTheLatestCollectionIsShown)
{
    TModelCollectionProducts model;
    TestListenerLog messages(model);
    // The store holds the first request until it is released, so the second refresh starts while
    // the first is still open.
    store().queueFault(FakeFault::hold("first"));
    model.Refresh({{"CollectionID", FakeCatalogue::collectionId(5001)}});
    ASSERT_TRUE(store().waitForHold("first"));
    model.Refresh({{"CollectionID", FakeCatalogue::collectionId(5045)}});
    ASSERT_TRUE(messages.WaitFor(TModelCollectionProducts::CMessageProductsLoaded));
    // The first answer is released only after the second load is done; the pool is then drained
    // and pending main-thread calls are run, so a late answer has every chance to land.
    store().release("first");
    ASSERT_TRUE(WaitForPoolIdle());
    TMainThread::ProcessPendingCalls();

    // Collection 5045 is empty; the late answer for 5001 changed nothing.
    EXPECT_EQ(model.GetViewData().RecordCount(), 0);
    EXPECT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(model.GetCollectionID(), FakeCatalogue::collectionId(5045));
}
