/*
 * Helpers over datasets, fields, parameters and data sources: state and type tests, bookmarks that
 * save and restore the cursor, record walks, bulk deletes and updates, field copying, and field
 * reads with defaults. Iterate is the explicit walk: it goes from First to Eof, stops early when
 * its callback returns true, can suspend the dataset's controls through TControlsGuard, and can
 * bring the cursor back with a TQzBookmark. TDataSourceManager hands out one data source per
 * dataset and deletes it when the dataset is destroyed. TAutoIncIDCache keeps values keyed by
 * table and field name, and its resets do nothing while IsResetLocked holds.
 */
#include "Qz.DB.h"

#include "Qz.Variants.h"

#include <algorithm>

namespace {

// The size given to a String or WideString field created without a positive size.
constexpr int DefaultStringFieldSize = 20;

// Removes code units up to U+0020 from both ends.
QString TrimBlanks(const QString& AText)
{
    // Unlike QString::trimmed, this strips control characters that are not whitespace, and it
    // keeps characters above U+0020 such as U+00A0. Example: "\t ab \n" gives "ab", and a text
    // made only of such characters gives "".
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && AText[first].unicode() <= 32)
        ++first;
    while (last > first && AText[last - 1].unicode() <= 32)
        --last;
    return AText.mid(first, last - first);
}

// Enables the dataset's controls again when the walk ends, also by an error.
class TControlsGuard
{
public:
    // With ADisable false the guard holds no dataset and does nothing, so one code path serves
    // both settings. DisableControls and EnableControls stay paired even when the walk throws.
    TControlsGuard(TDataSet& ADataSet, bool ADisable)
        : FDataSet(ADisable ? &ADataSet : nullptr)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    TControlsGuard(const TControlsGuard&) = delete;
    TControlsGuard& operator=(const TControlsGuard&) = delete;
    ~TControlsGuard()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }

private:
    TDataSet* FDataSet;
};

} // namespace

// ---------------------------------------------------------------------------

bool TDataSetStateHelper::IsInsert(TDataSetState AState)
{
    return AState == TDataSetState::Insert;
}

bool TDataSetStateHelper::IsEditing(TDataSetState AState)
{
    return AState == TDataSetState::Edit || AState == TDataSetState::Insert;
}

bool TFieldTypeHelper::IsInteger(TFieldType AType)
{
    switch (AType) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
    case TFieldType::LargeInt:
    case TFieldType::LongWord:
    case TFieldType::ShortInt:
    case TFieldType::Byte:
        return true;
    default:
        return false;
    }
}

bool TFieldTypeHelper::IsFloat(TFieldType AType)
{
    return AType == TFieldType::Float || AType == TFieldType::Currency || AType == TFieldType::BCD;
}

bool TFieldTypeHelper::IsNumeric(TFieldType AType)
{
    return IsInteger(AType) || IsFloat(AType);
}

bool TFieldTypeHelper::IsTime(TFieldType AType)
{
    return AType == TFieldType::Date || AType == TFieldType::Time || AType == TFieldType::DateTime;
}

bool TFieldTypeHelper::IsString(TFieldType AType)
{
    return AType == TFieldType::String || AType == TFieldType::Memo
        || AType == TFieldType::WideString || AType == TFieldType::WideMemo;
}

// ---------------------------------------------------------------------------
// TQzBookmark

TQzBookmark TQzBookmark::Create(const TBookmark& ABookmark)
{
    return TQzBookmark {ABookmark};
}

TQzBookmark TQzBookmark::Create(const std::function<TBookmark()>& ASource)
{
    return TQzBookmark {ASource ? ASource() : TBookmark()};
}

bool TQzBookmark::Save(const TDataSet& ADataSet)
{
    const bool active = ADataSet.Active();
    Bookmark = active ? ADataSet.GetBookmark() : TBookmark();
    return active;
}

bool TQzBookmark::Restore(TDataSet& ADataSet) const
{
    return ADataSet.Active() && TQzDataSetHelper::TryGotoBookmark(ADataSet, Bookmark);
}

void TQzBookmark::Free(const TDataSet&)
{
    Bookmark.clear();
}

