/*
 * Checks how edited cache rows turn into mutation input JSON for products, variants and inventory
 * items, and how nested inputs and the nullable field readers behave. In each table-driven case,
 * Edited seeds a fresh TEntityBase with a cached row and then applies the case's edits. LoadData
 * reads that entity into the input object, and ToInputJson is compared against an expected text
 * whose %1 is replaced by the row's id. Most comparisons go through ParsedObject, so member order
 * and spacing do not matter. Where a raw string is compared instead, the exact compact form
 * without blanks is what is checked.
 */
#include "QtPrinters.h"
#include "Qz.Variants.h"
#include "Shopify.API.Input.Types.h"
#include "TestGermanLocale.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TChanges = QList<QPair<QString, QVariant>>;

// The same ids go into the cached rows and, through QString::arg, into each expected JSON text, so
// the id member always matches.
const QString ProductId = QStringLiteral("gid://shopify/Product/1001");
const QString VariantId = QStringLiteral("gid://shopify/ProductVariant/200101");

// A cached row as the entity holds it before the edit, then the edits.
TEntityBase* Edited(TEntityBase& AEntity, const TChanges& ABefore, const TChanges& AChanges)
{
    // The cached values go in with SetFieldValue and the edits with SetValue, and the tests rely
    // on the difference. A field that only ABefore sets reads as unchanged, which is why
    // ChangedFieldsReadAsNullableValues finds "name" unset. The cached row must be applied first,
    // so an edit to the same name lands on the field that already holds the cached value. For
    // example, count 1 followed by an edit to 7 reads back as 7.
    for (const auto& [name, value] : ABefore)
        AEntity.CreateField(name).SetFieldValue(value);
    for (const auto& [name, value] : AChanges)
        AEntity.CreateField(name).SetValue(value);
    // The same entity comes back so callers can dereference the result inline inside LoadData.
    return &AEntity;
}

// The cached product row is built once as a function-local static and shared read-only by every
// case. Its seo_title and seo_description are the values that fill the other half of the seo
// object when an edit changes only one of them.
const TChanges& ProductRow()
{
    static const TChanges row = {
        {"id", ProductId},
        {"handle", "oak-crate"},
        {"title", "Oak Crate"},
        {"status", "ACTIVE"},
        {"productType", "Crate"},
        {"vendor", "Crateline"},
        {"description", "Oak"},
        {"descriptionHtml", "<p>Oak</p>"},
        {"tags", "wood"},
        {"seo_title", "Oak Crate | Crateline"},
        {"seo_description", "Buy the Oak Crate."},
        {"CustomProductType", ""},
    };
    return row;
}

// Flags are stored as 0/1 integers and money and weight as doubles, the way the cache row holds
// them. taxCode is empty here, and VariantInputListsTheValuesAnEditEmptied swaps it for a value on
// a copy.
const TChanges& VariantRow()
{
    static const TChanges row = {
        {"id", VariantId},
        {"title", "Small"},
        {"sku", "CRA-1"},
        {"barcode", ""},
        {"position", 1},
        {"price", 10.0},
        {"compareAtPrice", 12.0},
        {"taxable", 1},
        {"taxCode", ""},
        {"unitCost", 4.0},
        {"tracked", 0},
        {"requiresShipping", 1},
        {"weight", 1.0},
        {"weightUnit", "KILOGRAMS"},
        {"harmonizedSystemCode", "442190"},
        {"inventoryPolicy", "DENY"},
        {"inventoryQuantity", 5},
        {"countryCodeOfOrigin", "DE"},
    };
    return row;
}

// The parse check is an EXPECT, not an ASSERT, so the test goes on after a bad text. A failed
// parse yields an empty object, which then also fails the comparison, and the message shows the
// offending JSON.
QJsonObject ParsedObject(const QString& AJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AJson.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << AJson.toStdString();
    return document.object();
}

// One table row: a case name for SCOPED_TRACE, the edits applied over the cached row, and the
// expected JSON with %1 standing for the id.
struct TCase
{
    const char* Name;
    TChanges Changes;
    const char* Expected;
};

} // namespace

