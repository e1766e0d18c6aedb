#pragma once

// Sends an edited variant row to the store as productVariantUpdate, with
// the row's id and its changed fields only. A harmonized system code that
// was emptied goes as null, which clears it on the store. A changed country
// of origin belongs to the variant's inventory item: inventoryItemUpdate
// follows for it, alone when the variant's input would hold nothing but the
// id. Both are named to the user by the variant's display name, and both
// belong to the variant's row: the answer to productVariantUpdate is the
// whole variant, that to inventoryItemUpdate its country.

#include "Shopify.Model.API.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

class TShopifyVariant;

class TModelVariantApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("productVariantUpdate");

    static QString GetDocument();

    // A variant as the store gives it, by the columns of its cache row (and
    // of the variants view table), its keys (id, id_parent) left out: flags
    // as 1 and 0, the unit cost only when the variant has one.
    static QHash<QString, QVariant> RowValues(const TShopifyVariant& AVariant);

protected:
    int DoUpdate(const TEntityBase* AEntity) override;
};
