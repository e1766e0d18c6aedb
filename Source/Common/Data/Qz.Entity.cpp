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

const QDate DayZero(1899, 12, 30);

// What an entity holds for a dataset field's current value: a null date,
// time or date-time becomes the integer 0, everything else stays as it is.
QVariant EntityValueOf(const TField& field)
{
    if (TFieldTypeHelper::IsTime(field.DataType()) && field.IsNull())
        return QVariant::fromValue(quint8(0));
    return field.Value();
}

// The exact decimal text of an integer of any kind. QVariant writes 8-bit
// integers as characters, and a 64-bit id must not be cut to 32 bits.
QString IntegerText(const QVariant& value)
{
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

// The text of any value as entities show it: the data layer's text, with
// integers in decimal.
QString ValueText(const QVariant& value)
{
    return VarIsOrdinal(value) ? IntegerText(value) : TField::ValueToText(value);
}

} // namespace

// ---------------------------------------------------------------------------
// TEntityField

TEntityField::TEntityField(TEntityBase* owner)
    : FOwner(owner)
    , FValue(VarNull())
{
}

TEntityField::TEntityField(TEntityBase* owner, const TField& field)
    : FOwner(owner)
    , FValue(EntityValueOf(field))
{
}

void TEntityField::SetValue(const QVariant& value)
{
    // VarIsSame keeps Empty and Null apart from each other and from every
    // other value.
    if (VarIsSame(FValue, value))
        return;
    FValue = value;
    FIsModified = true;
    if (FOwner)
        FOwner->FIsModified = true;
}

TEntityField& TEntityField::SetFieldValue(const QVariant& value)
{
    FValue = value;
    return *this;
}

void TEntityField::Assign(const TEntityField& source)
{
    FValue = source.FValue;
    FIsModified = source.FIsModified;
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
        return TLocalTime::FromLocal(DayZero, FValue.toTime());
    default:
        // A day count; the null date of a row is the count 0, the empty date.
        if (VarIsOrdinal(FValue) || VarTypeIsFloat(FValue.typeId()))
            return TDateTimeHelper::FromDayCount(FValue.toDouble());
        return QDateTime();
    }
}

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
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// ---------------------------------------------------------------------------
// TEntityBase

TEntityBase::TEntityBase(const QString& tableName)
    : FTableName(tableName)
{
}

TEntityBase::TEntityBase(const QString& tableName, const TDataSet& dataSet)
    : FTableName(tableName)
{
    Assign(dataSet);
    SetIsModified(false);
}

TEntityBase::TEntityBase(const TEntityBase& entity)
    : FTableName(entity.FTableName)
{
    Assign(entity);
}

void TEntityBase::SetIsModified(bool value)
{
    FIsModified = value;
    for (const auto& [name, field] : FFields.ToArrayByIndex())
        field->SetIsModified(value);
}

void TEntityBase::Assign(const TEntityBase& source)
{
    const QList<QString>& names = source.FFields.Keys();
    for (const QString& name : names) {
        if (FFields.ContainsKey(name))
            throw EListError(QStringLiteral("Duplicates not allowed"));
    }
    for (const QString& name : names) {
        auto field = std::make_unique<TEntityField>(this);
        field->SetFieldValue(source.FFields.TryGetValue(name)->Value());
        FFields.Add(name, std::move(field));
    }
}

void TEntityBase::Assign(const TDataSet& source)
{
    if (!source.Active() || source.RecordCount() == 0)
        return;
    for (const TField* dataField : source.Fields()) {
        if (TEntityField* field = FFields.TryGetValue(dataField->FieldName()))
            field->SetValue(EntityValueOf(*dataField));
        else
            FFields.Add(dataField->FieldName(), std::make_unique<TEntityField>(this, *dataField));
    }
}

void TEntityBase::SetData(const TDataSet& dataSet)
{
    Assign(dataSet);
    SetIsModified(false);
}

void TEntityBase::Clear()
{
    FFields.Clear();
    FIsModified = false;
}

TEntityField& TEntityBase::CreateField(const QString& name)
{
    if (TEntityField* field = FFields.TryGetValue(name))
        return *field;
    auto field = std::make_unique<TEntityField>(this);
    TEntityField& result = *field;
    FFields.Add(name, std::move(field));
    return result;
}

TEntityField& TEntityBase::CopyField(const QString& name, const TEntityField& source)
{
    TEntityField& field = CreateField(name);
    field.Assign(source);
    return field;
}

bool TEntityBase::FindModifiedField(const QString& name, TEntityField*& result) const
{
    TEntityField* field = FFields.TryGetValue(name);
    result = field && field->IsModified() ? field : nullptr;
    return result != nullptr;
}

int TEntityBase::GetValueAsInteger(const QString& name) const
{
    const TEntityField* field = FieldValue(name);
    return field ? field->AsInteger() : 0;
}

bool TEntityBase::GetValueAsBoolean(const QString& name) const
{
    const TEntityField* field = FieldValue(name);
    return field ? field->AsBoolean() : false;
}

QString TEntityBase::GetValueAsString(const QString& name) const
{
    const TEntityField* field = FieldValue(name);
    return field ? field->AsString() : QString();
}

