#pragma once

// The "input" objects of the store's mutations (product, variant and
// inventory item updates, staged uploads, appended images, inventory
// adjustments) and the filling of an input from an edited cache row.
//
// Inputs are written with TQzJsonConverter (ToInputJson), which leaves out
// every value that was not given: unset Nullables, empty texts and lists,
// absent or empty nested objects. An input filled from an edited row
// (LoadData) therefore carries the row's id and exactly the columns the user
// changed, and the mutation changes only those on the store.
//
// Every input starts with its optional values unset, its texts empty and the
// lists and nested objects it owns created. Inputs are plain owned objects,
// used by one thread at a time.

#include "Qz.Entity.h"
#include "Qz.Rest.JSON.h"
#include "Shopify.API.Types.h"
#include "Shopify.Types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

// Reads the changed values of an edited row: a set value when the row has a
// field of that name and the field is marked changed; unset otherwise (also
// for a field that exists unchanged).
class TEntityBaseHelper
{
public:
    TEntityBaseHelper() = delete;

    static Nullable<QString> FieldAsNullableString(const TEntityBase& AEntity,
                                                   const QString& AFieldName);
    static Nullable<bool> FieldAsNullableBool(const TEntityBase& AEntity,
                                              const QString& AFieldName);
    static Nullable<double> FieldAsNullableFloat(const TEntityBase& AEntity,
                                                 const QString& AFieldName);
    static Nullable<int> FieldAsNullableInt(const TEntityBase& AEntity, const QString& AFieldName);
};

// Base of the inputs without an id.
class TShopifyInputObject : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)
};

class TShopifyStandardizedProductTypeInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    // Written as "productTaxonomyNodeId", the member the store's API defines.
    TShopifyID FProductTaxonomyNodeID;

    // The id is blank after trimming.
    bool IsEmpty() const override;
};

class TShopifySEOInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    Nullable<QString> FTitle;
    Nullable<QString> FDescription;

    // Neither value is set.
    bool IsEmpty() const override;
};

class TShopifyImageInput : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FAltText;
    QString FSrc;

    // The source is blank after trimming, whatever the id.
    bool IsEmpty() const override;
};

class TShopifyMetafieldInput : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FKey;
    QString FValue;
    QString FType;
    QString FDescription;
    QString FNamespace;
};

class TShopifyPrivateMetafieldValueInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    QString FValue;
    TShopifyPrivateMetafieldValueType FValueType;
};

class TShopifyPrivateMetafieldInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    QString FKey;
    std::unique_ptr<TShopifyPrivateMetafieldValueInput> FValueInput
        = std::make_unique<TShopifyPrivateMetafieldValueInput>();
    QString FOwner;
    QString FNamespace;
};

// The inventory item of a variant, set with the variant.
class TShopifyInventoryItemInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    Nullable<double> FCost;
    Nullable<bool> FTracked;

    // Neither cost nor tracked is set.
    bool IsEmpty() const override;
};

// The input of inventoryItemUpdate; the item's id travels as a variable of
// its own.
class TShopifyInventoryItemUpdateInput : public TShopifyInventoryItemInput
{
    QZ_JSON_OBJECT(TShopifyInventoryItemInput)

public:
    Nullable<QString> FCountryCodeOfOrigin;
    Nullable<QString> FHarmonizedSystemCode;
    Nullable<QString> FProvinceCodeOfOrigin;

    // Nothing at all is set.
    bool IsEmpty() const override;

    // The changed "countryCodeOfOrigin" of an edited inventory item or variant row.
    void LoadData(const TEntityBase& AEntity);
};

class TShopifyInventoryLevelInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    int FAvailableQuantity = 0;
    TShopifyID FLocationID;
};

class TShopifyInventoryAdjustQuantityInput : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    int FAvailableDelta = 0;
    TShopifyID FInventoryLevelId;
};

class TShopifyStageImageInput : public TShopifyInputObject
{
    QZ_JSON_OBJECT(TShopifyInputObject)

public:
    QString FFileName;
    TShopifyStagedUploadHttpMethodType FHttpMethod;
    QString FMimeType;
    TShopifyStagedUploadTargetGenerateUploadResource FResource;
};

class TShopifyStagedUploadInput : public TShopifyStageImageInput
{
    QZ_JSON_OBJECT(TShopifyStageImageInput)

public:
    Nullable<qint64> FFileSize;

