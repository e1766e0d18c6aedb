/*
 * Wires the products and variants grids to the images table. Products read the lowest-position
 * image of each product and ask the product image cache task for ids without one. Variants read
 * the images of one product joined to variant_image, through a query built here whenever an id is
 * given, and request nothing.
 */
#include "Shopify.Grid.Thumbs.Product.h"

#include "Qz.Data.SQLite.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"

void TProductGridThumbs::LoadUrls()
{
    // A product's first image: the one at the lowest position.
    LoadParentImages(QStringLiteral("images"),
                     {QStringLiteral("id"), QStringLiteral("id_parent"), QStringLiteral("position"),
                      QStringLiteral("originalSrc"), QStringLiteral("transformedSrc")},
                     QStringLiteral("position"));
}

void TProductGridThumbs::RequestUrls(const QStringList& AIDs)
{
    RequestFromCacheTask(
        QStringLiteral("image_cache_task"),
        [] { return std::make_unique<TProductImagesCacheTask>(); }, AIDs);
}

std::type_index TProductGridThumbs::GetCacheMessageClass() const
{
    return typeid(TMessageProductCacheTaskChange);
}

void TVariantGridThumbs::LoadUrls()
{
    QString sql;
    // Only the first id of RefreshIDs is used, bound to :id_parent; with no ids the SQL stays
    // empty, so LoadThumbNames clears the URLs and runs nothing.
    if (!RefreshIDs().isEmpty()) {
        sql = TShopifySqlBuilderHelper::New()
                  .Select()
                  .Field(QStringLiteral("id_parent"), QStringLiteral("Tvi"))
                  .Comma()
                  .Field(QStringLiteral("id"), QStringLiteral("Ti"))
                  .Comma()
                  .Field(QStringLiteral("originalSrc"), QStringLiteral("Ti"))
                  .From()
                  .TableWA(QStringLiteral("images"), QStringLiteral("Ti"))
                  .LeftJoin()
                  .TableWA(QStringLiteral("variant_image"), QStringLiteral("Tvi"))
                  .On()
                  .JoinCondition(QStringLiteral("Tvi"), QStringLiteral("id"), QStringLiteral("Ti"),
                                 QStringLiteral("id"))
                  .Where()
                  .Field(QStringLiteral("id_parent"), QStringLiteral("Ti"))
                  .Equal()
                  .Append(QStringLiteral(":id_parent"))
                  .AppendSpace()
                  .GroupBy()
                  .Field(QStringLiteral("id_parent"), QStringLiteral("Tvi"))
                  .ToString();
    }
    // id_parent is the only id_parent column selected, the one from variant_image, so the URLs are
    // keyed by it. Images left-joined without a variant_image row have a blank id_parent, and
    // LoadThumbNames skips them.
    LoadThumbNames(sql, {RefreshIDs().isEmpty() ? QString() : QString(RefreshIDs().first())},
                   QStringLiteral("id_parent"));
}
