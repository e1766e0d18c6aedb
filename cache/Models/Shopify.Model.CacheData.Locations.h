#pragma once

// The locations table of the cache, page by page ("PageIndex", "RecCount"),
// for the locations list. Read only: nothing is written back.

#include "Shopify.Model.CacheData.h"

class TModelCacheDataLocations : public TModelCacheData
{
protected:
    QString GetSQL() const override;
};
