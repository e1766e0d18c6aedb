// The products list asking the store for its first page, the cache being
// empty, while the store misbehaves: the refresh still ends (the screen does
// not wait for ever), the failure is logged, the view and the cache hold the
// same rows and nothing half-read, and the next refresh fills both with the
// page once. A list's answer whose nodes lack an id (or a node) leaves those
// out of the list and the cache, each one logged. A cached page with a row
// whose edit never reached the store is shown from the cache however the
// store fails its read of that row, and the user is told once that the store
// could not be reached.

#include "Qz.FMX.Platform.h"
#include "Shopify.Model.h"
#include "Shopify.ViewModel.Collections.h"
#include "Shopify.ViewModel.Locations.h"
#include "Shopify.ViewModel.Products.h"
#include "StoreFaults.h"
#include "TestCacheStore.h"
#include "TestCore.h"
#include "TestHttpListener.h"
#include "TestLogRecorder.h"
#include "TestModels.h"
#include "TestNotificationCenter.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

class ProductsListStoreFaultTest : public FakeStoreTest,
                                   public ::testing::WithParamInterface<TStoreFault>
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        UseTheRegisteredDatabase(*FCore);
        FViewModel = TViewModel::Create<TViewModelProducts>();
        // The lookups that the list asks the store for have come.
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();
        FLog->Take();
    }

    void TearDown() override
    {
        FViewModel.reset();
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    void RefreshAndWait()
    {
        TestListenerLog messages(*FViewModel);
        FViewModel->Refresh();
        ASSERT_TRUE(messages.WaitFor(TViewModelMessages::CViewDataChanged));
    }

    QStringList ViewIds() const
    {
        return TViewModelChanges::GetFieldValues(FViewModel->GetViewData(), QStringLiteral("id"));
    }
    QStringList CachedIds()
    {
        QStringList ids;
        for (const QVariantList& row : FCache.Rows("SELECT id FROM products ORDER BY rowid"))
            ids.append(row.first().toString());
        return ids;
    }

    std::shared_ptr<TTestLogRecorder> FLog = TTestLogRecorder::Shared();
    TTestCacheStore FCache;
    TTestCoreScope FCore;
    std::unique_ptr<TViewModelProducts> FViewModel;
};

TEST_P(ProductsListStoreFaultTest, TheRefreshEndsLoggedAndTheNextOneFillsThePageOnce)
{
    const TStoreFault& fault = GetParam();
    fault.Arrange(store());
    RefreshAndWait();

    QStringList lines;
    for (const auto& [level, line] : FLog->Take())
        lines.append(line);
    EXPECT_TRUE(lines.contains(fault.ListReport)) << lines.join('\n').toStdString();
    // Errors beside the data leave the data usable.
    const QStringList shown
        = fault.Kind == TStoreFault::ErrorsWithData ? ProductIds(1001, 1050) : QStringList();
    EXPECT_EQ(ViewIds(), shown);
    EXPECT_EQ(CachedIds(), shown);

    RefreshAndWait();
    EXPECT_EQ(ViewIds(), ProductIds(1001, 1050));
    EXPECT_EQ(CachedIds(), ProductIds(1001, 1050));
}

INSTANTIATE_TEST_SUITE_P(StoreFaults, ProductsListStoreFaultTest, ::testing::ValuesIn(StoreFaults),
                         StoreFaultName);

// The lists over an answer some of whose nodes cannot be rows.
class ListAnswerFaultTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        UseTheRegisteredDatabase(*FCore);
    }

    void TearDown() override
    {
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    QStringList CachedIds(const QString& ATable)
    {
        QStringList ids;
        for (const QVariantList& row : FCache.Rows("SELECT id FROM " + ATable + " ORDER BY rowid"))
            ids.append(row.first().toString());
        return ids;
    }

    std::shared_ptr<TTestLogRecorder> FLog = TTestLogRecorder::Shared();
    TTestCacheStore FCache;
    TTestCoreScope FCore;
};

