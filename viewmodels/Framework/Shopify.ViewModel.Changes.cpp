/*
 * Keeps the edited row of the view table in step with an entity copy, so that Save can tell which
 * fields the user changed. AfterConstruction wires the table's BeforeEdit, AfterEdit and
 * AfterScroll events and the TMessageRowSettled subscription; the destructor detaches them before
 * closing the table. Save and Cancel run under FPostChange, and FEntityBeforeEdit lives only
 * across ApplyChanges. Values from elsewhere go through ShowRowValues. A row not being edited is
 * rewritten through a fresh view table. In the row being edited, both the field and the baseline
 * in FActiveEntity are updated.
 */
#include "Shopify.ViewModel.Changes.h"

#include "Qz.DB.h"
#include "Qz.Data.Query.h"
#include "Qz.Logs.h"
#include "Qz.SysUtils.h"
#include "Qz.Threading.h"
#include "Qz.Variants.h"
#include "Shopify.Constants.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.Model.API.h"
#include "Shopify.Model.CacheData.h"

#include <QtCore/QScopeGuard>

#include <exception>
#include <optional>
#include <utility>

TViewModelChanges::~TViewModelChanges()
{
    // The lambdas capturing this are cleared before Close, so none of them runs on a
    // half-destroyed object.
    TMessageManager::DefaultManager().Unsubscribe<TMessageRowSettled>(FRowSettledSubscription);
    if (FViewData) {
        FViewData->BeforeEdit = nullptr;
        FViewData->AfterEdit = nullptr;
        FViewData->AfterScroll = nullptr;
        FViewData->Close();
    }
}

void TViewModelChanges::AfterConstruction()
{
    TViewModel::AfterConstruction();
    // Both come from virtuals, which reach the descendant only after construction; hence this
    // method rather than the constructor. The assert stops a factory that returned null.
    FActiveEntity = CreateActiveEntity();
    FViewData = CreateViewData();
    QzAssert(FActiveEntity && FViewData,
             ClassName() + QStringLiteral(" made no active entity or no view table"));

    // The failed-save flag and the baseline belonged to the row left behind, so both are dropped.
    FViewData->AfterScroll = [this](TDataSet&) {
        FEditNotSaved = false;
        ResetActiveEntity();
    };
    // The baseline is taken from the row before it enters edit. FShownInEdit is emptied, since
    // values shown into an earlier edit no longer apply.
    FViewData->BeforeEdit = [this](TDataSet& ADataSet) {
        FEditNotSaved = false;
        FActiveEntity->Clear();
        FActiveEntity->SetData(ADataSet);
        FShownInEdit.clear();
    };
    FViewData->AfterEdit = [this](TDataSet&) {
        SendMessage(TViewModelMessages::CEditBegan);
    };
    FRowSettledSubscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageRowSettled>(
            [this](const TMessageRowSettled& AMessage) { ShowSettled(AMessage); });
}

// Empty when there is no key field or no rows; otherwise the key of the current row.
QString TViewModelChanges::GetActiveID() const
{
    const QString keyField = ReadableKeyField();
    return keyField.isEmpty() ? QString() : FViewData->FieldByName(keyField).AsString();
}

TFDMemTable& TViewModelChanges::GetViewData() const
{
    return *FViewData;
}

bool TViewModelChanges::HasChanges() const
{
    // True while the table's state counts as editing, or while a descendant reports other pending
    // changes.
    return TDataSetStateHelper::IsEditing(FViewData->State()) || HasPendingChanges();
}

void TViewModelChanges::AutoProcessChanges()
{
    if (HasChanges())
        Save();
}

