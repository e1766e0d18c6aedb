#include "Qz.DB.h"

#include "Qz.Variants.h"

#include <algorithm>

namespace {

constexpr int DefaultStringFieldSize = 20;

// Removes code units up to U+0020 from both ends.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

// Enables the dataset's controls again when the walk ends, also by an error.
class TControlsGuard
{
public:
    TControlsGuard(TDataSet& dataSet, bool disable)
        : FDataSet(disable ? &dataSet : nullptr)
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

bool TDataSetStateHelper::IsInsert(TDataSetState state)
{
    return state == TDataSetState::Insert;
}

bool TDataSetStateHelper::IsEditing(TDataSetState state)
{
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

bool TFieldTypeHelper::IsInteger(TFieldType type)
{
    switch (type) {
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

bool TFieldTypeHelper::IsFloat(TFieldType type)
{
    return type == TFieldType::Float || type == TFieldType::Currency || type == TFieldType::BCD;
}

bool TFieldTypeHelper::IsNumeric(TFieldType type)
{
    return IsInteger(type) || IsFloat(type);
}

bool TFieldTypeHelper::IsTime(TFieldType type)
{
    return type == TFieldType::Date || type == TFieldType::Time || type == TFieldType::DateTime;
}

bool TFieldTypeHelper::IsString(TFieldType type)
{
    return type == TFieldType::String || type == TFieldType::Memo || type == TFieldType::WideString
        || type == TFieldType::WideMemo;
}

// ---------------------------------------------------------------------------
// TQzBookmark

TQzBookmark TQzBookmark::Create(const TBookmark& bookmark)
{
    return TQzBookmark {bookmark};
}

TQzBookmark TQzBookmark::Create(const std::function<TBookmark()>& source)
{
    return TQzBookmark {source ? source() : TBookmark()};
}

bool TQzBookmark::Save(const TDataSet& dataSet)
{
    const bool active = dataSet.Active();
    Bookmark = active ? dataSet.GetBookmark() : TBookmark();
    return active;
}

bool TQzBookmark::Restore(TDataSet& dataSet) const
{
    return dataSet.Active() && TQzDataSetHelper::TryGotoBookmark(dataSet, Bookmark);
}

void TQzBookmark::Free(const TDataSet&)
{
    Bookmark.clear();
}

void TQzBookmark::Locate(TDataSet& dataSet) const
{
    dataSet.GotoBookmark(Bookmark);
}

// ---------------------------------------------------------------------------
// TQzDataSetHelper

bool TQzDataSetHelper::TLoopEnumerator::MoveNext()
{
    if (FIsStart) {
        FIsStart = false;
        FDataSet->First();
    } else {
        FDataSet->Next();
    }
    return !FDataSet->Eof();
}

bool TQzDataSetHelper::IsEditMode(const TDataSet& dataSet)
{
    const TDataSetState state = dataSet.State();
    return state == TDataSetState::Edit || state == TDataSetState::Insert
        || state == TDataSetState::SetKey;
}

bool TQzDataSetHelper::HPost(TDataSet& dataSet)
{
    if (!IsEditMode(dataSet))
        return false;
    dataSet.Post();
    return true;
}

void TQzDataSetHelper::HEdit(TDataSet& dataSet)
{
    if (!IsEditMode(dataSet))
        dataSet.Edit();
}

bool TQzDataSetHelper::TryGotoBookmark(TDataSet& dataSet, const TBookmark& bookmark)
{
    const bool valid = dataSet.BookmarkValid(bookmark);
    if (valid)
        dataSet.GotoBookmark(bookmark);
    return valid;
}

void TQzDataSetHelper::DeleteAllRecords(TDataSet& dataSet)
{
    TControlsGuard controls(dataSet, true);
    dataSet.First();
    while (!dataSet.Eof())
        dataSet.Delete();
}

void TQzDataSetHelper::DeleteByFieldValue(TDataSet& dataSet, TField* field, const QVariant& value)
{
    if (!field)
        return;
    TControlsGuard controls(dataSet, true);
    dataSet.First();
    while (!dataSet.Eof()) {
        if (VarIsSame(field->Value(), value))
            dataSet.Delete();
        else
            dataSet.Next();
    }
}

void TQzDataSetHelper::DeleteByFieldValue(TDataSet& dataSet, const QString& fieldName,
                                          const QVariant& value)
{
    DeleteByFieldValue(dataSet, dataSet.FindField(fieldName), value);
}

void TQzDataSetHelper::SetValueForAllRecords(TDataSet& dataSet, const QString& fieldName,
                                             const QVariant& value)
{
    TField* field = dataSet.FindField(fieldName);
    if (field && dataSet.Active() && dataSet.RecNo() > 0)
        TQzFieldHelper::HSetAll(*field, value);
}

void TQzDataSetHelper::FieldValuesToList(TDataSet& dataSet, const QString& fieldName,
                                         QStringList& list)
{
    const TField& field = dataSet.FieldByName(fieldName);
    HIterate(dataSet, [&](TDataSet&) { list.append(field.AsString()); });
}

QString TQzDataSetHelper::FieldValuesToStr(TDataSet& dataSet, const QString& fieldName,
                                           const QString& delimiter)
{
    const TField& field = dataSet.FieldByName(fieldName);
    QStringList texts;
    HIterate(dataSet, [&](TDataSet&) {
        const QString text = field.AsString();
        if (!text.isEmpty())
            texts.append(text);
    });
    return texts.join(delimiter);
}

QString TQzDataSetHelper::FieldValuesToStrDef(TDataSet& dataSet, const QString& fieldName,
                                              const QString& defValue, const QString& delimiter)
{
    const TField& field = dataSet.FieldByName(fieldName);
    QStringList texts;
    HIterate(dataSet, [&](TDataSet&) {
        const QString text = field.IsNull() ? defValue : field.AsString();
        if (!text.isEmpty())
            texts.append(text);
    });
    return texts.join(delimiter);
}

int TQzDataSetHelper::GetNullRecordsCount(TDataSet& dataSet, const QString& fieldName)
{
    const TField& field = dataSet.FieldByName(fieldName);
    int count = 0;
    HIterate(dataSet, [&](TDataSet&) {
        if (field.IsNull())
            ++count;
    });
    return count;
}

bool TQzDataSetHelper::GetNullExists(TDataSet& dataSet, const QString& fieldName)
{
    const TField& field = dataSet.FieldByName(fieldName);
    return HIterate(dataSet, [&](TDataSet&) { return field.IsNull(); });
}

bool TQzDataSetHelper::GetEmptyExists(TDataSet& dataSet, const QString& fieldName)
{
    const TField& field = dataSet.FieldByName(fieldName);
    return HIterate(dataSet,
                    [&](TDataSet&) { return field.IsNull() || field.AsString().isEmpty(); });
}

void TQzDataSetHelper::GetTreeFullPathItem(TDataSet& dataSet, const QString& keyField,
                                           const QString& parentField, const QString& nameField,
                                           const QVariant& keyValue, TTreePath& list)
{
    list.clear();
    const QString resultFields = keyField + u';' + parentField + u';' + nameField;
    QVariant key = keyValue;
    for (;;) {
        const QVariant found = dataSet.Lookup(keyField, key, resultFields);
        if (VarIsNull(found))
            return;
        const QVariantList values = found.toList();
        const bool seen = std::any_of(list.cbegin(), list.cend(), [&values](const auto& item) {
            return VarIsSame(item.second, values[0]);
        });
        if (seen)
            return;
        list.prepend(qMakePair(TField::ValueToText(values[2]), values[0]));
        key = values[1];
    }
}

bool TQzDataSetHelper::HFieldExists(const TDataSet& dataSet, const QString& fieldName)
{
    return dataSet.FindField(fieldName) != nullptr;
}

QVariant TQzDataSetHelper::HFieldValue(const TDataSet& dataSet, const QString& fieldName)
{
    const TField* field = dataSet.FindField(fieldName);
    return field ? field->Value() : QVariant();
}

QString TQzDataSetHelper::HFieldValueAsStringDef(const TDataSet& dataSet, const QString& fieldName,
                                                 const QString& defaultValue)
{
    const TField* field = dataSet.FindField(fieldName);
    return field ? TQzFieldHelper::AsStringDef(*field, defaultValue) : defaultValue;
}

int TQzDataSetHelper::HFieldValueAsIntegerDef(const TDataSet& dataSet, const QString& fieldName,
                                              int defaultValue)
{
    const TField* field = dataSet.FindField(fieldName);
    return field ? TQzFieldHelper::AsIntegerDef(*field, defaultValue) : defaultValue;
}

double TQzDataSetHelper::HFieldValueAsFloatDef(const TDataSet& dataSet, const QString& fieldName,
                                               double defaultValue)
{
    const TField* field = dataSet.FindField(fieldName);
    return field ? TQzFieldHelper::AsFloatDef(*field, defaultValue) : defaultValue;
}

TField& TQzDataSetHelper::HCreateField(TDataSet& dataSet, const QString& fieldName,
                                       TFieldType fieldType, int fieldSize)
{
    const bool sized = fieldType == TFieldType::String || fieldType == TFieldType::WideString;
    const int size = !sized ? 0 : fieldSize > 0 ? fieldSize : DefaultStringFieldSize;
    return dataSet.CreateField(fieldName, fieldType, size);
}

void TQzDataSetHelper::HRemoveFields(TDataSet& dataSet, const TFieldPredicate& predicate)
{
    for (int i = dataSet.FieldCount() - 1; i >= 0; --i) {
        TField& field = dataSet.Field(i);
        if (predicate(field))
            dataSet.RemoveField(field);
    }
}

void TQzDataSetHelper::HRemoveFieldsByTag(TDataSet& dataSet, int tag)
{
    HRemoveFields(dataSet, [tag](const TField& field) { return field.Tag() == tag; });
}

bool TQzDataSetHelper::Iterate(TDataSet& dataSet, const TIterateFunc& func, bool disableControls,
                               bool returnCursor)
{
    if (!dataSet.Active())
        return false;
    TControlsGuard controls(dataSet, disableControls);
    TQzBookmark bookmark;
    if (returnCursor)
        bookmark.Save(dataSet);
    bool stopped = false;
    dataSet.First();
    while (!dataSet.Eof()) {
        if (func(dataSet)) {
            stopped = true;
            break;
        }
        dataSet.Next();
    }
    if (returnCursor)
        bookmark.Restore(dataSet);
    return stopped;
}

bool TQzDataSetHelper::IterateByKey(TDataSet& dataSet, const QString& keyField,
                                    const QVariant& keyValue, const TIterateFunc& func,
                                    bool disableControls, bool returnCursor)
{
    const TField& field = dataSet.FieldByName(keyField);
    return Iterate(
        dataSet,
        [&](TDataSet& current) { return VarIsSame(field.Value(), keyValue) && func(current); },
        disableControls, returnCursor);
}

void TQzDataSetHelper::HAppendValues(TDataSet& dataSet, const QString& fieldName,
                                     const QVariantList& values)
{
    TField& field = dataSet.FieldByName(fieldName);
    TControlsGuard controls(dataSet, true);
    for (const QVariant& value : values) {
        dataSet.Append();
        field.SetValue(value);
        dataSet.Post();
    }
}

void TQzDataSetHelper::HCopyFieldValue(TDataSet& dataSet, const TDataSet& source,
                                       const QString& fieldName)
{
    const TField* from = source.FindField(fieldName);
    TField* to = dataSet.FindField(fieldName);
    if (from && to)
        to->SetValue(from->Value());
}

void TQzDataSetHelper::HCopyFieldValues(TDataSet& dataSet, const TDataSet& source,
                                        const QStringList& fieldNames)
{
    for (const QString& fieldName : fieldNames)
        HCopyFieldValue(dataSet, source, fieldName);
}

void TQzDataSetHelper::HCopyFieldValues(TDataSet& dataSet, const TDataSet& source)
{
    // By position in the source: a page of rows copies each field this way.
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField& from = source.Field(i);
        if (TField* to = dataSet.FindField(from.FieldName()))
            to->SetValue(from.Value());
    }
}

int TQzDataSetHelper::CopyFields(TDataSet& dataSet, const TDataSet& source,
                                 const TNamePredicate& predicate)
{
    int count = 0;
    for (const TField* from : source.Fields()) {
        TField* to = dataSet.FindField(from->FieldName());
        if (!to)
            continue;
        ++count;
        if (!predicate || predicate(from->FieldName()))
            to->SetValue(from->Value());
    }
    return count;
}

QString TQzDataSetHelper::RecordToDisplay(const TDataSet& dataSet)
{
    QStringList parts;
    for (const TField* field : dataSet.Fields())
        parts.append(field->FieldName() + QStringLiteral(": ") + field->AsString());
    return parts.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------
// TQzFieldHelper

void TQzFieldHelper::HSetAll(TField& field, const QVariant& value)
{
    HSetAll(field, [&value](TField& current) { current.SetValue(value); });
}

void TQzFieldHelper::HSetAll(TField& field, const TFieldProc& proc)
{
    TQzDataSetHelper::HIterate(field.DataSet(), [&](TDataSet& dataSet) {
        TQzDataSetHelper::HEdit(dataSet);
        proc(field);
        dataSet.Post();
    });
}

void TQzFieldHelper::HIterateByValue(TField& field, const QVariant& value,
                                     const TQzDataSetHelper::TIterateProc& proc,
                                     bool disableControls, bool returnCursor)
{
    TQzDataSetHelper::HIterate(
        field.DataSet(),
        [&](TDataSet& dataSet) {
            if (VarIsSame(field.Value(), value))
                proc(dataSet);
        },
        disableControls, returnCursor);
}

bool TQzFieldHelper::HIsEmpty(const TField& field)
{
    return field.IsNull() || TrimBlanks(field.AsString()).isEmpty();
}

QString TQzFieldHelper::AsStringDef(const TField& field, const QString& defaultValue)
{
    return field.IsNull() ? defaultValue : field.AsString();
}

int TQzFieldHelper::AsIntegerDef(const TField& field, int defaultValue)
{
    return field.IsNull() ? defaultValue : field.AsInteger();
}

double TQzFieldHelper::AsFloatDef(const TField& field, double defaultValue)
{
    return field.IsNull() ? defaultValue : field.AsFloat();
}

bool TQzFieldHelper::HClear(TField* field)
{
    if (!field)
        return false;
    TQzDataSetHelper::HEdit(field->DataSet());
    field->Clear();
    return true;
}

bool TQzFieldHelper::HSetValue(TField* field, const QVariant& value)
{
    if (!field)
        return false;
    TQzDataSetHelper::HEdit(field->DataSet());
    field->SetValue(value);
    return true;
}

// ---------------------------------------------------------------------------

bool TQzParamsHelper::TrySetParam(TFDParams& params, const QString& paramName,
                                  const QVariant& value)
{
    TFDParam* param = params.FindParam(paramName);
    if (!param)
        return false;
    param->SetValue(value);
    return true;
}

void TQzTDataSourceHelper::HEdit(TDataSource* dataSource)
{
    if (dataSource && dataSource->DataSet())
        TQzDataSetHelper::HEdit(*dataSource->DataSet());
}

bool TQzTDataSourceHelper::HPost(TDataSource* dataSource)
{
    return dataSource && dataSource->DataSet() && TQzDataSetHelper::HPost(*dataSource->DataSet());
}

void TQzTDataSourceHelper::DeleteAllRecords(TDataSource* dataSource)
{
    if (dataSource && dataSource->DataSet())
        TQzDataSetHelper::DeleteAllRecords(*dataSource->DataSet());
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

TDataSource* TDataSourceManager::GetDataSource(TDataSet* dataSet)
{
    if (!dataSet)
        return nullptr;
    if (TDataSource* found = FItems.value(dataSet))
        return found;
    auto* dataSource = new TDataSource(dataSet);
    FItems.insert(dataSet, dataSource);
    connect(dataSet, &QObject::destroyed, this, [this, dataSet] { delete FItems.take(dataSet); });
    return dataSource;
}

void TDataSourceManager::Remove(TDataSet* dataSet)
{
    if (!FItems.contains(dataSet))
        return;
    disconnect(dataSet, &QObject::destroyed, this, nullptr);
    delete FItems.take(dataSet);
}

void TDataSourceManager::Clear()
{
    for (auto it = FItems.cbegin(); it != FItems.cend(); ++it) {
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
        delete it.value();
    }
    FItems.clear();
}

// ---------------------------------------------------------------------------
// TAutoIncIDCache

QString TAutoIncIDCache::MakeKey(const TTableName& tableName, const QString& fieldName)
{
    return tableName + u'.' + fieldName;
}

bool TAutoIncIDCache::TryGetValue(const TTableName& tableName, const QString& fieldName,
                                  qint64& value) const
{
    const auto found = FItems.constFind(MakeKey(tableName, fieldName));
    if (found == FItems.cend())
        return false;
    value = found.value();
    return true;
}

void TAutoIncIDCache::AddOrSetValue(const TTableName& tableName, const QString& fieldName,
                                    qint64 value)
{
    FItems.insert(MakeKey(tableName, fieldName), value);
}

void TAutoIncIDCache::Reset()
{
    if (!IsResetLocked())
        FItems.clear();
}

void TAutoIncIDCache::Reset(const TTableName& tableName, const QString& fieldName)
{
    if (!IsResetLocked())
        FItems.remove(MakeKey(tableName, fieldName));
}

void TAutoIncIDCache::ResetUnLock()
{
    if (FResetLockCount > 0)
        --FResetLockCount;
}
