/*
 * Keeps in-memory copies of table rows whose fields each hold a QVariant and a modified flag, and
 * groups such rows by key text. Dataset rows come in through TEntityBase::Assign or the
 * TEntityList::AddEntity overloads, with null date columns turned into the integer 0 on the way.
 * Later writes go through TEntityField::SetValue, which marks the field and, through friend
 * access, its owning entity. TEntityList derives a key for each entity from its key fields, owns
 * the entities under that key, and moves removed ones into a second dictionary instead of freeing
 * them, so both live and deleted rows stay reachable.
 */
#include "Qz.Entity.h"

#include "Qz.DB.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"
#include "Qz.Variants.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <algorithm>
#include <cmath>

namespace {

// The date under a time of day alone: day zero of the date-time values.
const QDate TimeOnlyDate(1899, 12, 30);

// What an entity holds for a dataset field's current value: a null date,
// time or date-time becomes the integer 0, everything else stays as it is.
QVariant EntityValueOf(const TField& AField)
{
    // The test runs before Value() so a null date column never yields a Null variant; the 8-bit 0
    // is still an ordinal, so AsDate reads it as day count 0 and ValueText prints "0".
    if (TFieldTypeHelper::IsTime(AField.DataType()) && AField.IsNull())
        return QVariant::fromValue(quint8(0));
    return AField.Value();
}

// The exact decimal text of an integer of any kind. QVariant writes 8-bit
// integers as characters, and a 64-bit id must not be cut to 32 bits.
QString IntegerText(const QVariant& AValue)
{
    // Unsigned kinds go through toULongLong so values past the signed 64-bit range keep their
    // digits: the largest 64-bit unsigned value would print as -1 through toLongLong.
    if (AValue.typeId() == QMetaType::ULongLong || AValue.typeId() == QMetaType::UInt)
        return QString::number(AValue.toULongLong());
    return QString::number(AValue.toLongLong());
}

// The text of any value as entities show it: the data layer's text, with
// integers in decimal.
QString ValueText(const QVariant& AValue)
{
    // The ordinal test comes first so that an 8-bit value such as the null-date 0 reaches
    // QString::number, not the data layer's text form.
    return VarIsOrdinal(AValue) ? IntegerText(AValue) : TField::ValueToText(AValue);
}

} // namespace

// ---------------------------------------------------------------------------
// TEntityField

TEntityField::TEntityField(TEntityBase* AOwner)
    : FOwner(AOwner)
    , FValue(VarNull())
{
}

TEntityField::TEntityField(TEntityBase* AOwner, const TField& AField)
    : FOwner(AOwner)
    , FValue(EntityValueOf(AField))
{
}

// An unchanged value returns before any flag is touched, so writing back what a field already
// holds never marks it or its entity.
void TEntityField::SetValue(const QVariant& AValue)
{
    // VarIsSame keeps Empty and Null apart from each other and from every
    // other value.
    if (VarIsSame(FValue, AValue))
        return;
    FValue = AValue;
    FIsModified = true;
    // Free fields have no owner; the entity's flag is set directly, and only ever raised here,
    // never cleared.
    if (FOwner)
        FOwner->FIsModified = true;
}

// Used when copying entities so the copy starts unmarked; returns the field to allow chained
// calls.
TEntityField& TEntityField::SetFieldValue(const QVariant& AValue)
{
    FValue = AValue;
    return *this;
}

// FOwner is left alone, so the field stays with the entity that created it even when the source
// belongs to another.
void TEntityField::Assign(const TEntityField& ASource)
{
    FValue = ASource.FValue;
    FIsModified = ASource.FIsModified;
}

int TEntityField::AsInteger() const
{
    return VarToIntDef(FValue, 0);
}

bool TEntityField::AsBoolean() const
{
    return VarToBoolDef(FValue, false);
}

double TEntityField::AsFloat() const
{
    return VarToFloatDef(FValue, 0.0);
}

QString TEntityField::AsString() const
{
    return ValueText(FValue);
}

