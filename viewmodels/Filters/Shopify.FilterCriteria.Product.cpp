/*
 * Turns the product filter's five text fields into the store's search text and the products
 * document. GetCanUseCache allows the cache only when every field is blank after trimming.
 * GetQueryArgs appends the free search part, then one named term per field. DoBuildQuery hands the
 * shared fragment builder the products connection, the Product type and ProductDataFields.
 */
#include "Shopify.FilterCriteria.Product.h"

#include "Qz.GraphQL.h"
#include "Qz.SysUtils.h"
#include "Shopify.FilterCriteria.Lists.h"

namespace {

// The per-product selection: the scalars, then the seo object, which is exited again so that the
// three timestamps land on the product itself.
void ProductDataFields(TGraphQLObject& AFragment)
{
    AFragment
        .AddField({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("status"),
                   QStringLiteral("productType"), QStringLiteral("vendor"),
                   QStringLiteral("description"), QStringLiteral("descriptionHtml"),
                   QStringLiteral("tracksInventory"), QStringLiteral("totalInventory"),
                   QStringLiteral("totalVariants"), QStringLiteral("hasOnlyDefaultVariant"),
                   QStringLiteral("hasOutOfStockVariants"), QStringLiteral("isGiftCard"),
                   QStringLiteral("handle"), QStringLiteral("tags")})
        .EnterField(QStringLiteral("seo"))
        .AddField({QStringLiteral("title"), QStringLiteral("description")})
        .ExitField()
        .AddField({QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                   QStringLiteral("publishedAt")});
}

} // namespace

bool TFilterCriteriaProduct::GetCanUseCache() const
{
    // The loop walks pointers, so no string is copied. IsEmptyWT is the trimmed test, so a vendor
    // of only spaces still allows the cache.
    for (const QString* field : {&FSearchTerms, &FStatus, &FVendor, &FProductTag, &FProductType}) {
        if (!TQzStringHelper::IsEmptyWT(*field))
            return false;
    }
    return true;
}

QString TFilterCriteriaProduct::GetQueryArgs() const
{
    QString text;
    TFilterCriteriaLists::AppendSearchPart(text, FSearchTerms);
    // Each term is keyed by its search name (product_type, tag), not by the member name.
    // AppendTerm decides what an empty value adds.
    TFilterCriteriaLists::AppendTerm(text, QStringLiteral("vendor"), FVendor);
    TFilterCriteriaLists::AppendTerm(text, QStringLiteral("status"), FStatus);
    TFilterCriteriaLists::AppendTerm(text, QStringLiteral("tag"), FProductTag);
    TFilterCriteriaLists::AppendTerm(text, QStringLiteral("product_type"), FProductType);
    return text;
}

QString TFilterCriteriaProduct::DoBuildQuery() const
{
    // This filter adds only the connection name, the fragment type and the field selection; the
    // rest of the document comes from the shared builder.
    return TFilterCriteriaLists::BuildFragmentQuery(*this, QStringLiteral("products"),
                                                    QStringLiteral("Product"), ProductDataFields);
}
