#pragma once

// Value helpers of the foundation library: the application version, date and
// time texts (ISO 8601 and the forgiving date parsers), conversions bound to a
// set of format settings and their locale-independent instance, application
// paths, file names and extensions, flag words, the silent trace point and a
// few small Boolean, list, geometry and locale helpers.
//
// Date-time values are QDateTime (local time unless a helper says otherwise),
// dates QDate and times QTime. The empty date-time is the null QDateTime; where
// a value without a date must still be shown or stored, day zero of the
// classic day-count calendar (30 December 1899) stands in for it. One rule
// tells an empty date-time everywhere (value helpers, entities, datasets,
// statement parameters): the null or invalid QDateTime, day zero at midnight
// and the day count 0 are all empty.
//
// Currency amounts are doubles rounded to four decimal places, the precision
// of the classic fixed-point currency type.

#include "Qz.SysUtils.h"
#include "Qz.System.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QTimeZone>

#include <array>
#include <compare>

QZ_DECLARE_EXCEPTION(EFormatConverter, EConvertError);

// The classic time-stamp record: milliseconds since midnight and days since
// 1 January of year 1, that day counting as 1.
struct TTimeStamp
{
    int Time = 0;
    int Date = 0;
};

struct TDateTimeHelper
{
    static QDateTime Create(int Year, int Month, int Day);
    // The null or invalid QDateTime, or day zero (30 December 1899) at midnight.
    static bool IsEmpty(const QDateTime& Value);
    // A classic day count: whole days from day zero, the fraction (counted
    // forward also before day zero) the local time of day. 0 gives the empty
    // date-time, and so does a count that is no date.
    static QDateTime FromDayCount(double Days);
    static QString ToString(const QDateTime& Value);
    static QString ToString(const QDateTime& Value, const TFormatSettings& FormatSettings);
    static QString ToStringDef(const QDateTime& Value, const QString& Default);
    static QString ToStringDef(const QDateTime& Value, const QString& Default,
                               const TFormatSettings& FormatSettings);
    static QString ToStringFormat(const QDateTime& Value, const QString& Format);
    static QString ToStringFormat(const QDateTime& Value, const QString& Format,
                                  const TFormatSettings& FormatSettings);
    // 1 for Sunday to 7 for Saturday.
    static int DayOfWeek(const QDateTime& Value);
    static TTimeStamp ToTimeStamp(const QDateTime& Value);
    static QDateTime IncMonth(const QDateTime& Value, int N);
    static QDateTime IncDay(const QDateTime& Value, int N);
    static QDateTime IncSecond(const QDateTime& Value, qint64 N);
    static QDate Date(const QDateTime& Value) { return Value.date(); }
    static QTime Time(const QDateTime& Value) { return Value.time(); }
    static QDateTime ToUTC(const QDateTime& Value) { return Value.toUTC(); }

    // ISO 8601 text with milliseconds and zone designator. The value's date and
    // time are taken as UTC when InputIsUTC, else as local time.
    static QString ToISO8601(const QDateTime& Value, bool InputIsUTC);
    // Text without a zone designator is taken as UTC. The value comes back in
    // UTC when ReturnUTC, else in local time.
    static bool TryParseISO8601(const QString& Text, QDateTime& Value, bool ReturnUTC = true);
    // Raises EConvertError "'%s' is not a valid date and time".
    static QDateTime ParseISO8601(const QString& Text, bool ReturnUTC = true);
};

// Conversions between the local time of the system's time zone and moments,
// for the many date-time values that the cache stores as local time. The
// offset from UTC is asked of the system once per day and kept (per thread,
// for a minute, and until the TZ variable changes); only days on which the
// offset changes are converted value by value.
struct TLocalTime
{
    // The moment the local wall clock shows as Date and Time, carrying the
    // local offset then (Qt::OffsetFromUTC), so that date() and time() give
    // the local date and time back. A time the clock skips is read as Qt
    // reads it. Invalid for an invalid date or time.
    static QDateTime FromLocal(const QDate& Date, const QTime& Time);
    // The local date and time of a moment; both invalid for an invalid value.
    static void ToLocal(const QDateTime& Value, QDate& Date, QTime& Time);
};

