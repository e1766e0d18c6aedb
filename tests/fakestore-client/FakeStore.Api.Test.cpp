/*
 * Checks the fake store's GraphQL endpoint as an HTTP client sees it: which requests it refuses
 * and with what status and body, and how it answers the shop query. The tests build requests by
 * hand with testHttpRequest when a header or URL must be wrong, and use store().postGraphQL
 * otherwise. Valid answers are read as JSON, or compared as raw text where key order matters.
 * Invalid documents still get status 200, with errors and no data.
 */
#include "FakeStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// Selects every shop field and nested domain field that the fixture test below checks.
const QString FixtureShopQuery
    = QStringLiteral("{ shop { id name email url currencyCode domains { id host url } } }");

class FakeStoreApiTest : public FakeStoreTest
{
};

TEST_F(FakeStoreApiTest, AnswersOnlyTheStoresEndpointWithItsToken)
{
    // One valid minimal query shared by every refused case, so each case differs from a good
    // request in just one respect.
    const QByteArray body = R"({"query":"{ shop { id } }"})";
    const QByteArray goodToken = "X-Shopify-Access-Token: " + store().token().toUtf8();
    const QString otherStore
        = QStringLiteral("http://other-store.%1/admin/api/2022-07/graphql.json")
              .arg(store().domain());
    const QString wrongPath = QStringLiteral("http://%1.%2/admin/api/2022-07/graphql")
                                  .arg(store().storeName(), store().domain());
    const QByteArray unauthorized
        = R"json({"errors":"[API] Invalid API key or access token (unrecognized login or wrong password)"})json";

    struct Case
    {
        const char* name;
        QByteArray method;
        QString url;
        QByteArray token;
        long status;
        QByteArray body;
    };
    // Each case changes one thing from a good request: the token, the URL, the method or the body.
    // It gives the exact status and body the store must answer with.
    const Case cases[] = {
        {"wrong token", "POST", store().apiUrl(), "X-Shopify-Access-Token: wrong", 401,
         unauthorized},
        {"no token", "POST", store().apiUrl(), {}, 401, unauthorized},
        {"other version", "POST", store().apiUrl("2023-01"), goodToken, 404,
         R"({"errors":"Not Found"})"},
        {"wrong path", "POST", wrongPath, goodToken, 404, R"({"errors":"Not Found"})"},
        {"other store", "POST", otherStore, goodToken, 404, R"({"errors":"Not Found"})"},
        {"not a POST", "GET", store().apiUrl(), goodToken, 405,
         R"({"errors":"Method Not Allowed"})"},
        {"no query", "POST", store().apiUrl(), goodToken, 400,
         R"({"errors":{"query":"Required parameter missing or invalid"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> headers {"Content-Type: application/json"};
        // An empty token means the header is left out entirely, which is how the no-token case
        // differs from the wrong-token case.
        if (!c.token.isEmpty())
            headers.append(c.token);
        // The 400 case sends variables without a query, so the missing query is the only fault;
        // every other case sends the valid body.
        const TestHttpReply reply = testHttpRequest(
            c.method, c.url, c.status == 400 ? QByteArray("{\"variables\":{}}") : body, headers);
        EXPECT_EQ(reply.status, c.status) << reply.error.toStdString();
        EXPECT_EQ(reply.body, c.body);
    }

    // A control request with the good token and no Content-Type header must succeed. This shows
    // the refusals above came from the changed factor alone.
    const TestHttpReply reply = testHttpRequest("POST", store().apiUrl(), body, {goodToken});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["data"]["shop"]["id"].toString(), "gid://shopify/Shop/55001");
}

