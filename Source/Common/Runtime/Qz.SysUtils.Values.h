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
    static QDateTime Create(int AYear, int AMonth, int ADay);
    // The null or invalid QDateTime, or day zero (30 December 1899) at midnight.
    static bool IsEmpty(const QDateTime& AValue);
    // A classic day count: whole days from day zero, the fraction (counted
    // forward also before day zero) the local time of day. 0 gives the empty
    // date-time, and so does a count that is no date.
    static QDateTime FromDayCount(double ADays);
    static QString ToString(const QDateTime& AValue);
    static QString ToString(const QDateTime& AValue, const TFormatSettings& AFormatSettings);
    static QString ToStringDef(const QDateTime& AValue, const QString& ADefault);
    static QString ToStringDef(const QDateTime& AValue, const QString& ADefault,
                               const TFormatSettings& AFormatSettings);
    static QString ToStringFormat(const QDateTime& AValue, const QString& AFormat);
    static QString ToStringFormat(const QDateTime& AValue, const QString& AFormat,
                                  const TFormatSettings& AFormatSettings);
    // 1 for Sunday to 7 for Saturday.
    static int DayOfWeek(const QDateTime& AValue);
    static TTimeStamp ToTimeStamp(const QDateTime& AValue);
    static QDateTime IncMonth(const QDateTime& AValue, int AN);
    static QDateTime IncDay(const QDateTime& AValue, int AN);
    static QDateTime IncSecond(const QDateTime& AValue, qint64 AN);
    static QDate Date(const QDateTime& AValue) { return AValue.date(); }
    static QTime Time(const QDateTime& AValue) { return AValue.time(); }
    static QDateTime ToUTC(const QDateTime& AValue) { return AValue.toUTC(); }

    // ISO 8601 text with milliseconds and zone designator. The value's date and
    // time are taken as UTC when InputIsUTC, else as local time.
    static QString ToISO8601(const QDateTime& AValue, bool AInputIsUtc);
    // Text without a zone designator is taken as UTC. The value comes back in
    // UTC when ReturnUTC, else in local time.
    static bool TryParseISO8601(const QString& AText, QDateTime& AValue, bool AReturnUtc = true);
    // Raises EConvertError "'%s' is not a valid date and time".
    static QDateTime ParseISO8601(const QString& AText, bool AReturnUtc = true);
};

// Conversions between the local time of the system's time zone and moments,
// for the many date-time values that the cache stores as local time. The
// offset from UTC is asked of the system once per day and kept (per thread,
// for a minute, and until the TZ variable changes); only days on which the
// offset changes are converted value by value.
struct TLocalTime
{
    // While one lives on a thread, the zone is looked at once for all the
    // conversions the thread makes: for the many values of one page read.
    class TZoneScope
    {
    public:
        TZoneScope();
        ~TZoneScope();
        TZoneScope(const TZoneScope&) = delete;
        TZoneScope& operator=(const TZoneScope&) = delete;
    };

    // The moment the local wall clock shows as Date and Time, carrying the
    // local offset then (Qt::OffsetFromUTC), so that date() and time() give
    // the local date and time back. A time the clock skips is read as Qt
    // reads it. Invalid for an invalid date or time.
    static QDateTime FromLocal(const QDate& ADate, const QTime& ATime);
    // The local date and time of a moment; both invalid for an invalid value.
    static void ToLocal(const QDateTime& AValue, QDate& ADate, QTime& ATime);
};

struct TDateHelper
{
    static QString ToString(const QDate& AValue);
};

struct TTimeHelper
{
    static QString ToString(const QTime& AValue);
};

struct TTimeZoneHelper
{
    // The zone's offset from UTC now: "+02:00", "-03:30", "+00:00".
    static QString UtcOffsetFormat(const QTimeZone& AZone = QTimeZone::systemTimeZone());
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
    explicit TFormatConverter(const TFormatSettings& AFormatSettings);
    virtual ~TFormatConverter() = default;

    const TFormatSettings& FormatSettings() const { return FFormatSettings; }

