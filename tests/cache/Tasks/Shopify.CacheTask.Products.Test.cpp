/*
 * Tests for the products cache task, plus one run through the cache manager that hands over to the
 * collections task, all against the fake store. TAnnouncements subscribes to the product and
 * collection count messages and installs the paged tasks' count-range event sender. It records
 * both under one mutex, so the test can read them after a run. Tests run a task with RunToEnd,
 * then compare the store's request log (queries, cursors, statuses), the products table and the
 * recorded counts. FirstPageQuery and CursorOf give the exact query text and the cursors the task
 * must send.
 */
#include "QtPrinters.h"
#include "Shopify.CacheTask.Collections.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Messaging.h"
#include "TestCacheStore.h"
#include "TestLogRecorder.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

constexpr int ProductsWaitMs = 60000;

// The exact text of the first page's query, 100 products with no after argument; later pages
// differ only in the after cursor added to the products arguments.
const QString FirstPageQuery = QStringLiteral(
    "{ products(first: 100) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id "
    "title status productType defaultCursor vendor description descriptionHtml tracksInventory "
    "totalInventory totalVariants hasOnlyDefaultVariant hasOutOfStockVariants isGiftCard handle "
    "tags seo { title description } createdAt updatedAt publishedAt } } } }");

// The store's cursor of the product with that number.
QString CursorOf(int ANumber)
{
    // The cursor is the Base64 of a small JSON object with last_id and last_value both set to the
    // number; for example, CursorOf(1100) encodes {"last_id":1100,"last_value":1100}.
    return QString::fromLatin1(
        QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(ANumber).toLatin1().toBase64());
}

QString QueryOf(const QJsonObject& ALogEntry)
{
    return QJsonDocument::fromJson(ALogEntry[u"body"].toString().toUtf8())[u"query"].toString();
}

// The store's UTC text as the cache stores it: local time, or NULL.
QVariant LocalText(const QJsonValue& AValue)
{
    // A JSON null becomes a null QVariant, to match a NULL column.
    if (AValue.isNull())
        return QVariant();
    // Parses the ISO text, converts it to the machine's local time and formats it with
    // milliseconds; the expected value therefore depends on the test machine's time zone.
    return QDateTime::fromString(AValue.toString(), Qt::ISODate)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// What the tasks announce: the count messages, in order, and the statistics
// events.
class TAnnouncements
{
public:
    TAnnouncements()
    {
        FProducts
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductCountChange>(
                [this](const TMessageProductCountChange& AMessage) {
                    Add(FProductCounts, AMessage.Value());
                });
        FCollections
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageCollectionCountChange>(
                [this](const TMessageCollectionCountChange& AMessage) {
                    Add(FCollectionCounts, AMessage.Value());
                });
        // The sender is set on TPagedCacheTask itself, not on an instance, so it records the
        // events of every paged task.
        TPagedCacheTask::SetCountRangeEventSender([this](const QString& AName, int AValue) {
            const std::lock_guard lock(FLock);
            FEvents.append(QStringLiteral("%1: %2").arg(AName).arg(AValue));
        });
    }
    ~TAnnouncements()
    {
        // The sender is cleared first, so that no event reaches this object while it is being
        // destroyed.
        TPagedCacheTask::SetCountRangeEventSender(nullptr);
        TMessageManager::DefaultManager().Unsubscribe<TMessageProductCountChange>(FProducts);
        TMessageManager::DefaultManager().Unsubscribe<TMessageCollectionCountChange>(FCollections);
    }
    // Copying is deleted because the handlers capture this.
    TAnnouncements(const TAnnouncements&) = delete;
    TAnnouncements& operator=(const TAnnouncements&) = delete;

    QList<int> ProductCounts() const { return Read(FProductCounts); }
    QList<int> CollectionCounts() const { return Read(FCollectionCounts); }
    QStringList Events() const
    {
        const std::lock_guard lock(FLock);
        return FEvents;
    }
    void Clear()
    {
        const std::lock_guard lock(FLock);
        FProductCounts.clear();
        FCollectionCounts.clear();
        FEvents.clear();
    }

private:
    // Message handlers append here under the lock; the readers below return copies made under the
    // same lock.
    void Add(QList<int>& AList, int AValue)
    {
        const std::lock_guard lock(FLock);
        AList.append(AValue);
    }
    QList<int> Read(const QList<int>& AList) const
    {
        const std::lock_guard lock(FLock);
        return AList;
    }

    // One mutex guards all three lists; it is mutable so that the const readers can lock it.
    mutable std::mutex FLock;
    QList<int> FProductCounts;
    QList<int> FCollectionCounts;
    QStringList FEvents;
    TMessageManager::TSubscriptionID FProducts = 0;
    TMessageManager::TSubscriptionID FCollections = 0;
};

class ProductCacheTaskTest : public FakeStoreTest
{
protected:
    // Runs the task until its worker has ended, running main-thread calls.
    static TQzTaskStatus RunToEnd(TCacheTask& ATask)
    {
        ATask.Start();
        EXPECT_TRUE(TMainThread::WaitFor([&ATask] { return !ATask.IsWorking(); }, ProductsWaitMs));
        return ATask.GetStatus();
    }

    QList<QVariantList> RowIds()
    {
        // Ordered by rowid, so a second run can be checked for updating rows in place.
        return FCache.Rows("SELECT rowid, id FROM products ORDER BY rowid");
    }

    TTestCacheStore FCache;
    TAnnouncements FAnnounced;
};

} // namespace

