/*
 * Tests the collections list view model against a real cache file and the fake store. It checks
 * which pages pass through the collections table and which go straight to the view, that a reload
 * by ids rewrites only changed rows, and that a row the table refuses is logged and skipped. It
 * also checks the resume cursor built from the last cached id, the cache task started after that
 * id, the companions made on construction, and edits that stay in the view. The fixture helpers
 * find rows by collection number, read cache columns with plain SQL and pick store requests by how
 * their query starts.
 */
#include "QtPrinters.h"
#include "Shopify.FilterCriteria.Collections.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.ViewModel.Collections.h"
#include "TestListViewModels.h"
#include "TestWaits.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// Every helper goes through this one mapping, so lookups in the view, the cache table and the
// store agree on the id of a numbered collection.
QString CollectionId(int ANumber)
{
    return FakeCatalogue::collectionId(ANumber);
}

// The collections list over a real cache file and the fake store.
class ViewModelCollectionsTest : public ListViewModelTest<TViewModelCollections>
{
protected:
    // A cache manager registered where the view model looks for it, preferring
    // the products group.
    TCacheManager& UseCacheManager()
    {
        TCacheManager& manager = RegisterCacheManager();
        // Products is set first so a test can tell whether showing the list moves the active group
        // to Collections or leaves it as it was.
        manager.SetActiveGroup(TCacheTaskGroups::Products);
        return manager;
    }

    TFilterCriteriaCollections& Filter()
    {
        // A reference cast, so a filter criteria of any other type throws std::bad_cast instead of
        // giving null.
        return dynamic_cast<TFilterCriteriaCollections&>(FViewModel->GetFilterCriteria());
    }
    // The view row of the collection; false when there is none.
    bool GoTo(int ANumber) { return View().Locate("id", CollectionId(ANumber)); }
    QVariant ViewValue(int ANumber, const QString& AField)
    {
        // Gives an invalid QVariant when the row is missing, so a comparison with a real value
        // fails instead of reading whatever row the view is on.
        return GoTo(ANumber) ? View().FieldByName(AField).Value() : QVariant();
    }

    QVariantList CacheRow(int ANumber, const QString& AColumns)
    {
        const QList<QVariantList> rows = FDatabase.Rows(
            "SELECT " + AColumns + " FROM collections WHERE id = '" + CollectionId(ANumber) + "'");
        // AColumns may be any select list, such as a typeof() expression. QList::value gives an
        // empty list when no row has the id.
        return rows.value(0);
    }
    int CacheCount() { return FDatabase.Value("SELECT COUNT(*) FROM collections").toInt(); }

    QList<QJsonObject> StoreRequests(const QString& AQueryStart)
    {
        QList<QJsonObject> requests;
        // Keeps the log's order and matches only the start of the query text, so a prefix such as
        // "{ collections(first: 100" picks out one kind of page request.
        for (const QJsonObject& entry : store().requestLog()) {
            if (QueryOf(entry).startsWith(AQueryStart))
                requests.append(entry);
        }
        return requests;
    }
};

} // namespace