    QString DateToStr(const QDate& AValue) const;
    bool TryStrToDate(const QString& AText, QDate& AValue) const;
    QString TimeToStr(const QTime& AValue) const;
    bool TryStrToTime(const QString& AText, QTime& AValue) const;
    QString DateTimeToStr(const QDateTime& AValue) const;
    bool TryStrToDateTime(const QString& AText, QDateTime& AValue) const;
    QString FloatToStr(double AValue) const;
    // Thousands separators are dropped from the text before it is read.
    bool TryStrToFloat(const QString& AText, double& AValue) const;
    QString CurrToStr(double AValue) const;
    bool TryStrToCurr(const QString& AText, double& AValue) const;
    QString FormatCurr(const QString& AFormat, double AValue) const;
    QString IntToStr(int AValue) const;
    QString IntToStr(qint64 AValue) const;
    bool TryStrToInt(const QString& AText, int& AValue) const;
    bool TryStrToInt64(const QString& AText, qint64& AValue) const;

    QDate StrToDate(const QString& AText) const;
    QDate StrToDateDef(const QString& AText, const QDate& ADefault) const;
    QTime StrToTime(const QString& AText) const;
    QTime StrToTimeDef(const QString& AText, const QTime& ADefault) const;
    QDateTime StrToDateTime(const QString& AText) const;
    QDateTime StrToDateTimeDef(const QString& AText, const QDateTime& ADefault) const;
    double StrToFloat(const QString& AText) const;
    double StrToFloatDef(const QString& AText, double ADefault) const;
    double StrToCurr(const QString& AText) const;
    double StrToCurrDef(const QString& AText, double ADefault) const;
    int StrToInt(const QString& AText) const;
    int StrToIntDef(const QString& AText, int ADefault) const;
    qint64 StrToInt64(const QString& AText) const;
    qint64 StrToInt64Def(const QString& AText, qint64 ADefault) const;

protected:
    // Raises EFormatConverter with Pattern ("'%s' is not a valid date") filled with Text.
    [[noreturn]] virtual void RaiseConvertError(const QString& APattern,
                                                const QString& AText) const;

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

    static QString DateToStr(const QDate& AValue);
    static QDate StrToDate(const QString& AText);
    static QDate StrToDateDef(const QString& AText, const QDate& ADefault);
    static bool TryStrToDate(const QString& AText, QDate& AValue);
    static QString TimeToStr(const QTime& AValue);
    static QTime StrToTime(const QString& AText);
    static QTime StrToTimeDef(const QString& AText, const QTime& ADefault);
    static bool TryStrToTime(const QString& AText, QTime& AValue);
    static QString DateTimeToStr(const QDateTime& AValue);
    static QDateTime StrToDateTime(const QString& AText);
    static QDateTime StrToDateTimeDef(const QString& AText, const QDateTime& ADefault);
    static bool TryStrToDateTime(const QString& AText, QDateTime& AValue);
    static QString FloatToStr(double AValue);
    static double StrToFloat(const QString& AText);
    static double StrToFloatDef(const QString& AText, double ADefault);
    static bool TryStrToFloat(const QString& AText, double& AValue);
    static QString CurrToStr(double AValue);
    static double StrToCurr(const QString& AText);
    static bool TryStrToCurr(const QString& AText, double& AValue);
    static QString FormatCurr(const QString& AFormat, double AValue);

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
    TVersion(const QString& AText);
    // Reads the value's invariant text, so 2.1 is 2.1.0.0.
    TVersion(double AValue);

    static TVersion Create(int AMajor, int AMinor, int ARelease, int ABuild)
    {
        return {AMajor, AMinor, ARelease, ABuild};
    }
    static TVersion Empty() { return {}; }
    bool IsEmpty() const { return Major == 0 && Minor == 0 && Release == 0 && Build == 0; }

    // -1, 0 or 1 from the first field that differs.
    static int Compare(const TVersion& A_, const TVersion& AB);
    friend bool operator==(const TVersion& A_, const TVersion& AB) { return Compare(A_, AB) == 0; }
    friend std::strong_ordering operator<=>(const TVersion& A_, const TVersion& AB)
    {
        return Compare(A_, AB) <=> 0;
    }

    // Trailing zero fields are left out down to two: "1.2", "1.2.3", "1.0.0.5".
    QString ToString() const;

