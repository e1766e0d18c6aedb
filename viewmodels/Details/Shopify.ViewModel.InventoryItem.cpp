/*
 * Supplies the hooks through which TViewModelCachedDetail shows one inventory item: the view
 * table's fields, the cache and mutation models, the argument names and the store query.
 * StartStoreQuery sends BuildQuery's document through RunStoreQuery, which hands the answer's
 * "inventoryItem" node to PopulateData. PopulateData writes the single row through
 * ReplaceCachedRows and shows it by copying the cache into the view.
 */
#include "Shopify.ViewModel.InventoryItem.h"

#include "Qz.DB.h"
#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.Model.API.InventoryItem.h"
#include "Shopify.Model.CacheData.InventoryItem.h"
#include "Shopify.ViewModel.Variants.h"

// Only id and countryCodeOfOrigin are selected, which are the two values PopulateData reads back
// from the answer.
QString TViewModelInventoryItem::BuildQuery(const TShopifyID& AID)
{
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("inventoryItem"))
        .AddArgument(QStringLiteral("id"), QString(AID))
        .AddField({QStringLiteral("id"), QStringLiteral("countryCodeOfOrigin")})
        .ExitField()
        .ToString();
}

std::unique_ptr<TEntityBase> TViewModelInventoryItem::CreateActiveEntity() const
{
    return std::make_unique<TEntityInventoryItem>();
}

std::unique_ptr<TFDMemTable> TViewModelInventoryItem::CreateViewData() const
{
    auto table = std::make_unique<TFDMemTable>();
    // id and variant_id are limited to 64 characters, while countryCodeOfOrigin is given no size.
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("id"), TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("variant_id"), TFieldType::WideString,
                                   64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("countryCodeOfOrigin"),
                                   TFieldType::WideString);
    // The rest of a variant row, left null.
    TViewModelVariants::AddVariantFields(*table);
    return table;
}

std::unique_ptr<TModelCacheData> TViewModelInventoryItem::CreateCacheData() const
{
    return std::make_unique<TModelCacheDataInventoryItem>();
}

std::unique_ptr<TModelApiMutation> TViewModelInventoryItem::CreateApiMutation() const
{
    return std::make_unique<TModelInventoryItemApiData>();
}

QString TViewModelInventoryItem::GetRecordArgName() const
{
    return TModelArgNames::InventoryID;
}

QString TViewModelInventoryItem::GetCacheArgName() const
{
    return TModelArgNames::ID;
}

void TViewModelInventoryItem::StartStoreQuery(const TShopifyID& ARecordID)
{
    RunStoreQuery<TShopifyInventoryItem>(
        BuildQuery(ARecordID), QStringLiteral("inventoryItem"),
        [this](const TShopifyID&, const TShopifyInventoryItem& AItem) { PopulateData(AItem); });
}

QString TViewModelInventoryItem::GetDroppedAnswerLog() const
{
    return QStringLiteral("TViewModelChild.PopulateData: ");
}

void TViewModelInventoryItem::PopulateData(const TShopifyInventoryItem& AItem)
{
    // Appends exactly one row per answer. variant_id is written explicitly because the query asks
    // nothing about the variant, so the answer never carries one.
    const auto appendItem = [&AItem](TDataSet& ARows) {
        ARows.Append();
        ARows.FieldByName(QStringLiteral("variant_id")).SetValue(QString());
        ARows.FieldByName(QStringLiteral("id")).SetValue(QString(AItem.FID));
        ARows.FieldByName(QStringLiteral("countryCodeOfOrigin"))
            .SetValue(AItem.FCountryCodeOfOrigin);
        ARows.Post();
    };
    // The view is refreshed from the cache only when ReplaceCachedRows reports success; on false
    // the view keeps what it showed.
    if (ReplaceCachedRows(appendItem))
        CopyCacheToView();
}
