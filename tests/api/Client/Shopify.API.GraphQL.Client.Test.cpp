/*
 * Runs the GraphQL connection and client against a local fake store that logs each request and can
 * be told to fail in set ways. A fixture points a shared connection at that store with the store's
 * own token. The tests cover the endpoint and headers, the exact request body, how PostQuery loads
 * one node or fills an error text, retries while throttled, size and time limits, transport
 * failures, refused tokens shared across connections, unfollowed redirects, credentials read under
 * concurrent writes, and the broadcast of available points. Faults are queued on the store before
 * the call meant to meet them, and the store's request log is the evidence of what went out. Time
 * limits live in global config, so tests that change them reset it through a scope guard.
 */
#include "FakeStore.h"
#include "Qz.Net.Curl.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.Config.h"
#include "Shopify.Messaging.h"
#include "TestHttpListener.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

namespace {

// The part of the shop the tests read.
class TTestShop : public TApiObject
{
    // With the QZ_JSON_FIELDS list below, this lets a response node be loaded into these fields;
    // FId is mapped to the JSON member "id" explicitly. PostQueryLoadsTheNodeOrReportsTheAnswer
    // checks that all three fields are filled from ShopQuery's answer.
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FId;
    QString FName;
    QString FCurrencyCode;
};

} // namespace

QZ_JSON_FIELDS(TTestShop, QZ_FIELD(FId, JSONName(QStringLiteral("id"))), QZ_FIELD(FName),
               QZ_FIELD(FCurrencyCode))

namespace {

// The request-body cases compare against literal text containing this exact query, so changing it
// changes those expectations.
const QString ShopQuery = QStringLiteral("{ shop { id name currencyCode } }");

// Collects the throttle broadcasts, with the thread each arrived in.
class TThrottleRecorder
{
public:
    struct TEntry
    {
        int Points;
        std::thread::id Thread;
    };

    // The subscription lives exactly as long as the recorder. The handler runs in whichever thread
    // broadcasts, which is why it takes the lock and records that thread's id.
    TThrottleRecorder()
        : FId(TMessageManager::DefaultManager().SubscribeToMessage<TMessageThrottleSetNewValue>(
            [this](const TMessageThrottleSetNewValue& AMessage) {
                std::lock_guard lock(FLock);
                FEntries.push_back({AMessage.Value(), std::this_thread::get_id()});
            }))
    {
    }
    ~TThrottleRecorder()
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageThrottleSetNewValue>(FId);
    }

    // Moves the entries out and leaves the list empty, so each call sees only the broadcasts since
    // the previous one.
    std::vector<TEntry> Take()
    {
        std::lock_guard lock(FLock);
        return std::exchange(FEntries, {});
    }

private:
    std::mutex FLock;
    std::vector<TEntry> FEntries;
    // Declared after FLock and FEntries, so both exist before the subscription is made in FId's
    // initializer and a broadcast arriving at once finds them ready.
    TMessageManager::TSubscriptionID FId;
};

class GraphQLClientTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // The fake store's domain is a loopback host, so the base URL uses plain http, as
        // EndpointAndHeadersFollowTheCredentials checks.
        FConnection = std::make_shared<TShopifyConnection>();
        FConnection->SetStoreDomain(store().domain());
        FConnection->SetCredentials(
            TShopifyCredentials::Create(store().storeName(), "api-key", store().token()));
    }

    // Keeps the store name and key and swaps only the token, which the tests use to provoke a 401
    // or to try a different token.
    void UseToken(const QString& AToken)
    {
        FConnection->SetCredentials(
            TShopifyCredentials::Create(store().storeName(), "api-key", AToken));
    }

    // The body of the last request the store received, as sent.
    QJsonObject LastRequest()
    {
        const QList<QJsonObject> log = store().requestLog();
        // Gives an empty object when nothing was sent, so member lookups yield undefined values
        // instead of failing.
        return log.isEmpty() ? QJsonObject() : log.last();
    }

    std::shared_ptr<TShopifyConnection> FConnection;
};

} // namespace

