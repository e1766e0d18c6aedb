#include "Shopify.Grid.Thumbs.Collection.h"

#include "Qz.Data.SQLite.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"

void TCollectionGridThumbs::LoadUrls()
{
    TFDParams params;
    QString sql;
    if (!RefreshIDs().isEmpty()) {
        // One row per collection; the ids are bound, never pasted.
        const QString images
            = TShopifySqlBuilderHelper::New()
                  .Select()
                  .Fields({QStringLiteral("id"), QStringLiteral("id_parent"),
                           QStringLiteral("originalSrc"), QStringLiteral("transformedSrc")})
                  .From()
                  .Table(QStringLiteral("collection_image"))
                  .Where()
                  .Field(QStringLiteral("id_parent"))
                  .In(BindIDs(RefreshIDs(), params))
                  .ToString();
        sql = TShopifySqlBuilderHelper::New()
                  .Select()
                  .AllFields()
                  .FromSelect(images)
                  .GroupBy()
                  .Field(QStringLiteral("id_parent"))
                  .ToString();
    }
    LoadThumbNames(sql, params, QStringLiteral("collection_image"), QStringLiteral("id"));
}

void TCollectionGridThumbs::RequestUrls(const QStringList& AIDs)
{
    RequestFromCacheTask(
        QStringLiteral("image_collections_cache_task"),
        [] { return std::make_unique<TCollectionImagesCacheTask>(); }, AIDs);
}

std::type_index TCollectionGridThumbs::GetCacheMessageClass() const
{
    return typeid(TMessageCollectionCacheTaskChange);
}
