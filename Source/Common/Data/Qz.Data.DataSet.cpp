#include "Qz.Data.DataSet.h"

#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"
#include "Qz.Variants.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

bool HasNoData(const QVariant& value)
{
    return VarIsNull(value) || VarIsEmpty(value);
}

enum class TValueKind
{
    Text,
    Int32,
    Int64,
    Boolean,
    Real,
    Date,
    Time,
    DateTime,
    Bytes,
    Any,
};

TValueKind KindOf(TFieldType type)
{
    switch (type) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::WideString:
    case TFieldType::WideMemo:
        return TValueKind::Text;
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::ShortInt:
    case TFieldType::Byte:
        return TValueKind::Int32;
    case TFieldType::AutoInc:
    case TFieldType::LargeInt:
    case TFieldType::LongWord:
        return TValueKind::Int64;
    case TFieldType::Boolean:
        return TValueKind::Boolean;
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD:
        return TValueKind::Real;
    case TFieldType::Date:
        return TValueKind::Date;
    case TFieldType::Time:
        return TValueKind::Time;
    case TFieldType::DateTime:
        return TValueKind::DateTime;
    case TFieldType::Blob:
        return TValueKind::Bytes;
    case TFieldType::Unknown:
        break;
    }
    return TValueKind::Any;
}

[[noreturn]] void ConvertFailed(const QVariant& value, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2")
                            .arg(TField::ValueToText(value), QLatin1String(what)));
}

qint64 ToInteger(const QVariant& value, qint64 low, qint64 high)
{
    const int typeId = value.typeId();
    bool ok = false;
    qint64 result = 0;
    if (typeId == QMetaType::Bool) {
        result = value.toBool() ? 1 : 0;
        ok = true;
    } else if (typeId == QMetaType::ULongLong) {
        const quint64 unsignedValue = value.toULongLong();
        ok = unsignedValue <= quint64(LLONG_MAX);
        result = qint64(unsignedValue);
    } else if (VarTypeIsOrdinal(typeId)) {
        result = value.toLongLong();
        ok = true;
    } else if (VarTypeIsFloat(typeId)) {
        const double real = value.toDouble();
        ok = std::isfinite(real) && real == std::trunc(real) && real >= -9.2e18 && real <= 9.2e18;
        result = qint64(real);
    } else if (typeId == QMetaType::QString) {
        result = value.toString().trimmed().toLongLong(&ok, 10);
    }
    if (!ok || result < low || result > high)
        ConvertFailed(value, "integer value");
    return result;
}

bool ToBoolean(const QVariant& value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::Bool)
        return value.toBool();
    if (VarTypeIsOrdinal(typeId))
        return value.toLongLong() != 0;
    if (VarTypeIsFloat(typeId))
        return value.toDouble() != 0.0;
    if (typeId == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const qint64 number = text.toLongLong(&ok, 10);
        if (ok)
            return number != 0;
    }
    ConvertFailed(value, "boolean value");
}

double ToReal(const QVariant& value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId))
        return value.toDouble();
    if (typeId == QMetaType::QString) {
        bool ok = false;
        const double result = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return result;
    }
    ConvertFailed(value, "floating point value");
}

// Reads the fixed positions of "yyyy-MM-dd HH:mm:ss.zzz" and of its shorter
// forms "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm" and "yyyy-MM-dd", the
// texts the cache stores; false for any other text.
bool ParseStoredDateTime(QStringView text, QDate& date, QTime& time)
{
    const qsizetype size = text.size();
    if (size != 10 && size != 16 && size != 19 && size != 23)
        return false;
    const auto number = [&text](qsizetype at, int count, int& value) {
        value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (!number(0, 4, year) || text[4] != u'-' || !number(5, 2, month) || text[7] != u'-'
        || !number(8, 2, day))
        return false;
    if (size > 10
        && (text[10] != u' ' || !number(11, 2, hour) || text[13] != u':' || !number(14, 2, minute)))
        return false;
    if (size > 16 && (text[16] != u':' || !number(17, 2, second)))
        return false;
    if (size > 19 && (text[19] != u'.' || !number(20, 3, msec)))
        return false;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, msec))
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second, msec);
    return true;
}

// The local date and time of a text: the stored form, else ISO 8601 (a time
// zone in it is converted to local time).
bool ParseDateTime(const QString& text, QDate& date, QTime& time)
{
    if (ParseStoredDateTime(text, date, time))
        return true;
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!iso.isValid())
        return false;
    TLocalTime::ToLocal(iso, date, time);
    return true;
}

