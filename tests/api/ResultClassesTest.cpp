/*
 * Checks how the Shopify result classes load from JSON, write themselves back with AsJson, copy
 * with Assign and Clone, and report derived values. Answers come from fixture files, from the fake
 * store over HTTP, or from inline JSON; Loaded reads a QJsonValue and Parsed reads text, each into
 * a fresh object. The cases fix the loader's rules: a null member removes a sub-object while a
 * missing one keeps what the owner created, scalars accept numbers and text alike, edge lookups
 * outside the list throw, and AsJson output reads back to the same text. Assign copies in full,
 * with nothing shared between source and copy.
 */
#include "FakeStore.h"
#include "Shopify.API.Types.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

// The "data" member of an answer in the store's wire format (tests/api/fixtures).
QJsonObject FixtureData(const QString& AName)
{
    // CRATELINE_SOURCE_DIR is a string literal macro, so the path is built by literal
    // concatenation before AName is appended.
    QFile file(QStringLiteral(CRATELINE_SOURCE_DIR "/tests/api/fixtures/") + AName);
    // A missing file records a failure but returns an empty object, so the test goes on to fail on
    // its own checks instead of stopping here.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the fixture " << AName.toStdString();
        return {};
    }
    // Only the data member is returned; text that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(file.readAll()).object().value(u"data").toObject();
}

// QJsonValue::toObject gives an empty object for any value that is not an object, which then loads
// as a default object.
template <typename T> std::unique_ptr<T> Loaded(const QJsonValue& AJson)
{
    auto object = std::make_unique<T>();
    object->LoadFromJson(AJson.toObject());
    return object;
}

template <typename T> std::unique_ptr<T> Parsed(const QString& AJson)
{
    auto object = std::make_unique<T>();
    object->LoadFromString(AJson);
    return object;
}

using TProductPage = TShopifyConnectionObj<TShopifyProduct>;

class ResultClassesStoreTest : public FakeStoreTest
{
};

TEST_F(ResultClassesStoreTest, ShopAnswerOfTheStoreLoads)
{
    // Goes through the fake store over HTTP, so the shop answer is in the store's wire format
    // rather than read from a fixture.
    const TestHttpReply reply
        = store().postGraphQL(QStringLiteral("{ shop { id name email description } }"));
    ASSERT_EQ(reply.status, 200) << reply.error.toStdString();
    const auto shop = Loaded<TShopifyShop>(reply.json()["data"]["shop"]);

    EXPECT_EQ(shop->FID, QStringLiteral("gid://shopify/Shop/55001"));
    EXPECT_EQ(shop->FName, QStringLiteral("Crateline Caf\u00E9"));
    EXPECT_EQ(shop->FEmail, QStringLiteral("owner@%1.example.com").arg(store().storeName()));
    EXPECT_EQ(shop->FDescription, QStringLiteral("Crates, boxes and shelving for small shops."));
    EXPECT_FALSE(shop->IsEmpty());
    // Not asked for, yet there to read: created with the shop.
    for (const auto* strings :
         {shop->FProductVendors.get(), shop->FProductTags.get(), shop->FProductTypes.get()}) {
        ASSERT_TRUE(strings);
        EXPECT_FALSE(strings->HasData());
        EXPECT_FALSE(strings->FPageInfo->HasPagination());
    }
    // The shop's three connections, never asked for, are written with their pageInfo flags but
    // without an edges member.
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
}

TEST(ResultClassesTest, ShopStringConnectionsGiveTheirNodeTexts)
{
    // productTypes has an empty edges array and no pageInfo member, so the pageInfo created with
    // it stays.
    const auto shop = Parsed<TShopifyShop>(QStringLiteral(
        R"({"productTags": {"pageInfo": {"hasNextPage": true, "hasPreviousPage": false},)"
        R"( "edges": [{"cursor": "YQ==", "node": "oak"}, {"cursor": "Yg==", "node": "storage"}]},)"
        R"( "productTypes": {"edges": []}})"));

    const TShopifyStringConnection& tags = *shop->FProductTags;
    EXPECT_EQ(tags.Count(), 2);
    EXPECT_TRUE(tags.HasData());
    EXPECT_TRUE(tags.FPageInfo->HasPagination());
    EXPECT_EQ(tags.GetEdgeNode(0), QStringLiteral("oak"));
    EXPECT_EQ(tags.GetEdgeNode(1), QStringLiteral("storage"));
    // Indexes 2 and -1 lie outside the two edges and throw EArgumentOutOfRangeException rather
    // than return an empty text.
    EXPECT_THROW(tags.GetEdgeNode(2), EArgumentOutOfRangeException);
    EXPECT_THROW(tags.GetEdgeNode(-1), EArgumentOutOfRangeException);
    EXPECT_FALSE(shop->FProductTypes->HasData());
    EXPECT_THROW(shop->FProductTypes->GetEdgeNode(0), EArgumentOutOfRangeException);
}

