#pragma once

// Sends an edited inventory item row to the store as inventoryItemUpdate:
// the item's id as a variable of its own and the changed fields as input.

#include "Shopify.Model.API.h"

class TModelInventoryItemApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("inventoryItemUpdate");

    static QString GetDocument();

protected:
    bool DoUpdate(const TEntityBase* AEntity) override;
};
