/*
 * Checks the exact text that the TGraphQLObject builder produces against fixed expected strings.
 * Each document is built by a fluent chain: Query or Mutation makes a root, EnterField descends
 * into a child selection and returns it, and ExitField and ExitFragmentDefinition climb back.
 * ToString or ToPrettyString then prints the whole document from whatever object the chain ends
 * on. Small helpers append shared field lists through Add, and GoldenDocuments pairs each builder
 * lambda with its expected text so one loop compares them all. The remaining tests pin down
 * spacing, escaping, argument kinds, re-entry of fields, consumption of the root by ToString, and
 * the standalone node types.
 */
#include "Qz.GraphQL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Field lists shared by several documents, inserted with Add().
void ProductDataFields(TGraphQLObject& AObject)
{
    // Enters seo only for its two subfields and leaves it at once, so createdAt, updatedAt and
    // publishedAt become siblings of seo on the object passed in rather than children of seo.
    AObject
        .AddField({"id", "title", "status", "productType", "vendor", "description",
                   "descriptionHtml", "tracksInventory", "totalInventory", "totalVariants",
                   "hasOnlyDefaultVariant", "hasOutOfStockVariants", "isGiftCard", "handle",
                   "tags"})
        .EnterField("seo")
        .AddField({"title", "description"})
        .ExitField()
        .AddField({"createdAt", "updatedAt", "publishedAt"});
}

// Two levels are nested here (ruleSet, then rules), so two ExitField calls are needed before
// productsCount; with only one, productsCount would print inside ruleSet.
void CollectionDataFields(TGraphQLObject& AObject)
{
    AObject.AddField({"id", "handle", "title", "description", "descriptionHtml"})
        .EnterField("seo")
        .AddField({"title", "description"})
        .ExitField()
        .EnterField("ruleSet")
        .AddField("appliedDisjunctively")
        .EnterField("rules")
        .AddField({"column", "relation", "condition"})
        .ExitField()
        .ExitField()
        .AddField({"productsCount", "sortOrder", "updatedAt"});
}

// Enters and exits in one chain, so whatever the caller adds next is a sibling of pageInfo, not a
// child.
void PageInfo(TGraphQLObject& AObject)
{
    AObject.EnterField("pageInfo").AddField({"hasNextPage", "hasPreviousPage"}).ExitField();
}

// Same enter-and-exit shape as PageInfo; the mutation documents add it after leaving their payload
// object, so userErrors sits beside that object.
void UserErrors(TGraphQLObject& AObject)
{
    AObject.EnterField("userErrors").AddField({"field", "message"}).ExitField();
}

// A products or collections page: edges with cursor and node spread.
QString ListPage(const QString& AField, int AFirst, const QString& AFragment,
                 const std::function<void(TGraphQLObject&)>& AFragmentFields)
{
    // The fragment name is the type name plus Data: AFragment "Product" gives the spread
    // ...ProductData inside node and the definition "fragment ProductData on Product". Three
    // ExitField calls climb node, edges and AField back to the root before the definition is
    // opened, so the fragment prints after the query's closing brace; AFragmentFields then fills
    // its body.
    return TGraphQLObject::Query(QString())
        .EnterField(AField)
        .AddArgument("first", AFirst)
        .Add(PageInfo)
        .EnterField("edges")
        .AddField("cursor")
        .EnterField("node")
        .AddFragment(AFragment + "Data")
        .ExitField()
        .ExitField()
        .ExitField()
        .EnterFragmentDefinition(AFragment + "Data", AFragment)
        .Add(AFragmentFields)
        .ExitFragmentDefinition()
        .ToString();
}

// Builds one page of the product cache request; "after" is added only for a non-empty cursor, so
// the first page prints products(first: 100) and later pages products(first: 100, after: "...").
QString CacheTaskProducts(const QString& ACursor)
{
    // Kept in a variable rather than chained so the cursor argument can be added conditionally.
    auto query = TGraphQLObject::Query(QString());
    query.EnterField("products").AddArgument("first", 100);
    if (!ACursor.isEmpty())
        query.AddArgument("after", ACursor);
    // The chain is left open inside node; ToString still writes every closing brace, as the
    // unclosed-chain test shows.
    query.Add(PageInfo)
        .EnterField("edges")
        .AddField("cursor")
        .EnterField("node")
        .AddField({"id", "title", "status", "productType", "defaultCursor", "vendor", "description",
                   "descriptionHtml", "tracksInventory", "totalInventory", "totalVariants",
                   "hasOnlyDefaultVariant", "hasOutOfStockVariants", "isGiftCard", "handle",
                   "tags"})
        .EnterField("seo")
        .AddField({"title", "description"})
        .ExitField()
        .AddField({"createdAt", "updatedAt", "publishedAt"});
    // Calling ToString on an rvalue consumes the root; the query must not be used afterwards, as
    // TakingTheTextEndsTheRoot checks.
    return std::move(query).ToString();
}

