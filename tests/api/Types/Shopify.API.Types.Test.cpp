/*
 * Checks the result classes that hold query answers: shop, products, variants, collections,
 * locations, inventory, connections, nodes, staged targets and user errors. Store tests post a
 * GraphQL document to the fake store through the fixture's Data and load the returned "data"
 * member with Loaded. The remaining tests parse JSON literals with Parsed. Together they check
 * which sub-objects exist after a missing or a null member, the bounds of edge access, what AsJson
 * writes and how it reads back, deep copies through Assign and Clone, and how the loader coerces
 * numbers, strings and nulls.
 */
#include "FakeStore.h"
#include "Shopify.API.Types.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Documents as the program sends them.
const QString ShopLookupsQuery = QStringLiteral(
    "{ shop { productVendors(first: 250) { edges { node } } productTags(first: 250) { edges "
    "{ node } } productTypes(first: 250) { edges { node } } } }");

// The fragment is appended after a newline to queries that spread it with ...ProductData, so the
// query and its fragment travel as one document.
const QString ProductData = QStringLiteral(
    "fragment ProductData on Product { id title status productType vendor description "
    "descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
    "hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt updatedAt "
    "publishedAt }");

// The fragment selects ruleSet, which lets the collection test tell rule-based collections from
// custom ones.
const QString CollectionData = QStringLiteral(
    "fragment CollectionData on Collection { id handle title description descriptionHtml seo { "
    "title description } ruleSet { appliedDisjunctively rules { column relation condition } } "
    "productsCount sortOrder updatedAt }");

// A product with every kind of sub-object the program reads.
const QString FullProductQuery = QStringLiteral(
    "query product($id: ID!) { product(id: $id) { id handle title legacyResourceId tags "
    "featuredImage { id altText width height originalSrc transformedSrc(maxWidth: 80, maxHeight: "
    "80) } priceRange { minVariantPrice { amount currencyCode } maxVariantPrice { amount "
    "currencyCode } } seo { title description } collections(first: 5) { pageInfo { hasNextPage "
    "hasPreviousPage } edges { cursor node { id handle title } } } images(first: 3) { pageInfo { "
    "hasNextPage hasPreviousPage } edges { cursor node { id altText width height originalSrc "
    "transformedSrc(maxWidth: 300, maxHeight: 300) } } } options { id name position values } "
    "variants(first: 20) { edges { cursor node { id sku title barcode price compareAtPrice weight "
    "position updatedAt image { id } inventoryItem { id tracked harmonizedSystemCode unitCost { "
    "amount currencyCode } inventoryLevels(first: 6) { edges { cursor node { id available "
    "incoming location { id name } } } } } } } } } }");

// toObject gives an empty object for a value that is not an object, such as a null answer member.
// The result is then an object with nothing loaded rather than a crash.
template <typename T> std::unique_ptr<T> Loaded(const QJsonValue& AJson)
{
    auto object = std::make_unique<T>();
    object->LoadFromJson(AJson.toObject());
    return object;
}

// The same as Loaded, but from JSON text through the class's own string loader.
template <typename T> std::unique_ptr<T> Parsed(const QString& AJson)
{
    auto object = std::make_unique<T>();
    object->LoadFromString(AJson);
    return object;
}

using TProductPage = TShopifyConnectionObj<TShopifyProduct>;

class ResultClassesStoreTest : public FakeStoreTest
{
protected:
    // The "data" member of the store's answer.
    static QJsonObject Data(const QString& AQuery, const QJsonObject& AVariables = {})
    {
        // The fake store answers over HTTP. Status and the "errors" check are EXPECTs, so a
        // failure is reported with the body and the test goes on.
        const TestHttpReply reply = store().postGraphQL(AQuery, AVariables);
        EXPECT_EQ(reply.status, 200) << reply.error.toStdString();
        EXPECT_FALSE(reply.json().contains(u"errors")) << reply.body.toStdString();
        // Returns only the "data" member. Callers index it by the root field of their query.
        return reply.json()[u"data"].toObject();
    }

    static std::unique_ptr<TShopifyProduct> FullProduct(int ANumber)
    {
        // FakeCatalogue::productId turns a catalogue number into the product id passed as the $id
        // variable of the full query.
        return Loaded<TShopifyProduct>(
            Data(FullProductQuery,
                 {{QStringLiteral("id"), FakeCatalogue::productId(ANumber)}})[u"product"]);
    }
};

