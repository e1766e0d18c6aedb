#pragma once

// The cached inventory levels of one inventory item, refreshed with the
// item's id under the argument "InventotyID" (spelled so by every caller). An
// edited level writes its changed columns back, each value bound by its kind,
// to every row of that level's id. The rows carry no stale mark of their
// own: theirs are kept apart.

#include "Shopify.Data.Connection.h"
#include "Shopify.Model.CacheData.h"
#include "Shopify.Types.h"

class TModelCacheDataInventoryLevel : public TModelCacheData
{
public:
    // An adjustment of the level ALevelID is on its way: until the store
    // answers, the level's available quantity is unknown, in ACache (the
    // cache of the store it goes to) written Null to every row of its id,
    // the rows marked stale in the same transaction.
    void WriteAdjusting(IDataConnection& ACache, const TShopifyID& ALevelID) const;

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
    QString GetUpdateTable() const override;
};