QTime ParseTime(const QString& text)
{
    static const QStringList formats {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"),
                                      QStringLiteral("HH:mm")};
    for (const QString& format : formats) {
        const QTime result = QTime::fromString(text, format);
        if (result.isValid())
            return result;
    }
    return QTime();
}

// "yyyy-MM-dd HH:mm:ss.zzz" of a local date and time.
QString StoredDateTimeText(const QDate& date, const QTime& time)
{
    const int year = date.year();
    if (year < 0 || year > 9999)
        return QDateTime(date, time).toString(TField::DateTimeFormat);
    QString text(23, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = QChar(u'0' + value % 10);
            value /= 10;
        }
        out += digits;
    };
    const auto sep = [&out](char16_t c) {
        *out++ = QChar(c);
    };
    put(year, 4);
    sep(u'-');
    put(date.month(), 2);
    sep(u'-');
    put(date.day(), 2);
    sep(u' ');
    put(time.hour(), 2);
    sep(u':');
    put(time.minute(), 2);
    sep(u':');
    put(time.second(), 2);
    sep(u'.');
    put(time.msec(), 3);
    return text;
}

// Date and time kinds share one rule of the empty value (see
// TDateTimeHelper::IsEmpty): a null or invalid value, day zero at midnight
// and the day count 0 are all empty, and a field holds Null for them.
QVariant ToDateKind(const QVariant& value, TValueKind kind)
{
    const int typeId = value.typeId();
    QDate date;
    QTime time;
    bool hasDate = true;
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId)) {
        const double days = value.toDouble();
        if (days == 0)
            return VarNull();
        const QDateTime dateTime = TDateTimeHelper::FromDayCount(days);
        if (dateTime.isNull())
            ConvertFailed(value, "date and time");
        date = dateTime.date();
        time = dateTime.time();
    } else if (typeId == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        if (TDateTimeHelper::IsEmpty(dateTime))
            return VarNull();
        if (kind == TValueKind::DateTime)
            return dateTime;
        date = dateTime.date();
        time = dateTime.time();
    } else if (typeId == QMetaType::QDate) {
        date = value.toDate();
        time = QTime(0, 0);
    } else if (typeId == QMetaType::QTime) {
        time = value.toTime();
        if (!time.isValid())
            return VarNull();
        hasDate = false;
    } else if (typeId == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (!ParseDateTime(text, date, time)) {
            time = ParseTime(text);
            if (!time.isValid())
                ConvertFailed(value, "date and time");
            hasDate = false;
        }
    } else {
        ConvertFailed(value, "date and time");
    }
    if (hasDate && TDateTimeHelper::IsEmpty(QDateTime(date, time, Qt::UTC)))
        return VarNull();
    if (kind == TValueKind::Time)
        return time;
    if (!hasDate)
        ConvertFailed(value, "date and time");
    if (kind == TValueKind::Date)
        return date;
    return TLocalTime::FromLocal(date, time);
}

QByteArray BookmarkOf(quint64 id)
{
    QByteArray bytes(sizeof(id), Qt::Uninitialized);
    qToBigEndian(id, bytes.data());
    return bytes;
}

} // namespace

bool SameNameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TDataSet& dataSet, const QString& fieldName, TFieldType dataType, int size)
    : FDataSet(dataSet)
    , FFieldName(fieldName)
    , FDataType(dataType)
    , FSize(size)
{
}

void TField::SetSize(int size)
{
    FDataSet.CheckInactive();
    FSize = size;
}

QVariant TField::Value() const
{
    return FDataSet.FieldValue(Index());
}

void TField::SetValue(const QVariant& value)
{
    FDataSet.SetFieldValue(Index(), value);
}

void TField::Clear()
{
    SetValue(VarNull());
}

bool TField::IsNull() const
{
    return HasNoData(Value());
}

bool TField::CanModify() const
{
    return FDataSet.Active() && FDataSet.CanModify() && FDataSet.CanModifyField(Index());
}

QString TField::AsString() const
{
    return ValueToText(Value());
}

int TField::AsInteger() const
{
    const QVariant value = Value();
    return HasNoData(value) ? 0 : int(ToInteger(value, INT_MIN, INT_MAX));
}

qint64 TField::AsLargeInt() const
{
    const QVariant value = Value();
    return HasNoData(value) ? 0 : ToInteger(value, LLONG_MIN, LLONG_MAX);
}