// One golden case: a label shown by SCOPED_TRACE when the comparison fails, a builder run inside
// the test, and the exact compact text it must yield.
struct TGoldenDocument
{
    const char* Name;
    // Stored as a lambda so each document is built only when the test loop runs, not when the
    // table is created.
    std::function<QString()> Build;
    QString Expected;
};

// The table is a function-local static, built on the first call and returned by reference on every
// later one.
const std::vector<TGoldenDocument>& GoldenDocuments()
{
    static const std::vector<TGoldenDocument> documents = {
        {"ShopQuery",
         [] {
             // Query with an empty name writes no "query" keyword, so the document begins directly
             // with "{".
             return TGraphQLObject::Query(QString())
                 .EnterField("shop")
                 .AddField({"id", "name", "email", "url", "currencyCode"})
                 .EnterField("domains")
                 .AddField({"id", "host", "url"})
                 .ExitField()
                 .ExitField()
                 .ToString();
         },
         "{ shop { id name email url currencyCode domains { id host url } } }"},

        {"NamedQueryWithVariablesDirectiveAndFragment",
         [] {
             // AddArgument on the root with a TGQLParam declares a variable: name, type and
             // optional default, printed as "$isCreating: Boolean = false". On a field, a
             // TGQLParam value prints as "$productId". The directive follows the field's
             // arguments, and in compact form a single newline separates the fragment definition
             // from the operation.
             return TGraphQLObject::Query("ProductMedia")
                 .AddArgument(TGQLParam("productId"), "ID!")
                 .AddArgument(TGQLParam("isCreating"), "Boolean", "false")
                 .EnterField("product")
                 .AddArgument("id", TGQLParam("productId"))
                 .AddDirective(TGQLDirectiveName("skip"), TGQLParam("isCreating"))
                 .AddFragment("ProductData")
                 .ExitField()
                 .EnterFragmentDefinition("ProductData", "Product")
                 .AddField({"id", "title"})
                 .ExitFragmentDefinition()
                 .ToString();
         },
         "query ProductMedia($productId: ID!, $isCreating: Boolean = false) { product(id: "
         "$productId) @skip(if: $isCreating) { ...ProductData } }\n"
         "fragment ProductData on Product { id title }"},

        {"ProductCacheTaskFirstPage", [] { return CacheTaskProducts(QString()); },
         "{ products(first: 100) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node "
         "{ id title status productType defaultCursor vendor description descriptionHtml "
         "tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
         "hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt "
         "updatedAt publishedAt } } } }"},

        {"ProductCacheTaskWithCursor", [] { return CacheTaskProducts("eyJsYXN0X2lkIjo3fQ=="); },
         "{ products(first: 100, after: \"eyJsYXN0X2lkIjo3fQ==\") { pageInfo { hasNextPage "
         "hasPreviousPage } edges { cursor node { id title status productType defaultCursor "
         "vendor description descriptionHtml tracksInventory totalInventory totalVariants "
         "hasOnlyDefaultVariant hasOutOfStockVariants isGiftCard handle tags seo { title "
         "description } createdAt updatedAt publishedAt } } } }"},

        {"CollectionCacheTask",
         [] {
             // The chain ends inside node with no ExitField; the printed text still closes node,
             // edges, collections and the root.
             return TGraphQLObject::Query(QString())
                 .EnterField("collections")
                 .AddArgument("first", 100)
                 .Add(PageInfo)
                 .EnterField("edges")
                 .AddField("cursor")
                 .EnterField("node")
                 .Add(CollectionDataFields)
                 .ToString();
         },
         "{ collections(first: 100) { pageInfo { hasNextPage hasPreviousPage } edges { cursor "
         "node { id handle title description descriptionHtml seo { title description } ruleSet "
         "{ appliedDisjunctively rules { column relation condition } } productsCount sortOrder "
         "updatedAt } } } }"},

        {"ProductUpdateMutation",
         [] {
             // A named Mutation prints "mutation productUpdate(...)"; leaving product before
             // Add(UserErrors) makes userErrors a sibling of product inside productUpdate.
             return TGraphQLObject::Mutation("productUpdate")
                 .AddArgument(TGQLParam("input"), "ProductInput!")
                 .EnterField("productUpdate")
                 .AddArgument("input", TGQLParam("input"))
                 .EnterField("product")
                 .AddFragment("ProductData")
                 .ExitField()
                 .Add(UserErrors)
                 .ExitField()
                 .EnterFragmentDefinition("ProductData", "Product")
                 .AddField({"id", "title", "status", "productType", "vendor", "descriptionHtml",
                            "tracksInventory", "totalInventory", "totalVariants",
                            "hasOnlyDefaultVariant", "hasOutOfStockVariants", "isGiftCard",
                            "handle", "tags", "createdAt", "updatedAt", "publishedAt"})
                 .ExitFragmentDefinition()
                 .ToString();
         },
         "mutation productUpdate($input: ProductInput!) { productUpdate(input: $input) { product "
         "{ ...ProductData } userErrors { field message } } }\n"
         "fragment ProductData on Product { id title status productType vendor descriptionHtml "
         "tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
         "hasOutOfStockVariants isGiftCard handle tags createdAt updatedAt publishedAt }"},

        {"ProductVariantUpdateMutation",
         [] {
             // inventoryItem and unitCost are nested two deep, so two ExitField calls bring the
             // chain back to the fragment body before position, createdAt and updatedAt.
             return TGraphQLObject::Mutation("productVariantUpdate")
                 .AddArgument(TGQLParam("input"), "ProductVariantInput!")
                 .EnterField("productVariantUpdate")
                 .AddArgument("input", TGQLParam("input"))
                 .EnterField("productVariant")
                 .AddFragment("VariantData")
                 .ExitField()
                 .Add(UserErrors)
                 .ExitField()
                 .EnterFragmentDefinition("VariantData", "ProductVariant")
                 .AddField({"id", "title", "sku", "barcode", "displayName", "availableForSale",
                            "inventoryQuantity", "inventoryPolicy", "price", "compareAtPrice",
                            "taxable", "taxCode", "weight", "weightUnit"})
                 .EnterField("inventoryItem")
                 .AddField({"id", "requiresShipping", "tracked", "countryCodeOfOrigin",
                            "provinceCodeOfOrigin", "harmonizedSystemCode"})
                 .EnterField("unitCost")
                 .AddField({"amount", "currencyCode"})
                 .ExitField()
                 .ExitField()
                 .AddField({"position", "createdAt", "updatedAt"})
                 .ExitFragmentDefinition()
                 .ToString();
         },
         "mutation productVariantUpdate($input: ProductVariantInput!) { productVariantUpdate("
         "input: $input) { productVariant { ...VariantData } userErrors { field message } } }\n"
         "fragment VariantData on ProductVariant { id title sku barcode displayName "
         "availableForSale inventoryQuantity inventoryPolicy price compareAtPrice taxable "
         "taxCode weight weightUnit inventoryItem { id requiresShipping tracked "
         "countryCodeOfOrigin provinceCodeOfOrigin harmonizedSystemCode unitCost { amount "
         "currencyCode } } position createdAt updatedAt }"},

        {"InventoryItemUpdateMutation",
         [] {
             // Two variables are printed in the order added, separated by ", ", both in the header
             // and in the field's argument list.
             return TGraphQLObject::Mutation("inventoryItemUpdate")
                 .AddArgument(TGQLParam("id"), "ID!")
                 .AddArgument(TGQLParam("input"), "InventoryItemUpdateInput!")
                 .EnterField("inventoryItemUpdate")
                 .AddArgument("id", TGQLParam("id"))
                 .AddArgument("input", TGQLParam("input"))
                 .Add(UserErrors)
                 .ExitField()
                 .ToString();
         },
         "mutation inventoryItemUpdate($id: ID!, $input: InventoryItemUpdateInput!) { "
         "inventoryItemUpdate(id: $id, input: $input) { userErrors { field message } } }"},

        {"ProductDeleteImagesMutation",
         [] {
             // transformedSrc is entered only to carry arguments and has no subfields, so it
             // prints its arguments followed by two blanks, which is why the expected text has
             // "300)  }". Four ExitField calls climb transformedSrc, node, edges and images back
             // to the fragment body.
             return TGraphQLObject::Mutation("productDeleteImages")
                 .AddArgument(TGQLParam("id"), "ID!")
                 .AddArgument(TGQLParam("imageIds"), "[ID!]!")
                 .EnterField("productDeleteImages")
                 .AddArgument("id", TGQLParam("id"))
                 .AddArgument("imageIds", TGQLParam("imageIds"))
                 .AddField("deletedImageIds")
                 .EnterField("product")
                 .AddFragment("ProductData")
                 .ExitField()
                 .Add(UserErrors)
                 .ExitField()
                 .EnterFragmentDefinition("ProductData", "Product")
                 .AddField({"id", "title", "status", "productType", "vendor"})
                 .EnterField("images")
                 .AddArgument("first", 20)
                 .EnterField("edges")
                 .EnterField("node")
                 .AddField({"id", "altText", "width", "height", "originalSrc"})
                 .EnterField("transformedSrc")
                 .AddArgument("maxWidth", 300)
                 .AddArgument("maxHeight", 300)
                 .ExitField()
                 .ExitField()
                 .ExitField()
                 .ExitField()
                 .AddField({"createdAt", "updatedAt", "publishedAt"})
                 .ToString();
         },
         "mutation productDeleteImages($id: ID!, $imageIds: [ID!]!) { productDeleteImages(id: "
         "$id, imageIds: $imageIds) { deletedImageIds product { ...ProductData } userErrors { "
         "field message } } }\n"
         "fragment ProductData on Product { id title status productType vendor images(first: 20) "
         "{ edges { node { id altText width height originalSrc transformedSrc(maxWidth: 300, "
         "maxHeight: 300)  } } } createdAt updatedAt publishedAt }"},

        {"StagedUploadsCreateMutation",
         [] {
             // After leaving stagedTargets the chain is on stagedUploadsCreate, so userErrors
             // lands there; nothing is exited afterwards and printing closes the rest.
             return TGraphQLObject::Mutation("stagedUploadsCreate")
                 .AddArgument(TGQLParam("input"), "[StagedUploadInput!]!")
                 .EnterField("stagedUploadsCreate")
                 .AddArgument("input", TGQLParam("input"))
                 .EnterField("stagedTargets")
                 .AddField({"resourceUrl", "url"})
                 .EnterField("parameters")
                 .AddField({"name", "value"})
                 .ExitField()
                 .ExitField()
                 .Add(UserErrors)
                 .ToString();
         },
         "mutation stagedUploadsCreate($input: [StagedUploadInput!]!) { stagedUploadsCreate("
         "input: $input) { stagedTargets { resourceUrl url parameters { name value } } "
         "userErrors { field message } } }"},

        {"ProductAppendImagesMutation",
         [] {
             // Same layout as the staged upload mutation: leaving newImages puts userErrors beside
             // it inside the mutation field.
             return TGraphQLObject::Mutation("productAppendImages")
                 .AddArgument(TGQLParam("input"), "ProductAppendImagesInput!")
                 .EnterField("productAppendImages")
                 .AddArgument("input", TGQLParam("input"))
                 .EnterField("newImages")
                 .AddField({"id", "altText", "width", "height", "originalSrc"})
                 .ExitField()
                 .Add(UserErrors)
                 .ToString();
         },
         "mutation productAppendImages($input: ProductAppendImagesInput!) { productAppendImages("
         "input: $input) { newImages { id altText width height originalSrc } userErrors { field "
         "message } } }"},

        {"ProductsListPage", [] { return ListPage("products", 50, "Product", ProductDataFields); },
         "{ products(first: 50) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { "
         "...ProductData } } } }\n"
         "fragment ProductData on Product { id title status productType vendor description "
         "descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
         "hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt "
         "updatedAt publishedAt }"},

        {"ProductsReloadByIds",
         [] {
             // The spread sits directly in nodes with no edges level; reusing ProductDataFields
             // gives the same fragment body as the ProductsListPage document.
             return TGraphQLObject::Query("getNodeByIDs")
                 .AddArgument(TGQLParam("ids"), "[ID!]!")
                 .EnterField("nodes")
                 .AddArgument("ids", TGQLParam("ids"))
                 .AddFragment("ProductData")
                 .ExitField()
                 .EnterFragmentDefinition("ProductData", "Product")
                 .Add(ProductDataFields)
                 .ToString();
         },
         "query getNodeByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...ProductData } }\n"
         "fragment ProductData on Product { id title status productType vendor description "
         "descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
         "hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt "
         "updatedAt publishedAt }"},

        {"CollectionsListPage",
         [] { return ListPage("collections", 50, "Collection", CollectionDataFields); },
         "{ collections(first: 50) { pageInfo { hasNextPage hasPreviousPage } edges { cursor "
         "node { ...CollectionData } } } }\n"
         "fragment CollectionData on Collection { id handle title description descriptionHtml "
         "seo { title description } ruleSet { appliedDisjunctively rules { column relation "
         "condition } } productsCount sortOrder updatedAt }"},

        {"LocationsListPage",
         [] {
             // A bool argument prints as the bare word true; the chain ends inside address, three
             // levels below locations.
             return TGraphQLObject::Query(QString())
                 .EnterField("locations")
                 .AddArgument("first", 50)
                 .AddArgument("includeInactive", true)
                 .Add(PageInfo)
                 .EnterField("edges")
                 .AddField("cursor")
                 .EnterField("node")
                 .AddField({"id", "name", "isActive", "fulfillsOnlineOrders", "activatable",
                            "addressVerified", "deactivatable", "deactivatedAt", "deletable",
                            "hasActiveInventory", "hasUnfulfilledOrders", "legacyResourceId",
                            "shipsInventory"})
                 .EnterField("address")
                 .AddField({"address1", "address2", "city", "country", "countryCode", "formatted",
                            "latitude", "longitude", "phone", "province", "provinceCode", "zip"})
                 .ToString();
         },
         "{ locations(first: 50, includeInactive: true) { pageInfo { hasNextPage "
         "hasPreviousPage } edges { cursor node { id name isActive fulfillsOnlineOrders "
         "activatable addressVerified deactivatable deactivatedAt deletable hasActiveInventory "
         "hasUnfulfilledOrders legacyResourceId shipsInventory address { address1 address2 city "
         "country countryCode formatted latitude longitude phone province provinceCode zip } } "
         "} } }"},

        {"AliasDefaultsAndStringArgument",
         [] {
             // The two-argument EnterField prints "alias: field". Variable defaults are written
             // verbatim, so "null" and "TITLE" appear unquoted, while the plain string value for
             // "query" is printed quoted. The fragment targets the connection type, so it holds
             // pageInfo and edges itself.
             return TGraphQLObject::Query("CollectionsFind")
                 .AddArgument(TGQLParam("first"), "Int", "100")
                 .AddArgument(TGQLParam("after"), "String", "null")
                 .AddArgument(TGQLParam("sortKey"), "CollectionSortKeys", "TITLE")
                 .EnterField("customCollections", "collections")
                 .AddArgument("first", TGQLParam("first"))
                 .AddArgument("query", "collection_type:custom")
                 .AddArgument("after", TGQLParam("after"))
                 .AddArgument("sortKey", TGQLParam("sortKey"))
                 .AddFragment("CollectionFragment")
                 .ExitField()
                 .EnterFragmentDefinition("CollectionFragment", "CollectionConnection")
                 .Add(PageInfo)
                 .EnterField("edges")
                 .AddField("cursor")
                 .EnterField("node")
                 .AddField({"id", "handle", "title"})
                 .ToString();
         },
         "query CollectionsFind($first: Int = 100, $after: String = null, $sortKey: "
         "CollectionSortKeys = TITLE) { customCollections: collections(first: $first, query: "
         "\"collection_type:custom\", after: $after, sortKey: $sortKey) { ...CollectionFragment "
         "} }\n"
         "fragment CollectionFragment on CollectionConnection { pageInfo { hasNextPage "
         "hasPreviousPage } edges { cursor node { id handle title } } }"},

        {"EnteredFieldsWithoutSubfields",
         [] {
             // inCollection is entered for its argument and left with no subfields, so it prints
             // "inCollection(id: \"ColID\")  " with two blanks before featuredImage;
             // transformedSrc at the end behaves the same way before its parent's closing brace.
             return TGraphQLObject::Query(QString())
                 .EnterField("products")
                 .AddArgument("first", 50)
                 .AddArgument("query", "QueryArgs")
                 .Add(PageInfo)
                 .EnterField("edges")
                 .AddField("cursor")
                 .EnterField("node")
                 .AddField({"id", "title", "status"})
                 .EnterField("inCollection")
                 .AddArgument("id", "ColID")
                 .ExitField()
                 .EnterField("featuredImage")
                 .AddField("id")
                 .EnterField("transformedSrc")
                 .AddArgument("maxWidth", 80)
                 .AddArgument("maxHeight", 80)
                 .ToString();
         },
         "{ products(first: 50, query: \"QueryArgs\") { pageInfo { hasNextPage hasPreviousPage } "
         "edges { cursor node { id title status inCollection(id: \"ColID\")  featuredImage { id "
         "transformedSrc(maxWidth: 80, maxHeight: 80)  } } } } }"},

        {"LeafWithArgumentsInItsText",
         [] {
             // Here transformedSrc and its arguments are one leaf name added with AddField, so the
             // text is written verbatim with a single blank after it, unlike the entered
             // transformedSrc in ProductDeleteImagesMutation, which yields two.
             return TGraphQLObject::Query("getProductByIDs")
                 .AddArgument(TGQLParam("ids"), "[ID!]!")
                 .EnterField("nodes")
                 .AddArgument("ids", TGQLParam("ids"))
                 .AddFragment("ProductImages")
                 .ExitField()
                 .EnterFragmentDefinition("ProductImages", "Product")
                 .AddField("id")
                 .EnterField("images")
                 .AddArgument("first", 50)
                 .EnterField("edges")
                 .EnterField("node")
                 .AddField({"id", "altText", "width", "height", "originalSrc",
                            "transformedSrc(maxWidth: 300, maxHeight: 300)"})
                 .ToString();
         },
         "query getProductByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...ProductImages } }\n"
         "fragment ProductImages on Product { id images(first: 50) { edges { node { id altText "
         "width height originalSrc transformedSrc(maxWidth: 300, maxHeight: 300) } } } }"},
    };
    return documents;
}

} // namespace

