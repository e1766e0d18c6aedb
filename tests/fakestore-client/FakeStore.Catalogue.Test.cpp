/*
 * Pages, resumes, filters and looks up nodes in the fake store's product catalogue. Requests use
 * the same query text as the client's product page. The answers are checked against the
 * catalogue's constants and exact per-page costs. Cursors are Base64 JSON carrying the last id,
 * and the tests both decode the store's cursors and build their own the way the client does.
 */
#include "FakeStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// The product cache task's page, as the application sends it.
const QString ProductPage = QStringLiteral(
    "{ products(first: 100%1) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id "
    "title status productType defaultCursor vendor description descriptionHtml tracksInventory "
    "totalInventory totalVariants hasOnlyDefaultVariant hasOutOfStockVariants isGiftCard handle "
    "tags seo { title description } createdAt updatedAt publishedAt } } } }");

class FakeStoreCatalogueTest : public FakeStoreTest
{
protected:
    // Posts one product page and returns its JSON. A null cursor, which is also the default, sends
    // no after argument, so the first page is returned.
    static const QJsonObject productPage(const QString& ACursor = {})
    {
        const QString after
            = ACursor.isNull() ? QString() : QStringLiteral(", after: \"%1\"").arg(ACursor);
        const TestHttpReply reply = store().postGraphQL(ProductPage.arg(after));
        EXPECT_EQ(reply.status, 200) << reply.error.toStdString();
        EXPECT_FALSE(reply.json().contains("errors")) << reply.body.constData();
        return reply.json();
    }

    static int numberOf(const QJsonValue& AId) { return AId.toString().section('/', -1).toInt(); }

    // The resume cursor as the application builds it: Base64 of the JSON text,
    // in lines of 76 characters separated by CR LF.
    static QString resumeCursor(qint64 ALastId)
    {
        // For 1200 this is 34 bytes of JSON, which becomes 48 Base64 characters, so no line break
        // is inserted.
        const QByteArray json
            = QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(ALastId).toUtf8();
        QByteArray base64 = json.toBase64();
        // The step is 78 because each inserted CR LF adds two characters, which puts every break
        // 76 characters after the previous one.
        for (qsizetype at = 76; at < base64.size(); at += 78)
            base64.insert(at, "\r\n");
        // The CR LF pairs are turned into the escape text backslash-r backslash-n so the cursor
        // can sit inside a GraphQL string literal.
        return QString::fromLatin1(base64).replace("\r\n", "\\r\\n");
    }
};

TEST_F(FakeStoreCatalogueTest, PagesThroughTheProductsInThreePagesOfAHundred)
{
    struct Page
    {
        int size;
        bool hasNext;
        bool hasPrevious;
        int actualCost;
    };
    // Full pages cost 2 + 2×100 = 202. The last page has 50 products and actually costs 2 + 2×50 =
    // 102, while the requested cost stays at 202 because first: 100 is asked each time.
    const Page pages[] = {{100, true, false, 202}, {100, true, true, 202}, {50, false, true, 102}};

    QString cursor;
    int expectedId = FakeCatalogue::FirstProduct;
    for (const Page& page : pages) {
        const QJsonObject answer = productPage(cursor);
        const QJsonObject products = answer["data"]["products"].toObject();
        const QJsonArray edges = products["edges"].toArray();
        ASSERT_EQ(edges.size(), page.size);
        EXPECT_EQ(products["pageInfo"]["hasNextPage"].toBool(), page.hasNext);
        EXPECT_EQ(products["pageInfo"]["hasPreviousPage"].toBool(), page.hasPrevious);
        for (const QJsonValue& edge : edges) {
            EXPECT_EQ(numberOf(edge["node"]["id"]), expectedId);
            // Each cursor decodes to the same JSON that resumeCursor builds, with both values set
            // to that product's number.
            EXPECT_EQ(QByteArray::fromBase64(edge["cursor"].toString().toLatin1()),
                      QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(expectedId).toUtf8());
            ++expectedId;
        }
        // The next page starts after the last cursor of this page.
        cursor = edges.last()["cursor"].toString();
        // 2 for the connection, 2 per product: the product and its seo object.
        EXPECT_EQ(answer["extensions"]["cost"]["requestedQueryCost"].toInt(), 202);
        EXPECT_EQ(answer["extensions"]["cost"]["actualQueryCost"].toInt(), page.actualCost);
    }
    // The three pages together must cover the whole catalogue in order, without gaps or repeats.
    EXPECT_EQ(expectedId, FakeCatalogue::FirstProduct + FakeCatalogue::Products);
}