TEST_F(GraphQLClientTest, EndpointAndHeadersFollowTheCredentials)
{
    TShopifyConnection connection;
    // A new connection starts with the default domain, so the store name alone picks the host.
    EXPECT_EQ(connection.GetStoreDomain(), QStringLiteral("myshopify.com"));
    connection.SetCredentials(TShopifyCredentials::Create("my-store", "key", "shpat_x"));
    EXPECT_EQ(connection.GetBaseURL(),
              QStringLiteral("https://my-store.myshopify.com/admin/api/2022-07/graphql.json"));
    EXPECT_EQ(connection.GetPrivateAppsUrl(),
              QStringLiteral("https://my-store.myshopify.com/admin/apps/private"));
    EXPECT_EQ(connection.GetHeaders(),
              (TNetHeaders {{QStringLiteral("X-Shopify-Access-Token"), "shpat_x"}}));

    // Plain http only for a loopback admin host.
    EXPECT_EQ(FConnection->GetBaseURL(),
              QStringLiteral("http://%1.%2/admin/api/2022-07/graphql.json")
                  .arg(store().storeName(), store().domain()));
    // A domain that only begins with localhost is not a loopback host, so it keeps https.
    connection.SetStoreDomain(QStringLiteral("localhost.example.com"));
    EXPECT_TRUE(connection.GetBaseURL().startsWith("https://my-store.localhost.example.com/"));

    // A domain with a path or query is rejected as soon as it is set. Store names that are empty,
    // contain a path, a dot or begin with a hyphen are rejected only when the URL is built.
    EXPECT_THROW(connection.SetStoreDomain(QStringLiteral("evil.com/steal?")), EArgumentException);
    for (const char* name : {"", "evil.com/x?", "a.b", "-x"}) {
        connection.SetCredentials(TShopifyCredentials::Create(QString::fromUtf8(name), "k", "t"));
        EXPECT_THROW(connection.GetBaseURL(), EArgumentException) << name;
    }
}