TEST(InputTypesTest, ProductInputCarriesTheIdAndTheChangedColumnsOnly)
{
    // The cases show these rules. The CustomProductType column feeds customProductType, while an
    // edit to a column literally named customProductType is ignored. Status is trimmed and
    // upper-cased. When both descriptions change, descriptionHtml carries the plain description.
    // Tags split on commas without trimming, so "a, b," gives ["a", " b", ""] and "" gives []. An
    // edit to either SEO column sends both, with the other taken from the cached row.
    const TCase cases[] = {
        {"nothing changed", {}, R"({"id": "%1"})"},
        {"title", {{"title", "Oak Crate, large"}}, R"({"id": "%1", "title": "Oak Crate, large"})"},
        {"title emptied", {{"title", ""}}, R"({"id": "%1", "title": ""})"},
        {"handle, type, vendor",
         {{"handle", "oak-crate-l"}, {"productType", "Box"}, {"vendor", "Boxwell"}},
         R"({"id": "%1", "handle": "oak-crate-l", "productType": "Box", "vendor": "Boxwell"})"},
        {"custom product type",
         {{"CustomProductType", "Gift"}, {"customProductType", "x"}},
         R"({"id": "%1", "customProductType": "Gift"})"},
        {"status parsed", {{"status", " draft"}}, R"({"id": "%1", "status": "DRAFT"})"},
        {"description wins",
         {{"description", "Oak, oiled"}, {"descriptionHtml", "<p>other</p>"}},
         R"({"id": "%1", "descriptionHtml": "Oak, oiled"})"},
        {"HTML description",
         {{"descriptionHtml", "<p>Oiled</p>"}},
         R"({"id": "%1", "descriptionHtml": "<p>Oiled</p>"})"},
        {"tags", {{"tags", "a,b"}}, R"({"id": "%1", "tags": ["a", "b"]})"},
        {"tags untrimmed", {{"tags", "a, b,"}}, R"({"id": "%1", "tags": ["a", " b", ""]})"},
        {"tags cleared", {{"tags", ""}}, R"({"id": "%1", "tags": []})"},
        {"SEO title goes with the cached description",
         {{"seo_title", "New title"}},
         R"({"id": "%1", "seo": {"title": "New title", "description": "Buy the Oak Crate."}})"},
        {"SEO description goes with the cached title",
         {{"seo_description", "New text"}},
         R"({"id": "%1", "seo": {"title": "Oak Crate | Crateline", "description": "New text"}})"},
        {"collections",
         {{"collectionsToJoin", "c1,c2"}, {"collectionsToLeave", "c3"}},
         R"({"id": "%1", "collectionsToJoin": ["c1", "c2"], "collectionsToLeave": ["c3"]})"},
    };
    // Each case builds a new entity and a new input, so no edit or loaded member carries over into
    // the next case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntityBase entity;
        TShopifyProductInput input;
        input.LoadData(*Edited(entity, ProductRow(), c.Changes));
        EXPECT_EQ(ParsedObject(input.ToInputJson()),
                  ParsedObject(QString(c.Expected).arg(ProductId)));
    }

    // A row without an "id" field shows that the id member appears only when the entity has one.
    // This comparison is on raw text, so it also pins the compact output form.
    TEntityBase withoutId;
    TShopifyProductInput input;
    input.LoadData(*Edited(withoutId, {{"title", "Old"}}, {{"title", "New"}}));
    EXPECT_EQ(input.ToInputJson(), R"({"title":"New"})");
}