TEST_F(FakeStoreCatalogueTest, ResumesFromACursorTheClientBuilds)
{
    const QJsonObject answer = productPage(resumeCursor(1200));
    const QJsonArray edges = answer["data"]["products"]["edges"].toArray();
    ASSERT_EQ(edges.size(), 50);
    EXPECT_EQ(numberOf(edges.first()["node"]["id"]), 1201);
    EXPECT_TRUE(answer["data"]["products"]["pageInfo"]["hasPreviousPage"].toBool());

    // An id long enough that the Base64 text is broken into two lines.
    const QString broken = resumeCursor(Q_INT64_C(1000000000000000));
    ASSERT_TRUE(broken.contains("\\r\\n"));
    // The broken cursor must still be accepted with no errors, and it gives an empty page because
    // no product comes after that id.
    EXPECT_EQ(productPage(broken)["data"]["products"]["edges"].toArray().size(), 0);
}

TEST_F(FakeStoreCatalogueTest, FiltersWithEachTermOfTheSearchSyntax)
{
    struct Case
    {
        const char* field;
        const char* query;
        int count;
    };
    // The raw strings keep their backslashes, so the quotes stay escaped inside the GraphQL string
    // literal. Matching ignores case ("OAK"), and status accepts a comma-separated list of values.
    const Case cases[] = {
        {"products", "oak ", 25},
        {"products", "OAK classic ", 6},
        {"products", R"(vendor:\"Oak & Iron\" )", 32},
        {"products", R"(product_type:\"Box\" )", 40},
        {"products", R"(tag:\"sale\" )", 24},
        {"products", R"(status:\"Draft,Archived\" )", 31},
        {"products", R"(crate vendor:\"Crateline\" status:\"ACTIVE\" tag:\"eco\" )", 3},
        {"collections", R"(collection_type:\"custom\" )", FakeCatalogue::CustomCollections},
        {"collections", R"(collection_type:\"smart\" )", FakeCatalogue::SmartCollections},
        {"collections", R"(summer collection_type:\"custom\" )", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const TestHttpReply reply = store().postGraphQL(
            QStringLiteral(R"({ %1(first: 100, query: "%2") { edges { node { id } } } })")
                .arg(QLatin1String(c.field), QString::fromUtf8(c.query)));
        EXPECT_EQ(reply.json()["data"][c.field]["edges"].toArray().size(), c.count)
            << reply.body.constData();
    }
}

// The unknown id answers null in its slot. The collection id answers an empty object, because the
// fragment selects fields only on Product.
TEST_F(FakeStoreCatalogueTest, AnswersNullForAnUnknownNodeId)
{
    const TestHttpReply reply = store().postGraphQL(
        QStringLiteral("query getNodeByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...ProductData } }\n"
                       "fragment ProductData on Product { id title }"),
        {{"ids",
          QJsonArray {FakeCatalogue::productId(1001), FakeCatalogue::productId(9999),
                      FakeCatalogue::collectionId(5001)}}});
    const QJsonArray nodes = reply.json()["data"]["nodes"].toArray();
    ASSERT_EQ(nodes.size(), 3) << reply.body.constData();
    EXPECT_EQ(nodes[0]["title"].toString(), "Oak Classic Crate");
    EXPECT_TRUE(nodes[1].isNull());
    EXPECT_EQ(nodes[2].toObject(), QJsonObject {});
}

} // namespace