TEST_F(GraphQLClientTest, BodyIsAsciiJsonWithVariablesOnlyWhenTheyParse)
{
    struct Case
    {
        const char* name;
        QString query;
        QString variables;
        QString body;
        // Holds what the store parsed from the body's variables member. Undefined means the body
        // had none, which happens when the variables text is empty, blank or not valid JSON.
        QJsonValue loggedVariables; // undefined: no "variables" member
    };
    const Case cases[] = {
        {"no variables", ShopQuery, QString(), R"({"query":"{ shop { id name currencyCode } }"})",
         QJsonValue::Undefined},
        {"empty object", ShopQuery, QStringLiteral("{}"),
         R"({"query":"{ shop { id name currencyCode } }","variables":{}})", QJsonObject()},
        {"unparsable", ShopQuery, QStringLiteral("{first: 5"),
         R"({"query":"{ shop { id name currencyCode } }"})", QJsonValue::Undefined},
        {"blank", ShopQuery, QStringLiteral("  "),
         R"({"query":"{ shop { id name currencyCode } }"})", QJsonValue::Undefined},
        {"values", QStringLiteral("query($n: String) { shop { name } }"),
         QStringLiteral(R"({"n": "Café"})"),
         R"({"query":"query($n: String) { shop { name } }","variables":{"n":"Caf\u00E9"}})",
         QJsonObject {{"n", QStringLiteral("Café")}}},
        {"members keep their order and spelling",
         QStringLiteral("query($z: Float, $a: String) { shop { name } }"),
         QStringLiteral(R"({"z": 1.50, "a": null})"),
         R"({"query":"query($z: Float, $a: String) { shop { name } }","variables":{"z":1.50,"a":null}})",
         QJsonObject {{"z", 1.5}, {"a", QJsonValue::Null}}},
        {"letter é in the document", QStringLiteral("{ shop { name } } # é\n"), QString(),
         R"({"query":"{ shop { name } } # \u00E9\u000A"})", QJsonValue::Undefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BuildRequestBody is static, so the exact bytes are checked without a request; the same
        // case is then posted to confirm the store receives those bytes.
        EXPECT_EQ(QString::fromLatin1(TShopifyConnection::BuildRequestBody(c.query, c.variables)),
                  c.body);

        TGraphQLResponse response;
        response.AfterConstruction();
        // This overload returns true for every case, including those whose variables were dropped.
        EXPECT_TRUE(FConnection->PostQuery(c.query, response, c.variables));
        const QJsonObject logged = LastRequest();
        EXPECT_EQ(logged["body"].toString(), c.body);
        EXPECT_TRUE(logged["bodyAscii"].toBool());
        EXPECT_EQ(logged["variables"], c.loggedVariables);
        EXPECT_EQ(logged["method"].toString(), QStringLiteral("POST"));
        EXPECT_EQ(logged["path"].toString(), QStringLiteral("/admin/api/2022-07/graphql.json"));
        EXPECT_EQ(logged["headers"]["content-type"].toString(), QStringLiteral("application/json"));
        EXPECT_EQ(logged["headers"]["x-shopify-access-token"].toString(), store().token());
    }
}

TEST_F(GraphQLClientTest, PostQueryLoadsTheNodeOrReportsTheAnswer)
{
    TTestShop shop;
    QString error = QStringLiteral("untouched");
    // The error text is touched only on failure, which the sentinel value proves.
    EXPECT_TRUE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    EXPECT_EQ(shop.FId, QStringLiteral("gid://shopify/Shop/55001"));
    EXPECT_EQ(shop.FName, QStringLiteral("Crateline Café"));
    EXPECT_EQ(shop.FCurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(error, QStringLiteral("untouched"));

    // A null node succeeds and leaves the object as it was.
    shop.FName = QStringLiteral("kept");
    store().queueFault(FakeFault::nullNode("shop"));
    EXPECT_TRUE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    EXPECT_EQ(shop.FName, QStringLiteral("kept"));
    EXPECT_EQ(error, QStringLiteral("untouched"));

    // GraphQL errors beside the node are not reported here.
    store().queueFault(FakeFault::errorsWithData("Internal error"));
    EXPECT_TRUE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    // The stored name returns, showing the node was still loaded despite the errors beside it.
    EXPECT_EQ(shop.FName, QStringLiteral("Crateline Café"));

    // A missing node fails with the whole answer in the error text.
    store().queueFault(FakeFault::missingNode("shop"));
    EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    // The error is a fixed prefix followed by the whole answer as JSON. The rest is parsed to show
    // that even the cost extension came along.
    ASSERT_TRUE(error.startsWith(QStringLiteral("Response error contetn: {\"data\":{},")))
        << qPrintable(error);
    const QJsonObject answer
        = QJsonDocument::fromJson(
              error.mid(QStringLiteral("Response error contetn: ").size()).toUtf8())
              .object();
    EXPECT_TRUE(answer["extensions"]["cost"].isObject()) << "the whole answer";

    // An answer holding only errors has no node either.
    error.clear();
    EXPECT_FALSE(FConnection->PostQuery("{ shop { nope } }", "shop", shop, QString(), &error));
    EXPECT_TRUE(error.contains("Field 'nope' doesn't exist on type 'Shop'")) << qPrintable(error);
    // The error pointer is optional; without it the call still fails.
    EXPECT_FALSE(FConnection->PostQuery("{ shop { nope } }", "shop", shop, QString()));

    // Any other status fails with the status and the store's message, where
    // it says more than the status text.
    UseToken(QStringLiteral("wrong-token"));
    EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    EXPECT_EQ(error,
              QStringLiteral("StatusCode: 401; StatusText: Unauthorized; [API] Invalid API "
                             "key or access token (unrecognized login or wrong password)"));
    UseToken(store().token());
    // The 503 case takes its text from the first message in the errors list. The 404 case's string
    // message matches the status text, so nothing is appended.
    const struct
    {
        QJsonObject Fault;
        QString Error;
    } statuses[] = {
        {FakeFault::status(500), "StatusCode: 500; StatusText: Internal Server Error"},
        {FakeFault::status(503, R"({"errors":[{"message":"Down"}]})"),
         "StatusCode: 503; StatusText: Service Unavailable; Down"},
        {FakeFault::status(404, R"({"errors":"Not Found"})"),
         "StatusCode: 404; StatusText: Not Found"},
    };
    for (const auto& c : statuses) {
        store().queueFault(c.Fault);
        EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
        EXPECT_EQ(error, c.Error);
    }
}

TEST_F(GraphQLClientTest, PostQueryAsksAThrottledRequestAgainWhileItsTimeLimitLasts)
{
    TTestShop shop;
    QString error;
    // One throttled answer comes before the real one. The log holding two requests, only the first
    // marked throttled, shows that PostQuery asked again by itself.
    store().throttleNext(1);
    EXPECT_TRUE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    EXPECT_EQ(shop.FName, QStringLiteral("Crateline Café"));
    QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0]["throttled"].toBool());
    EXPECT_FALSE(requests[1]["throttled"].toBool());

    // Past the time limit the throttled answer is the failure.
    TShopifyConfig::SetRequestTimeoutMs(200);
    // The request limit is global, so the guard restores it even when an assertion leaves the test
    // early.
    const auto restore = qScopeGuard([] { TShopifyConfig::Reset(); });
    store().reset();
    store().throttleNext(100);
    EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error));
    EXPECT_TRUE(error.startsWith(R"(Response error contetn: {"errors":[{"message":"Throttled")"))
        << qPrintable(error);

    // A stop of the calling thread ends the wait for the bucket.
    TShopifyConfig::Reset();
    store().reset();
    // After Reset the limit is back at its 60 s default, so only the abort can end this wait
    // within the 30 s checked below.
    store().throttleNext(100);
    QElapsedTimer elapsed;
    elapsed.start();
    // The abort scope asks to stop once 500 ms have passed. The call must end with an exception
    // marked as aborted, never with a result.
    const THTTPAbortScope stop([&elapsed] { return elapsed.elapsed() > 500; });
    try {
        FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error);
        ADD_FAILURE() << "no stop";
    } catch (const ENetHTTPClientException& E) {
        EXPECT_TRUE(E.IsAborted()) << qPrintable(E.Message());
    }
    EXPECT_LT(elapsed.elapsed(), 30000);
}

