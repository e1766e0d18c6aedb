#pragma once

// The mutation model of the inventory levels view model. An edited level row
// queues nothing: the only values a user edits in a level are its available
// and incoming quantities, and a quantity changes through an adjustment of
// its own (Adjust, inventoryAdjustQuantity), which the store answers with the
// quantity it then holds; a second mutation here would apply every
// adjustment twice.

#include "Shopify.Model.API.h"

class TModelInventoryLevelsApiData : public TModelApiMutation
{
public:
    // Queues inventoryAdjustQuantity of the level ALevelID by ADelta, named
    // to the user by ASubject. The adjustment belongs to the level's row,
    // whose available quantity is unknown until the store answers (written
    // Null, from AAvailable), and whose answer is the quantity the store
    // then holds. It holds back no read of the levels (the view model
    // reconciles its reads with the answers). False when the queue refused
    // it.
    bool Adjust(const TShopifyID& ALevelID, int ADelta, const QVariant& AAvailable,
                const QString& ASubject);

protected:
    // 0: nothing is queued.
    int DoUpdate(const TEntityBase* AEntity) override;
};
