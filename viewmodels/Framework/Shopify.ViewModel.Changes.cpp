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
    FActiveEntity = CreateActiveEntity();
    FViewData = CreateViewData();
    QzAssert(FActiveEntity && FViewData,
             ClassName() + QStringLiteral(" made no active entity or no view table"));

    FViewData->AfterScroll = [this](TDataSet&) {
        ResetActiveEntity();
    };
    FViewData->BeforeEdit = [this](TDataSet& ADataSet) {
        FActiveEntity->Clear();
        FActiveEntity->SetData(ADataSet);
        FShownInEdit.clear();
    };
    FViewData->AfterEdit = [this](TDataSet&) {
        SendMessage(TViewModelMessages::CEditBegan);
    };
}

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
    return TDataSetStateHelper::IsEditing(FViewData->State()) || HasPendingChanges();
}

void TViewModelChanges::AutoProcessChanges()
{
    if (HasChanges())
        Save();
}

void TViewModelChanges::Save()
{
    if (!FPostChange.CanUpdate())
        return;
    const TSkipChangeScope guard(FPostChange);
    if (TDataSetStateHelper::IsEditing(FViewData->State()))
        FViewData->Post();
    FEntityBeforeEdit = std::make_unique<TEntityBase>(*FActiveEntity);
    const auto forgetBefore = qScopeGuard([this] { FEntityBeforeEdit.reset(); });
    FActiveEntity->Assign(*FViewData);
    ApplyChanges(*FActiveEntity);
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
    const QStringList values = GetFieldValues(*FViewData, keyField);
    return QList<TShopifyID>(values.cbegin(), values.cend());
}

QStringList TViewModelChanges::GetFieldValues(const TDataSet& ADataSet, const QString& AFieldName)
{
    const int field = ADataSet.FieldByName(AFieldName).Index();
    QStringList values;
    if (!ADataSet.Active())
        return values;
    values.reserve(ADataSet.RecordCount());
    for (int row = 0; row < ADataSet.RecordCount(); ++row) {
        const QVariant& value = ADataSet.RecordValue(row, field);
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
    const bool editing = FViewData->State() == TDataSetState::Edit;
    const int row = FViewData->RecNo() - 1;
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
        auto rows = std::make_shared<TLoadedRecords>(FViewData->TakeLoadedRecords());
        TQzTask::RunTask([rows] { *rows = TLoadedRecords(); });
    }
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
    if (!ACacheData.HasData())
        return;
    EmptyViewData();
    TFDMemTable& viewData = GetViewData();
    viewData.BeginBatch();
    {
        const auto endBatch = qScopeGuard([&viewData] { viewData.EndBatch(); });
        ACacheData.MoveDataSetTo(viewData);
    }
    ACacheData.Clear();
}

void TViewModelChanges::MoveReadRowsToView(const TModelCacheData& ACacheData, TFDQueryRead& ARead)
{
    EmptyViewData();
    TFDMemTable& viewData = GetViewData();
    viewData.BeginBatch();
    const auto endBatch = qScopeGuard([&viewData] { viewData.EndBatch(); });
    ACacheData.MoveReadTo(ARead, viewData);
}

const TEntityBase& TViewModelChanges::EntityBeforeEdit() const
{
    static const TEntityBase none;
    return FEntityBeforeEdit ? *FEntityBeforeEdit : none;
}

void TViewModelChanges::QueueRowChange(const TEntityBase& AEntity, TModelApiMutation& AMutation)
{
    const QString id = AEntity.GetValueAsString(GetKeyFieldName());
    // Held open before anything is queued: a wait for room in the queue lets
    // ended mutations report, this change's first among them.
    RowChangeQueueing(id, AEntity);
    int queued = 0;
    try {
        queued = AMutation.Update(&AEntity);
    } catch (...) {
        RowChangeQueued(id, 0);
        throw;
    }
    RowChangeQueued(id, queued);
}

void TViewModelChanges::RowChangeQueueing(const QString& AID, const TEntityBase& AEntity)
{
    TRowChanges& row = FRowChanges[AID];
    ++row.Queueing;
    const TEntityBase& before = EntityBeforeEdit();
    for (const QString& name : AEntity.Fields().Keys()) {
        if (!AEntity.FieldValue(name)->IsModified() || row.Before.contains(name))
            continue;
        const TEntityField* value = before.FieldValue(name);
        row.Before.insert(name, value ? value->Value() : VarNull());
    }
}

void TViewModelChanges::RowChangeEnded(const QString& AID, bool ATaken,
                                       const std::shared_ptr<const TShopifyObjectID>& AAnswer)
{
    const auto row = FRowChanges.find(AID);
    if (row == FRowChanges.end())
        return;
    row->Failed = row->Failed || !ATaken;
    if (AAnswer)
        row->Answer = AAnswer;
    ++row->Ended;
    try {
        SettleRowWhenDone(row);
    } catch (const std::exception& E) {
        Log::Exception(E, ClassName() + QStringLiteral(".RowChangeEnded"));
    }
}

void TViewModelChanges::RowChangeQueued(const QString& AID, int AQueued)
{
    const auto row = FRowChanges.find(AID);
    if (row == FRowChanges.end())
        return;
    row->Queued += AQueued;
    --row->Queueing;
    SettleRowWhenDone(row);
}