TEST_F(ListAnswerFaultTest, NodesWithoutAnIdAreLeftOutOfTheListAndTheCacheAndLogged)
{
    const QJsonObject first {{"id", "gid://shopify/X/1"}, {"title", "T"}, {"name", "N"}};
    const QJsonObject last {{"id", "gid://shopify/X/5"}, {"title", "T"}, {"name", "N"}};
    const QJsonObject noId {{"title", "T"}, {"name", "N"}};
    const auto answer = [](const QJsonObject& AData) {
        return QJsonDocument(QJsonObject {{"data", AData}}).toJson();
    };
    // Edges 2 and 3 carry a node without an id (3 none at all), edge 4 a null node.
    const auto page = [&](const char* AList) {
        const QJsonArray edges {
            QJsonObject {{"cursor", "c1"}, {"node", first}},
            QJsonObject {{"cursor", "c2"}, {"node", noId}},
            QJsonObject {{"cursor", "c3"}},
            QJsonObject {{"cursor", "c4"}, {"node", QJsonValue::Null}},
            QJsonObject {{"cursor", "c5"}, {"node", last}},
        };
        const QJsonObject pageInfo {{"hasNextPage", false}, {"hasPreviousPage", false}};
        return answer({{AList, QJsonObject {{"pageInfo", pageInfo}, {"edges", edges}}}});
    };
    const auto pageWarnings = [](const char* AMethod, const char* AWhat) {
        const QString prefix = QStringLiteral("%1: %2 ").arg(AMethod, AWhat);
        return QStringList {prefix + "2 of the answer has no id; it is skipped",
                            prefix + "3 of the answer has no id; it is skipped",
                            prefix + "4 of the answer has no node; it is skipped"};
    };
    // A reload by id: a null node is an id the store no longer knows.
    const QByteArray nodes = answer({{"nodes", QJsonArray {first, noId, QJsonValue::Null, last}}});

    const struct
    {
        const char* Name;
        std::function<std::unique_ptr<TViewModelChild>()> Make;
        // The cache table the list writes; locations are written to the view only.
        QString Table;
        // Rows the cache holds before the refresh.
        QStringList Cached;
        TModelArgs Args;
        QByteArray Answer;
        QStringList Warnings;
    } cases[] = {
        {"a page of products",
         [] { return TViewModel::Create<TViewModelProducts>(); },
         "products",
         {},
         {},
         page("products"),
         pageWarnings("TViewModelProducts.DoPopulateData", "product")},
        {"products reloaded by id",
         [] { return TViewModel::Create<TViewModelProducts>(); },
         "products",
         {"gid://shopify/X/1", "gid://shopify/X/5"},
         {TModelParamsHelper::ReloadData(true)},
         nodes,
         {"TViewModelProducts.PopulateNodesData: product 2 of the answer has no id; it is "
          "skipped"}},
        {"a page of collections",
         [] { return TViewModel::Create<TViewModelCollections>(); },
         "collections",
         {},
         {},
         page("collections"),
         pageWarnings("TViewModelCollections.PopulateCollectionsData", "collection")},
        {"collections reloaded by id",
         [] { return TViewModel::Create<TViewModelCollections>(); },
         "collections",
         {"gid://shopify/X/1", "gid://shopify/X/5"},
         {TModelParamsHelper::ReloadData(true)},
         nodes,
         {"TViewModelCollections.PopulateNodesData: collection 2 of the answer has no id; it is "
          "skipped"}},
        {"a page of locations",
         [] { return TViewModel::Create<TViewModelLocations>(); },
         QString(),
         {},
         {},
         page("locations"),
         pageWarnings("TViewModelLocations.PopulateLocationsData", "location")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Table.isEmpty())
            FCache.Exec("DELETE FROM " + c.Table);
        for (const QString& id : c.Cached)
            FCache.Exec("INSERT INTO " + c.Table + " (id) VALUES ('" + id + "')");
        std::unique_ptr<TViewModelChild> list = c.Make();
        // The lookups that a list asks the store for have come.
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();
        store().queueFault(FakeFault::status(200, c.Answer, "application/json"));
        FLog->Take();

        {
            TestListenerLog messages(*list);
            list->Refresh(c.Args);
            ASSERT_TRUE(messages.WaitFor(TViewModelMessages::CViewDataChanged));
        }

        const QStringList written {"gid://shopify/X/1", "gid://shopify/X/5"};
        EXPECT_EQ(TViewModelChanges::GetFieldValues(list->GetViewData(), QStringLiteral("id")),
                  written);
        if (!c.Table.isEmpty()) {
            EXPECT_EQ(CachedIds(c.Table), written);
        }
        EXPECT_EQ(FLog->TakeLevel(TTestLogRecorder::Warning), c.Warnings);
        list.reset();
        ASSERT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }
}

} // namespace

