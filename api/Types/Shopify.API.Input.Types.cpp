/*
 * Holds the JSON field tables of the mutation inputs, their emptiness tests and the filling of
 * product, variant and inventory item inputs from an edited cache row. Each LoadData reads the row
 * through TEntityBaseHelper, which gives a set value only for a field the row marks as changed, so
 * members of unchanged columns stay unset and the writer leaves them out. The row's id is the
 * exception: it is copied whenever the row has an id field. A value that an edit emptied either
 * becomes an empty list, as with tags, or is named in FClearedMembers for the variant mutation to
 * send as null.
 */
#include "Shopify.API.Input.Types.h"

#include "Qz.SysUtils.h"

namespace {

// The parts of a comma-separated list as typed: no trimming, and none for an
// empty text.
QStringList SplitList(const QString& AText)
{
    // QString::split on an empty text gives one empty part, so the empty case is handled apart;
    // "a, b" gives "a" and " b", keeping the space.
    return AText.isEmpty() ? QStringList() : AText.split(u',');
}

} // namespace

// ---------------------------------------------------------------------------
// Field tables

QZ_JSON_FIELDS(TShopifyInputObject)

QZ_JSON_FIELDS(TShopifyStandardizedProductTypeInput,
               QZ_FIELD(FProductTaxonomyNodeID, JSONName(QStringLiteral("productTaxonomyNodeId"))))

QZ_JSON_FIELDS(TShopifySEOInput, QZ_FIELD(FTitle), QZ_FIELD(FDescription))

QZ_JSON_FIELDS(TShopifyImageInput, QZ_FIELD(FAltText), QZ_FIELD(FSrc))

QZ_JSON_FIELDS(TShopifyMetafieldInput, QZ_FIELD(FKey), QZ_FIELD(FValue), QZ_FIELD(FType),
               QZ_FIELD(FDescription), QZ_FIELD(FNamespace))

QZ_JSON_FIELDS(TShopifyPrivateMetafieldValueInput, QZ_FIELD(FValue), QZ_FIELD(FValueType))

QZ_JSON_FIELDS(TShopifyPrivateMetafieldInput, QZ_FIELD(FKey), QZ_FIELD(FValueInput),
               QZ_FIELD(FOwner), QZ_FIELD(FNamespace))

QZ_JSON_FIELDS(TShopifyInventoryItemInput, QZ_FIELD(FCost), QZ_FIELD(FTracked))

QZ_JSON_FIELDS(TShopifyInventoryItemUpdateInput, QZ_FIELD(FCountryCodeOfOrigin),
               QZ_FIELD(FHarmonizedSystemCode), QZ_FIELD(FProvinceCodeOfOrigin))

QZ_JSON_FIELDS(TShopifyInventoryLevelInput, QZ_FIELD(FAvailableQuantity),
               QZ_FIELD(FLocationID, JSONName(QStringLiteral("locationId"))))

QZ_JSON_FIELDS(TShopifyInventoryAdjustQuantityInput, QZ_FIELD(FAvailableDelta),
               QZ_FIELD(FInventoryLevelId))

QZ_JSON_FIELDS(TShopifyStageImageInput, QZ_FIELD(FFileName, JSONName(QStringLiteral("filename"))),
               QZ_FIELD(FHttpMethod), QZ_FIELD(FMimeType), QZ_FIELD(FResource))

QZ_JSON_FIELDS(TShopifyStagedUploadInput, QZ_FIELD(FFileSize))

QZ_JSON_FIELDS(TShopifyProductAppendImagesInput, QZ_FIELD(FImages))

