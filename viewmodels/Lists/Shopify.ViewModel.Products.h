#pragma once

// The view model of the products screen: a page of 50 products in the view
// table, from the products table of the cache while the list has no filter,
// otherwise from the store (see TViewModelChild). The product detail frames
// edit the current row; a save writes the changed fields to the cache and
// queues a product mutation.
//
// On construction it refreshes the shared product data (vendors, tags, types)
// and manual collections, registers the products grid's thumbnail provider
// ("ProductG") with the core's thumbnail manager until it is freed, and takes
// the page count from the cached row count. The first refresh that ends
// starts the task that fills the products cache, from the row after the one
// inserted last; the row counts that task announces (in its worker) reach the
// pagination on the main thread. Each refresh ends by handing the view's ids
// to the thumbnail provider, which reads their images once the page is on
// screen.
//
// Store answers are written one product per row, added or updated: a
// product whose updatedAt is the one its row holds already is not written
// again, unless the answer is an explicit reload ("ReloadData"), and a
// product that cannot be written is logged and dropped while the others go
// on; a product the store answers null for by id is gone and leaves the
// cache (TViewModelChild). A product's edit leaves its cached row marked
// stale (updatedAt cleared) until the store has taken it; the store's answer
// to the edit, which holds the updated product, is then written
// (TModelProductApiData::RowValues), so that the cache holds what the store
// holds.
//
// Main thread only, like its base; made with TViewModel::Create or
// TViewModelClass::Of<TViewModelProducts>().Create().

#include "Shopify.API.Types.h"
#include "Shopify.Services.h"
#include "Shopify.ViewModel.Child.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>

class TGridThumbsItem;

class TViewModelProducts : public TViewModelChild
{
public:
    // The grid whose thumbnails this view model provides; its picture column
    // reads the view table's "image" field, which holds the product id.
    static inline const QString CGridName = QStringLiteral("ProductG");

    TViewModelProducts() = default;
    // Takes the thumbnail provider out of the thumbnail manager.
    ~TViewModelProducts() override;

protected:
    std::unique_ptr<TFDMemTable> CreateViewData() const override;

    // Refreshes the shared product data and manual collections, registers the
    // thumbnail provider and reads the cached row count into the pagination.
    void DoInitialize() override;
    // The cache manager runs the products' tasks first while this screen shows.
    void DoActivateView() override;
    // Queues and starts the products cache task at the resume cursor, when a
    // cache manager is registered.
    void InitCacheTask() override;
    // Then the thumbnails of the view's products, their URLs read once the
    // page is on screen.
    void EndRefresh() override;
    // A "products" page (rows and page record) or a "nodes" reload (rows only).
    void PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget) override;

    TClassOf<TModelCacheData> GetCacheDataClass() const override;
    TClassOf<TModelApiMutation> GetApiMutationClass() const override;
    std::type_index GetCountChangeMessageClass() const override;
    std::type_index GetDataRefreshMessageClass() const override;
    TClassOf<TShopifyFilterCriteria> GetFilterCriteriaClass() const override;

    // The store's cursor of the row after the last one inserted into the
    // products table: Base64 (one line) of {"last_id":N,"last_value":N}, N
    // being the number after the id's last "/" (blank parts passed over).
    // Empty when the table is empty or N is not a positive number.
    QString ResumeCursor() const;

private:
    // Writes the rows of a "products" connection and stores its page record.
    void DoPopulateData(const QJsonObject& AConnection, TDataSet& ATarget);
    // Writes the rows of a "nodes" answer; no page record.
    void PopulateNodesData(const QJsonObject& AData, TDataSet& ATarget);
    // Writes one product into ATarget, unless AKeepCurrent and its row holds
    // the product's updatedAt already. An error is logged under AMethodName
    // and the half-written row dropped.
    static void WriteProduct(const TShopifyProduct& AProduct, TDataSet& ATarget,
                             const QString& AMethodName, bool AKeepCurrent);

    // The parse buffer of a "products" answer, loaded afresh for each one.
    std::unique_ptr<TShopifyConnectionObj<TShopifyProduct>> FViewApiData
        = std::make_unique<TShopifyConnectionObj<TShopifyProduct>>();
    // The products grid's thumbnail provider.
    std::shared_ptr<TGridThumbsItem> FGridThumbs;
};
