/*
 * Checks the registry that maps mutation names to payload classes, and how payload objects load
 * mutation answers. The registry is one per process: RegisterPayload replaces an entry,
 * GetPayloadClass looks names up exactly, and a class taken from it creates an object of its own
 * type. The payload tests feed JSON answer text to LoadFromString. They check user errors and
 * their joined text, the nested objects each payload reads, list order, and whether an absent or
 * null member leaves an object, an empty object or nullptr.
 */
#include "Shopify.API.Payload.Types.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// One row of the expected registry. The type_info is held by reference because type_info objects
// cannot be copied.
struct TRegistered
{
    const char* Name;
    const std::type_info& Class;
};

class PayloadRegistryTest : public ::testing::Test
{
protected:
    // Registering again in SetUp starts each test from the default table, even if something
    // earlier in the process changed it.
    void SetUp() override { registerPayloads(); }
    // Tests change the one registry of the process: put it back.
    void TearDown() override { registerPayloads(); }
};

TEST_F(PayloadRegistryTest, MapsEachMutationNameToItsPayloadClass)
{
    // inventoryDeactivate maps to the plain base class, which reads nothing but userErrors, as
    // PlainPayloadReadsOnlyUserErrors shows.
    const TRegistered table[] = {
        {"productUpdate", typeid(TShopifyProductUpdatePayload)},
        {"productVariantUpdate", typeid(TShopifyProductVariantUpdatePayload)},
        {"productAppendImages", typeid(TShopifyProductAppendImagesPayload)},
        {"productImageUpdate", typeid(TShopifyProductImageUpdatePayload)},
        {"stagedUploadsCreate", typeid(TShopifyStagedUploadsCreatePayload)},
        {"productDeleteImages", typeid(TShopifyProductDeleteImagesPayload)},
        {"inventoryItemUpdate", typeid(TShopifyInventoryItemUpdatePayload)},
        {"inventoryAdjustQuantity", typeid(TShopifyInventoryAdjustQuantityPayload)},
        {"inventoryActivate", typeid(TShopifyInventoryActivatePayload)},
        {"inventoryDeactivate", typeid(TShopifyPayload)},
    };
    for (const TRegistered& entry : table) {
        SCOPED_TRACE(entry.Name);
        const TShopifyPayloadClass payloadClass
            = TShopifyPayload::GetPayloadClass(QString::fromLatin1(entry.Name));
        // ASSERT stops this iteration, since ClassInfo and Create make no sense on an empty class.
        ASSERT_FALSE(payloadClass.IsEmpty());
        EXPECT_EQ(payloadClass.ClassInfo(), entry.Class);
        // A class taken from the registry creates a payload of its own kind.
        const std::unique_ptr<TShopifyPayload> payload = payloadClass.Create();
        // typeid of the dereferenced pointer checks the class of the created object, not the
        // static type of the pointer.
        EXPECT_EQ(typeid(*payload), entry.Class);
    }
}

TEST_F(PayloadRegistryTest, NamesAreExactAndRegisteringAgainReplaces)
{
    // Names must match exactly: a different letter case, a trailing blank, an empty name or an
    // unregistered mutation all give an empty class.
    for (const char* name :
         {"ProductUpdate", "productupdate", "productUpdate ", "", "collectionUpdate"})
        EXPECT_TRUE(TShopifyPayload::GetPayloadClass(QString::fromLatin1(name)).IsEmpty()) << name;

    // Registering a name that already exists replaces its class. TearDown puts the default back
    // afterwards.
    TShopifyPayload::RegisterPayload(QStringLiteral("productUpdate"),
                                     TShopifyPayloadClass::Of<TShopifyPayload>());
    EXPECT_EQ(TShopifyPayload::GetPayloadClass(QStringLiteral("productUpdate")).ClassInfo(),
              typeid(TShopifyPayload));
}

