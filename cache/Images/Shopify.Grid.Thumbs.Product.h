#pragma once

// The thumbnail providers of the products grid and the variants grid (see
// TGridThumbsItem).
//
// TProductGridThumbs ("ProductG") shows a product's image from table images
// and asks the image cache task "image_cache_task" for the products the
// cache has no image row of; it reads its URLs again after each batch that
// task writes (TMessageProductCacheTaskChange).
//
// TVariantGridThumbs ("DataG") shows each variant's image of one product,
// the first id of Refresh: the images of that product linked to variants in
// table variant_image. It asks nobody for missing URLs.

#include "Shopify.Grid.Thumbs.h"

class TProductGridThumbs : public TGridThumbsItem
{
public:
    using TGridThumbsItem::TGridThumbsItem;

protected:
    void LoadUrls() override;
    void RequestUrls(const QStringList& AIDs) override;
    std::type_index GetCacheMessageClass() const override;
};

class TVariantGridThumbs : public TGridThumbsItem
{
public:
    using TGridThumbsItem::TGridThumbsItem;

protected:
    void LoadUrls() override;
    void RequestUrls(const QStringList&) override { }
};