double TField::AsFloat() const
{
    const QVariant value = Value();
    return HasNoData(value) ? 0.0 : ToReal(value);
}

bool TField::AsBoolean() const
{
    const QVariant value = Value();
    return HasNoData(value) ? false : ToBoolean(value);
}

QDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    return HasNoData(value) ? QDateTime() : ToDateKind(value, TValueKind::DateTime).toDateTime();
}

QVariant TField::ConvertValue(const QVariant& value, TFieldType type)
{
    if (HasNoData(value))
        return value;
    const TValueKind kind = KindOf(type);
    const int typeId = value.typeId();
    // Values of the field's own kind, as most values read from a file are.
    if ((kind == TValueKind::Text && typeId == QMetaType::QString)
        || (kind == TValueKind::Int64 && typeId == QMetaType::LongLong)
        || (kind == TValueKind::Real && typeId == QMetaType::Double))
        return value;
    // A blank text clears a field that does not hold text.
    if (typeId == QMetaType::QString && kind != TValueKind::Text && kind != TValueKind::Any
        && value.toString().trimmed().isEmpty())
        return VarNull();
    switch (kind) {
    case TValueKind::Text:
        return ValueToText(value);
    case TValueKind::Int32:
        return int(ToInteger(value, INT_MIN, INT_MAX));
    case TValueKind::Int64:
        return ToInteger(value, LLONG_MIN, LLONG_MAX);
    case TValueKind::Boolean:
        return ToBoolean(value);
    case TValueKind::Real:
        return ToReal(value);
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime:
        return ToDateKind(value, kind);
    case TValueKind::Bytes:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return ValueToText(value).toUtf8();
    case TValueKind::Any:
        break;
    }
    return value;
}

