#include "Shopify.Model.RowChanges.h"

#include "Qz.DB.h"
#include "Qz.Logs.h"
#include "Qz.Variants.h"
#include "Shopify.Model.CacheData.h"

#include <algorithm>
#include <exception>
#include <utility>

TRowChanges& TRowChanges::Instance()
{
    static TRowChanges changes;
    return changes;
}

TRowChanges::TChangeID TRowChanges::Begin(const TStoreCache& ACache,
                                          std::shared_ptr<const TModelCacheData> AModel,
                                          const QString& AID, QHash<QString, TFieldChange> AFields)
{
    TChange change;
    change.ID = ++FLastID;
    change.Cache = ACache;
    change.Table = AModel ? AModel->UpdateTable() : QString();
    change.Model = std::move(AModel);
    change.Row = AID;
    change.Fields = std::move(AFields);
    FChanges.push_back(std::move(change));
    return FLastID;
}

void TRowChanges::Settle(TChangeID AChange, bool ATaken, const std::optional<TAnswer>& AAnswer)
{
    const auto found
        = std::find_if(FChanges.begin(), FChanges.end(),
                       [AChange](const TChange& AItem) { return AItem.ID == AChange; });
    if (found == FChanges.end())
        return;
    const TChange change = std::move(*found);
    FChanges.erase(found);
    bool clear = false;
    const QList<TRowValue> values = SettledValues(change, ATaken, AAnswer, clear);
    WriteSettled(change, values, clear);
}

bool TRowChanges::IsPending(const TStoreCache& ACache, const QString& ATable,
                            const QString& AID) const
{
    return std::any_of(FChanges.cbegin(), FChanges.cend(),
                       [&](const TChange& AChange) { return AChange.IsOf(ACache, ATable, AID); });
}

QList<TRowValue> TRowChanges::SettledValues(const TChange& AChange, bool ATaken,
                                            const std::optional<TAnswer>& AAnswer, bool& AClear)
{
    const QString mark = AChange.Model ? AChange.Model->StaleField() : QString();
    // Settled changes are gone from the list: what is left of the row is later.
    const bool later = IsPending(AChange.Cache, AChange.Table, AChange.Row);
    QList<TRowValue> values;
    if (ATaken) {
        if (AAnswer) {
            for (auto value = AAnswer->Values.cbegin(); value != AAnswer->Values.cend(); ++value) {
                // The stamp in the row is its mark: it stays gone while a
                // change is on its way.
                if (later && value.key() == mark)
                    continue;
                // The store holds the answered value from now on: it is what
                // a later change of the field replaces.
                if (TFieldChange* next = LaterChange(AChange, value.key())) {
                    next->Before = value.value();
                    continue;
                }
                values.append({value.key(), value.value(), std::nullopt});
            }
        }
        AClear = AAnswer && AAnswer->Whole && !later;
    } else {
        for (auto field = AChange.Fields.cbegin(); field != AChange.Fields.cend(); ++field) {
            // The store never held what this change wrote: a later change
            // that replaced it replaces the value before it.
            if (TFieldChange* next = LaterChange(AChange, field.key());
                next && Holds(next->Before, field->Written))
                next->Before = field->Before;
            values.append({field.key(), field->Before, field->Written});
        }
        AClear = false;
    }
    // The screens show a row whose mark stays as the cache has it.
    if (!mark.isEmpty() && !AClear)
        values.append({mark, VarNull(), std::nullopt});
    return values;
}

TRowChanges::TFieldChange* TRowChanges::LaterChange(const TChange& AChange, const QString& AField)
{
    for (TChange& change : FChanges) {
        if (!change.IsOf(AChange.Cache, AChange.Table, AChange.Row))
            continue;
        if (const auto field = change.Fields.find(AField); field != change.Fields.end())
            return &*field;
    }
    return nullptr;
}

void TRowChanges::WriteSettled(const TChange& AChange, const QList<TRowValue>& AValues, bool AClear)
{
    if (!AChange.Model)
        return;
    // Answered after a store switch, the change belongs to the cache of the
    // store it went to, which keeps the row's mark until a read repairs it.
    const std::shared_ptr<IDataConnection> cache
        = AChange.Cache.Writable(QStringLiteral("TRowChanges.Settle"));
    if (!cache)
        return;
    try {
        const std::unique_ptr<TFDQuery> rows = AChange.Model->OpenRows(*cache, {AChange.Row});
        TDataTransaction transaction(*cache);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->Edit();
            WriteValues(*rows, AValues);
            rows->Post();
        }
        if (AClear)
            AChange.Model->ClearStale(*cache, {AChange.Row});
        transaction.Commit();
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TRowChanges.Settle"));
    }
    TMessageManager::DefaultManager().SendMessage(
        TMessageRowSettled(AChange.Cache.FileName(), AChange.Table, AChange.Row, AValues));
}

void TRowChanges::WriteValues(TDataSet& ARow, const QList<TRowValue>& AValues)
{
    for (const TRowValue& value : AValues) {
        TField* field = ARow.FindField(value.Field);
        if (!field || !field->CanModify())
            continue;
        if (value.OnlyIf && !Holds(field->Value(), *value.OnlyIf))
            continue;
        field->SetValue(value.Value);
    }
}

bool TRowChanges::Holds(const QVariant& AHeld, const QVariant& AValue)
{
    const auto blank = [](const QVariant& AItem) {
        return VarIsNull(AItem) || VarIsEmpty(AItem);
    };
    if (blank(AHeld) || blank(AValue))
        return blank(AHeld) && blank(AValue);
    return VarIsSame(AHeld, AValue);
}