void TViewModelChanges::Save()
{
    // CanUpdate is false while a Save or Cancel already runs. The guard restores it on every exit,
    // an exception from ApplyChanges included.
    if (!FPostChange.CanUpdate())
        return;
    const TSkipChangeScope guard(FPostChange);
    const bool editing = TDataSetStateHelper::IsEditing(FViewData->State());
    if (editing)
        FViewData->Post();
    // The copy is taken before Assign so that EntityBeforeEdit can give ApplyChanges the replaced
    // values. forgetBefore drops it on every exit.
    FEntityBeforeEdit = std::make_unique<TEntityBase>(*FActiveEntity);
    const auto forgetBefore = qScopeGuard([this] { FEntityBeforeEdit.reset(); });
    if (editing || FEditNotSaved) {
        // Example: the baseline title is A, and the user typed B and posted. After Assign only
        // title is marked, so ApplyChanges sees IsModified.
        FActiveEntity->Assign(*FViewData);
        // Until it is handed over: a save that fails leaves the edit to the next.
        FEditNotSaved = true;
    } else {
        // Nothing typed: what the row holds came from elsewhere (the store's
        // answer, values given back), and none of it is a change to send.
        FActiveEntity->Clear();
        if (FViewData->Active() && !FViewData->IsEmpty())
            FActiveEntity->SetData(*FViewData);
    }
    // If this throws, FEditNotSaved stays true. The next Save then takes the Assign branch again,
    // even with no edit open, and resends the edit.
    ApplyChanges(*FActiveEntity);
    FEditNotSaved = false;
    FActiveEntity->SetIsModified(false);
    SendMessage(TViewModelMessages::CChangesDone);
}

void TViewModelChanges::Cancel()
{
    if (!FPostChange.CanUpdate())
        return;
    const TSkipChangeScope guard(FPostChange);
    DoCancel();
    SendMessage(TViewModelMessages::CChangesDone);
}

QList<TShopifyID> TViewModelChanges::GetKeyValues() const
{
    const QString keyField = ReadableKeyField();
    if (keyField.isEmpty())
        return {};
    // Rows are read by index, so the cursor stays put. Each non-null key text becomes a
    // TShopifyID.
    const QStringList values = GetFieldValues(*FViewData, keyField);
    return QList<TShopifyID>(values.cbegin(), values.cend());
}

QStringList TViewModelChanges::GetFieldValues(const TDataSet& ADataSet, const QString& AFieldName)
{
    // The field lookup comes before the Active check, so a closed dataset still rejects a wrong
    // name. An inactive dataset then gives an empty list.
    const int field = ADataSet.FieldByName(AFieldName).Index();
    QStringList values;
    if (!ADataSet.Active())
        return values;
    values.reserve(ADataSet.RecordCount());
    for (int row = 0; row < ADataSet.RecordCount(); ++row) {
        const QVariant& value = ADataSet.RecordValue(row, field);
        // Null and empty variants are skipped, so the list can be shorter than RecordCount.
        if (!VarIsNull(value) && !VarIsEmpty(value))
            values.append(TField::ValueToText(value));
    }
    return values;
}

std::unique_ptr<TEntityBase> TViewModelChanges::CreateActiveEntity() const
{
    return std::make_unique<TEntityBase>();
}

void TViewModelChanges::ResetActiveEntity()
{
    FActiveEntity->Clear();
}

bool TViewModelChanges::HasPendingChanges() const
{
    return false;
}

void TViewModelChanges::DoCancel()
{
    // Only the Edit state counts here, not an insert. RecNo is 1-based, hence the -1, and it is
    // read before Cancel.
    const bool editing = FViewData->State() == TDataSetState::Edit;
    const int row = FViewData->RecNo() - 1;
    // The std::exchange below writes the shown values back and empties FShownInEdit in one step.
    FViewData->Cancel();
    // What reached the row while it was edited went into the edit alone;
    // the row keeps it when the edit is dropped.
    if (editing && !FShownInEdit.isEmpty())
        FViewData->SetRecordValues(row, std::exchange(FShownInEdit, {}));
}

QString TViewModelChanges::GetKeyFieldName() const
{
    return Tfn::Id;
}