TEST(InputTypesTest, VariantInputCarriesTheIdAndTheChangedColumnsOnly)
{
    // The guard stays alive through every case, so the price case checks that money text keeps a
    // dot decimal separator while this locale is set.
    const TestGermanLocale german;
    // Changes to inventoryQuantity, title and countryCodeOfOrigin produce no members. Prices
    // become strings without exponent or trailing zeros, for example 1000000.0 gives "1000000".
    // unitCost and tracked move into a nested inventoryItem as a number and a bool. 0/1 flags
    // become false/true, and weightUnit "grams " is trimmed and upper-cased to GRAMS.
    const TCase cases[] = {
        {"nothing changed", {}, R"({"id": "%1"})"},
        {"quantity, title and country are not variant input",
         {{"inventoryQuantity", 9}, {"title", "Large"}, {"countryCodeOfOrigin", "FR"}},
         R"({"id": "%1"})"},
        {"prices as invariant money text",
         {{"price", 12.5}, {"compareAtPrice", 1000000.0}},
         R"({"id": "%1", "price": "12.5", "compareAtPrice": "1000000"})"},
        {"unit cost and tracked belong to the inventory item",
         {{"unitCost", 3.25}, {"tracked", 1}},
         R"({"id": "%1", "inventoryItem": {"cost": 3.25, "tracked": true}})"},
        {"texts and flags",
         {{"sku", "CRA-2"},
          {"barcode", "400"},
          {"taxable", 0},
          {"taxCode", "P0000000"},
          {"requiresShipping", 0},
          {"inventoryPolicy", "CONTINUE"},
          {"position", 2}},
         R"({"id": "%1", "sku": "CRA-2", "barcode": "400", "taxCode": "P0000000",
             "taxable": false, "position": 2, "requiresShipping": false,
             "inventoryPolicy": "CONTINUE"})"},
        {"weight",
         {{"weight", 1.5}, {"weightUnit", "grams "}},
         R"({"id": "%1", "weight": 1.5, "weightUnit": "GRAMS"})"},
        {"harmonized system code emptied",
         {{"harmonizedSystemCode", ""}},
         R"({"id": "%1", "harmonizedSystemCode": ""})"},
    };
    // A fresh entity and input per case, as in the product test.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntityBase entity;
        TShopifyProductVariantInput input;
        input.LoadData(*Edited(entity, VariantRow(), c.Changes));
        EXPECT_EQ(ParsedObject(input.ToInputJson()),
                  ParsedObject(QString(c.Expected).arg(VariantId)));
    }
}

