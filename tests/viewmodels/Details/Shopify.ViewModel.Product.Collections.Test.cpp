/*
 * Tests the product-collections view model against a fake store. A refresh reads a product's
 * collections through one GraphQL query, and joins and leaves are queued as productUpdate
 * mutations that a real mutation controller sends. The fixture waits for loads by counting
 * listener messages. It reads the store's request log to count collection queries and to extract
 * the productUpdate inputs that were sent, and it asks the store directly for what it holds so
 * that can be compared with the view. Shutting down the mutation controller sends what is queued,
 * so SentUpdates has to follow every Save whose updates it should see.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Qz.DB.h"
#include "Shopify.ViewModel.Product.Collections.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestWaits.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// Product 1002 is in collection 5003 (and smart ones); 5045 is an empty
// hand-picked collection.
const QString MemberProduct = FakeCatalogue::productId(1002);
// Joined starts outside the product's collections and Left starts inside them, so one join and one
// leave each change what the store answers.
const QString Joined = FakeCatalogue::collectionId(5045);
const QString Left = FakeCatalogue::collectionId(5003);

// The product collections view model against the fake store, with a real
// mutation controller.
class ProductCollectionsViewModelTest : public FakeStoreTest
{
protected:
    void TearDown() override
    {
        // Held requests are let go first, so a request still held by a fault does not keep the
        // shutdown waiting; the pool then has to settle before the members are destroyed.
        store().release();
        FCore->ShutDownMutationController();
        EXPECT_TRUE(WaitForPoolIdle());
    }

    // Refreshes and waits for the rows (CViewDataChanged).
    void Load(const TModelArgs& AArgs)
    {
        // Counting from the current number rather than from zero lets Load be called again after
        // earlier loads in the same test.
        const qsizetype before = Count(TViewModelMessages::CViewDataChanged);
        FViewModel->Refresh(AArgs);
        // ASSERT inside a void helper only returns from Load, so after a ten-second timeout the
        // calling test goes on unless it checks for a fatal failure.
        ASSERT_TRUE(TMainThread::WaitFor(
            [this, before] { return Count(TViewModelMessages::CViewDataChanged) > before; },
            10000));
    }
    qsizetype Count(TQzMessageID AMsgID) const { return FLog.Messages().count(AMsgID); }

    QStringList View(const QString& AField)
    {
        // Values of one field across all rows of the view data, in row order.
        return TViewModelChanges::GetFieldValues(FViewModel->GetViewData(), AField);
    }

    // The collection ids of the product as the store has them now.
    static QStringList StoreCollections(const QString& AProductID)
    {
        // Asks the fake store directly, past the view model, so the result is what the store holds
        // rather than what the tab shows; only the first 100 collections come back.
        const QJsonObject answer
            = store()
                  .postGraphQL("{ product(id: \"" + AProductID
                               + "\") { collections(first: 100) { nodes { id } } } }")
                  .json();
        QStringList ids;
        // A missing key anywhere in the chain gives an empty array, so a product the store lacks
        // yields an empty list.
        for (const QJsonValue& node : answer["data"]["product"]["collections"]["nodes"].toArray())
            ids.append(node["id"].toString());
        return ids;
    }

    static int CollectionQueries()
    {
        int count = 0;
        for (const QJsonObject& entry : store().requestLog()) {
            // Matches the node selection of GetCollectionsQuery, so each refresh that reached the
            // store adds one to the count.
            if (entry["body"].toString().contains("node { id handle title }"))
                ++count;
        }
        return count;
    }

    // Sends what is queued; the productUpdate inputs the store received.
    QList<QJsonObject> SentUpdates()
    {
        // Shutting down sends the queued mutations before the log is read.
        FCore->ShutDownMutationController();
        QList<QJsonObject> inputs;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationName"].toString() == "productUpdate")
                inputs.append(entry["variables"]["input"].toObject());
        }
        return inputs;
    }

    // Members are destroyed in reverse order, so the listener log goes first, then the view model,
    // and the store connection and core scope last.
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    std::unique_ptr<TViewModelProductCollections> FViewModel
        = TViewModel::Create<TViewModelProductCollections>();
    // Holds a reference to *FViewModel, which is why it is declared after it.
    TestListenerLog FLog {*FViewModel};
};

} // namespace

TEST_F(ProductCollectionsViewModelTest, TheQueryOfAProductsCollections)
{
    // Pins the exact text of the query; CollectionQueries matches a fragment of it, so changing
    // the selection also changes what that helper counts.
    EXPECT_EQ(TViewModelProductCollections::GetCollectionsQuery(MemberProduct),
              "{ product(id: \"gid://shopify/Product/1002\") { id title collections(first: 100) { "
              "pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id handle title } } "
              "} } }");
}

TEST_F(ProductCollectionsViewModelTest, EveryRefreshAsksTheStoreAlsoWithoutAProduct)
{
    // Before any product is known, an empty refresh sends no query.
    FViewModel->Refresh({});
    EXPECT_EQ(CollectionQueries(), 0) << "no product yet";

    Load({{"ProductID", MemberProduct}});
    const QStringList shown = View("id");
    EXPECT_EQ(shown, StoreCollections(MemberProduct));
    EXPECT_TRUE(shown.contains(Left));
    EXPECT_EQ(View("title").size(), shown.size());
    // The cursor is on the first row after a load.
    EXPECT_EQ(FViewModel->GetViewData().RecNo(), 1);

    // An empty refresh after a product was loaded reuses the previous ProductID and asks the store
    // again, which gives two queries in all.
    Load({});
    EXPECT_EQ(View("id"), shown) << "the previous product again";
    EXPECT_EQ(CollectionQueries(), 2);
    EXPECT_EQ(FViewModel->ProductID(), MemberProduct);
}

TEST_F(ProductCollectionsViewModelTest, JoinAndLeaveAreSavedInOrderOnce)
{
    Load({{"ProductID", MemberProduct}});

    // Each call begins an edit, two CEditBegan in all, yet the rows are not changed in place.
    FViewModel->AddCollection(Joined);
    FViewModel->RemoveCollection(Left);
    EXPECT_EQ(Count(TViewModelMessages::CEditBegan), 2);
    EXPECT_TRUE(FViewModel->HasChanges());
    EXPECT_EQ(View("id"), StoreCollections(MemberProduct)) << "the rows stay as they were";

    // The second Save has nothing pending and must send nothing more: exactly two updates are
    // expected, the join first and then the leave, each in its own productUpdate.
    FViewModel->Save();
    EXPECT_FALSE(FViewModel->HasChanges());
    FViewModel->Save();

    EXPECT_EQ(
        SentUpdates(),
        (QList<QJsonObject> {{{"id", MemberProduct}, {"collectionsToJoin", QJsonArray {Joined}}},
                             {{"id", MemberProduct}, {"collectionsToLeave", QJsonArray {Left}}}}));
    EXPECT_EQ(Count(TViewModelMessages::CChangesDone), 2);
    const QStringList now = StoreCollections(MemberProduct);
    EXPECT_TRUE(now.contains(Joined));
    EXPECT_FALSE(now.contains(Left));
}

TEST_F(ProductCollectionsViewModelTest, BlankIdsAreIgnored)
{
    Load({{"ProductID", MemberProduct}});
    // A null string and a string of only whitespace both count as blank, so no edit begins and
    // nothing becomes pending.
    FViewModel->AddCollection(QString());
    FViewModel->RemoveCollection(" \t");
    EXPECT_EQ(Count(TViewModelMessages::CEditBegan), 0);
    EXPECT_FALSE(FViewModel->HasChanges());
}

TEST_F(ProductCollectionsViewModelTest, AddingWithNoRowsStillShowsPendingChanges)
{
    struct TCase
    {
        const char* Name;
        bool Loaded; // refreshed, with an answer of no collections
    };
    // The same checks run on a view model that was never refreshed and on one whose refresh got a
    // null product, whose view data is active but empty.
    for (const TCase& test : {TCase {"never loaded", false}, TCase {"no collections", true}}) {
        SCOPED_TRACE(test.Name);
        auto viewModel = TViewModel::Create<TViewModelProductCollections>();
        TestListenerLog log(*viewModel);
        if (test.Loaded) {
            store().queueFault(FakeFault::nullNode("product"));
            viewModel->Refresh({{"ProductID", MemberProduct}});
            ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));
            ASSERT_TRUE(viewModel->GetViewData().Active());
        }

        viewModel->AddCollection(Joined);

        EXPECT_EQ(log.Messages().count(TViewModelMessages::CEditBegan), 1);
        EXPECT_TRUE(viewModel->HasChanges());
        // Adding must not append or insert a placeholder row in the empty dataset; the pending
        // change is kept outside the rows.
        EXPECT_EQ(viewModel->GetViewData().RecordCount(), 0) << "no blank row";
        EXPECT_NE(viewModel->GetViewData().State(), TDataSetState::Insert);
    }
}

TEST_F(ProductCollectionsViewModelTest, CancelDropsThePendingChangesAndReloads)
{
    Load({{"ProductID", MemberProduct}});
    FViewModel->AddCollection(Joined);

    // Cancel discards the queued join, posts CChangesDone once and refreshes, so a second
    // CViewDataChanged and a second collection query follow.
    FViewModel->Cancel();
    EXPECT_FALSE(FViewModel->HasChanges());
    EXPECT_EQ(Count(TViewModelMessages::CChangesDone), 1);
    ASSERT_TRUE(TMainThread::WaitFor(
        [this] { return Count(TViewModelMessages::CViewDataChanged) == 2; }, 10000));
    EXPECT_EQ(CollectionQueries(), 2);

    FViewModel->Save();
    // Nothing was left to send, so the store receives no productUpdate.
    EXPECT_TRUE(SentUpdates().isEmpty());
}

// A join is saved while the product's collections are read again, and the
// store answers the read first: the tab ends with the collections the store
// holds once it has taken the join.
TEST_F(ProductCollectionsViewModelTest, AReloadBesideAJoinShowsTheCollectionsTheStoreTook)
{
    Load({{"ProductID", MemberProduct}});
    FViewModel->AddCollection(Joined);
    // The hold keeps the join waiting in the store, so a read can be sent while the join is
    // unanswered.
    store().queueFault(FakeFault::hold("join"));
    FViewModel->Save();
    ASSERT_TRUE(store().waitForHold("join"));

    const qsizetype loads = Count(TViewModelMessages::CViewDataChanged);
    // This read is answered before the join is let go, so its rows lack Joined; the test then
    // expects a further load whose rows include it.
    FViewModel->Refresh({});
    // A read sent beside the join is answered now.
    ASSERT_TRUE(WaitForPoolIdle());
    store().release("join");
    ASSERT_TRUE(TMainThread::WaitFor(
        [&] { return Count(TViewModelMessages::CViewDataChanged) > loads; }, CTestSettleMs));
    // Waiting for the pool again lets any last read land before the view is compared with the
    // store.
    ASSERT_TRUE(WaitForPoolIdle());

    EXPECT_TRUE(View("id").contains(Joined));
    EXPECT_EQ(View("id"), StoreCollections(MemberProduct));
}

// A join the store does not take: the tab, which showed it as made, shows
// again the collections the store holds.
TEST_F(ProductCollectionsViewModelTest, AJoinTheStoreRefusesIsNoLongerShown)
{
    Load({{"ProductID", MemberProduct}});
    const QStringList before = View("id");
    FViewModel->AddCollection(Joined);
    // A 500 on productUpdate makes the store refuse the join and leave its collections as they
    // were.
    store().queueFault(FakeFault::on("productUpdate", FakeFault::status(500)));

    const qsizetype loads = Count(TViewModelMessages::CViewDataChanged);
    // After the failure the view model reads the product again, so the view ends as it was before
    // AddCollection and a second collection query is logged.
    FViewModel->Save();
    ASSERT_TRUE(TMainThread::WaitFor(
        [&] { return Count(TViewModelMessages::CViewDataChanged) > loads; }, CTestSettleMs));

    EXPECT_FALSE(StoreCollections(MemberProduct).contains(Joined));
    EXPECT_EQ(View("id"), before);
    EXPECT_EQ(CollectionQueries(), 2) << "read again once the join had failed";
}