    // The version this application was built as; the file name is not read,
    // every module of the application carries the same version.
    static TVersion OfFile(const QString& AFileName);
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

// Operations on a file name AF.
struct TFileNameHelper
{
    static QString FixLongFileName(const QString& AF) { return AF; }
    static bool Exists(const QString& AF, bool AFollowLink = true);
    static bool IsEmpty(const QString& AF) { return AF.isEmpty(); }
    static bool PathExists(const QString& AF, bool AFollowLink = true);
    static QString ChangePath(const QString& AF, const QString& ANewPath);
    static QString ChangeExtension(const QString& AF, const QString& ANewExtension);
    // The folder part with its trailing "/", or empty.
    static QString Path(const QString& AF);
    // The extension with its dot, or empty.
    static QString Extension(const QString& AF);
    static QString FileNameWithoutExtension(const QString& AF);
    // Creates the folder part and its missing parents; false when AF has none.
    static bool ForcePath(const QString& AF);
    // "%NAME%" references to set environment variables expanded, then made absolute.
    static QString Expand(const QString& AF);
    // Trimmed names compared under the user's locale, ignoring case.
    static bool Equals(const QString& AF, const QString& AOther);
    static bool Delete(const QString& AF);
    // Fails rather than replace an existing ANewName.
    static bool Rename(const QString& AF, const QString& ANewName);
    // Raises EInOutError when ANewName cannot be cleared or the move fails.
    static void Move(const QString& AF, const QString& ANewName, bool AOverwrite);
    // Raises EInOutError when the copy fails; a replaced ANewName is kept intact
    // until the new copy is complete.
    static void Copy(const QString& AF, const QString& ANewName, bool AOverwrite);
    // Birth time where the file system keeps one, else the last status change.
    static bool TryGetCreationDate(const QString& AF, QDateTime& ADate);
    static QDateTime CreationDate(const QString& AF);
    // The file exists and was last modified at most Days (fractional) days ago.
    static bool UpToDate(const QString& AF, double ADays);
    // Size in bytes, -1 when there is no such file.
    static qint64 GetSize(const QString& AF);
    static QString Quoted(const QString& AF) { return u'\'' + AF + u'\''; }
    // AName when AF is empty, else AF, a "/" when AF lacks one, and AName.
    static QString Append(const QString& AF, const QString& AName);
};

// Operations on a file extension AE.
struct TFileExtensionHelper
{
    static bool IsEmpty(const QString& AE) { return AE.isEmpty(); }
    // Trimmed, lower case, with a leading ".": " TXT " gives ".txt", "" gives ".".
    static QString Normalize(const QString& AE);
    static QString PatternAll(const QString& AE) { return u'*' + AE; }
    static QString WithoutDot(const QString& AE);
};

// Flag arithmetic on 32-bit words; bit numbers run from 0 to 31.
struct TBitwise
{
    static bool IsFlagSet(quint32 AValue, quint32 AFlag) { return (AValue & AFlag) == AFlag; }
    static quint32 SetFlag(quint32 AValue, quint32 AFlag) { return AValue | AFlag; }
    static quint32 UnSetFlag(quint32 AValue, quint32 AFlag) { return AValue & ~AFlag; }
    static bool IsBitSet(quint32 AValue, int ABit) { return IsFlagSet(AValue, BitFlag(ABit)); }
    static quint32 SetBit(quint32 AValue, int ABit) { return SetFlag(AValue, BitFlag(ABit)); }
    static quint32 UnSetBit(quint32 AValue, int ABit) { return UnSetFlag(AValue, BitFlag(ABit)); }

private:
    static quint32 BitFlag(int ABit);
};

// Trace sink of the library's trace points. Tracing has no output in this
// application; the sink keeps the call sites that report unusual paths.
inline void TraceOutput(const QString&) { }

struct TObjectHelper
{
    template <typename T> static bool HAssigned(const T* AObject) { return AObject != nullptr; }

    // "Class.Method: Message", or "Class: Message" without a method.
    static QString TraceLine(const QString& AClassName, const QString& AMethod,
                             const QString& AMessage);

