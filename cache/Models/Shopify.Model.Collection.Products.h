#pragma once

// The first 50 products of one collection ("CollectionID"), read from the
// store: a table of id, title, status and featuredImage (the featured
// image's small picture, empty without one). Owned by its view model.
//
// A refresh with a collection id asks the store on the thread pool; the table
// is filled on the main thread, and then CMessageProductsLoaded is posted to
// the main thread, also when the request failed (the table then stays as it
// was). The answer for an earlier collection that arrives after a later
// refresh is dropped. Main thread only.

#include "Qz.Data.DataSet.h"
#include "Shopify.Model.StoreQuery.h"
#include "Shopify.Model.h"
#include "Shopify.Types.h"

#include <memory>

class TShopifyCollection;

class TModelCollectionProducts : public TModelBase
{
public:
    static constexpr TQzMessageID CMessageProductsLoaded = 3;
    static constexpr int CMaxProducts = 50;

    TModelCollectionProducts();
    ~TModelCollectionProducts() override;

    // Fields id, title, status and featuredImage; open from creation.
    TFDMemTable& GetViewData() const { return *FViewData; }
    const TShopifyID& GetCollectionID() const { return FCollectionID; }

    static QString BuildQuery(const TShopifyID& ACollectionID);

    // No collection is shown: none is asked for, no answer of a load under
    // way is applied, the table is empty; CMessageProductsLoaded follows.
    void ClearRecord();

protected:
    // Asks for the products of the string argument "CollectionID"; nothing
    // without one.
    void DoRefresh(const TModelArgs& AArgs) override;

private:
    // Empties the table and appends one row per product, in one batch.
    void Fill(const TShopifyCollection& ACollection);

    TShopifyID FCollectionID;
    const std::unique_ptr<TFDMemTable> FViewData;
    TModelStoreQuery FQuery;
};
