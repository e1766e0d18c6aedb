#include "Qz.SysUtils.Values.h"

#include <QtCore/QCollator>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

const QDate DayZero(1899, 12, 30);
const QDate EpochDay(1970, 1, 1);
constexpr qint64 MSecsPerDay = 24 * 60 * 60 * 1000;
// Day counts beyond about 27 million years are no date QDate can add up to.
constexpr double MaxDayCount = 1e10;

qint64 FloorDiv(qint64 A, qint64 B)
{
    return A / B - (A % B != 0 && (A < 0) != (B < 0) ? 1 : 0);
}

// The local zone's offsets from UTC by day, kept for one thread. Asking the
// C library costs a look at the zone file for every value; a day's offset is
// asked twice (at its start and its end) and kept when both agree. A day
// whose offset changes is marked, and its values are converted one by one.
class TLocalOffsets
{
public:
    // The offset in seconds in force all through the local day (Julian day
    // number); nothing on a day the offset changes.
    std::optional<int> ForLocalDay(qint64 JulianDay)
    {
        TEntry& entry = Lookup(FLocalDays, JulianDay);
        if (entry.Day != JulianDay) {
            const QDate date = QDate::fromJulianDay(JulianDay);
            Fill(entry, JulianDay, QDateTime(date, QTime(0, 0), Qt::LocalTime),
                 QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime));
        }
        return entry.Uniform ? std::optional<int>(entry.Offset) : std::nullopt;
    }

    // The same for a day of UTC (days since 1 January 1970).
    std::optional<int> ForUtcDay(qint64 Day)
    {
        TEntry& entry = Lookup(FUtcDays, Day);
        if (entry.Day != Day) {
            Fill(entry, Day, QDateTime::fromMSecsSinceEpoch(Day * MSecsPerDay, Qt::LocalTime),
                 QDateTime::fromMSecsSinceEpoch((Day + 1) * MSecsPerDay - 1, Qt::LocalTime));
        }
        return entry.Uniform ? std::optional<int>(entry.Offset) : std::nullopt;
    }

private:
    struct TEntry
    {
        qint64 Day = std::numeric_limits<qint64>::min();
        int Offset = 0;
        bool Uniform = false;
    };
    using TTable = std::array<TEntry, 64>;

    TEntry& Lookup(TTable& ATable, qint64 Day)
    {
        // Offsets change when the zone does, with the TZ variable or the
        // system's zone file; both are looked at again now and then.
        const char* zone = std::getenv("TZ");
        const auto now = std::chrono::steady_clock::now();
        if (zone != FZone || now - FFilledAt > std::chrono::minutes(1)) {
            FLocalDays = TTable();
            FUtcDays = TTable();
            FZone = zone;
            FFilledAt = now;
        }
        return ATable[size_t(Day) % ATable.size()];
    }

    static void Fill(TEntry& AEntry, qint64 Day, const QDateTime& Start, const QDateTime& End)
    {
        AEntry.Day = Day;
        AEntry.Offset = Start.offsetFromUtc();
        AEntry.Uniform = Start.isValid() && End.isValid() && End.offsetFromUtc() == AEntry.Offset;
    }

    TTable FLocalDays;
    TTable FUtcDays;
    const char* FZone = nullptr;
    std::chrono::steady_clock::time_point FFilledAt;
};

TLocalOffsets& LocalOffsets()
{
    thread_local TLocalOffsets offsets;
    return offsets;
}

// Removes code units up to U+0020 from both ends.
QString PlainTrim(const QString& S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && S.at(last - 1).unicode() <= 0x20)
        --last;
    return S.mid(first, last - first);
}

bool IsDigit(QChar C)
{
    return C >= u'0' && C <= u'9';
}