QZ_JSON_FIELDS(TShopifyProductVariantInput, QZ_FIELD(FProductId), QZ_FIELD(FSku),
               QZ_FIELD(FBarcode), QZ_FIELD(FTitle), QZ_FIELD(FOptions), QZ_FIELD(FPrice),
               QZ_FIELD(FCompareAtPrice), QZ_FIELD(FWeight), QZ_FIELD(FWeightUnit),
               QZ_FIELD(FTaxCode), QZ_FIELD(FTaxable), QZ_FIELD(FPosition),
               QZ_FIELD(FRequiresShipping), QZ_FIELD(FFulfillmentServiceId),
               QZ_FIELD(FHarmonizedSystemCode), QZ_FIELD(FImageId), QZ_FIELD(FImageSrc),
               QZ_FIELD(FMediaSrc), QZ_FIELD(FMetafields), QZ_FIELD(FPrivateMetafields),
               QZ_FIELD(FInventoryItem), QZ_FIELD(FInventoryManagement), QZ_FIELD(FInventoryPolicy),
               QZ_FIELD(FInventoryQuantities))

QZ_JSON_FIELDS(TShopifyProductInput, QZ_FIELD(FTitle), QZ_FIELD(FProductType),
               QZ_FIELD(FCustomProductType), QZ_FIELD(FStandardizedProductType), QZ_FIELD(FStatus),
               QZ_FIELD(FVendor), QZ_FIELD(FDescriptionHtml),
               QZ_FIELD(FTags, JsonIsArray(&TShopifyProductInput::FTagsSpecified)), QZ_FIELD(FSeo),
               QZ_FIELD(FCollectionsToJoin), QZ_FIELD(FCollectionsToLeave), QZ_FIELD(FImages),
               QZ_FIELD(FMetafields), QZ_FIELD(FPrivateMetafields), QZ_FIELD(FGiftCard),
               QZ_FIELD(FGiftCardTemplateSuffix), QZ_FIELD(FRedirectNewHandle),
               QZ_FIELD(FRequiresSellingPlan), QZ_FIELD(FTemplateSuffix), QZ_FIELD(FOptions),
               QZ_FIELD(FVariants))

// ---------------------------------------------------------------------------
// TEntityBaseHelper

Nullable<QString> TEntityBaseHelper::FieldAsNullableString(const TEntityBase& AEntity,
                                                           const QString& AFieldName)
{
    // FindModifiedField fills the pointer only when it returns true, so the field is read only on
    // that branch; the other three helpers follow the same pattern with another conversion.
    TEntityField* field = nullptr;
    return AEntity.FindModifiedField(AFieldName, field) ? Nullable<QString>(field->AsString())
                                                        : Nullable<QString>();
}

// Unset when the field is missing or unchanged.
Nullable<bool> TEntityBaseHelper::FieldAsNullableBool(const TEntityBase& AEntity,
                                                      const QString& AFieldName)
{
    TEntityField* field = nullptr;
    return AEntity.FindModifiedField(AFieldName, field) ? Nullable<bool>(field->AsBoolean())
                                                        : Nullable<bool>();
}

// Unset when the field is missing or unchanged.
Nullable<double> TEntityBaseHelper::FieldAsNullableFloat(const TEntityBase& AEntity,
                                                         const QString& AFieldName)
{
    TEntityField* field = nullptr;
    return AEntity.FindModifiedField(AFieldName, field) ? Nullable<double>(field->AsFloat())
                                                        : Nullable<double>();
}

// Unset when the field is missing or unchanged.
Nullable<int> TEntityBaseHelper::FieldAsNullableInt(const TEntityBase& AEntity,
                                                    const QString& AFieldName)
{
    TEntityField* field = nullptr;
    return AEntity.FindModifiedField(AFieldName, field) ? Nullable<int>(field->AsInteger())
                                                        : Nullable<int>();
}

// ---------------------------------------------------------------------------
// Emptiness

bool TShopifyStandardizedProductTypeInput::IsEmpty() const
{
    // An id made only of spaces counts as empty, like an unset one.
    return TQzStringHelper::IsNullOrWhiteSpace(FProductTaxonomyNodeID);
}

bool TShopifySEOInput::IsEmpty() const
{
    // Tests only whether the values are set, so a title set to an empty text still makes the input
    // non-empty.
    return FTitle.IsNull() && FDescription.IsNull();
}

bool TShopifyImageInput::IsEmpty() const
{
    // An image with an id but no source still counts as empty.
    return TQzStringHelper::IsNullOrWhiteSpace(FSrc);
}

