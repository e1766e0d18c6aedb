#pragma once

// The cached inventory item of one variant, by the item's id ("ID"). An
// edited item writes its changed columns back, each value bound by its kind,
// to every row of that id.

#include "Shopify.Model.CacheData.h"

class TModelCacheDataInventoryItem : public TModelCacheData
{
protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
    QString GetUpdateTable() const override;
};