// EXPECT rather than ASSERT, so every document is compared even after one fails, and SCOPED_TRACE
// tags each failure with the document's name.
TEST(GraphQLTest, BuildsEveryStoreDocumentByteForByte)
{
    for (const TGoldenDocument& document : GoldenDocuments()) {
        SCOPED_TRACE(document.Name);
        EXPECT_EQ(document.Build(), document.Expected);
    }
}

TEST(GraphQLTest, PrettyFormIndentsOneFieldPerLineAndSeparatesFragments)
{
    // Pretty form indents two spaces per level, puts one selection per line, and closes each brace
    // at its parent's indent; the chain is left inside domains and still prints in full.
    const QString shop = TGraphQLObject::Query(QString())
                             .EnterField("shop")
                             .AddField({"id", "name", "email", "url", "currencyCode"})
                             .EnterField("domains")
                             .AddField({"id", "host", "url"})
                             .ToPrettyString();
    EXPECT_EQ(shop,
              "{\n"
              "  shop {\n"
              "    id\n"
              "    name\n"
              "    email\n"
              "    url\n"
              "    currencyCode\n"
              "    domains {\n"
              "      id\n"
              "      host\n"
              "      url\n"
              "    }\n"
              "  }\n"
              "}");

    const QString withFragment = TGraphQLObject::Query("Q")
                                     .AddArgument(TGQLParam("id"), "ID!")
                                     .EnterField("node")
                                     .AddArgument("id", TGQLParam("id"))
                                     .AddFragment("F")
                                     .ExitField()
                                     .EnterFragmentDefinition("F", "Product")
                                     .AddField("id")
                                     .ToPrettyString();
    // In pretty form a blank line separates the operation from the fragment definition, where
    // compact form uses a single newline.
    EXPECT_EQ(withFragment,
              "query Q($id: ID!) {\n"
              "  node(id: $id) {\n"
              "    ...F\n"
              "  }\n"
              "}\n"
              "\n"
              "fragment F on Product {\n"
              "  id\n"
              "}");
}

