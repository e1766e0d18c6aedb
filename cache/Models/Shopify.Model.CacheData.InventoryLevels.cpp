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
