/*
 * Holds an in-memory dataset whose records are lists of QVariant values, each with a record id,
 * together with the fields, cursor, edit buffer and change notifications built around them. TField
 * reads and writes its value through its dataset by field index, and ConvertValue brings each
 * value to the kind its field type asks for. TDataSet keeps the cursor (FIndex, FBof, FEof), edits
 * a copy of the current record in FBuffer, and hands each post or delete to InternalPost or
 * InternalDelete before changing the records it holds. TDataSource fans the dataset's
 * notifications out to its TDataLinks, such as TFieldDataLink. Long texts may arrive as raw UTF-8
 * kept in TStoredTexts blocks, and are decoded into values on their first read.
 */
#include "Qz.Data.DataSet.h"

#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"
#include "Qz.Variants.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Null or Empty (see Qz.Variants.h), told from the type asked once: this
// runs for every value a page reads, converts and shows.
bool HasNoData(const QVariant& AValue)
{
    // Only these two type ids count, so an empty string or a zero number is still data: a Text
    // field holding "" is not IsNull.
    const int typeId = AValue.typeId();
    return typeId == QMetaType::Nullptr || typeId == QMetaType::UnknownType;
}

// The storage kind a field type maps to. Any stands for types with no mapping, whose values
// ConvertValue returns unchanged.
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

// Unknown, and any type not listed in the switch, falls through to Any.
TValueKind ValueKindOf(TFieldType AType)
{
    switch (AType) {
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

// Raises EConvertError with the value's text and what was wanted, for example "'abc' is not a
// valid integer value". LoadUtf8 and LoadInteger catch it so that a load keeps the raw value
// instead of failing.
[[noreturn]] void ConvertFailed(const QVariant& AValue, const char* AWhat)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2")
                            .arg(TField::ValueToText(AValue), QLatin1String(AWhat)));
}

// Gives a qint64 within [ALow, AHigh], or raises. A text is trimmed and read in base 10, so " 42 "
// gives 42 and "4.2" fails. A type not handled by any branch leaves ok false and also raises.
qint64 ToInteger(const QVariant& AValue, qint64 ALow, qint64 AHigh)
{
    const int typeId = AValue.typeId();
    bool ok = false;
    qint64 result = 0;
    // The integers the cache and the view tables hold, read directly.
    if (typeId == QMetaType::LongLong) {
        result = *static_cast<const qint64*>(AValue.constData());
        ok = true;
    } else if (typeId == QMetaType::Int) {
        result = *static_cast<const int*>(AValue.constData());
        ok = true;
    } else if (typeId == QMetaType::Bool) {
        result = AValue.toBool() ? 1 : 0;
        ok = true;
    } else if (typeId == QMetaType::ULongLong) {
        const quint64 unsignedValue = AValue.toULongLong();
        // An unsigned value is accepted only while it fits a signed one, so 2^63 raises.
        ok = unsignedValue <= quint64(LLONG_MAX);
        result = qint64(unsignedValue);
    } else if (VarTypeIsOrdinal(typeId)) {
        result = AValue.toLongLong();
        ok = true;
    } else if (VarTypeIsFloat(typeId)) {
        const double real = AValue.toDouble();
        // Only a whole, finite double inside ±9.2e18 passes. That is just under qint64's limits of
        // about ±9.22e18, so the cast below stays in range. 2.0 gives 2, while 2.5 or NaN raises.
        ok = std::isfinite(real) && real == std::trunc(real) && real >= -9.2e18 && real <= 9.2e18;
        result = qint64(real);
    } else if (typeId == QMetaType::QString) {
        result = AValue.toString().trimmed().toLongLong(&ok, 10);
    }
    // The range check applies after every branch. AsInteger on a LongLong 3000000000 therefore
    // raises even though the value read without trouble.
    if (!ok || result < ALow || result > AHigh)
        ConvertFailed(AValue, "integer value");
    return result;
}

// A text must be "true" or "false" in any case, or a base-10 integer, which is true when nonzero.
// "yes" and "1.5" raise, and so does any other type.
bool ToBoolean(const QVariant& AValue)
{
    const int typeId = AValue.typeId();
    if (typeId == QMetaType::Bool)
        return AValue.toBool();
    if (VarTypeIsOrdinal(typeId))
        return AValue.toLongLong() != 0;
    if (VarTypeIsFloat(typeId))
        return AValue.toDouble() != 0.0;
    if (typeId == QMetaType::QString) {
        const QString text = AValue.toString().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const qint64 number = text.toLongLong(&ok, 10);
        if (ok)
            return number != 0;
    }
    ConvertFailed(AValue, "boolean value");
}

double ToReal(const QVariant& AValue)
{
    const int typeId = AValue.typeId();
    if (typeId == QMetaType::Bool)
        return AValue.toBool() ? 1.0 : 0.0;
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId))
        return AValue.toDouble();
    if (typeId == QMetaType::QString) {
        bool ok = false;
        const double result = AValue.toString().trimmed().toDouble(&ok);
        if (ok)
            return result;
    }
    ConvertFailed(AValue, "floating point value");
}

// This overload and the next let ParseStoredDateTime read UTF-16 text and UTF-8 bytes alike. A
// byte is made unsigned, so a non-ASCII byte is a value above 127 and never passes as a digit or
// separator.
char16_t CodeUnit(QStringView AText, qsizetype AAt)
{
    return AText[AAt].unicode();
}

char16_t CodeUnit(QByteArrayView AText, qsizetype AAt)
{
    return static_cast<unsigned char>(AText[AAt]);
}

// The Julian day of a date of the Gregorian calendar, for the years 1 to
// 9999 that the stored form holds.
constexpr qint64 GregorianJulianDay(int AYear, int AMonth, int ADay)
{
    // March is 1 for January and February, which counts them as months 10 and 11 of the year
    // before, so a leap day falls at the end of the counted year. For the first day of 1970: march
    // = 1, year = 6769, month = 10, giving 2440588.
    const int march = (14 - AMonth) / 12;
    const qint64 year = qint64(AYear) + 4800 - march;
    const int month = AMonth + 12 * march - 3;
    return ADay + (153 * month + 2) / 5 + 365 * year + year / 4 - year / 100 + year / 400 - 32045;
}
// The first check pins the Unix epoch day. The second checks that a leap day lies between the two
// dates.
static_assert(GregorianJulianDay(1970, 1, 1) == 2440588);
static_assert(GregorianJulianDay(2000, 3, 1) - GregorianJulianDay(2000, 2, 28) == 2);

