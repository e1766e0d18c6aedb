#include "Shopify.Model.CacheData.Collection.h"

QString TModelCacheDataCollections::GetSQL() const
{
    return QStringLiteral("SELECT * FROM collections");
}

void TModelCacheDataCollections::CopyRecord(TDataSet& ADest, const TDataSet& ASource)
{
    SetImageField(ADest, ASource);
    TModelCacheData::CopyRecord(ADest, ASource);
}