void TQzBookmark::Locate(TDataSet& ADataSet) const
{
    ADataSet.GotoBookmark(Bookmark);
}

// ---------------------------------------------------------------------------
// TQzDataSetHelper

bool TQzDataSetHelper::TLoopEnumerator::MoveNext()
{
    // The first step moves to First instead of Next, so a range-for visits the first record, and
    // an empty dataset ends the loop at once.
    if (FIsStart) {
        FIsStart = false;
        FDataSet->First();
    } else {
        FDataSet->Next();
    }
    return !FDataSet->Eof();
}

bool TQzDataSetHelper::IsEditMode(const TDataSet& ADataSet)
{
    const TDataSetState state = ADataSet.State();
    // SetKey counts as edit mode here, unlike in TDataSetStateHelper::IsEditing. So HPost calls
    // Post in that state, and HEdit does not call Edit.
    return state == TDataSetState::Edit || state == TDataSetState::Insert
        || state == TDataSetState::SetKey;
}

bool TQzDataSetHelper::HPost(TDataSet& ADataSet)
{
    if (!IsEditMode(ADataSet))
        return false;
    ADataSet.Post();
    return true;
}

void TQzDataSetHelper::HEdit(TDataSet& ADataSet)
{
    if (!IsEditMode(ADataSet))
        ADataSet.Edit();
}

bool TQzDataSetHelper::TryGotoBookmark(TDataSet& ADataSet, const TBookmark& ABookmark)
{
    // The cursor moves only when BookmarkValid accepts the bookmark; otherwise it stays where it
    // was and false is returned.
    const bool valid = ADataSet.BookmarkValid(ABookmark);
    if (valid)
        ADataSet.GotoBookmark(ABookmark);
    return valid;
}

void TQzDataSetHelper::DeleteAllRecords(TDataSet& ADataSet)
{
    TControlsGuard controls(ADataSet, true);
    ADataSet.First();
    // Next is never called: each Delete leaves the cursor on another record or at Eof, and Eof
    // ends the loop.
    while (!ADataSet.Eof())
        ADataSet.Delete();
}

void TQzDataSetHelper::DeleteByFieldValue(TDataSet& ADataSet, TField* AField,
                                          const QVariant& AValue)
{
    if (!AField)
        return;
    TControlsGuard controls(ADataSet, true);
    ADataSet.First();
    while (!ADataSet.Eof()) {
        // Next runs only for a kept record, because a Delete has already moved the cursor on.
        // Example: values 1, 2, 2, 3 with AValue 2 delete the second and third records and keep 1
        // and 3.
        if (VarIsSame(AField->Value(), AValue))
            ADataSet.Delete();
        else
            ADataSet.Next();
    }
}

void TQzDataSetHelper::DeleteByFieldValue(TDataSet& ADataSet, const QString& AFieldName,
                                          const QVariant& AValue)
{
    DeleteByFieldValue(ADataSet, ADataSet.FindField(AFieldName), AValue);
}

void TQzDataSetHelper::SetValueForAllRecords(TDataSet& ADataSet, const QString& AFieldName,
                                             const QVariant& AValue)
{
    TField* field = ADataSet.FindField(AFieldName);
    // Besides Active, the dataset must report a record number above zero; otherwise nothing is
    // changed.
    if (field && ADataSet.Active() && ADataSet.RecNo() > 0)
        TQzFieldHelper::HSetAll(*field, AValue);
}

void TQzDataSetHelper::FieldValuesToList(TDataSet& ADataSet, const QString& AFieldName,
                                         QStringList& AList)
{
    const TField& field = ADataSet.FieldByName(AFieldName);
    // The field is resolved once before the walk. Values are appended to AList without clearing it
    // first.
    HIterate(ADataSet, [&](TDataSet&) { AList.append(field.AsString()); });
}

QString TQzDataSetHelper::FieldValuesToStr(TDataSet& ADataSet, const QString& AFieldName,
                                           const QString& ADelimiter)
{
    const TField& field = ADataSet.FieldByName(AFieldName);
    QStringList texts;
    HIterate(ADataSet, [&](TDataSet&) {
        // Empty texts are skipped, so the delimiter is never doubled: "a", "", "b" with ", " give
        // "a, b".
        const QString text = field.AsString();
        if (!text.isEmpty())
            texts.append(text);
    });
    return texts.join(ADelimiter);
}

