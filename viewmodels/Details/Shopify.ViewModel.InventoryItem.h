#pragma once

// The inventory item of one variant for the inventory frames: the item's
// country of origin, one row.
//
// A refresh with "InventoryID" (the item's id) shows the item's row of the
// inventory_items table of the cache (read under "ID"); when the cache has
// none, or "ReloadData" is true, the store is asked for the item, whose row
// then replaces the cached one, stored with an empty variant_id
// (TViewModelCachedDetail). An answer for an item that is no longer shown is
// dropped, its id logged at the debug level. A load ends without a message.
//
// The view table has the fields of a variant row; only those the
// inventory_items table holds (id, variant_id, countryCodeOfOrigin) are
// filled, the others stay null.
//
// A saved row is written to the cache and sent to the store as
// inventoryItemUpdate.
//
// Main thread only; owned by its frame.

#include "Qz.Entity.h"
#include "Shopify.ViewModel.CachedDetail.h"

#include <memory>

class TShopifyInventoryItem;

// The snapshot of an edited inventory item row, so that the models can tell
// an inventory item.
class TEntityInventoryItem : public TEntityBase
{
public:
    using TEntityBase::TEntityBase;
};

class TViewModelInventoryItem : public TViewModelCachedDetail
{
public:
    // The inventory item shown; empty until the first refresh.
    const TShopifyID& GetID() const { return GetRecordID(); }

    // The document that asks the store for the item.
    static QString BuildQuery(const TShopifyID& AID);

protected:
    std::unique_ptr<TEntityBase> CreateActiveEntity() const override;
    std::unique_ptr<TFDMemTable> CreateViewData() const override;
    std::unique_ptr<TModelCacheData> CreateCacheData() const override;
    std::unique_ptr<TModelApiMutation> CreateApiMutation() const override;
    QString GetRecordArgName() const override;
    QString GetCacheArgName() const override;
    void StartStoreQuery(const TShopifyID& ARecordID) override;
    QString GetDroppedAnswerLog() const override;

private:
    // Main thread: the store's item replaces its cached row and is shown.
    void PopulateData(const TShopifyInventoryItem& AItem);
};
