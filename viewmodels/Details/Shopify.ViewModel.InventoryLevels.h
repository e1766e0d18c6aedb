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
// quantities change through adjustments (AdjustAvailable), sent at once.
//
// The view table and the cache hold the quantities the store confirmed. An
// adjustment of a level changes neither before the store answers; then
//   - the level the answer carries is the store's: its available quantity
//     goes into the cache and, while the item is shown, into the view table
//     as a saved edit of the level (CEditBegan and CChangesDone). A read of the levels
//     sent before that answer (Refresh with "ReloadData") may have found the
//     quantity from before it; when it arrives it takes the answered one;
//   - an answer without the level (refused, failed, never received) leaves
//     the store's quantity unknown here: the item's cached levels are
//     dropped, and, while the item is shown, read again from the store.
// The mutation controller tells the user of a failure (an error toast).
// Until its answer a level cannot be adjusted again: an adjustment goes from
// a quantity the store confirmed. An answer that comes after the view model
// is gone still reaches the cache. Every answer goes to the cache of the store
// the adjustment was sent to: when another store is in use by then, that
// cache is closed and the answer is dropped, logged.
//
// Main thread only; owned by its frame.

#include "Shopify.ViewModel.CachedDetail.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

class IDataConnection;
class TShopifyInventoryItem;

class TViewModelInventoryLevels : public TViewModelCachedDetail
{
public:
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
    // an adjustment.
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

private:
    // Main thread: the store's levels of AInventoryID replace the item's
    // cached rows and are shown.
    void PopulateData(const TShopifyID& AInventoryID, const TShopifyInventoryItem& AItem);
    // The level's id in the view table's row of the location; empty when none.
    QString LevelOf(const QString& ALocationID) const;
    // The store answered the adjustment of ALevelID, a level of the item
    // AInventoryID: the quantity it confirmed, none when it took none. ACache
    // is the cache of the store that answered; null when that cache is
    // closed, and the answer is then dropped.
    void AdjustmentAnswered(const QString& ALevelID, const TShopifyID& AInventoryID,
                            std::optional<int> AAvailable, IDataConnection* ACache);

    // The levels whose adjustment waits for the store's answer.
    QSet<QString> FAdjusting;
    // The quantities answered to adjustments since the levels were last asked
    // for, by level id.
    QHash<QString, int> FAnswered;
    // The handlers of adjustments hold it weakly: gone with the view model,
    // they reach the cache alone.
    const std::shared_ptr<char> FAlive = std::make_shared<char>();
};
