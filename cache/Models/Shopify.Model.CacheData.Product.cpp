/*
 * Reads the whole products table for paging, writes edits back to products by id, and keeps its
 * stale mark in updatedAt.
 */
#include "Shopify.Model.CacheData.Product.h"

#include "Shopify.Constants.h"

QString TModelCacheDataProducts::GetSQL() const
{
    return QStringLiteral("SELECT * FROM products");
}

bool TModelCacheDataProducts::DoUpdate(const TEntityBase* AEntity)
{
    static const QStringList fields {
        QStringLiteral("handle"),          QStringLiteral("title"),
        QStringLiteral("status"),          QStringLiteral("productType"),
        QStringLiteral("vendor"),          QStringLiteral("seo_title"),
        QStringLiteral("seo_description"), QStringLiteral("tags"),
        QStringLiteral("descriptionHtml"),
    };
    // AsText binds each modified field's AsString, without the Null handling that ByKind gives
    // cleared values.
    return UpdateChangedFields(AEntity, GetUpdateTable(), fields, TUpdateBinding::AsText);
}

bool TModelCacheDataProducts::KeysThumbnails() const
{
    return true;
}

QString TModelCacheDataProducts::GetUpdateTable() const
{
    return Ttn::Products;
}

QString TModelCacheDataProducts::GetStaleField() const
{
    // MarkStale sets this column Null for the ids it is given, and StaleIDs and StaleAmong read a
    // Null here as stale.
    return QStringLiteral("updatedAt");
}
