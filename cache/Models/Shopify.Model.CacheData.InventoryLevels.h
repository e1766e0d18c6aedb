#pragma once

// The cached inventory levels of one inventory item, refreshed with the
// item's id under the argument "InventotyID" (spelled so by every caller). An
// edited level writes its changed columns back, each value bound by its kind,
// to every row of that level's id.

#include "Shopify.Model.CacheData.h"
#include "Shopify.Types.h"

class TModelCacheDataInventoryLevel : public TModelCacheData
{
public:
    // The available quantity the store answered for the level, written to
    // every row of its id; false when nothing was written.
    static bool StoreAvailable(const TShopifyID& ALevelID, int AAvailable);
    // Deletes the item's cached levels, which the store may no longer hold as
    // cached: the next showing of the item reads them from the store. False
    // when nothing ran.
    static bool DropLevels(const TShopifyID& AInventoryItemID);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
};
