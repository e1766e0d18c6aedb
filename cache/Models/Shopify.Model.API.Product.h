#pragma once

// Sends an edited product row to the store as productUpdate, with the
// row's id and its changed fields only; nothing when none of the changed
// fields goes into the input. The answer selects the updated
// product with every field an edit changes, its plain description (which the
// store makes from the edited descriptionHtml) and its updatedAt, so that a
// taken edit leaves the cache with what the store holds.

#include "Shopify.API.Input.Types.h"
#include "Shopify.Model.API.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QVariant>

class TShopifyProduct;

class TModelProductApiData : public TModelApiMutation
{
public:
    static inline const TMutationName CMutationName = QStringLiteral("productUpdate");

    // The productUpdate document. The updated product's fields are selected
    // by the fragment ProductData, which asks for seo with the values that
    // ASeo sets, and for no seo when it sets none.
    static QString GetDocument(const TShopifySEOInput& ASeo);

    // A product as the store gives it, by the columns of its cache row (and
    // of the products view table): the store's stamps in local time, Null
    // where they do not read, and publishedAt only when the product has
    // one. The columns of AUnasked (seo_title, seo_description) are left
    // out: an answer that did not ask for them holds none.
    static QHash<QString, QVariant> RowValues(const TShopifyProduct& AProduct,
                                              const QSet<QString>& AUnasked = {});

protected:
    // The mutation is named to the user by the product's title. The answer
    // is the updated product, when it holds it with its updatedAt.
    int DoUpdate(const TEntityBase* AEntity) override;
};