TEST_F(ResultClassesStoreTest, ShopAnswerOfTheStoreLoads)
{
    // Only four members are asked for. The three lookup connections in the AsJson below are the
    // empty ones the shop creates itself.
    const auto shop = Loaded<TShopifyShop>(
        Data(QStringLiteral("{ shop { id name email description } }"))[u"shop"]);
    EXPECT_EQ(shop->FID, QStringLiteral("gid://shopify/Shop/55001"));
    EXPECT_EQ(shop->FName, QStringLiteral("Crateline Caf\u00E9"));
    EXPECT_EQ(shop->FEmail, QStringLiteral("owner@%1.example.com").arg(store().storeName()));
    EXPECT_FALSE(shop->IsEmpty());
    // Not asked for, yet there to read: created with the shop.
    EXPECT_EQ(shop->AsJson(),
              QStringLiteral(R"({"id":"gid://shopify/Shop/55001","name":"Crateline Caf\u00E9",)"
                             R"("email":"owner@%1.example.com",)"
                             R"("description":"Crates, boxes and shelving for small shops.",)"
                             R"("productVendors":{"pageInfo":{"hasNextPage":false,)"
                             R"("hasPreviousPage":false}},"productTags":{"pageInfo":{)"
                             R"("hasNextPage":false,"hasPreviousPage":false}},)"
                             R"("productTypes":{"pageInfo":{"hasNextPage":false,)"
                             R"("hasPreviousPage":false}}})")
                  .arg(store().storeName()));

    // The lookups query asks for up to 250 of each. The counts below are what the fake catalogue
    // holds.
    const auto lookups = Loaded<TShopifyShop>(Data(ShopLookupsQuery)[u"shop"]);
    const TShopifyStringConnection& vendors = *lookups->FProductVendors;
    ASSERT_EQ(vendors.Count(), 8);
    EXPECT_TRUE(vendors.HasData());
    EXPECT_FALSE(vendors.FPageInfo->HasPagination());
    EXPECT_EQ(vendors.GetEdgeNode(1), QStringLiteral("Caf\u00E9 Mobil"));
    EXPECT_EQ(vendors.GetEdgeNode(7), QStringLiteral("Regalia"));
    // Valid indexes run from 0 to Count()-1. Here 8 equals Count() and -1 is below it, and both
    // raise.
    EXPECT_THROW(vendors.GetEdgeNode(8), EArgumentOutOfRangeException);
    EXPECT_THROW(vendors.GetEdgeNode(-1), EArgumentOutOfRangeException);
    EXPECT_EQ(lookups->FProductTags->Count(), 12);
    EXPECT_EQ(lookups->FProductTypes->GetEdgeNode(3), QStringLiteral("Crate"));
}

TEST_F(ResultClassesStoreTest, ProductPageLoads)
{
    const auto page = Loaded<TProductPage>(Data(
        QStringLiteral("{ products(first: 50) { pageInfo { hasNextPage hasPreviousPage } edges { "
                       "cursor node { ...ProductData } } } }\n")
        + ProductData)[u"products"]);
    // Fifty products are asked for, and the page says more follow.
    ASSERT_EQ(page->Count(), 50);
    EXPECT_TRUE(page->PageInfo()->HasPagination());
    EXPECT_FALSE(page->Edges()[49]->FCursor.isEmpty());

    const TShopifyProduct& oak = *page->GetEdgeNode(0);
    EXPECT_EQ(oak.FID, FakeCatalogue::productId(1001));
    // Tags are joined with a comma and no blank.
    EXPECT_EQ(oak.TagsAsStr(), QStringLiteral("eco,handmade,kitchen"));
    EXPECT_EQ(oak.FSeo->FTitle, QStringLiteral("Oak Classic Crate | Crateline"));
    EXPECT_EQ(oak.FCreatedAt, QStringLiteral("2021-01-01T09:00:00Z")); // kept as text
    // Not asked for: the featured image is the empty one created with the product.
    ASSERT_TRUE(oak.FFeaturedImage);
    EXPECT_TRUE(oak.FeaturedImageFileName().isEmpty());

    const TShopifyProduct& pine = *page->GetEdgeNode(1);
    EXPECT_EQ(pine.FStatus, QStringLiteral("DRAFT"));
    // The flag and the inventory total are read as bool and int, not kept as text.
    EXPECT_TRUE(pine.FHasOnlyDefaultVariant);
    EXPECT_EQ(pine.FTotalInventory, 7);
    // A product without tags gives an empty list and an empty joined text.
    EXPECT_TRUE(pine.Tags().isEmpty());
    EXPECT_TRUE(pine.TagsAsStr().isEmpty());
    EXPECT_TRUE(pine.FSeo->FTitle.isEmpty());
    EXPECT_TRUE(pine.FPublishedAt.isEmpty());
    // Escaped quotes and accented letters in the title survive the round trip through the store.
    EXPECT_EQ(page->GetEdgeNode(3)->FTitle,
              QStringLiteral("Beech Classic Crate \"Caf\u00E9\" \u00C9dition"));
}