// Values an edit empties are collected in FClearedMembers instead of, or as well as, being
// written. In the last case the edits come in the order harmonizedSystemCode, taxCode,
// compareAtPrice, yet the list reads compareAtPrice, taxCode, harmonizedSystemCode. So the list
// order comes from the input, not from the edit order.
TEST(InputTypesTest, VariantInputListsTheValuesAnEditEmptied)
{
    // Unlike TCase, each case here also names the members it expects to be listed as cleared.
    const struct
    {
        const char* Name;
        TChanges Changes;
        QStringList Cleared;
        QString Expected;
    } cases[] = {
        {"compare-at price cleared",
         {{"compareAtPrice", VarNull()}},
         {"compareAtPrice"},
         R"({"id": "%1"})"},
        {"compare-at price of blanks",
         {{"compareAtPrice", " "}},
         {"compareAtPrice"},
         R"({"id": "%1"})"},
        {"compare-at price of 0 is a price",
         {{"compareAtPrice", 0.0}},
         {},
         R"({"id": "%1", "compareAtPrice": "0"})"},
        {"tax code cleared", {{"taxCode", ""}}, {"taxCode"}, R"({"id": "%1"})"},
        {"all three cleared",
         {{"harmonizedSystemCode", ""}, {"taxCode", ""}, {"compareAtPrice", VarNull()}},
         {"compareAtPrice", "taxCode", "harmonizedSystemCode"},
         R"({"id": "%1", "harmonizedSystemCode": ""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntityBase entity;
        // A variant with a tax code.
        TChanges row = VariantRow();
        // The copied row gets a non-empty cached tax code, so an edit to "" empties a value the
        // row really held.
        for (auto& [name, value] : row) {
            if (name == "taxCode")
                value = "P0000000";
        }
        TShopifyProductVariantInput input;
        input.LoadData(*Edited(entity, row, c.Changes));
        // QStringList equality is order-sensitive, so this also checks the fixed order of the
        // cleared names.
        EXPECT_EQ(input.FClearedMembers, c.Cleared);
        // A blank or null compareAtPrice and an emptied taxCode are left out of the JSON. An
        // emptied harmonizedSystemCode is still sent as "", and 0.0 stays a real price "0".
        EXPECT_EQ(ParsedObject(input.ToInputJson()),
                  ParsedObject(QString(c.Expected).arg(VariantId)));
    }
}

TEST(InputTypesTest, InventoryItemInputCarriesTheChangedCountryOnly)
{
    // The row has an id, yet neither expected output contains one. This input carries only the
    // changed country.
    const TChanges row
        = {{"id", "gid://shopify/InventoryItem/400101"}, {"countryCodeOfOrigin", "DE"}};
    TEntityBase unchanged;
    TShopifyInventoryItemUpdateInput empty;
    empty.LoadData(*Edited(unchanged, row, {}));
    // With nothing changed, the output is the bare "{}" and IsEmpty agrees with it.
    EXPECT_EQ(empty.ToInputJson(), "{}");
    EXPECT_TRUE(empty.IsEmpty());

    TEntityBase changed;
    TShopifyInventoryItemUpdateInput input;
    input.LoadData(*Edited(changed, row, {{"countryCodeOfOrigin", "FR"}}));
    EXPECT_EQ(input.ToInputJson(), R"({"countryCodeOfOrigin":"FR"})");
    EXPECT_FALSE(input.IsEmpty());
}

TEST(InputTypesTest, NestedInputsAreLeftOutWhileEmpty)
{
    TShopifyProductInput product;
    product.FID = ProductId;
    // A taxonomy node id made of blanks counts as empty, so standardizedProductType is left out of
    // the JSON.
    product.FStandardizedProductType->FProductTaxonomyNodeID = "  ";
    // Assigning even a null QString marks the SEO description as set, so seo is written with
    // description "".
    product.FSeo->FDescription = QString();
    auto image = std::make_unique<TShopifyImageInput>();
    image->FID = "gid://shopify/ProductImage/1";
    // An image with an id but a blank src reports IsEmpty. Once added, it is still written into
    // the images array with its id and src, as the expected JSON shows.
    image->FSrc = " ";
    EXPECT_TRUE(image->IsEmpty());
    product.AddImage(std::move(image));
    EXPECT_EQ(ParsedObject(product.ToInputJson()),
              ParsedObject(R"({"id": "gid://shopify/Product/1001", "seo": {"description": ""},
                         "images": [{"id": "gid://shopify/ProductImage/1", "src": " "}]})"));
    // A non-blank node id makes the nested standardizedProductType object appear.
    product.FStandardizedProductType->FProductTaxonomyNodeID = "gid://shopify/TaxonomyNode/1";
    EXPECT_EQ(ParsedObject(product.ToInputJson())["standardizedProductType"].toObject(),
              ParsedObject(R"({"productTaxonomyNodeId": "gid://shopify/TaxonomyNode/1"})"));

    TShopifyProductVariantInput variant;
    // false is a set value, so the nested inventoryItem appears. After Clear() unsets it, the
    // nested object is dropped and the whole output is "{}".
    variant.FInventoryItem->FTracked = false;
    EXPECT_EQ(variant.ToInputJson(), R"({"inventoryItem":{"tracked":false}})");
    variant.FInventoryItem->FTracked.Clear();
    EXPECT_EQ(variant.ToInputJson(), "{}");

    TShopifyStagedUploadInput upload;
    // A staged upload input does not report empty even before any member is set.
    EXPECT_FALSE(upload.IsEmpty());
    upload.FFileName = "crate.png";
    // The size is above the 32-bit range and must be written as a plain integer, not in exponent
    // form.
    upload.FFileSize = qint64(5000000000);
    EXPECT_EQ(upload.ToInputJson(), R"({"filename":"crate.png","fileSize":5000000000})");
}

TEST(InputTypesTest, ChangedFieldsReadAsNullableValues)
{
    TEntityBase entity;
    // "name" is set only in the cached row, so it counts as unchanged. count, flag and price are
    // both cached and edited.
    Edited(entity, {{"count", 1}, {"flag", 0}, {"price", 1.0}, {"name", "a"}},
           {{"count", 7}, {"flag", 1}, {"price", 12.5}});
    using H = TEntityBaseHelper;

    EXPECT_EQ(H::FieldAsNullableInt(entity, "count").Value(), 7);
    EXPECT_TRUE(H::FieldAsNullableBool(entity, "flag").Value());
    EXPECT_EQ(H::FieldAsNullableFloat(entity, "price").Value(), 12.5);
    // The string reader also takes a changed integer field, turning 7 into "7".
    EXPECT_EQ(H::FieldAsNullableString(entity, "count").Value(), "7");
    // Unchanged, missing, or named in other letter case: unset.
    EXPECT_TRUE(H::FieldAsNullableString(entity, "name").IsNull());
    EXPECT_TRUE(H::FieldAsNullableInt(entity, "missing").IsNull());
    // Field lookup is case-sensitive: "Count" does not find "count".
    EXPECT_TRUE(H::FieldAsNullableInt(entity, "Count").IsNull());
}
