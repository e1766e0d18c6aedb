#pragma once

// The collections table of the cache, page by page ("PageIndex",
// "RecCount"), for the collections list. Read only: nothing is written back.
// Rows copied to a view table give its image field the collection's id, the
// key of the row's thumbnail.

#include "Shopify.Model.CacheData.h"

class TModelCacheDataCollections : public TModelCacheData
{
protected:
    QString GetSQL() const override;
    bool KeysThumbnails() const override;
};
