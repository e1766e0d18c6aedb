/*
 * Tests for the product and collection image cache tasks, run against the fake store. Each test
 * hands ids to a task and runs it to the end with RunToEnd. It then checks the store's request log
 * (the id batches, the query text, the throttled flags) and the image rows in the cache. The
 * fixture counts every product or collection cache-task change message in FBatches, so a test can
 * tell how many batches were written. It subscribes in SetUp and unsubscribes in TearDown.
 * RunToEnd freezes the store's clock and moves it on while waiting, so that waits on the store's
 * budget pass quickly.
 */
#include "QtPrinters.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.Messaging.h"
#include "TestCacheStore.h"
#include "TestLogRecorder.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr int ImagesWaitMs = 60000;

// Builds ACount consecutive product ids from number AFirst on; for example, ProductIds(1001, 3)
// gives the ids of 1001, 1002 and 1003, in that order.
QStringList ProductIds(int AFirst, int ACount)
{
    QStringList ids;
    for (int i = 0; i < ACount; ++i)
        ids.append(FakeCatalogue::productId(AFirst + i));
    return ids;
}

// The entry's body is the posted JSON text; returns its "query" string, or an empty string when
// the body is not JSON or has no query.
QString LoggedQuery(const QJsonObject& ALogEntry)
{
    return QJsonDocument::fromJson(ALogEntry[u"body"].toString().toUtf8())[u"query"].toString();
}

// Reads the ids array from the entry's variables; an entry without variables gives an empty list.
QStringList IdsOf(const QJsonObject& ALogEntry)
{
    QStringList ids;
    for (const QJsonValue& id : ALogEntry[u"variables"][u"ids"].toArray())
        ids.append(id.toString());
    return ids;
}

// The answer of a look-up that costs more than the store allows at once.
QJsonObject MaxCostExceeded()
{
    // The fake store answers with status 200 and puts the MAX_COST_EXCEEDED error in the body, so
    // the refusal shows only in the GraphQL errors and not in the HTTP status.
    return FakeFault::status(
        200,
        R"({"errors":[{"message":"Query cost is 5300, which exceeds the single query max cost )"
        R"(limit (1000).","extensions":{"code":"MAX_COST_EXCEEDED","cost":5300,"maxCost":1000}}]})",
        "application/json");
}

class ImageCacheTaskTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // Product and collection change messages both add to the one counter, because the tests
        // run both kinds of image task.
        FProductMessages
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductCacheTaskChange>(
                [this](const TMessageProductCacheTaskChange&) { ++FBatches; });
        FCollectionMessages
            = TMessageManager::DefaultManager()
                  .SubscribeToMessage<TMessageCollectionCacheTaskChange>(
                      [this](const TMessageCollectionCacheTaskChange&) { ++FBatches; });
    }
    // Unsubscribes both handlers, because they capture this and must not run once the fixture is
    // gone.
    void TearDown() override
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageProductCacheTaskChange>(
            FProductMessages);
        TMessageManager::DefaultManager().Unsubscribe<TMessageCollectionCacheTaskChange>(
            FCollectionMessages);
    }

    // Runs the task until its worker has ended. The store's clock moves on
    // meanwhile, so that a short budget never holds the task up for long.
    TQzTaskStatus RunToEnd(TImageCacheTask& ATask)
    {
        // The clock is frozen before Start, so it moves only when the waiter moves it: by 20000 on
        // each poll.
        store().freezeClock();
        ATask.Start();
        EXPECT_TRUE(TMainThread::WaitFor(
            [&ATask] {
                store().advanceClock(20000);
                return !ATask.IsWorking();
            },
            ImagesWaitMs));
        // If the wait timed out, the EXPECT above fails and whatever status the task has is
        // returned.
        return ATask.GetStatus();
    }

    QList<QVariantList> ImageRows(const QString& AProductId)
    {
        TFDParams params;
        params.Add("id_parent").SetValue(AProductId);
        // The rowid comes first, so that comparing whole rows also shows whether a row was updated
        // in place or written anew.
        return FCache.Rows("SELECT rowid, id, position, altText, width, height, originalSrc, "
                           "transformedSrc FROM images WHERE id_parent = :id_parent "
                           "ORDER BY position",
                           params);
    }

    TTestCacheStore FCache;
    // Atomic, so that the message handlers and the test's reads touch it without a lock.
    std::atomic<int> FBatches {0};
    TMessageManager::TSubscriptionID FProductMessages = 0;
    TMessageManager::TSubscriptionID FCollectionMessages = 0;
};

} // namespace

