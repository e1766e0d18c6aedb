#pragma once

// The string helper every unit uses: the standard string operations over
// QString with 0-based positions (-1 for no match), plus the library's own
// extras whose names begin with H. It also holds the Delphi-style Format
// engine and the format settings record it reads.

#include "Qz.System.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <QtCore/QVariant>

#include <array>
#include <bitset>
#include <initializer_list>
#include <optional>

using TCharArray = QList<QChar>;

// A set of the code units 0 to 255; code units above 255 are never members.
class TSysCharSet
{
public:
    TSysCharSet() = default;
    TSysCharSet(std::initializer_list<char16_t> AChars);

    bool Contains(QChar AC) const { return AC.unicode() < 256 && FBits.test(AC.unicode()); }
    void Include(QChar AC);
    // The members in ascending order.
    TCharArray ToArray() const;

private:
    std::bitset<256> FBits;
};

// The run-time library's format settings. Formatting and parsing default to
// the invariant settings, so results never depend on the user's locale.
// Separators, patterns and names that texts of numbers, dates and times follow.
// Date and time patterns use the classic notation: d/dd day, ddd/dddd day name,
// ddddd/dddddd short/long date, m/mm month (minutes right after an hour),
// mmm/mmmm month name, yy/yyyy year, h/hh hour, n/nn minute, s/ss second,
// z/zzz millisecond, t/tt short/long time, c date and time, am/pm, a/p, ampm,
// "/" the date separator, ":" the time separator, quoted text as it stands.
struct TFormatSettings
{
    QString CurrencyString;
    quint8 CurrencyFormat = 0;
    quint8 CurrencyDecimals = 2;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString TimeAMString;
    QString TimePMString;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    QChar ThousandSeparator; // QChar() means no grouping
    QChar DecimalSeparator;
    quint16 TwoDigitYearCenturyWindow = 50;
    quint8 NegCurrFormat = 0;

    // The invariant settings (English names, "." decimal separator,
    // "MM/dd/yyyy"), the settings of the user's default locale, and those of a
    // given locale.
    static const TFormatSettings& Invariant();
    static TFormatSettings Create();
    static TFormatSettings Create(const QLocale& ALocale);

    QString FormatDateTime(const QString& AFormat, const QDateTime& AValue) const;

    QString DateToStr(const QDate& AValue) const;
    QString TimeToStr(const QTime& AValue) const;
    // Date in the short date format, then the long time unless it is midnight.
    QString DateTimeToStr(const QDateTime& AValue) const;

    // Date parsing with attempts: as it stands; with spaces read as "-" when
    // the date separator is a space; with month names turned into numbers.
    bool TryStrToDate(const QString& AText, QDate& AValue) const;
    QDate StrToDate(const QString& AText) const;
    QDate StrToDateDef(const QString& AText, const QDate& ADefault) const;
    bool TryStrToTime(const QString& AText, QTime& AValue) const;
    QTime StrToTime(const QString& AText) const;
    QTime StrToTimeDef(const QString& AText, const QTime& ADefault) const;
    // A text of a time alone reads as that time on day zero.
    bool TryStrToDateTime(const QString& AText, QDateTime& AValue) const;
    QDateTime StrToDateTime(const QString& AText) const;
    QDateTime StrToDateTimeDef(const QString& AText, const QDateTime& ADefault) const;

    // Shortest text that reads back to the same value, never grouped.
    QString FloatToStr(double AValue) const;
    double StrToFloat(const QString& AText) const;
    double StrToFloatDef(const QString& AText, double ADefault) const;
    bool TryStrToFloat(const QString& AText, double& AValue) const;
    // A number as a person writes it: with DecimalSeparator, or with "."
    // where that is another, unless the text could be a grouped thousand
    // ("1.000" where "." groups thousands: a thousand or one, so neither).
    // Nothing for a text that is no finite number.
    std::optional<double> ReadUserFloat(const QString& AText) const;
    QString CurrToStr(double AValue) const;
    double StrToCurr(const QString& AText) const;
    bool TryStrToCurr(const QString& AText, double& AValue) const;
    // Numeric pattern: "0" and "#" digits, "." decimal point, "," grouping,
    // quoted or other text as it stands, up to three sections split by ";"
    // (positive;negative;zero). Exponent notation is not offered.
    QString FormatCurr(const QString& AFormat, double AValue) const;

