#include "Shopify.Model.API.Variant.h"

#include "Qz.JSON.h"
#include "Shopify.API.Input.Types.h"
#include "Shopify.Constants.h"
#include "Shopify.Model.API.InventoryItem.h"

namespace {

const QString CountryCodeOfOrigin = QStringLiteral("countryCodeOfOrigin");

// The input's JSON; each member the edit emptied moves to the end as null,
// which is how the store is told to clear it.
TJsonValue InputJson(const TShopifyProductVariantInput& AInput)
{
    const TJsonValue written = TQzJsonConverter::CreateJSON(&AInput);
    if (AInput.FClearedMembers.isEmpty())
        return written;
    TJsonValue input = TJsonValue::Object();
    for (const TJsonValue::TMember& member : written.Members()) {
        if (!AInput.FClearedMembers.contains(member.first))
            input.Add(member.first, member.second);
    }
    for (const QString& cleared : AInput.FClearedMembers)
        input.Add(cleared, TJsonValue());
    return input;
}

} // namespace

QString TModelVariantApiData::GetDocument()
{
    return TGraphQLObject::Mutation(CMutationName)
        .AddArgument(TGQLParam(QStringLiteral("input")), QStringLiteral("ProductVariantInput!"))
        .EnterField(CMutationName)
        .AddArgument(QStringLiteral("input"), TGQLParam(QStringLiteral("input")))
        .Add(PayloadSelection(QStringLiteral("productVariant"), QStringLiteral("VariantData")))
        .ExitField()
        .EnterFragmentDefinition(QStringLiteral("VariantData"), QStringLiteral("ProductVariant"))
        .AddField({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("sku"),
                   QStringLiteral("barcode"), QStringLiteral("displayName"),
                   QStringLiteral("availableForSale"), QStringLiteral("inventoryQuantity"),
                   QStringLiteral("inventoryPolicy"), QStringLiteral("price"),
                   QStringLiteral("compareAtPrice"), QStringLiteral("taxable"),
                   QStringLiteral("taxCode"), QStringLiteral("weight"),
                   QStringLiteral("weightUnit")})
        .EnterField(QStringLiteral("inventoryItem"))
        .AddField({QStringLiteral("id"), QStringLiteral("requiresShipping"),
                   QStringLiteral("tracked"), CountryCodeOfOrigin,
                   QStringLiteral("provinceCodeOfOrigin"), QStringLiteral("harmonizedSystemCode")})
        .EnterField(QStringLiteral("unitCost"))
        .AddField({QStringLiteral("amount"), QStringLiteral("currencyCode")})
        .ExitField()
        .ExitField()
        .AddField(
            {QStringLiteral("position"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")})
        .ExitFragmentDefinition()
        .ToString();
}

int TModelVariantApiData::DoUpdate(const TEntityBase* AEntity)
{
    const TShopifyID id = AEntity ? EntityID(*AEntity) : TShopifyID();
    if (id.IsEmpty())
        return 0;
    TShopifyProductVariantInput input;
    input.LoadData(*AEntity);
    TJsonValue inputJson = InputJson(input);
    int queued = 0;
    // A changed country alone goes to the inventory item only.
    if (!ChangesNothing(inputJson)) {
        TJsonValue variables = TJsonValue::Object();
        variables.Add(QStringLiteral("input"), std::move(inputJson));
        if (QueueMutation(id, CMutationName, id, GetDocument(), variables.ToJsonString()))
            ++queued;
    }

    TEntityField* country = nullptr;
    if (AEntity->FindModifiedField(CountryCodeOfOrigin, country)) {
        TEntityBase item(Ttn::InventoryItems);
        if (const TEntityField* itemId = AEntity->FieldValue(QStringLiteral("inventory_item_id")))
            item.CopyField(Tfn::Id, *itemId);
        item.CopyField(CountryCodeOfOrigin, *country);
        // Queued here, so that it counts among this model's mutations on
        // their way: a read of the variant holds the item's country too. Its
        // end is the variant row's: the country is one of the row's fields.
        if (!EntityID(item).IsEmpty()
            && QueueMutation(id, TModelInventoryItemApiData::CMutationName, EntityID(item),
                             TModelInventoryItemApiData::GetDocument(),
                             TModelInventoryItemApiData::GetVariables(item)))
            ++queued;
    }
    return queued;
}
