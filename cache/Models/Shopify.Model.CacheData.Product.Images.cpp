/*
 * Loads one product's images by its id as id_parent, and deletes image rows either through the
 * open query or by listed ids through the core's connection.
 */
#include "Shopify.Model.CacheData.Product.Images.h"

#include "Qz.DB.h"
#include "Shopify.Constants.h"

void TModelCacheDataProductImages::RemoveProductImages()
{
    // The query writes each deletion through to the row of the table.
    if (HasData())
        TQzDataSetHelper::DeleteAllRecords(*FCachedData);
}

void TModelCacheDataProductImages::RemoveProductImages(const QList<TShopifyID>& AImageIDs)
{
    for (const TShopifyID& id : AImageIDs) {
        // A blank id is skipped, so it never reaches the DELETE.
        if (id.IsEmpty())
            continue;
        TFDParams params;
        params.Add(Tfn::Id).SetValue(QString(id));
        // Each id is its own statement, and its result is not checked, so a failed one does not
        // stop the rest.
        ExecSQL(QStringLiteral("DELETE FROM images WHERE id = :id"), params);
    }
}

void TModelCacheDataProductImages::DoRefresh(const TModelArgs& AArgs)
{
    RefreshByKey(AArgs, QStringLiteral("ProductID"));
}

QString TModelCacheDataProductImages::GetSQL() const
{
    return QStringLiteral("SELECT * FROM images WHERE id_parent = :id_parent");
}