// Year at least 1, month 1 to 12, and the day within its month under the Gregorian leap rule. Year
// 1900 has no February 29, year 2000 has one. No upper year bound is needed here, because the
// parser reads only four digits.
constexpr bool IsGregorianDate(int AYear, int AMonth, int ADay)
{
    constexpr std::array<int, 12> days {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AYear < 1 || AMonth < 1 || AMonth > 12 || ADay < 1)
        return false;
    const bool leap = AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0);
    return ADay <= (AMonth == 2 && leap ? 29 : days[size_t(AMonth - 1)]);
}

// Reads the fixed positions of "yyyy-MM-dd HH:mm:ss.zzz" and of its shorter
// forms "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm" and "yyyy-MM-dd", the
// texts the cache stores, in UTF-16 or in UTF-8; false for any other text.
template <typename TText> bool ParseStoredDateTime(TText AText, QDate& ADate, QTime& ATime)
{
    // The four accepted lengths are exactly those of the four stored forms; any other length is
    // rejected before a character is read.
    const qsizetype size = AText.size();
    if (size != 10 && size != 16 && size != 19 && size != 23)
        return false;
    const auto at = [&AText](qsizetype AAt) {
        return CodeUnit(AText, AAt);
    };
    // Reads ACount decimal digits from position AAt into AValue, and fails on the first character
    // that is not a digit.
    const auto number = [&at](qsizetype AAt, int ACount, int& AValue) {
        AValue = 0;
        for (qsizetype i = AAt; i < AAt + ACount; ++i) {
            const char16_t c = at(i);
            if (c < u'0' || c > u'9')
                return false;
            AValue = AValue * 10 + (c - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (!number(0, 4, year) || at(4) != u'-' || !number(5, 2, month) || at(7) != u'-'
        || !number(8, 2, day))
        return false;
    if (size > 10
        && (at(10) != u' ' || !number(11, 2, hour) || at(13) != u':' || !number(14, 2, minute)))
        return false;
    if (size > 16 && (at(16) != u':' || !number(17, 2, second)))
        return false;
    if (size > 19 && (at(19) != u'.' || !number(20, 3, msec)))
        return false;
    // Made from its day number and milliseconds, the value skips the checks
    // and conversions of QDate's and QTime's own constructors, which cost a
    // page read of many dates a good part of its time.
    if (!IsGregorianDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return false;
    ADate = QDate::fromJulianDay(GregorianJulianDay(year, month, day));
    // For example, 12:34:56.789 gives ((12*60+34)*60+56)*1000+789 = 45296789 milliseconds.
    ATime = QTime::fromMSecsSinceStartOfDay(((hour * 60 + minute) * 60 + second) * 1000 + msec);
    return true;
}

// The local date and time of a text: the stored form, else ISO 8601 (a time
// zone in it is converted to local time).
bool ParseDateTime(const QString& AText, QDate& ADate, QTime& ATime)
{
    // The fixed-position stored form is tried first. Qt's ISO parser runs only for texts that do
    // not match it.
    if (ParseStoredDateTime(QStringView(AText), ADate, ATime))
        return true;
    const QDateTime iso = QDateTime::fromString(AText, Qt::ISODateWithMs);
    if (!iso.isValid())
        return false;
    TLocalTime::ToLocal(iso, ADate, ATime);
    return true;
}

// Tries the formats from longest to shortest and returns an invalid QTime when none fits. A caller
// checks isValid before using the result.
QTime ParseTime(const QString& AText)
{
    static const QStringList formats {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"),
                                      QStringLiteral("HH:mm")};
    for (const QString& format : formats) {
        const QTime result = QTime::fromString(AText, format);
        if (result.isValid())
            return result;
    }
    return QTime();
}

// "yyyy-MM-dd HH:mm:ss.zzz" of a local date and time.
QString StoredDateTimeText(const QDate& ADate, const QTime& ATime)
{
    // The three parts at once: each of year(), month() and day() works them
    // all out from the day number again.
    int year = 0;
    int month = 0;
    int day = 0;
    ADate.getDate(&year, &month, &day);
    // put writes exactly four digits. A year below 0 or above 9999 would come out wrong, so such
    // dates take the slower Qt formatting instead.
    if (year < 0 || year > 9999)
        return QDateTime(ADate, ATime).toString(TField::DateTimeFormat);
    QString text(23, Qt::Uninitialized);
    QChar* out = text.data();
    // Writes the value as ADigits characters, right to left and zero-padded, then moves past them.
    // Leading digits beyond ADigits would be lost, which is why the year range is checked above.
    const auto put = [&out](int AValue, int ADigits) {
        for (int i = ADigits - 1; i >= 0; --i) {
            out[i] = QChar(u'0' + AValue % 10);
            AValue /= 10;
        }
        out += ADigits;
    };
    const auto sep = [&out](char16_t AC) {
        *out++ = QChar(AC);
    };
    put(year, 4);
    sep(u'-');
    put(month, 2);
    sep(u'-');
    put(day, 2);
    sep(u' ');
    const int msecs = ATime.msecsSinceStartOfDay();
    // Hours, minutes, seconds and milliseconds all come from the one millisecond count: 45296789
    // gives 12, 34, 56 and 789.
    put(msecs / 3600000, 2);
    sep(u':');
    put(msecs / 60000 % 60, 2);
    sep(u':');
    put(msecs / 1000 % 60, 2);
    sep(u'.');
    put(msecs % 1000, 3);
    return text;
}

// Date and time kinds share one rule of the empty value (see
// TDateTimeHelper::IsEmpty): a null or invalid value, day zero at midnight
// and the day count 0 are all empty, and a field holds Null for them.
QVariant ToDateKind(const QVariant& AValue, TValueKind AKind)
{
    const int typeId = AValue.typeId();
    QDate date;
    QTime time;
    bool hasDate = true;
    // A number is a day count read through TDateTimeHelper::FromDayCount. 0 is the empty value,
    // and a count that gives no date-time raises.
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId)) {
        const double days = AValue.toDouble();
        if (days == 0)
            return VarNull();
        const QDateTime dateTime = TDateTimeHelper::FromDayCount(days);
        if (dateTime.isNull())
            ConvertFailed(AValue, "date and time");
        date = dateTime.date();
        time = dateTime.time();
    } else if (typeId == QMetaType::QDateTime) {
        const QDateTime dateTime = AValue.toDateTime();
        if (TDateTimeHelper::IsEmpty(dateTime))
            return VarNull();
        // A DateTime field keeps a non-empty QDateTime exactly as given, zone included. Date and
        // Time kinds take only its date or time part.
        if (AKind == TValueKind::DateTime)
            return dateTime;
        date = dateTime.date();
        time = dateTime.time();
    } else if (typeId == QMetaType::QDate) {
        date = AValue.toDate();
        // A bare date stands for midnight of that day.
        time = QTime(0, 0);
    } else if (typeId == QMetaType::QTime) {
        time = AValue.toTime();
        if (!time.isValid())
            return VarNull();
        hasDate = false;
    } else if (typeId == QMetaType::QString) {
        // A text is read as a stored or ISO date-time, failing that as a time alone, and it raises
        // when neither fits.
        const QString text = static_cast<const QString*>(AValue.constData())->trimmed();
        if (!ParseDateTime(text, date, time)) {
            time = ParseTime(text);
            if (!time.isValid())
                ConvertFailed(AValue, "date and time");
            hasDate = false;
        }
    } else {
        ConvertFailed(AValue, "date and time");
    }
    if (hasDate && TDateTimeHelper::IsEmpty(QDateTime(date, time, Qt::UTC)))
        return VarNull();
    // A Time field takes only the time, even when a date came with it. Date and DateTime need a
    // date, so a text such as "12:30" raises for them.
    if (AKind == TValueKind::Time)
        return time;
    if (!hasDate)
        ConvertFailed(AValue, "date and time");
    if (AKind == TValueKind::Date)
        return date;
    // The local date and time become a QDateTime through TLocalTime::FromLocal.
    return TLocalTime::FromLocal(date, time);
}

// A bookmark is the record id as 8 big-endian bytes. BookmarkValid and GotoBookmark read it back
// with qFromBigEndian and reject any other size.
QByteArray BookmarkOf(quint64 AId)
{
    QByteArray bytes(sizeof(AId), Qt::Uninitialized);
    qToBigEndian(AId, bytes.data());
    return bytes;
}

} // namespace

// Compares names case-insensitively for ASCII letters only: "ID" matches "id", while other
// characters must be identical. FieldIndex uses it for every field look-up.
bool SameNameText(QStringView AA, QStringView AB)
{
    if (AA.size() != AB.size())
        return false;
    for (qsizetype i = 0; i < AA.size(); ++i) {
        char16_t x = AA[i].unicode();
        char16_t y = AB[i].unicode();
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

TField::TField(TDataSet& ADataSet, const QString& AFieldName, TFieldType ADataType, int ASize)
    : FDataSet(ADataSet)
    , FFieldName(AFieldName)
    , FDataType(ADataType)
    , FSize(ASize)
{
}

// The size can change only while the dataset is closed; CheckInactive raises otherwise.
void TField::SetSize(int ASize)
{
    FDataSet.CheckInactive();
    FSize = ASize;
}

// The read goes through the field's index. It returns the edit buffer while the current record is
// being edited, the held record otherwise, and Null when the dataset is closed or has no current
// record.
QVariant TField::Value() const
{
    return FDataSet.FieldValue(Index());
}

void TField::SetValue(const QVariant& AValue)
{
    FDataSet.SetFieldValue(Index(), AValue);
}

void TField::Clear()
{
    SetValue(VarNull());
}

// True for Null and Empty only, so a Text field holding "" is not null.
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

// Null or Empty reads as 0. Any other value goes through the strict conversion, so "abc" or a
// value above INT_MAX raises EConvertError.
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
    // The held value is converted again on every call, and a text value is parsed each time.
    return HasNoData(value) ? QDateTime() : ToDateKind(value, TValueKind::DateTime).toDateTime();
}

namespace {

// An integer in decimal. QString::number goes through the locale's number
// machinery, which a grid pays for in every integer cell it paints.
template <typename T> QString DecimalText(T AValue)
{
    // 24 characters hold any 64-bit integer with its sign (at most 20), so to_chars cannot run out
    // of room here.
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), AValue);
    return QString::fromLatin1(digits, end.ptr - digits);
}

// A value of the field's own kind, as most values read from a file are, and
// a date-time copied from another dataset (converted once already).
bool IsOfOwnKind(const QVariant& AValue, TValueKind AKind)
{
    // Date, Time and Bytes kinds never count, so their values always go through ConvertValue. An
    // empty QDateTime does not count either, so there it turns into Null.
    const int typeId = AValue.typeId();
    return (AKind == TValueKind::Text && typeId == QMetaType::QString)
        || (AKind == TValueKind::Int32 && typeId == QMetaType::Int)
        || (AKind == TValueKind::Int64 && typeId == QMetaType::LongLong)
        || (AKind == TValueKind::Boolean && typeId == QMetaType::Bool)
        || (AKind == TValueKind::Real && typeId == QMetaType::Double)
        || (AKind == TValueKind::DateTime && typeId == QMetaType::QDateTime
            && !TDateTimeHelper::IsEmpty(*static_cast<const QDateTime*>(AValue.constData())));
}

} // namespace