TEST(ResultClassesTest, ProductPageLoadsEveryShape)
{
    const auto page
        = Loaded<TProductPage>(FixtureData(QStringLiteral("products.json"))["products"]);
    ASSERT_EQ(page->Count(), 2);
    EXPECT_TRUE(page->HasData());
    EXPECT_TRUE(page->PageInfo()->HasPagination());
    EXPECT_EQ(page->Edges()[1]->FCursor,
              QStringLiteral("eyJsYXN0X2lkIjo3MDAyLCJsYXN0X3ZhbHVlIjoiNzAwMiJ9"));

    const TShopifyProduct& crate = *page->GetEdgeNode(0);
    EXPECT_EQ(crate.FID, QStringLiteral("gid://shopify/Product/7001"));
    EXPECT_EQ(crate.FHandle, QStringLiteral("stacking-crate-oak"));
    EXPECT_EQ(crate.FStatus, QStringLiteral("ACTIVE"));
    EXPECT_EQ(crate.FTotalInventory, 42);
    EXPECT_TRUE(crate.FTracksInventory);
    EXPECT_TRUE(crate.FLegacyResourceId); // the answer's id text "7001"
    EXPECT_EQ(crate.FUpdatedAt, QStringLiteral("2022-06-30T17:45:12Z")); // kept as text
    // Tags join with a single comma and no blank.
    EXPECT_EQ(crate.TagsAsStr(), QStringLiteral("oak,storage"));
    ASSERT_EQ(crate.Options().size(), 1u);
    EXPECT_EQ(crate.Options()[0]->FName, QStringLiteral("Size"));
    EXPECT_EQ(crate.Options()[0]->ValuesAsStr(), QStringLiteral("Small,Large"));
    EXPECT_EQ(crate.FSeo->FTitle, QStringLiteral("Oak crate"));
    EXPECT_TRUE(crate.FSeo->FDescription.isEmpty());
    // Derived from the featured image; the gift card, which has none, gives an empty name.
    EXPECT_EQ(crate.FeaturedImageFileName(),
              QStringLiteral("https://cdn.shopify.com/s/files/1/0001/products/"
                             "crate-oak_80x80.jpg?v=1656611112"));
    EXPECT_EQ(crate.FPriceRange->FMinVariantPrice->FAmount, QStringLiteral("19.99"));
    EXPECT_EQ(crate.FPriceRange->FMaxVariantPrice->FAmount, QStringLiteral("34.5"));
    EXPECT_EQ(crate.FPriceRange->FMaxVariantPrice->FCurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(crate.FImages->GetEdgeNode(0)->FHeight, 800);
    EXPECT_EQ(crate.FCollections->GetEdgeNode(0)->FTitle, QStringLiteral("Storage"));

    ASSERT_EQ(crate.FVariants->Count(), 2);
    const TShopifyVariant& small = *crate.FVariants->GetEdgeNode(0);
    EXPECT_EQ(small.FPrice, QStringLiteral("19.99"));
    EXPECT_TRUE(small.FCompareAtPrice.isEmpty());
    EXPECT_EQ(small.FInventoryQuantity, 30);
    EXPECT_EQ(small.FInventoryPolicy, QStringLiteral("DENY"));
    EXPECT_DOUBLE_EQ(small.FWeight, 1.25);
    // A variant's FUpdatedAt is parsed into a UTC QDateTime, unlike the product's, which is kept
    // as text.
    EXPECT_EQ(small.FUpdatedAt, QDateTime(QDate(2022, 6, 30), QTime(17, 45, 12), Qt::UTC));
    EXPECT_FALSE(small.FImage); // "image": null
    EXPECT_EQ(small.FInventoryItem->FUnitCost->FAmount, QStringLiteral("8.4"));
    EXPECT_EQ(small.FInventoryItem->FHarmonizedSystemCode, QStringLiteral("442199"));
    EXPECT_FALSE(small.FInventoryItem->FInventoryLevels); // not asked for
    const TShopifyVariant& large = *crate.FVariants->GetEdgeNode(1);
    EXPECT_EQ(large.FCompareAtPrice, QStringLiteral("39.00"));
    EXPECT_TRUE(large.FBarcode.isEmpty());
    EXPECT_EQ(large.FImage->FWidth, 1200);
    EXPECT_FALSE(large.FInventoryItem->FUnitCost); // "unitCost": null

    const TShopifyProduct& giftCard = *page->GetEdgeNode(1);
    EXPECT_TRUE(giftCard.FIsGiftCard);
    EXPECT_TRUE(giftCard.FDescription.isEmpty());
    // No legacy resource id in the answer reads as false.
    EXPECT_FALSE(giftCard.FLegacyResourceId);
    EXPECT_TRUE(giftCard.Tags().isEmpty());
    EXPECT_TRUE(giftCard.Options().empty());
    EXPECT_FALSE(giftCard.FFeaturedImage);
    EXPECT_TRUE(giftCard.FeaturedImageFileName().isEmpty());
    EXPECT_FALSE(giftCard.FVariants->HasData());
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
    // Custom only for a ruleSet given as null; a missing ruleSet keeps the created rule set, and
    // an empty rules array still counts as a rule set.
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
        // FRuleSet is null for a custom collection, so it is read only in the other cases.
        if (!c.custom) {
            EXPECT_EQ(collection->FRuleSet->Count(), c.rules);
            EXPECT_EQ(collection->FRuleSet->HasRules(), c.rules > 0);
        }
    }

    const auto page = Loaded<TShopifyConnectionObj<TShopifyCollection>>(
        FixtureData(QStringLiteral("collections.json"))["collections"]);
    ASSERT_EQ(page->Count(), 2);
    const TShopifyCollection& smart = *page->GetEdgeNode(0);
    EXPECT_FALSE(smart.IsCustom());
    EXPECT_EQ(smart.FRuleSet->Count(), 2);
    EXPECT_EQ(smart.FRuleSet->Rules()[1]->FColumn, QStringLiteral("VARIANT_PRICE"));
    EXPECT_EQ(smart.FRuleSet->Rules()[1]->FCondition, QStringLiteral("10"));
    EXPECT_FALSE(smart.FImage);
    EXPECT_EQ(smart.FProductsCount, 12);
    const TShopifyCollection& manual = *page->GetEdgeNode(1);
    EXPECT_TRUE(manual.IsCustom());
    EXPECT_EQ(manual.FSortOrder, QStringLiteral("MANUAL"));
    EXPECT_EQ(manual.FImage->FWidth, 600);
    ASSERT_EQ(manual.FProducts->Count(), 2);
    EXPECT_EQ(manual.FProducts->GetEdgeNode(0)->FeaturedImageFileName(),
              QStringLiteral("https://cdn.shopify.com/s/files/1/0001/products/"
                             "crate-oak_80x80.jpg?v=1656611112"));
    EXPECT_EQ(manual.FProducts->GetEdgeNode(1)->FStatus, QStringLiteral("ARCHIVED"));
    EXPECT_TRUE(manual.FProducts->GetEdgeNode(1)->FeaturedImageFileName().isEmpty());
}

