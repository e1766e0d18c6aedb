#pragma once

// Sends an edited product row to the store as productUpdate, with the
// row's id and its changed fields only; nothing when none of the changed
// fields goes into the input.

#include "Shopify.API.Input.Types.h"
#include "Shopify.Model.API.h"

class TModelProductApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("productUpdate");

    // The productUpdate document. The updated product's fields are selected
    // by the fragment ProductData, which asks for seo with the values that
    // ASeo sets, and for no seo when it sets none.
    static QString GetDocument(const TShopifySEOInput& ASeo);

protected:
    bool DoUpdate(const TEntityBase* AEntity) override;
    // The updated product's updatedAt.
    QDateTime AnsweredUpdatedAt(const TShopifyPayload& APayload) const override;
};
