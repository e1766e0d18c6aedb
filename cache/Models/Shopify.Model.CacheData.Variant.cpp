#include "Shopify.Model.CacheData.Variant.h"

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
