/*
 * Loads the levels of one inventory item through the key argument InventotyID, writes an edit's
 * changed columns back to inventory_levels by level id, and blanks a level's available quantity
 * while an adjustment is on its way.
 */
#include "Shopify.Model.CacheData.InventoryLevels.h"

#include "Shopify.Constants.h"

void TModelCacheDataInventoryLevel::DoRefresh(const TModelArgs& AArgs)
{
    RefreshByKey(AArgs, QStringLiteral("InventotyID"));
}

QString TModelCacheDataInventoryLevel::GetSQL() const
{
    return QStringLiteral(
        "SELECT * FROM inventory_levels WHERE inventory_item_id = :inventory_item_id");
}

bool TModelCacheDataInventoryLevel::DoUpdate(const TEntityBase* AEntity)
{
    static const QStringList fields {QStringLiteral("inventory_item_id"),
                                     QStringLiteral("location_id"), QStringLiteral("location_name"),
                                     QStringLiteral("available"), QStringLiteral("incoming")};
    return UpdateChangedFields(AEntity, GetUpdateTable(), fields, TUpdateBinding::ByKind);
}

void TModelCacheDataInventoryLevel::WriteAdjusting(IDataConnection& ACache,
                                                   const TShopifyID& ALevelID) const
{
    // The Null write and the stale mark are made in one transaction and committed together.
    TDataTransaction transaction(ACache);
    TFDParams params;
    params.Add(QStringLiteral("id")).SetValue(QString(ALevelID));
    ACache.ExecSQL(QStringLiteral("UPDATE inventory_levels SET available = NULL WHERE id = :id"),
                   params);
    // GetStaleField is not overridden here, so MarkStale records the id in the stale-rows table
    // rather than in a column of the row.
    MarkStale(ACache, {QString(ALevelID)});
    transaction.Commit();
}

QString TModelCacheDataInventoryLevel::GetUpdateTable() const
{
    return Ttn::InventoryLevels;
}
