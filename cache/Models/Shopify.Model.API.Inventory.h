#pragma once

// The three mutations the inventory frames send at once, without waiting for
// the variant to be saved: the adjustment of a level's available quantity,
// and the stocking (activation) and unstocking (deactivation) of an inventory
// item at a location. Their documents are rendered compactly, their variables
// are JSON text:
//   inventoryAdjustQuantity  {"input":{"availableDelta":n,"inventoryLevelId":"<level>"}}
//   inventoryActivate        {"inventoryItemId":"<item>","locationId":"<location>"}
//   inventoryDeactivate      {"inventoryLevelId":"<level>"}
// TModelApiMutation::Queue hands such a mutation to the core's mutation
// controller, which sends it in the background and reports its errors (an
// error toast) itself.
//
// Main thread only.

#include "Qz.GraphQL.h"
#include "Shopify.Types.h"

#include <QtCore/QString>

struct TInventoryMutations
{
    TInventoryMutations() = delete;

    static inline const TMutationName CAdjustQuantity = QStringLiteral("inventoryAdjustQuantity");
    static inline const TMutationName CActivate = QStringLiteral("inventoryActivate");
    static inline const TMutationName CDeactivate = QStringLiteral("inventoryDeactivate");

    static QString AdjustQuantityDocument();
    static QString AdjustQuantityVariables(int AAvailableDelta,
                                           const TShopifyID& AInventoryLevelId);
    static QString ActivateDocument();
    static QString ActivateVariables(const TShopifyID& AInventoryItemId,
                                     const TShopifyID& ALocationId);
    static QString DeactivateDocument();
    static QString DeactivateVariables(const TShopifyID& AInventoryLevelId);
};
