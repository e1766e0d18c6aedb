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
    return UpdateChangedFields(AEntity, Ttn::InventoryLevels, fields, TUpdateBinding::ByKind);
}

void TModelCacheDataInventoryLevel::StoreAvailable(IDataConnection& ACache,
                                                   const TShopifyID& ALevelID, int AAvailable)
{
    TFDParams params;
    params.Add(QStringLiteral("available")).SetValue(AAvailable);
    params.Add(QStringLiteral("id")).SetValue(QString(ALevelID));
    ACache.ExecSQL(
        QStringLiteral("UPDATE inventory_levels SET available = :available WHERE id = :id"),
        params);
}

void TModelCacheDataInventoryLevel::DropLevels(IDataConnection& ACache,
                                               const TShopifyID& AInventoryItemID)
{
    TFDParams params;
    params.Add(QStringLiteral("inventory_item_id")).SetValue(QString(AInventoryItemID));
    ACache.ExecSQL(
        QStringLiteral("DELETE FROM inventory_levels WHERE inventory_item_id = :inventory_item_id"),
        params);
}