bool TShopifyInventoryItemInput::IsEmpty() const
{
    return FCost.IsNull() && FTracked.IsNull();
}

bool TShopifyInventoryItemUpdateInput::IsEmpty() const
{
    // Includes the base test, so a changed cost or tracked flag alone makes the update non-empty.
    return TShopifyInventoryItemInput::IsEmpty() && FCountryCodeOfOrigin.IsNull()
        && FHarmonizedSystemCode.IsNull() && FProvinceCodeOfOrigin.IsNull();
}

// ---------------------------------------------------------------------------
// Filling from edited rows

void TShopifyInventoryItemUpdateInput::LoadData(const TEntityBase& AEntity)
{
    // Only the country code is read; the harmonized system code and province stay unset here.
    FCountryCodeOfOrigin
        = TEntityBaseHelper::FieldAsNullableString(AEntity, QStringLiteral("countryCodeOfOrigin"));
}

void TShopifyProductVariantInput::LoadData(const TEntityBase& AEntity)
{
    using H = TEntityBaseHelper;
    // The id is copied whether or not it changed, since the mutation needs it to find the variant.
    if (AEntity.FindField(QStringLiteral("id")))
        FID = AEntity.GetValueAsString(QStringLiteral("id"));
    FSku = H::FieldAsNullableString(AEntity, QStringLiteral("sku"));
    FBarcode = H::FieldAsNullableString(AEntity, QStringLiteral("barcode"));
    FPosition = H::FieldAsNullableInt(AEntity, QStringLiteral("position"));
    // The price is set only when the column changed; an unchanged price leaves FPrice untouched.
    if (const Nullable<double> price = H::FieldAsNullableFloat(AEntity, QStringLiteral("price"));
        price.HasValue())
        FPrice.SetValue(price.Value());
    // A cleared price would read as 0, which the store takes as a price.
    if (TEntityField* compareAtPrice = nullptr;
        AEntity.FindModifiedField(QStringLiteral("compareAtPrice"), compareAtPrice)) {
        // Blank counts as cleared, spaces included: "  " is recorded in FClearedMembers, while
        // "12.5" becomes a compare-at price of 12.5.
        if (TQzStringHelper::IsNullOrWhiteSpace(compareAtPrice->AsString()))
            FClearedMembers.append(QStringLiteral("compareAtPrice"));
        else
            FCompareAtPrice.SetValue(compareAtPrice->AsFloat());
    }
    FTaxable = H::FieldAsNullableBool(AEntity, QStringLiteral("taxable"));
    // Unlike the compare-at price, only an exactly empty tax code counts as cleared, and FTaxCode
    // is still assigned the empty text.
    if (const Nullable<QString> taxCode
        = H::FieldAsNullableString(AEntity, QStringLiteral("taxCode"));
        taxCode.HasValue()) {
        FTaxCode = taxCode.Value();
        if (FTaxCode.isEmpty())
            FClearedMembers.append(QStringLiteral("taxCode"));
    }
    // The nested item is created with the input, so it can be written to directly; with cost and
    // tracked both unchanged it stays empty.
    FInventoryItem->FCost = H::FieldAsNullableFloat(AEntity, QStringLiteral("unitCost"));
    FInventoryItem->FTracked = H::FieldAsNullableBool(AEntity, QStringLiteral("tracked"));
    FRequiresShipping = H::FieldAsNullableBool(AEntity, QStringLiteral("requiresShipping"));
    FWeight = H::FieldAsNullableFloat(AEntity, QStringLiteral("weight"));
    // Parsed only when changed, so an unchanged unit keeps the type's default.
    if (const Nullable<QString> weightUnit
        = H::FieldAsNullableString(AEntity, QStringLiteral("weightUnit"));
        weightUnit.HasValue())
        FWeightUnit = TShopifyWeightUnit::Parse(weightUnit.Value());
    FHarmonizedSystemCode
        = H::FieldAsNullableString(AEntity, QStringLiteral("harmonizedSystemCode"));
    // A harmonized system code changed to empty stays set as an empty value and is also recorded
    // as cleared; appending after compare-at price and tax code keeps the order FClearedMembers
    // documents.
    if (FHarmonizedSystemCode.HasValue() && FHarmonizedSystemCode.Value().isEmpty())
        FClearedMembers.append(QStringLiteral("harmonizedSystemCode"));
    // Assigned only when the column changed.
    if (const Nullable<QString> inventoryPolicy
        = H::FieldAsNullableString(AEntity, QStringLiteral("inventoryPolicy"));
        inventoryPolicy.HasValue())
        FInventoryPolicy = inventoryPolicy.Value();
}