// Replaces AValue with its converted form. It may raise EConvertError from ConvertValue, and the
// value is then left as it was.
void TField::ConvertInPlace(QVariant& AValue, TFieldType AType)
{
    // Most values are of their field's own kind already: that is asked first.
    const TValueKind kind = ValueKindOf(AType);
    if (IsOfOwnKind(AValue, kind) || HasNoData(AValue))
        return;
    // Then the integers a file holds in 64 bits for a field of 32.
    if (kind == TValueKind::Int32 && AValue.typeId() == QMetaType::LongLong) {
        const qint64 value = *static_cast<const qint64*>(AValue.constData());
        if (value >= INT_MIN && value <= INT_MAX) {
            AValue = int(value);
            return;
        }
    }
    AValue = ConvertValue(AValue, AType);
}

// Text and Any kinds take the decoded string. A DateTime field reads the stored form straight from
// the bytes, with no QString made. Every other kind decodes first and then converts, which may
// raise.
QVariant TField::ConvertUtf8(QByteArrayView AText, TFieldType AType)
{
    const TValueKind kind = ValueKindOf(AType);
    if (kind == TValueKind::Text || kind == TValueKind::Any)
        return QString::fromUtf8(AText);
    QDate date;
    QTime time;
    if (kind == TValueKind::DateTime && ParseStoredDateTime(AText, date, time)) {
        // Day zero at midnight is the empty date-time (see ToDateKind).
        if (time.msecsSinceStartOfDay() == 0 && date == QDate(1899, 12, 30))
            return VarNull();
        return TLocalTime::FromLocal(date, time);
    }
    return ConvertValue(QString::fromUtf8(AText), AType);
}

// A text that cannot be converted is kept as its decoded string, so a loaded field may hold a
// QString that is not of its own kind.
QVariant TField::LoadUtf8(QByteArrayView AText, TFieldType AType)
{
    try {
        return ConvertUtf8(AText, AType);
    } catch (const EConvertError&) {
        return QString::fromUtf8(AText);
    }
}

