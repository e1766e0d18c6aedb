#include "Shopify.ViewModel.InventoryLevels.h"

#include "Qz.DB.h"
#include "Qz.GraphQL.h"
#include "Qz.Logs.h"
#include "Qz.Variants.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.API.Types.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.Model.API.Inventory.h"
#include "Shopify.Model.API.InventoryLevels.h"
#include "Shopify.Model.CacheData.InventoryLevels.h"
#include "Shopify.Mutations.h"

#include <exception>

namespace {

constexpr int FirstLevels = 100;

const QString LevelIDField = QStringLiteral("id");
const QString LevelLocationField = QStringLiteral("location_id");
const QString LevelAvailableField = QStringLiteral("available");

// The available quantity the store answered for the level ALevelID; none when
// the answer carries no such level or objects to the adjustment.
std::optional<int> AnsweredAvailable(TShopifyPayload& APayload, const QString& ALevelID)
{
    const auto* payload = dynamic_cast<const TShopifyInventoryAdjustQuantityPayload*>(&APayload);
    if (!payload || payload->HasUserErrors() || !payload->FInventoryLevel
        || payload->FInventoryLevel->FID != ALevelID)
        return std::nullopt;
    return payload->FInventoryLevel->FAvailable;
}

// What the cache of the store that answered keeps of an adjustment: the
// quantity the store confirmed, or, without one, none of the item's levels.
void StoreAnswer(IDataConnection& ACache, const QString& ALevelID, const TShopifyID& AInventoryID,
                 std::optional<int> AAvailable)
{
    try {
        if (AAvailable)
            TModelCacheDataInventoryLevel::StoreAvailable(ACache, ALevelID, *AAvailable);
        else
            TModelCacheDataInventoryLevel::DropLevels(ACache, AInventoryID);
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TViewModelInventoryLevels.StoreAnswer"));
    }
}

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

bool TViewModelInventoryLevels::AdjustAvailable(const QString& ALocationID, int ADelta)
{
    const QString levelID = LevelOf(ALocationID);
    if (levelID.isEmpty() || FAdjusting.contains(levelID))
        return false;
    const TShopifyID inventoryID = GetInventoryID();
    const std::weak_ptr<char> alive = FAlive;
    // The mutation goes to the store in use now; its answer belongs to that
    // store's cache, whichever store is in use when it comes.
    const TStoreCache cache = TStoreCache::Current();
    FAdjusting.insert(levelID);
    // Queuing may wait for room, running main-thread calls meanwhile.
    const bool queued = TModelApiMutation::Queue(
        TInventoryMutations::CAdjustQuantity, levelID,
        TInventoryMutations::AdjustQuantityDocument(),
        TInventoryMutations::AdjustQuantityVariables(ADelta, levelID),
        [this, alive, levelID, inventoryID, cache](TShopifyMutation&, TShopifyPayload& APayload) {
            const std::optional<int> available = AnsweredAvailable(APayload, levelID);
            const std::shared_ptr<IDataConnection> connection
                = cache.Writable(QStringLiteral("TViewModelInventoryLevels.AdjustAvailable"));
            if (!alive.expired())
                AdjustmentAnswered(levelID, inventoryID, available, connection.get());
            else if (connection)
                StoreAnswer(*connection, levelID, inventoryID, available);
        });
    if (!queued && !alive.expired())
        FAdjusting.remove(levelID);
    return queued;
}

bool TViewModelInventoryLevels::IsAdjusting(const QString& ALocationID) const
{
    const QString levelID = LevelOf(ALocationID);
    return !levelID.isEmpty() && FAdjusting.contains(levelID);
}

QString TViewModelInventoryLevels::LevelOf(const QString& ALocationID) const
{
    const TFDMemTable& levels = GetViewData();
    if (ALocationID.isEmpty() || !levels.Active())
        return QString();
    const QVariant levelID = levels.Lookup(LevelLocationField, ALocationID, LevelIDField);
    return VarIsNull(levelID) || VarIsEmpty(levelID) ? QString() : levelID.toString();
}

void TViewModelInventoryLevels::AdjustmentAnswered(const QString& ALevelID,
                                                   const TShopifyID& AInventoryID,
                                                   std::optional<int> AAvailable,
                                                   IDataConnection* ACache)
{
    FAdjusting.remove(ALevelID);
    if (!ACache)
        return;
    const bool shown = GetInventoryID() == AInventoryID;
    if (!AAvailable) {
        StoreAnswer(*ACache, ALevelID, AInventoryID, AAvailable);
        if (shown)
            Refresh({{TModelArgNames::InventoryID, QString(AInventoryID)},
                     TModelParamsHelper::ReloadData(true)});
        return;
    }
    FAnswered.insert(ALevelID, *AAvailable);
    TFDMemTable& levels = GetViewData();
    if (!shown || !levels.Active() || !levels.Locate(LevelIDField, ALevelID)) {
        StoreAnswer(*ACache, ALevelID, AInventoryID, AAvailable);
        return;
    }
    // Saved as an edit of the level: the cache, which held the same quantity
    // as the row, takes the answered one with it.
    levels.Edit();
    levels.FieldByName(LevelAvailableField).SetValue(*AAvailable);
    Save();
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
    FAnswered.clear();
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
    const auto appendLevels = [this, &AItem, &AInventoryID](TDataSet& ARows) {
        if (!AItem.FInventoryLevels)
            return;
        TField& locationID = ARows.FieldByName(LevelLocationField);
        TField& locationName = ARows.FieldByName(QStringLiteral("location_name"));
        for (const auto& edge : AItem.FInventoryLevels->Edges()) {
            const TShopifyInventoryLevel* level = edge ? edge->FNode.get() : nullptr;
            if (!level)
                continue;
            if (ARows.Locate(LevelIDField, QString(level->FID)))
                ARows.Edit();
            else
                ARows.Append();
            ARows.FieldByName(QStringLiteral("inventory_item_id")).SetValue(QString(AInventoryID));
            ARows.FieldByName(LevelIDField).SetValue(QString(level->FID));
            // An adjustment answered after these levels were asked for is
            // newer than what they found.
            ARows.FieldByName(LevelAvailableField)
                .SetValue(FAnswered.value(level->FID, level->FAvailable));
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
