#pragma once

// The view model of the locations screen, and the shared list of the shop's
// locations that the inventory frames pick from (kept by the model factory
// and refreshed with the other shared models after a store switch): a page
// of 50 locations, from the cache table only for a list of active locations
// without search terms, otherwise from the store (see TViewModelChild). A new
// filter lists the inactive locations too, so it asks the store.
//
// View table fields, in order: id, name, isActive, activatable,
// addressVerified, deactivatable (Boolean), deactivatedAt (local time; null
// while the location is active), deletable, fulfillsOnlineOrders,
// hasActiveInventory, hasUnfulfilledOrders, shipsInventory (Boolean),
// legacyResourceId (64-bit integer), address1, address2, city, country,
// countryCode, latitude, longitude (float), phone, zip, province,
// provinceCode, and formatted (the address lines joined with ", ").
//
// Every location of an answer is written, whatever the row held. An error
// while writing one ends the answer: the rows written before it stay and the
// refresh ends as after a failed request. There is no cache task and no
// thumbnail provider; showing the screen still makes the collection tasks
// the cache manager's preferred group.
//
// Locations are shown, not changed in the store: saving an edited row writes
// nothing to the cache and queues no mutation. Main thread only.

#include "Shopify.ViewModel.Child.h"

#include <QtCore/QJsonObject>

#include <memory>

class TShopifyLocation;

class TViewModelLocations : public TViewModelChild
{
public:
    TViewModelLocations() = default;

protected:
    std::unique_ptr<TFDMemTable> CreateViewData() const override;

    TClassOf<TModelCacheData> GetCacheDataClass() const override;
    std::type_index GetCountChangeMessageClass() const override;
    std::type_index GetDataRefreshMessageClass() const override;
    TClassOf<TShopifyFilterCriteria> GetFilterCriteriaClass() const override;

    // The page count comes from the locations table.
    void DoInitialize() override;
    // The collection tasks become the cache manager's preferred group.
    void DoActivateView() override;
    // "locations" (a page).
    void PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget) override;

private:
    void PopulateLocationsData(const QJsonObject& AConnection, TDataSet& ATarget);
    // Writes one location into the row of its id, or a new row.
    static void PopulateLocation(TDataSet& ATarget, const TShopifyLocation& ANode);
};