// Integer fields take the value directly. An Int32 field whose value is out of range falls through
// to ConvertInPlace, which raises; the raise is caught, and the qint64 is kept as it is. Other
// kinds, such as Real or Boolean, are converted when they can be.
QVariant TField::LoadInteger(qint64 AValue, TFieldType AType)
{
    switch (ValueKindOf(AType)) {
    case TValueKind::Int32:
        if (AValue >= INT_MIN && AValue <= INT_MAX)
            return int(AValue);
        break;
    case TValueKind::Int64:
    case TValueKind::Any:
        return AValue;
    default:
        break;
    }
    QVariant value(AValue);
    try {
        ConvertInPlace(value, AType);
    } catch (const EConvertError&) {
    }
    return value;
}

// Only texts longer than ShortText for Text-kind fields are kept as raw bytes and decoded later;
// shorter ones are decoded at once.
bool TField::KeepsStoredText(TFieldType AType, qsizetype ASize)
{
    return ASize > ShortText && ValueKindOf(AType) == TValueKind::Text;
}

// Decodes a TStoredText in place, so later reads find a plain value, and leaves any other value as
// it is. The TStoredText points into TStoredTexts blocks, which must still be alive at this point.
void TField::LoadStoredText(QVariant& AValue, TFieldType AType)
{
    static const int storedText = QMetaType::fromType<TStoredText>().id();
    if (AValue.typeId() != storedText)
        return;
    const auto* text = static_cast<const TStoredText*>(AValue.constData());
    AValue = LoadUtf8(QByteArrayView(text->Data, text->Size), AType);
}

// Null and Empty, and values already of their own kind, come back unchanged. Otherwise the field's
// kind decides. For an Integer field, " " gives Null, "12" gives 12 and "x" raises. For a Text
// field, 1.5 gives its text from QzFloatToStr.
QVariant TField::ConvertValue(const QVariant& AValue, TFieldType AType)
{
    if (HasNoData(AValue))
        return AValue;
    const TValueKind kind = ValueKindOf(AType);
    const int typeId = AValue.typeId();
    if (IsOfOwnKind(AValue, kind))
        return AValue;
    // A blank text clears a field that does not hold text.
    if (typeId == QMetaType::QString && kind != TValueKind::Text && kind != TValueKind::Any
        && static_cast<const QString*>(AValue.constData())->trimmed().isEmpty())
        return VarNull();
    switch (kind) {
    case TValueKind::Text:
        return ValueToText(AValue);
    case TValueKind::Int32:
        return int(ToInteger(AValue, INT_MIN, INT_MAX));
    case TValueKind::Int64:
        return ToInteger(AValue, LLONG_MIN, LLONG_MAX);
    case TValueKind::Boolean:
        return ToBoolean(AValue);
    case TValueKind::Real:
        return ToReal(AValue);
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime:
        return ToDateKind(AValue, kind);
    case TValueKind::Bytes:
        // A byte array is kept as it is. Any other value becomes the UTF-8 bytes of its text.
        if (AValue.typeId() == QMetaType::QByteArray)
            return AValue;
        return ValueToText(AValue).toUtf8();
    case TValueKind::Any:
        break;
    }
    return AValue;
}