QString TField::ValueToText(const QVariant& value)
{
    if (HasNoData(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float:
    case QMetaType::Double:
        return QzFloatToStr(value.toDouble());
    case QMetaType::QDateTime: {
        // Stored as local time: the text carries no zone, and is read back
        // as local time.
        const QDateTime dateTime = value.toDateTime();
        if (TDateTimeHelper::IsEmpty(dateTime))
            return QString();
        QDate date;
        QTime time;
        TLocalTime::ToLocal(dateTime, date, time);
        return StoredDateTimeText(date, time);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        // Integers in decimal: QVariant writes 8-bit integers as characters.
        if (VarTypeIsOrdinal(value.typeId())) {
            return value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt
                ? QString::number(value.toULongLong())
                : QString::number(value.toLongLong());
        }
        return value.toString();
    }
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* dataSource)
{
    if (dataSource == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = dataSource;
    if (FDataSource)
        FDataSource->AddLink(this);
    DataSetChanged();
}

TDataSet* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    const TDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active();
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(QObject* parent)
    : QObject(parent)
{
}

TDataSource::TDataSource(TDataSet* dataSet, QObject* parent)
    : QObject(parent)
{
    SetDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    if (FDataSet)
        FDataSet->DetachSource(this);
    const QList<TDataLink*> links = std::exchange(FLinks, {});
    for (TDataLink* link : links) {
        link->FDataSource = nullptr;
        link->DataSetChanged();
    }
}

template <typename F> void TDataSource::ForEachLink(F&& notify)
{
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* link : links) {
        if (FLinks.contains(link))
            notify(*link);
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->DetachSource(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AttachSource(this);
    ForEachLink([](TDataLink& link) { link.DataSetChanged(); });
}

TDataSetState TDataSource::State() const
{
    return FDataSet ? FDataSet->State() : TDataSetState::Inactive;
}

void TDataSource::AddLink(TDataLink* link)
{
    if (!FLinks.contains(link))
        FLinks.append(link);
}

void TDataSource::RemoveLink(TDataLink* link)
{
    FLinks.removeAll(link);
}

void TDataSource::DataSetDestroyed()
{
    FDataSet = nullptr;
    ForEachLink([](TDataLink& link) { link.DataSetChanged(); });
}

void TDataSource::NotifyDataChange(TField* field)
{
    if (OnDataChange)
        OnDataChange(*this, field);
}

// ---------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& fieldName)
{
    if (fieldName == FFieldName)
        return;
    FFieldName = fieldName;
    Changed();
}

TField* TFieldDataLink::Field() const
{
    const TDataSet* dataSet = DataSet();
    return dataSet ? dataSet->FindField(FFieldName) : nullptr;
}

bool TFieldDataLink::Editing() const
{
    const TDataSetState state = DataSource() ? DataSource()->State() : TDataSetState::Inactive;
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

bool TFieldDataLink::Modify(const QVariant& value)
{
    if (!Active() || !Field())
        return false;
    if (!Editing())
        DataSet()->Edit();
    // Editing an empty dataset appends a record; look the field up again.
    Field()->SetValue(value);
    return true;
}

void TFieldDataLink::DataSetChanged()
{
    Changed();
}

void TFieldDataLink::DataSetScrolled()
{
    Changed();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    if (!field || field == Field())
        Changed();
}

void TFieldDataLink::Changed()
{
    if (OnDataChange)
        OnDataChange(*this);
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(QObject* parent)
    : QObject(parent)
{
}

TDataSet::~TDataSet()
{
    const QList<TDataSource*> sources = FSources;
    FSources.clear();
    for (TDataSource* source : sources)
        source->DataSetDestroyed();
}

TField& TDataSet::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Field index %1 out of range").arg(index));
    return *FFields[size_t(index)];
}

QList<TField*> TDataSet::Fields() const
{
    QList<TField*> result;
    result.reserve(FieldCount());
    for (const auto& field : FFields)
        result.append(field.get());
    return result;
}

TField& TDataSet::CreateField(const QString& fieldName, TFieldType dataType, int size)
{
    CheckInactive();
    if (fieldName.isEmpty())
        throw EDatabaseError(QStringLiteral("Field name missing"));
    if (FindField(fieldName))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    FFields.push_back(std::unique_ptr<TField>(new TField(*this, fieldName, dataType, size)));
    FFields.back()->FIndex = FieldCount() - 1;
    return *FFields.back();
}

void TDataSet::RemoveField(TField& field)
{
    CheckInactive();
    const auto found = std::find_if(FFields.begin(), FFields.end(),
                                    [&field](const auto& item) { return item.get() == &field; });
    if (found == FFields.end())
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field.FieldName()));
    for (auto later = FFields.erase(found); later != FFields.end(); ++later)
        --(*later)->FIndex;
}

int TDataSet::FieldIndex(const QString& fieldName) const
{
    for (size_t i = 0; i < FFields.size(); ++i) {
        // Most names differ in length: those are passed over at once.
        const QString& name = FFields[i]->FieldName();
        if (name.size() == fieldName.size() && SameNameText(name, fieldName))
            return int(i);
    }
    return -1;
}

TField* TDataSet::FindField(const QString& fieldName) const
{
    const int index = FieldIndex(fieldName);
    return index < 0 ? nullptr : FFields[size_t(index)].get();
}

TField& TDataSet::FieldByName(const QString& fieldName) const
{
    TField* field = FindField(fieldName);
    if (!field)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return *field;
}

void TDataSet::Open()
{
    if (Active())
        return;
    FRecords.clear();
    try {
        InternalOpen();
    } catch (...) {
        FRecords.clear();
        InternalClose();
        throw;
    }
    FState = TDataSetState::Browse;
    const bool empty = FRecords.isEmpty();
    SetCursor(empty ? -1 : 0, true, empty);
    NotifyDataSetChanged();
    Fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    EndEdit();
    FRecords.clear();
    FState = TDataSetState::Inactive;
    SetCursor(-1, true, true);
    InternalClose();
    NotifyDataSetChanged();
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > RecordCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Record number %1 out of range").arg(recNo));
    MoveTo(recNo - 1);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    const bool empty = FRecords.isEmpty();
    SetCursor(empty ? -1 : 0, true, empty);
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    SetCursor(RecordCount() - 1, FRecords.isEmpty(), true);
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && FEof) || (distance < 0 && FBof))
        return 0;
    Fire(BeforeScroll);
    const int count = RecordCount();
    const qint64 wanted = qint64(FIndex) + distance;
    int target = int(std::clamp<qint64>(wanted, 0, std::max(count - 1, 0)));
    if (count == 0)
        target = -1;
    const int moved = target - FIndex;
    SetCursor(target, wanted < 0 || count == 0, wanted >= count);
    if (moved != 0)
        NotifyScrolled();
    Fire(AfterScroll);
    return moved;
}

void TDataSet::Append()
{
    AddNewRecord(-1);
}

void TDataSet::Insert()
{
    AddNewRecord(FIndex);
}

void TDataSet::AddNewRecord(int position)
{
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    // The browse check may have dropped a record.
    if (position < 0 || position > RecordCount())
        position = RecordCount();
    Fire(BeforeScroll);
    FIndexBeforeInsert = FIndex;
    QVariantList values;
    values.fill(VarNull(), FieldCount());
    NotifySources([position](TDataSource& source) {
        source.ForEachLink(
            [position](TDataLink& link) { link.RowsAboutToBeInserted(position, position); });
    });
    FRecords.insert(position, TRecord {FNextId++, values});
    NotifySources([](TDataSource& source) {
        source.ForEachLink([](TDataLink& link) { link.RowsInserted(); });
    });
    FBuffer = values;
    FAssigned.assign(size_t(FieldCount()), false);
    FModified = false;
    FState = TDataSetState::Insert;
    SetCursor(position, false, false);
    NotifyEditingChanged();
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    if (FRecords.isEmpty()) {
        Append();
        return;
    }
    CheckCanModify();
    Fire(BeforeEdit);
    FBuffer = FRecords[FIndex].Values;
    FAssigned.assign(size_t(FieldCount()), false);
    FModified = false;
    FState = TDataSetState::Edit;
    NotifyEditingChanged();
    Fire(AfterEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    const bool inserting = FState == TDataSetState::Insert;
    const QVariantList oldValues = inserting ? QVariantList() : FRecords[FIndex].Values;
    TPostData data {FRecords[FIndex].Id, inserting, oldValues, FBuffer, FAssigned};
    InternalPost(data);
    FRecords[FIndex].Values = FBuffer;
    EndEdit();
    NotifyRecordChanged(nullptr);
    NotifyEditingChanged();
    Fire(AfterPost);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::RemoveRecord(int position)
{
    NotifySources([position](TDataSource& source) {
        source.ForEachLink(
            [position](TDataLink& link) { link.RowsAboutToBeRemoved(position, position); });
    });
    FRecords.removeAt(position);
    NotifySources([](TDataSource& source) {
        source.ForEachLink([](TDataLink& link) { link.RowsRemoved(); });
    });
}

void TDataSet::Cancel()
{
    if (FState == TDataSetState::Edit) {
        EndEdit();
        NotifyRecordChanged(nullptr);
        NotifyEditingChanged();
        return;
    }
    if (FState != TDataSetState::Insert)
        return;
    Fire(BeforeScroll);
    const int position = FIndex;
    EndEdit();
    RemoveRecord(position);
    const int count = RecordCount();
    if (count == 0)
        SetCursor(-1, true, true);
    else
        SetCursor(std::clamp(FIndexBeforeInsert, 0, count - 1), false, false);
    NotifyEditingChanged();
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (FRecords.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    Fire(BeforeScroll);
    const int position = FIndex;
    InternalDelete(FRecords[position].Id, FRecords[position].Values);
    const bool wasEditing = FState == TDataSetState::Edit;
    EndEdit();
    RemoveRecord(position);
    const int count = RecordCount();
    if (count == 0)
        SetCursor(-1, true, true);
    else if (position < count)
        SetCursor(position, false, false);
    else
        SetCursor(count - 1, false, true);
    if (wasEditing)
        NotifyEditingChanged();
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    if (FModified)
        Post();
    else
        Cancel();
}

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || FIndex < 0)
        return TBookmark();
    return BookmarkOf(FRecords[FIndex].Id);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (!Active() || bookmark.size() != qsizetype(sizeof(quint64)))
        return false;
    return IndexOfRecord(qFromBigEndian<quint64>(bookmark.constData())) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    MoveTo(IndexOfRecord(qFromBigEndian<quint64>(bookmark.constData())));
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues)
{
    CheckActive();
    CheckBrowseMode();
    const int index = FindRecord(FieldIndexes(keyFields), keyValues);
    if (index < 0)
        return false;
    MoveTo(index);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues,
                          const QString& resultFields) const
{
    if (!Active())
        return VarNull();
    const QList<int> results = FieldIndexes(resultFields);
    const int index = FindRecord(FieldIndexes(keyFields), keyValues);
    if (index < 0)
        return VarNull();
    if (results.size() == 1)
        return RecordValue(index, results.first());
    QVariantList values;
    for (const int field : results)
        values.append(RecordValue(index, field));
    return values;
}

QVariant TDataSet::RecordValue(int recordIndex, int fieldIndex) const
{
    if (recordIndex < 0 || recordIndex >= RecordCount() || fieldIndex < 0
        || fieldIndex >= FieldCount())
        return QVariant();
    if (recordIndex == FIndex && (FState == TDataSetState::Edit || FState == TDataSetState::Insert))
        return FBuffer.value(fieldIndex);
    return FRecords[recordIndex].Values.value(fieldIndex);
}

void TDataSet::DisableControls()
{
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0)
        NotifyDataSetChanged();
}

quint64 TDataSet::AddLoadedRecord(QVariantList values)
{
    QzAssert(FState == TDataSetState::Inactive, QStringLiteral("Records are loaded while opening"));
    values.resize(FieldCount(), VarNull());
    const quint64 id = FNextId++;
    FRecords.append(TRecord {id, std::move(values)});
    return id;
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::CheckEditing() const
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

int TDataSet::IndexOfRecord(quint64 id) const
{
    for (int i = 0; i < RecordCount(); ++i) {
        if (FRecords[i].Id == id)
            return i;
    }
    return -1;
}

QList<int> TDataSet::FieldIndexes(const QString& fieldNames) const
{
    QList<int> result;
    for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts))
        result.append(FieldByName(name.trimmed()).Index());
    if (result.isEmpty())
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldNames));
    return result;
}