    // Replaces the first month name of Text by its number ("14 March 2022"
    // becomes "14 0003 2022") when the short date format shows month names.
    bool TryFixDateFormat(const QString& AText, QString& AFixed) const;
};

// Reads a decimal number: blanks around it, a sign, digits with an optional
// decimal separator, an optional exponent; no group separators. Nothing when
// the text is not such a number or overflows.
std::optional<double> QzParseFloat(const QString& AText, QChar ADecimalSeparator);

// The one text of a double that every writer uses (format settings, JSON,
// GraphQL, SQL literals): the shortest decimal that reads back as the same
// value, in positional notation without an exponent or grouping ("1000000",
// "0.0000001", "12.5"), negative zero as "0"; "NAN", "INF" and "-INF" for the
// values that have no decimal.
QString QzFloatToStr(double AValue, QChar ADecimalSeparator = u'.');

enum TReplaceFlag
{
    rfReplaceAll = 0x1,
    rfIgnoreCase = 0x2,
};
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

enum class TStringSplitOptions
{
    None,
    ExcludeEmpty,
    ExcludeLastEmpty,
};

enum class TLocaleOptions
{
    loInvariantLocale,
    loUserLocale,
};

// Every operation is static and takes the string it works on first
// (TQzStringHelper::Trim(AS)). Culture-aware means under the user's default
// locale (QLocale()); ordinal means code unit by code unit.
class TQzStringHelper
{
public:
    TQzStringHelper() = delete;