struct TDateHelper
{
    static QString ToString(const QDate& Value);
};

struct TTimeHelper
{
    static QString ToString(const QTime& Value);
};

struct TTimeZoneHelper
{
    // The zone's offset from UTC now: "+02:00", "-03:30", "+00:00".
    static QString UtcOffsetFormat(const QTimeZone& Zone = QTimeZone::systemTimeZone());
};

struct TDateTimePeriod
{
    QDateTime Start;
    QDateTime Finish;

    static TDateTimePeriod Create() { return {}; }
    static TDateTimePeriod Create(const QDateTime& AStart, const QDateTime& AFinish)
    {
        return {AStart, AFinish};
    }
    static TDateTimePeriod Empty() { return {}; }
};

// Conversions between texts and values under one set of format settings.
// The conversions are plain members so that TInvariantConvertion can offer
// the same names as static functions; failures go through RaiseConvertError.
class TFormatConverter
{
public:
    explicit TFormatConverter(const TFormatSettings& FormatSettings);
    virtual ~TFormatConverter() = default;

    const TFormatSettings& FormatSettings() const { return FFormatSettings; }

    QString DateToStr(const QDate& Value) const;
    bool TryStrToDate(const QString& Text, QDate& Value) const;
    QString TimeToStr(const QTime& Value) const;
    bool TryStrToTime(const QString& Text, QTime& Value) const;
    QString DateTimeToStr(const QDateTime& Value) const;
    bool TryStrToDateTime(const QString& Text, QDateTime& Value) const;
    QString FloatToStr(double Value) const;
    // Thousands separators are dropped from the text before it is read.
    bool TryStrToFloat(const QString& Text, double& Value) const;
    QString CurrToStr(double Value) const;
    bool TryStrToCurr(const QString& Text, double& Value) const;
    QString FormatCurr(const QString& Format, double Value) const;
    QString IntToStr(int Value) const;
    QString IntToStr(qint64 Value) const;
    bool TryStrToInt(const QString& Text, int& Value) const;
    bool TryStrToInt64(const QString& Text, qint64& Value) const;

    QDate StrToDate(const QString& Text) const;
    QDate StrToDateDef(const QString& Text, const QDate& Default) const;
    QTime StrToTime(const QString& Text) const;
    QTime StrToTimeDef(const QString& Text, const QTime& Default) const;
    QDateTime StrToDateTime(const QString& Text) const;
    QDateTime StrToDateTimeDef(const QString& Text, const QDateTime& Default) const;
    double StrToFloat(const QString& Text) const;
    double StrToFloatDef(const QString& Text, double Default) const;
    double StrToCurr(const QString& Text) const;
    double StrToCurrDef(const QString& Text, double Default) const;
    int StrToInt(const QString& Text) const;
    int StrToIntDef(const QString& Text, int Default) const;
    qint64 StrToInt64(const QString& Text) const;
    qint64 StrToInt64Def(const QString& Text, qint64 Default) const;

protected:
    // Raises EFormatConverter with Pattern ("'%s' is not a valid date") filled with Text.
    [[noreturn]] virtual void RaiseConvertError(const QString& Pattern, const QString& Text) const;

private:
    TFormatSettings FFormatSettings;
};

// Locale-independent texts for SQL values, money and versions: "." decimal
// separator, no thousands separator, "yyyy-mm-dd", "hh:mm:ss", currency "$".
// One instance serves the whole process.
class TInvariantConvertion final : public TFormatConverter
{
public:
    static const TFormatConverter& Instance();

