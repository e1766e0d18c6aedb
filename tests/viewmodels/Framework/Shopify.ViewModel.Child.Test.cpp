/*
 * Tests TViewModelChild through TTestProducts, a products list over a real cache database and the
 * fake store. The tests cover when a page is read from the cache and when the store is asked, and
 * how answers reach the cache and the view. They also cover how edits are saved to the cache and
 * queued as productUpdate mutations, and how refreshes and filter changes made while a query is
 * held are folded into one run. The rest covers failed queries, messages sent from other threads
 * and child view models. Tests follow the message ids that TestMessageLog records and the store's
 * request log; Settle, WaitForHold and ShowPage run main-thread calls while they wait.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Qz.DB.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.API.Product.h"
#include "Shopify.Model.CacheData.Product.h"
#include "Shopify.Types.h"
#include "Shopify.ViewModel.Child.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"
#include "TestViewModels.h"
#include "TestWaits.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr TLogLevel WarningLevel = 3;

// A list of products over the products table of the cache: the shape of a
// list view model, with as little of its own as will do.
class TTestProducts : public TViewModelChild
{
public:
    // Counts the calls of InitCacheTask, so tests can check that the cache task is asked for only
    // once.
    int CacheTaskRequests = 0;
    // Writing the node of this place (from 0) raises halfway.
    int FailingNode = -1;

    // The criteria class is TFilterCriteriaProduct through GetFilterCriteriaClass, so this
    // reference cast matches.
    TFilterCriteriaProduct& Filter()
    {
        return dynamic_cast<TFilterCriteriaProduct&>(GetFilterCriteria());
    }

protected:
    // image is a plain text column that WriteNode fills with the id, so tests compare the image
    // and id columns.
    std::unique_ptr<TFDMemTable> CreateViewData() const override
    {
        auto table = std::make_unique<TFDMemTable>();
        for (const char* name : {"image", "id", "title", "handle", "status", "vendor"})
            TQzDataSetHelper::HCreateField(*table, name, TFieldType::WideString, 255);
        TQzDataSetHelper::HCreateField(*table, "tags", TFieldType::WideMemo);
        TQzDataSetHelper::HCreateField(*table, "updatedAt", TFieldType::DateTime);
        return table;
    }

    // These overrides tell the base class which cache class, mutation class, row-count message,
    // refresh message and criteria class the list uses.
    TClassOf<TModelCacheData> GetCacheDataClass() const override
    {
        return TClassOf<TModelCacheData>::Of<TModelCacheDataProducts>();
    }
    TClassOf<TModelApiMutation> GetApiMutationClass() const override
    {
        return TClassOf<TModelApiMutation>::Of<TModelProductApiData>();
    }
    std::type_index GetCountChangeMessageClass() const override
    {
        return typeid(TMessageProductCountChange);
    }
    std::type_index GetDataRefreshMessageClass() const override
    {
        return typeid(TMessageProductsRefresh);
    }
    TClassOf<TShopifyFilterCriteria> GetFilterCriteriaClass() const override
    {
        return TClassOf<TShopifyFilterCriteria>::Of<TFilterCriteriaProduct>();
    }

    // The base does the work; the counter is only raised after it returns.
    void InitCacheTask() override
    {
        TViewModelChild::InitCacheTask();
        ++CacheTaskRequests;
    }

    // A page answer writes its edges and records the page with its last edge's cursor (empty when
    // there are no edges). A reload answer carries nodes only and adds no page record.
    void PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget) override
    {
        if (AData.contains("products")) {
            const QJsonObject page = AData["products"].toObject();
            const QJsonArray edges = page["edges"].toArray();
            // A failing node throws mid-page, so the rows written before it stay. With FailingNode
            // 3, rows 0 to 2 are posted and 3 rows remain.
            for (int place = 0; place < edges.size(); ++place)
                WriteNode(edges[place]["node"].toObject(), ATarget, place == FailingNode);
            const QJsonObject pageInfo = page["pageInfo"].toObject();
            AddPageRecord(TPaginationPage(
                pageInfo["hasNextPage"].toBool(), pageInfo["hasPreviousPage"].toBool(),
                edges.isEmpty() ? QString() : edges.last()["cursor"].toString()));
        } else {
            for (const QJsonValue& node : AData["nodes"].toArray())
                WriteNode(node.toObject(), ATarget, false);
        }
    }

private:
    // Locating by id makes an answer for a row already present update that row rather than add a
    // second one.
    static void WriteNode(const QJsonObject& ANode, TDataSet& ATarget, bool AFail)
    {
        const QString id = ANode["id"].toString();
        if (ATarget.Locate("id", id))
            ATarget.Edit();
        else
            ATarget.Append();
        // image is set before the failure, so a failing row is left in Edit or Insert state with
        // only its image assigned.
        if (TField* image = ATarget.FindField("image"))
            image->SetValue(id);
        if (AFail)
            throw EDatabaseError("the row could not be written");
        for (const char* name : {"id", "title", "handle", "status", "vendor"})
            ATarget.FieldByName(name).SetValue(ANode[name].toString());
        QStringList tags;
        for (const QJsonValue& tag : ANode["tags"].toArray())
            tags.append(tag.toString());
        ATarget.FieldByName("tags").SetValue(tags.join(","));
        // updatedAt arrives as store text and is stored in local time.
        ATarget.FieldByName("updatedAt")
            .SetValue(TShopifyDateTime(ANode["updatedAt"].toString()).ToLocal());
        ATarget.Post();
    }
};

// Raises on its first saves, then queues productUpdate as usual.
std::atomic<int> GRaisesLeft = 0;

// fetch_sub returns the count before it is lowered: with 1 left, the first call sees 1 and throws,
// and later calls see 0 or less and queue normally.
class TRaisingProductApiData : public TModelProductApiData
{
protected:
    int DoUpdate(const TEntityBase* AEntity) override
    {
        if (GRaisesLeft.fetch_sub(1) > 0)
            throw std::runtime_error("the mutation could not be queued");
        return TModelProductApiData::DoUpdate(AEntity);
    }
};

class TRaisingTestProducts : public TTestProducts
{
protected:
    TClassOf<TModelApiMutation> GetApiMutationClass() const override
    {
        return TClassOf<TModelApiMutation>::Of<TRaisingProductApiData>();
    }
};

// Counts what bound controls hear of the view table.
class TCountingLink : public TDataLink
{
public:
    int Changed = 0;
    int Inserted = 0;

protected:
    void DataSetChanged() override { ++Changed; }
    void RowsInserted() override { ++Inserted; }
};

QString ChildProductId(int ANumber)
{
    return FakeCatalogue::productId(ANumber);
}

QString LoggedQueryOf(const QJsonObject& AEntry)
{
    return QJsonDocument::fromJson(AEntry["body"].toString().toUtf8())["query"].toString();
}

// A products list over a real cache file and the fake store, with a real
// mutation controller.
class ViewModelChildTest : public FakeStoreTest
{
protected:
    // GRaisesLeft is reset so that a raising count left by one test cannot reach the next.
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FCore->SetDataConnection(FDatabase.App());
        FLogRecorder->Take();
        GRaisesLeft = 0;
    }

    void TearDown() override
    {
        // Nothing of a test may still wait for the store.
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
    }

    // The log observes the view model it was made with, so it goes before that view model is
    // replaced and is made anew after.
    template <class T = TTestProducts> void Make()
    {
        FLog.reset();
        FViewModel = TViewModel::Create<T>();
        FLog = std::make_unique<TestMessageLog>(*FViewModel);
    }

    // Products 1001 to 1000 + ACount, titled "Cached <n>", in id order.
    void FillCache(int ACount)
    {
        // The recursive CTE counts from 1001 up to 1000 + ACount; with 60 that gives products 1001
        // to 1060.
        FDatabase.Exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO products (id, handle, title, status, "
                           "vendor, tags, updatedAt) SELECT 'gid://shopify/Product/' || i, "
                           "'cached-' || i, 'Cached ' || i, 'ACTIVE', 'Crateline', '', "
                           "'2022-01-01 00:00:00.000' FROM n")
                .arg(1000 + ACount));
    }

    int CacheCount() { return FDatabase.Value("SELECT COUNT(*) FROM products").toInt(); }
    QString CachedTitle(int ANumber)
    {
        return FDatabase
            .Value("SELECT title FROM products WHERE id = '" + ChildProductId(ANumber) + "'")
            .toString();
    }

    // Records the columns each UPDATE of products assigns.
    void WatchUpdates()
    {
        // An AFTER UPDATE OF trigger fires whenever a column is named in the UPDATE's SET list,
        // even if its value stays the same. So written lists the columns assigned, in the order
        // the triggers fired.
        FDatabase.Exec("CREATE TABLE written (name TEXT)");
        for (const QVariantList& column :
             FDatabase.Rows("SELECT name FROM pragma_table_info('products')")) {
            FDatabase.Exec(QStringLiteral("CREATE TRIGGER written_%1 AFTER UPDATE OF \"%1\" ON "
                                          "products BEGIN INSERT INTO written VALUES ('%1'); END")
                               .arg(column.first().toString()));
        }
    }
    QStringList Written()
    {
        QStringList names;
        for (const QVariantList& row : FDatabase.Rows("SELECT name FROM written"))
            names.append(row.first().toString());
        return names;
    }

    // Sends what is queued and gives the mutations the store received.
    QList<QJsonObject> SentMutations()
    {
        FCore->ShutDownMutationController();
        QList<QJsonObject> mutations;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationType"].toString() == "mutation")
                mutations.append(entry);
        }
        return mutations;
    }

    TFDMemTable& View() { return FViewModel->GetViewData(); }
    QStringList ViewColumn(const QString& AName)
    {
        return TViewModelChanges::GetFieldValues(View(), AName);
    }

    void EditTitle(const QString& ATitle)
    {
        View().Edit();
        View().FieldByName("title").SetValue(ATitle);
    }

    // The ids of the products the store finds for the search, 50 to a page.
    QList<QStringList> StorePages(const QString& ASearch)
    {
        // Asks the store directly for up to 250 matches and cuts them into pages of 50, starting a
        // new page whenever the last one is full. No matches give an empty list, which ExpectPages
        // rejects.
        const QJsonObject answer
            = store()
                  .postGraphQL("query find($search: String) { products(first: 250, query: "
                               "$search) { edges { node { id } } } }",
                               {{"search", ASearch}})
                  .json();
        QList<QStringList> pages;
        for (const QJsonValue& edge : answer["data"]["products"]["edges"].toArray()) {
            if (pages.isEmpty() || pages.last().size() == 50)
                pages.append(QStringList());
            pages.last().append(edge["node"]["id"].toString());
        }
        return pages;
    }

    // "<first id>..<last id> (<count>)", the product numbers only.
    static std::string Summary(const QStringList& AIds)
    {
        if (AIds.isEmpty())
            return "no rows";
        const auto number = [](const QString& AId) {
            return AId.section('/', -1);
        };
        return QStringLiteral("%1..%2 (%3)")
            .arg(number(AIds.first()), number(AIds.last()))
            .arg(AIds.size())
            .toStdString();
    }

    // Runs main-thread calls until the refresh under way has ended (its
    // CEndRefresh) and the pool is idle; gives the messages sent since the
    // last Take.
    QStringList Settle()
    {
        // "5" marks the end of the refresh under way; waiting for the pool as well lets cache
        // writes finish before the messages are taken.
        EXPECT_TRUE(FLog->WaitFor("5"));
        EXPECT_TRUE(WaitForPoolIdle());
        return FLog->Take();
    }

    // Waits until the store holds the request, running main-thread calls
    // meanwhile: a page read from the cache comes back to the main thread
    // before the store is asked.
    bool WaitForHold(const QString& AId)
    {
        // waitForHold is only polled with a zero timeout, so TMainThread::WaitFor keeps the main
        // thread's queued calls running between polls.
        return TMainThread::WaitFor([this, AId] { return store().waitForHold(AId, 0); },
                                    CTestSettleMs);
    }

    // Moves the list to the page and waits until it shows it.
    void ShowPage(int APageIndex)
    {
        // Page after page in a row would drain the store's bucket.
        store().setAvailablePoints(1000);
        // Earlier messages are taken first, so the wait below sees only this page change. In these
        // tests "6 true" ends runs that asked the store and "6 false" runs served from the cache.
        FLog->Take();
        FViewModel->GetPagination().SetPageIndex(APageIndex);
        ASSERT_TRUE(FLog->WaitFor("6 true"));
        ASSERT_TRUE(WaitForPoolIdle());
    }

    // The list is on page ACurrent and shows APages, one page per number:
    // the page on show first, then every page from the first, the last with
    // no page after it.
    void ExpectPages(const QList<QStringList>& APages, int ACurrent)
    {
        // The page on show is checked before anything moves, then each page is shown in turn;
        // moving is skipped when the page is already current. Only the last page reports no next
        // page.
        ASSERT_FALSE(APages.isEmpty());
        TPaginations& pagination = FViewModel->GetPagination();
        ASSERT_EQ(pagination.GetPageIndex(), ACurrent);
        const auto expectShown = [this](const QStringList& AIds) {
            const QStringList shown = ViewColumn("id");
            EXPECT_TRUE(shown == AIds) << Summary(shown) << " in place of " << Summary(AIds);
        };
        {
            SCOPED_TRACE(QStringLiteral("page %1 on show").arg(ACurrent + 1).toStdString());
            expectShown(APages.value(ACurrent));
        }
        for (int index = 0; index < APages.size(); ++index) {
            SCOPED_TRACE(QStringLiteral("page %1").arg(index + 1).toStdString());
            if (index != pagination.GetPageIndex())
                ShowPage(index);
            expectShown(APages[index]);
            EXPECT_EQ(pagination.GetHasNextPage(), index + 1 < APages.size());
        }
    }

    std::shared_ptr<TTestLogRecorder> FLogRecorder = TTestLogRecorder::Shared();
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    std::unique_ptr<TTestProducts> FViewModel;
    std::unique_ptr<TestMessageLog> FLog;
};

} // namespace

TEST_F(ViewModelChildTest, ACachedPageIsShownWithoutTheStore)
{
    FillCache(60);
    Make();
    TDataSource source(&View());
    TCountingLink link;
    link.SetDataSource(&source);
    // Attaching the link may already count a change, so only the refresh's notifications are
    // counted from here.
    link.Changed = 0;

    FViewModel->Refresh({});

    // Page 1 comes from the 60 cached rows with no store request, and the view holds products 1001
    // to 1050.
    EXPECT_EQ(Settle(), (QStringList {"4", "2 false", "5", "6 false"}));
    EXPECT_EQ(link.Changed, 1) << "bound controls repaint once";
    EXPECT_EQ(link.Inserted, 0);
    EXPECT_EQ(View().RecordCount(), 50);
    EXPECT_EQ(View().RecNo(), 1);
    EXPECT_EQ(ViewColumn("id").first(), ChildProductId(1001));
    EXPECT_EQ(ViewColumn("image"), ViewColumn("id"));
    EXPECT_EQ(FViewModel->CacheTaskRequests, 1);

    // The next page comes from the cache as well; a page change asks for no
    // CRefreshRequested and the cache task is asked for once only.
    FViewModel->GetPagination().NextPage();
    EXPECT_EQ(Settle(), (QStringList {"4", "5", "6 false"}));
    EXPECT_EQ(ViewColumn("id").first(), ChildProductId(1051));
    EXPECT_EQ(View().RecordCount(), 10);
    EXPECT_EQ(FViewModel->CacheTaskRequests, 1);
    EXPECT_TRUE(store().requestLog().isEmpty());
}

// A page of the cache is read off the main thread: while another thread
// holds the cache connection (the cache task writing a page, say), a page
// change returns with the list busy (CBeginRefresh) and nothing more; the page
// shows once the connection is free.
TEST_F(ViewModelChildTest, APageChangeLeavesTheMainThreadFreeWhileItsReadWaits)
{
    // With 260 rows, page index 4 starts at product 1001 + 4 * 50 = 1201 and holds min(50, 260 -
    // 200) = 50 rows.
    FillCache(260);
    Make();
    FViewModel->Refresh();
    Settle();

    // Held until the page change has returned; a page change that waits for
    // the connection finds it free after the bound and fails below.
    TestConnectionHold hold(*FDatabase.App());
    FViewModel->GetPagination().SetPageIndex(4);
    hold.Release();
    // Only "4" is sent before the hold ends; the page itself follows once the read gets the
    // connection.
    EXPECT_EQ(FLog->Take(), QStringList {"4"}) << "the page is read off the main thread";

    EXPECT_EQ(Settle(), (QStringList {"5", "6 false"}));
    EXPECT_EQ(ViewColumn("id").first(), ChildProductId(1201));
    EXPECT_EQ(View().RecordCount(), 50);
}

TEST_F(ViewModelChildTest, ReloadDataAsksForExactlyTheCachedPageById)
{
    FillCache(60);
    Make();

    // ReloadData asks the store again for exactly the rows of the cached page: the view is emptied
    // first, and the answer goes through the cache.
    FViewModel->Refresh({TModelParamsHelper::ReloadData(true)});
    EXPECT_EQ(FLog->Messages(), (QStringList {"4", "2 true"}));
    EXPECT_EQ(View().RecordCount(), 0) << "emptied while the store is asked";
    ASSERT_TRUE(FLog->WaitFor("6 true"));
    EXPECT_EQ(FLog->Take(), (QStringList {"4", "2 true", "5", "6 true"}));

    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["operationName"].toString(), "getNodeByIDs");
    QJsonArray cachedIds;
    for (int number = 1001; number <= 1050; ++number)
        cachedIds.append(ChildProductId(number));
    EXPECT_EQ(requests[0]["variables"]["ids"].toArray(), cachedIds);

    EXPECT_EQ(View().RecordCount(), 50);
    EXPECT_EQ(View().FieldByName("title").AsString(), "Oak Classic Crate");
    // Product 1001 takes the store's title; product 1051, outside the page, keeps its cached
    // title, and no rows are added.
    EXPECT_EQ(CachedTitle(1001), "Oak Classic Crate") << "the answer went through the cache";
    EXPECT_EQ(CachedTitle(1051), "Cached 1051");
    EXPECT_EQ(CacheCount(), 60);
}

TEST_F(ViewModelChildTest, APageTheCacheLacksIsAskedFromTheStoreAndCached)
{
    // With the cache empty, page 1 is asked from the store, written to the cache and shown. The
    // second Refresh below is served from the cache, so the request count stays at one.
    Make();

    FViewModel->Refresh({});
    ASSERT_TRUE(FLog->WaitFor("6 true"));
    EXPECT_EQ(FLog->Take(), (QStringList {"4", "2 false", "5", "6 true"}));

    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(LoggedQueryOf(requests[0]).startsWith("{ products(first: 50) {"));
    EXPECT_EQ(CacheCount(), 50);
    EXPECT_EQ(View().RecordCount(), 50);
    EXPECT_EQ(ViewColumn("image"), ViewColumn("id"));
    EXPECT_FALSE(FViewModel->GetPagination().GetPageCursor(0).isEmpty());

    FViewModel->Refresh();
    EXPECT_EQ(Settle(), (QStringList {"4", "5", "6 false"}));
    EXPECT_EQ(store().requestLog().size(), 1);
}

// With a vendor set, each refresh asks the store with the filter whatever ReloadData says, and its
// 32 rows reach the view but not the cache.
TEST_F(ViewModelChildTest, AFilteredListGoesStraightToTheViewWhateverReloadDataSays)
{
    FillCache(60);
    Make();
    FViewModel->Filter().SetVendor("Oak & Iron");

    for (const bool reloadData : {false, true}) {
        SCOPED_TRACE(reloadData ? "ReloadData true" : "ReloadData false");
        store().reset();
        FViewModel->Refresh({TModelParamsHelper::ReloadData(reloadData)});
        ASSERT_TRUE(FLog->WaitFor("6 true"));
        FLog->Take();

        const QList<QJsonObject> requests = store().requestLog();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_TRUE(LoggedQueryOf(requests[0]).contains(R"(query: "vendor:\"Oak & Iron\" ")"))
            << LoggedQueryOf(requests[0]).toStdString();
        EXPECT_EQ(View().RecordCount(), 32);
        EXPECT_EQ(ViewColumn("vendor"), QStringList(32, "Oak & Iron"));
        EXPECT_EQ(CacheCount(), 60) << "filtered rows stay out of the cache";
    }
}

// The Save writes the title and updatedAt of the edited row to the cache. A second Save with no
// edit writes nothing more, and each save sends "8".
TEST_F(ViewModelChildTest, AnEditIsWrittenToTheCacheAndQueuedForTheStore)
{
    FillCache(60);
    WatchUpdates();
    Make();
    FViewModel->Refresh();
    Settle();

    EditTitle("Oak Crate XL");
    EXPECT_EQ(FLog->Take(), QStringList {"7"});
    FViewModel->Save();
    EXPECT_EQ(FLog->Take(), QStringList {"8"});
    // The row is marked stale until the store has taken the edit.
    EXPECT_EQ(Written(), (QStringList {"title", "updatedAt"}));
    EXPECT_EQ(CachedTitle(1001), "Oak Crate XL");

    FViewModel->Save();
    EXPECT_EQ(FLog->Take(), QStringList {"8"}) << "a save without an edit";
    EXPECT_EQ(Written(), (QStringList {"title", "updatedAt"}));

    // A refresh saves the pending edit first, then shows the page with it.
    View().Next();
    EditTitle("Pine Crate XL");
    // The pending edit is saved ("7", "8") before the refresh starts ("4").
    FViewModel->Refresh();
    EXPECT_EQ(Settle(), (QStringList {"7", "8", "4", "5", "6 false"}));
    // The marks, set and cleared as the store takes the edits, aside, the
    // two edits are written first; the store's answers, which may have come
    // meanwhile, write what the store holds after them.
    EXPECT_EQ(Written().filter(QRegularExpression("^(?!updatedAt$)")).mid(0, 2),
              (QStringList {"title", "title"}));
    EXPECT_EQ(ViewColumn("title").mid(0, 2), (QStringList {"Oak Crate XL", "Pine Crate XL"}));

    // Each mutation carries only the id and the title that changed.
    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 2);
    EXPECT_EQ(mutations[0]["rootFields"].toArray(), QJsonArray {"productUpdate"});
    EXPECT_EQ(mutations[0]["variables"]["input"].toObject(),
              (QJsonObject {{"id", ChildProductId(1001)}, {"title", "Oak Crate XL"}}));
    EXPECT_EQ(mutations[1]["variables"]["input"].toObject(),
              (QJsonObject {{"id", ChildProductId(1002)}, {"title", "Pine Crate XL"}}));
}

TEST_F(ViewModelChildTest, AMutationModelThatRaisesLeavesSaveAndCancelWorking)
{
    FillCache(60);
    Make<TRaisingTestProducts>();
    FViewModel->Refresh();
    Settle();
    // Raising starts only after the first page has loaded, so only the Save below throws.
    GRaisesLeft = 1;

    EditTitle("Oak Crate XL");
    // The failed Save sends no "8", and the queue stays empty for it.
    EXPECT_THROW(FViewModel->Save(), std::runtime_error);
    EXPECT_EQ(FLog->Take(), QStringList {"7"});

    FViewModel->Cancel();
    EXPECT_EQ(FLog->Take(), QStringList {"8"});
    FViewModel->Save();
    // The edit survives the Cancel and goes out with this Save.
    EXPECT_EQ(FLog->Take(), QStringList {"8"});

    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1) << "the edit went out on the save that worked";
    EXPECT_EQ(mutations[0]["variables"]["input"].toObject(),
              (QJsonObject {{"id", ChildProductId(1001)}, {"title", "Oak Crate XL"}}));
}

TEST_F(ViewModelChildTest, ARefreshWhileTheStoreIsAskedRunsWhenTheQueryEnds)
{
    Make();
    // The page query is held in the store until it is released.
    store().queueFault(FakeFault::hold("page"));
    FViewModel->Refresh({});
    ASSERT_TRUE(WaitForHold("page"));

    // While the query is held, a reload and a page change only send their "2 true" and start
    // nothing.
    FViewModel->Refresh({TModelParamsHelper::ReloadData(true)});
    FViewModel->GetPagination().NextPage();
    EXPECT_EQ(FLog->Messages(), (QStringList {"4", "2 false", "2 true"}));

    // The latest of them, the second page, follows the first within the same
    // refresh, after the cursor the first page's answer brought.
    store().release("page");
    ASSERT_TRUE(FLog->WaitFor("6 true"));
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(FLog->Take(), (QStringList {"4", "2 false", "2 true", "5", "6 true"}));
    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(LoggedQueryOf(requests[1])
                    .startsWith(QStringLiteral(R"({ products(first: 50, after: "%1") {)")
                                    .arg(FViewModel->GetPagination().GetPageCursor(0))))
        << LoggedQueryOf(requests[1]).toStdString();
    EXPECT_EQ(ViewColumn("id").value(0), ChildProductId(1051));
    EXPECT_EQ(View().RecordCount(), 50);
    // The first page's 50 rows and the second page's 50 rows were both cached.
    EXPECT_EQ(CacheCount(), 100);

    // The query has ended: the next refresh runs at once.
    FViewModel->Refresh();
    EXPECT_EQ(FLog->Take().first(), "4");
}

TEST_F(ViewModelChildTest, WhatChangesWhileAPageLoadsLeavesEveryPageWithItsOwnRows)
{
    using TAction = std::function<void(TTestProducts&)>;
    // Filters that keep the list off the cache, so every page is asked from the store.
    const TAction active = [](TTestProducts& AList) {
        AList.Filter().SetStatus("ACTIVE");
    };
    const TAction next = [](TTestProducts& AList) {
        AList.GetPagination().NextPage();
    };
    const struct
    {
        const char* Name;
        TAction Filter;
        // Starts the refresh whose query the store holds.
        TAction Start;
        TAction WhileHeld;
        // The search whose pages the list shows in the end, and the page on show.
        QString Search;
        int Page;
    } cases[] = {
        {"next twice", active, next, next, R"(status:"ACTIVE")", 2},
        {"next, then back", active, next,
         [](TTestProducts& AList) { AList.GetPagination().PrevPage(); }, R"(status:"ACTIVE")", 0},
        {"next, then another filter", active, next,
         [](TTestProducts& AList) {
             AList.Filter().SetStatus("");
             AList.Filter().SetVendor("Oak & Iron");
             // The refresh message resets paging and cursor for the new vendor filter, so the list
             // ends on page 1 of it.
             TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh());
         },
         R"(vendor:"Oak & Iron")", 0},
        {"a row count of the cache over a filtered list",
         [](TTestProducts& AList) { AList.Filter().SetVendor("Oak & Iron"); },
         [](TTestProducts& AList) { AList.Refresh(); },
         [](TTestProducts&) {
             // A row count for the cache must leave the paging of a filtered list unchanged.
             TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(150));
         },
         R"(vendor:"Oak & Iron")", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        Make();
        // The filter is set before the first refresh, so the list starts on page 1 of the filtered
        // search.
        c.Filter(*FViewModel);
        FViewModel->Refresh();
        ASSERT_TRUE(FLog->WaitFor("6 true"));
        FLog->Take();

        store().queueFault(FakeFault::hold("page"));
        c.Start(*FViewModel);
        ASSERT_TRUE(WaitForHold("page"));
        c.WhileHeld(*FViewModel);
        store().release("page");
        ASSERT_TRUE(FLog->WaitFor("6 true"));
        ASSERT_TRUE(WaitForPoolIdle());
        // However many changes came while the query was held, one refresh reaches the screen.
        EXPECT_EQ(FLog->Take(), (QStringList {"4", "5", "6 true"})) << "one refresh to the screen";

        // The pages shown are compared with those the store gives for the same search.
        ExpectPages(StorePages(c.Search), c.Page);
    }
}

TEST_F(ViewModelChildTest, AFailedQueryStillEndsTheRefresh)
{
    const struct
    {
        const char* Name;
        QJsonObject Fault;
        int FailingNode;
        TLogLevel Level;
        QString Line;
        int Rows;
    } cases[] = {
        {"a status other than 2xx", FakeFault::status(500), -1, WarningLevel,
         "Internal Server Error", 0},
        {"errors beside the data", FakeFault::errorsWithData("Field trouble"), -1,
         TTestLogRecorder::Error, "Response Error Message: Field trouble", 50},
        {"a dropped connection", FakeFault::drop(), -1, TTestLogRecorder::Exception,
         "(in TViewModelChild.GetData)", 0},
        {"a row that cannot be written",
         {},
         3,
         TTestLogRecorder::Exception,
         "Exception EDatabaseError message: the row could not be written",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        FDatabase.Exec("DELETE FROM products");
        Make();
        FViewModel->FailingNode = c.FailingNode;
        if (!c.Fault.isEmpty())
            store().queueFault(c.Fault);
        FLogRecorder->Take();

        FViewModel->Refresh();
        ASSERT_TRUE(FLog->WaitFor("6 true"));

        bool logged = false;
        for (const QString& line : FLogRecorder->TakeLevel(c.Level))
            logged = logged || line.contains(c.Line);
        EXPECT_TRUE(logged) << c.Line.toStdString();
        EXPECT_EQ(View().RecordCount(), c.Rows);
        EXPECT_EQ(CacheCount(), c.Rows);

        FLog->Take();
        FViewModel->Refresh();
        // A new Refresh starts at once, so the failed query has ended. With rows cached it is
        // served from the cache; otherwise it asks the store.
        EXPECT_EQ(FLog->Messages().value(0), "4") << "the failed query has ended";
        ASSERT_TRUE(FLog->WaitFor(c.Rows ? "6 false" : "6 true"));
    }
}

TEST_F(ViewModelChildTest, AnAnswerForAViewModelThatIsGoneIsDropped)
{
    Make();
    store().queueFault(FakeFault::hold("page"));
    FViewModel->Refresh();
    ASSERT_TRUE(WaitForHold("page"));

    // The log goes first because it observes the view model.
    FLog.reset();
    FViewModel.reset();
    store().release("page");
    ASSERT_TRUE(WaitForPoolIdle());
    // The held answer, released after the view model is gone, writes nothing to the cache.
    EXPECT_EQ(CacheCount(), 0);
}

TEST_F(ViewModelChildTest, RowCountsAndFilterChangesArriveOnTheMainThread)
{
    FillCache(60);
    Make();
    TPaginations& pagination = FViewModel->GetPagination();

    // The messages are sent from another thread and reach the list only through queued main-thread
    // calls.
    std::thread([] {
        TMessageManager::DefaultManager().SendMessage(TMessageCountChange(500));
        TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(120));
    }).join();
    EXPECT_EQ(pagination.GetPageCount(), 0) << "not on the sender's thread";
    // Only the product count applies: 120 rows at 50 a page give 3 pages, and the generic count of
    // 500 changes nothing.
    ASSERT_TRUE(TMainThread::WaitFor([&pagination] { return pagination.GetPageCount() == 3; },
                                     CTestSettleMs));

    // A made-up cursor, to show that the refresh message clears it.
    pagination.AddNextPage(TPaginationPage(true, false, "page-0"));
    FViewModel->GetFilterCriteria().SetCursor("page-0");
    TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh());
    EXPECT_EQ(Settle(), (QStringList {"4", "5", "6 false"}));
    EXPECT_EQ(FViewModel->GetFilterCriteria().GetCursor(), "");
    EXPECT_EQ(pagination.GetPageCursor(0), "");
    EXPECT_EQ(pagination.GetPageCount(), 3) << "rebuilt from the row count";

    // While the store is asked, a filter change resets paging and cursor at
    // once; its refresh runs when the query ends.
    FDatabase.Exec("DELETE FROM products");
    store().queueFault(FakeFault::hold("page"));
    FViewModel->Refresh();
    ASSERT_TRUE(WaitForHold("page"));
    FViewModel->GetFilterCriteria().SetCursor("page-0");
    pagination.AddNextPage(TPaginationPage(true, false, "page-0"));
    TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh());
    EXPECT_EQ(FViewModel->GetFilterCriteria().GetCursor(), "");
    EXPECT_EQ(pagination.GetPageCount(), 0);
    store().release("page");
    // The answer went into the cache, from which the second run reads it.
    ASSERT_TRUE(FLog->WaitFor("6 false"));
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(FLog->Take(), (QStringList {"4", "5", "6 false"}));
    EXPECT_EQ(store().requestLog().size(), 1);
    EXPECT_EQ(View().RecordCount(), 50);
}

TEST_F(ViewModelChildTest, ChildrenAreSavedAndCancelledWithTheList)
{
    FillCache(60);
    WatchUpdates();
    Make();
    FViewModel->Refresh();
    Settle();
    const auto first = TViewModel::Create<TTestNotesViewModel>();
    const auto second = TViewModel::Create<TTestNotesViewModel>();
    first->Fill({"a"});
    second->Fill({"b"});
    FViewModel->AddChild(first.get());
    FViewModel->AddChild(second.get());
    // A null child is accepted.
    FViewModel->AddChild(nullptr);
    EXPECT_FALSE(FViewModel->HasChanges());

    second->PendingChanges = true;
    first->EditField("qty", 2);
    EXPECT_TRUE(FViewModel->HasChanges());
    FLog->Take();
    // Saving the list saves each child: the edited one hands on qty, and the one with only
    // PendingChanges applies an empty list.
    FViewModel->Save();
    EXPECT_EQ(FLog->Take(), QStringList {"8"});
    EXPECT_EQ(first->Applied, QList<QStringList> {{"qty"}});
    EXPECT_EQ(second->Applied, QList<QStringList> {{}});
    EXPECT_TRUE(Written().isEmpty()) << "the list's own row was not edited";
    EXPECT_TRUE(SentMutations().isEmpty());

    first->EditField("title", "Changed");
    // Cancelling the list cancels the child's edit as well.
    FViewModel->Cancel();
    EXPECT_EQ(first->GetViewData().FieldByName("title").AsString(), "Note a");
    EXPECT_FALSE(FViewModel->HasChanges());

    FViewModel->RemoveChild(first.get());
    first->EditField("title", "Changed");
    // A removed child no longer counts toward the list's changes.
    EXPECT_FALSE(FViewModel->HasChanges());
    FViewModel->RemoveChild(second.get());
}

TEST_F(ViewModelChildTest, EveryWayToAPageShowsTheRowsOfItsPlace)
{
    FillCache(260);
    // The page of that index holds the products from 1001 + 50 * index on.
    const auto expectPage = [this](int AIndex) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(AIndex + 1).toStdString());
        Settle();
        // Rows deleted from the front shift every page. With 210 rows left, page index 3 holds
        // min(50, 210 - 150) = 50 rows from 1001 + 150 + 50 = 1201.
        const int rows = std::min(50, CacheCount() - 50 * AIndex);
        const int first = 1001 + 50 * AIndex + (260 - CacheCount());
        ASSERT_EQ(FViewModel->GetPagination().GetPageIndex(), AIndex);
        ASSERT_EQ(View().RecordCount(), rows);
        EXPECT_EQ(ViewColumn("id").first(), ChildProductId(first));
        EXPECT_EQ(ViewColumn("id").last(), ChildProductId(first + rows - 1));
    };
    const struct
    {
        const char* Name;
        // Page changes from page 1; -1 is the previous page, -2 the next.
        QList<int> Steps;
    } cases[] = {
        {"forwards and back", {-2, -2, -2, -2, -2, -1, -1, -1, -1, -1}},
        {"a jump, then back and on", {4, -1, -1, -2, -2, -2}},
        {"jumps to pages seen and unseen", {5, 2, -1, 3, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Make();
        FViewModel->Refresh();
        expectPage(0);
        TPaginations& pagination = FViewModel->GetPagination();
        for (const int step : c.Steps) {
            if (step == -1)
                pagination.PrevPage();
            else if (step == -2)
                pagination.NextPage();
            else
                pagination.SetPageIndex(step);
            expectPage(pagination.GetPageIndex());
        }
    }

    // Rows gone from the front of the table, told by a falling row count:
    // the places are read again.
    TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(CacheCount()));
    FDatabase.Exec("DELETE FROM products WHERE rowid <= 50");
    TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(CacheCount()));
    FViewModel->GetPagination().SetPageIndex(1);
    expectPage(1);
    FViewModel->GetPagination().SetPageIndex(3);
    expectPage(3);

    // Rows written anew under other rowids, told by a refresh of the data.
    FDatabase.Exec("UPDATE products SET rowid = rowid + 1000");
    TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh());
    expectPage(0);
    FViewModel->GetPagination().SetPageIndex(3);
    expectPage(3);
    EXPECT_TRUE(store().requestLog().isEmpty());
}
