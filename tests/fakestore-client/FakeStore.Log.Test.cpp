/*
 * Checks the store's request log, both in memory and as the file a separately started store
 * writes. Every request is logged in order with a sequence number: GraphQL posts, file requests,
 * refused requests and dropped ones. GraphQL posts also record the operation type, operation name,
 * root fields and variables parsed from the body. reset empties the log and restarts numbering. A
 * store built from Options reads its own fixture and reports why it failed to start.
 */
#include "FakeStore.h"

#include "TestTempDir.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

class FakeStoreLogTest : public FakeStoreTest
{
};

TEST_F(FakeStoreLogTest, RecordsEveryRequestWithItsOperation)
{
    // Two root fields with the same name, one aliased, so the log must list field names rather
    // than aliases.
    const QString query
        = QStringLiteral("query ShopInfo($n: Int) { shop { id } s: shop { name } }");
    store().postGraphQL(query, {{"n", 3}});
    // The non-ASCII character in the comment makes bodyAscii false for this entry.
    store().postGraphQL(QStringLiteral("{ shop { id } } # café"));
    testHttpRequest("GET", store().cdnUrl("a.png"));

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 3);

    const QJsonObject& named = log[0];
    EXPECT_EQ(named["seq"].toInt(), 1);
    EXPECT_EQ(named["method"].toString(), "POST");
    EXPECT_EQ(named["path"].toString(), "/admin/api/2022-07/graphql.json");
    // Header names are logged in lower case.
    EXPECT_EQ(named["headers"]["x-shopify-access-token"].toString(), store().token());
    EXPECT_EQ(named["headers"]["content-type"].toString(), "application/json");
    EXPECT_EQ(
        QJsonDocument::fromJson(named["body"].toString().toUtf8()).object()["query"].toString(),
        query);
    EXPECT_TRUE(named["bodyAscii"].toBool());
    EXPECT_EQ(named["variables"].toObject(), (QJsonObject {{"n", 3}}));
    EXPECT_EQ(named["operationType"].toString(), "query");
    EXPECT_EQ(named["operationName"].toString(), "ShopInfo");
    EXPECT_EQ(named["rootFields"].toArray(), (QJsonArray {"shop", "shop"}));
    EXPECT_EQ(named["status"].toInt(), 200);
    EXPECT_FALSE(named["receivedAt"].toString().isEmpty());
    EXPECT_FALSE(named["finishedAt"].toString().isEmpty());

    const QJsonObject& anonymous = log[1];
    EXPECT_EQ(anonymous["seq"].toInt(), 2);
    EXPECT_FALSE(anonymous["bodyAscii"].toBool());
    EXPECT_TRUE(anonymous["body"].toString().contains(QStringLiteral("café")));
    // A request sent without variables has no variables key at all, not an empty object.
    EXPECT_FALSE(anonymous.contains("variables"));
    EXPECT_TRUE(anonymous["operationName"].isNull());

    const QJsonObject& file = log[2];
    EXPECT_EQ(file["method"].toString(), "GET");
    EXPECT_EQ(file["path"].toString(), "/cdn/a.png");
    EXPECT_EQ(file["status"].toInt(), 200);

    // After reset the log is empty and the next request is numbered 1 again.
    store().reset();
    EXPECT_TRUE(store().requestLog().isEmpty());
    store().postGraphQL(QStringLiteral("{ shop { id } }"));
    EXPECT_EQ(store().requestLog().value(0)["seq"].toInt(), 1);
}

TEST_F(FakeStoreLogTest, RecordsRefusedAndDroppedRequests)
{
    testHttpRequest("POST", store().apiUrl(), R"({"query":"{ shop { id } }"})",
                    {"X-Shopify-Access-Token: wrong"});
    store().queueFault(FakeFault::drop());
    // The dropped request is still parsed and logged with its operation, but it has a null status
    // and dropped set.
    store().postGraphQL(QStringLiteral("mutation { nothing }"));

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0]["status"].toInt(), 401);
    EXPECT_EQ(log[0]["headers"]["x-shopify-access-token"].toString(), "wrong");
    EXPECT_TRUE(log[1]["status"].isNull());
    EXPECT_TRUE(log[1]["dropped"].toBool());
    EXPECT_EQ(log[1]["operationType"].toString(), "mutation");
    EXPECT_EQ(log[1]["rootFields"].toArray(), (QJsonArray {"nothing"}));
}

TEST(FakeStoreProcessTest, StartsWithAFixtureAndWritesItsLogFile)
{
    TestTempDir dir;
    // The {{store}} placeholders are filled with the store name, keeping its case, as the url
    // check below shows.
    const QString fixture = dir.write("fixture.json", R"({"shop": {
        "id": "gid://shopify/Shop/9", "name": "Fixture Shop", "email": "me@{{store}}.example.com",
        "url": "https://{{store}}.example.com", "currencyCode": "CHF", "domains": []}})");
    FakeStore::Options options;
    options.storeName = QStringLiteral("Other-Store");
    options.token = QStringLiteral("other-token");
    options.fixtureFile = fixture;
    options.logFile = dir.filePath("requests.jsonl");
    FakeStore store(options);
    ASSERT_TRUE(store.isRunning()) << store.startError().toStdString();

    const TestHttpReply reply
        = store.postGraphQL(QStringLiteral("{ shop { name url domains { id } } }"));
    EXPECT_EQ(reply.json()["data"]["shop"].toObject(),
              (QJsonObject {{"name", "Fixture Shop"},
                            {"url", "https://Other-Store.example.com"},
                            {"domains", QJsonArray {}}}));

    const QList<QByteArray> lines = dir.read("requests.jsonl").split('\n');
    // The log file holds one JSON object per line, so splitting one entry gives the line plus an
    // empty piece after the final line break.
    ASSERT_EQ(lines.size(), 2); // one entry and the final line break
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object(), store.requestLog().value(0));
}

TEST(FakeStoreProcessTest, ReportsAStoreThatCannotStart)
{
    FakeStore::Options options;
    options.fixtureFile = QStringLiteral("/nonexistent/fixture.json");
    FakeStore store(options);
    EXPECT_FALSE(store.isRunning());
    // A fixture path that does not exist keeps the store from running, and startError reports that
    // the process exited.
    EXPECT_TRUE(store.startError().contains("exited")) << store.startError().toStdString();
}

} // namespace