TEST_F(ImageCacheTaskTest, EveryIdHandedInIsFetchedOnceInTheOrderGiven)
{
    const QStringList ids = ProductIds(FakeCatalogue::FirstProduct, FakeCatalogue::Products);
    TProductImagesCacheTask task;
    EXPECT_EQ(task.GetName(), "image_cache_task");
    EXPECT_EQ(task.GetGroup(), TCacheTaskGroups::Products);
    // A second "cache_ids" holding a duplicated id, a "cursor" argument and a single-string
    // "cache_ids" are all expected to leave the first list as it was, as the next line checks.
    task.SetArgs("cache_ids", ids).SetArgs("cache_ids", QStringList {ids[3], ids[3]});
    task.SetArgs("cursor", "ignored").SetArgs("cache_ids", ids.first());
    EXPECT_EQ(task.GetCacheIDs(), ids);
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);
    // The task empties its id list once every id has been handled.
    EXPECT_TRUE(task.GetCacheIDs().isEmpty());

    // No batch is asked for twice, unless the store throttled it, and the
    // batches follow the order given.
    QList<QStringList> asked;
    QStringList firstSeen;
    for (const QJsonObject& entry : store().requestLog()) {
        const QStringList batch = IdsOf(entry);
        EXPECT_LE(batch.size(), 100);
        // A throttled batch is sent again, so only answered requests take part in the duplicate
        // check.
        if (!entry[u"throttled"].toBool()) {
            EXPECT_FALSE(asked.contains(batch));
            asked.append(batch);
        }
        for (const QString& id : batch) {
            // firstSeen keeps each id at its first appearance; matching ids proves that the
            // batches walked the list in the order given.
            if (!firstSeen.contains(id))
                firstSeen.append(id);
        }
    }
    EXPECT_EQ(firstSeen, ids);

    // Every product that has images has its rows.
    store().setAvailablePoints(1000);
    int withImages = 0;
    for (const QJsonValue& edge :
         store()
             .postGraphQL("{ products(first: 250) { edges { node { featuredImage { id } } } } }")
             .json()[u"data"][u"products"][u"edges"]
             .toArray())
        withImages += edge[u"node"][u"featuredImage"].isNull() ? 0 : 1;
    EXPECT_GT(withImages, 0);
    EXPECT_EQ(FCache.Value("SELECT COUNT(DISTINCT id_parent) FROM images").toInt(), withImages);
    // Product 1001 has 15 images.
    EXPECT_EQ(ImageRows(FakeCatalogue::productId(1001)).size(), 15);
}

