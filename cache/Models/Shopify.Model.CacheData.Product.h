#pragma once

// The products table of the cache, page by page ("PageIndex", "RecCount"),
// for the products list. An edited product writes its changed columns back,
// every value as the text the entity holds. Rows copied to a view table give
// its image field the product's id, the key of the row's thumbnail. A row
// is marked stale by a Null updatedAt, which no answer of the store holds.

#include "Shopify.Model.CacheData.h"

class TModelCacheDataProducts : public TModelCacheData
{
protected:
    QString GetSQL() const override;
    bool DoUpdate(const TEntityBase* AEntity) override;
    bool KeysThumbnails() const override;
    QString GetUpdateTable() const override;
    QString GetStaleField() const override;
};