// Each case pins one spacing rule of the compact printer, including inputs with leading or only
// blank characters.
TEST(GraphQLTest, CompactSpacingFollowsTheSharedBuffer)
{
    struct TCase
    {
        const char* Name;
        std::function<QString()> Build;
        QString Expected;
    };
    // Cases run in one loop with SCOPED_TRACE, so a failure names the rule it broke.
    const std::vector<TCase> cases = {
        {"anonymous root opens with a brace",
         [] { return TGraphQLObject::Query(QString()).AddField("a").ToString(); }, "{ a }"},
        {"leading blanks of a name are kept",
         [] { return TGraphQLObject::Query("  x").AddField("a").ToString(); }, "query   x { a }"},
        {"a blank name is the text itself",
         [] { return TGraphQLObject::Query("   ").AddField("a").ToString(); }, "    { a }"},
        {"a named root without fields ends with a blank",
         [] { return TGraphQLObject::Mutation("m").ToString(); }, "mutation m "},
        {"an entered field without subfields gives two blanks",
         [] {
             // An entered field without subfields and its own trailing blank give "a  b" with two
             // blanks between siblings.
             return TGraphQLObject::Query(QString())
                 .EnterField("a")
                 .ExitField()
                 .AddField("b")
                 .ToString();
         },
         "{ a  b }"},
        {"a default of blanks writes no default",
         [] {
             // A default consisting only of blanks counts as absent, so no " = " is written after
             // the type.
             return TGraphQLObject::Query("q")
                 .AddArgument(TGQLParam("a"), "Int", "  ")
                 .AddField("x")
                 .ToString();
         },
         "query q($a: Int) { x }"},
        {"a directive without a condition",
         [] {
             // An empty TGQLParam writes the directive name with no "(if: ...)" part.
             return TGraphQLObject::Query(QString())
                 .EnterField("a")
                 .AddDirective(TGQLDirectiveName("include"), TGQLParam())
                 .AddField("x")
                 .ToString();
         },
         "{ a @include { x } }"},
        {"a directive without a name writes nothing",
         [] {
             // An empty directive name suppresses the directive entirely, leaving no extra blank
             // before the brace.
             return TGraphQLObject::Query(QString())
                 .EnterField("a")
                 .AddDirective(TGQLDirectiveName(), TGQLParam("p"))
                 .AddField("x")
                 .ToString();
         },
         "{ a { x } }"},
        {"a fragment of a nested object follows its closing brace",
         [] {
             // The fragment is opened from inside a, and ExitFragmentDefinition returns there, so
             // x lands in a. The fragment text is printed after a's closing brace but inside the
             // root's braces.
             return TGraphQLObject::Query(QString())
                 .EnterField("a")
                 .EnterFragmentDefinition("F", "T")
                 .AddField("id")
                 .ExitFragmentDefinition()
                 .AddField("x")
                 .ToString();
         },
         "{ a { x }\nfragment F on T { id } }"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Build(), c.Expected);
    }
}

