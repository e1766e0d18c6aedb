#include "QtPrinters.h"
#include "Shopify.CacheTask.Paged.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Collection.Manual.h"
#include "Shopify.Model.Product.Data.h"
#include "Shopify.ViewModel.Products.h"
#include "TestGermanLocale.h"
#include "TestListViewModels.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Reaches what the tests drive directly and keeps every store answer.
class TTestProductsList : public TViewModelProducts
{
public:
    using TViewModelProducts::ResumeCursor;

    QList<QJsonObject> Answers;

    void Populate(const QJsonObject& AData, TDataSet& ATarget)
    {
        TViewModelProducts::PopulateFromResponse(AData, ATarget);
    }

protected:
    void PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget) override
    {
        Answers.append(AData);
        TViewModelProducts::PopulateFromResponse(AData, ATarget);
    }
};

QString ProductId(int ANumber)
{
    return FakeCatalogue::productId(ANumber);
}

// The store's cursor of the product with that number.
QString CursorOf(qint64 ANumber)
{
    return QString::fromLatin1(
        QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(ANumber).toLatin1().toBase64());
}

// The store's UTC text as the cache keeps it: local time, or NULL.
QVariant LocalText(const QJsonValue& AValue)
{
    if (AValue.isNull())
        return QVariant();
    return QDateTime::fromString(AValue.toString(), Qt::ISODate)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QJsonArray NodesOf(const QJsonObject& APageAnswer)
{
    QJsonArray nodes;
    for (const QJsonValue& edge : APageAnswer["products"]["edges"].toArray())
        nodes.append(edge["node"]);
    return nodes;
}

QString LastCursorOf(const QJsonObject& APageAnswer)
{
    return APageAnswer["products"]["edges"].toArray().last()["cursor"].toString();
}

// Every row of ADataSet holds what the store's node of its id says, and
// there is a row for every node.
void ExpectRowsMatch(TDataSet& ADataSet, const QJsonArray& ANodes)
{
    QHash<QString, QJsonObject> nodes;
    for (const QJsonValue& node : ANodes)
        nodes.insert(node["id"].toString(), node.toObject());
    ASSERT_EQ(ADataSet.RecordCount(), nodes.size());
    const auto field = [&ADataSet](const char* AName) -> TField& {
        return ADataSet.FieldByName(QString::fromLatin1(AName));
    };
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const QString id = field("id").AsString();
        SCOPED_TRACE(id.toStdString());
        const QJsonObject node = nodes.value(id);
        ASSERT_FALSE(node.isEmpty()) << "a row the store did not send";
        EXPECT_EQ(field("image").AsString(), id);
        for (const char* name : {"handle", "title", "status", "productType", "vendor",
                                 "description", "descriptionHtml"})
            EXPECT_EQ(field(name).AsString(), node[name].toString()) << name;
        for (const char* name :
             {"tracksInventory", "hasOnlyDefaultVariant", "hasOutOfStockVariants", "isGiftCard"})
            EXPECT_EQ(field(name).Value(), QVariant(node[name].toBool() ? 1 : 0)) << name;
        for (const char* name : {"totalInventory", "totalVariants"})
            EXPECT_EQ(field(name).AsInteger(), node[name].toInt()) << name;
        QStringList tags;
        for (const QJsonValue& tag : node["tags"].toArray())
            tags.append(tag.toString());
        EXPECT_EQ(field("tags").AsString(), tags.join(","));
        EXPECT_EQ(field("seo_title").AsString(), node["seo"]["title"].toString());
        EXPECT_EQ(field("seo_description").AsString(), node["seo"]["description"].toString());
        for (const char* name : {"createdAt", "updatedAt", "publishedAt"}) {
            if (node[name].isNull())
                EXPECT_TRUE(field(name).IsNull()) << name;
            else
                EXPECT_EQ(field(name).AsDateTime(),
                          QDateTime::fromString(node[name].toString(), Qt::ISODate))
                    << name;
        }
    }
}

// The products list over a real cache file and the fake store, with a
// thumbnail manager; no cache manager unless a test registers one.
class ViewModelProductsTest : public ListViewModelTest<TTestProductsList>
{
protected:
    void TearDown() override
    {
        FListenerLog.reset();
        ListViewModelTest::TearDown();
        if (FCacheManager)
            TPagedCacheTask::SetCountRangeEventSender(nullptr);
        // The shared lookups asked the store; the next test starts without them.
        FreeModelFactory();
    }

    void Make()
    {
        FListenerLog.reset();
        ListViewModelTest::Make();
        FListenerLog = std::make_unique<TestListenerLog>(*FViewModel);
    }