    bool IsEmpty() const override { return false; }
};

class TShopifyProductAppendImagesInput : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    std::vector<std::unique_ptr<TShopifyImageInput>> FImages;
};

class TShopifyProductVariantInput : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    TShopifyID FProductId;
    Nullable<QString> FSku;
    Nullable<QString> FBarcode;
    Nullable<QString> FTitle;
    QStringList FOptions;
    TShopifyMoney FPrice;
    TShopifyMoney FCompareAtPrice;
    Nullable<double> FWeight;
    TShopifyWeightUnit FWeightUnit;
    QString FTaxCode;
    Nullable<bool> FTaxable;
    Nullable<int> FPosition;
    Nullable<bool> FRequiresShipping;
    TShopifyID FFulfillmentServiceId;
    Nullable<QString> FHarmonizedSystemCode;
    TShopifyID FImageId;
    QString FImageSrc;
    QStringList FMediaSrc;
    std::vector<std::unique_ptr<TShopifyMetafieldInput>> FMetafields;
    std::vector<std::unique_ptr<TShopifyPrivateMetafieldInput>> FPrivateMetafields;
    std::unique_ptr<TShopifyInventoryItemInput> FInventoryItem
        = std::make_unique<TShopifyInventoryItemInput>();
    TShopifyProductVariantInventoryManagement FInventoryManagement;
    TShopifyProductVariantInventoryPolicy FInventoryPolicy;
    std::vector<std::unique_ptr<TShopifyInventoryLevelInput>> FInventoryQuantities;

    // The members an edit emptied ("compareAtPrice", "taxCode",
    // "harmonizedSystemCode", in that order): an empty value would be left
    // out or refused, so the store is told to clear them with null. Not
    // written by the JSON writer; the variant mutation adds them.
    QStringList FClearedMembers;

    // Fills the input from an edited variant row: the id, and the changed
    // sku, barcode, position, prices (as invariant money text), taxable, tax
    // code, unit cost and tracked (inside the inventory item), requires
    // shipping, weight and weight unit, harmonized system code and inventory
    // policy; a compare-at price, tax code or harmonized system code that
    // was emptied goes to FClearedMembers. The cached quantity is never
    // carried: stock changes only through inventory adjustments.
    void LoadData(const TEntityBase& AEntity);
};

class TShopifyProductInput : public TShopifyNode
{
    QZ_JSON_OBJECT(TShopifyNode)

public:
    Nullable<QString> FTitle;
    Nullable<QString> FProductType;
    QString FCustomProductType;
    std::unique_ptr<TShopifyStandardizedProductTypeInput> FStandardizedProductType
        = std::make_unique<TShopifyStandardizedProductTypeInput>();
    TShopifyProductStatus FStatus;
    Nullable<QString> FVendor;
    Nullable<QString> FDescriptionHtml;
    // Written whenever FTagsSpecified is set, even empty: an empty list
    // clears the product's tags.
    QStringList FTags;
    bool FTagsSpecified = false;
    std::unique_ptr<TShopifySEOInput> FSeo = std::make_unique<TShopifySEOInput>();
    QStringList FCollectionsToJoin;
    QStringList FCollectionsToLeave;
    std::vector<std::unique_ptr<TShopifyImageInput>> FImages;
    std::vector<std::unique_ptr<TShopifyMetafieldInput>> FMetafields;
    std::vector<std::unique_ptr<TShopifyPrivateMetafieldInput>> FPrivateMetafields;
    Nullable<bool> FGiftCard;
    QString FGiftCardTemplateSuffix;
    Nullable<bool> FRedirectNewHandle;
    Nullable<bool> FRequiresSellingPlan;
    QString FTemplateSuffix;
    QStringList FOptions;
    std::vector<std::unique_ptr<TShopifyProductVariantInput>> FVariants;

    // Appends an image input, which the input takes over.
    void AddImage(std::unique_ptr<TShopifyImageInput> AItem);

    // Fills the input from an edited product row: the id, and the changed
    // handle, title, product type, custom product type ("CustomProductType"),
    // status, vendor, HTML description (the "description" column when it
    // changed, else "descriptionHtml"), tags, SEO (both values, from the
    // row, when either changed) and collections to join and to leave.
    void LoadData(const TEntityBase& AEntity);
};