// Gives the text a value is stored and shown as. Null and Empty give an empty string. Date-times,
// dates and times use the fixed forms that ParseStoredDateTime and ParseTime read back.
QString TField::ValueToText(const QVariant& AValue)
{
    const int typeId = AValue.typeId();
    switch (typeId) {
    case QMetaType::QString:
        return *static_cast<const QString*>(AValue.constData());
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Int:
        return DecimalText(*static_cast<const int*>(AValue.constData()));
    case QMetaType::LongLong:
        return DecimalText(*static_cast<const qint64*>(AValue.constData()));
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float:
    case QMetaType::Double:
        return QzFloatToStr(AValue.toDouble());
    case QMetaType::QDateTime: {
        // Stored as local time: the text carries no zone, and is read back
        // as local time.
        const QDateTime dateTime = AValue.toDateTime();
        if (TDateTimeHelper::IsEmpty(dateTime))
            return QString();
        QDate date;
        QTime time;
        TLocalTime::ToLocal(dateTime, date, time);
        return StoredDateTimeText(date, time);
    }
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return AValue.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(AValue.toByteArray());
    default:
        // Integers in decimal: QVariant writes 8-bit integers as characters.
        if (VarTypeIsOrdinal(AValue.typeId())) {
            return AValue.typeId() == QMetaType::ULongLong || AValue.typeId() == QMetaType::UInt
                ? DecimalText(AValue.toULongLong())
                : DecimalText(AValue.toLongLong());
        }
        return AValue.toString();
    }
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink()
{
    // Unregisters from its source, so the source never notifies a destroyed link.
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

// The link is moved from its old source to the new one, and DataSetChanged fires even when the new
// source is null.
void TDataLink::SetDataSource(TDataSource* ADataSource)
{
    if (ADataSource == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = ADataSource;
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

TDataSource::TDataSource(QObject* AParent)
    : QObject(AParent)
{
}

TDataSource::TDataSource(TDataSet* ADataSet, QObject* AParent)
    : QObject(AParent)
{
    SetDataSet(ADataSet);
}

// Detaches from the dataset, then takes the whole link list. Each link's source is nulled before
// it is told, so the link's own later SetDataSource or destructor does not call back into this
// source.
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

// Iterates a copy, so a callback may add or remove links. A link removed by an earlier callback is
// skipped, and one added during the loop is not visited.
template <typename F> void TDataSource::ForEachLink(F&& ANotify)
{
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* link : links) {
        if (FLinks.contains(link))
            ANotify(*link);
    }
}

void TDataSource::SetDataSet(TDataSet* ADataSet)
{
    if (ADataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->DetachSource(this);
    FDataSet = ADataSet;
    if (FDataSet)
        FDataSet->AttachSource(this);
    ForEachLink([](TDataLink& ALink) { ALink.DataSetChanged(); });
}

TDataSetState TDataSource::State() const
{
    return FDataSet ? FDataSet->State() : TDataSetState::Inactive;
}

void TDataSource::AddLink(TDataLink* ALink)
{
    if (!FLinks.contains(ALink))
        FLinks.append(ALink);
}

void TDataSource::RemoveLink(TDataLink* ALink)
{
    FLinks.removeAll(ALink);
}

// Called from TDataSet's destructor. The source lives on without a dataset, and its links see the
// change.
void TDataSource::DataSetDestroyed()
{
    FDataSet = nullptr;
    ForEachLink([](TDataLink& ALink) { ALink.DataSetChanged(); });
}

void TDataSource::NotifyDataChange(TField* AField)
{
    if (OnDataChange)
        OnDataChange(*this, AField);
}

// ---------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& AFieldName)
{
    if (AFieldName == FFieldName)
        return;
    FFieldName = AFieldName;
    Changed();
}

// Looked up by name on every call, case-insensitively. The result follows fields being added or
// removed, and is null without a dataset or a matching field.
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

// Returns false, changing nothing, when the link is inactive or the field is missing. Otherwise it
// enters Edit when needed and sets the value, which may raise from the field's conversion.
bool TFieldDataLink::Modify(const QVariant& AValue)
{
    if (!Active() || !Field())
        return false;
    if (!Editing())
        DataSet()->Edit();
    // Editing an empty dataset appends a record; look the field up again.
    Field()->SetValue(AValue);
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

// A null field means the whole record changed, so every field link refreshes.
void TFieldDataLink::RecordChanged(TField* AField)
{
    if (!AField || AField == Field())
        Changed();
}

void TFieldDataLink::Changed()
{
    if (OnDataChange)
        OnDataChange(*this);
}

// ---------------------------------------------------------------------------
// TStoredTexts

TStoredTexts::TStoredTexts(TStoredTexts&& AOther) noexcept
    : FBlocks(std::move(AOther.FBlocks))
    , FFree(std::exchange(AOther.FFree, nullptr))
    , FLeft(std::exchange(AOther.FLeft, 0))
{
}

TStoredTexts& TStoredTexts::operator=(TStoredTexts&& AOther) noexcept
{
    FBlocks = std::move(AOther.FBlocks);
    FFree = std::exchange(AOther.FFree, nullptr);
    FLeft = std::exchange(AOther.FLeft, 0);
    return *this;
}

// Takes over the other's blocks. This object's current block keeps filling, so the other's unused
// space is never reused. The moved blocks do not move in memory, so TStoredText pointers into them
// stay valid.
void TStoredTexts::Adopt(TStoredTexts&& AOther)
{
    std::move(AOther.FBlocks.begin(), AOther.FBlocks.end(), std::back_inserter(FBlocks));
    AOther = TStoredTexts();
}

// Copies the bytes into owned storage and returns a TStoredText pointing at the copy. The copy
// lives as long as this object or whatever adopts its blocks. A text longer than a quarter block
// gets a block of its own. When a short text does not fit in what is left, a new block starts and
// the old remainder is left unused.
QVariant TStoredTexts::Keep(QByteArrayView AText)
{
    const qsizetype size = AText.size();
    char* copy = nullptr;
    if (size > BlockSize / 4) {
        // A long text has a block of its own: the block at hand stays for the
        // short ones.
        FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(size)));
        copy = FBlocks.back().get();
    } else {
        if (size > FLeft) {
            FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(BlockSize)));
            FFree = FBlocks.back().get();
            FLeft = BlockSize;
        }
        copy = FFree;
        FFree += size;
        FLeft -= size;
    }
    std::memcpy(copy, AText.data(), size_t(size));
    return QVariant::fromValue(TStoredText {copy, size});
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(QObject* AParent)
    : QObject(AParent)
{
}

// Copies and clears the source list first, so DetachSource calls made during the loop find nothing
// to remove.
TDataSet::~TDataSet()
{
    const QList<TDataSource*> sources = FSources;
    FSources.clear();
    for (TDataSource* source : sources)
        source->DataSetDestroyed();
}

TField& TDataSet::Field(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FieldCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Field index %1 out of range").arg(AIndex));
    return *FFields[size_t(AIndex)];
}

QList<TField*> TDataSet::Fields() const
{
    QList<TField*> result;
    result.reserve(FieldCount());
    for (const auto& field : FFields)
        result.append(field.get());
    return result;
}

// Works only while closed. The name must be non-empty and unique, compared case-insensitively, and
// the new field's index is its position.
TField& TDataSet::CreateField(const QString& AFieldName, TFieldType ADataType, int ASize)
{
    CheckInactive();
    if (AFieldName.isEmpty())
        throw EDatabaseError(QStringLiteral("Field name missing"));
    if (FindField(AFieldName))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(AFieldName));
    FFields.push_back(std::unique_ptr<TField>(new TField(*this, AFieldName, ADataType, ASize)));
    FFields.back()->FIndex = FieldCount() - 1;
    return *FFields.back();
}

void TDataSet::RemoveField(TField& AField)
{
    CheckInactive();
    const auto found = std::find_if(FFields.begin(), FFields.end(), [&AField](const auto& AItem) {
        return AItem.get() == &AField;
    });
    if (found == FFields.end())
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(AField.FieldName()));
    // erase destroys the removed TField, so references to it dangle. Each later field's index
    // drops by one, so Index always equals the field's position.
    for (auto later = FFields.erase(found); later != FFields.end(); ++later)
        --(*later)->FIndex;
}

int TDataSet::FieldIndex(const QString& AFieldName) const
{
    for (size_t i = 0; i < FFields.size(); ++i) {
        // Most names differ in length: those are passed over at once.
        const QString& name = FFields[i]->FieldName();
        if (name.size() == AFieldName.size() && SameNameText(name, AFieldName))
            return int(i);
    }
    return -1;
}

TField* TDataSet::FindField(const QString& AFieldName) const
{
    const int index = FieldIndex(AFieldName);
    return index < 0 ? nullptr : FFields[size_t(index)].get();
}

TField& TDataSet::FieldByName(const QString& AFieldName) const
{
    TField* field = FindField(AFieldName);
    if (!field)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(AFieldName));
    return *field;
}

// Records are cleared before InternalOpen, so it loads into an empty list; AddLoadedRecord
// requires the Inactive state, which still holds during the load. On failure the records are
// cleared, InternalClose runs, the state stays Inactive and the error is raised again. After the
// load the cursor is on the first record, or at -1 with Bof and Eof set when there are none.
void TDataSet::Open()
{
    if (Active())
        return;
    ClearRecords();
    try {
        InternalOpen();
    } catch (...) {
        ClearRecords();
        InternalClose();
        throw;
    }
    FState = TDataSetState::Browse;
    const bool empty = FRecords.isEmpty();
    SetCursor(empty ? -1 : 0, true, empty);
    NotifyDataSetChanged();
    Fire(AfterScroll);
}

// An edit in progress is dropped, not posted. EndEdit only resets the state, so unposted changes
// are lost.
void TDataSet::Close()
{
    if (!Active())
        return;
    EndEdit();
    ClearRecords();
    FState = TDataSetState::Inactive;
    SetCursor(-1, true, true);
    InternalClose();
    NotifyDataSetChanged();
}

QList<QVariantList> TDataSet::TakeRecords()
{
    // Every stored text is decoded first, because the returned values leave without the text
    // blocks they point into.
    for (const TRecord& record : std::as_const(FRecords))
        LoadStoredTexts(record);
    return TakeLoadedRecords().Values;
}