TEST_F(ViewModelCollectionsTest, ManualAndSmartCollectionsAreStoredWithTheirKind)
{
    const QString vendorBrandRules = R"({"appliedDisjunctively":false,"rules":[)"
                                     R"({"column":"VENDOR","relation":"EQUALS",)"
                                     R"("condition":"Crateline"}]})";
    // Because each case empties the store and the table first, CachedRows counts only what this
    // refresh wrote: 50 for the unfiltered page, which goes through the table, and 0 for the
    // Automated filter, which goes to the view only.
    const struct
    {
        const char* Name;
        QString Type;
        int ViewRows;
        int CachedRows;
        int SmartCollection;
    } cases[] = {
        {"unfiltered, through the cache table", "", 50, 50, 5046},
        {"smart collections only, straight into the view", "Automated", 15, 0, 5046},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        FDatabase.Exec("DELETE FROM collections");
        // A new view model per case, so no page record or view data carries over from the previous
        // case.
        Make();
        Filter().SetType(c.Type);

        ASSERT_TRUE(RefreshAndWait());
        EXPECT_EQ(View().RecordCount(), c.ViewRows);
        EXPECT_EQ(CacheCount(), c.CachedRows);
        // The view types the kind as Boolean, while the cache table keeps it as the integer 1 or 0
        // (checked below).
        EXPECT_EQ(View().FieldByName("isCustom").DataType(), TFieldType::Boolean);
        EXPECT_EQ(ViewValue(c.SmartCollection, "isCustom"), QVariant(false));
        EXPECT_EQ(ViewValue(c.SmartCollection, "ruleSet"), QVariant(vendorBrandRules));
        // Both cases store a page record, including the filtered case, which writes nothing to the
        // table.
        EXPECT_FALSE(FViewModel->GetPagination().GetPageCursor(0).isEmpty())
            << "the page record is stored";
    }

    // The unfiltered page holds the manual ones too; the cache table keeps
    // the kind as 1 or 0 and an empty text, not NULL, for no rules.
    Filter().SetType("");
    // The last case left the filter on Automated and the table empty, so this refresh fills the
    // table again from the unfiltered page.
    ASSERT_TRUE(RefreshAndWait());
    EXPECT_EQ(ViewValue(5001, "isCustom"), QVariant(true));
    EXPECT_EQ(ViewValue(5001, "ruleSet"), QVariant(QString()));
    const QString kind = "isCustom, ruleSet, typeof(ruleSet)";
    // typeof(ruleSet) shows "text" even for a manual collection, so no rules is stored as an empty
    // string and not as NULL.
    EXPECT_EQ(CacheRow(5001, kind), QVariantList({1, "", "text"}));
    EXPECT_EQ(CacheRow(5046, kind), QVariantList({0, vendorBrandRules, "text"}));

    // Every field of the view row as the store gives it.
    const QJsonObject node
        = store()
              .postGraphQL("{ collection(id: \"" + CollectionId(5046)
                           + "\") { id handle title description descriptionHtml seo { title "
                             "description } sortOrder productsCount updatedAt } }")
              .json()["data"]["collection"]
              .toObject();
    // The expected values come from asking the store for the same collection, so they follow the
    // fake catalogue instead of repeating it.
    ASSERT_TRUE(GoTo(5046));
    // image carries the collection id itself. updatedAt is compared in local time, converted from
    // the store's ISO text.
    const QList<QPair<QString, QVariant>> expected = {
        {"image", CollectionId(5046)},
        {"id", CollectionId(5046)},
        {"handle", node["handle"].toString()},
        {"title", node["title"].toString()},
        {"description", node["description"].toString()},
        {"descriptionHtml", node["descriptionHtml"].toString()},
        {"seo_title", node["seo"]["title"].toString()},
        {"seo_description", node["seo"]["description"].toString()},
        {"sortOrder", node["sortOrder"].toString()},
        {"productsCount", node["productsCount"].toInt()},
        {"updatedAt",
         QDateTime::fromString(node["updatedAt"].toString(), Qt::ISODate).toLocalTime()},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(View().FieldByName(field).Value(), value) << field.toStdString();
    // 13 fields: the eleven above plus isCustom and ruleSet.
    EXPECT_EQ(View().FieldCount(), 13);
}

TEST_F(ViewModelCollectionsTest, AReloadRewritesOnlyTheCollectionsThatChanged)
{
    Make();
    ASSERT_TRUE(RefreshAndWait());
    // The store's title is read before the cache is tampered with, to be compared after the
    // reload.
    const QString storeTitle = ViewValue(5002, "title").toString();
    const int pageCount = FViewModel->GetPagination().GetPageCount();
    const QString pageCursor = FViewModel->GetPagination().GetPageCursor(0);
    // 5001 still carries the store's update time, 5002 an older one.
    FDatabase.Exec("UPDATE collections SET title = 'Stale title' WHERE id IN ('"
                   + CollectionId(5001) + "', '" + CollectionId(5002) + "')");
    // Only 5002's stamp is made older than the store's, so only 5002 counts as changed, even
    // though both rows now hold a wrong title.
    FDatabase.Exec("UPDATE collections SET updatedAt = '2000-01-01 00:00:00.000' WHERE id = '"
                   + CollectionId(5002) + "'");
    store().reset();

    // The reload asks the store once, by ids, for all 50 rows of the page.
    ASSERT_TRUE(RefreshAndWait({TModelParamsHelper::ReloadData(true)}));
    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["operationName"].toString(), "getNodeByIDs");
    EXPECT_EQ(requests[0]["variables"]["ids"].toArray().size(), 50);

    // 5001 keeps the wrong title because its stamp equals the store's. A row is rewritten only
    // when its stamp is older.
    EXPECT_EQ(CacheRow(5001, "title"), QVariantList {"Stale title"});
    EXPECT_EQ(CacheRow(5002, "title"), QVariantList {storeTitle});
    EXPECT_EQ(ViewValue(5001, "title"), QVariant("Stale title"));
    EXPECT_EQ(ViewValue(5002, "title"), QVariant(storeTitle));
    EXPECT_EQ(View().RecordCount(), 50);
    // A reload by ids leaves both the page count and the cursor of page 0 as the first refresh set
    // them.
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), pageCount)
        << "a reload by ids stores no page record";
    EXPECT_EQ(FViewModel->GetPagination().GetPageCursor(0), pageCursor);
}