QString Pad(qint64 Value, int Width)
{
    return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

QString FillPattern(const QString& Pattern, const QString& Text)
{
    QString result = Pattern;
    return result.replace(QLatin1String("%s"), Text);
}

const QString InvalidDate = QStringLiteral("'%s' is not a valid date");
const QString InvalidTime = QStringLiteral("'%s' is not a valid time");
const QString InvalidDateTime = QStringLiteral("'%s' is not a valid date and time");
const QString InvalidFloat = QStringLiteral("'%s' is not a valid floating point value");
const QString InvalidCurrency = QStringLiteral("'%s' is not a valid currency value");
const QString InvalidInteger = QStringLiteral("'%s' is not a valid integer value");

// ---------------------------------------------------------------------------
// Date and time scanning. Blanks may precede numbers and separators, which is
// why a space never works as a separator and the parsers retry with "-".

enum class TDateOrder
{
    MDY,
    DMY,
    YMD
};

TDateOrder DateOrder(const QString& DateFormat)
{
    for (QChar c : DateFormat) {
        switch (c.toUpper().unicode()) {
        case u'E':
        case u'Y':
            return TDateOrder::YMD;
        case u'M':
            return TDateOrder::MDY;
        case u'D':
            return TDateOrder::DMY;
        default:
            break;
        }
    }
    return TDateOrder::MDY;
}

class TScanner
{
public:
    explicit TScanner(const QString& Text)
        : FText(Text)
    {
    }

    qsizetype Pos() const { return FPos; }
    void SetPos(qsizetype Pos) { FPos = Pos; }
    bool AtEnd() const { return FPos >= FText.size(); }

    void ScanBlanks()
    {
        while (FPos < FText.size() && FText.at(FPos) == u' ')
            ++FPos;
    }

    bool ScanNumber(int& Number, int& Digits)
    {
        ScanBlanks();
        qsizetype i = FPos;
        int n = 0;
        while (i < FText.size() && IsDigit(FText.at(i)) && n < 1000) {
            n = n * 10 + (FText.at(i).unicode() - u'0');
            ++i;
        }
        if (i == FPos)
            return false;
        Digits = int(i - FPos);
        Number = n;
        FPos = i;
        return true;
    }

    bool ScanChar(QChar C)
    {
        qsizetype i = FPos;
        while (i < FText.size() && FText.at(i) == u' ')
            ++i;
        if (i < FText.size() && FText.at(i) == C) {
            FPos = i + 1;
            return true;
        }
        return false;
    }

    bool ScanString(const QString& S)
    {
        if (S.isEmpty())
            return false;
        ScanBlanks();
        if (QStringView(FText).mid(FPos, S.size()).compare(S, Qt::CaseInsensitive) != 0)
            return false;
        FPos += S.size();
        return true;
    }

private:
    QString FText;
    qsizetype FPos = 0;
};

bool ScanDate(TScanner& Scanner, const TFormatSettings& S, QDate& Value)
{
    const TDateOrder order = DateOrder(S.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(Scanner.ScanNumber(n1, l1) && Scanner.ScanChar(S.DateSeparator)
          && Scanner.ScanNumber(n2, l2)))
        return false;
    int year = 0, month = 0, day = 0;
    if (Scanner.ScanChar(S.DateSeparator)) {
        if (!Scanner.ScanNumber(n3, l3))
            return false;
        int yearLength = l3;
        switch (order) {
        case TDateOrder::MDY:
            year = n3, month = n1, day = n2;
            break;
        case TDateOrder::DMY:
            year = n3, month = n2, day = n1;
            break;
        case TDateOrder::YMD:
            year = n1, month = n2, day = n3, yearLength = l1;
            break;
        }
        if (yearLength <= 2) {
            const int centuryBase = QDate::currentDate().year() - S.TwoDigitYearCenturyWindow;
            year += centuryBase / 100 * 100;
            if (S.TwoDigitYearCenturyWindow > 0 && year < centuryBase)
                year += 100;
        }
    } else {
        year = QDate::currentDate().year();
        if (order == TDateOrder::MDY)
            month = n1, day = n2;
        else
            month = n2, day = n1;
    }
    Scanner.ScanChar(S.DateSeparator);
    Scanner.ScanBlanks();
    if (year < 1 || !QDate::isValid(year, month, day))
        return false;
    Value = QDate(year, month, day);
    return true;
}

bool ScanAmPm(TScanner& Scanner, const TFormatSettings& S, int& BaseHour)
{
    if (Scanner.ScanString(S.TimeAMString) || Scanner.ScanString(QStringLiteral("AM")))
        BaseHour = 0;
    else if (Scanner.ScanString(S.TimePMString) || Scanner.ScanString(QStringLiteral("PM")))
        BaseHour = 12;
    return BaseHour >= 0;
}

bool ScanTime(TScanner& Scanner, const TFormatSettings& S, QTime& Value)
{
    int baseHour = -1;
    if (ScanAmPm(Scanner, S, baseHour))
        Scanner.ScanBlanks();
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    if (!Scanner.ScanNumber(hour, digits))
        return false;
    if (Scanner.ScanChar(S.TimeSeparator)) {
        if (!Scanner.ScanNumber(minute, digits))
            return false;
        if (Scanner.ScanChar(S.TimeSeparator)) {
            if (!Scanner.ScanNumber(second, digits))
                return false;
            if (Scanner.ScanChar(S.DecimalSeparator) && !Scanner.ScanNumber(msec, digits))
                return false;
        }
    }
    if (baseHour < 0)
        ScanAmPm(Scanner, S, baseHour);
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    Scanner.ScanBlanks();
    if (!QTime::isValid(hour, minute, second, msec))
        return false;
    Value = QTime(hour, minute, second, msec);
    return true;
}

bool PlainStrToDate(const QString& Text, const TFormatSettings& S, QDate& Value)
{
    TScanner scanner(Text);
    QDate date;
    if (!ScanDate(scanner, S, date) || !scanner.AtEnd())
        return false;
    Value = date;
    return true;
}

bool PlainStrToTime(const QString& Text, const TFormatSettings& S, QTime& Value)
{
    TScanner scanner(Text);
    QTime time;
    if (!ScanTime(scanner, S, time) || !scanner.AtEnd())
        return false;
    Value = time;
    return true;
}

// A date, optionally followed by a time after any non-digit text ("T" of
// ISO texts, a blank); or a time alone, on day zero.
bool PlainStrToDateTime(const QString& Text, const TFormatSettings& S, QDateTime& Value)
{
    TScanner scanner(Text);
    QDate date;
    QTime time(0, 0);
    if (ScanDate(scanner, S, date)) {
        const qsizetype dateEnd = scanner.Pos();
        qsizetype numberPos = dateEnd;
        while (numberPos < Text.size() && !IsDigit(Text.at(numberPos)))
            ++numberPos;
        if (numberPos < Text.size()) {
            // An AM or PM marker may stand between the date and the time.
            const QStringView between = QStringView(Text).mid(dateEnd, numberPos - dateEnd);
            qsizetype timeStart = numberPos;
            for (const QString& marker :
                 {S.TimeAMString, S.TimePMString, QStringLiteral("AM"), QStringLiteral("PM")}) {
                const qsizetype at
                    = marker.isEmpty() ? -1 : between.indexOf(marker, 0, Qt::CaseInsensitive);
                if (at >= 0 && dateEnd + at < timeStart)
                    timeStart = dateEnd + at;
            }
            scanner.SetPos(timeStart);
            if (!ScanTime(scanner, S, time) || !scanner.AtEnd())
                return false;
        } else if (!scanner.AtEnd()) {
            return false;
        }
    } else if (!PlainStrToTime(Text, S, time)) {
        return false;
    } else {
        date = DayZero;
    }
    Value = QDateTime(date, time);
    return true;
}

// ---------------------------------------------------------------------------
// Date and time formatting in the classic pattern notation.

bool HasAmPm(const QString& Format)
{
    const QString lower = Format.toLower();
    return lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
        || lower.contains(QLatin1String("ampm"));
}

void AppendDateTime(QString& Out, const QString& Format, const QDate& D, const QTime& T,
                    const TFormatSettings& S, int Depth)
{
    if (Depth > 2)
        return;
    const bool twelveHour = HasAmPm(Format);
    QChar lastToken = u' ';
    qsizetype i = 0;
    while (i < Format.size()) {
        const QChar c = Format.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype close = Format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? Format.size() : close;
            Out += QStringView(Format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'/') {
            if (!S.DateSeparator.isNull())
                Out += S.DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            if (!S.TimeSeparator.isNull())
                Out += S.TimeSeparator;
            ++i;
            continue;
        }
        const QChar token = c.toUpper();
        if (token == u'A') {
            const QStringView rest = QStringView(Format).mid(i);
            const bool upper = c.isUpper();
            const bool pm = T.hour() >= 12;
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                Out += upper ? (pm ? u"PM" : u"AM") : (pm ? u"pm" : u"am");
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                Out += upper ? (pm ? u'P' : u'A') : (pm ? u'p' : u'a');
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                Out += pm ? S.TimePMString : S.TimeAMString;
                i += 4;
            } else {
                Out += c;
                ++i;
            }
            continue;
        }
        if (!QStringLiteral("YMDHNSZTC").contains(token)) {
            Out += c;
            ++i;
            continue;
        }
        int count = 1;
        while (i + count < Format.size() && Format.at(i + count).toUpper() == token)
            ++count;
        i += count;
        switch (token.unicode()) {
        case u'Y':
            Out += count <= 2 ? Pad(D.year() % 100, 2) : Pad(D.year(), 4);
            break;
        case u'M':
            if (lastToken == u'H') {
                Out += count == 1 ? QString::number(T.minute()) : Pad(T.minute(), 2);
            } else if (count <= 2) {
                Out += count == 1 ? QString::number(D.month()) : Pad(D.month(), 2);
            } else {
                Out += count == 3 ? S.ShortMonthNames.at(D.month() - 1)
                                  : S.LongMonthNames.at(D.month() - 1);
            }
            break;
        case u'D':
            switch (count) {
            case 1:
                Out += QString::number(D.day());
                break;
            case 2:
                Out += Pad(D.day(), 2);
                break;
            case 3:
                Out += S.ShortDayNames.at(D.dayOfWeek() % 7);
                break;
            case 4:
                Out += S.LongDayNames.at(D.dayOfWeek() % 7);
                break;
            case 5:
                AppendDateTime(Out, S.ShortDateFormat, D, T, S, Depth + 1);
                break;
            default:
                AppendDateTime(Out, S.LongDateFormat, D, T, S, Depth + 1);
                break;
            }
            break;
        case u'H': {
            int hour = T.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            Out += count == 1 ? QString::number(hour) : Pad(hour, 2);
            break;
        }
        case u'N':
            Out += count == 1 ? QString::number(T.minute()) : Pad(T.minute(), 2);
            break;
        case u'S':
            Out += count == 1 ? QString::number(T.second()) : Pad(T.second(), 2);
            break;
        case u'Z':
            Out += count < 3 ? QString::number(T.msec()) : Pad(T.msec(), 3);
            break;
        case u'T':
            AppendDateTime(Out, count == 1 ? S.ShortTimeFormat : S.LongTimeFormat, D, T, S,
                           Depth + 1);
            break;
        case u'C':
            AppendDateTime(Out, S.ShortDateFormat, D, T, S, Depth + 1);
            if (T != QTime(0, 0)) {
                Out += u' ';
                AppendDateTime(Out, S.LongTimeFormat, D, T, S, Depth + 1);
            }
            break;
        }
        lastToken = token;
    }
}

