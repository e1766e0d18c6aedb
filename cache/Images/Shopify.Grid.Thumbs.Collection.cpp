/*
 * Wires the collections grid to its data: URLs come from one collection_image row per collection
 * id, missing ids go to the collections image cache task, and that task's change message triggers
 * a reread.
 */
#include "Shopify.Grid.Thumbs.Collection.h"

#include "Shopify.CacheTask.Images.h"
#include "Shopify.Messaging.h"

void TCollectionGridThumbs::LoadUrls()
{
    LoadParentImages(QStringLiteral("collection_image"),
                     {QStringLiteral("id"), QStringLiteral("id_parent"),
                      QStringLiteral("originalSrc"), QStringLiteral("transformedSrc")});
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