TEST(GraphQLTest, ArgumentValuesKeepTheirKind)
{
    // Argument kinds by C++ type: const char* and QString print quoted, ints print signed and
    // bare, bool prints true or false, and TGQLParam prints a $ reference. Order of addition is
    // kept, and f, having no subfields, ends with two blanks.
    const QString text = TGraphQLObject::Query(QString())
                             .EnterField("f")
                             .AddArgument("after", "abc")
                             .AddArgument("first", 5)
                             .AddArgument("negative", -7)
                             .AddArgument("flag", false)
                             .AddArgument("text", QStringLiteral("xyz"))
                             .AddArgument("ref", TGQLParam("v"))
                             .ToString();
    EXPECT_EQ(text,
              "{ f(after: \"abc\", first: 5, negative: -7, flag: false, text: \"xyz\", "
              "ref: $v)  }");
}

TEST(GraphQLTest, StringArgumentsAreEscaped)
{
    // The value mixes a quote, a backslash, newline, carriage return, tab, two control characters
    // below 0x20, and a non-ASCII letter.
    const QString value
        = QStringLiteral("a\"b\\c\nd\re\tf") + QChar(0x01) + QChar(0x1F) + QStringLiteral("\u00E9");
    const QString text
        = TGraphQLObject::Query(QString()).EnterField("f").AddArgument("q", value).ToString();
    EXPECT_EQ(text, QStringLiteral("{ f(q: \"a\\\"b\\\\c\\nd\\re\tf\\u0001\\u001F\u00E9\")  }"));
}