    // A new view model's refresh, ended.
    void RefreshAndWait(const TModelArgs& AArgs = {})
    {
        Make();
        RefreshAgainAndWait(AArgs);
    }
    // The store as it starts, and a new view model's page read afresh from
    // it, with the shared lookups asked.
    void RefreshFromAFreshStore()
    {
        store().reset();
        FDatabase.Exec("DELETE FROM products");
        RefreshAndWait();
        ASSERT_TRUE(WaitForPoolIdle());
    }
    // The view model's next refresh, ended.
    void RefreshAgainAndWait(const TModelArgs& AArgs)
    {
        FListenerLog = std::make_unique<TestListenerLog>(*FViewModel);
        FViewModel->Refresh(AArgs);
        ASSERT_TRUE(FListenerLog->WaitFor(TViewModelMessages::CViewDataChanged));
    }

    // Products cached with the numbers from AFirst to ALast, titled "Cached" and
    // their number.
    void CacheNumbered(int AFirst, int ALast)
    {
        FDatabase.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < %2) INSERT INTO products (id, title, "
                                      "updatedAt) SELECT 'gid://shopify/Product/' || i, "
                                      "'Cached ' || i, '2022-01-01 00:00:00.000' FROM n")
                           .arg(AFirst)
                           .arg(ALast));
    }
    // Products cached under these ids, inserted in this order.
    void CacheIds(const QStringList& AIds)
    {
        for (const QString& id : AIds) {
            TFDParams params;
            params.Add("id").SetValue(id);
            FDatabase.Exec("INSERT INTO products (id, updatedAt) VALUES (:id, "
                           "'2022-01-01 00:00:00.000')",
                           params);
        }
    }

    // Records each row written to products from now on ("insert <id>",
    // "update <id>").
    void WatchWrites()
    {
        FDatabase.Exec("CREATE TABLE written (what TEXT)");
        FDatabase.Exec("CREATE TRIGGER written_insert AFTER INSERT ON products BEGIN "
                       "INSERT INTO written VALUES ('insert ' || NEW.id); END");
        FDatabase.Exec("CREATE TRIGGER written_update AFTER UPDATE ON products BEGIN "
                       "INSERT INTO written VALUES ('update ' || NEW.id); END");
    }
    QStringList TakeWrites()
    {
        QStringList writes;
        for (const QVariantList& row : FDatabase.Rows("SELECT what FROM written ORDER BY rowid"))
            writes.append(row.first().toString());
        FDatabase.Exec("DELETE FROM written");
        return writes;
    }
    QVariant Cached(const QString& AColumn, int ANumber)
    {
        return FDatabase.Value(QStringLiteral("SELECT %1 FROM products WHERE id = '%2'")
                                   .arg(AColumn, ProductId(ANumber)));
    }

    // The cache model holding page 0, as the target of an unfiltered list.
    TDataSet& CachedPage()
    {
        TModelCacheData& cache = *FViewModel->GetCacheData();
        cache.Clear();
        cache.Refresh({{TModelArgNames::PageIndex, 0}, {TModelArgNames::RecCount, 50}});
        return cache.GetCachedData();
    }

    void RegisterCacheManager()
    {
        TPagedCacheTask::SetCountRangeEventSender(nullptr);
        ListViewModelTest::RegisterCacheManager();
    }

    QList<QJsonObject> RequestsContaining(const QString& AText)
    {
        QList<QJsonObject> requests;
        for (const QJsonObject& entry : store().requestLog()) {
            if (QueryOf(entry).contains(AText))
                requests.append(entry);
        }
        return requests;
    }

    std::unique_ptr<TestListenerLog> FListenerLog;
};

} // namespace

TEST_F(ViewModelProductsTest, TheViewTableHoldsTheProductFieldsInOrder)
{
    Make();
    QStringList names;
    for (const TField* field : View().Fields())
        names.append(field->FieldName());
    EXPECT_EQ(names,
              (QStringList {"image",
                            "id",
                            "handle",
                            "status",
                            "title",
                            "productType",
                            "vendor",
                            "description",
                            "descriptionHtml",
                            "tracksInventory",
                            "totalInventory",
                            "totalVariants",
                            "hasOnlyDefaultVariant",
                            "hasOutOfStockVariants",
                            "isGiftCard",
                            "seo_title",
                            "seo_description",
                            "tags",
                            "createdAt",
                            "updatedAt",
                            "publishedAt"}));
    EXPECT_EQ(View().FieldByName("status").Size(), 20);
    EXPECT_EQ(View().FieldByName("publishedAt").DataType(), TFieldType::DateTime);
}

TEST_F(ViewModelProductsTest, AnEmptyCacheTakesItsFirstPageFromTheStore)
{
    WatchWrites();
    RefreshAndWait();

    ASSERT_EQ(FViewModel->Answers.size(), 1);
    const QJsonObject answer = FViewModel->Answers.first();
    QStringList inserted;
    for (int number = 1001; number <= 1050; ++number)
        inserted.append("insert " + ProductId(number));
    EXPECT_EQ(TakeWrites(), inserted);
    ExpectRowsMatch(View(), NodesOf(answer));

    // The cache holds the store's values in its own forms.
    const QJsonObject unpublished = NodesOf(answer)[9].toObject();
    ASSERT_EQ(unpublished["id"].toString(), ProductId(1010));
    ASSERT_TRUE(unpublished["publishedAt"].isNull());
    EXPECT_TRUE(Cached("publishedAt", 1010).isNull());
    EXPECT_EQ(Cached("updatedAt", 1010), LocalText(unpublished["updatedAt"]));
    EXPECT_EQ(Cached("tags", 1010).toString(),
              View().Lookup("id", ProductId(1010), "tags").toString());

    EXPECT_EQ(FViewModel->GetPagination().GetPageCursor(0), LastCursorOf(answer));
    EXPECT_EQ(LastCursorOf(answer), CursorOf(1050));
}

