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

    bool Contains(QChar C) const { return C.unicode() < 256 && FBits.test(C.unicode()); }
    void Include(QChar C);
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
    static TFormatSettings Create(const QLocale& Locale);

    QString FormatDateTime(const QString& Format, const QDateTime& Value) const;

    QString DateToStr(const QDate& Value) const;
    QString TimeToStr(const QTime& Value) const;
    // Date in the short date format, then the long time unless it is midnight.
    QString DateTimeToStr(const QDateTime& Value) const;

    // Date parsing with attempts: as it stands; with spaces read as "-" when
    // the date separator is a space; with month names turned into numbers.
    bool TryStrToDate(const QString& Text, QDate& Value) const;
    QDate StrToDate(const QString& Text) const;
    QDate StrToDateDef(const QString& Text, const QDate& Default) const;
    bool TryStrToTime(const QString& Text, QTime& Value) const;
    QTime StrToTime(const QString& Text) const;
    QTime StrToTimeDef(const QString& Text, const QTime& Default) const;
    // A text of a time alone reads as that time on day zero.
    bool TryStrToDateTime(const QString& Text, QDateTime& Value) const;
    QDateTime StrToDateTime(const QString& Text) const;
    QDateTime StrToDateTimeDef(const QString& Text, const QDateTime& Default) const;

    // Shortest text that reads back to the same value, never grouped.
    QString FloatToStr(double Value) const;
    double StrToFloat(const QString& Text) const;
    double StrToFloatDef(const QString& Text, double Default) const;
    bool TryStrToFloat(const QString& Text, double& Value) const;
    QString CurrToStr(double Value) const;
    double StrToCurr(const QString& Text) const;
    bool TryStrToCurr(const QString& Text, double& Value) const;
    // Numeric pattern: "0" and "#" digits, "." decimal point, "," grouping,
    // quoted or other text as it stands, up to three sections split by ";"
    // (positive;negative;zero). Exponent notation is not offered.
    QString FormatCurr(const QString& Format, double Value) const;

    // Replaces the first month name of Text by its number ("14 March 2022"
    // becomes "14 0003 2022") when the short date format shows month names.
    bool TryFixDateFormat(const QString& Text, QString& Fixed) const;
};

// Reads a decimal number: blanks around it, a sign, digits with an optional
// decimal separator, an optional exponent; no group separators. Nothing when
// the text is not such a number or overflows.
std::optional<double> QzParseFloat(const QString& Text, QChar DecimalSeparator);

// The one text of a double that every writer uses (format settings, JSON,
// GraphQL, SQL literals): the shortest decimal that reads back as the same
// value, in positional notation without an exponent or grouping ("1000000",
// "0.0000001", "12.5"), negative zero as "0"; "NAN", "INF" and "-INF" for the
// values that have no decimal.
QString QzFloatToStr(double Value, QChar DecimalSeparator = u'.');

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
// (TQzStringHelper::Trim(S)). Culture-aware means under the user's default
// locale (QLocale()); ordinal means code unit by code unit.
class TQzStringHelper
{
public:
    TQzStringHelper() = delete;