    static QString DateToStr(const QDate& Value);
    static QDate StrToDate(const QString& Text);
    static QDate StrToDateDef(const QString& Text, const QDate& Default);
    static bool TryStrToDate(const QString& Text, QDate& Value);
    static QString TimeToStr(const QTime& Value);
    static QTime StrToTime(const QString& Text);
    static QTime StrToTimeDef(const QString& Text, const QTime& Default);
    static bool TryStrToTime(const QString& Text, QTime& Value);
    static QString DateTimeToStr(const QDateTime& Value);
    static QDateTime StrToDateTime(const QString& Text);
    static QDateTime StrToDateTimeDef(const QString& Text, const QDateTime& Default);
    static bool TryStrToDateTime(const QString& Text, QDateTime& Value);
    static QString FloatToStr(double Value);
    static double StrToFloat(const QString& Text);
    static double StrToFloatDef(const QString& Text, double Default);
    static bool TryStrToFloat(const QString& Text, double& Value);
    static QString CurrToStr(double Value);
    static double StrToCurr(const QString& Text);
    static bool TryStrToCurr(const QString& Text, double& Value);
    static QString FormatCurr(const QString& Format, double Value);

private:
    TInvariantConvertion();
};

// Application version: four numbers, compared field by field.
struct TVersion
{
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;

    constexpr TVersion() = default;
    constexpr TVersion(int AMajor, int AMinor, int ARelease, int ABuild)
        : Major(AMajor)
        , Minor(AMinor)
        , Release(ARelease)
        , Build(ABuild)
    {
    }
    // Reads "1.2.3.4": parts split at "." and ","; each of the first four keeps
    // only its digits and is 0 when nothing is left or it does not fit.
    TVersion(const QString& Text);
    // Reads the value's invariant text, so 2.1 is 2.1.0.0.
    TVersion(double Value);

    static TVersion Create(int AMajor, int AMinor, int ARelease, int ABuild)
    {
        return {AMajor, AMinor, ARelease, ABuild};
    }
    static TVersion Empty() { return {}; }
    bool IsEmpty() const { return Major == 0 && Minor == 0 && Release == 0 && Build == 0; }

    // -1, 0 or 1 from the first field that differs.
    static int Compare(const TVersion& A, const TVersion& B);
    friend bool operator==(const TVersion& A, const TVersion& B) { return Compare(A, B) == 0; }
    friend std::strong_ordering operator<=>(const TVersion& A, const TVersion& B)
    {
        return Compare(A, B) <=> 0;
    }

    // Trailing zero fields are left out down to two: "1.2", "1.2.3", "1.0.0.5".
    QString ToString() const;

    // The version this application was built as; the file name is not read,
    // every module of the application carries the same version.
    static TVersion OfFile(const QString& FileName);
    static TVersion OfApp();
};

// Folders and names of the running application; folders end with "/".
struct TQzPath
{
    static QString AppFileName();
    static QString AppFileNameOnly();
    static QString AppDir();
    static QString TempDir();
    static QString UserDocumentDir();
};