TEST_F(ViewModelProductsTest, AFilteredPageGoesToTheViewOnly)
{
    Make();
    dynamic_cast<TFilterCriteriaProduct&>(FViewModel->GetFilterCriteria()).SetVendor("Oak & Iron");
    FViewModel->Refresh();
    ASSERT_TRUE(FListenerLog->WaitFor(TViewModelMessages::CViewDataChanged));

    ASSERT_EQ(FViewModel->Answers.size(), 1);
    const QJsonObject answer = FViewModel->Answers.first();
    ExpectRowsMatch(View(), NodesOf(answer));
    EXPECT_EQ(View().RecordCount(), 32);
    EXPECT_EQ(FDatabase.Value("SELECT COUNT(*) FROM products").toInt(), 0);
    EXPECT_EQ(FViewModel->GetPagination().GetPageCursor(0), LastCursorOf(answer));
}

TEST_F(ViewModelProductsTest, AnotherPassOfAPageWritesOnlyTheProductsThatChanged)
{
    RefreshAndWait();
    const QJsonObject answer = FViewModel->Answers.first();
    TPaginations& pagination = FViewModel->GetPagination();
    WatchWrites();

    // Nothing changed: nothing is written, yet the page and its cursor are
    // recorded, the last product skipped or not.
    pagination.Reset();
    FViewModel->Populate(answer, CachedPage());
    EXPECT_EQ(TakeWrites(), QStringList());
    EXPECT_EQ(pagination.GetPageCursor(0), LastCursorOf(answer));

    // Two rows older than the store's; the unpublished one had a publishing
    // date, which it keeps. A row as new as the store's counts as current,
    // whatever else it holds.
    FDatabase.Exec(QStringLiteral("UPDATE products SET updatedAt = '2000-01-01 00:00:00.000', "
                                  "title = 'Stale' WHERE id IN ('%1', '%2')")
                       .arg(ProductId(1003), ProductId(1010)));
    FDatabase.Exec(QStringLiteral("UPDATE products SET publishedAt = '2021-05-05 10:00:00.000' "
                                  "WHERE id = '%1'")
                       .arg(ProductId(1010)));
    FDatabase.Exec(
        QStringLiteral("UPDATE products SET title = 'Kept' WHERE id = '%1'").arg(ProductId(1004)));
    TakeWrites();
    FViewModel->Populate(answer, CachedPage());
    EXPECT_EQ(TakeWrites(),
              (QStringList {"update " + ProductId(1003), "update " + ProductId(1010)}));
    EXPECT_EQ(Cached("title", 1003).toString(), NodesOf(answer)[2].toObject()["title"].toString());
    EXPECT_EQ(Cached("updatedAt", 1010), LocalText(NodesOf(answer)[9].toObject()["updatedAt"]));
    EXPECT_EQ(Cached("publishedAt", 1010).toString(), "2021-05-05 10:00:00.000");
    EXPECT_EQ(Cached("title", 1004).toString(), "Kept");
}

TEST_F(ViewModelProductsTest, AReloadByIdWritesTheRowsButNoPageRecord)
{
    RefreshAndWait();
    TPaginations& pagination = FViewModel->GetPagination();
    const QString cursor = pagination.GetPageCursor(0);
    const int pageCount = pagination.GetPageCount();
    // One row older than the store's, one as new as the store's but changed
    // here: an explicit reload writes both (rows that hold the store's values
    // already are left alone by the write-through).
    FDatabase.Exec(QStringLiteral("UPDATE products SET updatedAt = '2000-01-01 00:00:00.000', "
                                  "title = 'Stale' WHERE id = '%1'")
                       .arg(ProductId(1002)));
    FDatabase.Exec(
        QStringLiteral("UPDATE products SET title = 'Local' WHERE id = '%1'").arg(ProductId(1004)));
    WatchWrites();

    RefreshAgainAndWait({TModelParamsHelper::ReloadData(true)});

    ASSERT_EQ(FViewModel->Answers.size(), 2);
    EXPECT_TRUE(FViewModel->Answers.last().contains("nodes"));
    EXPECT_EQ(TakeWrites(),
              (QStringList {"update " + ProductId(1002), "update " + ProductId(1004)}));
    const QJsonArray nodes = NodesOf(FViewModel->Answers.first());
    EXPECT_EQ(View().Lookup("id", ProductId(1002), "title").toString(),
              nodes[1].toObject()["title"].toString());
    EXPECT_EQ(View().Lookup("id", ProductId(1004), "title").toString(),
              nodes[3].toObject()["title"].toString());
    EXPECT_EQ(Cached("title", 1004).toString(), nodes[3].toObject()["title"].toString());
    EXPECT_EQ(pagination.GetPageCursor(0), cursor);
    EXPECT_EQ(pagination.GetPageCount(), pageCount);
}