TEST(ResultClassesTest, HasPaginationWhenEitherFlagIsSet)
{
    // True when hasNextPage or hasPreviousPage is true; a missing or null flag reads as false.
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
    // Only a name equal to "key" in exact case and without blanks counts, and the first match
    // wins; with no parameters or no parameters member the URL is empty.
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

    const QJsonObject answer = FixtureData(QStringLiteral("staged_uploads.json"));
    const auto target
        = Loaded<TShopifyStagedTargets>(answer["stagedUploadsCreate"]["stagedTargets"][0]);
    EXPECT_EQ(target->FUrl,
              QStringLiteral("https://shopify-staged-uploads.storage.googleapis.com/"));
    EXPECT_EQ(target->Parameters().size(), 6u);
    // Of the six parameters, the value of the one named key gives the image URL.
    EXPECT_EQ(target->ImageUrl(), QStringLiteral("tmp/55001/products/5d1c1f0e/crate.png"));
}

TEST(ResultClassesTest, TagsAndValuesJoinWithACommaAndNoBlank)
{
    struct Case
    {
        const char* array; // null: no member
        const char* joined;
        qsizetype count;
    };
    // Each row is used both for a product's tags and for an option's values, which join the same
    // way; a blank leading an entry is kept, giving "two words, lead".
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
        // Builds a one-member object holding the row's array under the given key, or {} when the
        // row has no member.
        const auto member = [&](const char* key) {
            return c.array ? QStringLiteral("{\"%1\": %2}")
                                 .arg(QLatin1StringView(key), QString::fromUtf8(c.array))
                           : QStringLiteral("{}");
        };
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
    // Three loads per member: {} shows whether the owner creates the sub-object, a null member
    // must leave it null, and an empty object must give one.
    EXPECT_EQ(bool(Parsed<T>(QStringLiteral("{}")).get()->*AField), ACreatedWithOwner);
    EXPECT_FALSE(Parsed<T>(QStringLiteral("{\"%1\": null}").arg(key)).get()->*AField);
    EXPECT_TRUE(Parsed<T>(QStringLiteral("{\"%1\": {}}").arg(key)).get()->*AField);
}