int TDataSet::FindRecord(const QList<int>& fields, const QVariant& keyValues) const
{
    QVariantList keys;
    if (fields.size() == 1 && !(VarIsArray(keyValues) && keyValues.toList().size() == 1))
        keys.append(keyValues);
    else
        keys = keyValues.toList();
    if (keys.size() != fields.size())
        throw EArgumentException(QStringLiteral("%1 key values given for %2 key fields")
                                     .arg(keys.size())
                                     .arg(fields.size()));
    for (int record = 0; record < RecordCount(); ++record) {
        bool match = true;
        for (qsizetype i = 0; match && i < fields.size(); ++i)
            match = VarIsSame(RecordValue(record, fields[i]), keys[i]);
        if (match)
            return record;
    }
    return -1;
}

QVariant TDataSet::FieldValue(int fieldIndex) const
{
    if (!Active() || FIndex < 0)
        return VarNull();
    return RecordValue(FIndex, fieldIndex);
}

void TDataSet::SetFieldValue(int fieldIndex, const QVariant& value)
{
    CheckEditing();
    TField& field = Field(fieldIndex);
    if (!CanModifyField(fieldIndex))
        throw EDatabaseError(
            QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    FBuffer[fieldIndex] = TField::ConvertValue(value, field.DataType());
    FAssigned[size_t(fieldIndex)] = true;
    FModified = true;
    NotifyRecordChanged(&field);
}

void TDataSet::MoveTo(int index)
{
    Fire(BeforeScroll);
    SetCursor(index, false, false);
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::SetCursor(int index, bool bof, bool eof)
{
    FIndex = index;
    FBof = bof;
    FEof = eof;
}

void TDataSet::EndEdit()
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        FState = TDataSetState::Browse;
    FBuffer.clear();
    FAssigned.clear();
    FModified = false;
}

void TDataSet::Fire(const TDataSetNotifyEvent& event)
{
    if (event)
        event(*this);
}

template <typename F> void TDataSet::NotifySources(F&& notify)
{
    if (FDisableCount > 0)
        return;
    const QList<TDataSource*> sources = FSources;
    for (TDataSource* source : sources) {
        if (FSources.contains(source))
            notify(*source);
    }
}

void TDataSet::NotifyDataSetChanged()
{
    NotifySources([](TDataSource& source) {
        source.ForEachLink([](TDataLink& link) { link.DataSetChanged(); });
        source.NotifyDataChange(nullptr);
    });
}

void TDataSet::NotifyScrolled()
{
    NotifySources([](TDataSource& source) {
        source.ForEachLink([](TDataLink& link) { link.DataSetScrolled(); });
        source.NotifyDataChange(nullptr);
    });
}

void TDataSet::NotifyRecordChanged(TField* field)
{
    NotifySources([field](TDataSource& source) {
        source.ForEachLink([field](TDataLink& link) { link.RecordChanged(field); });
        source.NotifyDataChange(field);
    });
}

void TDataSet::NotifyEditingChanged()
{
    NotifySources([](TDataSource& source) {
        source.ForEachLink([](TDataLink& link) { link.EditingChanged(); });
    });
}

void TDataSet::AttachSource(TDataSource* source)
{
    if (!FSources.contains(source))
        FSources.append(source);
}

void TDataSet::DetachSource(TDataSource* source)
{
    FSources.removeAll(source);
}

// ---------------------------------------------------------------------------
// TFDMemTable

TFDMemTable::TFDMemTable(QObject* parent)
    : TDataSet(parent)
{
}