void TViewModelChanges::EmptyViewData()
{
    // The rows of before are freed on a worker: a page of long texts takes a
    // while to free, and the window need not wait for it.
    if (FViewData->Active() && !FViewData->IsEmpty()) {
        // TakeLoadedRecords moves the records out; the shared_ptr keeps them alive in the task.
        // Assigning an empty TLoadedRecords there frees them on the worker.
        auto rows = std::make_shared<TLoadedRecords>(FViewData->TakeLoadedRecords());
        TQzTask::RunTask([rows] { *rows = TLoadedRecords(); });
    }
    // Close then Open leaves the table active with no rows, whether or not the records were moved
    // out.
    FViewData->Close();
    FViewData->Open();
}

void TViewModelChanges::OpenViewDataAtFirst()
{
    if (!FViewData->Active())
        FViewData->Open();
    FViewData->First();
}

void TViewModelChanges::MoveCachedRowsToView(TModelCacheData& ACacheData)
{
    // With nothing cached, the view keeps its rows as they were.
    if (!ACacheData.HasData())
        return;
    EmptyViewData();
    TFDMemTable& viewData = GetViewData();
    viewData.BeginBatch();
    {
        // EndBatch runs even when MoveDataSetTo throws. ACacheData.Clear is then skipped, leaving
        // the cache filled.
        const auto endBatch = qScopeGuard([&viewData] { viewData.EndBatch(); });
        ACacheData.MoveDataSetTo(viewData);
    }
    ACacheData.Clear();
}

void TViewModelChanges::MoveReadRowsToView(const TModelCacheData& ACacheData, TFDQueryRead& ARead)
{
    // Unlike MoveCachedRowsToView, the view is emptied even when the read holds no rows.
    EmptyViewData();
    TFDMemTable& viewData = GetViewData();
    viewData.BeginBatch();
    const auto endBatch = qScopeGuard([&viewData] { viewData.EndBatch(); });
    ACacheData.MoveReadTo(ARead, viewData);
}

const TEntityBase& TViewModelChanges::EntityBeforeEdit() const
{
    // Outside Save, callers get a static empty entity rather than a null reference.
    static const TEntityBase none;
    return FEntityBeforeEdit ? *FEntityBeforeEdit : none;
}

void TViewModelChanges::QueueRowChange(const TEntityBase& AEntity, TModelApiMutation& AMutation)
{
    // AEntity gives the marked fields; the second pointer gives the values they replace.
    AMutation.Update(&AEntity, &EntityBeforeEdit());
}

bool TViewModelChanges::IsRowChangeOnItsWay(const QString& AID) const
{
    const TModelCacheData* cache = GetRowChangesCache();
    // False when the descendant names no cache. Otherwise RowChanges is asked about this cache's
    // update table in the current store.
    return cache && RowChanges().IsPending(TStoreCache::Current(), cache->UpdateTable(), AID);
}

TModelCacheData* TViewModelChanges::GetRowChangesCache() const
{
    return nullptr;
}

void TViewModelChanges::ShowSettled(const TMessageRowSettled& AMessage)
{
    const TModelCacheData* cache = GetRowChangesCache();
    // Only a message for this view's update table, the store file in use and a row the view holds
    // goes on.
    if (!cache || AMessage.Table != cache->UpdateTable()
        || AMessage.CacheFile != TStoreCache::Current().FileName() || ViewRowOf(AMessage.ID) < 0)
        return;
    // Errors from either step are logged and do not leave the message handler.
    try {
        ShowRowValues(AMessage.ID, AMessage.Values);
        RowSettled(AMessage.ID);
    } catch (const std::exception& E) {
        Log::Exception(E, ClassName() + QStringLiteral(".RowSettled"));
    }
}

void TViewModelChanges::RowSettled(const QString& /*AID*/) { }

void TViewModelChanges::ShowRowValues(const QString& AID, const QHash<QString, QVariant>& AValues)
{
    QList<TRowValue> values;
    values.reserve(AValues.size());
    // Each value gets no OnlyIf, so it applies whatever the row holds. Hash order is harmless,
    // since each value names its own field.
    for (auto value = AValues.cbegin(); value != AValues.cend(); ++value)
        values.append({value.key(), value.value(), std::nullopt});
    ShowRowValues(AID, values);
}