namespace {

// How the store fails to answer the read of a cached page's stale row.
struct TStaleReadFault
{
    const char* Name;
    // The fault of the read, held as "stale" where the store receives it; or,
    // without one, the store address is one that refuses connections.
    QJsonObject Fault;
    // The notice the user is given, up to the reason's end; empty for none
    // from the list (a refused token is told where it is met).
    QString Notice;
};

void PrintTo(const TStaleReadFault& AFault, std::ostream* AStream)
{
    *AStream << AFault.Name;
}

QJsonObject HeldAs(const QString& AHold, const QJsonObject& AFault)
{
    QJsonObject held = FakeFault::hold(AHold);
    for (auto member = AFault.begin(); member != AFault.end(); ++member)
        held.insert(member.key(), member.value());
    return FakeFault::on(QStringLiteral("nodes"), held);
}

const TStaleReadFault StaleReadFaults[] = {
    {"ServerError500", HeldAs("stale", FakeFault::status(500)),
     "The store could not be reached (the store answered 500 Internal Server Error)"},
    {"DroppedConnection", HeldAs("stale", FakeFault::drop()),
     "The store could not be reached (Empty reply from server)"},
    {"NoNetwork", {}, "The store could not be reached (Failed to connect to "},
    {"RefusedToken", HeldAs("stale", RefusedTokenFault()), ""},
};

// Lists over the cache of a test core whose notices are recorded.
class ListNoticesTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        UseTheRegisteredDatabase(*FCore);
        FCore->SetNotificationCenter(FNotices);
    }

    // The texts of the notices the user was given.
    QStringList NoticeTexts() const
    {
        QStringList texts;
        for (const TTestNotice& notice : FNotices->Notices)
            texts.append(notice.Text);
        return texts;
    }

    TTestCacheStore FCache;
    TTestCoreScope FCore;
    const std::shared_ptr<TTestNotificationCenter> FNotices
        = std::make_shared<TTestNotificationCenter>();
};

// A page of the products cache holds a row whose edit never reached the
// store (its stale mark), and the store cannot answer the list's read of it.
class StalePageStoreFaultTest : public ListNoticesTest,
                                public ::testing::WithParamInterface<TStaleReadFault>
{
protected:
    void SetUp() override
    {
        ListNoticesTest::SetUp();
        FCache.Exec("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "1050) INSERT INTO products (id, title, status, updatedAt) SELECT "
                    "'gid://shopify/Product/' || i, 'Cached ' || i, 'ACTIVE', "
                    "'2022-01-01 00:00:00.000' FROM n");
        FCache.Exec("UPDATE products SET title = 'Typed 1003', updatedAt = NULL WHERE id = "
                    "'gid://shopify/Product/1003'");
        FViewModel = TViewModel::Create<TViewModelProducts>();
        // The lookups that the list asks the store for have come.
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();
        FNotices->Notices.clear();
        if (GetParam().Fault.isEmpty())
            Connection().SetStoreDomain(QStringLiteral("localhost:%1").arg(ClosedPort()));
    }

    void TearDown() override
    {
        FViewModel.reset();
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        Connection().SetStoreDomain(store().domain());
        // The store takes the token again from here on, whatever the test left.
        store().reset();
        EXPECT_TRUE(FCore->Connection().TestConnection());
        FreeModelFactory();
    }

    static TShopifyConnection& Connection()
    {
        std::shared_ptr<IShopifyConnection> connection;
        TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection);
        return dynamic_cast<TShopifyConnection&>(*connection);
    }

    // A refresh of the page while the store fails its read of the stale row:
    // the page is shown before the store has answered, and stays shown.
    void RefreshWhileTheStoreFails()
    {
        const TStaleReadFault& fault = GetParam();
        if (!fault.Fault.isEmpty())
            store().queueFault(fault.Fault);
        TestListenerLog messages(*FViewModel);
        FViewModel->Refresh();
        if (!fault.Fault.isEmpty() && !FRefusedBefore) {
            ASSERT_TRUE(
                TMainThread::WaitFor([] { return store().waitForHold("stale", 0); }, FaultWaitMs));
            // The store holds its read of the stale row: the page shows all the same.
            EXPECT_TRUE(messages.Messages().contains(TViewModelMessages::CViewDataChanged));
            ExpectTheCachedPage();
            store().release("stale");
        }
        ASSERT_TRUE(WaitForPoolIdle());
        ExpectTheCachedPage();
        // Once refused, the token sends nothing more.
        FRefusedBefore = fault.Notice.isEmpty();
    }

    void ExpectTheCachedPage()
    {
        const TFDMemTable& view = FViewModel->GetViewData();
        ASSERT_EQ(view.RecordCount(), 50);
        EXPECT_EQ(view.Lookup("id", FakeCatalogue::productId(1003), "title").toString(),
                  "Typed 1003");
        EXPECT_EQ(view.Lookup("id", FakeCatalogue::productId(1050), "title").toString(),
                  "Cached 1050");
    }

    std::unique_ptr<TViewModelProducts> FViewModel;
    bool FRefusedBefore = false;
};

} // namespace

