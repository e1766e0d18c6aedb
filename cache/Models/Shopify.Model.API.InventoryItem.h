#pragma once

// Sends an edited inventory item row to the store as inventoryItemUpdate:
// the item's id as a variable of its own and the changed fields as input; a
// row none of whose changed fields the input carries sends nothing.

#include "Shopify.Model.API.h"

class TModelInventoryItemApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("inventoryItemUpdate");

    static QString GetDocument();
    // The variables of the mutation of an edited item row: its id and its
    // changed fields.
    static QString GetVariables(const TEntityBase& AEntity);

protected:
    int DoUpdate(const TEntityBase* AEntity) override;
};