// Operations on a file name F.
struct TFileNameHelper
{
    static QString FixLongFileName(const QString& F) { return F; }
    static bool Exists(const QString& F, bool FollowLink = true);
    static bool IsEmpty(const QString& F) { return F.isEmpty(); }
    static bool PathExists(const QString& F, bool FollowLink = true);
    static QString ChangePath(const QString& F, const QString& NewPath);
    static QString ChangeExtension(const QString& F, const QString& NewExtension);
    // The folder part with its trailing "/", or empty.
    static QString Path(const QString& F);
    // The extension with its dot, or empty.
    static QString Extension(const QString& F);
    static QString FileNameWithoutExtension(const QString& F);
    // Creates the folder part and its missing parents; false when F has none.
    static bool ForcePath(const QString& F);
    // "%NAME%" references to set environment variables expanded, then made absolute.
    static QString Expand(const QString& F);
    // Trimmed names compared under the user's locale, ignoring case.
    static bool Equals(const QString& F, const QString& Other);
    static bool Delete(const QString& F);
    // Fails rather than replace an existing NewName.
    static bool Rename(const QString& F, const QString& NewName);
    // Raises EInOutError when NewName cannot be cleared or the move fails.
    static void Move(const QString& F, const QString& NewName, bool Overwrite);
    // Raises EInOutError when the copy fails; a replaced NewName is kept intact
    // until the new copy is complete.
    static void Copy(const QString& F, const QString& NewName, bool Overwrite);
    // Birth time where the file system keeps one, else the last status change.
    static bool TryGetCreationDate(const QString& F, QDateTime& Date);
    static QDateTime CreationDate(const QString& F);
    // The file exists and was last modified at most Days (fractional) days ago.
    static bool UpToDate(const QString& F, double Days);
    // Size in bytes, -1 when there is no such file.
    static qint64 GetSize(const QString& F);
    static QString Quoted(const QString& F) { return u'\'' + F + u'\''; }
    // Name when F is empty, else F, a "/" when F lacks one, and Name.
    static QString Append(const QString& F, const QString& Name);
};

// Operations on a file extension E.
struct TFileExtensionHelper
{
    static bool IsEmpty(const QString& E) { return E.isEmpty(); }
    // Trimmed, lower case, with a leading ".": " TXT " gives ".txt", "" gives ".".
    static QString Normalize(const QString& E);
    static QString PatternAll(const QString& E) { return u'*' + E; }
    static QString WithoutDot(const QString& E);
};

// Flag arithmetic on 32-bit words; bit numbers run from 0 to 31.
struct TBitwise
{
    static bool IsFlagSet(quint32 Value, quint32 Flag) { return (Value & Flag) == Flag; }
    static quint32 SetFlag(quint32 Value, quint32 Flag) { return Value | Flag; }
    static quint32 UnSetFlag(quint32 Value, quint32 Flag) { return Value & ~Flag; }
    static bool IsBitSet(quint32 Value, int Bit) { return IsFlagSet(Value, BitFlag(Bit)); }
    static quint32 SetBit(quint32 Value, int Bit) { return SetFlag(Value, BitFlag(Bit)); }
    static quint32 UnSetBit(quint32 Value, int Bit) { return UnSetFlag(Value, BitFlag(Bit)); }

private:
    static quint32 BitFlag(int Bit);
};

// Trace sink of the library's trace points. Tracing has no output in this
// application; the sink keeps the call sites that report unusual paths.
inline void TraceOutput(const QString&) { }

struct TObjectHelper
{
    template <typename T> static bool HAssigned(const T* Object) { return Object != nullptr; }

    // "Class.Method: Message", or "Class: Message" without a method.
    static QString TraceLine(const QString& ClassName, const QString& Method,
                             const QString& Message);

    template <typename T>
    static void HLog(const T& Object, const QString& Method, const QString& Message)
    {
        TraceOutput(TraceLine(QzClassName(Object), Method, Message));
    }
};

struct TQzBooleanHelper
{
    static int ToInteger(bool Value) { return Value ? 1 : 0; }
    // "-1" and "0", or "True" and "False" with UseBoolStrs.
    static QString ToString(bool Value, bool UseBoolStrs = false);
    static int Size() { return 1; }
    // Numbers read as true unless 0; "True" and "False" in any letter case.
    // Parse raises EConvertError "'%s' is not a valid boolean value".
    static bool Parse(const QString& Text);
    static bool TryToParse(const QString& Text, bool& Value);
    static QString HToString(bool Value, bool UseBoolStrs);
    static QString HToStringIdent(bool Value);
    static int ToBit(bool Value) { return Value ? 1 : 0; }
};

struct TBitHelper
{
    static bool ToBoolean(int Bit) { return Bit == 1; }
};