TEST(PayloadTest, JoinsUserErrorMessagesWithCrLf)
{
    TShopifyProductUpdatePayload payload;
    // The second error has a null field. The product itself is null, as the store answers when it
    // refuses the update.
    payload.LoadFromString(QStringLiteral(
        R"({"product": null, "userErrors": [{"field": ["input", "title"], "message": "a"},)"
        R"( {"field": null, "message": "b"}]})"));

    EXPECT_TRUE(payload.HasUserErrors());
    ASSERT_EQ(payload.GetUserErrors().size(), 2u);
    // Field returns the path the store gave, one element per step, for example ["input", "title"].
    EXPECT_EQ(payload.GetUserErrors()[0]->Field(), QStringList({"input", "title"}));
    // Messages are joined with CR LF and no separator trails, so "a" and "b" give "a\r\nb".
    EXPECT_EQ(payload.GetUserErrorsText(), QStringLiteral("a\r\nb"));
    // A null "product" member leaves FProduct as nullptr rather than an empty object.
    EXPECT_EQ(payload.FProduct, nullptr);
}

TEST(PayloadTest, AnswerWithoutUserErrors)
{
    TShopifyProductUpdatePayload payload;
    payload.LoadFromString(QStringLiteral(
        R"({"product": {"id": "gid://shopify/Product/1001", "title": "Oak Crate"}, "userErrors": []})"));

    EXPECT_FALSE(payload.HasUserErrors());
    // With an empty userErrors array, the joined text is the empty string.
    EXPECT_TRUE(payload.GetUserErrorsText().isEmpty());
    ASSERT_NE(payload.FProduct, nullptr);
    EXPECT_EQ(payload.FProduct->FTitle, QStringLiteral("Oak Crate"));
}

TEST(PayloadTest, VariantPayloadReadsVariantAndProduct)
{
    TShopifyProductVariantUpdatePayload payload;
    // Without "product" in the answer the product object stays as created.
    payload.LoadFromString(QStringLiteral(
        R"({"productVariant": {"id": "gid://shopify/ProductVariant/200101", "sku": "OC-1"},)"
        R"( "userErrors": []})"));

    EXPECT_EQ(payload.FProductVariant->FSku, QStringLiteral("OC-1"));
    ASSERT_NE(payload.FProduct, nullptr);
    // The product object exists but holds nothing read from the answer, so its id is empty.
    EXPECT_TRUE(payload.FProduct->FID.isEmpty());
}

TEST(PayloadTest, StagedUploadsEmptyWithoutTargets)
{
    TShopifyStagedUploadsCreatePayload empty;
    empty.LoadFromString(QStringLiteral(R"({"stagedTargets": [], "userErrors": []})"));
    // The payload reports empty when stagedTargets has no entries.
    EXPECT_TRUE(empty.IsEmpty());

    TShopifyStagedUploadsCreatePayload one;
    one.LoadFromString(QStringLiteral(
        R"({"stagedTargets": [{"url": "http://127.0.0.1/staged-uploads/", "resourceUrl": "r",)"
        R"( "parameters": [{"name": "acl", "value": "private"}, {"name": "key", "value": "tmp/1/a.png"}]}],)"
        R"( "userErrors": []})"));
    EXPECT_FALSE(one.IsEmpty());
    ASSERT_EQ(one.GetStagedTargets().size(), 1u);
    // ImageUrl is the value of the parameter named "key", here "tmp/1/a.png". The "acl" parameter
    // before it is skipped.
    EXPECT_EQ(one.GetStagedTargets()[0]->ImageUrl(), QStringLiteral("tmp/1/a.png"));
}

TEST(PayloadTest, ImagePayloadsReadTheirLists)
{
    TShopifyProductAppendImagesPayload appended;
    appended.LoadFromString(QStringLiteral(
        R"({"newImages": [{"id": "gid://shopify/ProductImage/700001", "width": 64},)"
        R"( {"id": "gid://shopify/ProductImage/700002", "width": 32}], "userErrors": []})"));
    ASSERT_EQ(appended.GetNewImages().size(), 2u);
    // The images keep the order of the answer: index 1 is the second one listed.
    EXPECT_EQ(appended.GetNewImages()[1]->FID, QStringLiteral("gid://shopify/ProductImage/700002"));
    EXPECT_EQ(appended.GetNewImages()[0]->FWidth, 64);

    TShopifyProductDeleteImagesPayload deleted;
    deleted.LoadFromString(QStringLiteral(
        R"({"deletedImageIds": ["gid://shopify/ProductImage/2", "gid://shopify/ProductImage/1"],)"
        R"( "product": {"id": "gid://shopify/Product/1001"}, "userErrors": []})"));
    // The deleted ids stay in answer order, with 2 before 1, not sorted.
    EXPECT_EQ(deleted.GetDeletedImageIds(),
              QList<TShopifyID>({TShopifyID(QStringLiteral("gid://shopify/ProductImage/2")),
                                 TShopifyID(QStringLiteral("gid://shopify/ProductImage/1"))}));
    EXPECT_EQ(deleted.FProduct->FID, QStringLiteral("gid://shopify/Product/1001"));

    TShopifyProductImageUpdatePayload updated;
    updated.LoadFromString(QStringLiteral(R"({"image": {"altText": "Lid"}, "userErrors": []})"));
    EXPECT_EQ(updated.FImage->FAltText, QStringLiteral("Lid"));
}

TEST(PayloadTest, InventoryLevelOnlyWhenTheAnswerHoldsIt)
{
    TShopifyInventoryAdjustQuantityPayload refused;
    refused.LoadFromString(QStringLiteral(
        R"({"inventoryLevel": null, "userErrors": [{"field": ["input"], "message": "x"}]})"));
    // A null inventoryLevel in a refused answer leaves the pointer null.
    EXPECT_EQ(refused.FInventoryLevel, nullptr);

    TShopifyInventoryActivatePayload activated;
    // Before loading, this payload holds no inventory level object at all.
    EXPECT_EQ(activated.FInventoryLevel, nullptr);
    activated.LoadFromString(QStringLiteral(
        R"({"inventoryLevel": {"id": "gid://shopify/InventoryLevel/7002?inventory_item_id=400101",)"
        R"( "available": 3}, "userErrors": []})"));
    ASSERT_NE(activated.FInventoryLevel, nullptr);
    EXPECT_EQ(activated.FInventoryLevel->FAvailable, 3);
}

TEST(PayloadTest, PlainPayloadReadsOnlyUserErrors)
{
    // The answer of inventoryItemUpdate when the document selects the item too.
    const QString answer = QStringLiteral(
        R"({"inventoryItem": {"id": "gid://shopify/InventoryItem/400101", "countryCodeOfOrigin": "PT"},)"
        R"( "userErrors": [{"field": ["input", "harmonizedSystemCode"], "message": "too short"}]})");
    // The base payload ignores the inventoryItem member and takes only the user errors. With a
    // single error there is no CR LF in the text.
    TShopifyPayload payload;
    payload.LoadFromString(answer);
    EXPECT_EQ(payload.GetUserErrorsText(), QStringLiteral("too short"));

    TShopifyInventoryItemUpdatePayload updated;
    updated.LoadFromString(answer);
    // The item payload reads the same answer into its own inventory item.
    ASSERT_NE(updated.FInventoryItem, nullptr);
    EXPECT_EQ(updated.FInventoryItem->FCountryCodeOfOrigin, QStringLiteral("PT"));
}

TEST(PayloadTest, WrittenPayloadCarriesItsUserErrors)
{
    TShopifyPayload payload;
    payload.LoadFromString(QStringLiteral(
        R"({"userErrors": [{"field": ["id"], "message": "Product does not exist"}]})"));
    // The output writes message before field, whatever order the answer used, in compact form with
    // no blanks.
    EXPECT_EQ(
        payload.AsJson(),
        QStringLiteral(R"({"userErrors":[{"message":"Product does not exist","field":["id"]}]})"));
}

} // namespace
