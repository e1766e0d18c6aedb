/*
 * Reads the whole collections table, unfiltered; view rows key thumbnails by id.
 */
#include "Shopify.Model.CacheData.Collection.h"

QString TModelCacheDataCollections::GetSQL() const
{
    return QStringLiteral("SELECT * FROM collections");
}

bool TModelCacheDataCollections::KeysThumbnails() const
{
    return true;
}
