#pragma once

// Sends an edited product row to the store as productUpdate, with the
// row's id and its changed fields only; nothing when none of the changed
// fields goes into the input. The answer selects the updated
// product with every field an edit changes, its plain description (which the
// store makes from the edited descriptionHtml) and its updatedAt, so that a
// taken edit leaves the cache with what the store holds.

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
    // The mutation is named to the user by the product's title.
    int DoUpdate(const TEntityBase* AEntity) override;
    // The updated product, when the answer holds it with its updatedAt.
    std::shared_ptr<const TShopifyObjectID> TakeAnswer(TShopifyPayload& APayload) const override;
};
