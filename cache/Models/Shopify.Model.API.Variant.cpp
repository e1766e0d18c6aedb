/*
 * Builds and queues the mutations for an edited variant row: productVariantUpdate for the
 * variant's own fields, and inventoryItemUpdate when the country of origin changed. InputJson
 * reshapes the variant input so that members the edit emptied go as null. DoUpdate queues the
 * variant mutation when that input holds more than the id, recording the changed fields without
 * the country. The store's answer is read back through RowValues. A changed country is sent on its
 * own, under the inventory item's id, yet recorded against the variant's row. The result counts
 * the mutations queued, from 0 to 2.
 */
#include "Shopify.Model.API.Variant.h"

#include "Qz.JSON.h"
#include "Shopify.API.Input.Types.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.API.Types.h"
#include "Shopify.Constants.h"
#include "Shopify.Model.API.InventoryItem.h"

namespace {

// The input's JSON; each member the edit emptied moves to the end as null,
// which is how the store is told to clear it.
TJsonValue InputJson(const TShopifyProductVariantInput& AInput)
{
    // When nothing was cleared, the written JSON is used as it is.
    const TJsonValue written = TQzJsonConverter::CreateJSON(&AInput);
    if (AInput.FClearedMembers.isEmpty())
        return written;
    // Rebuilt so that each cleared member appears exactly once and only as null. For written {id,
    // a, b} with cleared {a}, the result is {id, b, a: null}. A cleared member that was never
    // written is still added as null.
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

// The country field takes its name from the inventory item model's constant, so this selection,
// the row column and the item mutation all use one name. unitCost is nested inside inventoryItem,
// and position and the stamps follow after it.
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
                   QStringLiteral("tracked"), TModelInventoryItemApiData::CCountryCodeOfOrigin,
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

QHash<QString, QVariant> TModelVariantApiData::RowValues(const TShopifyVariant& AVariant)
{
    const auto flag = [](bool AValue) {
        return AValue ? 1 : 0;
    };
    // The stamps go in as the variant's values, with no conversion to local time. The prices go in
    // through Value().
    QHash<QString, QVariant> values {
        {QStringLiteral("sku"), AVariant.FSku},
        {QStringLiteral("title"), AVariant.FTitle},
        {QStringLiteral("barcode"), AVariant.FBarcode},
        {QStringLiteral("displayName"), AVariant.FDisplayName},
        {QStringLiteral("availableForSale"), flag(AVariant.FAvailableForSale)},
        {QStringLiteral("inventoryQuantity"), AVariant.FInventoryQuantity},
        {QStringLiteral("inventoryPolicy"), QString(AVariant.FInventoryPolicy)},
        {QStringLiteral("price"), AVariant.FPrice.Value()},
        {QStringLiteral("compareAtPrice"), AVariant.FCompareAtPrice.Value()},
        {QStringLiteral("taxable"), flag(AVariant.FTaxable)},
        {QStringLiteral("taxCode"), AVariant.FTaxCode},
        {QStringLiteral("weight"), AVariant.FWeight},
        {QStringLiteral("weightUnit"), AVariant.FWeightUnit},
        {QStringLiteral("createdAt"), AVariant.FCreatedAt},
        {QStringLiteral("updatedAt"), AVariant.FUpdatedAt},
        {QStringLiteral("position"), AVariant.FPosition},
    };
    // The inventory item's columns are written only when the answer holds the item; otherwise the
    // hash has none of them.
    if (const TShopifyInventoryItem* item = AVariant.FInventoryItem.get()) {
        values.insert(QStringLiteral("inventory_item_id"), QString(item->FID));
        values.insert(QStringLiteral("requiresShipping"), flag(item->FRequiresShipping));
        values.insert(QStringLiteral("tracked"), flag(item->FTracked));
        values.insert(TModelInventoryItemApiData::CCountryCodeOfOrigin, item->FCountryCodeOfOrigin);
        values.insert(QStringLiteral("provinceCodeOfOrigin"), item->FProvinceCodeOfOrigin);
        values.insert(QStringLiteral("harmonizedSystemCode"), item->FHarmonizedSystemCode);
        // The unit cost is written as its amount only; its currency is selected but not kept.
        if (item->FUnitCost)
            values.insert(QStringLiteral("unitCost"), item->FUnitCost->FAmount.Value());
    }
    return values;
}

int TModelVariantApiData::DoUpdate(const TEntityBase* AEntity)
{
    // A missing entity gives an empty id, so both a null entity and an empty id return 0 before
    // the entity is read.
    const TShopifyID id = AEntity ? EntityID(*AEntity) : TShopifyID();
    if (id.IsEmpty())
        return 0;
    // The display name names both mutations. When it is empty the title is used instead, so
    // displayName "" and title "Red" give the subject variant "Red".
    const QString name = AEntity->GetValueAsString(QStringLiteral("displayName"));
    const QString subject
        = QStringLiteral("variant \"%1\"")
              .arg(name.isEmpty() ? AEntity->GetValueAsString(QStringLiteral("title")) : name);
    TShopifyProductVariantInput input;
    input.LoadData(*AEntity);
    TJsonValue inputJson = InputJson(input);
    // The country is removed from the variant's edited fields because the item mutation below
    // records it for the same row.
    QStringList variantFields = ChangedFieldNames();
    variantFields.removeAll(TModelInventoryItemApiData::CCountryCodeOfOrigin);
    int queued = 0;
    // A changed country alone goes to the inventory item only.
    if (!ChangesNothing(inputJson)) {
        TJsonValue variables = TJsonValue::Object();
        variables.Add(QStringLiteral("input"), std::move(inputJson));
        // Unlike the product model, this reader needs only a variant with an id; its stamps are
        // not checked.
        const TRowMutation row {
            id, EditedFields(variantFields),
            [](TShopifyPayload& APayload) -> std::optional<TRowChanges::TAnswer> {
                const auto* answer
                    = dynamic_cast<const TShopifyProductVariantUpdatePayload*>(&APayload);
                if (!answer || !answer->FProductVariant || answer->FProductVariant->FID.IsEmpty())
                    return std::nullopt;
                return TRowChanges::TAnswer {RowValues(*answer->FProductVariant), true};
            }};
        if (QueueMutation(row, CMutationName, id, GetDocument(), variables.ToJsonString(), subject))
            ++queued;
    }

    // FindModifiedField sets country only when that field was modified; this part of DoUpdate runs
    // independently of whether the variant mutation was queued.
    TEntityField* country = nullptr;
    if (AEntity->FindModifiedField(TModelInventoryItemApiData::CCountryCodeOfOrigin, country)) {
        // A temporary entity of the inventory items table carries only the item's id and the new
        // country, which is what GetVariables reads.
        TEntityBase item(Ttn::InventoryItems);
        // A row without inventory_item_id leaves the item's id empty, and the check below then
        // queues nothing for the country.
        if (const TEntityField* itemId = AEntity->FieldValue(QStringLiteral("inventory_item_id")))
            item.CopyField(Tfn::Id, *itemId);
        item.CopyField(TModelInventoryItemApiData::CCountryCodeOfOrigin, *country);
        // Queued here, so that it counts among this model's mutations on
        // their way: a read of the variant holds the item's country too. It
        // belongs to the variant row: the country is one of the row's fields,
        // and the store's answer holds no other.
        if (!EntityID(item).IsEmpty()
            && QueueMutation({id, EditedFields({TModelInventoryItemApiData::CCountryCodeOfOrigin}),
                              TModelInventoryItemApiData::ReadAnswer(false)},
                             TModelInventoryItemApiData::CMutationName, EntityID(item),
                             TModelInventoryItemApiData::GetDocument(),
                             TModelInventoryItemApiData::GetVariables(item), subject))
            ++queued;
    }
    // 0 when nothing was queued, 1 for either mutation alone, 2 when both went.
    return queued;
}
