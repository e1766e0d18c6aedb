/*
 * Checks the three list filter criteria (products, collections and locations) against the fake
 * store. For each one it checks the exact GraphQL document built, that the store answers without
 * errors and with the expected row count, when the list may be read from the cache, and what Reset
 * keeps. Each criteria object comes from a factory that runs an optional setup lambda on a new
 * instance and returns it as the common base type, so cases of all three kinds share one table.
 * Expected documents are put together from the shared selection and fragment texts below, so most
 * cases spell out only their arguments.
 */
#include "FakeStore.h"
#include "Shopify.FilterCriteria.Collections.h"
#include "Shopify.FilterCriteria.Locations.h"
#include "Shopify.FilterCriteria.Product.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Opening of the connection selection that every list page shares. Each page helper appends its
// own node selection and the closing braces after it.
const QString PageSelection
    = QStringLiteral("{ pageInfo { hasNextPage hasPreviousPage } edges { cursor node { ");

// Expected after every products page and after a products reload by ids, each time behind a
// newline.
const QString ProductFragment = QStringLiteral(
    "fragment ProductData on Product { id title status productType vendor description "
    "descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
    "hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt "
    "updatedAt publishedAt }");

// Plays the same part for collections as ProductFragment does for products.
const QString CollectionFragment = QStringLiteral(
    "fragment CollectionData on Collection { id handle title description descriptionHtml seo { "
    "title description } ruleSet { appliedDisjunctively rules { column relation condition } } "
    "productsCount sortOrder updatedAt }");

// Locations select their fields inline, with no fragment. So this text also carries the braces
// that close the address, the node, the edges, the locations connection and the whole document.
const QString LocationFields = QStringLiteral(
    "id name isActive fulfillsOnlineOrders activatable addressVerified deactivatable "
    "deactivatedAt deletable hasActiveInventory hasUnfulfilledOrders legacyResourceId "
    "shipsInventory address { address1 address2 city country countryCode formatted latitude "
    "longitude phone province provinceCode zip } } } } }");

// Cursors of the fake store: after products 1200, collection 5050 and the
// location "Hamburg Depot".
const QString ProductCursor = QStringLiteral("eyJsYXN0X2lkIjoxMjAwLCJsYXN0X3ZhbHVlIjoxMjAwfQ==");
// Used verbatim both as the cursor set on a criteria and inside the expected after argument, so
// the built document must embed it unchanged.
const QString CollectionCursor = QStringLiteral("eyJsYXN0X2lkIjo1MDUwLCJsYXN0X3ZhbHVlIjo1MDUwfQ==");
const QString LocationCursor
    = QStringLiteral("eyJsYXN0X2lkIjo3MDAzLCJsYXN0X3ZhbHVlIjoiSGFtYnVyZyBEZXBvdCJ9");

// For "first: 50" this gives "{ products(first: 50) { pageInfo ... node { ...ProductData } } } }",
// then a newline and the fragment. The first products case writes that text out in full, which
// pins this helper as well.
QString ProductsPage(const QString& AArguments)
{
    return QStringLiteral("{ products(%1) ").arg(AArguments) + PageSelection
        + QStringLiteral("...ProductData } } } }\n") + ProductFragment;
}

QString CollectionsPage(const QString& AArguments)
{
    return QStringLiteral("{ collections(%1) ").arg(AArguments) + PageSelection
        + QStringLiteral("...CollectionData } } } }\n") + CollectionFragment;
}

// No fragment follows, because LocationFields already closes the document.
QString LocationsPage(const QString& AArguments)
{
    return QStringLiteral("{ locations(%1) ").arg(AArguments) + PageSelection + LocationFields;
}

// The reload by ids has one fixed operation with an $ids variable, so the ids go out in the
// variables, not in the document. AFragment names the spread, and AFragmentDefinition follows
// after a newline.
QString ByIds(const QString& AFragment, const QString& AFragmentDefinition)
{
    return QStringLiteral("query getNodeByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...%1 } }\n")
               .arg(AFragment)
        + AFragmentDefinition;
}