TLoadedRecords TDataSet::TakeLoadedRecords()
{
    // Hands over the raw values together with their text blocks, so TStoredText values stay valid,
    // and then closes. A closed dataset gives nothing.
    TLoadedRecords taken;
    if (!Active())
        return taken;
    EndEdit();
    taken.Values.reserve(FRecords.size());
    for (TRecord& record : FRecords)
        taken.Values.append(std::move(record.Values));
    // Moved out before Close, whose ClearRecords would otherwise free the blocks these values
    // point into.
    taken.Texts = std::move(FStoredTexts);
    Close();
    return taken;
}

void TDataSet::SetActive(bool AActive)
{
    if (AActive)
        Open();
    else
        Close();
}

void TDataSet::SetRecNo(int ARecNo)
{
    CheckActive();
    CheckBrowseMode();
    // Record numbers are 1-based: 1 is the first record and RecordCount the last.
    if (ARecNo < 1 || ARecNo > RecordCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Record number %1 out of range").arg(ARecNo));
    MoveTo(ARecNo - 1);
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
    // The cursor goes to the last record, or to -1 when there is none. Eof is always set, and Bof
    // only for an empty dataset.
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

// Moves at most to either end and returns how far it actually went. With 5 records at index 3,
// MoveBy(4) wants 7, lands at 4, returns 1 and sets Eof. MoveBy(-10) lands at 0, returns -3 and
// sets Bof. Moving further while already at Eof or Bof returns 0 without firing scroll events.
int TDataSet::MoveBy(int ADistance)
{
    CheckActive();
    CheckBrowseMode();
    if (ADistance == 0 || (ADistance > 0 && FEof) || (ADistance < 0 && FBof))
        return 0;
    Fire(BeforeScroll);
    const int count = RecordCount();
    const qint64 wanted = qint64(FIndex) + ADistance;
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

// The new record enters the held records at once, filled with Null values, and the buffer holds
// the same values. Cancel removes the record again, and Post writes the buffer into it. On an
// empty dataset FIndex is -1, so Insert appends.
void TDataSet::AddNewRecord(int APosition)
{
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    // The browse check may have dropped a record.
    if (APosition < 0 || APosition > RecordCount())
        APosition = RecordCount();
    Fire(BeforeScroll);
    // Kept so that Cancel can return to the record that was current before the insert.
    FIndexBeforeInsert = FIndex;
    QVariantList values;
    values.fill(VarNull(), FieldCount());
    NotifySources([APosition](TDataSource& ASource) {
        ASource.ForEachLink(
            [APosition](TDataLink& ALink) { ALink.RowsAboutToBeInserted(APosition, APosition); });
    });
    FRecords.insert(APosition, TRecord {FNextId++, values});
    NotifySources([](TDataSource& ASource) {
        ASource.ForEachLink([](TDataLink& ALink) { ALink.RowsInserted(); });
    });
    FBuffer = values;
    FAssigned.assign(size_t(FieldCount()), false);
    FModified = false;
    FState = TDataSetState::Insert;
    SetCursor(APosition, false, false);
    NotifyEditingChanged();
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    // An empty dataset has no record to edit, so Edit appends one and the state becomes Insert.
    // This is why TFieldDataLink::Modify looks its field up again afterwards.
    if (FRecords.isEmpty()) {
        Append();
        return;
    }
    CheckCanModify();
    Fire(BeforeEdit);
    // Stored texts are decoded first, so the buffer holds plain values.
    LoadStoredTexts(FRecords[FIndex]);
    FBuffer = FRecords[FIndex].Values;
    FAssigned.assign(size_t(FieldCount()), false);
    FModified = false;
    FState = TDataSetState::Edit;
    NotifyEditingChanged();
    Fire(AfterEdit);
}

// Does nothing outside Edit or Insert. InternalPost runs even when nothing was assigned. If it
// raises, the state, the buffer and the held record stay as they were; only after it succeeds does
// the record take the buffer.
void TDataSet::Post()
{
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    const bool inserting = FState == TDataSetState::Insert;
    // An insert has no old values. An edit passes the values held before the edit began.
    const QVariantList oldValues = inserting ? QVariantList() : FRecords[FIndex].Values;
    TPostData data {FRecords[FIndex].Id, inserting, oldValues, FBuffer, FAssigned};
    InternalPost(data);
    FRecords[FIndex].Values = std::move(FBuffer);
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

// Only the row notifications surround the removal; the cursor is left for the caller to set.
void TDataSet::RemoveRecord(int APosition)
{
    NotifySources([APosition](TDataSource& ASource) {
        ASource.ForEachLink(
            [APosition](TDataLink& ALink) { ALink.RowsAboutToBeRemoved(APosition, APosition); });
    });
    FRecords.removeAt(APosition);
    NotifySources([](TDataSource& ASource) {
        ASource.ForEachLink([](TDataLink& ALink) { ALink.RowsRemoved(); });
    });
}

// In Edit, the buffer is dropped and the record stays as it was. In Insert, the placeholder record
// is removed and the cursor returns to the record that was current before, clamped to the records
// left. In any other state nothing happens.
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

// Cancelling an insert counts as deleting the new record. Otherwise InternalDelete runs first, and
// if it raises, the record stays. An edit on the record is dropped along with it.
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
    LoadStoredTexts(FRecords[position]);
    InternalDelete(FRecords[position].Id, FRecords[position].Values);
    const bool wasEditing = FState == TDataSetState::Edit;
    EndEdit();
    RemoveRecord(position);
    SetCursorAfterRemoval(position);
    if (wasEditing)
        NotifyEditingChanged();
    NotifyScrolled();
    Fire(AfterScroll);
}

// Changes a held record that is not under edit, converting each value to its field's type. Only
// the held values change: InternalPost is not called. The current record notifies as a record
// change, any other record as a changed row.
void TDataSet::SetRecordValues(int ARecordIndex, const QHash<int, QVariant>& AValues)
{
    CheckHeldRecord(ARecordIndex);
    TRecord& record = FRecords[ARecordIndex];
    LoadStoredTexts(record);
    for (auto value = AValues.cbegin(); value != AValues.cend(); ++value) {
        const int field = value.key();
        if (field < 0 || field >= FieldCount() || field >= record.Values.size())
            throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(field));
        record.Values[field] = TField::ConvertValue(value.value(), Field(field).DataType());
    }
    if (ARecordIndex == FIndex) {
        NotifyRecordChanged(nullptr);
        return;
    }
    NotifySources([ARecordIndex](TDataSource& ASource) {
        ASource.ForEachLink([ARecordIndex](TDataLink& ALink) { ALink.RowChanged(ARecordIndex); });
    });
}

// Removes a held record without calling InternalDelete. For a record other than the current one,
// the cursor and FIndexBeforeInsert are shifted so they keep pointing at the same records: with
// the cursor at 5, dropping record 2 moves it to 4.
void TDataSet::DropRecord(int ARecordIndex)
{
    CheckHeldRecord(ARecordIndex);
    if (ARecordIndex != FIndex) {
        RemoveRecord(ARecordIndex);
        if (ARecordIndex < FIndexBeforeInsert)
            --FIndexBeforeInsert;
        if (ARecordIndex < FIndex) {
            // The current record moved up a place.
            SetCursor(FIndex - 1, FBof, FEof);
            NotifyScrolled();
        }
        return;
    }
    Fire(BeforeScroll);
    RemoveRecord(ARecordIndex);
    SetCursorAfterRemoval(ARecordIndex);
    NotifyScrolled();
    Fire(AfterScroll);
}

// The record after the removed one moves into its place and becomes current. When the last record
// was removed, the new last one is current with Eof set: 3 records, remove index 2, and the cursor
// is at 1 with Eof.
void TDataSet::SetCursorAfterRemoval(int APosition)
{
    const int count = RecordCount();
    if (count == 0)
        SetCursor(-1, true, true);
    else if (APosition < count)
        SetCursor(APosition, false, false);
    else
        SetCursor(count - 1, false, true);
}

// Raises for a record outside the held range, or for the current record while it is being edited.
// The messages use 1-based numbers.
void TDataSet::CheckHeldRecord(int ARecordIndex) const
{
    CheckActive();
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount())
        throw EDatabaseError(QStringLiteral("Record %1 not found").arg(ARecordIndex + 1));
    if (ARecordIndex == FIndex
        && (FState == TDataSetState::Edit || FState == TDataSetState::Insert))
        throw EDatabaseError(QStringLiteral("Record %1 is being edited").arg(ARecordIndex + 1));
}

// Leaving Edit or Insert posts a modified record and cancels an unmodified one. A move, Locate or
// append can therefore raise from InternalPost, and an untouched inserted record disappears.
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

// Empty when the dataset is closed or has no current record. Ids come from FNextId, which only
// counts up, so a bookmark keeps finding its record while other records are added or removed.
TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || FIndex < 0)
        return TBookmark();
    return BookmarkOf(FRecords[FIndex].Id);
}

