/*
 * Tests the collection cache task against a fake store and a test cache database. Each test starts
 * the task and waits until its worker stops. It then checks the GraphQL request sent, the rows
 * written to the collections table, the count messages, and the count-range events. SetUp
 * subscribes to count-change messages and installs a count-range event sender, and both record
 * under one mutex. The test thread reads them back through Counts and Events under that same
 * mutex. TearDown removes both hooks so that nothing later appends to a freed fixture.
 */
#include "QtPrinters.h"
#include "Shopify.CacheTask.Collections.h"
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

// Upper bound for RunToEnd's wait, in milliseconds; if the task is still working then, the
// expectation fails and the status at that moment is returned.
constexpr int CollectionsWaitMs = 60000;

class CollectionCacheTaskTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // The subscription id is kept so that TearDown can unsubscribe; otherwise the message
        // manager would go on calling a lambda that captures a destroyed fixture.
        FSubscription
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageCollectionCountChange>(
                [this](const TMessageCollectionCountChange& AMessage) {
                    const std::lock_guard lock(FLock);
                    FCounts.append(AMessage.Value());
                });
        // Set through the class, so it applies to every paged task until TearDown clears it with
        // nullptr; each event is kept as "name: value", for example "Collections in shop: 60".
        TPagedCacheTask::SetCountRangeEventSender([this](const QString& AName, int AValue) {
            const std::lock_guard lock(FLock);
            FEvents.append(QStringLiteral("%1: %2").arg(AName).arg(AValue));
        });
    }
    void TearDown() override
    {
        TPagedCacheTask::SetCountRangeEventSender(nullptr);
        TMessageManager::DefaultManager().Unsubscribe<TMessageCollectionCountChange>(FSubscription);
    }

    // Returns whatever status the task ends with, so callers can assert Complete or Error.
    TQzTaskStatus RunToEnd()
    {
        FTask.Start();
        EXPECT_TRUE(TMainThread::WaitFor([this] { return !FTask.IsWorking(); }, CollectionsWaitMs));
        return FTask.GetStatus();
    }
    QList<int> Counts()
    {
        const std::lock_guard lock(FLock);
        return FCounts;
    }
    QStringList Events()
    {
        const std::lock_guard lock(FLock);
        return FEvents;
    }
    // The id is bound as a parameter, but AColumns is spliced into the SQL text, so callers pass
    // only column lists. A missing row gives an empty list, which makes the comparison fail
    // visibly instead of indexing past the end.
    QVariantList Row(int ANumber, const QString& AColumns)
    {
        TFDParams params;
        params.Add("id").SetValue(FakeCatalogue::collectionId(ANumber));
        const QList<QVariantList> rows
            = FCache.Rows("SELECT " + AColumns + " FROM collections WHERE id = :id", params);
        return rows.isEmpty() ? QVariantList() : rows.first();
    }

    TTestCacheStore FCache;
    TCollectionCacheTask FTask;
    std::mutex FLock;
    QList<int> FCounts;
    QStringList FEvents;
    TMessageManager::TSubscriptionID FSubscription = 0;
};

} // namespace

