/*
 * Turns the paging state of a list query into GraphQL pieces: the page arguments and the page
 * selection that a descendant's DoBuildQuery can place in its document, and the ids variable sent
 * beside that document. Reset clears only the paging state, so a criteria object can be reused for
 * the first page of a new run.
 */
#include "Shopify.FilterCriteria.h"

#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.SysUtils.h"

void TShopifyFilterCriteria::AddPageArguments(TGraphQLObject& AList) const
{
    // first is always sent, even for a count of 0 or less, passed as qint32.
    AList.AddArgument(QStringLiteral("first"), qint32(FRecCount));
    if (HasCursor())
        AList.AddArgument(QStringLiteral("after"), FCursor);
    const QString search = GetQueryArgs();
    if (!TQzStringHelper::IsEmptyWT(search))
        AList.AddArgument(QStringLiteral("query"), search);
}

void TShopifyFilterCriteria::AddPageSelection(TGraphQLObject& AList,
                                              const std::function<void(TGraphQLObject&)>& ANode)
{
    AList.EnterField(QStringLiteral("pageInfo"))
        .AddField({QStringLiteral("hasNextPage"), QStringLiteral("hasPreviousPage")})
        .ExitField()
        .EnterField(QStringLiteral("edges"))
        .AddField(QStringLiteral("cursor"))
        .EnterField(QStringLiteral("node"))
        .Add(ANode);
}

QString TShopifyFilterCriteria::DoBuildQueryVariables() const
{
    if (FNodeIDs.isEmpty())
        return QString();
    TJsonValue ids = TJsonValue::Array();
    // Each id is added as its QString form, in list order; duplicates are kept as given.
    for (const TShopifyID& id : FNodeIDs)
        ids.Append(TJsonValue(static_cast<const QString&>(id)));
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("ids"), std::move(ids));
    return variables.ToJsonString();
}

void TShopifyFilterCriteria::DoReset()
{
    // FRecCount is left alone, so a page size set once survives every Reset.
    FCursor.clear();
    FNodeIDs.clear();
}
