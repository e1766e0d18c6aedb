#include "Shopify.Model.API.InventoryItem.h"

#include "Qz.JSON.h"
#include "Shopify.API.Input.Types.h"

QString TModelInventoryItemApiData::GetDocument()
{
    return TGraphQLObject::Mutation(CMutationName)
        .AddArgument(TGQLParam(QStringLiteral("id")), QStringLiteral("ID!"))
        .AddArgument(TGQLParam(QStringLiteral("input")),
                     QStringLiteral("InventoryItemUpdateInput!"))
        .EnterField(CMutationName)
        .AddArgument(QStringLiteral("id"), TGQLParam(QStringLiteral("id")))
        .AddArgument(QStringLiteral("input"), TGQLParam(QStringLiteral("input")))
        .Add(AddUserErrors)
        .ExitField()
        .ToString();
}

QString TModelInventoryItemApiData::GetVariables(const TEntityBase& AEntity)
{
    TShopifyInventoryItemUpdateInput input;
    input.LoadData(AEntity);
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("id"), QString(EntityID(AEntity)));
    variables.Add(QStringLiteral("input"), TQzJsonConverter::CreateJSON(&input));
    return variables.ToJsonString();
}

int TModelInventoryItemApiData::DoUpdate(const TEntityBase* AEntity)
{
    if (!AEntity || EntityID(*AEntity).IsEmpty())
        return 0;
    TShopifyInventoryItemUpdateInput input;
    input.LoadData(*AEntity);
    if (input.IsEmpty())
        return 0;
    const TShopifyID id = EntityID(*AEntity);
    return QueueMutation(id, CMutationName, id, GetDocument(), GetVariables(*AEntity)) ? 1 : 0;
}
