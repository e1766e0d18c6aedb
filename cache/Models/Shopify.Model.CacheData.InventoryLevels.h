#pragma once

// The cached inventory levels of one inventory item, refreshed with the
// item's id under the argument "InventotyID" (spelled so by every caller). An
// edited level writes its changed columns back, each value bound by its kind,
// to every row of that level's id.

#include "Shopify.Model.CacheData.h"

class TModelCacheDataInventoryLevel : public TModelCacheData
{
protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
};
