#pragma once

// The view model of a collection's conditions tab: the products of the
// current collection, its rule set (the conditions of a rule-based
// collection), the shared list of sort orders, a product search for adding
// products, and the download of product pictures the image cache lacks.
//
// It owns the collection-products and product-search models and passes their
// messages on to its own listeners, with the same number and data:
// CCollectionProductsLoaded when a collection's products are loaded,
// CProductSearchFinished when a search is done. It sends CImageLoaded,
// carrying a TValueMessage<TImageLoadInfo>, when RefreshImage has stored a
// picture. No view table, no saving.
//
// Refresh(Args) reads the rule set from the current row of the parent bind
// source (the collections list) and asks for the products of the argument
// "CollectionID", then sends CRefreshRequested.
//
// Main thread only, except the downloads, which run on the thread pool and
// send CImageLoaded on the main thread; one that ends after the view model is
// gone sends nothing. Created and freed by the conditions frame; the parent
// bind source is not owned and may go before the view model.

#include "Shopify.API.Types.h"
#include "Shopify.Classes.h"
#include "Shopify.ViewModel.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

class TBindSourceDB;
class TDataSource;
class TFDMemTable;
class TModelCollectionProducts;
class TModelCollectionSortOrder;
class TModelQueryProducts;

class TViewModelCollectionProducts : public TViewModel
{
public:
    TViewModelCollectionProducts();
    ~TViewModelCollectionProducts() override;

    // The collections list whose current row the rule set is read from; null
    // forgets it. Not owned.
    void SetParentDataSet(TBindSourceDB* AValue);

    // The rule set of the collection that was current at the last refresh;
    // empty for a hand-picked collection and without a parent bind source.
    const TShopifyRuleSet& GetRuleSet() const { return *FRuleSet; }
    // The collection's products: id, title, status and featuredImage.
    TFDMemTable& GetProductsDS() const;
    // The shared sort orders of the model factory; null while nobody has
    // created them. Not owned.
    TModelCollectionSortOrder* GetSortOrderModel() const;
    // Their data source for list controls; null without the model.
    TDataSource* GetSortOrderBindSource() const;
    // The products the latest search found, valid after CProductSearchFinished.
    const std::vector<std::unique_ptr<TShopifyProduct>>& GetQueryProducts() const;

    // Searches the store's products for ASearchText, asking for each whether
    // it belongs to the collection AID; CProductSearchFinished when done. A
    // blank text asks nothing (the search model keeps its results).
    void SearchProducts(const QString& AID, const QString& ASearchText);

    // Downloads AInfo's URL into the image cache under its file name, unless
    // AInfo is empty, its file name is no plain file name, or the file is
    // cached already. It is held as the download task holds its own
    // (TTaskHttpDownload::PrepareClient). A 200 answer is stored and then
    // announced with message 1001 carrying a copy of AInfo; any other answer,
    // a transfer that fails or is refused, and a file that cannot be written
    // end the download without a message. Returns at once.
    void RefreshImage(const TImageLoadInfo& AInfo);

    // No collection is shown: the rule set and the products are empty
    // (CCollectionProductsLoaded), and none is asked for.
    void ClearRecord();

protected:
    // Reads the rule set, then refreshes the products with Args. A rule set
    // that is not valid JSON raises EJSONParseException (the rule set stays
    // empty and the products are not asked for).
    void DoRefresh(const TModelArgs& AArgs) override;

private:
    // The rule set of the parent's current row: its "ruleSet" field (which
    // must exist) as JSON; null, empty or the text null in any letter case
    // leave the rule set empty.
    void LoadRuleSet();
    // One download, on a pool thread: true when the picture was stored.
    static bool Download(const TImageLoadInfo& AInfo);

    const std::unique_ptr<TModelCollectionProducts> FModel;
    const std::unique_ptr<TModelQueryProducts> FModelQueryProducts;
    const std::unique_ptr<TShopifyRuleSet> FRuleSet;
    QPointer<TBindSourceDB> FBindSourceDB;
    // Read and cleared on the main thread only: whether the downloads may
    // still announce themselves.
    const std::shared_ptr<bool> FAlive;
};