void TShopifyProductInput::AddImage(std::unique_ptr<TShopifyImageInput> AItem)
{
    // A null pointer is ignored, so FImages never holds a null entry added here.
    if (AItem)
        FImages.push_back(std::move(AItem));
}

void TShopifyProductInput::LoadData(const TEntityBase& AEntity)
{
    using H = TEntityBaseHelper;
    // The id is copied whether or not it changed, since the mutation needs it to find the product.
    if (AEntity.FindField(QStringLiteral("id")))
        FID = AEntity.GetValueAsString(QStringLiteral("id"));
    if (const Nullable<QString> handle
        = H::FieldAsNullableString(AEntity, QStringLiteral("handle"));
        handle.HasValue())
        FHandle = handle.Value();
    FTitle = H::FieldAsNullableString(AEntity, QStringLiteral("title"));
    FProductType = H::FieldAsNullableString(AEntity, QStringLiteral("productType"));
    // The column is looked up as "CustomProductType", with a capital C, unlike the other columns
    // here.
    if (const Nullable<QString> customProductType
        = H::FieldAsNullableString(AEntity, QStringLiteral("CustomProductType"));
        customProductType.HasValue())
        FCustomProductType = customProductType.Value();
    if (const Nullable<QString> status
        = H::FieldAsNullableString(AEntity, QStringLiteral("status"));
        status.HasValue())
        FStatus = TShopifyProductStatus::Parse(status.Value());
    FVendor = H::FieldAsNullableString(AEntity, QStringLiteral("vendor"));
    // "description" is read first; "descriptionHtml" is read only when "description" is missing or
    // unchanged.
    FDescriptionHtml = H::FieldAsNullableString(AEntity, QStringLiteral("description"));
    if (FDescriptionHtml.IsNull())
        FDescriptionHtml = H::FieldAsNullableString(AEntity, QStringLiteral("descriptionHtml"));

    // Whenever the tags column changed, FTagsSpecified is set, even for an empty text, which gives
    // an empty list and so clears the product's tags; an unchanged column leaves the flag false
    // and the list empty.
    const Nullable<QString> tags = H::FieldAsNullableString(AEntity, QStringLiteral("tags"));
    FTagsSpecified = tags.HasValue();
    FTags = SplitList(tags.ValueOrDefault());

    // The store always gets both SEO values together, the unchanged one as
    // the row holds it.
    FSeo->FTitle = H::FieldAsNullableString(AEntity, QStringLiteral("seo_title"));
    FSeo->FDescription = H::FieldAsNullableString(AEntity, QStringLiteral("seo_description"));
    // When only one SEO value changed, both are reread from the row: a changed title "X" with an
    // unchanged description "Y" sends "X" and "Y".
    if (!FSeo->IsEmpty()) {
        FSeo->FTitle = AEntity.GetValueAsString(QStringLiteral("seo_title"));
        FSeo->FDescription = AEntity.GetValueAsString(QStringLiteral("seo_description"));
    }

    // Split only when changed; a column emptied by the edit gives an empty list.
    if (const Nullable<QString> join
        = H::FieldAsNullableString(AEntity, QStringLiteral("collectionsToJoin"));
        join.HasValue())
        FCollectionsToJoin = SplitList(join.Value());
    if (const Nullable<QString> leave
        = H::FieldAsNullableString(AEntity, QStringLiteral("collectionsToLeave"));
        leave.HasValue())
        FCollectionsToLeave = SplitList(leave.Value());
}
