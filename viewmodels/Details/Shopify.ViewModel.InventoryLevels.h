#pragma once

// The stock levels of one inventory item for the inventory frames, one row
// per location: the level's id, the location's id and name, the available
// and incoming quantities.
//
// A refresh with "InventoryID" (the item's id) shows the item's rows of the
// inventory_levels table of the cache (read under "InventotyID", spelled so);
// when the cache has none, or "ReloadData" is true, the store is asked for
// the item's first 100 levels, which replace the item's cached rows and are
// then shown (TViewModelCachedDetail). A level the store gives without a
// location is stored with a null location_id and location_name. An answer for
// an item that is no longer shown is dropped, its id logged at the debug
// level. Every load that ends sends CViewDataChanged.
//
// A saved row is written to the cache; the mutation model queues nothing:
// quantities change through adjustments (AdjustAvailable), sent at once
// through the mutation model. A read of the levels does not wait for them: it
// takes the quantities they answered since it was asked (below).
//
// The view table holds the quantities the store confirmed. An adjustment of
// a level leaves the view as it is until the store answers, and the level's
// quantity in the cache unknown (Null, the row marked stale): should the
// answer never reach that cache, the level is read again rather than shown
// as it was. Then the adjustment is settled like every change (TRowChanges),
// in the cache of the store it was sent to and, while the level is shown,
// in the view:
//   - the quantity the store answers is the level's; a read of the levels
//     sent before that answer (Refresh with "ReloadData") may have found the
//     quantity from before it: when it arrives it takes the answered one;
//   - an adjustment not taken (refused, failed, never answered) gives the
//     level back its quantity of before, marked to be read again: the store
//     may or may not have applied it. A level shown is read again at once.
// The mutation controller tells the user of a failure (an error toast),
// naming the variant and the location. Until its answer a level cannot be
// adjusted again: an adjustment goes from a quantity the store confirmed. An
// answer that comes after the view model is gone still reaches the cache;
// one that comes while another store is in use is dropped, logged, and the
// level stays to be read again in the cache of its store.
//
// Main thread only; owned by its frame.

#include "Shopify.ViewModel.CachedDetail.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

class TShopifyInventoryItem;

class TViewModelInventoryLevels : public TViewModelCachedDetail
{
public:
    // Also hears how each adjustment ended.
    void AfterConstruction() override;

    // The inventory item whose levels are shown; empty until the first
    // refresh.
    const TShopifyID& GetInventoryID() const { return GetRecordID(); }

    // The document that asks the store for the item's levels.
    static QString BuildQuery(const TShopifyID& AInventoryID);

    // Queues inventoryAdjustQuantity of the shown level at ALocationID by
    // ADelta (see the top of this header); the call may wait while the
    // mutation queue is full. False, sending nothing, when no level of the
    // location is shown or its adjustment waits for the store's answer, and
    // false when the queue refused it.
    bool AdjustAvailable(const QString& ALocationID, int ADelta);
    // Whether the shown level at ALocationID waits for the store's answer to
    // an adjustment, made here or by an earlier showing of the level.
    bool IsAdjusting(const QString& ALocationID) const;

protected:
    std::unique_ptr<TFDMemTable> CreateViewData() const override;
    std::unique_ptr<TModelCacheData> CreateCacheData() const override;
    std::unique_ptr<TModelApiMutation> CreateApiMutation() const override;
    QString GetRecordArgName() const override;
    QString GetCacheArgName() const override;
    // Answers to adjustments that come from now on are what the levels read
    // now take.
    void StartStoreQuery(const TShopifyID& ARecordID) override;
    QString GetDroppedAnswerLog() const override;
    // Also sends CViewDataChanged.
    void EndLoad() override;
    // A level shows what its adjustment's answer settled: CViewDataChanged.
    void RowSettled(const QString& AID) override;

private:
    // Main thread: the store's levels of AInventoryID replace the item's
    // cached rows and are shown.
    void PopulateData(const TShopifyID& AInventoryID, const TShopifyInventoryItem& AItem);
    // The level's id in the view table's row of the location; empty when none.
    QString LevelOf(const QString& ALocationID) const;
    // The adjustment of the level ALevelID ended: taken by the store, or not.
    void AdjustmentEnded(const QString& ALevelID, bool ATaken);

    // The quantities answered to adjustments since the levels were last asked
    // for, by level id.
    QHash<QString, int> FAnswered;
};
