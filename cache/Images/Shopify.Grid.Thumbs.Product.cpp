#include "Shopify.Grid.Thumbs.Product.h"

#include "Qz.Data.SQLite.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"

void TProductGridThumbs::LoadUrls()
{
    TFDParams params;
    QString sql;
    if (!RefreshIDs().isEmpty()) {
        // One row per product: its first image. SQLite takes the other
        // columns of a group from the row that holds the min(), so no
        // sorting is needed; the ids are bound, never pasted.
        sql = TShopifySqlBuilderHelper::New()
                  .Select()
                  .Fields({QStringLiteral("id"), QStringLiteral("id_parent")})
                  .Comma()
                  .Append(QStringLiteral("min(position)"))
                  .Alias(QStringLiteral("position"))
                  .Comma()
                  .Fields({QStringLiteral("originalSrc"), QStringLiteral("transformedSrc")})
                  .From()
                  .Table(QStringLiteral("images"))
                  .Where()
                  .Field(QStringLiteral("id_parent"))
                  .In(BindIDs(RefreshIDs(), params))
                  .GroupBy()
                  .Field(QStringLiteral("id_parent"))
                  .ToString();
    }
    LoadThumbNames(sql, params, QStringLiteral("images"), QStringLiteral("id"));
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
    TFDParams params;
    QString sql;
    if (!RefreshIDs().isEmpty()) {
        params.Add(QStringLiteral("id_parent")).SetValue(QString(RefreshIDs().first()));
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
    LoadThumbNames(sql, params, QStringLiteral("images"), QStringLiteral("id_parent"));
}
