/*
 * Loads a product's variants by id_parent, writes an edit's changed columns back to variants by id
 * with values bound by kind, keys view thumbnails by variant id, and looks up a variant's name by
 * its inventory item.
 */
#include "Shopify.Model.CacheData.Variant.h"

#include "Qz.Data.Query.h"
#include "Shopify.Constants.h"

void TModelCacheDataVariants::DoRefresh(const TModelArgs& AArgs)
{
    RefreshByKey(AArgs, QStringLiteral("ProductID"));
}

QString TModelCacheDataVariants::GetSQL() const
{
    return QStringLiteral("SELECT * FROM variants WHERE id_parent = :id_parent");
}

bool TModelCacheDataVariants::DoUpdate(const TEntityBase* AEntity)
{
    // Changed fields outside this list are not written to the cache.
    static const QStringList fields {
        QStringLiteral("title"),
        QStringLiteral("sku"),
        QStringLiteral("barcode"),
        QStringLiteral("tracked"),
        QStringLiteral("inventoryPolicy"),
        QStringLiteral("inventoryQuantity"),
        QStringLiteral("price"),
        QStringLiteral("compareAtPrice"),
        QStringLiteral("taxable"),
        QStringLiteral("taxCode"),
        QStringLiteral("unitCost"),
        QStringLiteral("requiresShipping"),
        QStringLiteral("weight"),
        QStringLiteral("weightUnit"),
        QStringLiteral("countryCodeOfOrigin"),
        QStringLiteral("provinceCodeOfOrigin"),
        QStringLiteral("harmonizedSystemCode"),
        QStringLiteral("displayName"),
        QStringLiteral("availableForSale"),
    };
    return UpdateChangedFields(AEntity, GetUpdateTable(), fields, TUpdateBinding::ByKind);
}

bool TModelCacheDataVariants::KeysThumbnails() const
{
    return true;
}

QString TModelCacheDataVariants::GetUpdateTable() const
{
    return Ttn::Variants;
}

QString TModelCacheDataVariants::NameOfItem(IDataConnection& ACache,
                                            const TShopifyID& AInventoryItemID)
{
    // A query of its own on the given ACache, so any store's cache can be asked without touching a
    // model's page.
    TFDQuery variant;
    ACache.AttachDataSet(&variant);
    variant.SetSQL(QStringLiteral("SELECT displayName, title FROM variants "
                                  "WHERE inventory_item_id = :inventory_item_id"));
    variant.ParamByName(QStringLiteral("inventory_item_id")).SetValue(QString(AInventoryItemID));
    variant.Open();
    if (variant.IsEmpty())
        return QString();
    // Only the first row found is read; an empty displayName falls back to title, e.g. displayName
    // "" and title "S" gives "S", and both empty gives empty.
    const QString displayName = variant.FieldByName(QStringLiteral("displayName")).AsString();
    return displayName.isEmpty() ? variant.FieldByName(QStringLiteral("title")).AsString()
                                 : displayName;
}