TEST_F(ImageCacheTaskTest, ImagesGetTheirPositionsAndAreUpdatedInPlace)
{
    const QString product = FakeCatalogue::productId(1004);
    const QJsonArray images
        = store()
              .postGraphQL(
                  QStringLiteral(
                      "{ product(id: \"%1\") { images(first: 50) { edges { node { id altText "
                      "width height originalSrc transformedSrc(maxWidth: 300, maxHeight: 300) } "
                      "} } } }")
                      .arg(product))
              .json()[u"data"][u"product"][u"images"][u"edges"]
              .toArray();
    ASSERT_EQ(images.size(), 3);

    TProductImagesCacheTask first;
    first.SetArgs("cache_ids", QStringList {product});
    ASSERT_EQ(RunToEnd(first), TQzTaskStatus::Complete);
    // The test's own look-up came first.
    const QList<QJsonObject> log = store().requestLog();
    // Two entries: the test's look-up, then the task's single batch for its one id.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(LoggedQuery(log[1]),
              "query getProductByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...ProductImages } }\n"
              "fragment ProductImages on Product { id images(first: 50) { edges { node { id "
              "altText width height originalSrc transformedSrc(maxWidth: 300, maxHeight: 300) } "
              "} } }");
    // The ids go as GraphQL variables, not inline in the query.
    EXPECT_EQ(log[1][u"variables"].toObject(), QJsonObject({{"ids", QJsonArray {product}}}));

    const QList<QVariantList> rows = ImageRows(product);
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject image = images[i][u"node"].toObject();
        // mid(1) drops the rowid; positions are 1-based and follow the store's image order, so
        // image i gets position i + 1.
        EXPECT_EQ(
            rows[i].mid(1),
            QVariantList({image[u"id"].toString(), i + 1, image[u"altText"].toString(),
                          image[u"width"].toInt(), image[u"height"].toInt(),
                          image[u"originalSrc"].toString(), image[u"transformedSrc"].toString()}));
    }
    EXPECT_EQ(FBatches.load(), 1);

    // Spoils every row; the second run must restore the values and keep the same rowids, because
    // whole rows, rowid included, are compared.
    FCache.Exec("UPDATE images SET position = 9, altText = 'stale', originalSrc = 'stale'");
    TProductImagesCacheTask second;
    second.SetArgs("cache_ids", QStringList {product});
    ASSERT_EQ(RunToEnd(second), TQzTaskStatus::Complete);
    EXPECT_EQ(ImageRows(product), rows);
}

TEST_F(ImageCacheTaskTest, IdsAddedWhileABatchIsInFlightAreFetchedInALaterBatch)
{
    // The hold keeps the first request unanswered until release(), so ids can be added while that
    // batch is in flight.
    store().queueFault(FakeFault::hold("first batch"));
    TProductImagesCacheTask task;
    task.SetArgs("cache_ids", ProductIds(1001, 5));
    task.Start();
    ASSERT_TRUE(store().waitForHold("first batch"));

    // One of the batch in flight again, two new ones, one of them twice.
    EXPECT_TRUE(task.AddCacheIDs({FakeCatalogue::productId(1003), FakeCatalogue::productId(1006),
                                  FakeCatalogue::productId(1007), FakeCatalogue::productId(1006)}));
    // Duplicates are dropped and the order of first arrival is kept: 1001 to 1005 from before,
    // then 1006 and 1007.
    EXPECT_EQ(task.GetCacheIDs(), ProductIds(1001, 7));
    store().release();
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(IdsOf(log[0]), ProductIds(1001, 5));
    // 1003 was in the batch in flight, so only 1006 and 1007 make up the second batch.
    EXPECT_EQ(IdsOf(log[1]), ProductIds(1006, 2));
    EXPECT_EQ(FBatches.load(), 2);
    // Ids handed to a task that has completed are refused.
    EXPECT_FALSE(task.AddCacheIDs({FakeCatalogue::productId(1008)}));
    EXPECT_TRUE(task.GetCacheIDs().isEmpty());
}

TEST_F(ImageCacheTaskTest, ABatchTheStoreFindsTooCostlyIsHalvedDownToOneId)
{
    // Batches small enough for the store's limit, so that only the scripted
    // refusals refuse them.
    const auto batchesAsked = [] {
        QList<QStringList> batches;
        for (const QJsonObject& entry : store().requestLog()) {
            if (!entry[u"throttled"].toBool())
                batches.append(IdsOf(entry));
        }
        return batches;
    };
    {
        SCOPED_TRACE("halved once");
        // One scripted refusal of the ten-id batch: the task halves it to ids 0 to 4 and 5 to 9.
        // It keeps the batch size of 5, and halving counts as no retry.
        store().queueFault(MaxCostExceeded());
        const QStringList ids = ProductIds(1001, 10);
        TProductImagesCacheTask task;
        task.SetArgs("cache_ids", ids);
        ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);
        EXPECT_EQ(batchesAsked(), QList<QStringList>({ids, ids.mid(0, 5), ids.mid(5)}));
        EXPECT_EQ(task.GetBatchSize(), 5);
        EXPECT_EQ(task.GetRetryCount(), 0);
        EXPECT_EQ(FBatches.load(), 2);
        // 8 of the 10 products have image rows.
        EXPECT_EQ(FCache.Value("SELECT COUNT(DISTINCT id_parent) FROM images").toInt(), 8);
    }
    {
        SCOPED_TRACE("refused with one id");
        // Clears the log and the queued faults from the first scope; FBatches is not reset.
        store().reset();
        for (int i = 0; i < 4; ++i)
            store().queueFault(MaxCostExceeded());
        const QStringList ids = ProductIds(1001, 2);
        TProductImagesCacheTask task;
        task.SetArgs("cache_ids", ids);
        ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Error);
        // Four refusals with two ids: the pair is halved once, and at one id the task can only ask
        // again. After the third refusal at one id it ends with Error and a retry count of 3.
        EXPECT_EQ(batchesAsked(),
                  QList<QStringList>({ids, ids.mid(0, 1), ids.mid(0, 1), ids.mid(0, 1)}));
        EXPECT_EQ(task.GetRetryCount(), 3);
    }
}

