/*
 * Reads the whole locations table, unfiltered, with no write-back or thumbnails.
 */
#include "Shopify.Model.CacheData.Locations.h"

QString TModelCacheDataLocations::GetSQL() const
{
    return QStringLiteral("SELECT * FROM locations");
}