// Text goes through the data layer's converter and a conversion error yields the null QDateTime
// instead of an exception.
QDateTime TEntityField::AsDate() const
{
    switch (FValue.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QString:
        try {
            return TField::ConvertValue(FValue, TFieldType::DateTime).toDateTime();
        } catch (const EConvertError&) {
            return QDateTime();
        }
    case QMetaType::QTime:
        // A bare time is pinned to day zero in local time, so 14:30 becomes 30 December 1899
        // 14:30.
        return TLocalTime::FromLocal(TimeOnlyDate, FValue.toTime());
    default:
        // A day count; the null date of a row is the count 0, the empty date.
        if (VarIsOrdinal(FValue) || VarTypeIsFloat(FValue.typeId()))
            return TDateTimeHelper::FromDayCount(FValue.toDouble());
        return QDateTime();
    }
}

// Tests run in this order, so a Boolean yields Bool whatever VarTypeIsOrdinal says of it; Null,
// Empty and text all fall through to Str.
TEntityFieldValueType TEntityField::ValueType() const
{
    const int typeId = FValue.typeId();
    if (typeId == QMetaType::Bool)
        return TEntityFieldValueType::Bool;
    if (VarTypeIsOrdinal(typeId))
        return TEntityFieldValueType::Int;
    if (typeId == QMetaType::QDateTime || typeId == QMetaType::QDate || typeId == QMetaType::QTime)
        return TEntityFieldValueType::Date;
    if (VarTypeIsFloat(typeId))
        return TEntityFieldValueType::Float;
    return TEntityFieldValueType::Str;
}

TSQLString TEntityField::AsSQLString() const
{
    switch (ValueType()) {
    case TEntityFieldValueType::Int:
        return IntegerText(FValue);
    case TEntityFieldValueType::Float:
        return TInvariantConvertion::FloatToStr(AsFloat());
    case TEntityFieldValueType::Bool:
        return AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TEntityFieldValueType::Date:
        return TFormatSettings::Create().FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"),
                                                        AsDate());
    case TEntityFieldValueType::Str:
        break;
    }
    QString text = AsString();
    // A value He said "hi" comes out as "He said ""hi""".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// ---------------------------------------------------------------------------
// TEntityBase

TEntityBase::TEntityBase(const QString& ATableName)
    : FTableName(ATableName)
{
}

TEntityBase::TEntityBase(const QString& ATableName, const TDataSet& ADataSet)
    : FTableName(ATableName)
{
    // Clearing after Assign makes the new entity start unmodified whatever Assign marked along the
    // way.
    Assign(ADataSet);
    SetIsModified(false);
}

TEntityBase::TEntityBase(const TEntityBase& AEntity)
    : FTableName(AEntity.FTableName)
{
    // The new entity has no fields yet, so the duplicate check in Assign cannot fire; its own flag
    // keeps its false default.
    Assign(AEntity);
}

void TEntityBase::SetIsModified(bool AValue)
{
    FIsModified = AValue;
    for (const auto& [name, field] : FFields.ToArrayByIndex())
        field->SetIsModified(AValue);
}

void TEntityBase::Assign(const TEntityBase& ASource)
{
    // All names are checked before any is added, so a clash leaves this entity exactly as it was.
    const QList<QString>& names = ASource.FFields.Keys();
    for (const QString& name : names) {
        if (FFields.ContainsKey(name))
            throw EListError(QStringLiteral("Duplicates not allowed"));
    }
    for (const QString& name : names) {
        auto field = std::make_unique<TEntityField>(this);
        // The lookup cannot fail, since the name comes from the source's own keys.
        field->SetFieldValue(ASource.FFields.TryGetValue(name)->Value());
        FFields.Add(name, std::move(field));
    }
}

void TEntityBase::Assign(const TDataSet& ASource)
{
    // A closed or empty dataset leaves the entity untouched; fields the dataset lacks are never
    // removed either.
    if (!ASource.Active() || ASource.RecordCount() == 0)
        return;
    for (const TField* dataField : ASource.Fields()) {
        // Existing fields go through SetValue so only changed columns are marked, which is what
        // makes comparing against an earlier snapshot work.
        if (TEntityField* field = FFields.TryGetValue(dataField->FieldName()))
            field->SetValue(EntityValueOf(*dataField));
        else
            FFields.Add(dataField->FieldName(), std::make_unique<TEntityField>(this, *dataField));
    }
}

void TEntityBase::SetData(const TDataSet& ADataSet)
{
    Assign(ADataSet);
    SetIsModified(false);
}