TEST_F(ImageCacheTaskTest, AProductWhoseRowsCannotBeWrittenIsLoggedAndCountsAsDone)
{
    // The trigger aborts inserts for product 1001 only, so the other three products still get
    // their rows.
    FCache.Exec("CREATE TRIGGER refuse_1001 BEFORE INSERT ON images "
                "WHEN NEW.id_parent = 'gid://shopify/Product/1001' "
                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const std::shared_ptr<TTestLogRecorder> recorder = TTestLogRecorder::Shared();
    // Drops whatever was logged before, so only this run's exceptions are counted.
    recorder->Take();

    TProductImagesCacheTask task;
    task.SetArgs("cache_ids", ProductIds(1001, 4));
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);
    // The refused product still counts as handled: the status is Complete and the id list is
    // empty.
    EXPECT_TRUE(task.GetCacheIDs().isEmpty());
    EXPECT_TRUE(ImageRows(FakeCatalogue::productId(1001)).isEmpty());
    EXPECT_EQ(ImageRows(FakeCatalogue::productId(1003)).size(), 2);
    const QStringList exceptions = recorder->TakeLevel(TTestLogRecorder::Exception);
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_TRUE(exceptions[0].contains("refused by the test"));
    EXPECT_TRUE(exceptions[0].endsWith("(in TProductImagesCacheTask.DoUpdateCacheData)"));
}

TEST_F(ImageCacheTaskTest, ACollectionWithoutAnImageWritesNothingAndIsDone)
{
    // Collection 5004 has no image, 5001 has one.
    TCollectionImagesCacheTask task;
    EXPECT_EQ(task.GetName(), "image_collections_cache_task");
    EXPECT_EQ(task.GetGroup(), TCacheTaskGroups::Collections);
    task.SetArgs(
        "cache_ids",
        QStringList {FakeCatalogue::collectionId(5004), FakeCatalogue::collectionId(5001)});
    ASSERT_EQ(RunToEnd(task), TQzTaskStatus::Complete);
    EXPECT_TRUE(task.GetCacheIDs().isEmpty());
    // One batch message, even though one of the two collections writes no row.
    EXPECT_EQ(FBatches.load(), 1);

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(LoggedQuery(log[0]),
              "query getNodeByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...NodeImage } }\n"
              "fragment NodeImage on Collection { id image { id altText width height "
              "originalSrc transformedSrc(maxWidth: 300, maxHeight: 300) } }");
    // Only collection 5001 gets a row in collection_image.
    const QList<QVariantList> rows
        = FCache.Rows("SELECT id, id_parent, width, height, originalSrc FROM collection_image");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), FakeCatalogue::gid("CollectionImage", 900001));
    EXPECT_EQ(rows[0][1].toString(), FakeCatalogue::collectionId(5001));
    EXPECT_EQ(rows[0][2].toInt(), 600);
    EXPECT_EQ(rows[0][3].toInt(), 400);
    EXPECT_TRUE(rows[0][4].toString().contains("/cdn/shop/collections/c5001.png"));
}
