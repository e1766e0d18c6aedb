#pragma once

// Sends an edited variant row to the store as productVariantUpdate, with
// the row's id and its changed fields only. A harmonized system code that
// was emptied goes as null, which clears it on the store. A changed country
// of origin belongs to the variant's inventory item: inventoryItemUpdate
// follows for it, alone when the variant's input would hold nothing but the
// id.

#include "Shopify.Model.API.h"

class TModelVariantApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("productVariantUpdate");

    static QString GetDocument();

protected:
    int DoUpdate(const TEntityBase* AEntity) override;
};