TEST_F(ResultClassesStoreTest, ProductWithVariantsLevelsAndImagesLoads)
{
    const auto product = FullProduct(1001);
    EXPECT_TRUE(product->FLegacyResourceId); // the id text "1001" in a flag
    // The featured image file name is the transformedSrc the query asked for, at 80 by 80.
    EXPECT_EQ(product->FeaturedImageFileName(),
              store().cdnUrl(QStringLiteral("shop/products/p1001-1_80x80.png?v=1656670830")));
    // Money amounts are kept as the text the store sent, "10.0" rather than a number.
    EXPECT_EQ(product->FPriceRange->FMinVariantPrice->FAmount, QStringLiteral("10.0"));
    EXPECT_EQ(product->FPriceRange->FMaxVariantPrice->FCurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(product->FCollections->Count(), 5);
    EXPECT_EQ(product->FCollections->GetEdgeNode(4)->FHandle, QStringLiteral("all-crates"));
    // Only three images were asked for, so the page reports a next page.
    EXPECT_TRUE(product->FImages->PageInfo()->FHasNextPage);
    EXPECT_EQ(product->FImages->GetEdgeNode(1)->FWidth, 1024);
    EXPECT_TRUE(product->FImages->GetEdgeNode(1)->FAltText.isEmpty());

    ASSERT_EQ(product->Options().size(), 2u);
    EXPECT_EQ(product->Options()[0]->ValuesAsStr(), QStringLiteral("S,M,L"));
    EXPECT_EQ(product->Options()[1]->FName, QStringLiteral("Colour"));
    EXPECT_EQ(product->Options()[1]->FPosition, 2);
    EXPECT_EQ(product->Options()[1]->ValuesAsStr(), QStringLiteral("Natural,Black,White"));

    // Nine variant edges come back here, the number the options above allow: three sizes times
    // three colours.
    ASSERT_EQ(product->FVariants->Count(), 9);
    const TShopifyVariant& first = *product->FVariants->GetEdgeNode(0);
    EXPECT_EQ(first.FTitle, QStringLiteral("S / Natural"));
    // Prices keep the store's text, with two decimals here, while weight is read as a double.
    EXPECT_EQ(first.FPrice, QStringLiteral("10.00"));
    EXPECT_EQ(first.FCompareAtPrice, QStringLiteral("15.00"));
    EXPECT_DOUBLE_EQ(first.FWeight, 0.5);
    EXPECT_EQ(first.FImage->FID, FakeCatalogue::imageId(600101));
    // updatedAt is parsed into a QDateTime in UTC, unlike createdAt on the product, which stays
    // text.
    EXPECT_EQ(first.FUpdatedAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(first.FInventoryItem->FUnitCost->FAmount, QStringLiteral("4.0"));
    const auto& levels = *first.FInventoryItem->FInventoryLevels;
    ASSERT_EQ(levels.Count(), 4);
    EXPECT_FALSE(levels.PageInfo()->HasPagination()); // not asked for: created empty
    EXPECT_EQ(levels.GetEdgeNode(1)->FAvailable, 5);
    EXPECT_EQ(levels.GetEdgeNode(3)->FIncoming, 10);
    EXPECT_EQ(levels.GetEdgeNode(3)->FLocation->FName, QStringLiteral("Pop-up Wien"));

    // Neither unit cost nor barcode: the cost object is gone, the text empty.
    const auto plain = FullProduct(1003);
    const TShopifyVariant& variant = *plain->FVariants->GetEdgeNode(0);
    // The item's unit cost is null for this product, and a null member removes the sub-object the
    // item created, so FUnitCost is empty.
    EXPECT_FALSE(variant.FInventoryItem->FUnitCost);
    EXPECT_TRUE(variant.FBarcode.isEmpty());
    EXPECT_TRUE(variant.FCompareAtPrice.isEmpty());
    EXPECT_EQ(variant.FInventoryItem->FHarmonizedSystemCode, QStringLiteral("442190"));

    // Without images the featured image is null, and so is each variant's image.
    const auto bare = FullProduct(1002);
    // The store sends null for the featured image, so the pointer is cleared.
    EXPECT_FALSE(bare->FFeaturedImage);
    EXPECT_TRUE(bare->FeaturedImageFileName().isEmpty());
    // The images connection still exists but holds no edges.
    EXPECT_FALSE(bare->FImages->HasData());
    EXPECT_FALSE(bare->FVariants->GetEdgeNode(0)->FImage);
}

TEST_F(ResultClassesStoreTest, CollectionsTellCustomFromRuleBased)
{
    const auto page = Loaded<TShopifyConnectionObj<TShopifyCollection>>(
        Data(QStringLiteral(
                 "{ collections(first: 60) { pageInfo { hasNextPage hasPreviousPage } edges { "
                 "cursor node { ...CollectionData } } } }\n")
             + CollectionData)[u"collections"]);
    // The page must hold every collection the catalogue has, custom and rule-based, within the 60
    // asked for.
    ASSERT_EQ(page->Count(), FakeCatalogue::CustomCollections + FakeCatalogue::SmartCollections);
    for (const auto& edge : page->Edges()) {
        const TShopifyCollection& collection = *edge->FNode;
        // The number after the last '/' of the id decides the expected kind: ids from
        // FirstCollection up to, but not including, FirstCollection + CustomCollections are
        // custom.
        const bool custom = collection.FID.section(u'/', -1).toInt()
            < FakeCatalogue::FirstCollection + FakeCatalogue::CustomCollections;
        EXPECT_EQ(collection.IsCustom(), custom) << collection.FID.toStdString();
        if (!custom) {
            // Every rule-based collection must carry at least one rule.
            EXPECT_TRUE(collection.FRuleSet->HasRules()) << collection.FID.toStdString();
        }
    }

    // Indexes 58 and 59 are the last two of the sixty collections.
    const TShopifyCollection& saleOrLimited = *page->GetEdgeNode(58);
    EXPECT_EQ(saleOrLimited.FTitle, QStringLiteral("Sale & Limited"));
    // This collection matches products that meet any one of its rules.
    EXPECT_TRUE(saleOrLimited.FRuleSet->FAppliedDisjunctively);
    const TShopifyCollection& premium = *page->GetEdgeNode(59);
    EXPECT_EQ(premium.FRuleSet->Count(), 2);
    EXPECT_EQ(premium.FRuleSet->Rules()[1]->FColumn, QStringLiteral("VARIANT_PRICE"));
    // What the cache keeps of a rule set.
    EXPECT_EQ(premium.FRuleSet->AsJson(),
              QStringLiteral(R"({"appliedDisjunctively":false,"rules":[)"
                             R"({"column":"TYPE","relation":"EQUALS","condition":"Crate"},)"
                             R"({"column":"VARIANT_PRICE","relation":"GREATER_THAN",)"
                             R"("condition":"50"}]})"));

    // A collection's products, one of them without an image.
    const auto home = Loaded<TShopifyCollection>(Data(QStringLiteral(
        "{ collection(id: \"gid://shopify/Collection/5001\") { id title productsCount products("
        "first: 50) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id title "
        "status featuredImage { id transformedSrc(maxWidth: 80, maxHeight: 80) } } } } } }"))
                                                     [u"collection"]);
    // productsCount gives the full total of 60, while the page holds 50 and flags a next page.
    EXPECT_EQ(home->FProductsCount, 60);
    EXPECT_TRUE(home->FProducts->PageInfo()->FHasNextPage);
    ASSERT_EQ(home->FProducts->Count(), 50);
    EXPECT_EQ(home->FProducts->GetEdgeNode(0)->FeaturedImageFileName(),
              store().cdnUrl(QStringLiteral("shop/products/p1001-1_80x80.png?v=1656670830")));
    EXPECT_EQ(home->FProducts->GetEdgeNode(1)->FStatus, QStringLiteral("DRAFT"));
    // A product whose featured image is null gives an empty file name.
    EXPECT_TRUE(home->FProducts->GetEdgeNode(1)->FeaturedImageFileName().isEmpty());
}

TEST_F(ResultClassesStoreTest, NodesKeepTheNullOfAnUnknownId)
{
    // The middle id names no product, so the store answers null at that position.
    const QJsonArray ids {FakeCatalogue::productId(1001), FakeCatalogue::productId(999999),
                          FakeCatalogue::productId(1002)};
    const auto nodes = Loaded<TShopifyNodes<TShopifyProduct>>(
        Data(QStringLiteral("query getNodeByIDs($ids: [ID!]!) { nodes(ids: $ids) { "
                            "...ProductData } }\n")
                 + ProductData,
             {{QStringLiteral("ids"), ids}}));
    ASSERT_EQ(nodes->Count(), 3);
    EXPECT_TRUE(nodes->HasData());
    EXPECT_EQ(nodes->Nodes()[0]->TagsAsStr(), QStringLiteral("eco,handmade,kitchen"));
    // The null entry is kept at index 1 instead of being dropped, so the entries stay aligned with
    // the requested ids.
    EXPECT_EQ(nodes->Nodes()[1], nullptr);
    EXPECT_EQ(nodes->Nodes()[2]->FID, FakeCatalogue::productId(1002));

    // Written and read back, the entry stays where it was.
    const QString written = nodes->AsJson();
    // The null must be written as JSON null between the two objects for the reread to keep the
    // position.
    EXPECT_THAT(written.toStdString(), testing::HasSubstr("},null,{"));
    const auto reread = Parsed<TShopifyNodes<TShopifyProduct>>(written);
    ASSERT_EQ(reread->Count(), 3);
    EXPECT_EQ(reread->Nodes()[1], nullptr);
    // Writing the reread object gives the identical text, so the round trip loses nothing.
    EXPECT_EQ(reread->AsJson(), written);
}

TEST_F(ResultClassesStoreTest, LocationsAndInventoryLevelsLoad)
{
    // includeInactive makes the deactivated Leipzig depot appear among the five locations.
    const auto locations = Loaded<TShopifyConnectionObj<TShopifyLocation>>(Data(QStringLiteral(
        "{ locations(first: 50, includeInactive: true) { pageInfo { hasNextPage hasPreviousPage "
        "} edges { cursor node { id name isActive fulfillsOnlineOrders activatable "
        "addressVerified deactivatable deactivatedAt deletable hasActiveInventory "
        "hasUnfulfilledOrders legacyResourceId shipsInventory address { address1 address2 city "
        "country countryCode formatted latitude longitude phone province provinceCode zip } } } } "
        "}"))[u"locations"]);
    ASSERT_EQ(locations->Count(), 5);
    EXPECT_FALSE(locations->PageInfo()->HasPagination());
    // Locations are looked up by name, so the checks do not depend on the order the store returns
    // them in. The pointers stay owned by the connection, which lives to the end of the test.
    QMap<QString, const TShopifyLocation*> byName;
    for (const auto& edge : locations->Edges())
        byName.insert(edge->FNode->FName, edge->FNode.get());

    const TShopifyLocation& main = *byName.value(QStringLiteral("Main Warehouse"));
    EXPECT_TRUE(main.FIsActive);
    EXPECT_EQ(main.FLegacyResourceId, 7001u); // a number here, sent as text
    EXPECT_TRUE(main.FDeactivatedAt.isEmpty());
    // formatted is a list of address lines, joined here for one comparison.
    EXPECT_EQ(main.FAddress->FFormatted.join(QStringLiteral(", ")),
              QStringLiteral("Lagerstra\u00DFe 12, Halle 3, 10117 Berlin, Germany"));
    EXPECT_DOUBLE_EQ(main.FAddress->FLatitude, 52.52);
    const TShopifyLocation& leipzig = *byName.value(QStringLiteral("Old Depot Leipzig"));
    EXPECT_FALSE(leipzig.FIsActive);
    EXPECT_TRUE(leipzig.FDeletable);
    EXPECT_EQ(leipzig.FDeactivatedAt, QStringLiteral("2022-05-02T09:00:00Z"));
    const TShopifyLocation& wien = *byName.value(QStringLiteral("Pop-up Wien"));
    // A null latitude reads as 0.
    EXPECT_EQ(wien.FAddress->FLatitude, 0); // null
    EXPECT_EQ(wien.FAddress->FProvinceCode, QStringLiteral("AT-9"));

    const auto item = Loaded<TShopifyInventoryItem>(Data(QStringLiteral(
        "{ inventoryItem(id: \"gid://shopify/InventoryItem/400101\") { id countryCodeOfOrigin "
        "inventoryLevels(first: 100) { edges { cursor node { id available incoming location { id "
        "name } } } } } }"))[u"inventoryItem"]);
    EXPECT_EQ(item->FCountryCodeOfOrigin, QStringLiteral("DE"));
    ASSERT_EQ(item->FInventoryLevels->Count(), 4);
    // A level id is built from a location number and an inventory item number.
    EXPECT_EQ(item->FInventoryLevels->GetEdgeNode(0)->FID,
              FakeCatalogue::inventoryLevelId(7001, 400101));
    EXPECT_EQ(item->FInventoryLevels->GetEdgeNode(2)->FLocation->FName,
              QStringLiteral("Hamburg Depot"));
}

TEST_F(ResultClassesStoreTest, StagedTargetsAndUserErrorsLoad)
{
    const QString document = QStringLiteral(
        "mutation stagedUploadsCreate($input: [StagedUploadInput!]!) { stagedUploadsCreate(input: "
        "$input) { stagedTargets { resourceUrl url parameters { name value } } userErrors { field "
        "message } } }");
    // One upload input with file name, HTTP method, MIME type and resource kind.
    const QJsonObject variables {
        {QStringLiteral("input"),
         QJsonArray {QJsonObject {{QStringLiteral("filename"), QStringLiteral("crate.png")},
                                  {QStringLiteral("httpMethod"), QStringLiteral("POST")},
                                  {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                  {QStringLiteral("resource"), QStringLiteral("PRODUCT_IMAGE")}}}}};

    const QJsonObject answer = Data(document, variables)[u"stagedUploadsCreate"].toObject();
    // The staged target is loaded from the first element of the array. A value outside the array
    // would load as an empty target.
    const auto target = Loaded<TShopifyStagedTargets>(answer[u"stagedTargets"][0]);
    EXPECT_FALSE(target->FUrl.isEmpty());
    ASSERT_GT(target->Parameters().size(), 4u);
    QString key;
    // The "key" parameter is found in the raw answer so ImageUrl can be checked against what the
    // store actually sent.
    for (const QJsonValue& parameter : answer[u"stagedTargets"][0][u"parameters"].toArray()) {
        if (parameter[u"name"].toString() == u"key")
            key = parameter[u"value"].toString();
    }
    EXPECT_THAT(key.toStdString(), testing::EndsWith("/crate.png"));
    EXPECT_EQ(target->ImageUrl(), key);

    // The fake store is told to answer stagedUploadsCreate with these two user errors, one tied to
    // a field path and one with a null field.
    store().scriptUserErrors(
        QStringLiteral("stagedUploadsCreate"),
        QJsonArray {
            QJsonObject {{QStringLiteral("field"),
                          QJsonArray {QStringLiteral("input"), QStringLiteral("0"),
                                      QStringLiteral("fileSize")}},
                         {QStringLiteral("message"), QStringLiteral("File size is too large")}},
            QJsonObject {{QStringLiteral("field"), QJsonValue::Null},
                         {QStringLiteral("message"), QStringLiteral("Too many files")}}});
    const QJsonArray errors
        = Data(document, variables)[u"stagedUploadsCreate"][u"userErrors"].toArray();
    ASSERT_EQ(errors.size(), 2);
    const auto fileSize = Loaded<TShopifyUserErrors>(errors[0]);
    EXPECT_EQ(
        fileSize->Field(),
        QStringList({QStringLiteral("input"), QStringLiteral("0"), QStringLiteral("fileSize")}));
    // As with payloads, message comes before field in the written form.
    EXPECT_EQ(fileSize->AsJson(),
              QStringLiteral(R"({"message":"File size is too large",)"
                             R"("field":["input","0","fileSize"]})"));
    const auto general = Loaded<TShopifyUserErrors>(errors[1]);
    // A null field reads as an empty path.
    EXPECT_TRUE(general->Field().isEmpty());
    EXPECT_EQ(general->FMessage, QStringLiteral("Too many files"));
}

TEST_F(ResultClassesStoreTest, AssignAndCloneCopyInFull)
{
    const auto product = FullProduct(1001);
    const QString original = product->AsJson();
    TShopifyProduct copy;
    // Assign copies every member, including nested connections, options and the featured image.
    copy.Assign(*product);
    EXPECT_EQ(copy.AsJson(), original);
    EXPECT_EQ(copy.FCollections->GetEdgeNode(0)->FID, FakeCatalogue::collectionId(5001));
    EXPECT_EQ(copy.FFeaturedImage->FID, FakeCatalogue::imageId(600101));
    EXPECT_EQ(copy.Options()[1]->FID, QStringLiteral("gid://shopify/ProductOption/800012"));

    // Nothing is shared: changing the source leaves the copy as it was.
    TShopifyVariant& variant = *product->FVariants->GetEdgeNode(0);
    // The source's nested objects are changed and removed below. If the copy shared any of them,
    // its JSON would differ from the original.
    variant.FInventoryItem->FUnitCost->FAmount = QStringLiteral("1");
    variant.FInventoryItem->FInventoryLevels->GetEdgeNode(0)->FLocation->FName.clear();
    product->FOptionsArray[0]->FValuesArray.clear();
    product->FTagsArray.clear();
    product->FFeaturedImage.reset();
    EXPECT_EQ(copy.AsJson(), original);

    // Assigning over a loaded object replaces what it held, absent objects included.
    const auto bare = FullProduct(1002);
    // Assigning the bare product clears the featured image the copy held, since the source has
    // none.
    copy.Assign(*bare);
    EXPECT_EQ(copy.AsJson(), bare->AsJson());
    EXPECT_FALSE(copy.FFeaturedImage);
    EXPECT_EQ(copy.Options().size(), 1u);
    // Assigning an object to itself leaves its content as it was.
    copy.Assign(copy);
    EXPECT_EQ(copy.AsJson(), bare->AsJson());

    // A source of another class copies what the two share: id and handle.
    const auto collection = Parsed<TShopifyCollection>(
        QStringLiteral(R"({"id": "gid://shopify/Collection/5001", "handle": "home-page",)"
                       R"( "title": "Home page"})"));
    TShopifyProduct fromCollection;
    fromCollection.FTitle = QStringLiteral("kept");
    // Only the shared id and handle are copied from the collection. The title the product already
    // held stays.
    fromCollection.Assign(*collection);
    EXPECT_EQ(fromCollection.FID, collection->FID);
    EXPECT_EQ(fromCollection.FHandle, QStringLiteral("home-page"));
    EXPECT_EQ(fromCollection.FTitle, QStringLiteral("kept"));

    TShopifyConnectionObj<TShopifyVariant> variants;
    // A connection assigns too: its JSON matches the source's edges and page info.
    variants.Assign(*bare->FVariants);
    EXPECT_EQ(variants.AsJson(), bare->FVariants->AsJson());
    auto& edge = *bare->FVariants->Edges()[0];
    const auto edgeClone = TShopifyEdge<TShopifyVariant>::Clone(edge);
    EXPECT_EQ(edgeClone->AsJson(), edge.AsJson());
    // The cloned edge has its own node, not the source edge's node.
    EXPECT_NE(edgeClone->FNode.get(), edge.FNode.get());
    const auto optionClone = TShopifyOption::Clone(*copy.Options()[0]);
    EXPECT_EQ(optionClone->FName, QStringLiteral("Title"));
    // The bare product's single option is the default one, with one value.
    EXPECT_EQ(optionClone->ValuesAsStr(), QStringLiteral("Default Title"));
}

TEST(ResultClassesTest, CollectionIsCustomOnlyWhenItsRuleSetIsNull)
{
    struct Case
    {
        const char* name;
        const char* json;
        bool custom;
        qsizetype rules;
    };
    const Case cases[] = {
        {"rule set null", R"({"ruleSet": null})", true, 0},
        {"rule set not asked for", R"({"title": "Storage"})", false, 0},
        {"no rules", R"({"ruleSet": {"appliedDisjunctively": true, "rules": []}})", false, 0},
        {"two rules",
         R"({"ruleSet": {"rules": [{"column": "TAG", "relation": "EQUALS", "condition": "oak"},)"
         R"( {"column": "TITLE", "relation": "CONTAINS", "condition": "crate"}]}})",
         false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto collection = Parsed<TShopifyCollection>(QString::fromUtf8(c.json));
        EXPECT_EQ(collection->IsCustom(), c.custom);
        // Only for rule-based cases is FRuleSet known to exist, so its counts are checked there
        // alone.
        if (!c.custom) {
            EXPECT_EQ(collection->FRuleSet->Count(), c.rules);
            EXPECT_EQ(collection->FRuleSet->HasRules(), c.rules > 0);
        }
    }
}

TEST(ResultClassesTest, HasPaginationWhenEitherFlagIsSet)
{
    // HasPagination is true if either flag is true. Missing flags and null flags both read as
    // false.
    const std::pair<const char*, bool> cases[] = {
        {R"({"hasNextPage": false, "hasPreviousPage": false})", false},
        {R"({})", false},
        {R"({"hasNextPage": null, "hasPreviousPage": null})", false},
        {R"({"hasNextPage": true})", true},
        {R"({"hasNextPage": false, "hasPreviousPage": true})", true},
        {R"({"hasNextPage": true, "hasPreviousPage": true})", true},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(Parsed<TShopifyPageInfo>(QString::fromUtf8(json))->HasPagination(), expected)
            << json;
}

TEST(ResultClassesTest, ImageUrlIsTheParameterNamedExactlyKey)
{
    // ImageUrl takes the first parameter whose name is exactly "key". Case and blanks count, so
    // "Key", "KEY" and " key" do not match, and of two "key" entries "one" wins. No match, no
    // parameters or no parameters member all give "".
    const std::pair<const char*, const char*> cases[] = {
        {R"({"parameters": [{"name": "Key", "value": "upper"}, {"name": "key", "value": "lower"}]})",
         "lower"},
        {R"({"parameters": [{"name": "key", "value": "one"}, {"name": "key", "value": "two"}]})",
         "one"},
        {R"({"parameters": [{"name": "KEY", "value": "x"}, {"name": " key", "value": "y"}]})", ""},
        {R"({"parameters": []})", ""},
        {R"({"url": "https://upload.example.com/"})", ""},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(Parsed<TShopifyStagedTargets>(QString::fromUtf8(json))->ImageUrl(),
                  QString::fromUtf8(expected))
            << json;
}

TEST(ResultClassesTest, TagsAndValuesJoinWithACommaAndNoBlank)
{
    struct Case
    {
        const char* array; // null: no member
        const char* joined;
        qsizetype count;
    };
    // Elements are joined with a comma and are not trimmed, so " lead" keeps its blank and gives
    // "two words, lead". An empty array, null and a missing member all give an empty text and zero
    // elements.
    const Case cases[] = {
        {R"(["a", "b"])", "a,b", 2},
        {R"(["oak"])", "oak", 1},
        {R"(["two words", " lead"])", "two words, lead", 2},
        {R"([])", "", 0},
        {"null", "", 0},
        {nullptr, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array ? c.array : "no member");
        // With a null array the case builds "{}", so the member is missing altogether. Otherwise
        // it builds {"key": array} with the JSON given as is.
        const auto member = [&](const char* AKey) {
            return c.array ? QStringLiteral("{\"%1\": %2}")
                                 .arg(QLatin1StringView(AKey), QString::fromUtf8(c.array))
                           : QStringLiteral("{}");
        };
        // Product tags and option values must follow the same joining and counting rules.
        const auto product = Parsed<TShopifyProduct>(member("tags"));
        EXPECT_EQ(product->TagsAsStr(), QString::fromUtf8(c.joined));
        EXPECT_EQ(product->Tags().size(), c.count);
        const auto option = Parsed<TShopifyOption>(member("values"));
        EXPECT_EQ(option->ValuesAsStr(), QString::fromUtf8(c.joined));
        EXPECT_EQ(option->Count(), c.count);
        EXPECT_EQ(option->HasValues(), c.count > 0);
    }
}

// A member given as null removes the sub-object; a missing member leaves the
// one the owner created (or none, where the owner creates none).
template <typename T, typename M>
void ExpectNullAndMissing(const char* AMember, M T::*AField, bool ACreatedWithOwner)
{
    SCOPED_TRACE(AMember);
    const QString key = QString::fromUtf8(AMember);
    // With an empty object, the sub-object exists only if the owner creates it.
    EXPECT_EQ(bool(Parsed<T>(QStringLiteral("{}")).get()->*AField), ACreatedWithOwner);
    // An explicit null always clears the sub-object, even one the owner created.
    EXPECT_FALSE(Parsed<T>(QStringLiteral("{\"%1\": null}").arg(key)).get()->*AField);
    // An object given for the member creates the sub-object, even where the owner creates none.
    EXPECT_TRUE(Parsed<T>(QStringLiteral("{\"%1\": {}}").arg(key)).get()->*AField);
}

TEST(ResultClassesTest, NullMemberRemovesASubObjectAndAMissingOneKeepsIt)
{
    ExpectNullAndMissing("productVendors", &TShopifyShop::FProductVendors, true);
    ExpectNullAndMissing("productTags", &TShopifyShop::FProductTags, true);
    ExpectNullAndMissing("productTypes", &TShopifyShop::FProductTypes, true);
    ExpectNullAndMissing("pageInfo", &TShopifyStringConnection::FPageInfo, true);
    ExpectNullAndMissing("address", &TShopifyLocation::FAddress, true);
    ExpectNullAndMissing("unitCost", &TShopifyInventoryItem::FUnitCost, true);
    // These two owners create no sub-object, so "{}" leaves inventoryLevels and location null.
    ExpectNullAndMissing("inventoryLevels", &TShopifyInventoryItem::FInventoryLevels, false);
    ExpectNullAndMissing("location", &TShopifyInventoryLevel::FLocation, false);
    ExpectNullAndMissing("image", &TShopifyVariant::FImage, true);
    ExpectNullAndMissing("inventoryItem", &TShopifyVariant::FInventoryItem, true);
    ExpectNullAndMissing("maxVariantPrice", &TShopifyPriceRange::FMaxVariantPrice, true);
    ExpectNullAndMissing("minVariantPrice", &TShopifyPriceRange::FMinVariantPrice, true);
    ExpectNullAndMissing("featuredImage", &TShopifyCollectionProduct::FFeaturedImage, true);
    ExpectNullAndMissing("image", &TShopifyCollection::FImage, true);
    ExpectNullAndMissing("seo", &TShopifyCollection::FSeo, true);
    ExpectNullAndMissing("ruleSet", &TShopifyCollection::FRuleSet, true);
    ExpectNullAndMissing("products", &TShopifyCollection::FProducts, true);
    ExpectNullAndMissing("collections", &TShopifyProduct::FCollections, true);
    ExpectNullAndMissing("featuredImage", &TShopifyProduct::FFeaturedImage, true);
    ExpectNullAndMissing("images", &TShopifyProduct::FImages, true);
    ExpectNullAndMissing("metafields", &TShopifyProduct::FMetafields, true);
    ExpectNullAndMissing("priceRange", &TShopifyProduct::FPriceRange, true);
    ExpectNullAndMissing("seo", &TShopifyProduct::FSeo, true);
    ExpectNullAndMissing("variants", &TShopifyProduct::FVariants, true);
    ExpectNullAndMissing("pageInfo", &TShopifyConnectionObj<TShopifyVariant>::FPageInfo, true);
    ExpectNullAndMissing("node", &TShopifyEdge<TShopifyLocation>::FNode, true);
}

TEST(ResultClassesTest, RuleSetAsJsonLeavesOutEmptyTextsAndArraysAndReadsBack)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"appliedDisjunctively": false, "rules": [)"
         R"({"column": "TAG", "relation": "EQUALS", "condition": "oak"},)"
         R"({"column": "VARIANT_PRICE", "relation": "GREATER_THAN", "condition": "10"}]})",
         R"({"appliedDisjunctively":false,"rules":[)"
         R"({"column":"TAG","relation":"EQUALS","condition":"oak"},)"
         R"({"column":"VARIANT_PRICE","relation":"GREATER_THAN","condition":"10"}]})"},
        {R"({"appliedDisjunctively": true, "rules": []})", R"({"appliedDisjunctively":true})"},
        {R"({"rules": [{"column": "TITLE", "relation": "CONTAINS", "condition": ""}]})",
         R"({"appliedDisjunctively":false,"rules":[{"column":"TITLE","relation":"CONTAINS"}]})"},
        {R"({"rules": [{"column": "T\u00C4G", "relation": "EQUALS", "condition": "\"x\""}]})",
         R"({"appliedDisjunctively":false,"rules":[)"
         R"({"column":"T\u00C4G","relation":"EQUALS","condition":"\"x\""}]})"},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        const auto ruleSet = Parsed<TShopifyRuleSet>(QString::fromUtf8(json));
        const QString written = ruleSet->AsJson();
        EXPECT_EQ(written, QString::fromUtf8(expected));
        // The cache keeps this text and reads it back into a rule set.
        const auto reread = Parsed<TShopifyRuleSet>(written);
        // Reading the written text gives the same rule count and the same text again, which the
        // cache depends on.
        EXPECT_EQ(reread->Count(), ruleSet->Count());
        EXPECT_EQ(reread->AsJson(), written);
    }

    const auto ruleSet = Parsed<TShopifyRuleSet>(QString::fromUtf8(cases[0].first));
    // After Clear no rules are left, and the output holds only the flag.
    ruleSet->Clear();
    EXPECT_FALSE(ruleSet->HasRules());
    EXPECT_EQ(ruleSet->AsJson(), QStringLiteral(R"({"appliedDisjunctively":false})"));
}

