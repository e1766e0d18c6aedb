#pragma once

// The thumbnail provider of the collections grid ("CollectionsG", see
// TGridThumbsItem): a collection's image from table collection_image. It asks
// the image cache task "image_collections_cache_task" for the collections
// the cache has no image row of, and reads its URLs again after each batch
// that task writes (TMessageCollectionCacheTaskChange).

#include "Shopify.Grid.Thumbs.h"

class TCollectionGridThumbs : public TGridThumbsItem
{
public:
    using TGridThumbsItem::TGridThumbsItem;

protected:
    void LoadUrls() override;
    void RequestUrls(const QStringList& AIDs) override;
    std::type_index GetCacheMessageClass() const override;
};
