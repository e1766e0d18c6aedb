#include "Shopify.FilterCriteria.h"

#include "Qz.JSON.h"

QString TShopifyFilterCriteria::DoBuildQueryVariables() const
{
    if (FNodeIDs.isEmpty())
        return QString();
    TJsonValue ids = TJsonValue::Array();
    for (const TShopifyID& id : FNodeIDs)
        ids.Append(TJsonValue(static_cast<const QString&>(id)));
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("ids"), std::move(ids));
    return variables.ToJsonString();
}

void TShopifyFilterCriteria::DoReset()
{
    FCursor.clear();
    FNodeIDs.clear();
}
