/*
 * Tests the product, variant, inventory-item and inventory-level mutation models against a fake
 * store, with a real mutation controller. Edited builds a row whose earlier values are set through
 * SetFieldValue and whose edits are set through SetValue. Update on a model queues mutations, and
 * SentMutations flushes them and keeps only the logged mutation entries. Each test compares the
 * sent document and the raw variables text, then reads the store back to see the effect. The last
 * test checks that every mutation name the program sends has a payload class registered.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Qz.Variants.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Model.API.Inventory.h"
#include "Shopify.Model.API.InventoryItem.h"
#include "Shopify.Model.API.InventoryLevels.h"
#include "Shopify.Model.API.Product.Images.h"
#include "Shopify.Model.API.Product.h"
#include "Shopify.Model.API.Variant.h"
#include "TestCore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using TChanges = QList<QPair<QString, QVariant>>;

// The %1 slot takes an seo selection or nothing; the expected product document is ProductUpdate
// followed by this fragment.
const QString ProductData = QStringLiteral(
    "fragment ProductData on Product { id title status productType vendor descriptionHtml "
    "description tracksInventory totalInventory totalVariants hasOnlyDefaultVariant "
    "hasOutOfStockVariants isGiftCard handle tags %1createdAt updatedAt publishedAt }");
const QString ProductUpdate = QStringLiteral(
    "mutation productUpdate($input: ProductInput!) { productUpdate(input: $input) { product { "
    "...ProductData } userErrors { field message } } }\n");
const QString VariantUpdate = QStringLiteral(
    "mutation productVariantUpdate($input: ProductVariantInput!) { productVariantUpdate(input: "
    "$input) { productVariant { ...VariantData } userErrors { field message } } }\n"
    "fragment VariantData on ProductVariant { id title sku barcode displayName availableForSale "
    "inventoryQuantity inventoryPolicy price compareAtPrice taxable taxCode weight weightUnit "
    "inventoryItem { id requiresShipping tracked countryCodeOfOrigin provinceCodeOfOrigin "
    "harmonizedSystemCode unitCost { amount currencyCode } } position createdAt updatedAt }");
const QString InventoryItemUpdate = QStringLiteral(
    "mutation inventoryItemUpdate($id: ID!, $input: InventoryItemUpdateInput!) { "
    "inventoryItemUpdate(id: $id, input: $input) { inventoryItem { id countryCodeOfOrigin } "
    "userErrors { field message } } }");

// An edited row: the values before, then the edits.
std::unique_ptr<TEntityBase> Edited(const QString& ATable, const TChanges& ABefore,
                                    const TChanges& AChanges)
{
    // The tests treat only fields given through SetValue as edits: before values such as tags
    // never appear in the variables unless they change.
    auto entity = std::make_unique<TEntityBase>(ATable);
    for (const auto& [name, value] : ABefore)
        entity->CreateField(name).SetFieldValue(value);
    for (const auto& [name, value] : AChanges)
        entity->CreateField(name).SetValue(value);
    return entity;
}

// Mutation models against the fake store, with a real mutation controller.
class ApiMutationModelTest : public FakeStoreTest
{
protected:
    // Sends what is queued and waits until the store has answered it all.
    QList<QJsonObject> SentMutations()
    {
        FCore->ShutDownMutationController();
        QList<QJsonObject> mutations;
        // Only mutation entries are kept, so reads made through Read are excluded. A mutation the
        // test posts itself, as in the compare-at test, is kept and comes first.
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationType"].toString() == "mutation")
                mutations.append(entry);
        }
        return mutations;
    }

    static QString Query(const QJsonObject& AEntry)
    {
        return QJsonDocument::fromJson(AEntry["body"].toString().toUtf8())["query"].toString();
    }
    // The variables exactly as they went out.
    static QString RawVariables(const QJsonObject& AEntry)
    {
        const QString body = AEntry["body"].toString();
        // Finds the literal ,"variables": key in the body text, which is 13 characters long, and
        // returns what follows without the body's closing brace. Returns an empty string if the
        // key is absent. Comparing this raw text checks key order and explicit nulls exactly as
        // they were sent.
        const qsizetype start = body.indexOf(QStringLiteral(",\"variables\":"));
        return start < 0 ? QString() : body.mid(start + 13).chopped(1);
    }

    QJsonObject Read(const QString& AQuery)
    {
        // The status check is non-fatal, so a failed read still returns whatever data the reply
        // holds.
        const TestHttpReply reply = store().postGraphQL(AQuery);
        EXPECT_EQ(reply.status, 200);
        return reply.json()["data"].toObject();
    }

    QJsonObject ReadVariant(const QString& AId, const QString& AFields)
    {
        // Wraps the requested fields in a node query with a ProductVariant inline fragment.
        return Read("{ node(id: \"" + AId + "\") { ... on ProductVariant { " + AFields
                    + " } } }")["node"]
            .toObject();
    }

    TTestCoreScope FCore;
};

const QString EditedProduct = FakeCatalogue::productId(1001);
const QString Variant = FakeCatalogue::variantId(200101);
const QString InventoryItem = FakeCatalogue::inventoryItemId(400101);
// Product 1003's variants carry the harmonized system code 442190.
const QString CodedVariant = FakeCatalogue::variantId(200301);

} // namespace

TEST_F(ApiMutationModelTest, DocumentsSelectWhatTheStoreIsAskedFor)
{
    // With neither seo field set, the document selects no seo. Each field that is set adds its
    // name to the selection, title before description.
    TShopifySEOInput seo;
    EXPECT_EQ(TModelProductApiData::GetDocument(seo), ProductUpdate + ProductData.arg(""));
    seo.FTitle = QStringLiteral("t");
    EXPECT_EQ(TModelProductApiData::GetDocument(seo),
              ProductUpdate + ProductData.arg("seo { title } "));
    seo.FDescription = QStringLiteral("d");
    EXPECT_EQ(TModelProductApiData::GetDocument(seo),
              ProductUpdate + ProductData.arg("seo { title description } "));
    // Clearing the title drops it from the selection, leaving only description.
    seo.FTitle.Clear();
    EXPECT_EQ(TModelProductApiData::GetDocument(seo),
              ProductUpdate + ProductData.arg("seo { description } "));

    // The variant and inventory-item documents take no arguments and are fixed strings.
    EXPECT_EQ(TModelVariantApiData::GetDocument(), VariantUpdate);
    EXPECT_EQ(TModelInventoryItemApiData::GetDocument(), InventoryItemUpdate);
}

TEST_F(ApiMutationModelTest, TitleEditArrivesWithTheIdAndTheTitleOnly)
{
    const auto entity
        = Edited("products", {{"id", EditedProduct}, {"title", "Oak Classic Crate"}, {"tags", ""}},
                 {{"title", "Oak Classic Crate \"XL\""}});
    // Tags is among the before values but unchanged, so the variables hold only id and title. The
    // title's quotes are JSON-escaped, and the read-back shows tags kept.
    EXPECT_TRUE(TModelProductApiData().Update(entity.get()));

    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1);
    // The store logs the root field names of each operation, and only productUpdate is expected
    // here.
    EXPECT_EQ(mutations[0]["rootFields"].toArray(), QJsonArray({"productUpdate"}));
    EXPECT_EQ(Query(mutations[0]), ProductUpdate + ProductData.arg(""));
    EXPECT_EQ(
        RawVariables(mutations[0]),
        R"({"input":{"id":"gid://shopify/Product/1001","title":"Oak Classic Crate \"XL\""}})");
    EXPECT_EQ(mutations[0]["status"].toInt(), 200);

    const QJsonObject read = Read("{ product(id: \"" + EditedProduct + "\") { title tags } }");
    EXPECT_EQ(read["product"]["title"].toString(), "Oak Classic Crate \"XL\"");
    EXPECT_FALSE(read["product"]["tags"].toArray().isEmpty());
}

TEST_F(ApiMutationModelTest, SeoEditSelectsSeoAndSendsBothValues)
{
    // Only seo_title changes, yet the seo object sends both title and description, with "Kept"
    // taken from the before values, and the document selects both.
    const auto entity = Edited(
        "products", {{"id", EditedProduct}, {"seo_title", "Old"}, {"seo_description", "Kept"}},
        {{"seo_title", "Oak Crate | Sale"}});
    TModelProductApiData().Update(entity.get());

    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_EQ(Query(mutations[0]), ProductUpdate + ProductData.arg("seo { title description } "));
    EXPECT_EQ(mutations[0]["variables"]["input"].toObject(),
              (QJsonObject {
                  {"id", EditedProduct},
                  {"seo", QJsonObject {{"title", "Oak Crate | Sale"}, {"description", "Kept"}}}}));

    const QJsonObject read
        = Read("{ product(id: \"" + EditedProduct + "\") { seo { title description } } }");
    EXPECT_EQ(read["product"]["seo"].toObject(),
              (QJsonObject {{"title", "Oak Crate | Sale"}, {"description", "Kept"}}));
}

TEST_F(ApiMutationModelTest, EmptiedHarmonizedCodeArrivesAsNull)
{
    // Emptying the harmonized code sends null rather than "". The price of 12.5 is sent as the
    // string "12.5", and the store reads it back as "12.50".
    const auto entity = Edited(
        "variants", {{"id", CodedVariant}, {"harmonizedSystemCode", "442190"}, {"price", 10.0}},
        {{"harmonizedSystemCode", ""}, {"price", 12.5}});
    EXPECT_TRUE(TModelVariantApiData().Update(entity.get()));

    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_EQ(Query(mutations[0]), VariantUpdate);
    // The raw text fixes the key order as id, price, then harmonizedSystemCode.
    EXPECT_EQ(RawVariables(mutations[0]),
              R"({"input":{"id":")" + CodedVariant
                  + R"(","price":"12.5","harmonizedSystemCode":null}})");

    const QJsonObject read
        = ReadVariant(CodedVariant, "price inventoryItem { harmonizedSystemCode }");
    EXPECT_EQ(read["price"].toString(), "12.50");
    EXPECT_TRUE(read["inventoryItem"]["harmonizedSystemCode"].isNull());
}

TEST_F(ApiMutationModelTest, ClearedCompareAtPriceAndTaxCodeArriveAsNull)
{
    // Product 1001's first variant has a compare-at price; it gets a tax code.
    ASSERT_EQ(store()
                  .postGraphQL("mutation { productVariantUpdate(input: {id: \"" + Variant
                               + "\", taxCode: \"P0000000\"}) { userErrors { message } } }")
                  .status,
              200);
    const QJsonObject before = ReadVariant(Variant, "compareAtPrice taxCode");
    ASSERT_FALSE(before["compareAtPrice"].isNull());
    ASSERT_EQ(before["taxCode"].toString(), "P0000000");

    // The compare-at price edited to VarNull and the tax code edited to "" both go out as null.
    const auto entity = Edited("variants",
                               {{"id", Variant},
                                {"compareAtPrice", before["compareAtPrice"].toString().toDouble()},
                                {"taxCode", "P0000000"}},
                               {{"compareAtPrice", VarNull()}, {"taxCode", ""}});
    EXPECT_TRUE(TModelVariantApiData().Update(entity.get()));

    // The first is the test's own.
    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 2);
    EXPECT_EQ(RawVariables(mutations[1]),
              R"({"input":{"id":")" + Variant + R"(","compareAtPrice":null,"taxCode":null}})");
    const QJsonObject read = ReadVariant(Variant, "compareAtPrice taxCode");
    EXPECT_TRUE(read["compareAtPrice"].isNull());
    EXPECT_TRUE(read["taxCode"].isNull());
}

TEST_F(ApiMutationModelTest, CountryChangeUpdatesTheVariantThenItsInventoryItem)
{
    // The country is not part of the variant input. It goes in a second mutation to the inventory
    // item named by inventory_item_id, sent after the variant update that carries the sku.
    const auto entity = Edited("variants",
                               {{"id", Variant},
                                {"inventory_item_id", InventoryItem},
                                {"countryCodeOfOrigin", "DE"},
                                {"sku", "OLD"}},
                               {{"countryCodeOfOrigin", "PT"}, {"sku", "CRA-1001-1"}});
    EXPECT_TRUE(TModelVariantApiData().Update(entity.get()));

    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 2);
    EXPECT_EQ(Query(mutations[0]), VariantUpdate);
    EXPECT_EQ(RawVariables(mutations[0]),
              R"({"input":{"id":")" + Variant + R"(","sku":"CRA-1001-1"}})");
    EXPECT_EQ(Query(mutations[1]), InventoryItemUpdate);
    EXPECT_EQ(RawVariables(mutations[1]),
              R"({"id":")" + InventoryItem + R"(","input":{"countryCodeOfOrigin":"PT"}})");

    const QJsonObject read = ReadVariant(Variant, "sku inventoryItem { countryCodeOfOrigin }");
    EXPECT_EQ(read["sku"].toString(), "CRA-1001-1");
    EXPECT_EQ(read["inventoryItem"]["countryCodeOfOrigin"].toString(), "PT");
}

TEST_F(ApiMutationModelTest, NothingIsQueuedWithoutAnIdOrForInventoryLevels)
{
    // A null entity, a row without an id and a row whose id is " " each make Update return false.
    const auto withoutId = Edited("products", {{"title", "a"}}, {{"title", "b"}});
    const auto blankId = Edited("products", {{"id", " "}, {"title", "a"}}, {{"title", "b"}});
    EXPECT_FALSE(TModelProductApiData().Update(nullptr));
    EXPECT_FALSE(TModelProductApiData().Update(withoutId.get()));
    EXPECT_FALSE(TModelProductApiData().Update(blankId.get()));
    EXPECT_FALSE(TModelVariantApiData().Update(withoutId.get()));
    EXPECT_FALSE(TModelInventoryItemApiData().Update(blankId.get()));

    // The inventory frames send quantity changes as adjustments of their own.
    const auto level = Edited("inventory_levels",
                              {{"id", FakeCatalogue::inventoryLevelId(7001, 400101)},
                               {"inventory_item_id", InventoryItem},
                               {"available", 3},
                               {"incoming", 0}},
                              {{"available", 8}, {"incoming", 2}});
    // Inventory levels Update returns false even though available and incoming changed.
    EXPECT_FALSE(TModelInventoryLevelsApiData().Update(level.get()));

    // Without the variant's inventory item the country has nowhere to go.
    const auto noItem = Edited("variants", {{"id", Variant}, {"countryCodeOfOrigin", "DE"}},
                               {{"countryCodeOfOrigin", "PT"}});
    // Without inventory_item_id the country edit cannot be sent, and with no other change the
    // variant update is skipped too.
    EXPECT_FALSE(TModelVariantApiData().Update(noItem.get()));

    // The empty list shows that none of the calls returning false queued anything.
    EXPECT_TRUE(SentMutations().isEmpty());
}

// A mutation whose input would hold nothing but the id changes nothing: a
// row whose changed fields none of the inputs carries sends nothing, and a
// changed country alone goes to the inventory item only.
TEST_F(ApiMutationModelTest, NoMutationHoldsOnlyTheId)
{
    const auto product = Edited("products", {{"id", EditedProduct}, {"totalInventory", 3}},
                                {{"totalInventory", 4}});
    // Product totalInventory, variant inventoryQuantity and inventory-item sku are not carried by
    // any input, so each Update returns false.
    EXPECT_FALSE(TModelProductApiData().Update(product.get()));
    const auto variant = Edited("variants", {{"id", Variant}, {"inventoryQuantity", 3}},
                                {{"inventoryQuantity", 4}});
    EXPECT_FALSE(TModelVariantApiData().Update(variant.get()));
    const auto item
        = Edited("inventory_items", {{"id", InventoryItem}, {"sku", "a"}}, {{"sku", "b"}});
    EXPECT_FALSE(TModelInventoryItemApiData().Update(item.get()));

    const auto country = Edited(
        "variants",
        {{"id", Variant}, {"inventory_item_id", InventoryItem}, {"countryCodeOfOrigin", "DE"}},
        {{"countryCodeOfOrigin", "PT"}});
    // Returns true although only the inventory-item mutation is sent.
    EXPECT_TRUE(TModelVariantApiData().Update(country.get()));

    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_EQ(Query(mutations[0]), InventoryItemUpdate);
    EXPECT_EQ(RawVariables(mutations[0]),
              R"({"id":")" + InventoryItem + R"(","input":{"countryCodeOfOrigin":"PT"}})");
    const QJsonObject read = ReadVariant(Variant, "inventoryItem { countryCodeOfOrigin }");
    EXPECT_EQ(read["inventoryItem"]["countryCodeOfOrigin"].toString(), "PT");
}

// The controller reads each answer into the class registered under the
// mutation's name; a name without one would be sent and its answer dropped.
TEST(MutationPayloadsTest, EveryMutationTheProgramSendsHasItsPayloadClass)
{
    // The payload classes must be registered before they are looked up.
    registerPayloads();
    // Pairs each mutation name with the payload type expected for it; the deactivate mutation maps
    // to the base TShopifyPayload.
    const struct
    {
        TMutationName Name;
        const std::type_info& Payload;
    } sent[] = {
        {TModelProductApiData::CMutationName, typeid(TShopifyProductUpdatePayload)},
        {TModelVariantApiData::CMutationName, typeid(TShopifyProductVariantUpdatePayload)},
        {TModelInventoryItemApiData::CMutationName, typeid(TShopifyInventoryItemUpdatePayload)},
        {TModelProductImagesApiData::CDeleteMutationName,
         typeid(TShopifyProductDeleteImagesPayload)},
        {TProductAppendImagesMutation::CStagedUploadsName,
         typeid(TShopifyStagedUploadsCreatePayload)},
        {TProductAppendImagesMutation::CAppendImagesName,
         typeid(TShopifyProductAppendImagesPayload)},
        {TInventoryMutations::CAdjustQuantity, typeid(TShopifyInventoryAdjustQuantityPayload)},
        {TInventoryMutations::CActivate, typeid(TShopifyInventoryActivatePayload)},
        {TInventoryMutations::CDeactivate, typeid(TShopifyPayload)},
    };
    for (const auto& mutation : sent) {
        // Names the mutation in any failure. An ASSERT failure ends the whole test, so later names
        // go unchecked.
        SCOPED_TRACE(mutation.Name.toStdString());
        const TShopifyPayloadClass payload = TShopifyPayload::GetPayloadClass(mutation.Name);
        ASSERT_FALSE(payload.IsEmpty());
        EXPECT_EQ(payload.ClassInfo(), mutation.Payload);
    }
}
