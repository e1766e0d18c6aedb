#pragma once

// The cached images of one product ("ProductID"), and the removal of image
// rows from the cache once the store has deleted the images. Read only
// otherwise: nothing is written back.

#include "Shopify.Model.CacheData.h"
#include "Shopify.Types.h"

#include <QtCore/QList>

class TModelCacheDataProductImages : public TModelCacheData
{
public:
    // Deletes every row the query holds from table images; the query is left
    // open and empty. Nothing for a closed or empty query.
    void RemoveProductImages();
    // Deletes the images row of each id that is not blank; ids the table
    // does not hold change nothing.
    void RemoveProductImages(const QList<TShopifyID>& AImageIDs);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    QString GetSQL() const override;
};