namespace {

// The peak resident size of the process in kB since the last ResetPeakRss.
qint64 PeakRssKb()
{
    // Reads the VmHWM line of the Linux process status file, whose figure is in kB. For example,
    // "VmHWM:   123456 kB" gives 123456, while a missing file or line gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool ResetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Resets the high-water mark that PeakRssKb reads, through Linux's clear_refs. If that fails,
    // measured stays false and the memory check is skipped.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

TEST_F(GraphQLClientTest, AnAnswerThatNeverEndsStopsAtItsLimitInBoundedMemory)
{
    // The store streams 256 MB, four times the 64 MB limit named in the expected message, so the
    // client has to stop reading instead of buffering it all.
    store().queueFault(FakeFault::flood(qint64(256) << 20));
    const bool measured = ResetPeakRss();
    const qint64 before = PeakRssKb();
    TTestShop shop;
    QString error;
    try {
        FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &error);
        ADD_FAILURE() << "the answer passed its limit";
    } catch (const ENetHTTPClientException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("The store's answer is larger than 64 MB"));
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers keep freed memory aside; without them the growth is the
    // answer's buffer and little more.
    if (measured) {
        // 200 * 1024 kB is 200 MB, below the 256 MB sent, so a client that kept the whole flood
        // would exceed it.
        EXPECT_LT(PeakRssKb() - before, 200 * 1024);
    }
#else
    Q_UNUSED(measured);
    Q_UNUSED(before);
#endif
}

TEST_F(GraphQLClientTest, ANonJsonAnswerRaisesAParseError)
{
    TTestShop shop;
    store().queueFault(FakeFault::nonJson());
    // A body that is not JSON throws instead of making PostQuery return false.
    EXPECT_THROW(FConnection->PostQuery(ShopQuery, "shop", shop, QString()), EJSONParseException);
}

TEST_F(GraphQLClientTest, TestConnectionReportsWhatWentWrong)
{
    struct Case
    {
        const char* name;
        QJsonObject fault; // empty: none
        QString token;
        bool result;
        QString message;
        QString shopName; // what the shop object holds afterwards
    };
    const QString token = store().token();
    const QString cafe = QStringLiteral("Crateline Café");
    const QString wrong = QStringLiteral("wrong-token");
    // TestConnection fails with a message for a refused token, a bad status, GraphQL errors or a
    // missing shop. A null shop passes and leaves the name empty.
    const Case cases[] = {
        {"answer with a shop", {}, token, true, QString(), cafe},
        {"wrong token",
         {},
         wrong,
         false,
         "StatusCode: 401; StatusText: Unauthorized; [API] Invalid API key or access token "
         "(unrecognized login or wrong password)",
         QString()},
        {"server error", FakeFault::status(503), token, false,
         "StatusCode: 503; StatusText: Service Unavailable", QString()},
        {"errors", FakeFault::errorsWithData("Internal error"), token, false,
         "Response Error Message: Internal error", QString()},
        {"no shop", FakeFault::missingNode("shop"), token, false, "Missing response data!",
         QString()},
        {"null shop", FakeFault::nullNode("shop"), token, true, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseToken(c.token);
        if (!c.fault.isEmpty())
            store().queueFault(c.fault);
        TTestShop shop;
        // The stale text shows the message is overwritten even on success, where the expected
        // message is empty.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(FConnection->TestConnection(message, &shop), c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(shop.FName, c.shopName);
    }

    // The last request came from the null-shop case; its body shows the fixed query TestConnection
    // sends.
    EXPECT_EQ(
        QJsonDocument::fromJson(LastRequest()["body"].toString().toUtf8())["query"],
        QStringLiteral("{ shop { id name email url currencyCode domains { id host url } } }"));

    UseToken(store().token());
    // The message and shop arguments are optional.
    EXPECT_TRUE(FConnection->TestConnection());
    UseToken(QStringLiteral("wrong-token"));
    EXPECT_FALSE(FConnection->TestConnection());
}

// Once the store has refused a token, to a connection test or to any other
// request, nothing else goes out with that token to that store, from any
// connection, until a connection test passes with it; another token goes
// out as ever.
TEST_F(GraphQLClientTest, ATokenTheStoreRefusedSendsNothingUntilATestPasses)
{
    TTestShop shop;
    const struct
    {
        const char* Name;
        std::function<void()> MeetRefusal;
    } cases[] = {
        {"a connection test",
         [&] {
             EXPECT_FALSE(FConnection->TestConnection());
         }},
        {"a query",
         [&] {
             EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString()));
         }},
        {"a client",
         [&] {
             const auto client = TApiClient::Create<TGraphQlClient>(FConnection);
             client->GetRequest().SetRequestBody(ShopQuery);
             client->Execute();
             EXPECT_EQ(int(client->GetResponse().GetStatusCode()), 401);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        UseToken(store().token());
        // Each case starts from a reset store and the good token, then meets one queued 401.
        store().queueFault(FakeFault::status(401));
        c.MeetRefusal();
        EXPECT_TRUE(FConnection->IsTokenRefused());
        const qsizetype sent = store().requestLog().size();
        // Exactly one request reached the store: the refused one.
        ASSERT_EQ(sent, 1);

        // A second connection with the same credentials, and a client on the connection's Pinned
        // result, must refuse to send as well.
        const auto other = std::make_shared<TShopifyConnection>();
        other->SetStoreDomain(store().domain());
        other->SetCredentials(FConnection->GetCredentials());
        const auto client = TApiClient::Create<TGraphQlClient>(FConnection->Pinned());
        client->GetRequest().SetRequestBody(ShopQuery);
        EXPECT_THROW(FConnection->PostQuery(ShopQuery, "shop", shop, QString()), ETokenRefused);
        EXPECT_THROW(other->PostQuery(ShopQuery, "shop", shop, QString()), ETokenRefused);
        EXPECT_THROW(client->Execute(), ETokenRefused);
        EXPECT_EQ(store().requestLog().size(), sent) << "nothing was sent";

        // The case name keeps each iteration's other token distinct. The store rejects it, but it
        // is sent.
        UseToken(QStringLiteral("another-token-") + c.Name);
        EXPECT_FALSE(FConnection->IsTokenRefused());
        EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString()));
        EXPECT_EQ(store().requestLog().size(), sent + 1) << "another token goes out";

        UseToken(store().token());
        // A passing test with the refused token lifts the refusal for the other connection too.
        EXPECT_TRUE(FConnection->TestConnection());
        EXPECT_FALSE(other->IsTokenRefused());
        EXPECT_TRUE(other->PostQuery(ShopQuery, "shop", shop, QString()));
        EXPECT_EQ(shop.FName, QStringLiteral("Crateline Café"));
    }
}