// Qt's locale patterns ("dd.MM.yy", "h:mm AP t") in the classic notation.
QString FromQtPattern(const QString& Pattern)
{
    QString out;
    qsizetype i = 0;
    while (i < Pattern.size()) {
        const QChar c = Pattern.at(i);
        if (c == u'\'') {
            QString literal;
            ++i;
            while (i < Pattern.size()) {
                if (Pattern.at(i) == u'\'') {
                    if (i + 1 < Pattern.size() && Pattern.at(i + 1) == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += Pattern.at(i++);
            }
            out += u'"' + literal + u'"';
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        int count = 1;
        while (i + count < Pattern.size() && Pattern.at(i + count) == c)
            ++count;
        i += count;
        switch (c.unicode()) {
        case u'd':
        case u'y':
        case u's':
        case u'z':
            out += QString(count, c);
            break;
        case u'M':
            out += QString(count, u'm');
            break;
        case u'm':
            out += QString(count, u'n');
            break;
        case u'h':
        case u'H':
            out += QString(qMin(count, 2), u'h');
            break;
        case u'A':
        case u'a':
            out += QStringLiteral("ampm");
            if (i < Pattern.size() && Pattern.at(i).toUpper() == u'P')
                ++i;
            break;
        case u't':
            break; // no zone names in these texts
        default:
            out += u'"' + QString(count, c) + u'"';
            break;
        }
    }
    return PlainTrim(out);
}

QChar FirstSeparator(const QString& QtPattern, QChar Default)
{
    bool quoted = false;
    for (QChar c : QtPattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter())
            return c;
    }
    return Default;
}

// ---------------------------------------------------------------------------
// Numbers.

double RoundCurrency(double Value)
{
    return std::round(Value * 10000.0) / 10000.0;
}

bool InCurrencyRange(double Value)
{
    return std::fabs(Value) < 922337203685477.5808;
}

bool ReadFloat(const QString& Text, QChar DecimalSeparator, double& Value)
{
    const std::optional<double> value = QzParseFloat(Text, DecimalSeparator);
    if (!value)
        return false;
    Value = *value;
    return true;
}

// Decimal or hexadecimal ("$1F", "0x1F") integer with an optional sign after
// leading blanks, no larger than MaxPositive or, negative, than MaxNegative.
bool ReadInteger(const QString& Text, quint64 MaxPositive, quint64 MaxNegative, qint64& Value)
{
    qsizetype i = 0;
    while (i < Text.size() && Text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < Text.size() && (Text.at(i) == u'+' || Text.at(i) == u'-')) {
        negative = Text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < Text.size() && Text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < Text.size() && Text.at(i) == u'0' && Text.at(i + 1).toLower() == u'x') {
        base = 16;
        i += 2;
    }
    const QStringView digits = QStringView(Text).mid(i);
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        const bool hexLetter = c.toLower() >= u'a' && c.toLower() <= u'f';
        if (!IsDigit(c) && !(base == 16 && hexLetter))
            return false;
    }
    bool ok = false;
    const quint64 magnitude = digits.toULongLong(&ok, base);
    if (!ok || magnitude > (negative ? MaxNegative : MaxPositive))
        return false;
    Value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// One section of a numeric pattern, split into what goes before the number,
// the digit layout, and what follows.
struct TNumberPattern
{
    QString Prefix;
    QString Suffix;
    int IntegerZeros = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Grouping = false;
};

TNumberPattern ParseNumberPattern(const QString& Section)
{
    TNumberPattern p;
    bool seenDigit = false, afterPoint = false, firstZeroSeen = false;
    qsizetype i = 0;
    while (i < Section.size()) {
        const QChar c = Section.at(i);
        QString literal;
        if (c == u'"' || c == u'\'') {
            const qsizetype close = Section.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? Section.size() : close;
            literal = Section.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == u'0' || c == u'#') {
            seenDigit = true;
            if (afterPoint) {
                ++p.MaxDecimals;
                if (c == u'0')
                    p.MinDecimals = p.MaxDecimals;
            } else if (c == u'0' || firstZeroSeen) {
                firstZeroSeen = true;
                ++p.IntegerZeros;
            }
            ++i;
            continue;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
            ++i;
            continue;
        } else if (c == u',' && !afterPoint) {
            p.Grouping = true;
            ++i;
            continue;
        } else {
            literal = c;
            ++i;
        }
        (seenDigit ? p.Suffix : p.Prefix) += literal;
    }
    return p;
}

QStringList SplitSections(const QString& Format)
{
    QStringList sections {QString()};
    QChar quote;
    for (QChar c : Format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

QString FormatNumber(const QString& Format, double Value, const TFormatSettings& S)
{
    const QStringList sections = SplitSections(Format);
    const bool negativeSection = Value < 0 && sections.size() > 1 && !sections.at(1).isEmpty();
    TNumberPattern p = ParseNumberPattern(negativeSection ? sections.at(1) : sections.at(0));
    QString digits = QLocale::c().toString(std::fabs(Value), 'f', p.MaxDecimals);
    if (digits.toDouble() == 0.0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return FormatNumber(sections.at(2), 0.0, S);
    const bool negative = Value < 0 && digits.toDouble() != 0.0 && !negativeSection;

    const qsizetype point = digits.indexOf(u'.');
    QString integer = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (fraction.size() > p.MinDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integer == QLatin1String("0") && p.IntegerZeros == 0)
        integer.clear();
    while (integer.size() < p.IntegerZeros)
        integer.prepend(u'0');
    if (p.Grouping && !S.ThousandSeparator.isNull()) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, S.ThousandSeparator);
    }
    QString number = integer;
    if (!fraction.isEmpty())
        number += S.DecimalSeparator + fraction;
    return (negative ? QStringLiteral("-") : QString()) + p.Prefix + number + p.Suffix;
}

QString IncludeTrailingSlash(const QString& Path)
{
    return Path.endsWith(u'/') ? Path : Path + u'/';
}

qsizetype ExtensionDot(const QString& F)
{
    const qsizetype dot = F.lastIndexOf(u'.');
    return dot > F.lastIndexOf(u'/') ? dot : -1;
}

QString ExpandEnvironment(const QString& F)
{
    QString result = F;
    qsizetype open = result.indexOf(u'%');
    while (open >= 0) {
        const qsizetype close = result.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        qsizetype resume = close + 1;
        if (close > open + 1) {
            const QString name = result.mid(open + 1, close - open - 1);
            const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
            if (!value.isEmpty()) {
                result.replace(u'%' + name + u'%', value, Qt::CaseInsensitive);
                // Scanning goes on after the value: a value that refers to
                // its own variable would otherwise grow the name forever.
                resume = open + value.size();
            }
        }
        open = result.indexOf(u'%', resume);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// TFormatSettings

TFormatSettings TFormatSettings::Create()
{
    return Create(QLocale());
}

TFormatSettings TFormatSettings::Create(const QLocale& Locale)
{
    TFormatSettings s;
    s.CurrencyString = Locale.currencySymbol();
    s.DecimalSeparator = Locale.decimalPoint().at(0);
    const QString group = Locale.groupSeparator();
    s.ThousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    const QString shortDate = Locale.dateFormat(QLocale::ShortFormat);
    const QString longTime = Locale.timeFormat(QLocale::LongFormat);
    s.DateSeparator = FirstSeparator(shortDate, u'/');
    s.TimeSeparator = FirstSeparator(longTime, u':');
    s.ShortDateFormat = FromQtPattern(shortDate);
    s.LongDateFormat = FromQtPattern(Locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtPattern(Locale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtPattern(longTime);
    s.TimeAMString = Locale.amText();
    s.TimePMString = Locale.pmText();
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = Locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m - 1] = Locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        s.ShortDayNames[d % 7] = Locale.dayName(d, QLocale::ShortFormat);
        s.LongDayNames[d % 7] = Locale.dayName(d, QLocale::LongFormat);
    }
    return s;
}

QString TFormatSettings::FormatDateTime(const QString& Format, const QDateTime& Value) const
{
    const QDate date = Value.isValid() ? Value.date() : DayZero;
    const QTime time = Value.isValid() ? Value.time() : QTime(0, 0);
    QString out;
    AppendDateTime(out, Format.isEmpty() ? QStringLiteral("c") : Format, date, time, *this, 0);
    return out;
}

QString TFormatSettings::DateToStr(const QDate& Value) const
{
    return FormatDateTime(ShortDateFormat,
                          QDateTime(Value.isValid() ? Value : DayZero, QTime(0, 0)));
}

QString TFormatSettings::TimeToStr(const QTime& Value) const
{
    return FormatDateTime(LongTimeFormat,
                          QDateTime(DayZero, Value.isValid() ? Value : QTime(0, 0)));
}

QString TFormatSettings::DateTimeToStr(const QDateTime& Value) const
{
    return FormatDateTime(QStringLiteral("c"), Value);
}

bool TFormatSettings::TryStrToDate(const QString& Text, QDate& Value) const
{
    if (PlainStrToDate(Text, *this, Value))
        return true;
    if (DateSeparator == u' ') {
        TFormatSettings dashed = *this;
        dashed.DateSeparator = u'-';
        if (dashed.TryStrToDate(QString(Text).replace(u' ', u'-'), Value))
            return true;
    }
    QString fixed;
    return TryFixDateFormat(Text, fixed) && PlainStrToDate(fixed, *this, Value);
}

QDate TFormatSettings::StrToDate(const QString& Text) const
{
    QDate value;
    if (!TryStrToDate(Text, value))
        throw EConvertError(FillPattern(InvalidDate, Text));
    return value;
}

QDate TFormatSettings::StrToDateDef(const QString& Text, const QDate& Default) const
{
    QDate value;
    return TryStrToDate(Text, value) ? value : Default;
}

bool TFormatSettings::TryStrToTime(const QString& Text, QTime& Value) const
{
    if (PlainStrToTime(Text, *this, Value))
        return true;
    if (TimeSeparator != u' ')
        return false;
    TFormatSettings dashed = *this;
    dashed.TimeSeparator = u'-';
    return dashed.TryStrToTime(QString(Text).replace(u' ', u'-'), Value);
}

QTime TFormatSettings::StrToTime(const QString& Text) const
{
    QTime value;
    if (!PlainStrToTime(Text, *this, value))
        throw EConvertError(FillPattern(InvalidTime, Text));
    return value;
}

QTime TFormatSettings::StrToTimeDef(const QString& Text, const QTime& Default) const
{
    QTime value;
    return PlainStrToTime(Text, *this, value) ? value : Default;
}

bool TFormatSettings::TryStrToDateTime(const QString& Text, QDateTime& Value) const
{
    if (PlainStrToDateTime(Text, *this, Value))
        return true;
    if (DateSeparator == u' ' || TimeSeparator == u' ') {
        TFormatSettings dashed = *this;
        if (dashed.DateSeparator == u' ')
            dashed.DateSeparator = u'-';
        if (dashed.TimeSeparator == u' ')
            dashed.TimeSeparator = u'-';
        if (dashed.TryStrToDateTime(QString(Text).replace(u' ', u'-'), Value))
            return true;
    }
    QString fixed;
    return TryFixDateFormat(Text, fixed) && PlainStrToDateTime(fixed, *this, Value);
}

QDateTime TFormatSettings::StrToDateTime(const QString& Text) const
{
    QDateTime value;
    if (!TryStrToDateTime(Text, value))
        throw EConvertError(FillPattern(InvalidDateTime, Text));
    return value;
}

QDateTime TFormatSettings::StrToDateTimeDef(const QString& Text, const QDateTime& Default) const
{
    QDateTime value;
    return TryStrToDateTime(Text, value) ? value : Default;
}

QString TFormatSettings::FloatToStr(double Value) const
{
    return QzFloatToStr(Value, DecimalSeparator);
}

double TFormatSettings::StrToFloat(const QString& Text) const
{
    double value = 0;
    if (!TryStrToFloat(Text, value))
        throw EConvertError(FillPattern(InvalidFloat, Text));
    return value;
}

double TFormatSettings::StrToFloatDef(const QString& Text, double Default) const
{
    double value = 0;
    return TryStrToFloat(Text, value) ? value : Default;
}

bool TFormatSettings::TryStrToFloat(const QString& Text, double& Value) const
{
    return ReadFloat(Text, DecimalSeparator, Value);
}

QString TFormatSettings::CurrToStr(double Value) const
{
    return QzFloatToStr(RoundCurrency(Value), DecimalSeparator);
}

double TFormatSettings::StrToCurr(const QString& Text) const
{
    double value = 0;
    if (!TryStrToCurr(Text, value))
        throw EConvertError(FillPattern(InvalidCurrency, Text));
    return value;
}

bool TFormatSettings::TryStrToCurr(const QString& Text, double& Value) const
{
    double value = 0;
    if (!ReadFloat(Text, DecimalSeparator, value) || !InCurrencyRange(value))
        return false;
    Value = RoundCurrency(value);
    return true;
}

QString TFormatSettings::FormatCurr(const QString& Format, double Value) const
{
    const double value = RoundCurrency(Value);
    return Format.isEmpty() ? CurrToStr(value) : FormatNumber(Format, value, *this);
}

bool TFormatSettings::TryFixDateFormat(const QString& Text, QString& Fixed) const
{
    const QString format = ShortDateFormat.toLower();
    const std::array<QString, 12>* names = nullptr;
    int width = 0;
    if (format.contains(QLatin1String("mmmm"))) {
        names = &LongMonthNames;
        width = 4;
    } else if (format.contains(QLatin1String("mmm"))) {
        names = &ShortMonthNames;
        width = 3;
    } else {
        return false;
    }
    for (int m = 0; m < 12; ++m) {
        const QString& name = names->at(m);
        if (name.isEmpty() || !Text.contains(name, Qt::CaseSensitive))
            continue;
        const qsizetype at = Text.indexOf(name, 0, Qt::CaseInsensitive);
        Fixed = QString(Text).replace(at, name.size(), Pad(m + 1, width));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Date and time helpers

bool TDateTimeHelper::IsEmpty(const QDateTime& Value)
{
    return !Value.isValid()
        || (Value.date() == DayZero && Value.time().msecsSinceStartOfDay() == 0);
}

QDateTime TDateTimeHelper::FromDayCount(double Days)
{
    if (!std::isfinite(Days) || Days == 0 || std::fabs(Days) > MaxDayCount)
        return QDateTime();
    const double whole = std::trunc(Days);
    const qint64 msecs = qRound64(std::fabs(Days - whole) * double(MSecsPerDay));
    const QDate date = DayZero.addDays(qint64(whole) + msecs / MSecsPerDay);
    return TLocalTime::FromLocal(date, QTime::fromMSecsSinceStartOfDay(int(msecs % MSecsPerDay)));
}

// ---------------------------------------------------------------------------

QDateTime TLocalTime::FromLocal(const QDate& Date, const QTime& Time)
{
    if (!Date.isValid() || !Time.isValid())
        return QDateTime();
    if (const std::optional<int> offset = LocalOffsets().ForLocalDay(Date.toJulianDay()))
        return QDateTime(Date, Time, Qt::OffsetFromUTC, *offset);
    const QDateTime local(Date, Time, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(local.toMSecsSinceEpoch(), Qt::OffsetFromUTC,
                                          local.offsetFromUtc());
}

void TLocalTime::ToLocal(const QDateTime& Value, QDate& Date, QTime& Time)
{
    if (!Value.isValid()) {
        Date = QDate();
        Time = QTime();
        return;
    }
    // A local date-time holds its local fields already.
    if (Value.timeSpec() == Qt::LocalTime) {
        Date = Value.date();
        Time = Value.time();
        return;
    }
    const qint64 utc = Value.toMSecsSinceEpoch();
    if (const std::optional<int> offset = LocalOffsets().ForUtcDay(FloorDiv(utc, MSecsPerDay))) {
        const qint64 local = utc + qint64(*offset) * 1000;
        Date = EpochDay.addDays(FloorDiv(local, MSecsPerDay));
        Time = QTime::fromMSecsSinceStartOfDay(
            int(local - FloorDiv(local, MSecsPerDay) * MSecsPerDay));
        return;
    }
    const QDateTime local = Value.toLocalTime();
    Date = local.date();
    Time = local.time();
}

QDateTime TDateTimeHelper::Create(int Year, int Month, int Day)
{
    return QDateTime(QDate(Year, Month, Day), QTime(0, 0));
}

QString TDateTimeHelper::ToString(const QDateTime& Value)
{
    return ToString(Value, TFormatSettings::Create());
}

QString TDateTimeHelper::ToString(const QDateTime& Value, const TFormatSettings& FormatSettings)
{
    return FormatSettings.DateTimeToStr(Value);
}

QString TDateTimeHelper::ToStringDef(const QDateTime& Value, const QString& Default)
{
    return IsEmpty(Value) ? Default : ToString(Value);
}

QString TDateTimeHelper::ToStringDef(const QDateTime& Value, const QString& Default,
                                     const TFormatSettings& FormatSettings)
{
    return IsEmpty(Value) ? Default : ToString(Value, FormatSettings);
}

QString TDateTimeHelper::ToStringFormat(const QDateTime& Value, const QString& Format)
{
    return ToStringFormat(Value, Format, TFormatSettings::Create());
}

QString TDateTimeHelper::ToStringFormat(const QDateTime& Value, const QString& Format,
                                        const TFormatSettings& FormatSettings)
{
    return FormatSettings.FormatDateTime(Format, Value);
}

int TDateTimeHelper::DayOfWeek(const QDateTime& Value)
{
    return Value.date().dayOfWeek() % 7 + 1;
}

TTimeStamp TDateTimeHelper::ToTimeStamp(const QDateTime& Value)
{
    const QDate date = Value.isValid() ? Value.date() : DayZero;
    const QTime time = Value.isValid() ? Value.time() : QTime(0, 0);
    return {time.msecsSinceStartOfDay(),
            int(date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1)};
}

QDateTime TDateTimeHelper::IncMonth(const QDateTime& Value, int N)
{
    return Value.addMonths(N);
}

QDateTime TDateTimeHelper::IncDay(const QDateTime& Value, int N)
{
    return Value.addDays(N);
}

QDateTime TDateTimeHelper::IncSecond(const QDateTime& Value, qint64 N)
{
    return Value.addMSecs(N * 1000);
}

QString TDateTimeHelper::ToISO8601(const QDateTime& Value, bool InputIsUTC)
{
    const QDate date = Value.isValid() ? Value.date() : DayZero;
    const QTime time = Value.isValid() ? Value.time() : QTime(0, 0);
    if (InputIsUTC)
        return QDateTime(date, time, Qt::UTC).toString(Qt::ISODateWithMs);
    // Written with the local offset in force then, so that it reads back exactly.
    const int offset = QDateTime(date, time, Qt::LocalTime).offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return date.toString(Qt::ISODate) + u'T' + time.toString(QStringLiteral("HH:mm:ss.zzz"))
        + (offset < 0 ? u'-' : u'+') + Pad(minutes / 60, 2) + u':' + Pad(minutes % 60, 2);
}

bool TDateTimeHelper::TryParseISO8601(const QString& Text, QDateTime& Value, bool ReturnUTC)
{
    QDateTime parsed = QDateTime::fromString(Text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return false;
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), Qt::UTC);
    Value = ReturnUTC ? parsed.toUTC() : parsed.toLocalTime();
    return true;
}

QDateTime TDateTimeHelper::ParseISO8601(const QString& Text, bool ReturnUTC)
{
    QDateTime value;
    if (!TryParseISO8601(Text, value, ReturnUTC))
        throw EConvertError(FillPattern(InvalidDateTime, Text));
    return value;
}

QString TDateHelper::ToString(const QDate& Value)
{
    return TFormatSettings::Create().DateToStr(Value);
}

QString TTimeHelper::ToString(const QTime& Value)
{
    return TFormatSettings::Create().TimeToStr(Value);
}

QString TTimeZoneHelper::UtcOffsetFormat(const QTimeZone& Zone)
{
    const int offset = Zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    const int hours = std::abs(offset) / 3600;
    const int minutes = std::abs(offset) % 3600 / 60;
    return (offset < 0 ? u'-' : u'+') + Pad(hours, 2) + u':' + Pad(minutes, 2);
}

// ---------------------------------------------------------------------------
// TFormatConverter

TFormatConverter::TFormatConverter(const TFormatSettings& FormatSettings)
    : FFormatSettings(FormatSettings)
{
}

void TFormatConverter::RaiseConvertError(const QString& Pattern, const QString& Text) const
{
    throw EFormatConverter(FillPattern(Pattern, Text));
}

QString TFormatConverter::DateToStr(const QDate& Value) const
{
    return FFormatSettings.DateToStr(Value);
}

bool TFormatConverter::TryStrToDate(const QString& Text, QDate& Value) const
{
    return FFormatSettings.TryStrToDate(Text, Value);
}

QString TFormatConverter::TimeToStr(const QTime& Value) const
{
    return FFormatSettings.TimeToStr(Value);
}

bool TFormatConverter::TryStrToTime(const QString& Text, QTime& Value) const
{
    return FFormatSettings.TryStrToTime(Text, Value);
}

QString TFormatConverter::DateTimeToStr(const QDateTime& Value) const
{
    return FFormatSettings.DateTimeToStr(Value);
}

bool TFormatConverter::TryStrToDateTime(const QString& Text, QDateTime& Value) const
{
    return FFormatSettings.TryStrToDateTime(Text, Value);
}

QString TFormatConverter::FloatToStr(double Value) const
{
    return FFormatSettings.FloatToStr(Value);
}

bool TFormatConverter::TryStrToFloat(const QString& Text, double& Value) const
{
    if (FFormatSettings.ThousandSeparator.isNull())
        return FFormatSettings.TryStrToFloat(Text, Value);
    return FFormatSettings.TryStrToFloat(QString(Text).remove(FFormatSettings.ThousandSeparator),
                                         Value);
}

QString TFormatConverter::CurrToStr(double Value) const
{
    return FFormatSettings.CurrToStr(Value);
}

bool TFormatConverter::TryStrToCurr(const QString& Text, double& Value) const
{
    return FFormatSettings.TryStrToCurr(Text, Value);
}

QString TFormatConverter::FormatCurr(const QString& Format, double Value) const
{
    return FFormatSettings.FormatCurr(Format, Value);
}

QString TFormatConverter::IntToStr(int Value) const
{
    return QString::number(Value);
}

QString TFormatConverter::IntToStr(qint64 Value) const
{
    return QString::number(Value);
}

bool TFormatConverter::TryStrToInt(const QString& Text, int& Value) const
{
    qint64 value = 0;
    if (!ReadInteger(Text, std::numeric_limits<int>::max(), 1ULL << 31, value))
        return false;
    Value = int(value);
    return true;
}

bool TFormatConverter::TryStrToInt64(const QString& Text, qint64& Value) const
{
    return ReadInteger(Text, std::numeric_limits<qint64>::max(), 1ULL << 63, Value);
}

QDate TFormatConverter::StrToDate(const QString& Text) const
{
    QDate value;
    if (!TryStrToDate(Text, value))
        RaiseConvertError(InvalidDate, Text);
    return value;
}

QDate TFormatConverter::StrToDateDef(const QString& Text, const QDate& Default) const
{
    QDate value;
    return TryStrToDate(Text, value) ? value : Default;
}

QTime TFormatConverter::StrToTime(const QString& Text) const
{
    QTime value;
    if (!TryStrToTime(Text, value))
        RaiseConvertError(InvalidTime, Text);
    return value;
}

QTime TFormatConverter::StrToTimeDef(const QString& Text, const QTime& Default) const
{
    QTime value;
    return TryStrToTime(Text, value) ? value : Default;
}

QDateTime TFormatConverter::StrToDateTime(const QString& Text) const
{
    QDateTime value;
    if (!TryStrToDateTime(Text, value))
        RaiseConvertError(InvalidDateTime, Text);
    return value;
}

QDateTime TFormatConverter::StrToDateTimeDef(const QString& Text, const QDateTime& Default) const
{
    QDateTime value;
    return TryStrToDateTime(Text, value) ? value : Default;
}

double TFormatConverter::StrToFloat(const QString& Text) const
{
    double value = 0;
    if (!TryStrToFloat(Text, value))
        RaiseConvertError(InvalidFloat, Text);
    return value;
}

double TFormatConverter::StrToFloatDef(const QString& Text, double Default) const
{
    double value = 0;
    return TryStrToFloat(Text, value) ? value : Default;
}

double TFormatConverter::StrToCurr(const QString& Text) const
{
    double value = 0;
    if (!TryStrToCurr(Text, value))
        RaiseConvertError(InvalidCurrency, Text);
    return value;
}

double TFormatConverter::StrToCurrDef(const QString& Text, double Default) const
{
    double value = 0;
    return TryStrToCurr(Text, value) ? value : Default;
}

int TFormatConverter::StrToInt(const QString& Text) const
{
    int value = 0;
    if (!TryStrToInt(Text, value))
        RaiseConvertError(InvalidInteger, Text);
    return value;
}

int TFormatConverter::StrToIntDef(const QString& Text, int Default) const
{
    int value = 0;
    return TryStrToInt(Text, value) ? value : Default;
}

qint64 TFormatConverter::StrToInt64(const QString& Text) const
{
    qint64 value = 0;
    if (!TryStrToInt64(Text, value))
        RaiseConvertError(InvalidInteger, Text);
    return value;
}

qint64 TFormatConverter::StrToInt64Def(const QString& Text, qint64 Default) const
{
    qint64 value = 0;
    return TryStrToInt64(Text, value) ? value : Default;
}

// ---------------------------------------------------------------------------
// TInvariantConvertion

namespace {

TFormatSettings InvariantConvertionSettings()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.CurrencyString = QStringLiteral("$");
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = QChar();
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    s.LongDateFormat = QStringLiteral("yyyy-mm-dd");
    s.ShortTimeFormat = QStringLiteral("hh:mm:ss");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    return s;
}

} // namespace

TInvariantConvertion::TInvariantConvertion()
    : TFormatConverter(InvariantConvertionSettings())
{
}

const TFormatConverter& TInvariantConvertion::Instance()
{
    static const TInvariantConvertion instance;
    return instance;
}

QString TInvariantConvertion::DateToStr(const QDate& Value)
{
    return Instance().DateToStr(Value);
}

QDate TInvariantConvertion::StrToDate(const QString& Text)
{
    return Instance().StrToDate(Text);
}

QDate TInvariantConvertion::StrToDateDef(const QString& Text, const QDate& Default)
{
    return Instance().StrToDateDef(Text, Default);
}

bool TInvariantConvertion::TryStrToDate(const QString& Text, QDate& Value)
{
    return Instance().TryStrToDate(Text, Value);
}

QString TInvariantConvertion::TimeToStr(const QTime& Value)
{
    return Instance().TimeToStr(Value);
}

QTime TInvariantConvertion::StrToTime(const QString& Text)
{
    return Instance().StrToTime(Text);
}

QTime TInvariantConvertion::StrToTimeDef(const QString& Text, const QTime& Default)
{
    return Instance().StrToTimeDef(Text, Default);
}

bool TInvariantConvertion::TryStrToTime(const QString& Text, QTime& Value)
{
    return Instance().TryStrToTime(Text, Value);
}

QString TInvariantConvertion::DateTimeToStr(const QDateTime& Value)
{
    return Instance().DateTimeToStr(Value);
}

QDateTime TInvariantConvertion::StrToDateTime(const QString& Text)
{
    return Instance().StrToDateTime(Text);
}

QDateTime TInvariantConvertion::StrToDateTimeDef(const QString& Text, const QDateTime& Default)
{
    return Instance().StrToDateTimeDef(Text, Default);
}

bool TInvariantConvertion::TryStrToDateTime(const QString& Text, QDateTime& Value)
{
    return Instance().TryStrToDateTime(Text, Value);
}

QString TInvariantConvertion::FloatToStr(double Value)
{
    return Instance().FloatToStr(Value);
}

double TInvariantConvertion::StrToFloat(const QString& Text)
{
    return Instance().StrToFloat(Text);
}

double TInvariantConvertion::StrToFloatDef(const QString& Text, double Default)
{
    return Instance().StrToFloatDef(Text, Default);
}

bool TInvariantConvertion::TryStrToFloat(const QString& Text, double& Value)
{
    return Instance().TryStrToFloat(Text, Value);
}

QString TInvariantConvertion::CurrToStr(double Value)
{
    return Instance().CurrToStr(Value);
}

double TInvariantConvertion::StrToCurr(const QString& Text)
{
    return Instance().StrToCurr(Text);
}

bool TInvariantConvertion::TryStrToCurr(const QString& Text, double& Value)
{
    return Instance().TryStrToCurr(Text, Value);
}

QString TInvariantConvertion::FormatCurr(const QString& Format, double Value)
{
    return Instance().FormatCurr(Format, Value);
}

// ---------------------------------------------------------------------------
// TVersion

TVersion::TVersion(const QString& Text)
{
    static const QRegularExpression separators(QStringLiteral("[.,]"));
    const QStringList parts = Text.split(separators);
    int* fields[] = {&Major, &Minor, &Release, &Build};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        QString digits;
        for (QChar c : parts.at(i)) {
            if (IsDigit(c))
                digits += c;
        }
        bool ok = false;
        const int value = digits.toInt(&ok);
        *fields[i] = ok ? value : 0;
    }
}

TVersion::TVersion(double Value)
    : TVersion(TInvariantConvertion::FloatToStr(Value))
{
}

int TVersion::Compare(const TVersion& A, const TVersion& B)
{
    const int a[] = {A.Major, A.Minor, A.Release, A.Build};
    const int b[] = {B.Major, B.Minor, B.Release, B.Build};
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

QString TVersion::ToString() const
{
    if (Build != 0)
        return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
    if (Release != 0)
        return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Release);
    return QStringLiteral("%1.%2").arg(Major).arg(Minor);
}

TVersion TVersion::OfFile(const QString& FileName)
{
    Q_UNUSED(FileName)
    return TVersion(QStringLiteral(CRATELINE_VERSION));
}

TVersion TVersion::OfApp()
{
    return OfFile(QString());
}

// ---------------------------------------------------------------------------
// Paths and file names

QString TQzPath::AppFileName()
{
    return QCoreApplication::applicationFilePath();
}

QString TQzPath::AppFileNameOnly()
{
    return QFileInfo(AppFileName()).fileName();
}

QString TQzPath::AppDir()
{
    return IncludeTrailingSlash(QCoreApplication::applicationDirPath());
}

QString TQzPath::TempDir()
{
    return IncludeTrailingSlash(QDir::tempPath());
}

QString TQzPath::UserDocumentDir()
{
    return IncludeTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool TFileNameHelper::Exists(const QString& F, bool FollowLink)
{
    const QFileInfo info(FixLongFileName(F));
    if (!FollowLink && info.isSymLink())
        return true;
    return info.exists() && !info.isDir();
}

bool TFileNameHelper::PathExists(const QString& F, bool FollowLink)
{
    const QString path = Path(FixLongFileName(F));
    if (path.isEmpty())
        return false;
    const QString folder = path.size() > 1 ? path.chopped(1) : path;
    return QFileInfo(folder).isDir() || (!FollowLink && QFileInfo(folder).isSymLink());
}

QString TFileNameHelper::ChangePath(const QString& F, const QString& NewPath)
{
    const QString name = F.mid(F.lastIndexOf(u'/') + 1);
    return NewPath.isEmpty() ? name : IncludeTrailingSlash(NewPath) + name;
}

QString TFileNameHelper::ChangeExtension(const QString& F, const QString& NewExtension)
{
    const qsizetype dot = ExtensionDot(F);
    return (dot < 0 ? F : F.left(dot)) + NewExtension;
}

QString TFileNameHelper::Path(const QString& F)
{
    return F.left(F.lastIndexOf(u'/') + 1);
}

QString TFileNameHelper::Extension(const QString& F)
{
    const qsizetype dot = ExtensionDot(F);
    return dot < 0 ? QString() : F.mid(dot);
}

QString TFileNameHelper::FileNameWithoutExtension(const QString& F)
{
    return ChangeExtension(F.mid(F.lastIndexOf(u'/') + 1), QString());
}

bool TFileNameHelper::ForcePath(const QString& F)
{
    const QString path = Path(FixLongFileName(F));
    return !path.isEmpty() && QDir().mkpath(path);
}

QString TFileNameHelper::Expand(const QString& F)
{
    const QString expanded = ExpandEnvironment(F);
    QString absolute = QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
    if (expanded.endsWith(u'/'))
        absolute = IncludeTrailingSlash(absolute);
    return absolute;
}

bool TFileNameHelper::Equals(const QString& F, const QString& Other)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(PlainTrim(F), PlainTrim(Other)) == 0;
}

bool TFileNameHelper::Delete(const QString& F)
{
    return QFile::remove(FixLongFileName(F));
}

bool TFileNameHelper::Rename(const QString& F, const QString& NewName)
{
    return QFile::rename(FixLongFileName(F), FixLongFileName(NewName));
}

void TFileNameHelper::Move(const QString& F, const QString& NewName, bool Overwrite)
{
    const QString source = FixLongFileName(F);
    const QString target = FixLongFileName(NewName);
    if (Overwrite && QFileInfo::exists(target)) {
        QFile file(target);
        if (!file.remove())
            throw EOSError(
                QStringLiteral("Cannot delete file \"%1\": %2").arg(target, file.errorString()));
    }
    QFile file(source);
    if (!file.rename(target))
        throw EInOutError(QStringLiteral("Cannot move file \"%1\" to \"%2\": %3")
                              .arg(source, target, file.errorString()));
}

void TFileNameHelper::Copy(const QString& F, const QString& NewName, bool Overwrite)
{
    const QString source = FixLongFileName(F);
    const QString target = FixLongFileName(NewName);
    const auto fail = [&](const QString& reason) {
        throw EInOutError(
            QStringLiteral("Cannot copy file \"%1\" to \"%2\": %3").arg(source, target, reason));
    };
    if (!Overwrite || !QFileInfo::exists(target)) {
        QFile file(source);
        if (!file.copy(target))
            fail(file.errorString());
        return;
    }
    // Copy beside the target first, then swap it in, so that a failed copy
    // leaves the existing file as it was.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        fail(input.errorString());
    QTemporaryFile partial(target + QStringLiteral(".XXXXXX"));
    if (!partial.open())
        fail(partial.errorString());
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            fail(input.errorString());
        if (partial.write(chunk) != chunk.size())
            fail(partial.errorString());
    }
    if (!partial.flush() || !partial.setPermissions(input.permissions()))
        fail(partial.errorString());
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial.fileName()).constData(),
                            QFile::encodeName(target).constData(), error);
    if (error)
        fail(QString::fromStdString(error.message()));
    partial.setAutoRemove(false);
}

bool TFileNameHelper::TryGetCreationDate(const QString& F, QDateTime& Date)
{
    const QFileInfo info(FixLongFileName(F));
    if (!info.exists())
        return false;
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    if (!created.isValid())
        return false;
    Date = created;
    return true;
}

QDateTime TFileNameHelper::CreationDate(const QString& F)
{
    QDateTime date;
    return TryGetCreationDate(F, date) ? date : QDateTime();
}

bool TFileNameHelper::UpToDate(const QString& F, double Days)
{
    const QFileInfo info(FixLongFileName(F));
    if (!info.exists())
        return false;
    const double age = info.lastModified().msecsTo(QDateTime::currentDateTime()) / 86400000.0;
    return Days >= age;
}

qint64 TFileNameHelper::GetSize(const QString& F)
{
    const QFileInfo info(FixLongFileName(F));
    return info.exists() && !info.isDir() ? info.size() : -1;
}

QString TFileNameHelper::Append(const QString& F, const QString& Name)
{
    return F.isEmpty() ? Name : IncludeTrailingSlash(F) + Name;
}

QString TFileExtensionHelper::Normalize(const QString& E)
{
    const QString lower = QLocale().toLower(PlainTrim(E));
    return lower.startsWith(u'.') ? lower : u'.' + lower;
}

QString TFileExtensionHelper::WithoutDot(const QString& E)
{
    return E.startsWith(u'.') ? E.mid(1) : E;
}

// ---------------------------------------------------------------------------
// Flags, tracing and small helpers

quint32 TBitwise::BitFlag(int Bit)
{
    QzAssert(Bit >= 0 && Bit < 32, QStringLiteral("Bit number %1 out of range").arg(Bit));
    return quint32(1) << Bit;
}

QString TObjectHelper::TraceLine(const QString& ClassName, const QString& Method,
                                 const QString& Message)
{
    return Method.isEmpty() ? ClassName + QStringLiteral(": ") + Message
                            : ClassName + u'.' + Method + QStringLiteral(": ") + Message;
}

QString TQzBooleanHelper::ToString(bool Value, bool UseBoolStrs)
{
    if (UseBoolStrs)
        return HToStringIdent(Value);
    return Value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TQzBooleanHelper::Parse(const QString& Text)
{
    bool value = false;
    if (!TryToParse(Text, value))
        throw EConvertError(FillPattern(QStringLiteral("'%s' is not a valid boolean value"), Text));
    return value;
}

bool TQzBooleanHelper::TryToParse(const QString& Text, bool& Value)
{
    double number = 0;
    if (TFormatSettings::Create().TryStrToFloat(Text, number)) {
        Value = number != 0;
        return true;
    }
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        Value = true;
        return true;
    }
    if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        Value = false;
        return true;
    }
    return false;
}

QString TQzBooleanHelper::HToString(bool Value, bool UseBoolStrs)
{
    return UseBoolStrs ? ToString(Value, true) : HToStringIdent(Value);
}

QString TQzBooleanHelper::HToStringIdent(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

qsizetype TArrayOfIntegerHelper::Add(QList<int>& A, int Value)
{
    A.append(Value);
    return A.size() - 1;
}

qsizetype TArrayOfIntegerHelper::AddUnique(QList<int>& A, int Value)
{
    const qsizetype at = A.indexOf(Value);
    return at >= 0 ? at : Add(A, Value);
}

QString TArrayOfIntegerHelper::ToString(const QList<int>& A, const QString& Separator)
{
    QStringList texts;
    texts.reserve(A.size());
    for (int value : A)
        texts.append(QString::number(value));
    return texts.join(Separator);
}

QString TPointHelper::ToString(const QPoint& P)
{
    return QString::number(P.x()) + u':' + QString::number(P.y());
}

QString TPointFHelper::ToString(const QPointF& P)
{
    const TFormatSettings s = TFormatSettings::Create();
    return s.FloatToStr(P.x()) + u':' + s.FloatToStr(P.y());
}

QString TPointFHelper::ToStringRound(const QPointF& P)
{
    return TPointHelper::ToString(P.toPoint());
}

QRect TRectHelper::AdjustCenter(const QRect& R, int Width, int Height)
{
    QRect box = R;
    if (Width < R.width()) {
        box.setLeft(R.left() + (R.width() - Width) / 2);
        box.setWidth(Width);
    }
    if (Height < R.height()) {
        box.setTop(R.top() + (R.height() - Height) / 2);
        box.setHeight(Height);
    }
    return box;
}

QRect TRectHelper::AdjustAuto(const QRect& R, const QSize& Size, bool Stretch, bool Proportional,
                              bool Center)
{
    const int rw = R.width(), rh = R.height();
    const int cw = Size.width(), ch = Size.height();
    int w = cw, h = ch;
    if (Stretch || (Proportional && (cw > rw || ch > rh))) {
        if (Proportional && cw > 0 && ch > 0) {
            if (cw > ch) {
                w = rw;
                h = int(qint64(ch) * rw / cw);
                if (h > rh) {
                    h = rh;
                    w = int(qint64(cw) * rh / ch);
                }
            } else {
                h = rh;
                w = int(qint64(cw) * rh / ch);
                if (w > rw) {
                    w = rw;
                    h = int(qint64(ch) * rw / cw);
                }
            }
        } else {
            w = rw;
            h = rh;
        }
    }
    QRect placed(R.left(), R.top(), w, h);
    if (Center)
        placed.translate((rw - w) / 2, (rh - h) / 2);
    return placed;
}

QString TRectFHelper::ToString(const QRectF& R)
{
    const QChar point = TFormatSettings::Create().DecimalSeparator;
    QStringList texts;
    for (qreal v : {R.left(), R.top(), R.right(), R.bottom()})
        texts.append(QLocale::c().toString(v, 'f', 2).replace(u'.', point));
    return u'[' + texts.join(u',') + u']';
}

QRectF TRectFHelper::HDiv(const QRectF& R, qreal Factor)
{
    return QRectF(QPointF(R.left() / Factor, R.top() / Factor),
                  QPointF(R.right() / Factor, R.bottom() / Factor));
}

QRectF TRectFHelper::HFit(const QRectF& R, const QRectF& Target)
{
    if (Target.width() * Target.height() == 0)
        return R;
    const qreal ratio = qMax(R.width() / Target.width(), R.height() / Target.height());
    QRectF fitted(0, 0, R.width(), R.height());
    if (ratio >= 1)
        fitted.setSize(R.size() / ratio);
    fitted.moveCenter(Target.center());
    return fitted;
}

QString TSizeHelper::ToString(const QSize& S)
{
    return QString::number(S.width()) + u'x' + QString::number(S.height());
}

QString TSizeHelper::ToStringRound(const QSize& S)
{
    return ToString(S);
}

QString TSizeFHelper::ToString(const QSizeF& S)
{
    const TFormatSettings s = TFormatSettings::Create();
    return s.FloatToStr(S.width()) + u'x' + s.FloatToStr(S.height());
}

QString TSizeFHelper::ToStringRound(const QSizeF& S)
{
    return TSizeHelper::ToString(S.toSize());
}

QString TLanguagesHelper::GetLocaleNameFromLocaleID(const QLocale& Locale)
{
    return Locale.name().replace(u'_', u'-');
}

QString UserLocaleName()
{
    return TLanguagesHelper::GetLocaleNameFromLocaleID(QLocale());
}
