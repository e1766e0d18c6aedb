#pragma once

// The view model of the collections screen: a page of 50 collections, from
// the cache table while the list is unfiltered, otherwise from the store (see
// TViewModelChild).
//
// View table fields, in order: image (the collection's id, the key of its
// thumbnail in the "CollectionsG" provider), id, handle, title, description,
// descriptionHtml, seo_title, seo_description, sortOrder (as the store spells
// it), productsCount, isCustom (Boolean: a hand-picked collection, one without
// a rule set), ruleSet (the rule set as JSON, empty for a hand-picked
// collection) and updatedAt (local time).
//
// Store answers are written row by row into the cache table (unfiltered) or
// the view table (filtered); a collection whose row already carries its
// updatedAt is passed over, and one that cannot be written is logged and
// passed over. The first refresh that ends starts the collection cache task,
// which goes on after the collection cached last.
//
// Collections are shown, not changed in the store: an edited row is kept in
// the view table until the list is read again, and saving it writes nothing to
// the cache and queues no mutation.
//
// At construction it fills the model factory's shared sort-order model
// (creating it when missing), which the sort-order editor lists; while it
// lives its thumbnail provider is registered with the core's thumbnail
// manager. Main thread only; owned by its screen.

#include "Shopify.ViewModel.Child.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>

class TGridThumbsItem;
class TShopifyCollection;

class TViewModelCollections : public TViewModelChild
{
public:
    TViewModelCollections() = default;
    // Takes the thumbnail provider out of the thumbnail manager.
    ~TViewModelCollections() override;

protected:
    std::unique_ptr<TFDMemTable> CreateViewData() const override;

    TClassOf<TModelCacheData> GetCacheDataClass() const override;
    std::type_index GetCountChangeMessageClass() const override;
    std::type_index GetDataRefreshMessageClass() const override;
    TClassOf<TShopifyFilterCriteria> GetFilterCriteriaClass() const override;

    // Fills the shared sort-order model, registers the thumbnail provider and
    // takes the page count from the collections table.
    void DoInitialize() override;
    // The collection tasks become the cache manager's preferred group.
    void DoActivateView() override;
    // Queues the collection cache task with the cache manager, started at
    // once from the resume cursor (when a cache manager is registered).
    void InitCacheTask() override;
    // Then the thumbnails follow the rows of the view table, their URLs read
    // once the page is on screen.
    void EndRefresh() override;
    // "collections" (a page) or "nodes" (a reload by ids).
    void PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget) override;

    // ResumeCursorOf the collection inserted last into the cache table.
    QString ResumeCursor() const;

private:
    void PopulateCollectionsData(const QJsonObject& AConnection, TDataSet& ATarget);
    void PopulateNodesData(const QJsonObject& AData, TDataSet& ATarget);
    // Writes one collection, unless the row of its id carries its updatedAt.
    // Errors are logged under AMethodName and leave ATarget browsing.
    static void PopulateCollection(TDataSet& ATarget, TShopifyCollection& ANode,
                                   const QString& AMethodName);

    std::shared_ptr<TGridThumbsItem> FGridThumbs;
};