struct TArrayOfIntegerHelper
{
    static bool IsEmpty(const QList<int>& A) { return A.isEmpty(); }
    static void Clear(QList<int>& A) { A.clear(); }
    static qsizetype IndexOf(const QList<int>& A, int Value) { return A.indexOf(Value); }
    // Appends and returns the new position.
    static qsizetype Add(QList<int>& A, int Value);
    // The position of Value, appended first when missing.
    static qsizetype AddUnique(QList<int>& A, int Value);
    static QString ToString(const QList<int>& A, const QString& Separator);
};

struct TPointHelper
{
    static QString ToString(const QPoint& P);
};

struct TPointFHelper
{
    static QString ToString(const QPointF& P);
    static QString ToStringRound(const QPointF& P);
};

struct TRectHelper
{
    static QRect ToInflated(const QRect& R, int DX, int DY) { return R.adjusted(-DX, -DY, DX, DY); }
    // A box of Width x Height centred in R along each axis where it is smaller.
    static QRect AdjustCenter(const QRect& R, int Width, int Height);
    // Where content of Size goes in R: scaled when Stretch, or when
    // Proportional and it does not fit (keeping its aspect when Proportional),
    // else its own size; centred with Center, else at R's top left.
    static QRect AdjustAuto(const QRect& R, const QSize& Size, bool Stretch, bool Proportional,
                            bool Center);
};

struct TRectFHelper
{
    static QRectF Create(const QPointF& Position, const QSizeF& Size) { return {Position, Size}; }
    static QRectF ToInflated(const QRectF& R, qreal DX, qreal DY)
    {
        return R.adjusted(-DX, -DY, DX, DY);
    }
    // "[left,top,right,bottom]" with two decimals each.
    static QString ToString(const QRectF& R);
    static QRectF HExcludePadding(const QRectF& R, const QMarginsF& Padding)
    {
        return R.marginsRemoved(Padding);
    }
    static QRectF HDiv(const QRectF& R, qreal Factor);
    // R scaled down (never up) to fit Target, keeping its aspect, centred in Target.
    static QRectF HFit(const QRectF& R, const QRectF& Target);
};

struct TSizeHelper
{
    static QSize HDiv(const QSize& S, int Factor)
    {
        return {S.width() / Factor, S.height() / Factor};
    }
    static QString ToString(const QSize& S);
    static QString ToStringRound(const QSize& S);
    static QSize ToInflated(const QSize& S, int DX, int DY) { return S.grownBy({0, 0, DX, DY}); }
    static QSize InflateMargings(const QSize& S, const QMargins& Margins)
    {
        return S.grownBy(Margins);
    }
    static bool Equals(const QSize& S, const QSize& Other) { return S == Other; }
    static bool Equals(const QSize& S, int Width, int Height) { return S == QSize(Width, Height); }
};

struct TSizeFHelper
{
    static QSizeF HDiv(const QSizeF& S, qreal Factor) { return S / Factor; }
    static QString ToString(const QSizeF& S);
    static QString ToStringRound(const QSizeF& S);
    static QSizeF ToInflated(const QSizeF& S, qreal DX, qreal DY)
    {
        return S.grownBy({0, 0, DX, DY});
    }
    static QSizeF InflateMargings(const QSizeF& S, const QMarginsF& Margins)
    {
        return S.grownBy(Margins);
    }
    static bool Equals(const QSizeF& S, const QSizeF& Other) { return S == Other; }
    static bool Equals(const QSizeF& S, qreal Width, qreal Height)
    {
        return S == QSizeF(Width, Height);
    }
};

struct TLanguagesHelper
{
    // No native display names are offered.
    static QString GetNativeDisplayName(int LocaleID, const QString& Default) { return Default; }
    static QString GetNativeDisplayName(const QString& LocaleName) { return {}; }
    // A tag such as "de-DE".
    static QString GetLocaleNameFromLocaleID(const QLocale& Locale);
};

// The user's locale as a tag such as "en-US".
QString UserLocaleName();
