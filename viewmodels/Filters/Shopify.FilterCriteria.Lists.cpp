/*
 * Helpers the list filters share for building the store's search text and a fragment-based query
 * document. They write into the caller's string or query builder and keep no state.
 */
#include "Shopify.FilterCriteria.Lists.h"

#include "Qz.GraphQL.h"
#include "Qz.SysUtils.h"

void TFilterCriteriaLists::AppendSearchPart(QString& AText, const QString& ASearchTerms)
{
    // For example, "shirt" appends "shirt " and "   " appends just those blanks.
    AText += ASearchTerms;
    if (!TQzStringHelper::IsEmptyWT(ASearchTerms))
        AText += u' ';
}

void TFilterCriteriaLists::AppendTerm(QString& AText, const QString& AName, const QString& AValue)
{
    if (TQzStringHelper::IsEmptyWT(AValue))
        return;
    // For example, the name collection_type with the value smart appends collection_type:"smart"
    // and a blank, so the next term can follow directly.
    AText += AName + QLatin1String(":\"") + AValue + QLatin1String("\" ");
}

QString TFilterCriteriaLists::BuildFragmentQuery(const TShopifyFilterCriteria& ACriteria,
                                                 const QString& AListField,
                                                 const QString& ATypeName,
                                                 const TSelection& AFragmentFields)
{
    const QString fragment = ATypeName + QLatin1String("Data");
    // Any node ids switch the document from a page of the list to a lookup of those ids.
    const bool byIds = !ACriteria.GetNodeIDs().isEmpty();
    auto query = TGraphQLObject::Query(byIds ? QStringLiteral("getNodeByIDs") : QString());
    if (byIds) {
        const TGQLParam ids(QStringLiteral("ids"));
        query.AddArgument(ids, QStringLiteral("[ID!]!"))
            .EnterField(QStringLiteral("nodes"))
            .AddArgument(QStringLiteral("ids"), ids)
            .AddFragment(fragment);
    } else {
        query.EnterField(AListField).Add([&](TGraphQLObject& AList) {
            ACriteria.AddPageArguments(AList);
            TShopifyFilterCriteria::AddPageSelection(
                AList, [&](TGraphQLObject& ANode) { ANode.AddFragment(fragment); });
        });
    }
    // The one ExitField closes whichever field was entered, nodes or the list field, before the
    // fragment definition.
    return std::move(query)
        .ExitField()
        .EnterFragmentDefinition(fragment, ATypeName)
        .Add(AFragmentFields)
        .ToString();
}
