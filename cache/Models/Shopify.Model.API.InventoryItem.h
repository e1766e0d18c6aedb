#pragma once

// Sends an edited inventory item row to the store as inventoryItemUpdate:
// the item's id as a variable of its own and the changed fields as input; a
// row none of whose changed fields the input carries sends nothing. The
// answer selects the item's country of origin, the one field an edit
// changes. The mutation is named to the user by the item's variant, as the
// cache knows it.

#include "Shopify.Model.API.h"

class TModelInventoryItemApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("inventoryItemUpdate");
    // The one field of an item that an edit changes.
    static inline const QString CCountryCodeOfOrigin = QStringLiteral("countryCodeOfOrigin");

    static QString GetDocument();
    // The variables of the mutation of an edited item row: its id and its
    // changed fields.
    static QString GetVariables(const TEntityBase& AEntity);
    // The answer as the field countryCodeOfOrigin; AWhole when the row is
    // the item's own (an inventory_items row), whose only other fields are
    // keys.
    static TAnswerReader ReadAnswer(bool AWhole);

protected:
    int DoUpdate(const TEntityBase* AEntity) override;
};