TEST(ResultClassesTest, EdgeNodeOutsideTheListRaises)
{
    // A page with only page info has no edges, so even index 0 raises.
    const auto empty = Parsed<TProductPage>(QStringLiteral(R"({"pageInfo": {}})"));
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_FALSE(empty->HasData());
    EXPECT_THROW(empty->GetEdgeNode(0), EArgumentOutOfRangeException);

    const auto page = Parsed<TProductPage>(QStringLiteral(
        R"({"edges": [{"cursor": "YQ==", "node": {"title": "a"}}, {"cursor": "Yg==", "node": null}]})"));
    EXPECT_EQ(page->GetEdgeNode(0)->FTitle, QStringLiteral("a"));
    // An edge whose node is null is still a valid index: it gives nullptr instead of raising.
    EXPECT_EQ(page->GetEdgeNode(1), nullptr);
    EXPECT_THROW(page->GetEdgeNode(2), EArgumentOutOfRangeException);
    EXPECT_THROW(page->GetEdgeNode(-1), EArgumentOutOfRangeException);
    // Clear drops the edges, so an index that was valid before now raises.
    page->Clear();
    EXPECT_FALSE(page->HasData());
    EXPECT_THROW(page->GetEdgeNode(0), EArgumentOutOfRangeException);

    const auto shop = Parsed<TShopifyShop>(QStringLiteral(R"({"productTypes": {"edges": []}})"));
    // An empty edges array inside a shop lookup behaves like any empty connection.
    EXPECT_FALSE(shop->FProductTypes->HasData());
    EXPECT_THROW(shop->FProductTypes->GetEdgeNode(0), EArgumentOutOfRangeException);
}