TEST_F(CollectionCacheTaskTest, StoresHandPickedAndRuleBasedCollections)
{
    EXPECT_EQ(FTask.GetName(), "collection_cache_task");
    EXPECT_EQ(FTask.GetGroup(), TCacheTaskGroups::Collections);
    ASSERT_EQ(RunToEnd(), TQzTaskStatus::Complete);

    const QList<QJsonObject> log = store().requestLog();
    // All 60 collections fit in the first page of 100, so no second request follows.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(log[0][u"body"].toString().toUtf8()).object(),
              QJsonObject({{"query",
                            "{ collections(first: 100) { pageInfo { hasNextPage hasPreviousPage } "
                            "edges { cursor node { id handle title description descriptionHtml "
                            "seo { title description } ruleSet { appliedDisjunctively rules { "
                            "column relation condition } } productsCount sortOrder updatedAt } } "
                            "} }"}}));
    EXPECT_EQ(Counts(), QList<int>({60}));
    EXPECT_EQ(Events(), QStringList {"Collections in shop: 60"});

    // typeof checks that ruleSet is stored as text even for a hand-picked collection, whose
    // ruleSet is an empty string and whose isCustom is 1.
    const QString columns = "isCustom, ruleSet, typeof(ruleSet), sortOrder";
    EXPECT_EQ(Row(5001, columns), QVariantList({1, "", "text", "MANUAL"}));
    EXPECT_EQ(Row(5059, columns),
              QVariantList({0,
                            R"({"appliedDisjunctively":true,"rules":[)"
                            R"({"column":"TAG","relation":"EQUALS","condition":"sale"},)"
                            R"({"column":"TAG","relation":"EQUALS","condition":"limited"}]})",
                            "text", "BEST_SELLING"}));
    EXPECT_EQ(Row(5060, columns),
              QVariantList({0,
                            R"({"appliedDisjunctively":false,"rules":[)"
                            R"({"column":"TYPE","relation":"EQUALS","condition":"Crate"},)"
                            R"({"column":"VARIANT_PRICE","relation":"GREATER_THAN",)"
                            R"("condition":"50"}]})",
                            "text", "ALPHA_ASC"}));

    // The other columns as the store gives them.
    const QJsonArray edges = store()
                                 .postGraphQL("{ collections(first: 100) { edges { node { id "
                                              "title description descriptionHtml handle seo { "
                                              "title description } productsCount updatedAt } } } }")
                                 .json()[u"data"][u"collections"][u"edges"]
                                 .toArray();
    ASSERT_EQ(edges.size(), 60);
    for (const QJsonValue& edge : edges) {
        const QJsonObject node = edge[u"node"].toObject();
        SCOPED_TRACE(node[u"id"].toString().toStdString());
        // The last path segment of the id gives the number Row takes; updatedAt is compared as
        // local time with milliseconds, the form the cache holds it in.
        EXPECT_EQ(
            Row(node[u"id"].toString().section('/', -1).toInt(),
                "title, description, descriptionHtml, handle, seo_title, seo_description, "
                "productsCount, updatedAt"),
            QVariantList({node[u"title"].toString(), node[u"description"].toString(),
                          node[u"descriptionHtml"].toString(), node[u"handle"].toString(),
                          node[u"seo"][u"title"].toString(),
                          node[u"seo"][u"description"].toString(), node[u"productsCount"].toInt(),
                          QDateTime::fromString(node[u"updatedAt"].toString(), Qt::ISODate)
                              .toLocalTime()
                              .toString("yyyy-MM-dd HH:mm:ss.zzz")}));
    }
}

TEST_F(CollectionCacheTaskTest, ACollectionThatCannotBeWrittenEndsThePageAndTheTask)
{
    // The trigger aborts only the insert of collection 5010, so writing fails partway through the
    // first page.
    FCache.Exec("CREATE TRIGGER refuse_5010 BEFORE INSERT ON collections "
                "WHEN NEW.id = 'gid://shopify/Collection/5010' "
                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const std::shared_ptr<TTestLogRecorder> recorder = TTestLogRecorder::Shared();
    recorder->Take();

    EXPECT_EQ(RunToEnd(), TQzTaskStatus::Error);
    // The rows before it are committed and counted.
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM collections").toInt(), 9);
    EXPECT_EQ(FCache.Value("SELECT MAX(id) FROM collections").toString(),
              FakeCatalogue::collectionId(5009));
    // The count message still reports the 9 stored rows, while a failed run sends no count-range
    // event.
    EXPECT_EQ(Counts(), QList<int>({9}));
    EXPECT_TRUE(Events().isEmpty());
    const QStringList exceptions = recorder->TakeLevel(TTestLogRecorder::Exception);
    ASSERT_EQ(exceptions.size(), 1);
    // The failure is logged once at exception level, carrying the trigger's message.
    EXPECT_TRUE(exceptions[0].contains("refused by the test"));
}
