#pragma once

// The stock levels of one inventory item for the inventory frames, one row
// per location: the level's id, the location's id and name, the available
// and incoming quantities.
//
// A refresh with "InventoryID" (the item's id) shows the item's rows of the
// inventory_levels table of the cache (read under "InventotyID", spelled so);
// when the cache has none, or "ReloadData" is true, the store is asked for
// the item's first 100 levels, which replace the item's cached rows and are
// then shown (TViewModelCachedDetail). A level the store gives without a
// location is stored with a null location_id and location_name. An answer for
// an item that is no longer shown is dropped, its id logged at the debug
// level. Every load that ends sends CViewDataChanged.
//
// A saved row is written to the cache; the mutation model queues nothing
// (the frames send quantity changes as adjustments of their own).
//
// Main thread only; owned by its frame.

#include "Shopify.ViewModel.CachedDetail.h"

#include <memory>

class TShopifyInventoryItem;

class TViewModelInventoryLevels : public TViewModelCachedDetail
{
public:
    // The inventory item whose levels are shown; empty until the first
    // refresh.
    const TShopifyID& GetInventoryID() const { return GetRecordID(); }

    // The document that asks the store for the item's levels.
    static QString BuildQuery(const TShopifyID& AInventoryID);

protected:
    std::unique_ptr<TFDMemTable> CreateViewData() const override;
    std::unique_ptr<TModelCacheData> CreateCacheData() const override;
    std::unique_ptr<TModelApiMutation> CreateApiMutation() const override;
    QString GetRecordArgName() const override;
    QString GetCacheArgName() const override;
    void StartStoreQuery(const TShopifyID& ARecordID) override;
    QString GetDroppedAnswerLog() const override;
    // Also sends CViewDataChanged.
    void EndLoad() override;

private:
    // Main thread: the store's levels of AInventoryID replace the item's
    // cached rows and are shown.
    void PopulateData(const TShopifyID& AInventoryID, const TShopifyInventoryItem& AItem);
};