    // Comparison
    static int Compare(const QString& A_, const QString& AB);
    static int Compare(const QString& A_, const QString& AB, bool AIgnoreCase);
    static int Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB, int ALength);
    static int Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB, int ALength,
                       bool AIgnoreCase);
    static int Compare(const QString& A_, const QString& AB, const QLocale& ALocale);
    static int Compare(const QString& A_, const QString& AB, bool AIgnoreCase,
                       const QLocale& ALocale);
    static int Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB, int ALength,
                       const QLocale& ALocale);
    static int Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB, int ALength,
                       bool AIgnoreCase, const QLocale& ALocale);
    static int CompareOrdinal(const QString& A_, const QString& AB);
    static int CompareOrdinal(const QString& A_, int AIndexA, const QString& AB, int AIndexB,
                              int ALength);
    // Ordinal, except that a to z compare equal to A to Z.
    static int CompareText(const QString& A_, const QString& AB);
    static int CompareTo(const QString& AS, const QString& AB);
    static bool Equals(const QString& A_, const QString& AB);
    static bool HEquals(const QString& AS, const QString& AValue, bool AIgnoreCase);
    static bool HSameTo(const QString& AS, const QString& AValue);
    static bool HInArray(const QString& AS, const QStringList& AValues, bool AIgnoreCase);

    // Search
    static bool Contains(const QString& AS, const QString& AValue);
    static int CountChar(const QString& AS, QChar AC);
    static int IndexOf(const QString& AS, QChar AC);
    static int IndexOf(const QString& AS, const QString& AValue);
    static int IndexOf(const QString& AS, QChar AC, int AStartIndex);
    static int IndexOf(const QString& AS, const QString& AValue, int AStartIndex);
    static int IndexOf(const QString& AS, QChar AC, int AStartIndex, int ACount);
    static int IndexOf(const QString& AS, const QString& AValue, int AStartIndex, int ACount);
    static int IndexOfAny(const QString& AS, const TCharArray& AChars);
    static int IndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex);
    static int IndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex, int ACount);
    // The backward searches look at the Count code units that end at
    // AStartIndex; a match must lie wholly inside them.
    static int LastIndexOf(const QString& AS, QChar AC);
    static int LastIndexOf(const QString& AS, const QString& AValue);
    static int LastIndexOf(const QString& AS, QChar AC, int AStartIndex);
    static int LastIndexOf(const QString& AS, const QString& AValue, int AStartIndex);
    static int LastIndexOf(const QString& AS, QChar AC, int AStartIndex, int ACount);
    static int LastIndexOf(const QString& AS, const QString& AValue, int AStartIndex, int ACount);
    static int LastIndexOfAny(const QString& AS, const TCharArray& AChars);
    static int LastIndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex);
    static int LastIndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex,
                              int ACount);
    static bool IsDelimiter(const QString& AS, const QString& ADelimiters, int AIndex);
    static int LastDelimiter(const QString& AS, const QString& ADelimiters);
    static bool StartsWith(const QString& AS, const QString& AValue, bool AIgnoreCase = false);
    static bool EndsWith(const QString& AS, const QString& AValue, bool AIgnoreCase = false);
    static bool EndsText(const QString& ASubText, const QString& AText);

    // Construction and access
    static QString Copy(const QString& AS);
    static QString Create(QChar AC, int ACount);
    static QString Create(const TCharArray& AChars);
    static QString Create(const TCharArray& AChars, int AStartIndex, int ALength);
    static void CopyTo(const QString& AS, int ASourceIndex, TCharArray& ADestination,
                       int ADestinationIndex, int ACount);
    static TCharArray ToCharArray(const QString& AS);
    static TCharArray ToCharArray(const QString& AS, int AStartIndex, int ALength);
    static QChar GetChars(const QString& AS, int AIndex);
    static int Length(const QString& AS);
    static size_t GetHashCode(const QString& AS);
    static bool IsEmpty(const QString& AS);
    static bool IsNullOrEmpty(const QString& AS);
    static bool IsNullOrWhiteSpace(const QString& AS);
    static bool IsEmptyWT(const QString& AS);

    // Editing
    static QString Insert(const QString& AS, int AStartIndex, const QString& AValue);
    static QString Remove(const QString& AS, int AStartIndex);
    static QString Remove(const QString& AS, int AStartIndex, int ACount);
    static QString Substring(const QString& AS, int AStartIndex);
    static QString Substring(const QString& AS, int AStartIndex, int ALength);
    static QString PadLeft(const QString& AS, int ATotalWidth, QChar APaddingChar = u' ');
    static QString PadRight(const QString& AS, int ATotalWidth, QChar APaddingChar = u' ');
    static QString QuotedString(const QString& AS);
    static QString QuotedString(const QString& AS, QChar AQuoteChar);
    static QString DeQuotedString(const QString& AS, QChar AQuoteChar = u'\'');
    static QString Replace(const QString& AS, QChar AOldChar, QChar ANewChar);
    static QString Replace(const QString& AS, QChar AOldChar, QChar ANewChar, TReplaceFlags AFlags);
    static QString Replace(const QString& AS, const QString& AOldValue, const QString& ANewValue);
    static QString Replace(const QString& AS, const QString& AOldValue, const QString& ANewValue,
                           TReplaceFlags AFlags);
    // Replaces until no AOldValue is left; when ANewValue itself contains
    // AOldValue, that would never end, so one pass is made instead.
    static QString ReplaceRecursive(const QString& AS, const QString& AOldValue,
                                    const QString& ANewValue);
    static QString DeleteDuplicateSpaces(const QString& AS);
    static QString HReplaceTag(const QString& AS, const QString& ATag, const QString& AValue);

    // Trimming: the plain forms remove code units up to U+0020 only.
    static QString Trim(const QString& AS);
    static QString TrimLeft(const QString& AS);
    static QString TrimRight(const QString& AS);
    static QString Trim(const QString& AS, const TCharArray& ATrimChars);
    static QString TrimLeft(const QString& AS, const TCharArray& ATrimChars);
    static QString TrimRight(const QString& AS, const TCharArray& ATrimChars);
    static QString Trim(const QString& AS, QChar AC);

    // Case
    static QString LowerCase(const QString& AS,
                             TLocaleOptions ALocaleOptions = TLocaleOptions::loInvariantLocale);
    static QString UpperCase(const QString& AS,
                             TLocaleOptions ALocaleOptions = TLocaleOptions::loInvariantLocale);
    static QString ToLower(const QString& AS);
    static QString ToLower(const QString& AS, const QLocale& ALocale);
    static QString ToUpper(const QString& AS);
    static QString ToUpper(const QString& AS, const QLocale& ALocale);
    static QString ToLowerInvariant(const QString& AS);
    static QString ToUpperInvariant(const QString& AS);
    static QString HToCapital(const QString& AS);

    // Splitting and joining
    static QStringList Split(const QString& AS, const TCharArray& ASeparators,
                             TStringSplitOptions AOptions = TStringSplitOptions::None);
    static QStringList Split(const QString& AS, const TCharArray& ASeparators, int ACount,
                             TStringSplitOptions AOptions = TStringSplitOptions::None);
    static QStringList Split(const QString& AS, const QStringList& ASeparators,
                             TStringSplitOptions AOptions = TStringSplitOptions::None);
    static QStringList Split(const QString& AS, const QStringList& ASeparators, int ACount,
                             TStringSplitOptions AOptions = TStringSplitOptions::None);
    static QString Join(const QString& ASeparator, const QStringList& AValues);
    static QString Join(const QString& ASeparator, const QStringList& AValues, int AStartIndex,
                        int ACount);
    static QString Join(const QString& ASeparator, const QVariantList& AValues);
    // Cuts the text before the first ADelimiter off AS and returns it; AS keeps
    // the text after it. Without an ADelimiter: the empty text, AS unchanged.
    static QString HExtractToDelimiter(QString& AS, const QString& ADelimiter);
    static QString HRepeat(const QString& AS, int ACount);
    static QString HConcat(const QString& AS, const QString& ASeparator, const QString& AValue);
    static QString HConcat(const QString& ASeparator, const QStringList& AValues);
    static QString HAppendLine(const QString& AS, const QString& ALine);
    static QString HIfEmpty(const QString& AS, const QString& ADefault);
    static QString HTruncate(const QString& AS, int AMaxLength, const QString& ASuffix);
    static QString HExcludeLeading(const QString& AS, QChar AC);
    static QString HExcludeLeading(const QString& AS, const QString& APrefix, bool AIgnoreCase);
    static QString HIncludeLeading(const QString& AS, const QString& APrefix, bool AIgnoreCase);
    static QString HExcludeTrailing(const QString& AS, QChar AC);
    static QString HExcludeTrailing(const QString& AS, const QString& ASuffix, bool AIgnoreCase);
    static QString HIncludeTrailing(const QString& AS, const QString& ASuffix, bool AIgnoreCase);

    // Escape sequences and byte-order marks
    static QString HToEscapeSequence(const QString& AS, const TSysCharSet& ACharsToEscape = {});
    static QString HFromEscapeSequence(const QString& AS);
    static QString HRemoveBOM(const QString& AS);

    // Formatting: %[index:][-][width][.precision]type with the types
    // d u x e f g n m p s and %%; index, width and precision may be *.
    // A missing argument or one of the wrong kind raises EConvertError.
    static QString Format(const QString& APattern, const QVariantList& AArgs);
    static QString HFormat(const QString& APattern, const QVariantList& AArgs);
    static QString HFormat(const QString& APattern, const QVariantList& AArgs,
                           const TFormatSettings& AFormatSettings);
    static QString HFormat(const QString& APattern, const QString& AValue);
    static QString HFormat(const QString& APattern, int AValue);
    static QString HFormat(const QString& APattern, qint64 AValue);
    static QString HFormat(const QString& APattern, double AValue);

    // Values to text and back, with the default (invariant) format settings.
    // Invalid text raises EConvertError.
    static QString Parse(int AValue);
    static QString Parse(qint64 AValue);
    static QString Parse(bool AValue);
    static QString Parse(double AValue);
    static bool ToBoolean(const QString& AS);
    static int ToInteger(const QString& AS);
    static qint64 ToInt64(const QString& AS);
    static float ToSingle(const QString& AS);
    static double ToDouble(const QString& AS);
    static double ToExtended(const QString& AS);
    static int ToIntegerDef(const QString& AS, int ADefault);

    // Random text from the process-wide generator.
    static QString HRandom(int ALength, const TCharArray& AChars);
    static QString HRandom(int ALength, const TSysCharSet& ACharSet);
    static QString HRandomAZ09(int ALength);
    static QString HRandomAZ(int ALength);
    static QString HRandom09(int ALength);
};
