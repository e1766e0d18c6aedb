#pragma once

// A product search, used when products are added to a collection: the first
// 50 products whose search matches the text ("QueryArgs"), each asked
// whether it belongs to the collection "ColID" when one is given. Owned by
// its view model.
//
// A refresh with a search text that is not blank empties the results and asks
// the store on the thread pool; the results are kept on the main thread, and
// then CMessageSearchFinished is posted to the main thread, also when the
// request failed. A blank text asks nothing and keeps the results. The answer
// to an earlier search that arrives after a later one was started is dropped.
// Main thread only.

#include "Shopify.API.Types.h"
#include "Shopify.Model.API.h"
#include "Shopify.Model.StoreQuery.h"

#include <memory>
#include <vector>

class TModelQueryProducts : public TModelApiData
{
public:
    static constexpr TQzMessageID CMessageSearchFinished = 1002;
    static constexpr int CMaxProducts = 50;

    // Copies of the products the latest search found, in the store's order.
    const std::vector<std::unique_ptr<TShopifyProduct>>& Items() const { return FItems; }
    const QString& GetQueryArg() const { return FQueryArg; }
    const TShopifyID& GetColID() const { return FColID; }

    // The search document for the text and, when not empty, the collection.
    static QString BuildQuery(const QString& AQueryArg, const TShopifyID& AColID);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;

    // Takes "QueryArgs" (as typed) and "ColID"; false for a blank text.
    bool ParseArgs(const TModelArgs& AArgs) override;
    QString BuildQuery() const override;
    // Appends a copy of every product of the answer.
    void DoPopulateData(const QString& AQuery, const TApiObject& AData) override;

private:
    QString FQueryArg;
    TShopifyID FColID;
    std::vector<std::unique_ptr<TShopifyProduct>> FItems;
    TModelStoreQuery FQuery;
};