TEST(GraphQLTest, EnteringAFieldTwiceContinuesTheSameSelection)
{
    // The second EnterField("a") returns the existing a, so y is appended after x and a keeps its
    // first position before b.
    EXPECT_EQ(TGraphQLObject::Query(QString())
                  .EnterField("a")
                  .AddField("x")
                  .ExitField()
                  .AddField("b")
                  .EnterField("a")
                  .AddField("y")
                  .ToString(),
              "{ a { x y } b }");

    // A root built directly rather than through Query, so the pointer comparisons below can be
    // made on it.
    TGraphQLObject root {QString()};
    TGraphQLObject& first = root.EnterField("a");
    // Entering with an object whose name already exists returns the existing child instead of
    // adding a second one.
    TGraphQLObject& again = root.EnterField(std::make_unique<TGraphQLObject>("a"));
    EXPECT_EQ(&first, &again);
    // A null pointer leaves the chain where it was and returns the object itself.
    EXPECT_EQ(&root.EnterField(std::unique_ptr<TGraphQLObject>()), &root);
    EXPECT_EQ(first.Parent(), &root);
}

TEST(GraphQLTest, AnObjectAddedAsAFieldCanBeEnteredAndLeft)
{
    // The child is filled apart from any tree and then handed over as a field.
    auto media = std::make_unique<TGraphQLObject>("media");
    media->AddField("id");
    // AddField with an object keeps the chain on product; the later EnterField("media") finds that
    // object, so alt follows id and title stays on product.
    EXPECT_EQ(TGraphQLObject::Query(QString())
                  .EnterField("product")
                  .AddField(std::move(media))
                  .EnterField("media")
                  .AddField("alt")
                  .ExitField()
                  .AddField("title")
                  .ToString(),
              "{ product { media { id alt } title } }");
}