TEST_F(ProductCacheTaskTest, FillsTheTableInPagesOf100AndReportsTheCountOnce)
{
    TProductCacheTask task;
    EXPECT_EQ(task.GetName(), "product_cache_task");
    EXPECT_EQ(task.GetGroup(), TCacheTaskGroups::Products);
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);

    const QList<QJsonObject> log = store().requestLog();
    // 250 products make three pages: 100, 100 and 50.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(QueryOf(log[0]), FirstPageQuery);
    QString second = FirstPageQuery;
    // The first page ends with product 1100, so the second query is the first with that product's
    // cursor as after.
    second.replace("(first: 100)",
                   QStringLiteral("(first: 100, after: \"%1\")").arg(CursorOf(1100)));
    EXPECT_EQ(QueryOf(log[1]), second);
    EXPECT_TRUE(QueryOf(log[2]).contains(CursorOf(1200)));
    // Queries are built inline, so no entry carries variables.
    for (const QJsonObject& entry : log)
        EXPECT_FALSE(entry.contains(u"variables"));

    // The count is sent after each page (100, 200, 250), and the event only once, at the end.
    EXPECT_EQ(FAnnounced.ProductCounts(), QList<int>({100, 200, 250}));
    EXPECT_EQ(FAnnounced.Events(), QStringList {"Products in shop: 250"});
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products").toInt(), 250);
    // The filter's cursor is left at the last product read.
    EXPECT_EQ(task.GetFilter().GetCursor(), CursorOf(1250));
}

TEST_F(ProductCacheTaskTest, RowsHoldWhatTheStoreSays)
{
    TProductCacheTask task;
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);

    store().setAvailablePoints(1000);
    const TestHttpReply reply = store().postGraphQL(
        "{ products(first: 250) { edges { node { id handle title status productType vendor "
        "description descriptionHtml tracksInventory totalInventory totalVariants "
        "hasOnlyDefaultVariant hasOutOfStockVariants isGiftCard tags seo { title description } "
        "createdAt updatedAt publishedAt } } } }");
    const QJsonArray edges = reply.json()[u"data"][u"products"][u"edges"].toArray();
    ASSERT_EQ(edges.size(), 250);

    int unpublished = 0;
    int severalTags = 0;
    for (const QJsonValue& edge : edges) {
        const QJsonObject node = edge[u"node"].toObject();
        SCOPED_TRACE(node[u"id"].toString().toStdString());
        TFDParams params;
        params.Add("id").SetValue(node[u"id"].toString());
        const QList<QVariantList> rows = FCache.Rows(
            "SELECT handle, title, status, productType, vendor, description, descriptionHtml, "
            "tracksInventory, totalInventory, totalVariants, hasOnlyDefaultVariant, "
            "hasOutOfStockVariants, isGiftCard, tags, seo_title, seo_description, createdAt, "
            "updatedAt, publishedAt, typeof(tags) FROM products WHERE id = :id",
            params);
        ASSERT_EQ(rows.size(), 1);
        const QVariantList& row = rows.first();
        QStringList tags;
        for (const QJsonValue& tag : node[u"tags"].toArray())
            tags.append(tag.toString());
        // Booleans are stored as 1 or 0, tags as one comma-joined text (typeof gives text), and
        // timestamps as LocalText makes them.
        const QVariantList expected {node[u"handle"].toString(),
                                     node[u"title"].toString(),
                                     node[u"status"].toString(),
                                     node[u"productType"].toString(),
                                     node[u"vendor"].toString(),
                                     node[u"description"].toString(),
                                     node[u"descriptionHtml"].toString(),
                                     node[u"tracksInventory"].toBool() ? 1 : 0,
                                     node[u"totalInventory"].toInt(),
                                     node[u"totalVariants"].toInt(),
                                     node[u"hasOnlyDefaultVariant"].toBool() ? 1 : 0,
                                     node[u"hasOutOfStockVariants"].toBool() ? 1 : 0,
                                     node[u"isGiftCard"].toBool() ? 1 : 0,
                                     tags.join(','),
                                     node[u"seo"][u"title"].toString(),
                                     node[u"seo"][u"description"].toString(),
                                     LocalText(node[u"createdAt"]),
                                     LocalText(node[u"updatedAt"]),
                                     LocalText(node[u"publishedAt"]),
                                     QStringLiteral("text")};
        ASSERT_EQ(row.size(), expected.size());
        for (int i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(i);
            // Null is checked on its own, because a null and an empty value give the same
            // toString.
            EXPECT_EQ(row[i].isNull(), expected[i].isNull());
            EXPECT_EQ(row[i].toString(), expected[i].toString());
        }
        unpublished += node[u"publishedAt"].isNull() ? 1 : 0;
        severalTags += tags.size() >= 3 ? 1 : 0;
    }
    // The catalogue has the cases that matter.
    EXPECT_GT(unpublished, 0);
    EXPECT_GT(severalTags, 0);
}