TEST_F(GraphQLClientTest, ClientKeepsTheWholeAnswer)
{
    const std::unique_ptr<TGraphQlClient> client = TApiClient::Create<TGraphQlClient>(FConnection);
    // Seen through the base class, the client's response is a GraphQL response.
    EXPECT_NE(dynamic_cast<TGraphQLResponse*>(&static_cast<TApiClient&>(*client).GetResponse()),
              nullptr);

    client->GetRequest().SetRequestBody(
        QStringLiteral("query($skip: Boolean!) { shop { name @skip(if: $skip) } }"));
    client->GetRequest().SetRequestVariables(QStringLiteral(R"({"skip": false})"));
    client->Execute();
    const TGraphQLResponse& response = client->GetResponse();
    EXPECT_EQ(int(response.GetStatusCode()), 200);
    EXPECT_TRUE(response.IsSuccessful());
    EXPECT_FALSE(response.HasErrors());
    ASSERT_TRUE(response.HasData());
    EXPECT_EQ((*response.GetData())["shop"]["name"].toString(), QStringLiteral("Crateline Café"));
    EXPECT_EQ(LastRequest()["variables"], (QJsonObject {{"skip", false}}));
    const TShopifyGQLResponseCost& cost = *response.GetGqlResponse().FExtensions->FCost;
    // These are the fake store's bucket size and restore rate as the answer's cost extension
    // reports them.
    EXPECT_EQ(cost.FThrottleStatus->GetMaximumAvailable(), 1000);
    EXPECT_EQ(cost.FThrottleStatus->GetRestoreRate(), 50);
    EXPECT_GT(cost.GetRequestedQueryCost(), 0);

    store().throttleNext(1);
    // The response is cleared before each reuse, so fields from the previous answer cannot satisfy
    // the checks.
    client->GetResponse().Clear();
    client->Execute();
    EXPECT_TRUE(response.IsThrottled());
    EXPECT_FALSE(response.HasData());
    EXPECT_EQ(response.GetErrorMessage(), QStringLiteral("Throttled"));
    EXPECT_EQ(response.GetGqlResponse().GetErrors().front()->FExtensions->FCode,
              QStringLiteral("THROTTLED"));
    // A throttled answer reports an actual cost of 0.
    EXPECT_EQ(response.GetGqlResponse().FExtensions->FCost->GetActualQueryCost(), 0);

    // A 401 is kept but never parsed.
    UseToken(QStringLiteral("unknown-token"));
    client->GetResponse().Clear();
    client->Execute();
    EXPECT_EQ(int(response.GetStatusCode()), 401);
    EXPECT_EQ(response.GetStatusText(), QStringLiteral("Unauthorized"));
    EXPECT_FALSE(response.HasErrors());
    EXPECT_FALSE(response.HasData());
    EXPECT_EQ(response.GetErrorMessage(), QString());
}