TEST(GraphQLTest, AliasFormPrintsAliasThenField)
{
    EXPECT_EQ(TGraphQLObject::Query(QString())
                  .EnterField("customCollections", "collections")
                  .AddField("id")
                  .ToString(),
              "{ customCollections: collections { id } }");
}

TEST(GraphQLTest, LeavingTheRootKeepsTheChainOnTheRoot)
{
    // An extra ExitField at the root, and ExitFragmentDefinition outside any fragment, both leave
    // the chain on the root, so b is still added there.
    EXPECT_EQ(TGraphQLObject::Query(QString())
                  .EnterField("a")
                  .AddField("x")
                  .ExitField()
                  .ExitField()
                  .ExitFragmentDefinition()
                  .AddField("b")
                  .ToString(),
              "{ a { x } b }");

    // An object with no parent returns itself from ExitField.
    TGraphQLObject standalone("x");
    EXPECT_EQ(&standalone.ExitField(), &standalone);
}

TEST(GraphQLTest, AnUnclosedChainStillPrintsTheWholeDocument)
{
    // Two levels are still open at print time; the output closes b, a and the root.
    EXPECT_EQ(
        TGraphQLObject::Query(QString()).EnterField("a").EnterField("b").AddField("c").ToString(),
        "{ a { b { c } } }");
}

