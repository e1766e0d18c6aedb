#pragma once

// The options of one product ("ProductID"), read from the store, for the
// options frame, which owns the model: a table of id, name, position and the
// values joined with ",".
//
// A refresh with a product id asks the store on the thread pool; the table is
// filled on the main thread, and then OnChangeData is posted to the main
// thread, also when the request failed (the table then stays as it was). The
// answer to an earlier product that arrives after a later refresh is dropped.
// Main thread only.

#include "Qz.Data.DataSet.h"
#include "Shopify.Model.StoreQuery.h"
#include "Shopify.Model.h"
#include "Shopify.Types.h"

#include <functional>
#include <memory>

class TShopifyProduct;

class TModelProductOptions : public TModelBase
{
public:
    using TChangeDataEvent = std::function<void(TModelProductOptions& ASender)>;

    TModelProductOptions();
    ~TModelProductOptions() override;

    // Fields id, name, position and values; open from creation.
    TFDMemTable& GetViewData() const { return *FViewData; }
    const TShopifyID& GetProductID() const { return FProductID; }

    const TChangeDataEvent& OnChangeData() const { return FOnChangeData; }
    void SetOnChangeData(TChangeDataEvent AValue) { FOnChangeData = std::move(AValue); }

    // The values of the option whose name is AName, letter case included;
    // empty when there is none.
    QString GetValues(const QString& AName) const;

    static QString BuildQuery(const TShopifyID& AProductID);

    // No product is shown: none is asked for, no answer of a load under way
    // is applied, the table is empty; OnChangeData follows.
    void ClearRecord();

protected:
    // Asks for the options of the string argument "ProductID"; nothing
    // without one.
    void DoRefresh(const TModelArgs& AArgs) override;

private:
    // Empties the table and appends one row per option, in one batch.
    void Fill(const TShopifyProduct& AProduct);

    TShopifyID FProductID;
    const std::unique_ptr<TFDMemTable> FViewData;
    TChangeDataEvent FOnChangeData;
    TModelStoreQuery FQuery;
};