    // Comparison
    static int Compare(const QString& A, const QString& B);
    static int Compare(const QString& A, const QString& B, bool IgnoreCase);
    static int Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length);
    static int Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length,
                       bool IgnoreCase);
    static int Compare(const QString& A, const QString& B, const QLocale& Locale);
    static int Compare(const QString& A, const QString& B, bool IgnoreCase, const QLocale& Locale);
    static int Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length,
                       const QLocale& Locale);
    static int Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length,
                       bool IgnoreCase, const QLocale& Locale);
    static int CompareOrdinal(const QString& A, const QString& B);
    static int CompareOrdinal(const QString& A, int IndexA, const QString& B, int IndexB,
                              int Length);
    // Ordinal, except that a to z compare equal to A to Z.
    static int CompareText(const QString& A, const QString& B);
    static int CompareTo(const QString& S, const QString& B);
    static bool Equals(const QString& A, const QString& B);
    static bool HEquals(const QString& S, const QString& Value, bool IgnoreCase);
    static bool HSameTo(const QString& S, const QString& Value);
    static bool HInArray(const QString& S, const QStringList& Values, bool IgnoreCase);

    // Search
    static bool Contains(const QString& S, const QString& Value);
    static int CountChar(const QString& S, QChar C);
    static int IndexOf(const QString& S, QChar C);
    static int IndexOf(const QString& S, const QString& Value);
    static int IndexOf(const QString& S, QChar C, int StartIndex);
    static int IndexOf(const QString& S, const QString& Value, int StartIndex);
    static int IndexOf(const QString& S, QChar C, int StartIndex, int Count);
    static int IndexOf(const QString& S, const QString& Value, int StartIndex, int Count);
    static int IndexOfAny(const QString& S, const TCharArray& Chars);
    static int IndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex);
    static int IndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex, int Count);
    // The backward searches look at the Count code units that end at
    // StartIndex; a match must lie wholly inside them.
    static int LastIndexOf(const QString& S, QChar C);
    static int LastIndexOf(const QString& S, const QString& Value);
    static int LastIndexOf(const QString& S, QChar C, int StartIndex);
    static int LastIndexOf(const QString& S, const QString& Value, int StartIndex);
    static int LastIndexOf(const QString& S, QChar C, int StartIndex, int Count);
    static int LastIndexOf(const QString& S, const QString& Value, int StartIndex, int Count);
    static int LastIndexOfAny(const QString& S, const TCharArray& Chars);
    static int LastIndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex);
    static int LastIndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex, int Count);
    static bool IsDelimiter(const QString& S, const QString& Delimiters, int Index);
    static int LastDelimiter(const QString& S, const QString& Delimiters);
    static bool StartsWith(const QString& S, const QString& Value, bool IgnoreCase = false);
    static bool EndsWith(const QString& S, const QString& Value, bool IgnoreCase = false);
    static bool EndsText(const QString& SubText, const QString& Text);

    // Construction and access
    static QString Copy(const QString& S);
    static QString Create(QChar C, int Count);
    static QString Create(const TCharArray& Chars);
    static QString Create(const TCharArray& Chars, int StartIndex, int Length);
    static void CopyTo(const QString& S, int SourceIndex, TCharArray& Destination,
                       int DestinationIndex, int Count);
    static TCharArray ToCharArray(const QString& S);
    static TCharArray ToCharArray(const QString& S, int StartIndex, int Length);
    static QChar GetChars(const QString& S, int Index);
    static int Length(const QString& S);
    static size_t GetHashCode(const QString& S);
    static bool IsEmpty(const QString& S);
    static bool IsNullOrEmpty(const QString& S);
    static bool IsNullOrWhiteSpace(const QString& S);
    static bool IsEmptyWT(const QString& S);

    // Editing
    static QString Insert(const QString& S, int StartIndex, const QString& Value);
    static QString Remove(const QString& S, int StartIndex);
    static QString Remove(const QString& S, int StartIndex, int Count);
    static QString Substring(const QString& S, int StartIndex);
    static QString Substring(const QString& S, int StartIndex, int Length);
    static QString PadLeft(const QString& S, int TotalWidth, QChar PaddingChar = u' ');
    static QString PadRight(const QString& S, int TotalWidth, QChar PaddingChar = u' ');
    static QString QuotedString(const QString& S);
    static QString QuotedString(const QString& S, QChar QuoteChar);
    static QString DeQuotedString(const QString& S, QChar QuoteChar = u'\'');
    static QString Replace(const QString& S, QChar OldChar, QChar NewChar);
    static QString Replace(const QString& S, QChar OldChar, QChar NewChar, TReplaceFlags Flags);
    static QString Replace(const QString& S, const QString& OldValue, const QString& NewValue);
    static QString Replace(const QString& S, const QString& OldValue, const QString& NewValue,
                           TReplaceFlags Flags);
    // Replaces until no OldValue is left; when NewValue itself contains
    // OldValue, that would never end, so one pass is made instead.
    static QString ReplaceRecursive(const QString& S, const QString& OldValue,
                                    const QString& NewValue);
    static QString DeleteDuplicateSpaces(const QString& S);
    static QString HReplaceTag(const QString& S, const QString& Tag, const QString& Value);

    // Trimming: the plain forms remove code units up to U+0020 only.
    static QString Trim(const QString& S);
    static QString TrimLeft(const QString& S);
    static QString TrimRight(const QString& S);
    static QString Trim(const QString& S, const TCharArray& TrimChars);
    static QString TrimLeft(const QString& S, const TCharArray& TrimChars);
    static QString TrimRight(const QString& S, const TCharArray& TrimChars);
    static QString Trim(const QString& S, QChar C);

    // Case
    static QString LowerCase(const QString& S,
                             TLocaleOptions LocaleOptions = TLocaleOptions::loInvariantLocale);
    static QString UpperCase(const QString& S,
                             TLocaleOptions LocaleOptions = TLocaleOptions::loInvariantLocale);
    static QString ToLower(const QString& S);
    static QString ToLower(const QString& S, const QLocale& Locale);
    static QString ToUpper(const QString& S);
    static QString ToUpper(const QString& S, const QLocale& Locale);
    static QString ToLowerInvariant(const QString& S);
    static QString ToUpperInvariant(const QString& S);
    static QString HToCapital(const QString& S);

    // Splitting and joining
    static QStringList Split(const QString& S, const TCharArray& Separators,
                             TStringSplitOptions Options = TStringSplitOptions::None);
    static QStringList Split(const QString& S, const TCharArray& Separators, int Count,
                             TStringSplitOptions Options = TStringSplitOptions::None);
    static QStringList Split(const QString& S, const QStringList& Separators,
                             TStringSplitOptions Options = TStringSplitOptions::None);
    static QStringList Split(const QString& S, const QStringList& Separators, int Count,
                             TStringSplitOptions Options = TStringSplitOptions::None);
    static QString Join(const QString& Separator, const QStringList& Values);
    static QString Join(const QString& Separator, const QStringList& Values, int StartIndex,
                        int Count);
    static QString Join(const QString& Separator, const QVariantList& Values);
    // Cuts the text before the first Delimiter off S and returns it; S keeps
    // the text after it. Without a Delimiter: the empty text, S unchanged.
    static QString HExtractToDelimiter(QString& S, const QString& Delimiter);
    static QString HRepeat(const QString& S, int Count);
    static QString HConcat(const QString& S, const QString& Separator, const QString& Value);
    static QString HConcat(const QString& Separator, const QStringList& Values);
    static QString HAppendLine(const QString& S, const QString& Line);
    static QString HIfEmpty(const QString& S, const QString& Default);
    static QString HTruncate(const QString& S, int MaxLength, const QString& Suffix);
    static QString HExcludeLeading(const QString& S, QChar C);
    static QString HExcludeLeading(const QString& S, const QString& Prefix, bool IgnoreCase);
    static QString HIncludeLeading(const QString& S, const QString& Prefix, bool IgnoreCase);
    static QString HExcludeTrailing(const QString& S, QChar C);
    static QString HExcludeTrailing(const QString& S, const QString& Suffix, bool IgnoreCase);
    static QString HIncludeTrailing(const QString& S, const QString& Suffix, bool IgnoreCase);

    // Escape sequences and byte-order marks
    static QString HToEscapeSequence(const QString& S, const TSysCharSet& CharsToEscape = {});
    static QString HFromEscapeSequence(const QString& S);
    static QString HRemoveBOM(const QString& S);

    // Formatting: %[index:][-][width][.precision]type with the types
    // d u x e f g n m p s and %%; index, width and precision may be *.
    // A missing argument or one of the wrong kind raises EConvertError.
    static QString Format(const QString& Pattern, const QVariantList& Args);
    static QString HFormat(const QString& Pattern, const QVariantList& Args);
    static QString HFormat(const QString& Pattern, const QVariantList& Args,
                           const TFormatSettings& FormatSettings);
    static QString HFormat(const QString& Pattern, const QString& Value);
    static QString HFormat(const QString& Pattern, int Value);
    static QString HFormat(const QString& Pattern, qint64 Value);
    static QString HFormat(const QString& Pattern, double Value);

    // Values to text and back, with the default (invariant) format settings.
    // Invalid text raises EConvertError.
    static QString Parse(int Value);
    static QString Parse(qint64 Value);
    static QString Parse(bool Value);
    static QString Parse(double Value);
    static bool ToBoolean(const QString& S);
    static int ToInteger(const QString& S);
    static qint64 ToInt64(const QString& S);
    static float ToSingle(const QString& S);
    static double ToDouble(const QString& S);
    static double ToExtended(const QString& S);
    static int ToIntegerDef(const QString& S, int Default);

    // Random text from the process-wide generator.
    static QString HRandom(int Length, const TCharArray& Chars);
    static QString HRandom(int Length, const TSysCharSet& CharSet);
    static QString HRandomAZ09(int Length);
    static QString HRandomAZ(int Length);
    static QString HRandom09(int Length);
};
