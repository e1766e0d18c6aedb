#pragma once

// The mutation model of the inventory levels view model. It queues nothing:
// the only values a user edits in a level are its available and incoming
// quantities, and the levels view model sends each quantity change as an
// inventory adjustment of its own (inventoryAdjustQuantity), then saves the
// quantity the store answered; a second mutation here would apply every
// adjustment twice.

#include "Shopify.Model.API.h"

class TModelInventoryLevelsApiData : public TModelApiMutation
{
protected:
    // 0: nothing is queued.
    int DoUpdate(const TEntityBase* AEntity) override;
};