TEST_F(ViewModelCollectionsTest, ACollectionThatCannotBeWrittenIsLoggedAndPassedOver)
{
    // The trigger aborts the insert of 5003 alone, so one row of the page fails while the other 49
    // can be written.
    FDatabase.Exec("CREATE TRIGGER refuse_5003 BEFORE INSERT ON collections WHEN NEW.id = '"
                   + CollectionId(5003) + "' BEGIN SELECT RAISE(ABORT, 'no room for 5003'); END");
    Make();

    ASSERT_TRUE(RefreshAndWait());
    // 49 of the 50 rows reach both the table and the view, and the page record is still stored.
    EXPECT_EQ(CacheCount(), 49);
    EXPECT_EQ(View().RecordCount(), 49);
    EXPECT_FALSE(GoTo(5003));
    EXPECT_TRUE(GoTo(5004));
    EXPECT_FALSE(FViewModel->GetPagination().GetPageCursor(0).isEmpty());
    const QStringList logged = FLogRecorder->TakeLevel(TTestLogRecorder::Exception);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("no room for 5003"));
    // The single exception names the refused row's error and the method that was writing the page.
    EXPECT_TRUE(logged[0].contains("TViewModelCollections.PopulateCollectionsData"));
}

TEST_F(ViewModelCollectionsTest, ResumeCursorStartsAfterTheNumberOfTheLastId)
{
    // Base64 of the raw JSON text, with no line breaks, matching the form the list gives the
    // store.
    const auto cursorOf = [](const QByteArray& AJson) {
        return QString::fromLatin1(AJson.toBase64());
    };
    const QString longest
        = cursorOf(R"({"last_id":9223372036854775807,"last_value":9223372036854775807})");
    const struct
    {
        QString LastId;
        QString Cursor;
    } cases[] = {
        {"gid://shopify/Collection/7", cursorOf(R"({"last_id":7,"last_value":7})")},
        {"gid://shopify/Collection/5050/", cursorOf(R"({"last_id":5050,"last_value":5050})")},
        {"gid://shopify/Collection/ 12 / ", cursorOf(R"({"last_id":12,"last_value":12})")},
        {"gid://shopify/Collection/0", ""},
        {"gid://shopify/Collection/-4", ""},
        {"gid://shopify/Collection/x7", ""},
        {"", ""},
        // Long cursors stay on one line.
        {"gid://shopify/Collection/9223372036854775807", longest},
    };
    // ResumeCursorOf is static, so no view model is made. Trailing slashes and spaces after the
    // number are dropped. Zero, negative, non-numeric and empty ids give an empty cursor.
    for (const auto& c : cases)
        EXPECT_EQ(TViewModelChild::ResumeCursorOf(c.LastId), c.Cursor) << c.LastId.toStdString();
}