TEST_F(ViewModelProductsTest, AnEditTheStoreRefusesIsWrittenAgainByTheNextAnswer)
{
    const struct
    {
        const char* Name;
        std::function<void()> Refuse;
    } cases[] = {
        {"a user error",
         [] {
             store().scriptUserErrors(
                 "productUpdate",
                 QJsonArray {QJsonObject {{"field", QJsonArray {"title"}}, {"message", "No"}}});
         }},
        {"a server error",
         [] {
             store().queueFault(FakeFault::status(500));
         }},
        {"a dropped connection",
         [] {
             store().queueFault(FakeFault::drop());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(RefreshFromAFreshStore());
        // The shared lookups have asked the store; the next request is the edit.
        const QJsonObject answer = FViewModel->Answers.last();
        const QString title = NodesOf(answer)[0].toObject()["title"].toString();
        const QVariant updatedAt = Cached("updatedAt", 1001);
        ASSERT_TRUE(View().Locate("id", ProductId(1001)));

        c.Refuse();
        View().Edit();
        View().FieldByName("title").SetValue("Refused");
        FViewModel->Save();
        // The stale mark is written before the edit goes out; only the end of
        // the edit shows that the refusal kept it. An edit still on its way
        // would otherwise reach the store of the next case and change it.
        ASSERT_TRUE(
            TMainThread::WaitFor([&] { return !FViewModel->GetApiMutation().IsSending(); }, 10000))
            << "the edit has ended";
        EXPECT_TRUE(Cached("updatedAt", 1001).isNull()) << "the cached row is marked stale";
        // The row shows the title it had, not the one the store refused.
        EXPECT_EQ(Cached("title", 1001).toString(), title);
        EXPECT_EQ(View().Lookup("id", ProductId(1001), "title").toString(), title);

        // The same page from the store writes the row again, and only that row.
        WatchWrites();
        FViewModel->Populate(answer, CachedPage());
        EXPECT_EQ(TakeWrites(), QStringList {"update " + ProductId(1001)});
        EXPECT_EQ(Cached("title", 1001).toString(), title);
        EXPECT_EQ(Cached("updatedAt", 1001), updatedAt);
        FDatabase.Exec("DROP TABLE written");
        FDatabase.Exec("DROP TRIGGER IF EXISTS written_insert");
        FDatabase.Exec("DROP TRIGGER IF EXISTS written_update");
    }
}

// The store takes an edit: the cache and the view then hold what the store
// holds, also what the store made of the edit (the plain description of an
// edited descriptionHtml) and what the edit left alone (the SEO texts of a
// title edit), under the store's stamp.
TEST_F(ViewModelProductsTest, ATakenEditLeavesTheCacheWithWhatTheStoreHolds)
{
    const struct
    {
        const char* Name;
        const char* Field;
        QString Value;
    } cases[] = {
        {"a description", "descriptionHtml", "<p>Brand new words</p>"},
        {"a title beside SEO texts", "title", "Oak Crate XL"},
        {"an SEO title", "seo_title", "Oak crates for the home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(RefreshFromAFreshStore());
        // Product 1001 has SEO texts and a description of its own.
        ASSERT_TRUE(View().Locate("id", ProductId(1001)));
        View().Edit();
        View().FieldByName(c.Field).SetValue(c.Value);
        FViewModel->Save();
        ASSERT_TRUE(
            TMainThread::WaitFor([&] { return !FViewModel->GetApiMutation().IsSending(); }, 10000))
            << "the edit has ended";

        const QJsonObject stored
            = store()
                  .postGraphQL(QStringLiteral("{ product(id: \"%1\") { title description "
                                              "descriptionHtml seo { title description } "
                                              "updatedAt } }")
                                   .arg(ProductId(1001)))
                  .json()["data"]["product"]
                  .toObject();
        const struct
        {
            const char* Column;
            QJsonValue Value;
        } columns[] = {
            {"title", stored["title"]},
            {"description", stored["description"]},
            {"descriptionHtml", stored["descriptionHtml"]},
            {"seo_title", stored["seo"]["title"]},
            {"seo_description", stored["seo"]["description"]},
        };
        for (const auto& column : columns) {
            SCOPED_TRACE(column.Column);
            EXPECT_EQ(Cached(column.Column, 1001).toString(), column.Value.toString());
            EXPECT_EQ(View().Lookup("id", ProductId(1001), column.Column).toString(),
                      column.Value.toString());
        }
        EXPECT_EQ(Cached("updatedAt", 1001), LocalText(stored["updatedAt"]));
    }
}

// A row of the cache whose product the store no longer has: the store
// answers null for its id, and the row leaves the cache and the list, and is
// not asked for again, whether it was asked for as a stale row or in a
// reload of its page.
TEST_F(ViewModelProductsTest, AProductTheStoreNoLongerHasLeavesTheCacheAndTheList)
{
    const QString gone = ProductId(9999);
    const struct
    {
        const char* Name;
        // The row's stamp: Null marks it stale.
        const char* Stamp;
        TModelArgs Args;
    } cases[] = {
        {"a stale row", "NULL", {}},
        {"a reload of its page",
         "'2022-01-01 00:00:00.000'",
         {TModelParamsHelper::ReloadData(true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FDatabase.Exec("DELETE FROM products");
        CacheNumbered(1001, 1010);
        FDatabase.Exec(QStringLiteral("INSERT INTO products (id, title, updatedAt) VALUES "
                                      "('%1', 'Deleted elsewhere', %2)")
                           .arg(gone, QString::fromLatin1(c.Stamp)));
        CacheNumbered(1011, 1020);
        Make();
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();

        for (int refresh = 0; refresh < 3; ++refresh) {
            RefreshAgainAndWait(c.Args);
            ASSERT_TRUE(WaitForPoolIdle());
        }

        EXPECT_TRUE(
            FDatabase.Value(QStringLiteral("SELECT id FROM products WHERE id = '%1'").arg(gone))
                .isNull());
        EXPECT_EQ(FDatabase.Value("SELECT COUNT(*) FROM products").toInt(), 20);
        EXPECT_EQ(View().RecordCount(), 20);
        EXPECT_TRUE(View().Lookup("id", gone, "id").isNull());
        int asked = 0;
        for (const QJsonObject& entry : store().requestLog())
            asked += entry["variables"]["ids"].toArray().contains(gone) ? 1 : 0;
        EXPECT_EQ(asked, 1) << "the store is asked for the gone product once";
    }
}

// A title is saved while the list is read again from the store, and the
// store answers in the worst order it can: whatever read went out beside the
// edit is answered first (with the title of before), then the edit. The
// view, which the editor shows, and the cache end with the title the store
// holds.
TEST_F(ViewModelProductsTest, AReadBesideAnEditEndsWithTheTitleTheStoreTook)
{
    const TModelArgs reload {TModelParamsHelper::ReloadData(true)};
    const struct
    {
        const char* Name;
        std::function<void(TTestProductsList&)> Gesture;
    } cases[] = {
        {"Refresh",
         [&reload](TTestProductsList& AList) {
             AList.Refresh(reload);
         }},
        {"a filter",
         [](TTestProductsList& AList) {
             // Product 1001 is one of the vendor's.
             dynamic_cast<TFilterCriteriaProduct&>(AList.GetFilterCriteria())
                 .SetVendor("Crateline");
             TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh());
         }},
        {"Apply, then Refresh at once",
         [&reload](TTestProductsList& AList) {
             AList.Save();
             AList.Refresh(reload);
         }},
    };
    // The requests the store holds now, by hold id: whether each is the edit.
    const auto held = [] {
        QHash<QString, bool> requests;
        for (const QJsonObject& entry : store().requestLog()) {
            const QString hold = entry["fault"]["hold"].toString();
            if (!hold.isEmpty() && entry["status"].isNull())
                requests.insert(
                    hold, entry["rootFields"].toArray().contains(QJsonValue("productUpdate")));
        }
        return requests;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(RefreshFromAFreshStore());
        ASSERT_TRUE(View().Locate("id", ProductId(1001)));
        View().Edit();
        View().FieldByName("title").SetValue("Taken");
        for (const char* hold : {"first", "second"})
            store().queueFault(FakeFault::hold(hold));
        TestListenerLog messages(*FViewModel);

        c.Gesture(*FViewModel);

        // The edit is at the store, and so is every read sent beside it:
        // each is held, or none runs.
        QString edit;
        ASSERT_TRUE(TMainThread::WaitFor(
            [&] {
                const QHash<QString, bool> requests = held();
                edit = requests.key(true);
                return !edit.isEmpty()
                    && (requests.size() == 2 || TQzThreadPool::Global().WaitForDone(0));
            },
            CTestSettleMs));
        for (const QString& read : held().keys(false)) {
            store().release(read);
            ASSERT_TRUE(messages.WaitFor(TViewModelMessages::CViewDataChanged));
        }
        store().release(edit);
        // What is sent from now on is answered at once, until the edit has
        // been answered and the list read.
        ASSERT_TRUE(TMainThread::WaitFor(
            [&] {
                store().release();
                return messages.Messages().contains(TViewModelMessages::CViewDataChanged)
                    && RequestsContaining("productUpdate").value(0)["status"].toInt() == 200;
            },
            CTestSettleMs));
        ASSERT_TRUE(WaitForPoolIdle());

        EXPECT_EQ(View().Lookup("id", ProductId(1001), "title").toString(), "Taken");
        EXPECT_EQ(Cached("title", 1001).toString(), "Taken");
        EXPECT_FALSE(Cached("updatedAt", 1001).isNull()) << "the store's stamp, the mark gone";
    }
}

// A title is saved while the products cache task copies the store's pages,
// and the store serves them in the worst order it can: the task reads its
// page while the edit waits at the store, or a page read before the edit
// comes after the edit's answer. The cache, and the list read from it, end
// with the title the store took.
TEST_F(ViewModelProductsTest, ACachePageBesideAnEditLeavesTheTitleTheStoreTook)
{
    // The task with its page's document in reach.
    class TTestProductCacheTask : public TProductCacheTask
    {
    public:
        using TProductCacheTask::BuildQuery;
    };
    const struct
    {
        const char* Name;
        bool PageBeforeAnswer;
    } cases[] = {
        {"the page is read while the edit waits", true},
        {"a page read before the edit comes after its answer", false},
    };
    TPagedCacheTask::SetCountRangeEventSender(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(RefreshFromAFreshStore());
        TTestProductCacheTask task;
        const QByteArray pageBefore = store().postGraphQL(task.BuildQuery()).body;
        const auto runTask = [&task] {
            task.Start();
            return TMainThread::WaitFor([&task] { return !task.IsWorking(); }, CTestSettleMs);
        };
        ASSERT_TRUE(View().Locate("id", ProductId(1001)));
        View().Edit();
        View().FieldByName("title").SetValue("Taken");
        store().queueFault(FakeFault::hold("edit"));
        FViewModel->Save();
        ASSERT_TRUE(store().waitForHold("edit"));

        if (c.PageBeforeAnswer) {
            ASSERT_TRUE(runTask());
        }
        store().release("edit");
        // The answer has reached the list: the row carries a stamp again.
        ASSERT_TRUE(TMainThread::WaitFor(
            [&] {
                return RequestsContaining("productUpdate").value(0)["status"].toInt() == 200
                    && !Cached("updatedAt", 1001).isNull();
            },
            CTestSettleMs));
        if (!c.PageBeforeAnswer) {
            store().queueFault(FakeFault::status(200, pageBefore, "application/json"));
            ASSERT_TRUE(runTask());
        }
        EXPECT_EQ(task.GetStatus(), TQzTaskStatus::Complete);
        RefreshAgainAndWait({});

        const QJsonObject stored
            = store()
                  .postGraphQL(QStringLiteral("{ product(id: \"%1\") { title updatedAt } }")
                                   .arg(ProductId(1001)))
                  .json()["data"]["product"]
                  .toObject();
        ASSERT_EQ(stored["title"].toString(), "Taken");
        EXPECT_EQ(Cached("title", 1001).toString(), "Taken");
        EXPECT_EQ(Cached("updatedAt", 1001), LocalText(stored["updatedAt"]));
        EXPECT_EQ(View().Lookup("id", ProductId(1001), "title").toString(), "Taken");
        EXPECT_EQ(FDatabase.Value("SELECT COUNT(*) FROM products").toInt(),
                  FakeCatalogue::Products);
    }
}

TEST_F(ViewModelProductsTest, AProductThatCannotBeWrittenIsLoggedAndTheOthersGoOn)
{
    const struct
    {
        const char* Name;
        const char* Trigger;
        TModelArgs Args;
        QString Method;
    } cases[] = {
        {"a page", "INSERT", {}, "TViewModelProducts.DoPopulateData"},
        {"a reload by id",
         "UPDATE",
         {TModelParamsHelper::ReloadData(true)},
         "TViewModelProducts.PopulateNodesData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FDatabase.Exec("DROP TRIGGER IF EXISTS refuse");
        FDatabase.Exec("DELETE FROM products");
        Make();
        if (!c.Args.isEmpty()) {
            // The page is cached, older than the store's.
            RefreshAgainAndWait({});
            FDatabase.Exec("UPDATE products SET updatedAt = '2000-01-01 00:00:00.000', "
                           "title = 'Stale'");
        }
        FDatabase.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON products WHEN NEW.id = "
                                      "'%2' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(c.Trigger, ProductId(1003)));
        FLogRecorder->Take();

        RefreshAgainAndWait(c.Args);

        const QStringList exceptions = FLogRecorder->TakeLevel(TTestLogRecorder::Exception);
        ASSERT_EQ(exceptions.size(), 1) << exceptions.join('\n').toStdString();
        EXPECT_TRUE(exceptions.first().contains("refused"));
        EXPECT_TRUE(exceptions.first().endsWith("(in " + c.Method + ")"));
        const QJsonObject answer = FViewModel->Answers.first();
        if (c.Args.isEmpty()) {
            EXPECT_EQ(FDatabase.Value("SELECT COUNT(*) FROM products").toInt(), 49);
            EXPECT_EQ(View().RecordCount(), 49);
            EXPECT_TRUE(View().Lookup("id", ProductId(1003), "id").isNull());
            EXPECT_EQ(FViewModel->GetPagination().GetPageCursor(0), LastCursorOf(answer));
        } else {
            EXPECT_EQ(Cached("title", 1003).toString(), "Stale");
            EXPECT_EQ(
                FDatabase.Value("SELECT COUNT(*) FROM products WHERE title = 'Stale'").toInt(), 1);
            EXPECT_EQ(View().RecordCount(), 50);
        }
    }
}

TEST_F(ViewModelProductsTest, TheResumeCursorFollowsTheProductInsertedLast)
{
    // The number goes in plain, never grouped as a German user's would be.
    const TestGermanLocale german;
    Make();
    const struct
    {
        QStringList Ids;
        QString Cursor;
    } cases[] = {
        {{ProductId(7)}, "eyJsYXN0X2lkIjo3LCJsYXN0X3ZhbHVlIjo3fQ=="},
        {{ProductId(7) + "/"}, "eyJsYXN0X2lkIjo3LCJsYXN0X3ZhbHVlIjo3fQ=="},
        {{ProductId(9), ProductId(7)}, "eyJsYXN0X2lkIjo3LCJsYXN0X3ZhbHVlIjo3fQ=="},
        {{"abc"}, ""},
        {{}, ""},
        {{ProductId(0)}, ""},
        {{"gid://shopify/Product/-7"}, ""},
        {{"gid://shopify/Product/99999999999999999999"}, ""},
        // Long enough that a line-wrapping encoder would break it.
        {{"gid://shopify/Product/9223372036854775807"},
         "eyJsYXN0X2lkIjo5MjIzMzcyMDM2ODU0Nzc1ODA3LCJsYXN0X3ZhbHVlIjo5MjIzMzcyMDM2ODU0Nzc1ODA3fQ="
         "="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ids.join(", ").toStdString());
        FDatabase.Exec("DELETE FROM products");
        CacheIds(c.Ids);
        EXPECT_EQ(FViewModel->ResumeCursor(), c.Cursor);
    }
}

TEST_F(ViewModelProductsTest, TheCacheTaskGoesOnAfterTheCachedRowsAndItsCountsReachThePages)
{
    RegisterCacheManager();
    Make();
    FViewModel->ActivateView();
    EXPECT_EQ(FCacheManager->GetActiveGroup(), TCacheTaskGroups::Products);

    FViewModel->Refresh();
    ASSERT_TRUE(FListenerLog->WaitFor(TViewModelMessages::CViewDataChanged));
    const QString lastCursor = LastCursorOf(FViewModel->Answers.first());
    EXPECT_EQ(FViewModel->ResumeCursor(), lastCursor);

    // 250 products in all, announced page by page from the task's worker.
    TPaginations& pagination = FViewModel->GetPagination();
    ASSERT_TRUE(
        TMainThread::WaitFor([&pagination] { return pagination.GetPageCount() == 5; }, 60000));
    EXPECT_EQ(FDatabase.Value("SELECT COUNT(*) FROM products").toInt(), FakeCatalogue::Products);

    const QList<QJsonObject> taskRequests = RequestsContaining("products(first: 100");
    ASSERT_FALSE(taskRequests.isEmpty());
    EXPECT_TRUE(
        QueryOf(taskRequests.first())
            .startsWith(QStringLiteral(R"({ products(first: 100, after: "%1") {)").arg(lastCursor)))
        << QueryOf(taskRequests.first()).toStdString();
}

// The images of the products on show are asked of the store once, however
// often their page is shown; the user's Refresh asks again for those the
// page lacks, so that an image added in the store since shows.
TEST_F(ViewModelProductsTest, TheUsersRefreshAsksAgainForTheImagesThePageLacks)
{
    // The last products: the cache task finds none after them.
    CacheNumbered(1248, 1250);
    RegisterCacheManager();
    // When first asked, none had an image.
    QByteArray noImages = R"({"data":{"nodes":[)";
    for (const int number : {1248, 1249, 1250})
        noImages += R"({"id":")" + ProductId(number).toUtf8() + R"(","images":{"edges":[]}},)";
    noImages.chop(1);
    noImages += "]}}";
    store().queueFault(
        FakeFault::on("nodes", FakeFault::status(200, noImages, "application/json")));
    const auto imagesAsked = [] {
        qsizetype asked = 0;
        for (const QJsonObject& entry : store().requestLog())
            asked += entry["operationName"].toString() == "getProductByIDs" ? 1 : 0;
        return asked;
    };
    const auto pageShown = [this](const TModelArgs& AArgs) {
        RefreshAgainAndWait(AArgs);
        // The page's URLs are read, and those missing asked for.
        TMainThread::ProcessPendingCalls();
        return TMainThread::WaitFor(
            [this] { return FCacheManager->FindTask("image_cache_task") == nullptr; },
            CTestSettleMs);
    };
    Make();

    ASSERT_TRUE(pageShown({}));
    EXPECT_EQ(imagesAsked(), 1);
    ASSERT_TRUE(pageShown({}));
    EXPECT_EQ(imagesAsked(), 1) << "the page again asks nothing";
    ASSERT_TRUE(pageShown({TModelParamsHelper::ReloadData(true)}));
    EXPECT_EQ(imagesAsked(), 2);
}

TEST_F(ViewModelProductsTest, ConstructionSharesTheLookupsRegistersTheThumbnailsAndCountsPages)
{
    CacheNumbered(1001, 1120);
    for (const int number : {1001, 1051}) {
        FDatabase.Exec(QStringLiteral("INSERT INTO images (id, id_parent, originalSrc, position) "
                                      "VALUES ('%1', '%2', 'http://127.0.0.1:9/p%3.png', 1)")
                           .arg(FakeCatalogue::imageId(number), ProductId(number))
                           .arg(number));
    }
    Make();

    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 0) << "counted with the first page";
    EXPECT_TRUE(ModelFactory().Contains<TModelProductData>());
    EXPECT_TRUE(ModelFactory().Contains<TModelCollectionManual>());
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(RequestsContaining("productVendors(first: 250)").size(), 1);
    EXPECT_EQ(RequestsContaining("CollectionsFind").size(), 1);

    // The provider learns the image of the products on show only.
    const std::shared_ptr<IGridThumbsItem> thumbs = FThumbsManager->FindItem("ProductG");
    ASSERT_TRUE(thumbs);
    const QImage* noImage = thumbs->GetThumb(ProductId(1051));
    EXPECT_EQ(thumbs->GetThumb(ProductId(1001)), noImage);
    RefreshAgainAndWait({});
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 3) << "120 cached rows";
    EXPECT_NE(thumbs->GetThumb(ProductId(1001)), noImage);
    EXPECT_EQ(thumbs->GetThumb(ProductId(1051)), noImage);

    FListenerLog.reset();
    FViewModel.reset();
    EXPECT_FALSE(FThumbsManager->FindItem("ProductG"));
}

// The products are counted with the first page, on the pool: the screen is
// made while another thread holds the cache connection (a cache task writing
// a page), and a count that the cache tasks report while that page is read
// is as new, and stays.
TEST_F(ViewModelProductsTest, TheProductsAreCountedWithTheFirstPageOffTheMainThread)
{
    CacheNumbered(1001, 1120);
    {
        // A construction that counted on the main thread would wait for the
        // connection until the bound.
        TestConnectionHold hold(*FDatabase.App());
        Make();
        EXPECT_TRUE(hold.Release()) << "the screen was made while the connection was held";
    }
    TPaginations& pagination = FViewModel->GetPagination();
    EXPECT_EQ(pagination.GetPageCount(), 0);

    // The first page's read waits for the connection; the count the cache
    // task reports meanwhile is kept, not the one the read makes.
    std::unique_ptr<TDataTransaction> transaction
        = std::make_unique<TDataTransaction>(*FDatabase.App());
    FListenerLog = std::make_unique<TestListenerLog>(*FViewModel);
    FViewModel->Refresh({});
    std::thread([] {
        TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(200));
    }).join();
    ASSERT_TRUE(TMainThread::WaitFor([&pagination] { return pagination.GetPageCount() == 4; },
                                     CTestSettleMs));
    transaction->Commit();
    transaction.reset();
    ASSERT_TRUE(FListenerLog->WaitFor(TViewModelMessages::CViewDataChanged));
    EXPECT_EQ(View().RecordCount(), 50);
    EXPECT_EQ(pagination.GetPageCount(), 4) << "the count the cache task reported";
}

// Freeing the view model frees its thumbnail provider, whose farewell to the
// message manager runs the main thread's pending calls: the store's page
// that waits there must not reach the view model being freed.
TEST_F(ViewModelProductsTest, APageWaitingForTheMainThreadIsDroppedWhenTheViewModelGoes)
{
    Make();
    // The shared lookups have asked the store: the hold is for the page.
    ASSERT_TRUE(WaitForPoolIdle());
    // The page goes to the store once its read from the cache has found
    // none; from then on the main thread runs no call.
    store().queueFault(FakeFault::hold("page"));
    FViewModel->Refresh({});
    ASSERT_TRUE(
        TMainThread::WaitFor([this] { return store().waitForHold("page", 0); }, CTestSettleMs));
    store().release("page");
    const auto pageAnswered = [this] {
        const QList<QJsonObject> log = store().requestLog();
        return std::any_of(log.cbegin(), log.cend(), [](const QJsonObject& AEntry) {
            return AEntry["rootFields"].toArray().contains(QStringLiteral("products"));
        });
    };
    for (int wait = 0; wait < 100 && !pageAnswered(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(pageAnswered());
    // Time for the pool thread to read the page and wait for the main
    // thread; should it come later, it finds the view model gone all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    FListenerLog.reset();
    FViewModel.reset();

    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(FDatabase.Value("SELECT COUNT(*) FROM products").toInt(), 0)
        << "the page is not stored";
}