TEST(GraphQLTest, EnteringALeafIsReported)
{
    // EnterField on a name already added as a leaf throws EInvalidOperation, and the printed
    // document shows the leaf unchanged.
    auto query = TGraphQLObject::Query(QString());
    query.AddField("seo");
    EXPECT_THROW(query.EnterField("seo"), EInvalidOperation);
    EXPECT_EQ(std::move(query).ToString(), "{ seo }");
}

TEST(GraphQLTest, TakingTheTextEndsTheRoot)
{
    auto query = TGraphQLObject::Query("q");
    query.EnterField("a").AddField("x");

    // The non-consuming pretty form leaves the tree usable.
    EXPECT_EQ(query.ToPrettyString(), "query q {\n  a {\n    x\n  }\n}");
    // After the rvalue ToString the root is spent: adding, printing again, and the pretty form all
    // throw.
    EXPECT_EQ(std::move(query).ToString(), "query q { a { x } }");

    EXPECT_THROW(query.AddField("y"), EInvalidOperation);
    EXPECT_THROW(std::move(query).ToString(), EInvalidOperation);
    EXPECT_THROW(query.ToPrettyString(), EInvalidOperation);

    // A moved-from root throws like a consumed one, while the target carries the z field and
    // prints it.
    auto source = TGraphQLObject::Query(QString());
    source.AddField("z");
    auto target = std::move(source);
    EXPECT_THROW(source.AddField("y"), EInvalidOperation);
    EXPECT_EQ(std::move(target).ToPrettyString(), "{\n  z\n}");
}

TEST(GraphQLTest, AddHandsTheCurrentObjectAndStaysThere)
{
    TGraphQLObject* seen = nullptr;
    // Add passes the object the chain is on (a); entering inner inside the callback does not move
    // the chain, so y is added to a after inner.
    const QString text = TGraphQLObject::Query(QString())
                             .EnterField("a")
                             .Add([&](TGraphQLObject& AObject) {
                                 seen = &AObject;
                                 AObject.EnterField("inner").AddField("x");
                             })
                             .AddField("y")
                             .ToString();
    EXPECT_EQ(text, "{ a { inner { x } y } }");
    EXPECT_NE(seen, nullptr);
}

TEST(GraphQLTest, NodesPrintTheirOwnText)
{
    // A plain object prints as name, arguments, then braced fields, and unlike a root it can be
    // printed repeatedly.
    TGraphQLObject object("node");
    // A TGraphQLInt node added as a field prints its value, -3, among the selections.
    object.AddArgument("id", 1).AddField("a").AddField(std::make_unique<TGraphQLInt>(-3));
    EXPECT_TRUE(object.HasArgs());
    EXPECT_TRUE(object.HasFields());
    EXPECT_EQ(object.ToString(), "node(id: 1) { a -3 }");
    EXPECT_EQ(object.ToString(), "node(id: 1) { a -3 }"); // printing a plain object keeps it

    // Floats print in plain decimal form with no trailing zeros, for example 1000000 and
    // -0.00000025, and a NaN prints as null.
    EXPECT_EQ(TGraphQLFloat(1.5).GetValue(), "1.5");
    // Decimal notation, never an exponent.
    EXPECT_EQ(TGraphQLFloat(1000000).GetValue(), "1000000");
    EXPECT_EQ(TGraphQLFloat(-2.5e-7).GetValue(), "-0.00000025");
    EXPECT_EQ(TGraphQLFloat(std::nan("")).GetValue(), "null");
    EXPECT_EQ(TGraphQLBoolean(true).GetValue(), "true");
    // A directive's text begins with a blank because it is appended directly after a field's name
    // and arguments.
    EXPECT_EQ(TGraphQLDirective(TGQLDirectiveName("skip"), TGQLParam("p")).GetValue(),
              " @skip(if: $p)");
    // A pair prints its key without quotes, then ": " and the value, here 0.25.
    EXPECT_EQ(
        TGraphQLPair(std::make_unique<TGraphQLString>("k"), std::make_unique<TGraphQLFloat>(0.25))
            .ToString(),
        "k: 0.25");
    // A parameter displays with a leading $, and a default-constructed one reports empty.
    EXPECT_EQ(TGQLParam("id").ToDisplayName(), "$id");
    EXPECT_TRUE(TGQLParam().IsEmpty());
}

TEST(GraphQLTest, MutationBaseHoldsTheName)
{
    // A default-constructed mutation holds an empty name until SetMutationName is called.
    TGraphQLMutation mutation;
    EXPECT_TRUE(mutation.MutationName().isEmpty());
    mutation.SetMutationName("productUpdate");
    EXPECT_EQ(mutation.MutationName(), "productUpdate");
}