TEST_F(ProductCacheTaskTest, ASecondRunUpdatesInPlace)
{
    TProductCacheTask first;
    ASSERT_EQ(RunToEnd(first), TQzTaskStatus::Complete);
    const QList<QVariantList> before = RowIds();
    ASSERT_EQ(before.size(), 250);
    FCache.Exec("UPDATE products SET title = 'stale'");
    // Clears the first run's counts, so only the second run's are checked.
    FAnnounced.Clear();
    store().setAvailablePoints(1000);

    TProductCacheTask second;
    ASSERT_EQ(RunToEnd(second), TQzTaskStatus::Complete);
    EXPECT_EQ(RowIds(), before);
    // The table is already full, so each page reports 250.
    EXPECT_EQ(FAnnounced.ProductCounts(), QList<int>({250, 250, 250}));
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products WHERE title = 'stale'").toInt(), 0);
}

TEST_F(ProductCacheTaskTest, RowsCachedBeforeTheTaskAreCountedOnce)
{
    // Cached by the products list (pages it read from the store), and a row
    // of no product the store knows.
    FCache.Exec("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < "
                "1030) INSERT INTO products (id) SELECT 'gid://shopify/Product/' || i FROM n");
    FCache.Exec("INSERT INTO products (id) VALUES ('gid://shopify/Product/1240'), "
                "('gid://shopify/Product/9999')");

    TProductCacheTask task;
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);
    EXPECT_EQ(FAnnounced.ProductCounts(), QList<int>({102, 202, 251}));
    EXPECT_EQ(FAnnounced.Events(), QStringList {"Products in shop: 251"});
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products").toInt(), 251);
}

TEST_F(ProductCacheTaskTest, TheFinalCountHoldsRowsWrittenBesideTheTask)
{
    // Re-exposes the protected steps, so the test can write one page and complete without starting
    // a worker.
    struct TOpenProductCacheTask : TProductCacheTask
    {
        using TProductCacheTask::DoComplete;
        using TProductCacheTask::DoUpdateCacheData;
    };
    store().setAvailablePoints(1000);
    const QJsonObject data = store().postGraphQL(FirstPageQuery).json()[u"data"].toObject();
    TOpenProductCacheTask task;
    ASSERT_TRUE(task.DoUpdateCacheData(data));
    // A product the products list read from the store and cached meanwhile.
    FCache.Exec("INSERT INTO products (id) VALUES ('gid://shopify/Product/9999')");
    // DoComplete counts the table again: the page message said 100, but the final event includes
    // 9999 and says 101.
    task.DoComplete();
    EXPECT_EQ(FAnnounced.ProductCounts(), QList<int>({100}));
    EXPECT_EQ(FAnnounced.Events(), QStringList {"Products in shop: 101"});
}

TEST_F(ProductCacheTaskTest, AThrottledPageIsAskedAgain)
{
    // The first request is throttled and the same first-page query is sent again; a throttle does
    // not count as a retry.
    store().throttleNext(1);
    TProductCacheTask task;
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0][u"throttled"].toBool());
    EXPECT_EQ(QueryOf(log[0]), FirstPageQuery);
    EXPECT_EQ(QueryOf(log[1]), FirstPageQuery);
    EXPECT_EQ(task.GetRetryCount(), 0);
    EXPECT_EQ(FAnnounced.ProductCounts(), QList<int>({100, 200, 250}));
}

