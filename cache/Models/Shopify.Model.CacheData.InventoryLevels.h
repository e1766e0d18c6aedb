#pragma once

// The cached inventory levels of one inventory item, refreshed with the
// item's id under the argument "InventotyID" (spelled so by every caller). An
// edited level writes its changed columns back, each value bound by its kind,
// to every row of that level's id.

#include "Shopify.Data.Connection.h"
#include "Shopify.Model.CacheData.h"
#include "Shopify.Types.h"

class TModelCacheDataInventoryLevel : public TModelCacheData
{
public:
    // The available quantity the store answered for the level, written into
    // ACache (the cache of the store that answered) to every row of its id.
    static void StoreAvailable(IDataConnection& ACache, const TShopifyID& ALevelID, int AAvailable);
    // Deletes the item's levels from ACache, which the store may no longer
    // hold as cached: the next showing of the item reads them from the store.
    static void DropLevels(IDataConnection& ACache, const TShopifyID& AInventoryItemID);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
};
