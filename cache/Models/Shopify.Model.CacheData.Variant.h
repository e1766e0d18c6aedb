#pragma once

// The cached variants of one product ("ProductID"). An edited variant writes
// its changed columns back, each value bound by its kind. Rows copied to a
// view table give its image field the variant's id, the key of the row's
// thumbnail.

#include "Shopify.Model.CacheData.h"
#include "Shopify.Types.h"

class TModelCacheDataVariants : public TModelCacheData
{
public:
    // The variant of the inventory item AInventoryItemID as the user knows
    // it, from ACache: its display name ("Oak Crate - S"), else its title;
    // empty when the cache holds no such variant.
    static QString NameOfItem(IDataConnection& ACache, const TShopifyID& AInventoryItemID);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
    QString GetUpdateTable() const override;
    bool KeysThumbnails() const override;
};