TEST_F(GraphQLClientTest, ARedirectIsReportedAsItsStatusAndNeverFollowed)
{
    // A second store under the same name and token would take the request,
    // and the access token with it.
    FakeStore target;
    ASSERT_TRUE(target.isRunning()) << qPrintable(target.startError());

    struct Case
    {
        int status;
        QString text;
    };
    const Case cases[] = {{301, QStringLiteral("Moved Permanently")},
                          {302, QStringLiteral("Found")},
                          {307, QStringLiteral("Temporary Redirect")},
                          {308, QStringLiteral("Permanent Redirect")}};
    const std::unique_ptr<TGraphQlClient> client = TApiClient::Create<TGraphQlClient>(FConnection);
    client->GetRequest().SetRequestBody(ShopQuery);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        store().queueFault(FakeFault::redirect(c.status, target.apiUrl()));
        client->GetResponse().Clear();
        client->Execute();
        EXPECT_EQ(int(client->GetResponse().GetStatusCode()), c.status);
        EXPECT_EQ(client->GetResponse().GetStatusText(), c.text);
        EXPECT_FALSE(client->GetResponse().HasData());

        store().queueFault(FakeFault::redirect(c.status, target.apiUrl()));
        QString message;
        EXPECT_FALSE(FConnection->TestConnection(message, nullptr));
        EXPECT_EQ(message,
                  QStringLiteral("StatusCode: %1; StatusText: %2").arg(c.status).arg(c.text));
    }
    // Two requests per status reached the first store and none reached the target, so no redirect
    // was followed.
    EXPECT_EQ(store().requestLog().size(), qsizetype(2 * std::size(cases)));
    EXPECT_TRUE(target.requestLog().isEmpty());
}