TEST(ResultClassesTest, NullMemberRemovesASubObjectAndAMissingOneKeepsIt)
{
    // The last argument says whether the owner creates the sub-object; of those listed, only an
    // inventory item's levels and an inventory level's location are not created.
    ExpectNullAndMissing("productVendors", &TShopifyShop::FProductVendors, true);
    ExpectNullAndMissing("productTags", &TShopifyShop::FProductTags, true);
    ExpectNullAndMissing("productTypes", &TShopifyShop::FProductTypes, true);
    ExpectNullAndMissing("pageInfo", &TShopifyStringConnection::FPageInfo, true);
    ExpectNullAndMissing("address", &TShopifyLocation::FAddress, true);
    ExpectNullAndMissing("unitCost", &TShopifyInventoryItem::FUnitCost, true);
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

    // A null node of an edge reads as a null node.
    const auto page = Parsed<TShopifyConnectionObj<TShopifyLocation>>(
        QStringLiteral(R"({"edges": [{"cursor": "YQ==", "node": null}]})"));
    ASSERT_EQ(page->Count(), 1);
    // Index 0 lies inside the list, so GetEdgeNode returns the null node instead of throwing.
    EXPECT_EQ(page->GetEdgeNode(0), nullptr);
}

TEST(ResultClassesTest, NodesKeepNullEntries)
{
    const auto nodes
        = Loaded<TShopifyNodes<TShopifyProduct>>(FixtureData(QStringLiteral("nodes.json")));
    ASSERT_EQ(nodes->Count(), 3);
    EXPECT_TRUE(nodes->HasData());
    EXPECT_EQ(nodes->Nodes()[0]->TagsAsStr(), QStringLiteral("oak,storage"));
    // A null entry keeps its place in the nodes array as nullptr, so the third entry stays at
    // index 2.
    EXPECT_EQ(nodes->Nodes()[1], nullptr);
    EXPECT_EQ(nodes->Nodes()[2]->FHandle, QStringLiteral("gift-card"));

    // Written and read back, the entry stays where it was.
    const QString written = nodes->AsJson();
    // AsJson writes null between the two objects, so reading back gives three entries again.
    EXPECT_THAT(written.toStdString(), testing::HasSubstr("},null,{"));
    const auto reread = Parsed<TShopifyNodes<TShopifyProduct>>(written);
    ASSERT_EQ(reread->Count(), 3);
    EXPECT_EQ(reread->Nodes()[1], nullptr);
    EXPECT_EQ(reread->Nodes()[2]->FID, QStringLiteral("gid://shopify/Product/7002"));

    // No nodes member at all gives no data.
    EXPECT_FALSE(Parsed<TShopifyNodes<TShopifyLocation>>(QStringLiteral("{}"))->HasData());
}

TEST(ResultClassesTest, RuleSetAsJsonLeavesOutEmptyTextsAndArraysAndReadsBack)
{
    // In the expected texts an empty condition and an empty rules array are left out,
    // appliedDisjunctively is written in every case and false when missing, and escapes and
    // non-ASCII letters survive.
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
        EXPECT_EQ(reread->Count(), ruleSet->Count());
        EXPECT_EQ(reread->AsJson(), written);
    }

    const auto ruleSet = Parsed<TShopifyRuleSet>(QString::fromUtf8(cases[0].first));
    // Clear removes the rules but still writes appliedDisjunctively as false.
    ruleSet->Clear();
    EXPECT_FALSE(ruleSet->HasRules());
    EXPECT_EQ(ruleSet->AsJson(), QStringLiteral(R"({"appliedDisjunctively":false})"));
}

