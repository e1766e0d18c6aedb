/*
 * Builds the inventoryItemUpdate mutation for an edited row and queues it together with the row's
 * change and a reader of the store's answer. DoUpdate loads the input from the entity, gives up
 * when the row has no id or the input holds nothing, looks up the item's variant name in the cache
 * to name the mutation to the user, and hands document, variables and reader to QueueMutation. The
 * reader turns the answer back into the row's countryCodeOfOrigin value.
 */
#include "Shopify.Model.API.InventoryItem.h"

#include "Qz.JSON.h"
#include "Shopify.API.Input.Types.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Model.CacheData.Variant.h"

QString TModelInventoryItemApiData::GetDocument()
{
    return TGraphQLObject::Mutation(CMutationName)
        .AddArgument(TGQLParam(QStringLiteral("id")), QStringLiteral("ID!"))
        .AddArgument(TGQLParam(QStringLiteral("input")),
                     QStringLiteral("InventoryItemUpdateInput!"))
        .EnterField(CMutationName)
        .AddArgument(QStringLiteral("id"), TGQLParam(QStringLiteral("id")))
        .AddArgument(QStringLiteral("input"), TGQLParam(QStringLiteral("input")))
        .EnterField(QStringLiteral("inventoryItem"))
        .AddField({QStringLiteral("id"), CCountryCodeOfOrigin})
        .ExitField()
        .Add(AddUserErrors)
        .ExitField()
        .ToString();
}

QString TModelInventoryItemApiData::GetVariables(const TEntityBase& AEntity)
{
    TShopifyInventoryItemUpdateInput input;
    // The input is loaded again here, apart from DoUpdate's own load, so the variables hold what
    // the entity carries at this call.
    input.LoadData(AEntity);
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("id"), QString(EntityID(AEntity)));
    variables.Add(QStringLiteral("input"), TQzJsonConverter::CreateJSON(&input));
    return variables.ToJsonString();
}

TModelApiMutation::TAnswerReader TModelInventoryItemApiData::ReadAnswer(bool AWhole)
{
    // AWhole is captured by value so the reader can outlive this call; a payload of another type,
    // one without an item or one with an empty item id yields nullopt.
    return [AWhole](TShopifyPayload& APayload) -> std::optional<TRowChanges::TAnswer> {
        const auto* answer = dynamic_cast<const TShopifyInventoryItemUpdatePayload*>(&APayload);
        if (!answer || !answer->FInventoryItem || answer->FInventoryItem->FID.IsEmpty())
            return std::nullopt;
        return TRowChanges::TAnswer {
            {{CCountryCodeOfOrigin, answer->FInventoryItem->FCountryCodeOfOrigin}}, AWhole};
    };
}

int TModelInventoryItemApiData::DoUpdate(const TEntityBase* AEntity)
{
    // Returns 0 rows when there is no entity, no id, or (below) an input with nothing to send.
    if (!AEntity || EntityID(*AEntity).IsEmpty())
        return 0;
    TShopifyInventoryItemUpdateInput input;
    input.LoadData(*AEntity);
    if (input.IsEmpty())
        return 0;
    const TShopifyID id = EntityID(*AEntity);
    const std::shared_ptr<IDataConnection> cache = GetDataConnection();
    // With no data connection or no known variant the subject stays empty; a variant named Blue
    // gives the subject variant "Blue".
    const QString variant = cache ? TModelCacheDataVariants::NameOfItem(*cache, id) : QString();
    // Returns 1 when the queue took the mutation and 0 otherwise; the only edited field recorded
    // for the row is countryCodeOfOrigin.
    return QueueMutation({id, EditedFields({CCountryCodeOfOrigin}), ReadAnswer(true)},
                         CMutationName, id, GetDocument(), GetVariables(*AEntity),
                         variant.isEmpty() ? QString()
                                           : QStringLiteral("variant \"%1\"").arg(variant))
        ? 1
        : 0;
}