void TViewModelChanges::SettleRowWhenDone(QHash<QString, TRowChanges>::iterator ARow)
{
    if (ARow->Queueing > 0 || ARow->Ended < ARow->Queued)
        return;
    const QString id = ARow.key();
    const TRowChanges ended = std::move(*ARow);
    FRowChanges.erase(ARow);
    // The mutations that did go out have ended: the row shows how. None
    // that went out leaves the row as it was written.
    if (ended.Failed || ended.Answer)
        SettleRow(id, ended);
}

void TViewModelChanges::WriteAnswer(const TShopifyObjectID& /*AAnswer*/,
                                    const QSet<QString>& /*AEdited*/, TDataSet& /*ATarget*/)
{
}

TModelCacheData* TViewModelChanges::GetRowChangesCache() const
{
    return nullptr;
}

void TViewModelChanges::SettleRow(const QString& AID, const TRowChanges& ARow)
{
    const QSet<QString> edited(ARow.Before.keyBegin(), ARow.Before.keyEnd());
    TModelCacheData* cache = GetRowChangesCache();
    const QString mark = cache ? cache->StaleField() : QString();
    // What the row is to show, written into the cache's row or a copy of the
    // view's: the values before the changes the store did not take, then
    // the store's answer to the last one it took.
    const auto settle = [this, &ARow, &edited, &mark](TDataSet& ARowSet) {
        if (ARow.Failed) {
            ARowSet.Edit();
            for (auto value = ARow.Before.cbegin(); value != ARow.Before.cend(); ++value) {
                if (TField* field = ARowSet.FindField(value.key()); field && field->CanModify())
                    field->SetValue(value.value());
            }
            ARowSet.Post();
        }
        if (ARow.Answer)
            WriteAnswer(*ARow.Answer, edited, ARowSet);
        TField* stale = ARow.Failed && !mark.isEmpty() ? ARowSet.FindField(mark) : nullptr;
        if (stale) {
            ARowSet.Edit();
            stale->Clear();
            ARowSet.Post();
        }
    };
    if (const std::unique_ptr<TFDQuery> rows = cache ? cache->OpenRows({AID}) : nullptr;
        rows && !rows->IsEmpty()) {
        const std::shared_ptr<IDataConnection> connection = cache->GetDataConnection();
        std::optional<TDataTransaction> transaction;
        if (connection)
            transaction.emplace(*connection);
        settle(*rows);
        if (transaction)
            transaction->Commit();
    }
    WriteViewRow(AID, settle);
}

void TViewModelChanges::ShowRowValues(const QString& AID, const QHash<QString, QVariant>& AValues)
{
    const int row = ViewRowOf(AID);
    if (row < 0)
        return;
    if (row + 1 != FViewData->RecNo() || !TDataSetStateHelper::IsEditing(FViewData->State())) {
        QHash<int, QVariant> values;
        for (auto value = AValues.cbegin(); value != AValues.cend(); ++value) {
            if (const TField* field = FViewData->FindField(value.key()))
                values.insert(field->Index(), value.value());
        }
        FViewData->SetRecordValues(row, values);
        return;
    }
    for (auto value = AValues.cbegin(); value != AValues.cend(); ++value) {
        TField* field = FViewData->FindField(value.key());
        TEntityField* before = field ? FActiveEntity->FieldValue(field->FieldName()) : nullptr;
        if (!before || !VarIsSame(field->Value(), before->Value()))
            continue;
        field->SetValue(value.value());
        before->SetFieldValue(field->Value());
        FShownInEdit.insert(field->Index(), field->Value());
    }
}

void TViewModelChanges::WriteViewRow(const QString& AID,
                                     const std::function<void(TDataSet& ACopy)>& AWrite)
{
    const int row = ViewRowOf(AID);
    if (row < 0)
        return;
    const std::unique_ptr<TFDMemTable> copy = CreateViewData();
    copy->Open();
    copy->Append();
    for (int field = 0; field < FViewData->FieldCount(); ++field)
        copy->Field(field).SetValue(FViewData->RecordValue(row, field));
    copy->Post();
    AWrite(*copy);
    copy->First();
    QHash<QString, QVariant> changed;
    for (int field = 0; field < copy->FieldCount(); ++field) {
        const QVariant value = copy->Field(field).Value();
        if (!VarIsSame(value, FViewData->RecordValue(row, field)))
            changed.insert(copy->Field(field).FieldName(), value);
    }
    if (!changed.isEmpty())
        ShowRowValues(AID, changed);
}

void TViewModelChanges::DropViewRow(const QString& AID)
{
    const int row = ViewRowOf(AID);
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
    for (int row = 0; row < FViewData->RecordCount(); ++row) {
        if (TField::ValueToText(FViewData->RecordValue(row, key)) == AID)
            return row;
    }
    return -1;
}

QString TViewModelChanges::ReadableKeyField() const
{
    const QString keyField = TQzStringHelper::Trim(GetKeyFieldName());
    if (keyField.isEmpty() || !FViewData->Active() || FViewData->IsEmpty())
        return QString();
    return keyField;
}