TEST(ResultClassesTest, EdgeNodeOutsideTheListRaises)
{
    // A page with pageInfo but no edges has a count of zero.
    const auto empty = Parsed<TProductPage>(QStringLiteral(R"({"pageInfo": {}})"));
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_FALSE(empty->HasData());
    EXPECT_THROW(empty->GetEdgeNode(0), EArgumentOutOfRangeException);

    const auto page
        = Loaded<TProductPage>(FixtureData(QStringLiteral("products.json"))["products"]);
    EXPECT_NO_THROW(page->GetEdgeNode(1));
    EXPECT_THROW(page->GetEdgeNode(2), EArgumentOutOfRangeException);
    EXPECT_THROW(page->GetEdgeNode(-1), EArgumentOutOfRangeException);
    // Clear empties the edges, so even index 0 now throws.
    page->Clear();
    EXPECT_FALSE(page->HasData());
    EXPECT_THROW(page->GetEdgeNode(0), EArgumentOutOfRangeException);
}

TEST(ResultClassesTest, ObjectWithABlankIdIsEmpty)
{
    // IsEmpty is true for an empty or whitespace-only id; a padded id or "0" is not empty.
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
    // A number given for a text field becomes its text, an integer field accepts 12.0 and "3", and
    // a double field accepts text.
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
    // A location keeps the legacy resource id as the number itself.
    EXPECT_EQ(Parsed<TShopifyLocation>(QStringLiteral(R"({"legacyResourceId": 61001})"))
                  ->FLegacyResourceId,
              61001u);

    // A fraction for an integer field is refused with EJSONException rather than cut down to a
    // whole number.
    EXPECT_THROW(Parsed<TShopifyVariant>(QStringLiteral(R"({"inventoryQuantity": 1.5})")),
                 EJSONException);
}

TEST(ResultClassesTest, LocationsAndInventoryLevelsLoad)
{
    const auto locations = Loaded<TShopifyConnectionObj<TShopifyLocation>>(
        FixtureData(QStringLiteral("locations.json"))["locations"]);
    ASSERT_EQ(locations->Count(), 2);
    const TShopifyLocation& berlin = *locations->GetEdgeNode(0);
    EXPECT_TRUE(berlin.FIsActive);
    EXPECT_EQ(berlin.FLegacyResourceId, 61001u);
    EXPECT_TRUE(berlin.FDeactivatedAt.isEmpty());
    EXPECT_EQ(berlin.FAddress->FAddress1, QStringLiteral("Lagerstra\u00DFe 4"));
    EXPECT_EQ(berlin.FAddress->FFormatted.join(QStringLiteral(", ")),
              QStringLiteral("Lagerstra\u00DFe 4, 10115 Berlin, Germany"));
    EXPECT_DOUBLE_EQ(berlin.FAddress->FLatitude, 52.5321);
    const TShopifyLocation& closed = *locations->GetEdgeNode(1);
    EXPECT_FALSE(closed.FIsActive);
    // The fixture's value loads as the largest quint64 without loss.
    EXPECT_EQ(closed.FLegacyResourceId, std::numeric_limits<quint64>::max());
    EXPECT_EQ(closed.FDeactivatedAt, QStringLiteral("2022-05-01T10:00:00Z"));
    EXPECT_TRUE(closed.FAddress->FCity.isEmpty());
    EXPECT_EQ(closed.FAddress->FLongitude, 0);

    const auto item = Loaded<TShopifyInventoryItem>(
        FixtureData(QStringLiteral("inventory_item.json"))["inventoryItem"]);
    EXPECT_EQ(item->FLocationsCount, 2);
    EXPECT_EQ(item->FUnitCost->FAmount, QStringLiteral("8.4"));
    ASSERT_TRUE(item->FInventoryLevels);
    const auto& levels = *item->FInventoryLevels;
    ASSERT_EQ(levels.Count(), 2);
    EXPECT_FALSE(levels.PageInfo()->HasPagination()); // not asked for: created empty
    EXPECT_EQ(levels.GetEdgeNode(0)->FAvailable, 30);
    EXPECT_EQ(levels.GetEdgeNode(0)->FIncoming, 5);
    EXPECT_EQ(levels.GetEdgeNode(1)->FLocation->FName, QStringLiteral("Old shop"));
}