TEST(ResultClassesTest, ObjectWithABlankIdIsEmpty)
{
    // IsEmpty looks only at whether the id is blank. Whitespace of any kind counts as blank, while
    // an id with text between blanks, or "0", does not.
    const std::pair<QString, bool> cases[] = {
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("\t\r\n "), true},
        {QStringLiteral(" gid://shopify/Product/1 "), false},
        {QStringLiteral("0"), false},
    };
    for (const auto& [id, empty] : cases) {
        TShopifyImage image;
        image.FID = id;
        EXPECT_EQ(image.IsEmpty(), empty) << id.toStdString();
    }
}

TEST(ResultClassesTest, LoaderTakesWhatTheStoreSends)
{
    // The store may send numbers as text and text as numbers. Prices become text, 19.99 as "19.99"
    // and 20 as "20". 12.0 and "3" become ints, "1.5" becomes a double and 1200.0 becomes an int
    // width.
    const auto variant = Parsed<TShopifyVariant>(QStringLiteral(
        R"({"price": 19.99, "compareAtPrice": 20, "inventoryQuantity": 12.0, "position": "3",)"
        R"( "weight": "1.5", "image": {"width": 1200.0, "height": 800}})"));
    EXPECT_EQ(variant->FPrice, QStringLiteral("19.99"));
    EXPECT_EQ(variant->FCompareAtPrice, QStringLiteral("20"));
    EXPECT_EQ(variant->FInventoryQuantity, 12);
    EXPECT_EQ(variant->FPosition, 3);
    EXPECT_DOUBLE_EQ(variant->FWeight, 1.5);
    EXPECT_EQ(variant->FImage->FWidth, 1200);

    // Null scalars read as the type's default.
    const auto nulls = Parsed<TShopifyVariant>(QStringLiteral(
        R"({"sku": null, "inventoryQuantity": null, "weight": null, "taxable": null,)"
        R"( "updatedAt": null, "price": null})"));
    EXPECT_TRUE(nulls->FSku.isEmpty());
    EXPECT_EQ(nulls->FInventoryQuantity, 0);
    EXPECT_EQ(nulls->FWeight, 0);
    EXPECT_FALSE(nulls->FTaxable);
    // A null date gives an invalid QDateTime rather than some fixed time.
    EXPECT_FALSE(nulls->FUpdatedAt.isValid());
    EXPECT_TRUE(nulls->FPrice.isEmpty());

    // A product holds its legacy resource id as a flag, a location as a number.
    const std::pair<const char*, bool> products[] = {
        {R"({"legacyResourceId": "7001"})", true},
        {R"({"legacyResourceId": 7001})", true},
        {R"({"legacyResourceId": "0"})", false},
        {R"({"legacyResourceId": null})", false},
        {R"({})", false},
    };
    for (const auto& [json, expected] : products)
        EXPECT_EQ(Parsed<TShopifyProduct>(QString::fromUtf8(json))->FLegacyResourceId, expected)
            << json;
    // A location keeps the legacy resource id as an unsigned number.
    EXPECT_EQ(Parsed<TShopifyLocation>(QStringLiteral(R"({"legacyResourceId": 61001})"))
                  ->FLegacyResourceId,
              61001u);

    // A fractional number for an integer member raises EJSONException instead of being cut down to
    // 1.
    EXPECT_THROW(Parsed<TShopifyVariant>(QStringLiteral(R"({"inventoryQuantity": 1.5})")),
                 EJSONException);
}

} // namespace