TEST_P(StalePageStoreFaultTest, TheCachedPageIsShownAndTheUserToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(RefreshWhileTheStoreFails());
    // The page again, as the user comes back to it.
    ASSERT_NO_FATAL_FAILURE(RefreshWhileTheStoreFails());

    TMainThread::ProcessPendingCalls();
    const QStringList notices = NoticeTexts();
    const QString expected = GetParam().Notice;
    if (expected.isEmpty()) {
        // The refusal alone, told where the store refused the token.
        ASSERT_EQ(notices.size(), 1) << notices.join('\n').toStdString();
        EXPECT_TRUE(notices[0].startsWith("The store refused the access token"));
    } else {
        ASSERT_EQ(notices.size(), 1) << notices.join('\n').toStdString();
        EXPECT_TRUE(notices[0].startsWith(expected)) << notices[0].toStdString();
        EXPECT_TRUE(notices[0].endsWith("). The list shows what the cache holds."));
    }
    EXPECT_EQ(FCache.Value("SELECT title FROM products WHERE id = 'gid://shopify/Product/1003'")
                  .toString(),
              "Typed 1003");
}

INSTANTIATE_TEST_SUITE_P(StaleReadFaults, StalePageStoreFaultTest,
                         ::testing::ValuesIn(StaleReadFaults),
                         [](const ::testing::TestParamInfo<TStaleReadFault>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

namespace {

// Lists that show nothing of the cache while the store cannot answer.
class StoreOnlyListFaultTest : public ListNoticesTest
{
protected:
    void TearDown() override
    {
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }
};

} // namespace

// The notice that the store could not be reached says that the list shows
// what the cache holds only where it does: not for a first page the cache
// lacks, nor for the locations with the inactive ones, which the cache
// cannot give even when it holds locations.
TEST_F(StoreOnlyListFaultTest, TheNoticeSaysTheCacheIsShownOnlyWhereItIs)
{
    const QString plain
        = QStringLiteral("The store could not be reached (Empty reply from server).");
    const struct
    {
        const char* Name;
        std::function<std::unique_ptr<TViewModelChild>()> Make;
        QString CacheRows;
    } cases[] = {
        {"the first page of products, none cached",
         [] { return TViewModel::Create<TViewModelProducts>(); }, QString()},
        {"the locations, inactive ones included",
         [] { return TViewModel::Create<TViewModelLocations>(); },
         QStringLiteral("INSERT INTO locations (id, name) VALUES ('%1', 'Cached')")
             .arg(FakeCatalogue::locationId(7001))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FCache.Exec("DELETE FROM products");
        FCache.Exec("DELETE FROM locations");
        if (!c.CacheRows.isEmpty())
            FCache.Exec(c.CacheRows);
        std::unique_ptr<TViewModelChild> list = c.Make();
        // The lookups that a list asks the store for have come.
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();
        store().queueFault(FakeFault::drop());
        FNotices->Notices.clear();

        {
            TestListenerLog messages(*list);
            list->Refresh();
            ASSERT_TRUE(messages.WaitFor(TViewModelMessages::CViewDataChanged));
        }
        ASSERT_TRUE(WaitForPoolIdle());
        TMainThread::ProcessPendingCalls();

        EXPECT_EQ(list->GetViewData().RecordCount(), 0);
        EXPECT_EQ(NoticeTexts(), QStringList {plain});
        list.reset();
        ASSERT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }
}