TEST_F(ViewModelCollectionsTest, TheFirstRefreshStartsTheCacheTaskAfterTheLastCachedCollection)
{
    TCacheManager& manager = UseCacheManager();
    Make();

    ASSERT_TRUE(RefreshAndWait());
    // The first page wrote 50 rows; the cache task adds the rest until the table holds 60.
    ASSERT_TRUE(TMainThread::WaitFor([this] { return CacheCount() == 60; }, 30000));
    // The thumbnails' image task may interrupt the page, which is then asked
    // for again from the same place.
    const QList<QJsonObject> taskPages = StoreRequests("{ collections(first: 100");
    ASSERT_FALSE(taskPages.isEmpty());
    // 5050 is the last id of the first page, so every task page must start after it.
    const QString cursor = TViewModelChild::ResumeCursorOf(CollectionId(5050));
    for (const QJsonObject& page : taskPages)
        EXPECT_TRUE(QueryOf(page).contains("after: \"" + cursor + "\""))
            << QueryOf(page).toStdString();

    // The task's row counts reach the pagination.
    ASSERT_TRUE(TMainThread::WaitFor(
        [this] { return FViewModel->GetPagination().GetPageCount() == 2; }, 10000));

    // The page the task wrote is served from the cache.
    FViewModel->GetPagination().NextPage();
    // Page two holds the 10 rows after the first 50 of the 60 cached.
    ASSERT_TRUE(TMainThread::WaitFor([this] { return View().RecordCount() == 10; }, CTestSettleMs));
    EXPECT_TRUE(GoTo(5060));
    EXPECT_EQ(ViewValue(5060, "isCustom"), QVariant(false));
    // ActivateView was never called, so the group set at the start stays active.
    EXPECT_EQ(manager.GetActiveGroup(), TCacheTaskGroups::Products) << "not shown yet";
}

TEST_F(ViewModelCollectionsTest, CreatingAndShowingTheListSetUpItsCompanions)
{
    // 120 rows with ids 9001 to 9120, cached before the view model exists.
    FDatabase.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                   "120) INSERT INTO collections (id, title) SELECT 'gid://shopify/Collection/' "
                   "|| (9000 + i), 'Cached ' || i FROM n");
    TCacheManager& manager = UseCacheManager();
    Make();

    // Counted at construction, with no refresh: 120 rows at 50 a page round up to 3 pages.
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 3) << "120 cached rows";
    const auto* sortOrders = ModelFactory().GetModel<TModelCollectionSortOrder>(false);
    ASSERT_NE(sortOrders, nullptr);
    EXPECT_EQ(sortOrders->GetViewData().RecordCount(), 8);
    // The thumbnail provider is registered under "CollectionsG" on construction.
    ASSERT_NE(FThumbsManager->FindItem("CollectionsG"), nullptr);

    // Showing the list moves the cache manager's active group to Collections.
    FViewModel->ActivateView();
    EXPECT_EQ(manager.GetActiveGroup(), TCacheTaskGroups::Collections);

    FViewModel.reset();
    // Freeing the view model removes its thumbnail provider.
    EXPECT_EQ(FThumbsManager->FindItem("CollectionsG"), nullptr);
}

TEST_F(ViewModelCollectionsTest, AnEditedCollectionReachesNeitherTheCacheNorTheStore)
{
    Make();
    ASSERT_TRUE(RefreshAndWait());
    const QString cachedTitle = CacheRow(5001, "title").value(0).toString();
    store().reset();
    // The listener log starts after the store reset, so it holds only the messages of the edit
    // below.
    TestListenerLog log(*FViewModel);

    ASSERT_TRUE(GoTo(5001));
    View().Edit();
    View().FieldByName("title").SetValue("Renamed");
    View().FieldByName("sortOrder").SetValue("PRICE_DESC");
    // Save gives only the edit-began and changes-done messages and leaves no pending changes.
    EXPECT_NO_THROW(FViewModel->Save());
    EXPECT_EQ(
        log.Messages(),
        (QList<TQzMessageID> {TViewModelMessages::CEditBegan, TViewModelMessages::CChangesDone}));
    EXPECT_FALSE(FViewModel->HasChanges());
    EXPECT_EQ(ViewValue(5001, "title"), QVariant("Renamed")) << "kept in the view";
    // The cache table keeps the title the store sent.
    EXPECT_EQ(CacheRow(5001, "title"), QVariantList {cachedTitle});

    // Cancel and Save still work; a refresh shows the stored collection.
    View().Edit();
    View().FieldByName("title").SetValue("Renamed again");
    // Cancel returns the row to the title of the last Save, not to the cached one.
    FViewModel->Cancel();
    EXPECT_EQ(ViewValue(5001, "title"), QVariant("Renamed"));
    ASSERT_TRUE(RefreshAndWait());
    // A refresh reads the row from the table again, so the saved title is gone from the view.
    EXPECT_EQ(ViewValue(5001, "title"), QVariant(cachedTitle));

    // The log is read only after the mutation controller is shut down, and it must hold no
    // mutation from either edit.
    FCore->ShutDownMutationController();
    for (const QJsonObject& entry : store().requestLog())
        EXPECT_NE(entry["operationType"].toString(), "mutation");
}