// The store answers a page after the user has switched to another store:
// the page belongs to the cache of the store the task was made for, which is
// closed now. Nothing of it is written, and the task ends; the cache open,
// the other store's, stays empty.
TEST_F(ProductCacheTaskTest, APageAnsweredAfterAStoreSwitchEndsTheTaskWritingNothing)
{
    store().queueFault(FakeFault::hold("page"));
    TProductCacheTask task;
    task.Start();
    ASSERT_TRUE(store().waitForHold("page"));

    // Switches stores while the first page is held, then lets the answer arrive.
    FCache.SwitchStore("other-store");
    store().release("page");
    ASSERT_TRUE(TMainThread::WaitFor([&task] { return !task.IsWorking(); }, ProductsWaitMs));

    EXPECT_EQ(task.GetStatus(), TQzTaskStatus::Error);
    // The failure comes from the store switch, not from the cache, so no cache failure is
    // recorded.
    EXPECT_TRUE(task.GetCacheFailure().isEmpty()) << "the cache itself did not fail";
    EXPECT_TRUE(FCache.OpenFileRows("SELECT id FROM products").isEmpty())
        << "the other store's cache";
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products").toInt(), 0) << "the closed cache";
    // Only the held request was sent; no further page was asked for.
    EXPECT_EQ(store().requestLog().size(), 1);
}

TEST_F(ProductCacheTaskTest, ThreeFailedRequestsEndTheTaskAndTheCollectionsTaskStarts)
{
    for (int i = 0; i < 3; ++i)
        store().queueFault(FakeFault::status(500));
    {
        // The manager is scoped, so it is destroyed before the checks run.
        TCacheManager manager;
        manager.SetActiveGroup(TCacheTaskGroups::Products);
        // The products task is added first; the log below shows the collections task runs only
        // after the products task has failed.
        manager.AddTask(std::make_unique<TProductCacheTask>(), true);
        manager.AddTask(std::make_unique<TCollectionCacheTask>(), false);
        ASSERT_TRUE(
            TMainThread::WaitFor([&manager] { return manager.GetCount() == 0; }, ProductsWaitMs));
    }

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i][u"status"].toInt(), 500);
        EXPECT_EQ(QueryOf(log[i]), FirstPageQuery);
    }
    EXPECT_TRUE(QueryOf(log[3]).startsWith("{ collections(first: 100)"));
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products").toInt(), 0);
    EXPECT_TRUE(FAnnounced.ProductCounts().isEmpty());
    // 60 collections arrive in one page, so there is one count and one event.
    EXPECT_EQ(FAnnounced.CollectionCounts(), QList<int>({60}));
    EXPECT_EQ(FAnnounced.Events(), QStringList {"Collections in shop: 60"});
}

TEST_F(ProductCacheTaskTest, AProductThatCannotBeWrittenIsLoggedAndSkipped)
{
    // The trigger refuses product 1105, which lies in the second page. From that page on, every
    // count is one lower (199, 249), and the task still completes.
    FCache.Exec("CREATE TRIGGER refuse_1105 BEFORE INSERT ON products "
                "WHEN NEW.id = 'gid://shopify/Product/1105' "
                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const std::shared_ptr<TTestLogRecorder> recorder = TTestLogRecorder::Shared();
    recorder->Take();

    TProductCacheTask task;
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);
    EXPECT_EQ(FAnnounced.ProductCounts(), QList<int>({100, 199, 249}));
    EXPECT_EQ(FAnnounced.Events(), QStringList {"Products in shop: 249"});
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products WHERE id = 'gid://shopify/Product/1105'")
                  .toInt(),
              0);
    // The write failure is logged once as an exception, named with the method that caught it.
    const QStringList exceptions = recorder->TakeLevel(TTestLogRecorder::Exception);
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_TRUE(exceptions[0].contains("refused by the test"));
    EXPECT_TRUE(exceptions[0].endsWith("(in TProductCacheTask.DoUpdateCacheData)"));
}

TEST_F(ProductCacheTaskTest, AnAnswerWithoutProductsEndsTheTaskAsFailed)
{
    // The answer lacks the products node, so the task fails on its first page. It sends no counts
    // and logs an exception naming "products".
    store().queueFault(FakeFault::missingNode("products"));
    const std::shared_ptr<TTestLogRecorder> recorder = TTestLogRecorder::Shared();
    recorder->Take();

    TProductCacheTask task;
    EXPECT_EQ(RunToEnd(task), TQzTaskStatus::Error);
    EXPECT_EQ(store().requestLog().size(), 1);
    EXPECT_TRUE(FAnnounced.ProductCounts().isEmpty());
    EXPECT_TRUE(FAnnounced.Events().isEmpty());
    const QStringList exceptions = recorder->TakeLevel(TTestLogRecorder::Exception);
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_TRUE(exceptions[0].contains("\"products\""));
}