// An empty std::function means no setup, which leaves the criteria as newly made.
template <typename T>
std::unique_ptr<TShopifyFilterCriteria> Criteria(const std::function<void(T&)>& ASetup = {})
{
    auto criteria = std::make_unique<T>();
    if (ASetup)
        ASetup(*criteria);
    return criteria;
}

using TProducts = std::function<void(TFilterCriteriaProduct&)>;
using TCollections = std::function<void(TFilterCriteriaCollections&)>;
using TLocations = std::function<void(TFilterCriteriaLocations&)>;

// The typed wrappers fix T, so a case can pass a generic lambda taking auto&. It converts to the
// std::function of the concrete class, a type that Criteria could not deduce from a lambda by
// itself.
std::unique_ptr<TShopifyFilterCriteria> Products(const TProducts& ASetup = {})
{
    return Criteria<TFilterCriteriaProduct>(ASetup);
}

std::unique_ptr<TShopifyFilterCriteria> Collections(const TCollections& ASetup = {})
{
    return Criteria<TFilterCriteriaCollections>(ASetup);
}

std::unique_ptr<TShopifyFilterCriteria> Locations(const TLocations& ASetup = {})
{
    return Criteria<TFilterCriteriaLocations>(ASetup);
}

// The rows of an answer: the page's edges, or the nodes of a reload by ids.
int RowsOf(const QJsonObject& AData)
{
    // The list keys are tried in a fixed order and the first one present wins. A reload answer has
    // none of them and falls through to nodes; an answer with neither counts 0 rows.
    for (const QString& list :
         {QStringLiteral("products"), QStringLiteral("collections"), QStringLiteral("locations")}) {
        if (AData.contains(list))
            return int(AData[list]["edges"].toArray().size());
    }
    return int(AData["nodes"].toArray().size());
}

// Adds nothing of its own; the tests use the fake store that FakeStoreTest provides.
class FilterCriteriaListsTest : public FakeStoreTest
{
};

} // namespace