QString TQzDataSetHelper::FieldValuesToStrDef(TDataSet& ADataSet, const QString& AFieldName,
                                              const QString& ADefValue, const QString& ADelimiter)
{
    const TField& field = ADataSet.FieldByName(AFieldName);
    QStringList texts;
    HIterate(ADataSet, [&](TDataSet&) {
        // A null is replaced before the empty test. Example: ADefValue "?" turns "a", null, ""
        // into "a;?" with ";". An empty ADefValue drops nulls, as FieldValuesToStr does.
        const QString text = field.IsNull() ? ADefValue : field.AsString();
        if (!text.isEmpty())
            texts.append(text);
    });
    return texts.join(ADelimiter);
}

int TQzDataSetHelper::GetNullRecordsCount(TDataSet& ADataSet, const QString& AFieldName)
{
    const TField& field = ADataSet.FieldByName(AFieldName);
    int count = 0;
    HIterate(ADataSet, [&](TDataSet&) {
        if (field.IsNull())
            ++count;
    });
    return count;
}

bool TQzDataSetHelper::GetNullExists(TDataSet& ADataSet, const QString& AFieldName)
{
    const TField& field = ADataSet.FieldByName(AFieldName);
    return HIterate(ADataSet, [&](TDataSet&) { return field.IsNull(); });
}

bool TQzDataSetHelper::GetEmptyExists(TDataSet& ADataSet, const QString& AFieldName)
{
    const TField& field = ADataSet.FieldByName(AFieldName);
    // Only a null or an empty text counts here; unlike HIsEmpty, a text of blanks such as " " does
    // not.
    return HIterate(ADataSet,
                    [&](TDataSet&) { return field.IsNull() || field.AsString().isEmpty(); });
}

void TQzDataSetHelper::GetTreeFullPathItem(TDataSet& ADataSet, const QString& AKeyField,
                                           const QString& AParentField, const QString& ANameField,
                                           const QVariant& AKeyValue, TTreePath& AList)
{
    AList.clear();
    // Lookup returns these three fields in this order, so values[0] is the key, values[1] the
    // parent and values[2] the name.
    const QString resultFields = AKeyField + u';' + AParentField + u';' + ANameField;
    QVariant key = AKeyValue;
    for (;;) {
        const QVariant found = ADataSet.Lookup(AKeyField, key, resultFields);
        if (VarIsNull(found))
            return;
        const QVariantList values = found.toList();
        // A key already in the path means the parent chain loops back; the walk stops and keeps
        // the path built so far instead of running forever.
        const bool seen = std::any_of(AList.cbegin(), AList.cend(), [&values](const auto& AItem) {
            return VarIsSame(AItem.second, values[0]);
        });
        if (seen)
            return;
        // Prepending while climbing toward the root leaves the root first. Example: node 3 with
        // parent 2, whose parent 1 has a parent with no record, gives the entries for 1, 2 and 3
        // in that order. A key with no record of its own gives an empty list.
        AList.prepend(qMakePair(TField::ValueToText(values[2]), values[0]));
        key = values[1];
    }
}

bool TQzDataSetHelper::HFieldExists(const TDataSet& ADataSet, const QString& AFieldName)
{
    return ADataSet.FindField(AFieldName) != nullptr;
}

QVariant TQzDataSetHelper::HFieldValue(const TDataSet& ADataSet, const QString& AFieldName)
{
    const TField* field = ADataSet.FindField(AFieldName);
    return field ? field->Value() : QVariant();
}

QString TQzDataSetHelper::HFieldValueAsStringDef(const TDataSet& ADataSet,
                                                 const QString& AFieldName,
                                                 const QString& ADefaultValue)
{
    const TField* field = ADataSet.FindField(AFieldName);
    return field ? TQzFieldHelper::AsStringDef(*field, ADefaultValue) : ADefaultValue;
}

int TQzDataSetHelper::HFieldValueAsIntegerDef(const TDataSet& ADataSet, const QString& AFieldName,
                                              int ADefaultValue)
{
    const TField* field = ADataSet.FindField(AFieldName);
    return field ? TQzFieldHelper::AsIntegerDef(*field, ADefaultValue) : ADefaultValue;
}