double TEntityBase::GetValueAsFloat(const QString& name) const
{
    const TEntityField* field = FieldValue(name);
    return field ? field->AsFloat() : 0.0;
}

QDateTime TEntityBase::GetValueAsDate(const QString& name) const
{
    const TEntityField* field = FieldValue(name);
    return field ? field->AsDate() : QDateTime();
}

void TEntityBase::SetValueOf(const QString& name, const QVariant& value)
{
    if (TEntityField* field = FieldValue(name))
        field->SetValue(value);
}

void TEntityBase::SetValueAsInteger(const QString& name, int value)
{
    SetValueOf(name, value);
}

void TEntityBase::SetValueAsBoolean(const QString& name, bool value)
{
    SetValueOf(name, qint32(value ? 1 : 0));
}

void TEntityBase::SetValueAsString(const QString& name, const QString& value)
{
    SetValueOf(name, value);
}

void TEntityBase::SetValueAsFloat(const QString& name, double value)
{
    SetValueOf(name, value);
}

void TEntityBase::SetValueAsDate(const QString& name, const QDateTime& value)
{
    SetValueOf(name, value);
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

TEntityList::TEntityList(const QString& tableName, const QStringList& keyFields)
    : FTableName(tableName)
    , FKeyFields(keyFields)
{
}

bool TEntityList::IsModified() const
{
    const QList<QString>& keys = FItemsList.Keys();
    return std::any_of(keys.cbegin(), keys.cend(), [this](const QString& key) {
        return FItemsList.TryGetValue(key)->IsModified();
    });
}

QString TEntityList::JoinKey(const QStringList& texts) const
{
    QString key;
    for (const QString& text : texts) {
        if (!key.isEmpty())
            key += u'_';
        key += TQzStringHelper::Trim(text).toLower();
    }
    return key;
}

QString TEntityList::GetKey(const TEntityBase& entity) const
{
    QStringList texts;
    for (const QString& keyField : FKeyFields)
        texts.append(entity.GetValueAsString(keyField));
    return JoinKey(texts);
}

QString TEntityList::GetKey(const TDataSet& dataSet) const
{
    QStringList texts;
    for (const QString& keyField : FKeyFields) {
        const TField* field = dataSet.FindField(keyField);
        texts.append(field ? field->AsString() : QString());
    }
    return JoinKey(texts);
}

QString TEntityList::GetKey(const QVariantList& keyValues) const
{
    QStringList texts;
    for (qsizetype i = 0; i < FKeyFields.size(); ++i)
        texts.append(i < keyValues.size() ? ValueText(keyValues.at(i)) : QString());
    return JoinKey(texts);
}

TEntityBase* TEntityList::AddUnderKey(const QString& key, std::unique_ptr<TEntityBase> entity)
{
    if (!entity || FItemsList.ContainsKey(key))
        return nullptr;
    TEntityBase* added = entity.get();
    FItemsList.Add(key, std::move(entity));
    return added;
}

TEntityBase* TEntityList::AddEntity(std::unique_ptr<TEntityBase> entity)
{
    if (!entity)
        return nullptr;
    const QString key = GetKey(*entity);
    return AddUnderKey(key, std::move(entity));
}

TEntityBase* TEntityList::AddEntity(const TDataSet& dataSet)
{
    return AddUnderKey(GetKey(dataSet), std::make_unique<TEntityBase>(FTableName, dataSet));
}

TEntityBase* TEntityList::AddEntity(const QVariantList& keyValues)
{
    return AddUnderKey(GetKey(keyValues), std::make_unique<TEntityBase>(FTableName));
}

TEntityBase* TEntityList::Locate(const QVariantList& keyValues) const
{
    return FItemsList.TryGetValue(GetKey(keyValues));
}

bool TEntityList::Locate(const QVariantList& keyValues, TEntityBase*& item) const
{
    item = Locate(keyValues);
    return item != nullptr;
}

void TEntityList::MoveToDeleted(const QString& key)
{
    if (std::unique_ptr<TEntityBase> entity = FItemsList.Extract(key))
        FDeletedItems.AddOrSetValue(key, std::move(entity));
}

void TEntityList::Delete(const QVariantList& keyValues)
{
    MoveToDeleted(GetKey(keyValues));
}

void TEntityList::DeleteAll()
{
    const QList<QString> keys = FItemsList.Keys();
    for (const QString& key : keys)
        MoveToDeleted(key);
}

void TEntityList::Clear()
{
    FItemsList.Clear();
    FDeletedItems.Clear();
}

void TEntityList::Assign(const TEntityList& list)
{
    if (&list == this)
        return;
    Clear();
    FTableName = list.FTableName;
    FKeyFields = list.FKeyFields;
    for (const auto& [key, entity] : list.FItemsList.ToArrayByIndex())
        FItemsList.Add(key, std::make_unique<TEntityBase>(*entity));
}

TEntityBase* TEntityList::GetFirstItem() const
{
    return FItemsList.GetItemByIndex(0);
}

void TEntityList::FieldValueToList(const QString& fieldName, QList<int>& list) const
{
    for (const auto& [key, entity] : FItemsList.ToArrayByIndex()) {
        const int value = entity->GetValueAsInteger(fieldName);
        if (value > 0 && !list.contains(value))
            list.append(value);
    }
}
