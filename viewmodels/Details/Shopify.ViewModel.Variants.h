#pragma once

// The variants of one product for the product variants frame: SKU, barcode,
// prices, weight, tax and the inventory item's shipping and origin data, one
// row per variant.
//
// A refresh with "ProductID" shows the product's rows of the variants table
// of the cache; when the cache has none, or "ReloadData" is true, the store
// is asked for the product's first 100 variants, which replace the product's
// rows in the cache table and are then shown (TViewModelCachedDetail). An
// answer for a product that is no longer shown is dropped, its id logged at
// the debug level. With the answer, the pairs of image and variant go into
// table variant_image, from which the thumbnails of the variants grid
// ("DataG") are read. Every load that ends refreshes those thumbnails and
// sends CViewDataChanged.
//
// A saved variant is written to the cache and sent to the store as
// productVariantUpdate (with inventoryItemUpdate for a changed country of
// origin).
//
// The view table's image field holds each variant's id, the key of its
// thumbnail. The thumbnail provider "DataG" is registered with the core's
// thumbnail manager for the life of the view model.
//
// Main thread only; owned by its frame.

#include "Qz.Entity.h"
#include "Shopify.Services.h"
#include "Shopify.ViewModel.CachedDetail.h"

#include <memory>

class TShopifyProduct;
class TShopifyVariant;

// The snapshot of an edited variant row, so that the models can tell a
// variant.
class TEntityVariant : public TEntityBase
{
public:
    using TEntityBase::TEntityBase;
};

class TViewModelVariants : public TViewModelCachedDetail
{
public:
    TViewModelVariants() = default;
    // Takes the thumbnail provider off the manager.
    ~TViewModelVariants() override;

    // Also creates the thumbnail provider and registers it.
    void AfterConstruction() override;

    // The product whose variants are shown; empty until the first refresh.
    const TShopifyID& GetProductID() const { return GetRecordID(); }

    // The document that asks the store for the product's variants.
    static QString BuildQuery(const TShopifyID& AProductID);
    // Adds the fields of a variant row that ATable lacks, in their order.
    static void AddVariantFields(TFDMemTable& ATable);

protected:
    std::unique_ptr<TEntityBase> CreateActiveEntity() const override;
    std::unique_ptr<TFDMemTable> CreateViewData() const override;
    std::unique_ptr<TModelCacheData> CreateCacheData() const override;
    std::unique_ptr<TModelApiMutation> CreateApiMutation() const override;
    QString GetRecordArgName() const override;
    QString GetCacheArgName() const override;
    void StartStoreQuery(const TShopifyID& ARecordID) override;
    QString GetDroppedAnswerLog() const override;
    // Also refreshes the thumbnails of the product and sends
    // CViewDataChanged.
    void EndLoad() override;

private:
    // Main thread: the store's variants of AProductID replace the product's
    // rows in the cache table and are shown.
    void PopulateData(const TShopifyID& AProductID, const TShopifyProduct& AProduct);
    // Records which image shows which variant. A pair that cannot be stored
    // is logged and skipped; pairs already there stay as they are.
    void PopulateVarImage(const TShopifyProduct& AProduct);
    // Appends and posts the cache row of a variant.
    static void AppendVariant(TDataSet& ARows, const TShopifyID& AProductID,
                              const TShopifyVariant& AVariant);

    std::shared_ptr<IGridThumbsItem> FGridThumbs;
    // The manager FGridThumbs was registered with.
    std::weak_ptr<IGridThumbsManager> FGridThumbsManager;
};