// Each case builds its document, compares it character for character, and then posts it with its
// variables to the fake store.
TEST_F(FilterCriteriaListsTest, EveryListDocumentIsPrintedExactlyAndTheStoreAcceptsIt)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<TShopifyFilterCriteria> criteria;
        QString document;
        int rows; // what the fake store's catalogue answers; -1: not checked
    };
    const Case cases[] = {
        {"products page", Products(),
         "{ products(first: 50) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { "
         "...ProductData } } } }\n"
         "fragment ProductData on Product { id title status productType vendor description "
         "descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
         "hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt "
         "updatedAt publishedAt }",
         50},
        {"products page after a cursor", Products([](auto& AC) { AC.SetCursor(ProductCursor); }),
         ProductsPage(QStringLiteral("first: 50, after: \"%1\"").arg(ProductCursor)), 50},
        {"products by ids, cursor and filter aside", Products([](auto& AC) {
             // Node ids take priority over cursor and filter: the expected document is the bare
             // reload by ids, and the store answers the two ids asked for.
             AC.SetCursor(ProductCursor);
             AC.SetVendor(QStringLiteral("Nordholz"));
             AC.GetNodeIDs() = {FakeCatalogue::productId(1003), FakeCatalogue::productId(1001)};
         }),
         ByIds(QStringLiteral("ProductData"), ProductFragment), 2},
        {"products search terms",
         Products([](auto& AC) { AC.SetSearchTerms(QStringLiteral("oak")); }),
         ProductsPage(QStringLiteral("first: 50, query: \"oak \"")), 25},
        {"products search terms of blanks only",
         Products([](auto& AC) { AC.SetSearchTerms(QStringLiteral("   ")); }),
         ProductsPage(QStringLiteral("first: 50")), 50},
        {"products vendor", Products([](auto& AC) { AC.SetVendor(QStringLiteral("Oak & Iron")); }),
         ProductsPage(QStringLiteral(R"(first: 50, query: "vendor:\"Oak & Iron\" ")")), 32},
        {"products status",
         Products([](auto& AC) { AC.SetStatus(QStringLiteral("DRAFT,ARCHIVED")); }),
         ProductsPage(QStringLiteral(R"(first: 50, query: "status:\"DRAFT,ARCHIVED\" ")")), 31},
        {"products tag", Products([](auto& AC) { AC.SetProductTag(QStringLiteral("sale")); }),
         ProductsPage(QStringLiteral(R"(first: 50, query: "tag:\"sale\" ")")), 24},
        {"products product type",
         Products([](auto& AC) { AC.SetProductType(QStringLiteral("Box")); }),
         ProductsPage(QStringLiteral(R"(first: 50, query: "product_type:\"Box\" ")")), 40},
        {"products every term in order, values as entered", Products([](auto& AC) {
             // The setters run in a different order from the one the terms appear in. The query
             // lists search terms, vendor, status, tag and product type in that order, each term
             // followed by a blank, and values keep their blanks (" Kistenwerk", "Crate ").
             AC.SetCursor(ProductCursor);
             AC.SetSearchTerms(QStringLiteral(" crate"));
             AC.SetProductType(QStringLiteral("Crate "));
             AC.SetProductTag(QStringLiteral("eco"));
             AC.SetStatus(QStringLiteral("ACTIVE"));
             AC.SetVendor(QStringLiteral(" Kistenwerk"));
         }),
         ProductsPage(QStringLiteral(R"(first: 50, after: "%1", query: " crate vendor:\" )"
                                     R"(Kistenwerk\" status:\"ACTIVE\" tag:\"eco\" )"
                                     R"(product_type:\"Crate \" ")")
                          .arg(ProductCursor)),
         -1},
        {"products search text escaped as a GraphQL string", Products([](auto& AC) {
             // The double quotes in the search text come out backslash-escaped inside the query
             // string, while the accented letters pass through unchanged.
             AC.SetSearchTerms(QStringLiteral("Caf\u00e9 \"\u00c9dition\""));
         }),
         ProductsPage(QStringLiteral("first: 50, query: \"Caf\u00e9 \\\"\u00c9dition\\\" \"")), 1},

        {"collections page", Collections(), CollectionsPage(QStringLiteral("first: 50")), 50},
        {"collections page after a cursor",
         Collections([](auto& AC) { AC.SetCursor(CollectionCursor); }),
         CollectionsPage(QStringLiteral("first: 50, after: \"%1\"").arg(CollectionCursor)), 10},
        {"collections by ids", Collections([](auto& AC) {
             // Two collection ids give a reload by ids answered with two nodes, as for products.
             AC.GetNodeIDs()
                 = {FakeCatalogue::collectionId(5001), FakeCatalogue::collectionId(5046)};
         }),
         ByIds(QStringLiteral("CollectionData"), CollectionFragment), 2},
        {"collections automated, trimmed",
         Collections([](auto& AC) { AC.SetType(QStringLiteral(" Automated ")); }),
         CollectionsPage(QStringLiteral(R"(first: 50, query: "collection_type:\"smart\" ")")), 15},
        {"collections manual, any letter case",
         Collections([](auto& AC) { AC.SetType(QStringLiteral("MANUAL")); }),
         CollectionsPage(QStringLiteral(R"(first: 50, query: "collection_type:\"custom\" ")")), 45},
        {"collections of another type: no term",
         Collections([](auto& AC) { AC.SetType(QStringLiteral("Other")); }),
         CollectionsPage(QStringLiteral("first: 50")), 50},
        {"collections search terms and type", Collections([](auto& AC) {
             // Search terms come first and the collection type term follows them.
             AC.SetSearchTerms(QStringLiteral("Brand"));
             AC.SetType(QStringLiteral("Automated"));
         }),
         CollectionsPage(QStringLiteral(R"(first: 50, query: "Brand collection_type:\"smart\" ")")),
         8},

        {"locations with the defaults", Locations(),
         "{ locations(first: 50, includeInactive: true) { pageInfo { hasNextPage "
         "hasPreviousPage } edges { cursor node { id name isActive fulfillsOnlineOrders "
         "activatable addressVerified deactivatable deactivatedAt deletable hasActiveInventory "
         "hasUnfulfilledOrders legacyResourceId shipsInventory address { address1 address2 city "
         "country countryCode formatted latitude longitude phone province provinceCode zip } } "
         "} } }",
         5},
        {"locations active only: neither flag",
         Locations([](auto& AC) { AC.SetIncludeInactive(false); }),
         LocationsPage(QStringLiteral("first: 50")), 4},
        {"locations legacy only", Locations([](auto& AC) {
             // With inactive locations excluded, includeInactive is left out altogether rather
             // than sent as false; includeLegacy is added only when it is set.
             AC.SetIncludeInactive(false);
             AC.SetIncludeLegacy(true);
         }),
         LocationsPage(QStringLiteral("first: 50, includeLegacy: true")), 5},
        {"locations search terms of one blank: no query",
         Locations([](auto& AC) { AC.SetSearchTerms(QStringLiteral(" ")); }),
         LocationsPage(QStringLiteral("first: 50, includeInactive: true")), 5},
        {"locations every argument in order", Locations([](auto& AC) {
             // Location arguments come in the order first, after, query, includeInactive,
             // includeLegacy, and search terms again carry a trailing blank.
             AC.SetCursor(LocationCursor);
             AC.SetSearchTerms(QStringLiteral("Depot"));
             AC.SetIncludeLegacy(true);
         }),
         LocationsPage(QStringLiteral("first: 50, after: \"%1\", query: \"Depot \", "
                                      "includeInactive: true, includeLegacy: true")
                           .arg(LocationCursor)),
         1},
        {"locations with node ids: still the page",
         Locations([](auto& AC) { AC.GetNodeIDs() = {FakeCatalogue::locationId(7001)}; }),
         LocationsPage(QStringLiteral("first: 50, includeInactive: true")), 5},
    };
    // Cases hold unique_ptrs, so the loop binds each one by const reference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString document = c.criteria->BuildQuery();
        EXPECT_EQ(document, c.document);

        // Variables are built as JSON text and parsed back. For the reload cases the store reads
        // the ids from here.
        const QJsonObject variables
            = QJsonDocument::fromJson(c.criteria->BuildQueryVariables().toUtf8()).object();
        store().setAvailablePoints(1000); // the pages together cost more than the bucket
        const TestHttpReply reply = store().postGraphQL(document, variables);
        // ASSERT ends the whole test on any status other than 200, since no answer body can be
        // checked then.
        ASSERT_EQ(reply.status, 200);
        EXPECT_FALSE(reply.json().contains("errors")) << reply.body.constData();
        if (c.rows >= 0) {
            EXPECT_EQ(RowsOf(reply.json()["data"].toObject()), c.rows) << reply.body.constData();
        }
    }
}

// A list may come from the cache only when nothing narrows it. Blank text counts as unset, and a
// cursor or node ids do not count as narrowing. For locations, the default includeInactive of true
// already rules the cache out.
TEST(FilterCriteriaListsCacheTest, OnlyAnUnfilteredListMayComeFromTheCache)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<TShopifyFilterCriteria> criteria;
        bool canUseCache;
    };
    // Tab and spaces only, so every setter below gets text that trims to nothing.
    const QString blanks = QStringLiteral(" \t ");
    const QString text = QStringLiteral("x");
    const Case cases[] = {
        {"products new", Products(), true},
        {"products blanks everywhere", Products([&](auto& AC) {
             AC.SetSearchTerms(blanks);
             AC.SetStatus(blanks);
             AC.SetVendor(blanks);
             AC.SetProductTag(blanks);
             AC.SetProductType(blanks);
         }),
         true},
        {"products search terms", Products([&](auto& AC) { AC.SetSearchTerms(text); }), false},
        {"products status", Products([&](auto& AC) { AC.SetStatus(text); }), false},
        {"products vendor", Products([&](auto& AC) { AC.SetVendor(text); }), false},
        {"products tag", Products([&](auto& AC) { AC.SetProductTag(text); }), false},
        {"products product type", Products([&](auto& AC) { AC.SetProductType(text); }), false},
        {"products cursor and ids", Products([&](auto& AC) {
             // A cursor and ids only choose a place or rows, so this case may still use the cache.
             AC.SetCursor(text);
             AC.GetNodeIDs() = {text};
         }),
         true},

        {"collections new", Collections(), true},
        {"collections blanks", Collections([&](auto& AC) {
             // Blank search terms and type leave collections cacheable. The cases below show that
             // any non-blank type rules the cache out, even "Other", which adds no query term.
             AC.SetSearchTerms(blanks);
             AC.SetType(blanks);
         }),
         true},
        {"collections search terms", Collections([&](auto& AC) { AC.SetSearchTerms(text); }),
         false},
        {"collections type", Collections([&](auto& AC) { AC.SetType(QStringLiteral("Manual")); }),
         false},
        {"collections type of no kind",
         Collections([&](auto& AC) { AC.SetType(QStringLiteral("Other")); }), false},

        {"locations new: inactive ones included", Locations(), false},
        {"locations active only", Locations([](auto& AC) { AC.SetIncludeInactive(false); }), true},
        {"locations active only, search of one blank", Locations([](auto& AC) {
             // One blank search term rules the cache out, although the document test above shows
             // it adds no query argument.
             AC.SetIncludeInactive(false);
             AC.SetSearchTerms(QStringLiteral(" "));
         }),
         false},
        {"locations active only, legacy too", Locations([](auto& AC) {
             // Legacy locations rule the cache out as well.
             AC.SetIncludeInactive(false);
             AC.SetIncludeLegacy(true);
         }),
         false},
    };
    // The case name goes with the failure message, since a plain EXPECT inside a loop does not say
    // which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.criteria->GetCanUseCache(), c.canUseCache) << c.name;
}

// Reset drops where the list stands (its cursor and node ids) and keeps every filter value.
TEST(FilterCriteriaListsResetTest, ResetForgetsThePlaceAndKeepsTheFilter)
{
    TFilterCriteriaProduct products;
    products.SetVendor(QStringLiteral("Nordholz"));
    const QString firstPage = products.BuildQuery();
    products.SetCursor(ProductCursor);
    products.GetNodeIDs() = {FakeCatalogue::productId(1001)};
    products.Reset();
    EXPECT_EQ(products.GetVendor(), QStringLiteral("Nordholz"));
    // The query equals the first page built before the cursor and ids were set, so it carries the
    // vendor term and no after argument.
    EXPECT_EQ(products.BuildQuery(), firstPage);
    // With the node ids dropped, no variables are left to send.
    EXPECT_TRUE(products.BuildQueryVariables().isEmpty());

    TFilterCriteriaLocations locations;
    locations.SetIncludeInactive(false);
    locations.SetIncludeLegacy(true);
    locations.SetSearchTerms(QStringLiteral("Depot"));
    locations.SetCursor(LocationCursor);
    locations.Reset();
    EXPECT_FALSE(locations.GetIncludeInactive());
    EXPECT_TRUE(locations.GetIncludeLegacy());
    // The search terms read back with the trailing blank that the query arguments add.
    EXPECT_EQ(locations.GetQueryArgs(), QStringLiteral("Depot "));
    EXPECT_FALSE(locations.HasCursor());
}
