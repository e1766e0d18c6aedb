#include "Shopify.Model.API.Variant.h"

#include "Qz.JSON.h"
#include "Shopify.API.Input.Types.h"
#include "Shopify.Constants.h"
#include "Shopify.Model.API.InventoryItem.h"

namespace {

const QString HarmonizedSystemCode = QStringLiteral("harmonizedSystemCode");
const QString CountryCodeOfOrigin = QStringLiteral("countryCodeOfOrigin");

// The input's JSON; an emptied harmonized system code moves to the end as
// null, which is how the store is told to clear it.
TJsonValue InputJson(const TShopifyProductVariantInput& AInput)
{
    const TJsonValue written = TQzJsonConverter::CreateJSON(&AInput);
    if (AInput.FHarmonizedSystemCode.IsNull() || !AInput.FHarmonizedSystemCode.Value().isEmpty())
        return written;
    TJsonValue input = TJsonValue::Object();
    for (const TJsonValue::TMember& member : written.Members()) {
        if (member.first != HarmonizedSystemCode)
            input.Add(member.first, member.second);
    }
    input.Add(HarmonizedSystemCode, TJsonValue());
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
                   QStringLiteral("provinceCodeOfOrigin"), HarmonizedSystemCode})
        .EnterField(QStringLiteral("unitCost"))
        .AddField({QStringLiteral("amount"), QStringLiteral("currencyCode")})
        .ExitField()
        .ExitField()
        .AddField(
            {QStringLiteral("position"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")})
        .ExitFragmentDefinition()
        .ToString();
}

bool TModelVariantApiData::DoUpdate(const TEntityBase* AEntity)
{
    if (!AEntity || EntityID(*AEntity).IsEmpty())
        return false;
    TShopifyProductVariantInput input;
    input.LoadData(*AEntity);
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("input"), InputJson(input));
    const bool queued
        = QueueMutation(CMutationName, EntityID(*AEntity), GetDocument(), variables.ToJsonString());

    TEntityField* country = nullptr;
    if (AEntity->FindModifiedField(CountryCodeOfOrigin, country)) {
        TEntityBase item(Ttn::InventoryItems);
        if (const TEntityField* itemId = AEntity->FieldValue(QStringLiteral("inventory_item_id")))
            item.CopyField(Tfn::Id, *itemId);
        item.CopyField(CountryCodeOfOrigin, *country);
        TModelInventoryItemApiData().Update(&item);
    }
    return queued;
}
