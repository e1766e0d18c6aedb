/*
 * Builds the documents and JSON variables of the three inventory mutations. Each document declares
 * its variables with their GraphQL types, passes them on to the field of the same name and selects
 * userErrors through TModelApiMutation::AddUserErrors. The adjust and activate documents also
 * select the resulting inventoryLevel. Each document function pairs with a variables function, and
 * the variable names written in both must match for the store to bind them.
 */
#include "Shopify.Model.API.Inventory.h"

#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.Rest.JSON.h"
#include "Shopify.API.Input.Types.h"
#include "Shopify.Model.API.h"

using namespace Qt::StringLiterals;

namespace {

// inventoryLevel { id available }
void AddInventoryLevel(TGraphQLObject& AMutationField)
{
    // ExitField returns to the mutation field, so the AddUserErrors that follows in each chain
    // lands beside inventoryLevel rather than inside it.
    AMutationField.EnterField(u"inventoryLevel"_s).AddField({u"id"_s, u"available"_s}).ExitField();
}

} // namespace

QString TInventoryMutations::AdjustQuantityDocument()
{
    // The operation is named after its one field, and $input is declared non-null.
    return TGraphQLObject::Mutation(CAdjustQuantity)
        .AddArgument(TGQLParam(u"input"_s), u"InventoryAdjustQuantityInput!"_s)
        .EnterField(CAdjustQuantity)
        .AddArgument(u"input"_s, TGQLParam(u"input"_s))
        .Add(AddInventoryLevel)
        .Add(TModelApiMutation::AddUserErrors)
        .ToString();
}

QString TInventoryMutations::AdjustQuantityVariables(int AAvailableDelta,
                                                     const TShopifyID& AInventoryLevelId)
{
    // The delta is passed through as given: a negative value lowers the quantity, and 0 is sent as
    // well.
    TShopifyInventoryAdjustQuantityInput input;
    input.FAvailableDelta = AAvailableDelta;
    input.FInventoryLevelId = AInventoryLevelId;
    TJsonValue variables = TJsonValue::Object();
    variables.Add(u"input"_s, TQzJsonConverter::CreateJSON(&input));
    return variables.ToJsonString();
}

QString TInventoryMutations::ActivateDocument()
{
    return TGraphQLObject::Mutation(CActivate)
        .AddArgument(TGQLParam(u"inventoryItemId"_s), u"ID!"_s)
        .AddArgument(TGQLParam(u"locationId"_s), u"ID!"_s)
        .EnterField(CActivate)
        .AddArgument(u"inventoryItemId"_s, TGQLParam(u"inventoryItemId"_s))
        .AddArgument(u"locationId"_s, TGQLParam(u"locationId"_s))
        .Add(AddInventoryLevel)
        .Add(TModelApiMutation::AddUserErrors)
        .ToString();
}

QString TInventoryMutations::ActivateVariables(const TShopifyID& AInventoryItemId,
                                               const TShopifyID& ALocationId)
{
    TJsonValue variables = TJsonValue::Object();
    // Both ids go as plain strings; an empty id is not checked here and is sent as an empty
    // string.
    variables.Add(u"inventoryItemId"_s, QString(AInventoryItemId));
    variables.Add(u"locationId"_s, QString(ALocationId));
    return variables.ToJsonString();
}

QString TInventoryMutations::DeactivateDocument()
{
    // This document selects no inventoryLevel, only userErrors.
    return TGraphQLObject::Mutation(CDeactivate)
        .AddArgument(TGQLParam(u"inventoryLevelId"_s), u"ID!"_s)
        .EnterField(CDeactivate)
        .AddArgument(u"inventoryLevelId"_s, TGQLParam(u"inventoryLevelId"_s))
        .Add(TModelApiMutation::AddUserErrors)
        .ToString();
}

QString TInventoryMutations::DeactivateVariables(const TShopifyID& AInventoryLevelId)
{
    TJsonValue variables = TJsonValue::Object();
    variables.Add(u"inventoryLevelId"_s, QString(AInventoryLevelId));
    return variables.ToJsonString();
}