TEST(ResultClassesTest, UserErrorsGiveTheFieldPath)
{
    const auto error = Parsed<TShopifyUserErrors>(QStringLiteral(
        R"({"field": ["input", "0", "fileSize"], "message": "File size is too large"})"));
    EXPECT_EQ(
        error->Field(),
        QStringList({QStringLiteral("input"), QStringLiteral("0"), QStringLiteral("fileSize")}));
    // AsJson writes message before field.
    EXPECT_EQ(error->AsJson(),
              QStringLiteral(R"({"message":"File size is too large",)"
                             R"("field":["input","0","fileSize"]})"));
    const auto general = Parsed<TShopifyUserErrors>(
        QStringLiteral(R"({"field": null, "message": "Too many files"})"));
    // A null field gives an empty path.
    EXPECT_TRUE(general->Field().isEmpty());
    EXPECT_EQ(general->FMessage, QStringLiteral("Too many files"));
}

TEST(ResultClassesTest, AssignAndCloneCopyInFull)
{
    const auto page
        = Loaded<TProductPage>(FixtureData(QStringLiteral("products.json"))["products"]);
    TProductPage pageCopy;
    pageCopy.Assign(*page);
    EXPECT_EQ(pageCopy.AsJson(), page->AsJson());

    TShopifyProduct& crate = *page->GetEdgeNode(0);
    TShopifyProduct copy;
    copy.Assign(crate);
    const QString original = crate.AsJson();
    EXPECT_EQ(copy.AsJson(), original);
    EXPECT_EQ(copy.FCollections->GetEdgeNode(0)->FID,
              QStringLiteral("gid://shopify/Collection/5001"));
    EXPECT_EQ(copy.FFeaturedImage->FID, QStringLiteral("gid://shopify/ProductImage/9001"));
    EXPECT_EQ(copy.Options()[0]->FID, QStringLiteral("gid://shopify/ProductOption/8001"));

    // Nothing is shared: changing the source leaves the copy as it was.
    crate.FVariants->GetEdgeNode(0)->FInventoryItem->FUnitCost->FAmount = QStringLiteral("1");
    // The changes reach four levels down, into arrays and a sub-object; the copy's text stays the
    // same, so Assign copied every level.
    crate.FOptionsArray[0]->FValuesArray.clear();
    crate.FTagsArray.clear();
    crate.FFeaturedImage.reset();
    EXPECT_EQ(copy.AsJson(), original);

    // Assigning over a loaded object replaces what it held, absent objects included.
    TShopifyProduct& giftCard = *page->GetEdgeNode(1);
    copy.Assign(giftCard);
    EXPECT_EQ(copy.AsJson(), giftCard.AsJson());
    EXPECT_FALSE(copy.FFeaturedImage);
    EXPECT_TRUE(copy.Options().empty());

    // Assigning an object to itself leaves it as it was.
    copy.Assign(copy);
    EXPECT_EQ(copy.AsJson(), giftCard.AsJson());

    // A source of another class copies what the two share: id and handle.
    const auto collection = Parsed<TShopifyCollection>(
        QStringLiteral(R"({"id": "gid://shopify/Collection/5001", "handle": "storage",)"
                       R"( "title": "Storage"})"));
    TShopifyProduct fromCollection;
    fromCollection.FTitle = QStringLiteral("kept");
    fromCollection.Assign(*collection);
    EXPECT_EQ(fromCollection.FID, collection->FID);
    EXPECT_EQ(fromCollection.FHandle, QStringLiteral("storage"));
    // Members the collection lacks, like the title, keep their value.
    EXPECT_EQ(fromCollection.FTitle, QStringLiteral("kept"));

    auto& edge = *pageCopy.Edges()[0];
    const auto edgeClone = TShopifyEdge<TShopifyProduct>::Clone(edge);
    EXPECT_EQ(edgeClone->AsJson(), edge.AsJson());
    // The clone holds a node of its own, not the edge's.
    EXPECT_NE(edgeClone->FNode.get(), edge.FNode.get());
    const auto optionClone = TShopifyOption::Clone(*pageCopy.GetEdgeNode(0)->Options()[0]);
    EXPECT_EQ(optionClone->ValuesAsStr(), QStringLiteral("Small,Large"));

    // Inventory levels and their locations come along too.
    const auto item = Loaded<TShopifyInventoryItem>(
        FixtureData(QStringLiteral("inventory_item.json"))["inventoryItem"]);
    TShopifyInventoryItem itemCopy;
    itemCopy.Assign(*item);
    // Assign also copies the inventory levels, which the owner does not create itself, down to
    // each level's location.
    EXPECT_EQ(itemCopy.AsJson(), item->AsJson());
    EXPECT_EQ(itemCopy.FInventoryLevels->GetEdgeNode(1)->FLocation->FName,
              QStringLiteral("Old shop"));
}

} // namespace
