/*
 * Tests the fake store's query-cost throttling, where every answer reports its cost and a bucket
 * of up to 1000 points that refills at 50 a second. The fixture freezes the store's clock, so
 * points come back only when a test advances it. The helpers read the cost block, the points left
 * and the throttled error shape out of a reply's JSON. The tests cover draining and refilling,
 * throttling on demand, answers without extensions, and a query costing more than the bucket
 * holds.
 */
#include "FakeStore.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// Costs 2: the shop object and its list of domains.
const QString ShopQuery = QStringLiteral("{ shop { id domains { host } } }");

class FakeStoreThrottleTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // Without the frozen clock, wall time between requests would add points and the exact
        // counts below would drift.
        store().freezeClock();
    }

    static QJsonValue costOf(const TestHttpReply& AReply)
    {
        return AReply.json()["extensions"]["cost"];
    }

    static int availableAfter(const TestHttpReply& AReply)
    {
        // A missing field gives -1, so it cannot pass for a real count such as 0 or 1.
        return costOf(AReply)["throttleStatus"]["currentlyAvailable"].toInt(-1);
    }

    static bool isThrottled(const TestHttpReply& AReply)
    {
        const QJsonObject answer = AReply.json();
        return answer["errors"][0]["message"].toString() == "Throttled"
            && answer["errors"][0]["extensions"]["code"].toString() == "THROTTLED"
            && !answer.contains("data");
    }
};

TEST_F(FakeStoreThrottleTest, ReportsCostAndTheBucketInEveryAnswer)
{
    const TestHttpReply reply = store().postGraphQL(ShopQuery);
    ASSERT_EQ(reply.status, 200);
    // Matching the raw tail pins the key order and the number forms: the bucket and rate are
    // written as doubles, the points left as an integer, 1000 - 2 = 998.
    EXPECT_TRUE(
        reply.body.endsWith(R"("extensions":{"cost":{"requestedQueryCost":2,"actualQueryCost":2,)"
                            R"("throttleStatus":{"maximumAvailable":1000.0,)"
                            R"("currentlyAvailable":998,"restoreRate":50.0}}}})"))
        << reply.body.constData();
}

TEST_F(FakeStoreThrottleTest, DrainsRefillsOnTheTestClockAndThrottles)
{
    store().setAvailablePoints(5);
    EXPECT_EQ(availableAfter(store().postGraphQL(ShopQuery)), 3);
    EXPECT_EQ(availableAfter(store().postGraphQL(ShopQuery)), 1);

    // One point left cannot pay for 2: the request is refused, nothing is charged, and the actual
    // cost is null.
    const TestHttpReply throttled = store().postGraphQL(ShopQuery);
    ASSERT_EQ(throttled.status, 200);
    EXPECT_TRUE(isThrottled(throttled)) << throttled.body.constData();
    EXPECT_TRUE(throttled.body.contains(R"("requestedQueryCost":2,"actualQueryCost":null,)"));
    EXPECT_EQ(availableAfter(throttled), 1);

    // Real time passes, the frozen clock does not: still throttled.
    EXPECT_TRUE(isThrottled(store().postGraphQL(ShopQuery)));

    store().advanceClock(1000); // 50 points a second
    // 1 + 50 a second × 1 s = 51; the next query then leaves 51 - 2 = 49.
    EXPECT_EQ(store().throttleStatus()["currentlyAvailable"].toInt(), 51);
    EXPECT_EQ(availableAfter(store().postGraphQL(ShopQuery)), 49);

    store().advanceClock(600000); // the bucket holds 1000 at most
    // 49 + 50 × 600 would pass the cap, so the bucket stops at 1000 and the query leaves 998.
    EXPECT_EQ(availableAfter(store().postGraphQL(ShopQuery)), 998);
}

TEST_F(FakeStoreThrottleTest, ThrottlesTheNextRequestsOnDemand)
{
    // Forced throttles charge nothing: the third request still spends from a full bucket.
    store().throttleNext(2);
    EXPECT_TRUE(isThrottled(store().postGraphQL(ShopQuery)));
    EXPECT_TRUE(isThrottled(store().postGraphQL(ShopQuery)));
    const TestHttpReply reply = store().postGraphQL(ShopQuery);
    EXPECT_TRUE(reply.json()["data"]["shop"].isObject());
    EXPECT_EQ(availableAfter(reply), 998);
}

TEST_F(FakeStoreThrottleTest, LeavesExtensionsOutOnDemand)
{
    store().setOmitExtensions(true);
    const TestHttpReply reply = store().postGraphQL(ShopQuery);
    EXPECT_TRUE(reply.json()["data"]["shop"].isObject());
    EXPECT_FALSE(reply.json().contains("extensions")) << reply.body.constData();

    store().throttleNext(1);
    const TestHttpReply throttled = store().postGraphQL(ShopQuery);
    EXPECT_TRUE(isThrottled(throttled));
    EXPECT_FALSE(throttled.json().contains("extensions"));
}

TEST_F(FakeStoreThrottleTest, RefusesAQueryCostingMoreThanTheBucketHolds)
{
    QString query = QStringLiteral("{");
    // 501 aliases at 2 each cost 1002 > 1000, so the query is refused before any charge and the
    // bucket stays at 1000.
    for (int i = 0; i < 501; ++i)
        query += QStringLiteral(" s%1: shop { domains { id } }").arg(i);
    query += QStringLiteral(" }");

    const TestHttpReply reply = store().postGraphQL(query);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject answer = reply.json();
    EXPECT_FALSE(answer.contains("data"));
    EXPECT_EQ(answer["errors"][0]["extensions"]["code"].toString(), "MAX_COST_EXCEEDED");
    EXPECT_TRUE(answer["errors"][0]["message"].toString().startsWith("Query cost is 1002,"));
    EXPECT_EQ(availableAfter(reply), 1000);
}

} // namespace
