#include "Shopify.ViewModel.InventoryItem.h"

#include "Qz.DB.h"
#include "Qz.GraphQL.h"
#include "Qz.Logs.h"
#include "Shopify.API.Types.h"
#include "Shopify.Model.API.InventoryItem.h"
#include "Shopify.Model.CacheData.InventoryItem.h"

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
    const auto add = [&table](const char* AName, TFieldType AType, int ASize = 0) {
        TQzDataSetHelper::HCreateField(*table, QString::fromLatin1(AName), AType, ASize);
    };
    add("id", TFieldType::WideString, 64);
    add("variant_id", TFieldType::WideString, 64);
    add("countryCodeOfOrigin", TFieldType::WideString);
    add("sku", TFieldType::WideString, 64);
    add("title", TFieldType::WideString, 255);
    add("barcode", TFieldType::WideString);
    add("displayName", TFieldType::WideString, 255);
    add("availableForSale", TFieldType::Integer);
    add("inventoryQuantity", TFieldType::Integer);
    add("inventoryPolicy", TFieldType::WideString, 32);
    add("inventory_item_id", TFieldType::WideString, 64);
    add("requiresShipping", TFieldType::Boolean);
    add("tracked", TFieldType::Boolean);
    add("provinceCodeOfOrigin", TFieldType::WideString);
    add("harmonizedSystemCode", TFieldType::WideString);
    add("unitCost", TFieldType::Float);
    add("price", TFieldType::Float);
    add("compareAtPrice", TFieldType::Float);
    add("taxable", TFieldType::Boolean);
    add("taxCode", TFieldType::WideString);
    add("weight", TFieldType::Float);
    add("weightUnit", TFieldType::WideString);
    add("createdAt", TFieldType::DateTime);
    add("updatedAt", TFieldType::DateTime);
    add("position", TFieldType::Integer);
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
        [this](const TShopifyID& AID, const TShopifyInventoryItem& AItem) {
            PopulateData(AID, AItem);
        });
}

void TViewModelInventoryItem::PopulateData(const TShopifyID& AID,
                                           const TShopifyInventoryItem& AItem)
{
    if (AID != GetID()) {
        Log::d(QStringLiteral("TViewModelChild.PopulateData: ") + AID);
        return;
    }
    if (!GetCacheData().GetCachedData().Active())
        return;
    ReplaceCachedRows([&AItem](TDataSet& ARows) {
        ARows.Append();
        ARows.FieldByName(QStringLiteral("variant_id")).SetValue(QString());
        ARows.FieldByName(QStringLiteral("id")).SetValue(QString(AItem.FID));
        ARows.FieldByName(QStringLiteral("countryCodeOfOrigin"))
            .SetValue(AItem.FCountryCodeOfOrigin);
        ARows.Post();
    });
    CopyCacheToView();
}
