/*
 * Drives the fake store's scripted faults and checks what the client receives for each one. A
 * fault is queued on the store, applies to exactly one following request, and is used up. Queued
 * faults apply in the order they were queued. A hold fault keeps a request open until the test
 * releases it by name, which lets the test look at the store while the request is in flight. An
 * unknown fault key is refused at the control endpoint.
 */
#include "FakeStore.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const QString ShopNameQuery = QStringLiteral("{ shop { id name } }");

class FakeStoreFaultTest : public FakeStoreTest
{
protected:
    // True for an ordinary successful shop answer: status 200, a shop object and no errors.
    static bool isNormalAnswer(const TestHttpReply& AReply)
    {
        return AReply.status == 200 && AReply.json()["data"]["shop"].isObject()
            && !AReply.json().contains("errors");
    }
};

TEST_F(FakeStoreFaultTest, AppliesEachScriptedFaultToOneRequest)
{
    struct Case
    {
        const char* name;
        QJsonObject fault;
        // Each fault's effect has a different shape, so each case carries its own checks.
        std::function<void(const TestHttpReply&)> check;
    };
    const Case cases[] = {
        {"status with body", FakeFault::status(503, R"({"errors":"Service Unavailable"})"),
         [](const TestHttpReply& AReply) {
             EXPECT_EQ(AReply.status, 503);
             EXPECT_EQ(AReply.body, R"({"errors":"Service Unavailable"})");
         }},
        {"non-JSON 200", FakeFault::nonJson("<html>Bad Gateway</html>"),
         [](const TestHttpReply& AReply) {
             EXPECT_EQ(AReply.status, 200);
             EXPECT_EQ(AReply.body, "<html>Bad Gateway</html>");
             EXPECT_TRUE(AReply.header("content-type").startsWith("text/html"));
         }},
        {"errors with data", FakeFault::errorsWithData("Internal error"),
         [](const TestHttpReply& AReply) {
             EXPECT_EQ(AReply.status, 200);
             EXPECT_EQ(AReply.json()["errors"][0]["message"].toString(), "Internal error");
             EXPECT_EQ(AReply.json()["data"]["shop"]["id"].toString(), "gid://shopify/Shop/55001");
         }},
        {"null node", FakeFault::nullNode("shop"),
         [](const TestHttpReply& AReply) {
             EXPECT_TRUE(AReply.body.startsWith(R"({"data":{"shop":null},"extensions":)"))
                 << AReply.body.constData();
         }},
        {"missing node", FakeFault::missingNode("shop"),
         [](const TestHttpReply& AReply) {
             EXPECT_TRUE(AReply.body.startsWith(R"({"data":{},"extensions":)"))
                 << AReply.body.constData();
         }},
        {"dropped connection", FakeFault::drop(),
         [](const TestHttpReply& AReply) {
             EXPECT_EQ(AReply.status, 0);
             EXPECT_FALSE(AReply.error.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().queueFault(c.fault);
        c.check(store().postGraphQL(ShopNameQuery));
        // The next request must be normal, which shows that each fault is used up by one request.
        EXPECT_TRUE(isNormalAnswer(store().postGraphQL(ShopNameQuery)));
    }
}

// Faults queued in a row hit successive requests in queue order. nullNode matches the key "s", the
// alias of the second query, rather than the field name.
TEST_F(FakeStoreFaultTest, AppliesQueuedFaultsInOrder)
{
    store().queueFault(FakeFault::status(500));
    store().queueFault(FakeFault::nullNode("s"));
    EXPECT_EQ(store().postGraphQL(ShopNameQuery).status, 500);
    EXPECT_TRUE(
        store().postGraphQL("{ s: shop { id } }").body.startsWith(R"({"data":{"s":null},)"));
    EXPECT_TRUE(isNormalAnswer(store().postGraphQL(ShopNameQuery)));
}

TEST_F(FakeStoreFaultTest, DelaysAnAnswer)
{
    store().queueFault(FakeFault::delay(300));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(isNormalAnswer(store().postGraphQL(ShopNameQuery)));
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_F(FakeStoreFaultTest, HoldsARequestUntilTheTestReleasesIt)
{
    // A hold can carry a status, so once it is released the held request is answered with 502.
    QJsonObject fault = FakeFault::hold("first");
    fault.insert("status", 502);
    store().queueFault(fault);

    TestHttpReply reply;
    // postGraphQL blocks while the request is held, so it runs on its own thread while this thread
    // waits, reads the log and releases it.
    std::thread client([&] { reply = store().postGraphQL(ShopNameQuery); });
    const bool held = store().waitForHold("first");
    const QList<QJsonObject> log = store().requestLog();
    const int released = store().release("first");
    // The join comes before any ASSERT, because an ASSERT that returns early while the thread is
    // still joinable would end the process.
    client.join();

    ASSERT_TRUE(held);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0]["status"].isNull()) << "the held request has no answer yet";
    EXPECT_EQ(released, 1);
    EXPECT_EQ(reply.status, 502);
    // The hold has already been released, so releasing it again frees nothing.
    EXPECT_EQ(store().release("first"), 0);
}

TEST_F(FakeStoreFaultTest, RefusesAFaultItDoesNotKnow)
{
    // Posts a fault with the misspelled key "stauts" to the control endpoint. The store must name
    // that key in its 400 answer and queue nothing, as the final normal answer shows.
    const TestHttpReply reply = testHttpRequest(
        "POST", QStringLiteral("http://127.0.0.1:%1/__control/faults").arg(store().port()),
        R"({"stauts":500})");
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.body.contains("stauts")) << reply.body.constData();
    EXPECT_TRUE(isNormalAnswer(store().postGraphQL(ShopNameQuery)));
}

} // namespace
