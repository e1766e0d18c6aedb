#include "Shopify.ViewModel.InventoryLevels.h"

#include "Qz.DB.h"
#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.Model.API.InventoryLevels.h"
#include "Shopify.Model.CacheData.InventoryLevels.h"

namespace {

constexpr int FirstLevels = 100;

} // namespace

QString TViewModelInventoryLevels::BuildQuery(const TShopifyID& AInventoryID)
{
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("inventoryItem"))
        .AddArgument(QStringLiteral("id"), QString(AInventoryID))
        .AddField(QStringLiteral("id"))
        .EnterField(QStringLiteral("inventoryLevels"))
        .AddArgument(QStringLiteral("first"), FirstLevels)
        .EnterField(QStringLiteral("edges"))
        .AddField(QStringLiteral("cursor"))
        .EnterField(QStringLiteral("node"))
        .AddField({QStringLiteral("id"), QStringLiteral("available"), QStringLiteral("incoming")})
        .EnterField(QStringLiteral("location"))
        .AddField({QStringLiteral("id"), QStringLiteral("name")})
        .ExitField()
        .ExitField()
        .ExitField()
        .ExitField()
        .ExitField()
        .ToString();
}

std::unique_ptr<TFDMemTable> TViewModelInventoryLevels::CreateViewData() const
{
    auto table = std::make_unique<TFDMemTable>();
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("id"), TFieldType::WideString, 128);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("inventory_item_id"),
                                   TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("location_id"), TFieldType::WideString,
                                   128);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("location_name"), TFieldType::WideString,
                                   64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("available"), TFieldType::Integer);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("incoming"), TFieldType::Integer);
    return table;
}

std::unique_ptr<TModelCacheData> TViewModelInventoryLevels::CreateCacheData() const
{
    return std::make_unique<TModelCacheDataInventoryLevel>();
}

std::unique_ptr<TModelApiMutation> TViewModelInventoryLevels::CreateApiMutation() const
{
    return std::make_unique<TModelInventoryLevelsApiData>();
}

QString TViewModelInventoryLevels::GetRecordArgName() const
{
    return TModelArgNames::InventoryID;
}

QString TViewModelInventoryLevels::GetCacheArgName() const
{
    return TModelArgNames::InventotyID;
}

void TViewModelInventoryLevels::StartStoreQuery(const TShopifyID& ARecordID)
{
    RunStoreQuery<TShopifyInventoryItem>(
        BuildQuery(ARecordID), QStringLiteral("inventoryItem"),
        [this](const TShopifyID& AInventoryID, const TShopifyInventoryItem& AItem) {
            PopulateData(AInventoryID, AItem);
        });
}

QString TViewModelInventoryLevels::GetDroppedAnswerLog() const
{
    return QStringLiteral("TViewModelInventoryLevels.PopulateData: ");
}

void TViewModelInventoryLevels::EndLoad()
{
    TViewModelCachedDetail::EndLoad();
    SendMessage(TViewModelMessages::CViewDataChanged);
}

void TViewModelInventoryLevels::PopulateData(const TShopifyID& AInventoryID,
                                             const TShopifyInventoryItem& AItem)
{
    const auto appendLevels = [&AItem, &AInventoryID](TDataSet& ARows) {
        if (!AItem.FInventoryLevels)
            return;
        const QString idField = QStringLiteral("id");
        TField& locationID = ARows.FieldByName(QStringLiteral("location_id"));
        TField& locationName = ARows.FieldByName(QStringLiteral("location_name"));
        for (const auto& edge : AItem.FInventoryLevels->Edges()) {
            const TShopifyInventoryLevel* level = edge ? edge->FNode.get() : nullptr;
            if (!level)
                continue;
            if (ARows.Locate(idField, QString(level->FID)))
                ARows.Edit();
            else
                ARows.Append();
            ARows.FieldByName(QStringLiteral("inventory_item_id")).SetValue(QString(AInventoryID));
            ARows.FieldByName(idField).SetValue(QString(level->FID));
            ARows.FieldByName(QStringLiteral("available")).SetValue(level->FAvailable);
            ARows.FieldByName(QStringLiteral("incoming")).SetValue(level->FIncoming);
            if (level->FLocation) {
                locationID.SetValue(QString(level->FLocation->FID));
                locationName.SetValue(level->FLocation->FName);
            } else {
                locationID.Clear();
                locationName.Clear();
            }
            ARows.Post();
        }
    };
    if (ReplaceCachedRows(appendLevels))
        CopyCacheToView();
}
