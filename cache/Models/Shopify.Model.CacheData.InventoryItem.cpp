/*
 * Loads the rows of one inventory item id through the key query, and writes an edit's changed
 * columns back to the inventory_items table by that id.
 */
#include "Shopify.Model.CacheData.InventoryItem.h"

#include "Shopify.Constants.h"

void TModelCacheDataInventoryItem::DoRefresh(const TModelArgs& AArgs)
{
    RefreshByKey(AArgs, QStringLiteral("ID"));
}

QString TModelCacheDataInventoryItem::GetSQL() const
{
    return QStringLiteral("SELECT * FROM inventory_items WHERE id = :id");
}

bool TModelCacheDataInventoryItem::DoUpdate(const TEntityBase* AEntity)
{
    // Only these two columns are written; any other changed field stays out of the UPDATE.
    static const QStringList fields {QStringLiteral("variant_id"),
                                     QStringLiteral("countryCodeOfOrigin")};
    return UpdateChangedFields(AEntity, GetUpdateTable(), fields, TUpdateBinding::ByKind);
}

QString TModelCacheDataInventoryItem::GetUpdateTable() const
{
    return Ttn::InventoryItems;
}