    template <typename T>
    static void HLog(const T& AObject, const QString& AMethod, const QString& AMessage)
    {
        TraceOutput(TraceLine(QzClassName(AObject), AMethod, AMessage));
    }
};

struct TQzBooleanHelper
{
    static int ToInteger(bool AValue) { return AValue ? 1 : 0; }
    // "-1" and "0", or "True" and "False" with AUseBoolStrs.
    static QString ToString(bool AValue, bool AUseBoolStrs = false);
    static int Size() { return 1; }
    // Numbers read as true unless 0; "True" and "False" in any letter case.
    // Parse raises EConvertError "'%s' is not a valid boolean value".
    static bool Parse(const QString& AText);
    static bool TryToParse(const QString& AText, bool& AValue);
    static QString HToString(bool AValue, bool AUseBoolStrs);
    static QString HToStringIdent(bool AValue);
    static int ToBit(bool AValue) { return AValue ? 1 : 0; }
};

struct TBitHelper
{
    static bool ToBoolean(int ABit) { return ABit == 1; }
};

struct TArrayOfIntegerHelper
{
    static bool IsEmpty(const QList<int>& A_) { return A_.isEmpty(); }
    static void Clear(QList<int>& A_) { A_.clear(); }
    static qsizetype IndexOf(const QList<int>& A_, int AValue) { return A_.indexOf(AValue); }
    // Appends and returns the new position.
    static qsizetype Add(QList<int>& A_, int AValue);
    // The position of Value, appended first when missing.
    static qsizetype AddUnique(QList<int>& A_, int AValue);
    static QString ToString(const QList<int>& A_, const QString& ASeparator);
};

struct TPointHelper
{
    static QString ToString(const QPoint& AP);
};

struct TPointFHelper
{
    static QString ToString(const QPointF& AP);
    static QString ToStringRound(const QPointF& AP);
};

struct TRectHelper
{
    static QRect ToInflated(const QRect& AR, int ADx, int ADy)
    {
        return AR.adjusted(-ADx, -ADy, ADx, ADy);
    }
    // A box of AWidth x AHeight centred in AR along each axis where it is smaller.
    static QRect AdjustCenter(const QRect& AR, int AWidth, int AHeight);
    // Where content of ASize goes in AR: scaled when AStretch, or when
    // AProportional and it does not fit (keeping its aspect when AProportional),
    // else its own size; centred with ACenter, else at AR's top left.
    static QRect AdjustAuto(const QRect& AR, const QSize& ASize, bool AStretch, bool AProportional,
                            bool ACenter);
};

struct TRectFHelper
{
    static QRectF Create(const QPointF& APosition, const QSizeF& ASize)
    {
        return {APosition, ASize};
    }
    static QRectF ToInflated(const QRectF& AR, qreal ADx, qreal ADy)
    {
        return AR.adjusted(-ADx, -ADy, ADx, ADy);
    }
    // "[left,top,right,bottom]" with two decimals each.
    static QString ToString(const QRectF& AR);
    static QRectF HExcludePadding(const QRectF& AR, const QMarginsF& APadding)
    {
        return AR.marginsRemoved(APadding);
    }
    static QRectF HDiv(const QRectF& AR, qreal AFactor);
    // AR scaled down (never up) to fit ATarget, keeping its aspect, centred in ATarget.
    static QRectF HFit(const QRectF& AR, const QRectF& ATarget);
};

struct TSizeHelper
{
    static QSize HDiv(const QSize& AS, int AFactor)
    {
        return {AS.width() / AFactor, AS.height() / AFactor};
    }
    static QString ToString(const QSize& AS);
    static QString ToStringRound(const QSize& AS);
    static QSize ToInflated(const QSize& AS, int ADx, int ADy)
    {
        return AS.grownBy({0, 0, ADx, ADy});
    }
    static QSize InflateMargings(const QSize& AS, const QMargins& AMargins)
    {
        return AS.grownBy(AMargins);
    }
    static bool Equals(const QSize& AS, const QSize& AOther) { return AS == AOther; }
    static bool Equals(const QSize& AS, int AWidth, int AHeight)
    {
        return AS == QSize(AWidth, AHeight);
    }
};

struct TSizeFHelper
{
    static QSizeF HDiv(const QSizeF& AS, qreal AFactor) { return AS / AFactor; }
    static QString ToString(const QSizeF& AS);
    static QString ToStringRound(const QSizeF& AS);
    static QSizeF ToInflated(const QSizeF& AS, qreal ADx, qreal ADy)
    {
        return AS.grownBy({0, 0, ADx, ADy});
    }
    static QSizeF InflateMargings(const QSizeF& AS, const QMarginsF& AMargins)
    {
        return AS.grownBy(AMargins);
    }
    static bool Equals(const QSizeF& AS, const QSizeF& AOther) { return AS == AOther; }
    static bool Equals(const QSizeF& AS, qreal AWidth, qreal AHeight)
    {
        return AS == QSizeF(AWidth, AHeight);
    }
};

struct TLanguagesHelper
{
    // No native display names are offered.
    static QString GetNativeDisplayName(int ALocaleId, const QString& ADefault) { return ADefault; }
    static QString GetNativeDisplayName(const QString& ALocaleName) { return {}; }
    // A tag such as "de-DE".
    static QString GetLocaleNameFromLocaleID(const QLocale& ALocale);
};

// The user's locale as a tag such as "en-US".
QString UserLocaleName();