void TEntityBase::Clear()
{
    FFields.Clear();
    FIsModified = false;
}

TEntityField& TEntityBase::CreateField(const QString& AName)
{
    if (TEntityField* field = FFields.TryGetValue(AName))
        return *field;
    auto field = std::make_unique<TEntityField>(this);
    // The reference is taken before the move, because moving empties the unique_ptr; the field
    // itself lives on inside the dictionary.
    TEntityField& result = *field;
    FFields.Add(AName, std::move(field));
    return result;
}

TEntityField& TEntityBase::CopyField(const QString& AName, const TEntityField& ASource)
{
    TEntityField& field = CreateField(AName);
    field.Assign(ASource);
    return field;
}

bool TEntityBase::FindModifiedField(const QString& AName, TEntityField*& AResult) const
{
    TEntityField* field = FFields.TryGetValue(AName);
    // A field that exists but is unmodified gives null, the same as a missing one.
    AResult = field && field->IsModified() ? field : nullptr;
    return AResult != nullptr;
}

int TEntityBase::GetValueAsInteger(const QString& AName) const
{
    const TEntityField* field = FieldValue(AName);
    return field ? field->AsInteger() : 0;
}

bool TEntityBase::GetValueAsBoolean(const QString& AName) const
{
    const TEntityField* field = FieldValue(AName);
    return field ? field->AsBoolean() : false;
}

QString TEntityBase::GetValueAsString(const QString& AName) const
{
    const TEntityField* field = FieldValue(AName);
    return field ? field->AsString() : QString();
}

double TEntityBase::GetValueAsFloat(const QString& AName) const
{
    const TEntityField* field = FieldValue(AName);
    return field ? field->AsFloat() : 0.0;
}

QDateTime TEntityBase::GetValueAsDate(const QString& AName) const
{
    const TEntityField* field = FieldValue(AName);
    return field ? field->AsDate() : QDateTime();
}

void TEntityBase::SetValueOf(const QString& AName, const QVariant& AValue)
{
    // A missing field is skipped silently, so typed setters never add columns.
    if (TEntityField* field = FieldValue(AName))
        field->SetValue(AValue);
}

void TEntityBase::SetValueAsInteger(const QString& AName, int AValue)
{
    SetValueOf(AName, AValue);
}

void TEntityBase::SetValueAsBoolean(const QString& AName, bool AValue)
{
    // A 32-bit integer makes ValueType report Int, so AsSQLString writes 1 or 0 through the
    // integer path.
    SetValueOf(AName, qint32(AValue ? 1 : 0));
}

void TEntityBase::SetValueAsString(const QString& AName, const QString& AValue)
{
    SetValueOf(AName, AValue);
}

void TEntityBase::SetValueAsFloat(const QString& AName, double AValue)
{
    SetValueOf(AName, AValue);
}

void TEntityBase::SetValueAsDate(const QString& AName, const QDateTime& AValue)
{
    SetValueOf(AName, AValue);
}

QString TEntityBase::ToString() const
{
    QString text;
    for (const auto& [name, field] : FFields.ToArrayByIndex())
        text += name + u'=' + field->AsString() + u'\n';
    return text;
}

// ---------------------------------------------------------------------------
// TEntityList

TEntityList::TEntityList(const QString& ATableName, const QStringList& AKeyFields)
    : FTableName(ATableName)
    , FKeyFields(AKeyFields)
{
}

// Looks each key up again because the dictionary is walked by its key list; stops at the first
// modified entity.
bool TEntityList::IsModified() const
{
    const QList<QString>& keys = FItemsList.Keys();
    return std::any_of(keys.cbegin(), keys.cend(), [this](const QString& AKey) {
        return FItemsList.TryGetValue(AKey)->IsModified();
    });
}

// Example: " AB " and "c" give "ab_c"; trimming and lower-casing make keys from differently typed
// or padded text meet.
QString TEntityList::JoinKey(const QStringList& ATexts) const
{
    QString key;
    for (const QString& text : ATexts) {
        if (!key.isEmpty())
            key += u'_';
        key += TQzStringHelper::Trim(text).toLower();
    }
    return key;
}