double TQzDataSetHelper::HFieldValueAsFloatDef(const TDataSet& ADataSet, const QString& AFieldName,
                                               double ADefaultValue)
{
    const TField* field = ADataSet.FindField(AFieldName);
    return field ? TQzFieldHelper::AsFloatDef(*field, ADefaultValue) : ADefaultValue;
}

TField& TQzDataSetHelper::HCreateField(TDataSet& ADataSet, const QString& AFieldName,
                                       TFieldType AFieldType, int AFieldSize)
{
    const bool sized = AFieldType == TFieldType::String || AFieldType == TFieldType::WideString;
    // Only String and WideString carry a size. Example: String with 0 gets 20, String with 50
    // keeps 50, and Integer with 50 gets 0.
    const int size = !sized ? 0 : AFieldSize > 0 ? AFieldSize : DefaultStringFieldSize;
    return ADataSet.CreateField(AFieldName, AFieldType, size);
}

void TQzDataSetHelper::HRemoveFields(TDataSet& ADataSet, const TFieldPredicate& APredicate)
{
    // Runs from the last index down, so removing a field does not shift the indexes still to be
    // visited.
    for (int i = ADataSet.FieldCount() - 1; i >= 0; --i) {
        TField& field = ADataSet.Field(i);
        if (APredicate(field))
            ADataSet.RemoveField(field);
    }
}

void TQzDataSetHelper::HRemoveFieldsByTag(TDataSet& ADataSet, int ATag)
{
    HRemoveFields(ADataSet, [ATag](const TField& AField) { return AField.Tag() == ATag; });
}

bool TQzDataSetHelper::Iterate(TDataSet& ADataSet, const TIterateFunc& AFunc, bool ADisableControls,
                               bool AReturnCursor)
{
    // A closed dataset is not walked: the callback never runs, and false is returned.
    if (!ADataSet.Active())
        return false;
    // The guard outlives the walk and the cursor restore, so controls come back only after the
    // cursor is in its final place.
    TControlsGuard controls(ADataSet, ADisableControls);
    TQzBookmark bookmark;
    if (AReturnCursor)
        bookmark.Save(ADataSet);
    bool stopped = false;
    ADataSet.First();
    while (!ADataSet.Eof()) {
        // A true result stops on the current record; with AReturnCursor false the cursor stays
        // there, so a walk can serve as a search.
        if (AFunc(ADataSet)) {
            stopped = true;
            break;
        }
        ADataSet.Next();
    }
    if (AReturnCursor)
        bookmark.Restore(ADataSet);
    // True only when AFunc stopped the walk; reaching Eof gives false.
    return stopped;
}

bool TQzDataSetHelper::IterateByKey(TDataSet& ADataSet, const QString& AKeyField,
                                    const QVariant& AKeyValue, const TIterateFunc& func,
                                    bool ADisableControls, bool AReturnCursor)
{
    const TField& field = ADataSet.FieldByName(AKeyField);
    return Iterate(
        ADataSet,
        [&](TDataSet& ACurrent) { return VarIsSame(field.Value(), AKeyValue) && func(ACurrent); },
        ADisableControls, AReturnCursor);
}

void TQzDataSetHelper::HAppendValues(TDataSet& ADataSet, const QString& AFieldName,
                                     const QVariantList& AValues)
{
    TField& field = ADataSet.FieldByName(AFieldName);
    // Each value becomes one new record through Append, SetValue and Post. An empty list appends
    // nothing, and controls stay suspended for the whole batch.
    TControlsGuard controls(ADataSet, true);
    for (const QVariant& value : AValues) {
        ADataSet.Append();
        field.SetValue(value);
        ADataSet.Post();
    }
}

void TQzDataSetHelper::HCopyFieldValue(TDataSet& ADataSet, const TDataSet& ASource,
                                       const QString& AFieldName)
{
    const TField* from = ASource.FindField(AFieldName);
    TField* to = ADataSet.FindField(AFieldName);
    // A name missing on either side is skipped without notice.
    if (from && to)
        to->SetValue(from->Value());
}