TEST_F(GraphQLClientTest, ErrorsCarryTheirLocationsPathAndCode)
{
    TGraphQLResponse response;
    response.AfterConstruction();
    ASSERT_TRUE(FConnection->PostQuery("{ shop { nope } }", response, QString()));
    ASSERT_TRUE(response.HasErrors());
    const TShopifyGQLResponseErrors& error = *response.GetGqlResponse().GetErrors().front();
    EXPECT_EQ(error.FMessage, QStringLiteral("Field 'nope' doesn't exist on type 'Shop'"));
    ASSERT_EQ(error.GetLocations().size(), 1u);
    EXPECT_EQ(error.GetLocations().front()->FLine, 1);
    EXPECT_EQ(error.GetLocations().front()->FColumn, 10);
    EXPECT_EQ(error.FExtensions->FCode, QStringLiteral("undefinedField"));
    EXPECT_EQ(error.FExtensions->FTypeName, QStringLiteral("Shop"));
    EXPECT_FALSE(response.IsThrottled());
}

TEST_F(GraphQLClientTest, TransportFailuresRaiseOneExceptionType)
{
    // Pointing the domain at ClosedPort makes each call fail to connect, as the code asserted
    // below shows.
    FConnection->SetStoreDomain(QStringLiteral("localhost:%1").arg(ClosedPort()));
    TTestShop shop;
    QString message;
    const std::unique_ptr<TGraphQlClient> client = TApiClient::Create<TGraphQlClient>(FConnection);
    client->GetRequest().SetRequestBody(ShopQuery);
    const std::function<void()> calls[] = {
        [&] { FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &message); },
        [&] { FConnection->TestConnection(message, &shop); },
        [&] { client->Execute(); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "a closed port raises";
        } catch (const ENetHTTPClientException& e) {
            EXPECT_EQ(e.CurlCode(), 7) << "CURLE_COULDNT_CONNECT";
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // The message stays empty: a transport failure throws without writing the text.
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(GraphQLClientTest, AStalledStoreFailsEachPostWithinItsTimeLimit)
{
    // Should a post not be cut, the store answers after 20 s at the latest,
    // so the test ends either way.
    constexpr int HoldMs = 20000;
    constexpr int ShortMs = 300;
    constexpr int LongMs = 120000;
    const auto restore = qScopeGuard([] { TShopifyConfig::Reset(); });
    TTestShop shop;
    QString message;
    const std::unique_ptr<TGraphQlClient> client = TApiClient::Create<TGraphQlClient>(FConnection);
    client->GetRequest().SetRequestBody(ShopQuery);
    // Each case sets the limit it must hit to 300 ms and the other to 120 s, so the failure shows
    // which limit governs which call.
    const struct
    {
        const char* Name;
        int RequestLimitMs;
        int TestLimitMs;
        std::function<void()> Call;
    } cases[] = {
        {"PostQuery", ShortMs, LongMs,
         [&] {
             FConnection->PostQuery(ShopQuery, "shop", shop, QString(), &message);
         }},
        {"client", ShortMs, LongMs,
         [&] {
             client->Execute();
         }},
        // The connection test has a limit of its own, shorter by default.
        {"TestConnection", LongMs, ShortMs,
         [&] {
             FConnection->TestConnection(message, &shop);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TShopifyConfig::SetRequestTimeoutMs(c.RequestLimitMs);
        TShopifyConfig::SetConnectionTestTimeoutMs(c.TestLimitMs);
        store().queueFault(FakeFault::hold(c.Name));
        std::atomic<bool> returned {false};
        // Frees the held answer once the call has returned, or after HoldMs if it never does, so
        // the store does not keep the request past the test.
        std::thread releaser([&returned, &c] {
            QElapsedTimer held;
            held.start();
            while (!returned && held.elapsed() < HoldMs)
                QThread::msleep(20);
            store().release(c.Name);
        });
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            c.Call();
            ADD_FAILURE() << "a stalled post raises";
        } catch (const ENetHTTPClientException& e) {
            EXPECT_EQ(e.CurlCode(), 28) << "CURLE_OPERATION_TIMEDOUT";
        }
        // A 10 s bound sits far above the 300 ms limit and far below the 120 s one.
        EXPECT_LT(elapsed.elapsed(), 10000);
        // Set only after the call returns, so the releaser keeps the answer held for the whole
        // attempt.
        returned = true;
        releaser.join();
    }
    EXPECT_EQ(TShopifyConfig::DefaultRequestTimeoutMs, 60000);
    EXPECT_EQ(TShopifyConfig::DefaultConnectionTestTimeoutMs, 15000);
}

TEST_F(GraphQLClientTest, FourThreadsPostAtOnce)
{
    constexpr int Threads = 4;
    constexpr int PostsEach = 3;
    // The latch releases all four threads together so their posts overlap.
    std::latch start(Threads);
    std::atomic_int loaded = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int post = 0; post < PostsEach; ++post) {
                TTestShop shop;
                if (FConnection->PostQuery(ShopQuery, "shop", shop, QString())
                    && shop.FName == QStringLiteral("Crateline Café"))
                    ++loaded;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(loaded, Threads * PostsEach);
    const QList<QJsonObject> log = store().requestLog();
    // Twelve log entries, each with status 200, show that every post reached the store once and
    // none was throttled or lost.
    ASSERT_EQ(log.size(), Threads * PostsEach);
    for (const QJsonObject& entry : log)
        EXPECT_EQ(entry["status"].toInt(), 200);
}

TEST_F(GraphQLClientTest, CredentialsAreReadAndReplacedWhole)
{
    const TShopifyCredentials first = TShopifyCredentials::Create("store-a", "key-a", "token-a");
    const TShopifyCredentials second = TShopifyCredentials::Create("store-b", "key-b", "token-b");
    TShopifyConnection connection;
    connection.SetCredentials(first);

    std::atomic_bool done = false;
    // The writer swaps between two whole credential sets while this thread reads. Any read that
    // mixes fields from both counts as torn.
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            connection.SetCredentials(i % 2 ? first : second);
        done = true;
    });
    int torn = 0;
    while (!done) {
        const TShopifyCredentials read = connection.GetCredentials();
        if (read != first && read != second)
            ++torn;
        // The URL and the first header's token must come from the same credentials; for example, a
        // store-a URL with token-b counts as torn.
        const TShopifyConnection::TEndpoint endpoint = connection.GetEndpoint();
        const bool isFirst = endpoint.URL.startsWith("https://store-a.")
            && endpoint.Headers.value(0).second == u"token-a";
        const bool isSecond = endpoint.URL.startsWith("https://store-b.")
            && endpoint.Headers.value(0).second == u"token-b";
        if (!isFirst && !isSecond)
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(GraphQLClientTest, EachParsedAnswerBroadcastsTheAvailablePoints)
{
    TThrottleRecorder recorder;
    // With the clock frozen the bucket does not refill, so the broadcast equals 500 minus the
    // cost; a cost of 10 would give 490.
    store().freezeClock();
    store().setAvailablePoints(500);

    const std::unique_ptr<TGraphQlClient> client = TApiClient::Create<TGraphQlClient>(FConnection);
    client->GetRequest().SetRequestBody(ShopQuery);
    client->Execute();
    const int cost
        = client->GetResponse().GetGqlResponse().FExtensions->FCost->GetActualQueryCost();
    std::vector<TThrottleRecorder::TEntry> entries = recorder.Take();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_GT(cost, 0);
    EXPECT_EQ(entries[0].Points, 500 - cost);
    EXPECT_EQ(entries[0].Thread, std::this_thread::get_id());

    // No throttle information: 0, not the figure of the answer before.
    store().setOmitExtensions(true);
    client->GetResponse().Clear();
    client->Execute();
    client->GetResponse().Clear();
    client->GetRequest().SetRequestBody(QStringLiteral("{ shop { nope } }"));
    client->Execute();
    EXPECT_TRUE(client->GetResponse().HasErrors());
    entries = recorder.Take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Points, 0);
    EXPECT_EQ(entries[1].Points, 0) << "an answer holding only errors";

    // Answers that are not 2xx move nothing.
    store().queueFault(FakeFault::status(500));
    TTestShop shop;
    EXPECT_FALSE(FConnection->PostQuery(ShopQuery, "shop", shop, QString()));
    UseToken(QStringLiteral("unknown-token"));
    EXPECT_FALSE(FConnection->TestConnection());
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(GraphQLClientTest, TheBroadcastArrivesInTheRequestingThread)
{
    TThrottleRecorder recorder;
    std::thread::id worker;
    // The post runs in a worker thread, and the join comes before Take. The recorder must
    // therefore show the worker's id, meaning the broadcast is delivered during the call and not
    // passed to the main thread.
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        TTestShop shop;
        FConnection->PostQuery(ShopQuery, "shop", shop, QString());
    });
    thread.join();
    const std::vector<TThrottleRecorder::TEntry> entries = recorder.Take();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Thread, worker);
    EXPECT_GT(entries[0].Points, 0);
}
