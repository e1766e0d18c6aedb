/*
 * Gives the cached-detail base the hooks for an item's levels, and adds quantity adjustments on
 * top. AdjustAvailable finds the shown level of a location through LevelOf, builds a description
 * from the variant and location names, marks the cached quantity as adjusting, and hands the delta
 * and current quantity to the mutation model. The mutation model's end callback leads to
 * AdjustmentEnded. AdjustmentEnded keeps a taken quantity in FAnswered, or reloads a level that
 * was not taken. FAnswered is cleared when a store read starts, and PopulateData prefers its
 * entries over what that read returns.
 */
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
#include "Shopify.Model.CacheData.Variant.h"

namespace {

// Passed as "first" in BuildQuery, so one query returns at most this many levels.
constexpr int FirstLevels = 100;

// Shared by the lookups and PopulateData so that both address the same columns.
const QString LevelIDField = QStringLiteral("id");
const QString LevelLocationField = QStringLiteral("location_id");
const QString LevelAvailableField = QStringLiteral("available");

} // namespace

// Five EnterField calls (inventoryItem, inventoryLevels, edges, node, location) are closed by the
// five ExitField calls in reverse order; adding a level field means placing it before the matching
// exit.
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

void TViewModelInventoryLevels::AfterConstruction()
{
    TViewModelCachedDetail::AfterConstruction();
    // The callback gets the level id, not the location, and whether the store took the change.
    GetApiMutation().SetOnEnd(
        [this](const TShopifyID& ALevelID, bool ATaken) { AdjustmentEnded(ALevelID, ATaken); });
}

// Example: for variant "Red" at location "Main" the description is: the quantity of variant "Red"
// at "Main". With neither name found it is just "the quantity". The current available value is
// passed as it is, null included.
bool TViewModelInventoryLevels::AdjustAvailable(const QString& ALocationID, int ADelta)
{
    const QString levelID = LevelOf(ALocationID);
    if (levelID.isEmpty() || IsRowChangeOnItsWay(levelID))
        return false;
    const TFDMemTable& levels = GetViewData();
    const QVariant available = levels.Lookup(LevelIDField, levelID, LevelAvailableField);
    const QString location
        = levels.Lookup(LevelIDField, levelID, QStringLiteral("location_name")).toString();
    // Without a cache connection, no variant name is looked up and no adjusting mark is written,
    // but the adjustment is still queued.
    const std::shared_ptr<IDataConnection> cache = GetCacheData().GetDataConnection();
    const QString variant
        = cache ? TModelCacheDataVariants::NameOfItem(*cache, GetInventoryID()) : QString();
    QString subject = variant.isEmpty()
        ? QStringLiteral("the quantity")
        : QStringLiteral("the quantity of variant \"%1\"").arg(variant);
    if (!location.isEmpty())
        subject += QStringLiteral(" at \"%1\"").arg(location);
    // Until the store answers, the cache of the store the adjustment goes to
    // does not know the quantity: should the answer never reach it, the level
    // is read again rather than shown as it was.
    if (cache)
        static_cast<const TModelCacheDataInventoryLevel&>(GetCacheData())
            .WriteAdjusting(*cache, levelID);
    // Queuing may wait for room, running main-thread calls meanwhile.
    return static_cast<TModelInventoryLevelsApiData&>(GetApiMutation())
        .Adjust(levelID, ADelta, available, subject);
}

bool TViewModelInventoryLevels::IsAdjusting(const QString& ALocationID) const
{
    const QString levelID = LevelOf(ALocationID);
    return !levelID.isEmpty() && IsRowChangeOnItsWay(levelID);
}

// Empty for a blank location, for a closed view table, or when the lookup yields null or empty;
// callers treat empty as "no level shown".
QString TViewModelInventoryLevels::LevelOf(const QString& ALocationID) const
{
    const TFDMemTable& levels = GetViewData();
    if (ALocationID.isEmpty() || !levels.Active())
        return QString();
    const QVariant levelID = levels.Lookup(LevelLocationField, ALocationID, LevelIDField);
    return VarIsNull(levelID) || VarIsEmpty(levelID) ? QString() : levelID.toString();
}

// Nothing happens while the view table is closed, so neither FAnswered nor a reload follows an
// adjustment that ends then.
void TViewModelInventoryLevels::AdjustmentEnded(const QString& ALevelID, bool ATaken)
{
    const TFDMemTable& levels = GetViewData();
    if (!levels.Active())
        return;
    // Example: available 5, delta +3, store answers 8. The view already shows 8, so FAnswered
    // takes 8, and a read sent earlier that returns 5 is written as 8 by PopulateData.
    const QVariant available = levels.Lookup(LevelIDField, ALevelID, LevelAvailableField);
    if (ATaken) {
        // The level shows the quantity the store answered (TRowChanges): a
        // read of the levels that was on its way finds the one of before.
        if (!VarIsNull(available) && !VarIsEmpty(available))
            FAnswered.insert(ALevelID, available.toInt());
        return;
    }
    // The store may or may not have applied the adjustment: a level shown
    // is read again, as a level marked stale is, shown meanwhile as the cache
    // holds it.
    const QVariant shown = levels.Lookup(LevelIDField, ALevelID, LevelIDField);
    if (!VarIsNull(shown) && !VarIsEmpty(shown))
        Refresh({{TModelArgNames::InventoryID, QString(GetInventoryID())}});
}

// Level and location ids are allowed 128 characters, while the item id and the location name are
// allowed 64.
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

void TViewModelInventoryLevels::RowSettled(const QString& /*AID*/)
{
    SendMessage(TViewModelMessages::CViewDataChanged);
}

// Edges or nodes that are null are skipped. When the answer has no inventoryLevels at all, the
// lambda appends no rows.
void TViewModelInventoryLevels::PopulateData(const TShopifyID& AInventoryID,
                                             const TShopifyInventoryItem& AItem)
{
    const auto appendLevels = [this, &AItem, &AInventoryID](TDataSet& ARows) {
        if (!AItem.FInventoryLevels)
            return;
        // Both location fields are fetched once outside the loop and are then set or cleared on
        // each row.
        TField& locationID = ARows.FieldByName(LevelLocationField);
        TField& locationName = ARows.FieldByName(QStringLiteral("location_name"));
        for (const auto& edge : AItem.FInventoryLevels->Edges()) {
            const TShopifyInventoryLevel* level = edge ? edge->FNode.get() : nullptr;
            if (!level)
                continue;
            // A level already present in ARows is edited instead of appended, so a level id
            // appears only once.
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