void TQzDataSetHelper::HCopyFieldValues(TDataSet& ADataSet, const TDataSet& ASource,
                                        const QStringList& AFieldNames)
{
    for (const QString& fieldName : AFieldNames)
        HCopyFieldValue(ADataSet, ASource, fieldName);
}

void TQzDataSetHelper::HCopyFieldValues(TDataSet& ADataSet, const TDataSet& ASource)
{
    // By position in the source: a page of rows copies each field this way.
    for (int i = 0; i < ASource.FieldCount(); ++i) {
        const TField& from = ASource.Field(i);
        // A source field with no same-named target is skipped; values are assigned in the source's
        // field order.
        if (TField* to = ADataSet.FindField(from.FieldName()))
            to->SetValue(from.Value());
    }
}

int TQzDataSetHelper::CopyFields(TDataSet& ADataSet, const TDataSet& ASource,
                                 const TNamePredicate& APredicate)
{
    int count = 0;
    for (const TField* from : ASource.Fields()) {
        TField* to = ADataSet.FindField(from->FieldName());
        if (!to)
            continue;
        // The count covers every name match, including fields the predicate rejects. Example:
        // three shared names with a predicate that accepts one return 3 but copy only one value.
        ++count;
        if (!APredicate || APredicate(from->FieldName()))
            to->SetValue(from->Value());
    }
    return count;
}