void TViewModelChanges::ShowRowValues(const QString& AID, const QList<TRowValue>& AValues)
{
    const int row = ViewRowOf(AID);
    if (row < 0)
        return;
    // RecNo is 1-based, so row + 1 == RecNo means AID is the current row. Any other row, or the
    // current row outside edit, is rewritten directly.
    if (row + 1 != FViewData->RecNo() || !TDataSetStateHelper::IsEditing(FViewData->State())) {
        // Written into a copy of the row, which converts each value to its
        // field's type and keeps the conditions.
        const std::unique_ptr<TFDMemTable> copy = CreateViewData();
        copy->Open();
        copy->Append();
        // The copy starts as the stored row, so WriteValues can test OnlyIf conditions against the
        // current values.
        for (int field = 0; field < FViewData->FieldCount(); ++field)
            copy->Field(field).SetValue(FViewData->RecordValue(row, field));
        TRowChanges::WriteValues(*copy, AValues);
        copy->Post();
        // Only fields whose converted value differs are written back. An answer equal to the row
        // changes nothing.
        QHash<int, QVariant> changed;
        for (int field = 0; field < copy->FieldCount(); ++field) {
            const QVariant& value = copy->Field(field).Value();
            if (!VarIsSame(value, FViewData->RecordValue(row, field)))
                changed.insert(field, value);
        }
        if (!changed.isEmpty())
            FViewData->SetRecordValues(row, changed);
        return;
    }
    // Each value as its field holds it, read through a row of a table of the
    // view's fields: the field being edited is not touched for it.
    const std::unique_ptr<TFDMemTable> converter = CreateViewData();
    converter->Open();
    converter->Append();
    for (const TRowValue& value : AValues) {
        // A field the table lacks gives null and is skipped, as is a field the baseline does not
        // hold.
        TField* field = FViewData->FindField(value.Field);
        TEntityField* before = field ? FActiveEntity->FieldValue(field->FieldName()) : nullptr;
        // OnlyIf is tested against the baseline, not the edit buffer, so the user's typing does
        // not decide whether a value applies.
        if (!before || (value.OnlyIf && !TRowChanges::Holds(before->Value(), *value.OnlyIf)))
            continue;
        TField& converted = converter->Field(field->Index());
        converted.SetValue(value.Value);
        const QVariant shown = converted.Value();
        // A field the user has changed keeps the typing.
        if (VarIsSame(field->Value(), before->Value()))
            field->SetValue(shown);
        // The baseline always takes the value. A later Save then sees the field as unchanged
        // unless the user typed over it, and Cancel can restore it from FShownInEdit.
        before->SetFieldValue(shown);
        FShownInEdit.insert(field->Index(), shown);
    }
    // The converter row is never posted; it served only to convert values.
    converter->Cancel();
}

void TViewModelChanges::DropViewRow(const QString& AID)
{
    const int row = ViewRowOf(AID);
    // The row being edited is kept, so the user's typing is not lost.
    if (row < 0
        || (row + 1 == FViewData->RecNo() && TDataSetStateHelper::IsEditing(FViewData->State())))
        return;
    FViewData->DropRecord(row);
}

int TViewModelChanges::ViewRowOf(const QString& AID) const
{
    const QString keyField = ReadableKeyField();
    if (keyField.isEmpty() || AID.isEmpty())
        return -1;
    const int key = FViewData->FieldByName(keyField).Index();
    // A linear scan comparing key texts; the first match wins.
    for (int row = 0; row < FViewData->RecordCount(); ++row) {
        if (TField::ValueToText(FViewData->RecordValue(row, key)) == AID)
            return row;
    }
    return -1;
}

QString TViewModelChanges::ReadableKeyField() const
{
    // The name is trimmed, so a key name of only spaces counts as none.
    const QString keyField = TQzStringHelper::Trim(GetKeyFieldName());
    if (keyField.isEmpty() || !FViewData->Active() || FViewData->IsEmpty())
        return QString();
    return keyField;
}