bool TDataSet::BookmarkValid(const TBookmark& ABookmark) const
{
    if (!Active() || ABookmark.size() != qsizetype(sizeof(quint64)))
        return false;
    return IndexOfRecord(qFromBigEndian<quint64>(ABookmark.constData())) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark)
{
    CheckActive();
    CheckBrowseMode();
    if (!BookmarkValid(ABookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    MoveTo(IndexOfRecord(qFromBigEndian<quint64>(ABookmark.constData())));
}

// Key fields are separated by ';'. The cursor moves to the first record whose keys all match under
// VarIsSame. When none matches it stays put, though CheckBrowseMode may already have posted or
// cancelled an edit.
bool TDataSet::Locate(const QString& AKeyFields, const QVariant& AKeyValues)
{
    CheckActive();
    CheckBrowseMode();
    const int index = FindRecord(FieldIndexes(AKeyFields), AKeyValues);
    if (index < 0)
        return false;
    MoveTo(index);
    return true;
}

// Looks up without moving the cursor. Null when the dataset is closed or no record matches. One
// result field gives its value, several give a list in the order named. An unknown field name
// raises.
QVariant TDataSet::Lookup(const QString& AKeyFields, const QVariant& AKeyValues,
                          const QString& AResultFields) const
{
    if (!Active())
        return VarNull();
    const QList<int> results = FieldIndexes(AResultFields);
    const int index = FindRecord(FieldIndexes(AKeyFields), AKeyValues);
    if (index < 0)
        return VarNull();
    if (results.size() == 1)
        return RecordValue(index, results.first());
    QVariantList values;
    for (const int field : results)
        values.append(RecordValue(index, field));
    return values;
}

// Returns a reference: to the edit buffer for the record under edit, otherwise to the held value.
// A stored text is decoded in place on its first read. Out-of-range indexes give a static empty
// value. A later change to the records or the buffer can leave the reference dangling.
const QVariant& TDataSet::RecordValue(int ARecordIndex, int AFieldIndex) const
{
    static const QVariant none;
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AFieldIndex < 0
        || AFieldIndex >= FieldCount())
        return none;
    if (ARecordIndex == FIndex
        && (FState == TDataSetState::Edit || FState == TDataSetState::Insert))
        return AFieldIndex < FBuffer.size() ? FBuffer.at(AFieldIndex) : none;
    QVariantList& values = FRecords[ARecordIndex].Values;
    if (AFieldIndex >= values.size())
        return none;
    QVariant& value = values[AFieldIndex];
    TField::LoadStoredText(value, FFields[size_t(AFieldIndex)]->DataType());
    return value;
}

// Decodes every stored text of one record, stopping at whichever is shorter of its values and the
// field list.
void TDataSet::LoadStoredTexts(const TRecord& ARecord) const
{
    for (qsizetype i = 0; i < ARecord.Values.size() && i < FieldCount(); ++i)
        TField::LoadStoredText(ARecord.Values[i], FFields[size_t(i)]->DataType());
}

void TDataSet::ClearRecords()
{
    FRecords.clear();
    FStoredTexts = TStoredTexts();
}

void TDataSet::DisableControls()
{
    // Calls are counted. While the count is above zero, NotifySources sends nothing at all, row
    // inserts and removals included.
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    // When the last disable is undone, one DataSetChanged brings the views up to date. An extra
    // EnableControls does nothing.
    if (--FDisableCount == 0)
        NotifyDataSetChanged();
}

// For InternalOpen only. The values are padded with Null, or cut, to the field count, stored
// without conversion, and given the next id.
quint64 TDataSet::AddLoadedRecord(QVariantList AValues)
{
    QzAssert(FState == TDataSetState::Inactive, QStringLiteral("Records are loaded while opening"));
    AValues.resize(FieldCount(), VarNull());
    const quint64 id = FNextId++;
    FRecords.append(TRecord {id, std::move(AValues)});
    return id;
}

// Every value is converted to its field's type before any record is added, so a conversion error
// leaves the dataset unchanged.
void TDataSet::AppendRecords(QList<QVariantList> ARecords)
{
    CheckCanAppend();
    const int fieldCount = FieldCount();
    const QVariant null = VarNull();
    for (QVariantList& values : ARecords) {
        values.resize(fieldCount, null);
        for (int i = 0; i < fieldCount; ++i)
            TField::ConvertInPlace(values[i], FFields[size_t(i)]->DataType());
    }
    AppendReadyRecords(TLoadedRecords {std::move(ARecords), TStoredTexts()});
}

// These values are taken as they are, without conversion, and their text blocks come along with
// them.
void TDataSet::AppendRecords(TLoadedRecords ARecords)
{
    CheckCanAppend();
    const QVariant null = VarNull();
    for (QVariantList& values : ARecords.Values)
        values.resize(FieldCount(), null);
    AppendReadyRecords(std::move(ARecords));
}

void TDataSet::CheckCanAppend()
{
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
}

// The text blocks are adopted before the records that point into them. One insert notification
// covers the whole range, and the cursor ends on the last new record. The records exist only in
// memory: InternalPost is not called. An empty list fires no events at all.
void TDataSet::AppendReadyRecords(TLoadedRecords ARecords)
{
    if (ARecords.Values.isEmpty())
        return;
    FStoredTexts.Adopt(std::move(ARecords.Texts));
    Fire(BeforeScroll);
    const int first = RecordCount();
    const int last = first + int(ARecords.Values.size()) - 1;
    NotifySources([first, last](TDataSource& ASource) {
        ASource.ForEachLink(
            [first, last](TDataLink& ALink) { ALink.RowsAboutToBeInserted(first, last); });
    });
    FRecords.reserve(last + 1);
    for (QVariantList& values : ARecords.Values)
        FRecords.append(TRecord {FNextId++, std::move(values)});
    NotifySources([](TDataSource& ASource) {
        ASource.ForEachLink([](TDataLink& ALink) { ALink.RowsInserted(); });
    });
    SetCursor(last, false, false);
    NotifyScrolled();
    Fire(AfterScroll);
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

// A linear search by id; -1 when no held record has it.
int TDataSet::IndexOfRecord(quint64 AId) const
{
    for (int i = 0; i < RecordCount(); ++i) {
        if (FRecords[i].Id == AId)
            return i;
    }
    return -1;
}

// "A; b" gives the indexes of A and b, each name trimmed and matched case-insensitively. An
// unknown name, or a list with no names at all, raises.
QList<int> TDataSet::FieldIndexes(const QString& AFieldNames) const
{
    QList<int> result;
    for (const QString& name : AFieldNames.split(u';', Qt::SkipEmptyParts))
        result.append(FieldByName(name.trimmed()).Index());
    if (result.isEmpty())
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(AFieldNames));
    return result;
}

// With one key field, AKeyValues is the key itself, unless it is an array of one element, which is
// unwrapped. With several fields it must be a list with one value per field, as [1, "x"] for
// "A;B". A count mismatch raises.
int TDataSet::FindRecord(const QList<int>& AFields, const QVariant& AKeyValues) const
{
    QVariantList keys;
    if (AFields.size() == 1 && !(VarIsArray(AKeyValues) && AKeyValues.toList().size() == 1))
        keys.append(AKeyValues);
    else
        keys = AKeyValues.toList();
    if (keys.size() != AFields.size())
        throw EArgumentException(QStringLiteral("%1 key values given for %2 key fields")
                                     .arg(keys.size())
                                     .arg(AFields.size()));
    for (int record = 0; record < RecordCount(); ++record) {
        bool match = true;
        for (qsizetype i = 0; match && i < AFields.size(); ++i)
            match = VarIsSame(RecordValue(record, AFields[i]), keys[i]);
        if (match)
            return record;
    }
    return -1;
}

QVariant TDataSet::FieldValue(int AFieldIndex) const
{
    if (!Active() || FIndex < 0)
        return VarNull();
    return RecordValue(FIndex, AFieldIndex);
}

// Must be editing. The value is converted to the field's type, and a failed conversion raises
// before the buffer changes. The field is then marked assigned and the record modified, which
// decides whether CheckBrowseMode posts or cancels.
void TDataSet::SetFieldValue(int AFieldIndex, const QVariant& AValue)
{
    CheckEditing();
    TField& field = Field(AFieldIndex);
    if (!CanModifyField(AFieldIndex))
        throw EDatabaseError(
            QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    FBuffer[AFieldIndex] = TField::ConvertValue(AValue, field.DataType());
    FAssigned[size_t(AFieldIndex)] = true;
    FModified = true;
    NotifyRecordChanged(&field);
}

// No bounds check: callers pass an index of a held record.
void TDataSet::MoveTo(int AIndex)
{
    Fire(BeforeScroll);
    SetCursor(AIndex, false, false);
    NotifyScrolled();
    Fire(AfterScroll);
}

void TDataSet::SetCursor(int AIndex, bool ABof, bool AEof)
{
    FIndex = AIndex;
    FBof = ABof;
    FEof = AEof;
}

// Only resets the state, the buffer and the flags. Callers send the notifications themselves.
void TDataSet::EndEdit()
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        FState = TDataSetState::Browse;
    FBuffer.clear();
    FAssigned.clear();
    FModified = false;
}

void TDataSet::Fire(const TDataSetNotifyEvent& AEvent)
{
    if (AEvent)
        AEvent(*this);
}

// Sends nothing while controls are disabled. It iterates a copy and skips any source detached by
// an earlier callback.
template <typename F> void TDataSet::NotifySources(F&& ANotify)
{
    if (FDisableCount > 0)
        return;
    const QList<TDataSource*> sources = FSources;
    for (TDataSource* source : sources) {
        if (FSources.contains(source))
            ANotify(*source);
    }
}

void TDataSet::NotifyDataSetChanged()
{
    NotifySources([](TDataSource& ASource) {
        ASource.ForEachLink([](TDataLink& ALink) { ALink.DataSetChanged(); });
        // OnDataChange gets a null field here, meaning that everything may have changed.
        ASource.NotifyDataChange(nullptr);
    });
}

void TDataSet::NotifyScrolled()
{
    NotifySources([](TDataSource& ASource) {
        ASource.ForEachLink([](TDataLink& ALink) { ALink.DataSetScrolled(); });
        ASource.NotifyDataChange(nullptr);
    });
}

void TDataSet::NotifyRecordChanged(TField* AField)
{
    NotifySources([AField](TDataSource& ASource) {
        ASource.ForEachLink([AField](TDataLink& ALink) { ALink.RecordChanged(AField); });
        ASource.NotifyDataChange(AField);
    });
}

void TDataSet::NotifyEditingChanged()
{
    NotifySources([](TDataSource& ASource) {
        ASource.ForEachLink([](TDataLink& ALink) { ALink.EditingChanged(); });
    });
}

void TDataSet::AttachSource(TDataSource* ASource)
{
    if (!FSources.contains(ASource))
        FSources.append(ASource);
}

void TDataSet::DetachSource(TDataSource* ASource)
{
    FSources.removeAll(ASource);
}

// ---------------------------------------------------------------------------
// TFDMemTable

TFDMemTable::TFDMemTable(QObject* AParent)
    : TDataSet(AParent)
{
}