QString TQzDataSetHelper::RecordToDisplay(const TDataSet& ADataSet)
{
    QStringList parts;
    for (const TField* field : ADataSet.Fields())
        parts.append(field->FieldName() + QStringLiteral(": ") + field->AsString());
    // One "Name: value" line per field, joined with CR LF and with no trailing line break.
    return parts.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------
// TQzFieldHelper

void TQzFieldHelper::HSetAll(TField& AField, const QVariant& AValue)
{
    HSetAll(AField, [&AValue](TField& ACurrent) { ACurrent.SetValue(AValue); });
}

void TQzFieldHelper::HSetAll(TField& AField, const TFieldProc& proc)
{
    TQzDataSetHelper::HIterate(AField.DataSet(), [&](TDataSet& ADataSet) {
        // HEdit switches each record to edit only when it is not already in an edit mode, and Post
        // saves it before the walk moves on.
        TQzDataSetHelper::HEdit(ADataSet);
        proc(AField);
        ADataSet.Post();
    });
}

void TQzFieldHelper::HIterateByValue(TField& AField, const QVariant& value,
                                     const TQzDataSetHelper::TIterateProc& proc,
                                     bool ADisableControls, bool AReturnCursor)
{
    TQzDataSetHelper::HIterate(
        AField.DataSet(),
        [&](TDataSet& ADataSet) {
            if (VarIsSame(AField.Value(), value))
                proc(ADataSet);
        },
        ADisableControls, AReturnCursor);
}

bool TQzFieldHelper::HIsEmpty(const TField& AField)
{
    // A text made only of characters up to U+0020, such as "  " or "\t", counts as empty.
    return AField.IsNull() || TrimBlanks(AField.AsString()).isEmpty();
}

QString TQzFieldHelper::AsStringDef(const TField& AField, const QString& ADefaultValue)
{
    return AField.IsNull() ? ADefaultValue : AField.AsString();
}

int TQzFieldHelper::AsIntegerDef(const TField& AField, int ADefaultValue)
{
    return AField.IsNull() ? ADefaultValue : AField.AsInteger();
}

double TQzFieldHelper::AsFloatDef(const TField& AField, double ADefaultValue)
{
    return AField.IsNull() ? ADefaultValue : AField.AsFloat();
}

bool TQzFieldHelper::HClear(TField* AField)
{
    if (!AField)
        return false;
    // The dataset is switched to edit first so the field can change; a record already in Edit or
    // Insert keeps that state.
    TQzDataSetHelper::HEdit(AField->DataSet());
    AField->Clear();
    return true;
}

bool TQzFieldHelper::HSetValue(TField* AField, const QVariant& AValue)
{
    if (!AField)
        return false;
    TQzDataSetHelper::HEdit(AField->DataSet());
    AField->SetValue(AValue);
    return true;
}

// ---------------------------------------------------------------------------

bool TQzParamsHelper::TrySetParam(TFDParams& AParams, const QString& AParamName,
                                  const QVariant& AValue)
{
    // An unknown name leaves the parameters unchanged and returns false instead of raising.
    TFDParam* param = AParams.FindParam(AParamName);
    if (!param)
        return false;
    param->SetValue(AValue);
    return true;
}

void TQzTDataSourceHelper::HEdit(TDataSource* ADataSource)
{
    if (ADataSource && ADataSource->DataSet())
        TQzDataSetHelper::HEdit(*ADataSource->DataSet());
}

bool TQzTDataSourceHelper::HPost(TDataSource* ADataSource)
{
    // False when there is no data source, no dataset, or the dataset was not in an edit mode.
    return ADataSource && ADataSource->DataSet()
        && TQzDataSetHelper::HPost(*ADataSource->DataSet());
}

void TQzTDataSourceHelper::DeleteAllRecords(TDataSource* ADataSource)
{
    if (ADataSource && ADataSource->DataSet())
        TQzDataSetHelper::DeleteAllRecords(*ADataSource->DataSet());
}

// ---------------------------------------------------------------------------
// TDataSourceManager

TDataSourceManager& TDataSourceManager::Instance()
{
    static TDataSourceManager instance;
    return instance;
}

TDataSourceManager::~TDataSourceManager()
{
    Clear();
}

TDataSource* TDataSourceManager::GetDataSource(TDataSet* ADataSet)
{
    if (!ADataSet)
        return nullptr;
    // One data source per dataset: a second call for the same dataset returns the one already
    // made.
    if (TDataSource* found = FItems.value(ADataSet))
        return found;
    auto* dataSource = new TDataSource(ADataSet);
    FItems.insert(ADataSet, dataSource);
    // When the dataset is destroyed, its data source is taken out of the map and deleted. With the
    // manager as context, the connection also ends when the manager is destroyed.
    connect(ADataSet, &QObject::destroyed, this,
            [this, ADataSet] { delete FItems.take(ADataSet); });
    return dataSource;
}

void TDataSourceManager::Remove(TDataSet* ADataSet)
{
    if (!FItems.contains(ADataSet))
        return;
    // The connection is cut before the delete, so the later destruction of the dataset no longer
    // reaches this manager.
    disconnect(ADataSet, &QObject::destroyed, this, nullptr);
    delete FItems.take(ADataSet);
}

void TDataSourceManager::Clear()
{
    // Each dataset is disconnected before its data source is deleted, so no destroyed handler runs
    // while the map is being emptied.
    for (auto it = FItems.cbegin(); it != FItems.cend(); ++it) {
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
        delete it.value();
    }
    FItems.clear();
}

// ---------------------------------------------------------------------------
// TAutoIncIDCache

QString TAutoIncIDCache::MakeKey(const TTableName& ATableName, const QString& AFieldName)
{
    // Example: table "Orders" and field "ID" give the key "Orders.ID".
    return ATableName + u'.' + AFieldName;
}

bool TAutoIncIDCache::TryGetValue(const TTableName& ATableName, const QString& AFieldName,
                                  qint64& AValue) const
{
    const auto found = FItems.constFind(MakeKey(ATableName, AFieldName));
    if (found == FItems.cend())
        return false;
    // AValue is written only when the key is found; on a miss it keeps what the caller passed in.
    AValue = found.value();
    return true;
}

void TAutoIncIDCache::AddOrSetValue(const TTableName& ATableName, const QString& AFieldName,
                                    qint64 AValue)
{
    // insert replaces any value already stored under the same key.
    FItems.insert(MakeKey(ATableName, AFieldName), AValue);
}

void TAutoIncIDCache::Reset()
{
    // While IsResetLocked holds, both resets do nothing, so cached values survive the locked
    // period.
    if (!IsResetLocked())
        FItems.clear();
}

void TAutoIncIDCache::Reset(const TTableName& ATableName, const QString& AFieldName)
{
    if (!IsResetLocked())
        FItems.remove(MakeKey(ATableName, AFieldName));
}

void TAutoIncIDCache::ResetUnLock()
{
    // The count never goes below zero: an unlock with no matching lock does nothing.
    if (FResetLockCount > 0)
        --FResetLockCount;
}