QString TEntityList::GetKey(const TEntityBase& AEntity) const
{
    QStringList texts;
    for (const QString& keyField : FKeyFields)
        texts.append(AEntity.GetValueAsString(keyField));
    return JoinKey(texts);
}

QString TEntityList::GetKey(const TDataSet& ADataSet) const
{
    QStringList texts;
    for (const QString& keyField : FKeyFields) {
        const TField* field = ADataSet.FindField(keyField);
        texts.append(field ? field->AsString() : QString());
    }
    return JoinKey(texts);
}

// Values beyond the number of key fields are ignored.
QString TEntityList::GetKey(const QVariantList& AKeyValues) const
{
    QStringList texts;
    for (qsizetype i = 0; i < FKeyFields.size(); ++i)
        texts.append(i < AKeyValues.size() ? ValueText(AKeyValues.at(i)) : QString());
    return JoinKey(texts);
}

TEntityBase* TEntityList::AddUnderKey(const QString& AKey, std::unique_ptr<TEntityBase> AEntity)
{
    // Returning here frees AEntity, since the unique_ptr goes out of scope; a key already present
    // keeps its old entity.
    if (!AEntity || FItemsList.ContainsKey(AKey))
        return nullptr;
    TEntityBase* added = AEntity.get();
    FItemsList.Add(AKey, std::move(AEntity));
    return added;
}

TEntityBase* TEntityList::AddEntity(std::unique_ptr<TEntityBase> AEntity)
{
    if (!AEntity)
        return nullptr;
    const QString key = GetKey(*AEntity);
    return AddUnderKey(key, std::move(AEntity));
}

TEntityBase* TEntityList::AddEntity(const TDataSet& ADataSet)
{
    // The entity is built before the key is checked, so a duplicate row is read and then thrown
    // away.
    return AddUnderKey(GetKey(ADataSet), std::make_unique<TEntityBase>(FTableName, ADataSet));
}

TEntityBase* TEntityList::AddEntity(const QVariantList& AKeyValues)
{
    return AddUnderKey(GetKey(AKeyValues), std::make_unique<TEntityBase>(FTableName));
}

TEntityBase* TEntityList::Locate(const QVariantList& AKeyValues) const
{
    return FItemsList.TryGetValue(GetKey(AKeyValues));
}

bool TEntityList::Locate(const QVariantList& AKeyValues, TEntityBase*& AItem) const
{
    AItem = Locate(AKeyValues);
    return AItem != nullptr;
}

void TEntityList::MoveToDeleted(const QString& AKey)
{
    // Extract hands over ownership; AddOrSetValue frees any entity deleted earlier under the same
    // key.
    if (std::unique_ptr<TEntityBase> entity = FItemsList.Extract(AKey))
        FDeletedItems.AddOrSetValue(AKey, std::move(entity));
}

void TEntityList::Delete(const QVariantList& AKeyValues)
{
    MoveToDeleted(GetKey(AKeyValues));
}

void TEntityList::DeleteAll()
{
    // The keys are copied first because MoveToDeleted removes from FItemsList while the loop runs.
    const QList<QString> keys = FItemsList.Keys();
    for (const QString& key : keys)
        MoveToDeleted(key);
}

void TEntityList::Clear()
{
    FItemsList.Clear();
    FDeletedItems.Clear();
}

void TEntityList::Assign(const TEntityList& AList)
{
    // Without this check, Clear would free the very entities about to be copied.
    if (&AList == this)
        return;
    Clear();
    FTableName = AList.FTableName;
    FKeyFields = AList.FKeyFields;
    for (const auto& [key, entity] : AList.FItemsList.ToArrayByIndex())
        FItemsList.Add(key, std::make_unique<TEntityBase>(*entity));
}

TEntityBase* TEntityList::GetFirstItem() const
{
    return FItemsList.GetItemByIndex(0);
}

void TEntityList::FieldValueToList(const QString& AFieldName, QList<int>& AList) const
{
    for (const auto& [key, entity] : FItemsList.ToArrayByIndex()) {
        const int value = entity->GetValueAsInteger(AFieldName);
        // The value > 0 test also drops entities lacking the field, since those read as 0;
        // contains makes this quadratic in the result size.
        if (value > 0 && !AList.contains(value))
            AList.append(value);
    }
}
