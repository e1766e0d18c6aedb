#pragma once

// The eight orders in which a collection can sort its products, as a table
// of sortOrder (the store's value) and sort_order_title (the text shown),
// with a data source for list controls. Shared through the model factory.
// Main thread only.

#include "Qz.Data.DataSet.h"
#include "Shopify.Model.h"

#include <memory>

class TModelCollectionSortOrder : public TModelBase
{
public:
    TModelCollectionSortOrder();
    ~TModelCollectionSortOrder() override;

    // Open from creation.
    TFDMemTable& GetViewData() const { return *FViewData; }
    TDataSource& GetBindSource() const { return *FBindSourceDB; }

protected:
    // Fills the table with the eight orders, in one batch. Arguments are
    // ignored; the state stays as it is.
    void DoRefresh(const TModelArgs& AArgs) override;
    // Empties the table; it stays open.
    void DoClear() override;

private:
    const std::unique_ptr<TFDMemTable> FViewData;
    const std::unique_ptr<TDataSource> FBindSourceDB;
};
