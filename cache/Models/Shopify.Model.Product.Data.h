#pragma once

// The store's product vendors, product tags and product types (the first 250
// of each), for the filters and editors. Shared through the model factory.
//
// A refresh asks the store on the thread pool unless a load is running
// already; the lists change on the main thread, then the state is Done and
// TMessageProductDataRefresh goes to the default message manager. A failed
// load leaves the lists as they were and the state Empty, so that the next
// refresh asks again. Main thread only.

#include "Shopify.Model.StoreQuery.h"
#include "Shopify.Model.h"

#include <QtCore/QStringList>

class TModelProductData : public TModelBase
{
public:
    static constexpr int CMaxValues = 250;

    const QStringList& Vendors() const { return FVendors; }
    const QStringList& ProductTags() const { return FProductTags; }
    const QStringList& ProductTypes() const { return FProductTypes; }

    static QString BuildQuery();

protected:
    // Arguments are ignored.
    void DoRefresh(const TModelArgs& AArgs) override;
    // Empties the three lists.
    void DoClear() override;
    void DoCancelLoads() override;

private:
    QStringList FVendors;
    QStringList FProductTags;
    QStringList FProductTypes;
    TModelStoreQuery FQuery;
};
