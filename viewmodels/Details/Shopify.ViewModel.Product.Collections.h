#pragma once

// The collections the current product belongs to, for the product's
// collections tab, and the product's pending joins and leaves of manual
// collections.
//
// Every refresh asks the store (there is no cache of a product's
// collections); a refresh without "ProductID" reloads the product shown.
// While a saved join or leave is on its way, the question waits for it: the
// store would answer with the collections of before it.
// AddCollection and RemoveCollection record a change and put the view model
// into the changed state (CEditBegan), so that the products screen offers to
// save; Save sends each change as a productUpdate, in the order recorded; a
// change the store does not take reloads the product shown, so that the tab
// no longer shows it as made; Cancel drops them and reloads.
//
// Main thread only; owned by its frame, and saved and cancelled with the
// products view model while it is that one's child.

#include "Qz.Data.DataSet.h"
#include "Qz.Entity.h"
#include "Shopify.Model.StoreQuery.h"
#include "Shopify.Types.h"
#include "Shopify.ViewModel.Changes.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TModelProductApiData;
class TShopifyProduct;

class TViewModelProductCollections : public TViewModelChanges
{
public:
    // The most collections loaded for a product.
    static constexpr int CCollectionCount = 100;

    TViewModelProductCollections();
    ~TViewModelProductCollections() override;

    const TShopifyID& ProductID() const { return FProductID; }

    // No product is shown: none is asked for, no load under way is applied
    // (nor sent, when it waits for the changes on their way), the view table
    // is empty; CViewDataChanged. Changes recorded for the product shown
    // before stay until they are saved or cancelled.
    void ClearRecord();

    // Records that the product joins, or leaves, the collection; nothing for
    // a blank id.
    void AddCollection(const QString& ACollectionID);
    void RemoveCollection(const QString& ACollectionID);

    // The query of a product's collections.
    static QString GetCollectionsQuery(const TShopifyID& AProductID);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    std::unique_ptr<TFDMemTable> CreateViewData() const override;
    bool HasPendingChanges() const override;
    // Sends the edited row when it changed, then the recorded changes.
    void ApplyChanges(TEntityBase& AEntity) override;
    // Drops the edit and the recorded changes and reloads from the store.
    void DoCancel() override;

    // Empties the view table.
    virtual void ClearViewData();
    // Opens the view table, moves to the first row and sends CViewDataChanged.
    virtual void EndLoad();

private:
    // Asks the store for the product's collections.
    void StartQuery(const TShopifyID& AProductID);
    // Records {"id": product, AFieldName: collection} and announces it.
    void AddPendingChange(const QString& AFieldName, const QString& ACollectionID);
    void PopulateData(const TShopifyID& AProductID, const TShopifyProduct* AProduct);

    TShopifyID FProductID;
    const std::unique_ptr<TModelProductApiData> FApiMutation;
    // Each with the product's id and one changed field, in the order recorded.
    std::vector<std::unique_ptr<TEntityBase>> FPendingChanges;
    TModelStoreQuery FQuery;
};