TEST_F(FakeStoreApiTest, AnswersTheShopQueryFromTheFixture)
{
    const TestHttpReply reply = store().postGraphQL(FixtureShopQuery);
    ASSERT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.header("content-type").startsWith("application/json"));
    const QJsonObject shop = reply.json()["data"]["shop"].toObject();
    EXPECT_EQ(shop["name"].toString(), QStringLiteral("Crateline Café"));
    EXPECT_EQ(shop["email"].toString(), "owner@crateline-test.example.com");
    EXPECT_EQ(shop["url"].toString(), "https://crateline-test.myshopify.com");
    EXPECT_EQ(shop["currencyCode"].toString(), "EUR");
    const QJsonArray domains = shop["domains"].toArray();
    ASSERT_EQ(domains.size(), 2);
    EXPECT_EQ(domains[0]["host"].toString(), "crateline-test.myshopify.com");
    EXPECT_EQ(domains[1]["url"].toString(), "https://shop.crateline.example.com");
    EXPECT_FALSE(reply.json().contains("errors"));
}

// Aliases rename keys, and the answer follows the order of the selection rather than the fixture's
// order, so the raw body is compared as text.
TEST_F(FakeStoreApiTest, ProjectsTheAnswerInSelectionOrderWithAliases)
{
    const TestHttpReply reply
        = store().postGraphQL("{ s: shop { currencyCode n: name domains { host id } id } }");
    ASSERT_EQ(reply.status, 200);
    const QByteArray expected
        = R"({"data":{"s":{"currencyCode":"EUR","n":"Crateline Café","domains":[)"
          R"({"host":"crateline-test.myshopify.com","id":"gid://shopify/Domain/70001"},)"
          R"({"host":"shop.crateline.example.com","id":"gid://shopify/Domain/70002"}],)"
          R"("id":"gid://shopify/Shop/55001"}},"extensions":)";
    // Only a prefix is compared, because the cost extensions that follow it vary.
    EXPECT_TRUE(reply.body.startsWith(expected)) << reply.body.constData();
}

TEST_F(FakeStoreApiTest, RunsFragmentsVariablesWithDefaultsAndDirectives)
{
    // $skipName defaults to true, so name is skipped. $withEmail is sent as false, so email is
    // left out. The inline fragment on Shop still adds url, which leaves only id and url.
    const QString query = QStringLiteral(
        "query Info($skipName: Boolean = true, $withEmail: Boolean!) {"
        " shop { id name @skip(if: $skipName) ...Contact } }"
        " fragment Contact on Shop { email @include(if: $withEmail) ... on Shop { url } }");
    const TestHttpReply reply = store().postGraphQL(query, {{"withEmail", false}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.startsWith(
        R"({"data":{"shop":{"id":"gid://shopify/Shop/55001","url":"https://crateline-test.myshopify.com"}})"))
        << reply.body.constData();
}

// Each case is a query the store must reject. The code is empty for errors that carry no
// extensions code, because toString on a missing value gives an empty string.
TEST_F(FakeStoreApiTest, RejectsInvalidDocumentsWithErrorsAndNoData)
{
    struct Case
    {
        const char* query;
        QJsonObject variables;
        QString message;
        QString code;
    };
    const Case cases[] = {
        {"{ shop { id nope } }", {}, "Field 'nope' doesn't exist on type 'Shop'", "undefinedField"},
        {"{ shop(first: 5) { id } }",
         {},
         "Field 'shop' doesn't accept argument 'first'",
         "argumentNotAccepted"},
        {"{ shop { id { value } } }", {}, "Field \"id\" must not have a selection", {}},
        {"query($s: Boolean!) { shop { id @skip(if: $s) } }",
         {{"s", "yes"}},
         "Variable $s of type Boolean! was provided invalid value (Could not coerce value \"yes\" "
         "to Boolean)",
         {}},
        {"{ shop { id }", {}, "Syntax Error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const TestHttpReply reply = store().postGraphQL(c.query, c.variables);
        ASSERT_EQ(reply.status, 200);
        const QJsonObject answer = reply.json();
        EXPECT_FALSE(answer.contains("data")) << reply.body.constData();
        const QJsonObject error = answer["errors"][0].toObject();
        EXPECT_TRUE(error["message"].toString().startsWith(c.message)) << reply.body.constData();
        EXPECT_EQ(error["extensions"]["code"].toString(), c.code);
        // Cost extensions are present even when the document is rejected.
        EXPECT_TRUE(answer["extensions"]["cost"].isObject());
    }
}

} // namespace
