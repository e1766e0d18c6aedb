/*
 * Converts between text and dates, times, numbers and currency under a TFormatSettings, and adds
 * helpers for local time, versions, file names, geometry and flags. Text is read by ScanDate and
 * ScanTime, which step a TScanner through the text; the Plain* functions call them, and
 * TFormatSettings' Try* methods retry with '-' when a separator is a blank and with month names
 * turned into numbers. Text is written by AppendDateTime and FormatNumber. TFormatConverter and
 * TInvariantConvertion forward to a stored TFormatSettings, and the invariant one is shared as a
 * single instance. TLocalTime converts between wall-clock fields and fixed-offset values through a
 * per-thread cache of each day's UTC offset; while a TZoneScope is open, that cache is not checked
 * again.
 */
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

// The day that a day count of 0 stands for in FromDayCount and that IsEmpty tests for; time-only
// parses and invalid inputs to the formatters also fall back to it.
const QDate DayZero(1899, 12, 30);
// Origin of milliseconds since epoch; its Julian day is subtracted to turn a local Julian day into
// a count of days from 1970.
const QDate EpochDay(1970, 1, 1);
// 86,400,000; it serves both as a divisor and to build the bounds of a day in milliseconds.
constexpr qint64 MSecsPerDay = 24 * 60 * 60 * 1000;
// Day counts beyond about 27 million years are no date QDate can add up to.
constexpr double MaxDayCount = 1e10;

// Division rounded toward negative infinity, where C++ '/' truncates toward zero: 7 by 2 gives 3,
// and -7 by 2 gives -3 - 1 = -4. ToLocal needs this so that a moment 1 ms before 1970 falls on day
// -1 and not on day 0.
qint64 FloorDiv(qint64 A_, qint64 AB)
{
    // The correction applies only when there is a remainder and the signs of the operands differ.
    return A_ / AB - (A_ % AB != 0 && (A_ < 0) != (AB < 0) ? 1 : 0);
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
    std::optional<int> ForLocalDay(qint64 AJulianDay)
    {
        // The slot may hold another day that shares its index, or a cleared entry; the stored Day
        // tells which.
        TEntry& entry = Lookup(FLocalDays, AJulianDay);
        if (entry.Day != AJulianDay) {
            const QDate date = QDate::fromJulianDay(AJulianDay);
            Fill(entry, AJulianDay, QDateTime(date, QTime(0, 0), Qt::LocalTime),
                 QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime));
        }
        return entry.Uniform ? std::optional<int>(entry.Offset) : std::nullopt;
    }

    // The same for a day of UTC (days since 1 January 1970).
    std::optional<int> ForUtcDay(qint64 ADay)
    {
        TEntry& entry = Lookup(FUtcDays, ADay);
        if (entry.Day != ADay) {
            // The UTC day's first and last millisecond, viewed in the local zone.
            Fill(entry, ADay, QDateTime::fromMSecsSinceEpoch(ADay * MSecsPerDay, Qt::LocalTime),
                 QDateTime::fromMSecsSinceEpoch((ADay + 1) * MSecsPerDay - 1, Qt::LocalTime));
        }
        return entry.Uniform ? std::optional<int>(entry.Offset) : std::nullopt;
    }

    // Zone scopes open on the thread (TLocalTime::TZoneScope).
    int FScopes = 0;
    // The zone was looked at since the outermost scope opened.
    bool FLookedInScope = false;

private:
    // One cache slot: the day it holds, that day's offset in seconds, and whether that offset held
    // for the whole day.
    struct TEntry
    {
        // No real day number is this low, so a cleared slot never matches a lookup.
        qint64 Day = std::numeric_limits<qint64>::min();
        int Offset = 0;
        bool Uniform = false;
    };
    using TTable = std::array<TEntry, 64>;

    // Direct-mapped: each day has one slot, its number modulo 64. Two days 64 apart replace each
    // other, and the displaced one is recomputed the next time it is used.
    TEntry& Lookup(TTable& ATable, qint64 ADay)
    {
        // Offsets change when the zone does, with the TZ variable or the
        // system's zone file; both are looked at again now and then, within
        // a zone scope only once.
        if (FScopes == 0 || !FLookedInScope) {
            // Set before the check so that later lookups in the same scope skip it; outside any
            // scope it stays false, and every lookup checks.
            FLookedInScope = FScopes > 0;
            // The pointer that getenv returns is compared, not the text it points to.
            const char* zone = std::getenv("TZ");
            const auto now = std::chrono::steady_clock::now();
            // A different TZ pointer, or tables filled more than a minute ago, empties both
            // tables, so outside a scope no entry older than about a minute is used.
            if (zone != FZone || now - FFilledAt > std::chrono::minutes(1)) {
                FLocalDays = TTable();
                FUtcDays = TTable();
                FZone = zone;
                FFilledAt = now;
            }
        }
        // The cast to size_t still maps a negative day to a fixed slot.
        return ATable[size_t(ADay) % ATable.size()];
    }

    // Records the offset at the start of the day. An invalid start or end value leaves the day
    // non-uniform, so callers fall back to Qt's own conversion.
    static void Fill(TEntry& AEntry, qint64 ADay, const QDateTime& AStart, const QDateTime& AEnd)
    {
        AEntry.Day = ADay;
        AEntry.Offset = AStart.offsetFromUtc();
        AEntry.Uniform
            = AStart.isValid() && AEnd.isValid() && AEnd.offsetFromUtc() == AEntry.Offset;
    }

    // One table is keyed by Julian day (local days) and the other by days since 1970 (UTC days);
    // the two numberings differ, so they cannot share a table.
    TTable FLocalDays;
    TTable FUtcDays;
    const char* FZone = nullptr;
    std::chrono::steady_clock::time_point FFilledAt;
};

// Each thread gets its own cache and scope counter, so no locking is needed and a TZoneScope
// affects only the thread that opened it.
TLocalOffsets& LocalOffsets()
{
    thread_local TLocalOffsets offsets;
    return offsets;
}

// Removes code units up to U+0020 from both ends.
QString PlainTrim(const QString& AS)
{
    // Any code unit up to U+0020 is cut, including control characters that QString::trimmed keeps;
    // a no-break space, which trimmed would remove, stays.
    qsizetype first = 0;
    qsizetype last = AS.size();
    while (first < last && AS.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && AS.at(last - 1).unicode() <= 0x20)
        --last;
    return AS.mid(first, last - first);
}

bool IsDigit(QChar AC)
{
    // ASCII digits only; any other Unicode digit ends a number.
    return AC >= u'0' && AC <= u'9';
}

// Zero-padded decimal: Pad(7, 2) is "07". Wider values are not cut, so Pad(123, 2) is "123".
QString Pad(qint64 AValue, int AWidth)
{
    return QStringLiteral("%1").arg(AValue, AWidth, 10, QLatin1Char('0'));
}

// Each "%s" in the pattern is replaced by the text that failed.
QString FillPattern(const QString& APattern, const QString& AText)
{
    QString result = APattern;
    return result.replace(QLatin1String("%s"), AText);
}

// Message patterns for EConvertError and EFormatConverter, filled in by FillPattern.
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

// The first of E, Y, M or D (in either case) in the short date format decides the field order:
// "dd.mm.yyyy" gives DMY and "yyyy-mm-dd" gives YMD. A format with none of them gives MDY.
TDateOrder DateOrder(const QString& ADateFormat)
{
    for (QChar c : ADateFormat) {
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

// A cursor over its own copy of the text. Each Scan* method either consumes what it matched and
// returns true, or returns false. On failure ScanNumber and ScanChar leave the position where it
// was, while ScanString may already have skipped blanks.
class TScanner
{
public:
    explicit TScanner(const QString& AText)
        : FText(AText)
    {
    }

    qsizetype Pos() const { return FPos; }
    void SetPos(qsizetype APos) { FPos = APos; }
    // Callers test this after the last field so that trailing text is rejected.
    bool AtEnd() const { return FPos >= FText.size(); }

    // Only U+0020 counts as a blank; a tab stops the skip.
    void ScanBlanks()
    {
        while (FPos < FText.size() && FText.at(FPos) == u' ')
            ++FPos;
    }

    // Digits are added only while the value is below 1000, so "12345" consumes "1234" and leaves
    // "5", which then fails the caller's end check. ADigits is the number of digits actually
    // consumed, which ScanDate uses to recognise a two-digit year.
    bool ScanNumber(int& ANumber, int& ADigits)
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
        ADigits = int(i - FPos);
        ANumber = n;
        FPos = i;
        return true;
    }

    // Blanks before the character are consumed only if the character follows them. Otherwise the
    // position is kept, so another field can be tried at the same spot.
    bool ScanChar(QChar AC)
    {
        qsizetype i = FPos;
        while (i < FText.size() && FText.at(i) == u' ')
            ++i;
        if (i < FText.size() && FText.at(i) == AC) {
            FPos = i + 1;
            return true;
        }
        return false;
    }

    // An empty string never matches, so an empty AM or PM text in the settings cannot match at
    // every position. The comparison ignores case and covers the next AS.size() code units.
    bool ScanString(const QString& AS)
    {
        if (AS.isEmpty())
            return false;
        // The blanks are consumed even when the comparison that follows fails.
        ScanBlanks();
        if (QStringView(FText).mid(FPos, AS.size()).compare(AS, Qt::CaseInsensitive) != 0)
            return false;
        FPos += AS.size();
        return true;
    }

private:
    QString FText;
    qsizetype FPos = 0;
};

// Reads two or three numbers split by the date separator and assigns them by DateOrder. With only
// two numbers the current year is used, and the numbers are taken as month then day for MDY and as
// day then month for any other order.
bool ScanDate(TScanner& AScanner, const TFormatSettings& AS, QDate& AValue)
{
    const TDateOrder order = DateOrder(AS.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(AScanner.ScanNumber(n1, l1) && AScanner.ScanChar(AS.DateSeparator)
          && AScanner.ScanNumber(n2, l2)))
        return false;
    int year = 0, month = 0, day = 0;
    if (AScanner.ScanChar(AS.DateSeparator)) {
        if (!AScanner.ScanNumber(n3, l3))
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
        // A one- or two-digit year is placed in a window. The base is the current year minus
        // TwoDigitYearCenturyWindow; the base's century is added, and a year that is still below
        // the base moves up one century. With base 1974, "30" becomes 1930, which is below the
        // base, so 2030; "80" stays 1980. A window that is not positive only adds the century.
        if (yearLength <= 2) {
            const int centuryBase = QDate::currentDate().year() - AS.TwoDigitYearCenturyWindow;
            year += centuryBase / 100 * 100;
            if (AS.TwoDigitYearCenturyWindow > 0 && year < centuryBase)
                year += 100;
        }
    } else {
        year = QDate::currentDate().year();
        if (order == TDateOrder::MDY)
            month = n1, day = n2;
        else
            month = n2, day = n1;
    }
    // A separator after the last number is accepted, as are trailing blanks, so "1/2/3/" parses
    // like "1/2/3".
    AScanner.ScanChar(AS.DateSeparator);
    AScanner.ScanBlanks();
    // Years below 1 are rejected; QDate::isValid checks the day against the month's length and
    // leap years.
    if (year < 1 || !QDate::isValid(year, month, day))
        return false;
    AValue = QDate(year, month, day);
    return true;
}

// Leaves ABaseHour unchanged when no marker follows, so the caller's -1 keeps meaning "no marker".
// The locale texts are tried before the plain "AM" and "PM". The base is 0 for AM and 12 for PM,
// and it is added to the hour modulo 12.
bool ScanAmPm(TScanner& AScanner, const TFormatSettings& AS, int& ABaseHour)
{
    if (AScanner.ScanString(AS.TimeAMString) || AScanner.ScanString(QStringLiteral("AM")))
        ABaseHour = 0;
    else if (AScanner.ScanString(AS.TimePMString) || AScanner.ScanString(QStringLiteral("PM")))
        ABaseHour = 12;
    return ABaseHour >= 0;
}

// The marker may stand before or after the numbers. Accepted forms are hour alone, hour:minute,
// hour:minute:second, and a second followed by the decimal separator and a millisecond count.
bool ScanTime(TScanner& AScanner, const TFormatSettings& AS, QTime& AValue)
{
    int baseHour = -1;
    if (ScanAmPm(AScanner, AS, baseHour))
        AScanner.ScanBlanks();
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    if (!AScanner.ScanNumber(hour, digits))
        return false;
    if (AScanner.ScanChar(AS.TimeSeparator)) {
        if (!AScanner.ScanNumber(minute, digits))
            return false;
        if (AScanner.ScanChar(AS.TimeSeparator)) {
            if (!AScanner.ScanNumber(second, digits))
                return false;
            // The digits after the decimal separator are read as a whole number of milliseconds.
            if (AScanner.ScanChar(AS.DecimalSeparator) && !AScanner.ScanNumber(msec, digits))
                return false;
        }
    }
    if (baseHour < 0)
        ScanAmPm(AScanner, AS, baseHour);
    if (baseHour >= 0) {
        // With a marker, only hours 1 to 12 are accepted. 12 AM gives 12 % 12 + 0 = 0, 12 PM gives
        // 0 + 12 = 12, and 3 PM gives 15.
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    AScanner.ScanBlanks();
    // Rejects hours over 23, minutes or seconds over 59, and milliseconds over 999.
    if (!QTime::isValid(hour, minute, second, msec))
        return false;
    AValue = QTime(hour, minute, second, msec);
    return true;
}

// The whole text must be one date; AValue is written only on success.
bool PlainStrToDate(const QString& AText, const TFormatSettings& AS, QDate& AValue)
{
    TScanner scanner(AText);
    QDate date;
    if (!ScanDate(scanner, AS, date) || !scanner.AtEnd())
        return false;
    AValue = date;
    return true;
}

bool PlainStrToTime(const QString& AText, const TFormatSettings& AS, QTime& AValue)
{
    TScanner scanner(AText);
    QTime time;
    if (!ScanTime(scanner, AS, time) || !scanner.AtEnd())
        return false;
    AValue = time;
    return true;
}

// A date, optionally followed by a time after any non-digit text ("T" of
// ISO texts, a blank); or a time alone, on day zero.
bool PlainStrToDateTime(const QString& AText, const TFormatSettings& AS, QDateTime& AValue)
{
    TScanner scanner(AText);
    QDate date;
    QTime time(0, 0);
    if (ScanDate(scanner, AS, date)) {
        const qsizetype dateEnd = scanner.Pos();
        qsizetype numberPos = dateEnd;
        while (numberPos < AText.size() && !IsDigit(AText.at(numberPos)))
            ++numberPos;
        if (numberPos < AText.size()) {
            // An AM or PM marker may stand between the date and the time.
            const QStringView between = QStringView(AText).mid(dateEnd, numberPos - dateEnd);
            qsizetype timeStart = numberPos;
            // Each marker found in the skipped text moves the start of the time back to that
            // marker, and the earliest marker wins. In "3/4/5 pm 6:07" the time is scanned from
            // "pm" and comes out as 18:07.
            for (const QString& marker :
                 {AS.TimeAMString, AS.TimePMString, QStringLiteral("AM"), QStringLiteral("PM")}) {
                const qsizetype at
                    = marker.isEmpty() ? -1 : between.indexOf(marker, 0, Qt::CaseInsensitive);
                if (at >= 0 && dateEnd + at < timeStart)
                    timeStart = dateEnd + at;
            }
            scanner.SetPos(timeStart);
            if (!ScanTime(scanner, AS, time) || !scanner.AtEnd())
                return false;
        } else if (!scanner.AtEnd()) {
            // The text has no digits after the date, so nothing other than the date may remain.
            return false;
        }
    } else if (!PlainStrToTime(AText, AS, time)) {
        return false;
    } else {
        date = DayZero;
    }
    // Built with Qt's default LocalTime spec.
    AValue = QDateTime(date, time);
    return true;
}

// ---------------------------------------------------------------------------
// Date and time formatting in the classic pattern notation.

bool HasAmPm(const QString& AFormat)
{
    // Any of the three AM/PM tokens anywhere in the format puts every h run in that format on the
    // 12-hour clock, even an h that comes before the marker.
    const QString lower = AFormat.toLower();
    return lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
        || lower.contains(QLatin1String("ampm"));
}

void AppendDateTime(QString& AOut, const QString& AFormat, const QDate& AD, const QTime& AT,
                    const TFormatSettings& AS, int ADepth)
{
    // Formats reached through d, t and c can contain d, t or c themselves. The depth limit allows
    // two nested expansions and leaves the third empty, which ends any cycle.
    if (ADepth > 2)
        return;
    const bool twelveHour = HasAmPm(AFormat);
    QChar lastToken = u' ';
    qsizetype i = 0;
    while (i < AFormat.size()) {
        const QChar c = AFormat.at(i);
        // Quoted text is copied without its quotes; a missing closing quote takes the rest of the
        // format.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = AFormat.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? AFormat.size() : close;
            AOut += QStringView(AFormat).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // '/' and ':' print the settings' separators, and print nothing when a separator is null.
        if (c == u'/') {
            if (!AS.DateSeparator.isNull())
                AOut += AS.DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            if (!AS.TimeSeparator.isNull())
                AOut += AS.TimeSeparator;
            ++i;
            continue;
        }
        const QChar token = c.toUpper();
        // An A starts one of three markers. "am/pm" and "a/p" print fixed English text in the case
        // of their first letter, and "ampm" prints the locale texts. An A that starts none of them
        // is copied as it is.
        if (token == u'A') {
            const QStringView rest = QStringView(AFormat).mid(i);
            const bool upper = c.isUpper();
            const bool pm = AT.hour() >= 12;
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                AOut += upper ? (pm ? u"PM" : u"AM") : (pm ? u"pm" : u"am");
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                AOut += upper ? (pm ? u'P' : u'A') : (pm ? u'p' : u'a');
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                AOut += pm ? AS.TimePMString : AS.TimeAMString;
                i += 4;
            } else {
                AOut += c;
                ++i;
            }
            continue;
        }
        // Letters outside YMDHNSZTC, and all digits and punctuation, are copied literally.
        if (!QStringLiteral("YMDHNSZTC").contains(token)) {
            AOut += c;
            ++i;
            continue;
        }
        // A run of one letter is counted without regard to case, so "MMmm" is a run of four.
        int count = 1;
        while (i + count < AFormat.size() && AFormat.at(i + count).toUpper() == token)
            ++count;
        i += count;
        switch (token.unicode()) {
        case u'Y':
            AOut += count <= 2 ? Pad(AD.year() % 100, 2) : Pad(AD.year(), 4);
            break;
        case u'M':
            // An m run right after an h run means minutes, as in "hh:mm". lastToken ignores the
            // literals and markers in between, so "h mm" prints minutes too.
            if (lastToken == u'H') {
                AOut += count == 1 ? QString::number(AT.minute()) : Pad(AT.minute(), 2);
            } else if (count <= 2) {
                AOut += count == 1 ? QString::number(AD.month()) : Pad(AD.month(), 2);
            } else {
                // Three m print the short month name and four or more the long one; both arrays
                // hold January at index 0.
                AOut += count == 3 ? AS.ShortMonthNames.at(AD.month() - 1)
                                   : AS.LongMonthNames.at(AD.month() - 1);
            }
            break;
        case u'D':
            switch (count) {
            case 1:
                AOut += QString::number(AD.day());
                break;
            case 2:
                AOut += Pad(AD.day(), 2);
                break;
            case 3:
                // QDate::dayOfWeek gives Monday 1 to Sunday 7, so % 7 puts Sunday at 0, which is
                // how Create fills the name arrays.
                AOut += AS.ShortDayNames.at(AD.dayOfWeek() % 7);
                break;
            case 4:
                AOut += AS.LongDayNames.at(AD.dayOfWeek() % 7);
                break;
            case 5:
                AppendDateTime(AOut, AS.ShortDateFormat, AD, AT, AS, ADepth + 1);
                break;
            // Five d insert the short date format, and six or more the long date format.
            default:
                AppendDateTime(AOut, AS.LongDateFormat, AD, AT, AS, ADepth + 1);
                break;
            }
            break;
        case u'H': {
            int hour = AT.hour();
            // On the 12-hour clock, 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            AOut += count == 1 ? QString::number(hour) : Pad(hour, 2);
            break;
        }
        case u'N':
            AOut += count == 1 ? QString::number(AT.minute()) : Pad(AT.minute(), 2);
            break;
        case u'S':
            AOut += count == 1 ? QString::number(AT.second()) : Pad(AT.second(), 2);
            break;
        case u'Z':
            // One or two z print the milliseconds unpadded; three or more pad them to three
            // digits.
            AOut += count < 3 ? QString::number(AT.msec()) : Pad(AT.msec(), 3);
            break;
        case u'T':
            AppendDateTime(AOut, count == 1 ? AS.ShortTimeFormat : AS.LongTimeFormat, AD, AT, AS,
                           ADepth + 1);
            break;
        // c prints the short date, and adds a blank and the long time only when the time is not
        // midnight, so a value at midnight prints as a date alone.
        case u'C':
            AppendDateTime(AOut, AS.ShortDateFormat, AD, AT, AS, ADepth + 1);
            if (AT != QTime(0, 0)) {
                AOut += u' ';
                AppendDateTime(AOut, AS.LongTimeFormat, AD, AT, AS, ADepth + 1);
            }
            break;
        }
        // Only field letters update lastToken, which the M case reads.
        lastToken = token;
    }
}

// Qt's locale patterns ("dd.MM.yy", "h:mm AP t") in the classic notation.
QString FromQtPattern(const QString& APattern)
{
    QString out;
    qsizetype i = 0;
    while (i < APattern.size()) {
        const QChar c = APattern.at(i);
        // Qt encloses literals in single quotes and writes a quote inside them as ''. The literal
        // is re-quoted with double quotes, which AppendDateTime also reads as quotes.
        if (c == u'\'') {
            QString literal;
            ++i;
            while (i < APattern.size()) {
                if (APattern.at(i) == u'\'') {
                    if (i + 1 < APattern.size() && APattern.at(i + 1) == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += APattern.at(i++);
            }
            out += u'"' + literal + u'"';
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        // Runs are counted with case, because Qt's M (month) and m (minute) differ.
        int count = 1;
        while (i + count < APattern.size() && APattern.at(i + count) == c)
            ++count;
        i += count;
        switch (c.unicode()) {
        case u'd':
        case u'y':
        case u's':
        case u'z':
            out += QString(count, c);
            break;
        // Qt's M is the month and m the minute; the classic notation uses m for months (minutes
        // only after h) and n for minutes.
        case u'M':
            out += QString(count, u'm');
            break;
        case u'm':
            out += QString(count, u'n');
            break;
        case u'h':
        case u'H':
            // Qt's hh and HH both become at most two h; whether the clock is 12-hour is decided by
            // an am/pm marker.
            out += QString(qMin(count, 2), u'h');
            break;
        case u'A':
        case u'a':
            // A or a becomes the locale marker. A P right after it, as in "AP" or "ap", belongs to
            // the same marker and is consumed.
            out += QStringLiteral("ampm");
            if (i < APattern.size() && APattern.at(i).toUpper() == u'P')
                ++i;
            break;
        case u't':
            break; // no zone names in these texts
        default:
            // Any other letter is quoted, so that AppendDateTime copies it and does not read it as
            // a field.
            out += u'"' + QString(count, c) + u'"';
            break;
        }
    }
    // Trimming removes the blank left where a dropped t followed one: "h:mm AP t" ends as "h:nn
    // ampm".
    return PlainTrim(out);
}

// The first unquoted non-letter of a Qt pattern: "dd.MM.yy" gives '.', and "d MMM yyyy" gives a
// blank, which is the case the parsers retry with '-'.
QChar FirstSeparator(const QString& AQtPattern, QChar ADefault)
{
    bool quoted = false;
    for (QChar c : AQtPattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter())
            return c;
    }
    return ADefault;
}

// ---------------------------------------------------------------------------
// Numbers.

double RoundCurrency(double AValue)
{
    // Rounds to four decimals, with halves going away from zero: 12.34567 becomes 123456.7, rounds
    // to 123457, and ends as 12.3457.
    return std::round(AValue * 10000.0) / 10000.0;
}

bool InCurrencyRange(double AValue)
{
    // The limit equals 2^63 divided by 10000.
    return std::fabs(AValue) < 922337203685477.5808;
}

// Turns QzParseFloat's optional result into a bool and an out-parameter; AValue is left unchanged
// on failure.
bool ReadFloat(const QString& AText, QChar ADecimalSeparator, double& AValue)
{
    const std::optional<double> value = QzParseFloat(AText, ADecimalSeparator);
    if (!value)
        return false;
    AValue = *value;
    return true;
}

// Decimal or hexadecimal ("$1F", "0x1F") integer with an optional sign after
// leading blanks, no larger than AMaxPositive or, negative, than AMaxNegative.
bool ReadInteger(const QString& AText, quint64 AMaxPositive, quint64 AMaxNegative, qint64& AValue)
{
    // Only leading blanks are skipped; a trailing blank fails the digit check below.
    qsizetype i = 0;
    while (i < AText.size() && AText.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < AText.size() && (AText.at(i) == u'+' || AText.at(i) == u'-')) {
        negative = AText.at(i) == u'-';
        ++i;
    }
    // '$', or 0x in either case, selects base 16 after the sign, so "-$1F" gives -31. A bare "0x"
    // leaves no digits and fails.
    int base = 10;
    if (i < AText.size() && AText.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < AText.size() && AText.at(i) == u'0' && AText.at(i + 1).toLower() == u'x') {
        base = 16;
        i += 2;
    }
    const QStringView digits = QStringView(AText).mid(i);
    if (digits.isEmpty())
        return false;
    // Every remaining character must be a digit of the base, which also rules out a blank or a
    // second sign after the prefix.
    for (QChar c : digits) {
        const bool hexLetter = c.toLower() >= u'a' && c.toLower() <= u'f';
        if (!IsDigit(c) && !(base == 16 && hexLetter))
            return false;
    }
    bool ok = false;
    // toULongLong fails past 64 bits; the caller's bounds then limit the magnitude to the target
    // type.
    const quint64 magnitude = digits.toULongLong(&ok, base);
    if (!ok || magnitude > (negative ? AMaxNegative : AMaxPositive))
        return false;
    // The magnitude is negated in unsigned arithmetic before the cast, so the largest negative
    // magnitude is accepted: for TryStrToInt64, 2^63 becomes the lowest qint64, a value whose
    // positive form qint64 cannot hold.
    AValue = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// One section of a numeric pattern, split into what goes before the number,
// the digit layout, and what follows.
struct TNumberPattern
{
    // Literal text before the first digit placeholder or point.
    QString Prefix;
    // Literal text after that point, including any literals between digit placeholders.
    QString Suffix;
    // The minimum number of integer digits: positions counted from the first '0' onward; a '#'
    // before that '0' does not count.
    int IntegerZeros = 0;
    // The number of decimals kept even when they are zero, up to the last '0' after the point.
    int MinDecimals = 0;
    // The number of decimal places the value is rounded to.
    int MaxDecimals = 0;
    // Set by a ',' before the point; asks for thousand separators.
    bool Grouping = false;
};

// "#,##0.00#" gives Grouping, IntegerZeros 1, MinDecimals 2 and MaxDecimals 3. A second point, or
// a comma after the point, is kept as a literal.
TNumberPattern ParseNumberPattern(const QString& ASection)
{
    TNumberPattern p;
    bool seenDigit = false, afterPoint = false, firstZeroSeen = false;
    qsizetype i = 0;
    while (i < ASection.size()) {
        const QChar c = ASection.at(i);
        QString literal;
        if (c == u'"' || c == u'\'') {
            const qsizetype close = ASection.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? ASection.size() : close;
            literal = ASection.mid(i + 1, end - i - 1);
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

// Splits at ';' outside quotes and keeps the quotes in each section for ParseNumberPattern:
// "0;(0);-" gives three sections, and an empty format gives one empty section.
QStringList SplitSections(const QString& AFormat)
{
    QStringList sections {QString()};
    QChar quote;
    for (QChar c : AFormat) {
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

QString FormatNumber(const QString& AFormat, double AValue, const TFormatSettings& AS)
{
    const QStringList sections = SplitSections(AFormat);
    // The negative section is used only when present and non-empty. It prints the magnitude
    // without a minus, so its own text supplies the sign, as in "(0)".
    const bool negativeSection = AValue < 0 && sections.size() > 1 && !sections.at(1).isEmpty();
    TNumberPattern p = ParseNumberPattern(negativeSection ? sections.at(1) : sections.at(0));
    // Rounds the magnitude to MaxDecimals in the C locale, so the point here is always '.'; it is
    // replaced by the settings' separator below.
    QString digits = QLocale::c().toString(std::fabs(AValue), 'f', p.MaxDecimals);
    // A value that rounds to zero, when a third section exists, is formatted with that section.
    // That section contains no ';', so the recursion goes one level only.
    if (digits.toDouble() == 0.0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return FormatNumber(sections.at(2), 0.0, AS);
    // A value that rounds to zero loses its minus: -0.001 with "0.00" prints "0.00".
    const bool negative = AValue < 0 && digits.toDouble() != 0.0 && !negativeSection;

    const qsizetype point = digits.indexOf(u'.');
    QString integer = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Optional decimals that are zero are dropped down to MinDecimals: 2.5 with "0.00#" rounds to
    // "2.500" and prints "2.50".
    while (fraction.size() > p.MinDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    // With no integer zeros, a zero integer part disappears: 0.5 with "#.##" prints ".5".
    if (integer == QLatin1String("0") && p.IntegerZeros == 0)
        integer.clear();
    while (integer.size() < p.IntegerZeros)
        integer.prepend(u'0');
    // Inserts from the right, so earlier indexes stay valid: "1234567" gets a separator before
    // index 4 and then before index 1, giving "1,234,567" with ','.
    if (p.Grouping && !AS.ThousandSeparator.isNull()) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, AS.ThousandSeparator);
    }
    QString number = integer;
    if (!fraction.isEmpty())
        number += AS.DecimalSeparator + fraction;
    return (negative ? QStringLiteral("-") : QString()) + p.Prefix + number + p.Suffix;
}

QString IncludeTrailingSlash(const QString& APath)
{
    return APath.endsWith(u'/') ? APath : APath + u'/';
}

// A dot counts only after the last '/', so "dir.d/file" has no extension; a leading dot, as in
// ".profile", makes the whole name the extension.
qsizetype ExtensionDot(const QString& AF)
{
    const qsizetype dot = AF.lastIndexOf(u'.');
    return dot > AF.lastIndexOf(u'/') ? dot : -1;
}

// Replaces each %NAME% with the value of that environment variable; unset or empty variables and
// "%%" stay as written.
QString ExpandEnvironment(const QString& AF)
{
    QString result = AF;
    qsizetype open = result.indexOf(u'%');
    while (open >= 0) {
        const qsizetype close = result.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        // When nothing is put in, scanning resumes after the closing '%', so that '%' cannot open
        // the next name. In "%A%B%" with A unset, "B" is not read as a name.
        qsizetype resume = close + 1;
        if (close > open + 1) {
            const QString name = result.mid(open + 1, close - open - 1);
            const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
            if (!value.isEmpty()) {
                // Every occurrence of the same reference is replaced at once, without regard to
                // case.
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
    // Uses the default QLocale.
    return Create(QLocale());
}

TFormatSettings TFormatSettings::Create(const QLocale& ALocale)
{
    TFormatSettings s;
    s.CurrencyString = ALocale.currencySymbol();
    // Only the first code unit of the locale's decimal point is kept.
    s.DecimalSeparator = ALocale.decimalPoint().at(0);
    const QString group = ALocale.groupSeparator();
    // A locale without grouping gets a null separator, which the formatters skip.
    s.ThousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    const QString shortDate = ALocale.dateFormat(QLocale::ShortFormat);
    const QString longTime = ALocale.timeFormat(QLocale::LongFormat);
    // The separators come from the patterns themselves, with '/' and ':' when a pattern has none.
    s.DateSeparator = FirstSeparator(shortDate, u'/');
    s.TimeSeparator = FirstSeparator(longTime, u':');
    s.ShortDateFormat = FromQtPattern(shortDate);
    s.LongDateFormat = FromQtPattern(ALocale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtPattern(ALocale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtPattern(longTime);
    s.TimeAMString = ALocale.amText();
    s.TimePMString = ALocale.pmText();
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = ALocale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m - 1] = ALocale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        // Qt numbers days from Monday 1 to Sunday 7; d % 7 stores Sunday at index 0, where
        // AppendDateTime looks for it.
        s.ShortDayNames[d % 7] = ALocale.dayName(d, QLocale::ShortFormat);
        s.LongDayNames[d % 7] = ALocale.dayName(d, QLocale::LongFormat);
    }
    return s;
}

QString TFormatSettings::FormatDateTime(const QString& AFormat, const QDateTime& AValue) const
{
    // An invalid value prints as DayZero at midnight, and an empty format means "c".
    const QDate date = AValue.isValid() ? AValue.date() : DayZero;
    const QTime time = AValue.isValid() ? AValue.time() : QTime(0, 0);
    QString out;
    AppendDateTime(out, AFormat.isEmpty() ? QStringLiteral("c") : AFormat, date, time, *this, 0);
    return out;
}

QString TFormatSettings::DateToStr(const QDate& AValue) const
{
    return FormatDateTime(ShortDateFormat,
                          QDateTime(AValue.isValid() ? AValue : DayZero, QTime(0, 0)));
}

QString TFormatSettings::TimeToStr(const QTime& AValue) const
{
    return FormatDateTime(LongTimeFormat,
                          QDateTime(DayZero, AValue.isValid() ? AValue : QTime(0, 0)));
}

QString TFormatSettings::DateTimeToStr(const QDateTime& AValue) const
{
    return FormatDateTime(QStringLiteral("c"), AValue);
}

// Makes three attempts: the text as written; then, if the date separator is a blank, the text with
// blanks turned into '-', because the scanner skips blanks and so cannot use one as a separator;
// then the text with a month name replaced by its number.
bool TFormatSettings::TryStrToDate(const QString& AText, QDate& AValue) const
{
    if (PlainStrToDate(AText, *this, AValue))
        return true;
    if (DateSeparator == u' ') {
        TFormatSettings dashed = *this;
        dashed.DateSeparator = u'-';
        // Every blank in the text is replaced, and the copy's separator is '-', so this nested
        // call does not retry again.
        if (dashed.TryStrToDate(QString(AText).replace(u' ', u'-'), AValue))
            return true;
    }
    QString fixed;
    // The month-name fix is applied to the original text and parsed with these settings.
    return TryFixDateFormat(AText, fixed) && PlainStrToDate(fixed, *this, AValue);
}

QDate TFormatSettings::StrToDate(const QString& AText) const
{
    QDate value;
    if (!TryStrToDate(AText, value))
        throw EConvertError(FillPattern(InvalidDate, AText));
    return value;
}

QDate TFormatSettings::StrToDateDef(const QString& AText, const QDate& ADefault) const
{
    QDate value;
    return TryStrToDate(AText, value) ? value : ADefault;
}

bool TFormatSettings::TryStrToTime(const QString& AText, QTime& AValue) const
{
    if (PlainStrToTime(AText, *this, AValue))
        return true;
    // Times have no month names to replace, so only the blank retry is left.
    if (TimeSeparator != u' ')
        return false;
    TFormatSettings dashed = *this;
    dashed.TimeSeparator = u'-';
    return dashed.TryStrToTime(QString(AText).replace(u' ', u'-'), AValue);
}

// Parses once, without the '-' retry that TryStrToTime makes.
QTime TFormatSettings::StrToTime(const QString& AText) const
{
    QTime value;
    if (!PlainStrToTime(AText, *this, value))
        throw EConvertError(FillPattern(InvalidTime, AText));
    return value;
}

QTime TFormatSettings::StrToTimeDef(const QString& AText, const QTime& ADefault) const
{
    QTime value;
    return PlainStrToTime(AText, *this, value) ? value : ADefault;
}

bool TFormatSettings::TryStrToDateTime(const QString& AText, QDateTime& AValue) const
{
    if (PlainStrToDateTime(AText, *this, AValue))
        return true;
    // Either separator being a blank triggers the retry, and every blank separator becomes '-'.
    if (DateSeparator == u' ' || TimeSeparator == u' ') {
        TFormatSettings dashed = *this;
        if (dashed.DateSeparator == u' ')
            dashed.DateSeparator = u'-';
        if (dashed.TimeSeparator == u' ')
            dashed.TimeSeparator = u'-';
        if (dashed.TryStrToDateTime(QString(AText).replace(u' ', u'-'), AValue))
            return true;
    }
    QString fixed;
    return TryFixDateFormat(AText, fixed) && PlainStrToDateTime(fixed, *this, AValue);
}

QDateTime TFormatSettings::StrToDateTime(const QString& AText) const
{
    QDateTime value;
    if (!TryStrToDateTime(AText, value))
        throw EConvertError(FillPattern(InvalidDateTime, AText));
    return value;
}

QDateTime TFormatSettings::StrToDateTimeDef(const QString& AText, const QDateTime& ADefault) const
{
    QDateTime value;
    return TryStrToDateTime(AText, value) ? value : ADefault;
}

QString TFormatSettings::FloatToStr(double AValue) const
{
    return QzFloatToStr(AValue, DecimalSeparator);
}

double TFormatSettings::StrToFloat(const QString& AText) const
{
    double value = 0;
    if (!TryStrToFloat(AText, value))
        throw EConvertError(FillPattern(InvalidFloat, AText));
    return value;
}

double TFormatSettings::StrToFloatDef(const QString& AText, double ADefault) const
{
    double value = 0;
    return TryStrToFloat(AText, value) ? value : ADefault;
}

bool TFormatSettings::TryStrToFloat(const QString& AText, double& AValue) const
{
    return ReadFloat(AText, DecimalSeparator, AValue);
}

// Reads with the settings' separator first and falls back to '.'. The fallback is skipped when '.'
// is the thousand separator and the text looks grouped, with exactly one '.' and three characters
// after it. With ',' decimals and '.' grouping, "1.5" is read by the fallback as 1.5, while
// "1.500" is not read again.
std::optional<double> TFormatSettings::ReadUserFloat(const QString& AText) const
{
    std::optional<double> number = QzParseFloat(AText, DecimalSeparator);
    if (!number && DecimalSeparator != u'.') {
        const QString text = AText.trimmed();
        const qsizetype point = text.indexOf(u'.');
        const bool groupedThousand = ThousandSeparator == u'.' && point >= 0
            && text.size() - point - 1 == 3 && text.indexOf(u'.', point + 1) < 0;
        if (!groupedThousand)
            number = QzParseFloat(AText, u'.');
    }
    // Infinities and NaN are refused even when they parse.
    if (number && !std::isfinite(*number))
        return std::nullopt;
    return number;
}

QString TFormatSettings::CurrToStr(double AValue) const
{
    return QzFloatToStr(RoundCurrency(AValue), DecimalSeparator);
}

double TFormatSettings::StrToCurr(const QString& AText) const
{
    double value = 0;
    if (!TryStrToCurr(AText, value))
        throw EConvertError(FillPattern(InvalidCurrency, AText));
    return value;
}

// Values out of range are refused before rounding; accepted values keep four decimals.
bool TFormatSettings::TryStrToCurr(const QString& AText, double& AValue) const
{
    double value = 0;
    if (!ReadFloat(AText, DecimalSeparator, value) || !InCurrencyRange(value))
        return false;
    AValue = RoundCurrency(value);
    return true;
}

QString TFormatSettings::FormatCurr(const QString& AFormat, double AValue) const
{
    const double value = RoundCurrency(AValue);
    // An empty format prints as CurrToStr does; any other format goes through FormatNumber with
    // the rounded value.
    return AFormat.isEmpty() ? CurrToStr(value) : FormatNumber(AFormat, value, *this);
}

// Works only for short date formats that contain mmm or mmmm. The first month name, counting from
// January, that the text contains is replaced by its number, zero-padded to three or four digits,
// which the scanner reads as a number. With "d-mmm-yy", "5-Mar-99" becomes "5-003-99". Returns
// false when the format has no month names or no name is found.
bool TFormatSettings::TryFixDateFormat(const QString& AText, QString& AFixed) const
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
        // Empty names are skipped, since an empty string is contained in every text.
        if (name.isEmpty() || !AText.contains(name, Qt::CaseSensitive))
            continue;
        const qsizetype at = AText.indexOf(name, 0, Qt::CaseInsensitive);
        AFixed = QString(AText).replace(at, name.size(), Pad(m + 1, width));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Date and time helpers

bool TDateTimeHelper::IsEmpty(const QDateTime& AValue)
{
    // A value is empty when it is invalid, or when its own wall-clock fields show DayZero at
    // midnight.
    if (!AValue.isValid())
        return true;
    // A value with a fixed offset (as the cache's are) is told at once, without
    // working out its date.
    const Qt::TimeSpec spec = AValue.timeSpec();
    if (spec == Qt::UTC || spec == Qt::OffsetFromUTC) {
        // DayZero lies 25569 days before 1970, so this is -25569 times MSecsPerDay.
        static const qint64 dayZeroMs = EpochDay.daysTo(DayZero) * MSecsPerDay;
        // The moment plus the offset gives wall-clock milliseconds, which are compared with
        // DayZero's midnight without building a QDate.
        return AValue.toMSecsSinceEpoch() + qint64(AValue.offsetFromUtc()) * 1000 == dayZeroMs;
    }
    return AValue.date() == DayZero && AValue.time().msecsSinceStartOfDay() == 0;
}

// Whole days count from DayZero, and the fraction is the time of day. The fraction's sign is
// dropped, so 1.5 gives the day after DayZero at 12:00, and -1.25 gives the day before it at
// 06:00. Zero, NaN, infinities and counts beyond MaxDayCount give an invalid value.
QDateTime TDateTimeHelper::FromDayCount(double ADays)
{
    if (!std::isfinite(ADays) || ADays == 0 || std::fabs(ADays) > MaxDayCount)
        return QDateTime();
    const double whole = std::trunc(ADays);
    const qint64 msecs = qRound64(std::fabs(ADays - whole) * double(MSecsPerDay));
    // A fraction that rounds to a full 86,400,000 ms carries into the next day and leaves the time
    // at midnight.
    const QDate date = DayZero.addDays(qint64(whole) + msecs / MSecsPerDay);
    return TLocalTime::FromLocal(date, QTime::fromMSecsSinceStartOfDay(int(msecs % MSecsPerDay)));
}

// ---------------------------------------------------------------------------

TLocalTime::TZoneScope::TZoneScope()
{
    // Opens a scope on this thread; until the outermost scope closes, the zone is checked at most
    // once.
    ++LocalOffsets().FScopes;
}

TLocalTime::TZoneScope::~TZoneScope()
{
    TLocalOffsets& offsets = LocalOffsets();
    // Closing the outermost scope re-arms the check for the next scope.
    if (--offsets.FScopes == 0)
        offsets.FLookedInScope = false;
}

// Gives a fixed-offset value for the given local fields, or an invalid value for invalid input.
QDateTime TLocalTime::FromLocal(const QDate& ADate, const QTime& ATime)
{
    if (!ADate.isValid() || !ATime.isValid())
        return QDateTime();
    const qint64 julianDay = ADate.toJulianDay();
    // On a day with one offset, the moment is computed directly as the local milliseconds since
    // 1970 minus the offset. At offset +3600, midnight at the start of 1970 gives -3,600,000 ms.
    if (const std::optional<int> offset = LocalOffsets().ForLocalDay(julianDay)) {
        // Made from its moment, a value at offset 0 is one of UTC and needs
        // no allocation of its own (made from its date and time, it would).
        const qint64 msecs = (julianDay - EpochDay.toJulianDay()) * MSecsPerDay
            + ATime.msecsSinceStartOfDay() - qint64(*offset) * 1000;
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, *offset);
    }
    // A day with a transition goes through Qt's local-time conversion, and the result is pinned to
    // the offset Qt found.
    const QDateTime local(ADate, ATime, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(local.toMSecsSinceEpoch(), Qt::OffsetFromUTC,
                                          local.offsetFromUtc());
}

// Splits a value into local date and time fields; an invalid value gives invalid fields.
void TLocalTime::ToLocal(const QDateTime& AValue, QDate& ADate, QTime& ATime)
{
    if (!AValue.isValid()) {
        ADate = QDate();
        ATime = QTime();
        return;
    }
    // A local date-time holds its local fields already.
    if (AValue.timeSpec() == Qt::LocalTime) {
        ADate = AValue.date();
        ATime = AValue.time();
        return;
    }
    const qint64 utc = AValue.toMSecsSinceEpoch();
    // The offset is looked up by the moment's UTC day. FloorDiv keeps moments before 1970 on the
    // right day: at offset 0, -1 ms lands on day -1 at 23:59:59.999.
    if (const std::optional<int> offset = LocalOffsets().ForUtcDay(FloorDiv(utc, MSecsPerDay))) {
        const qint64 local = utc + qint64(*offset) * 1000;
        ADate = EpochDay.addDays(FloorDiv(local, MSecsPerDay));
        ATime = QTime::fromMSecsSinceStartOfDay(
            int(local - FloorDiv(local, MSecsPerDay) * MSecsPerDay));
        return;
    }
    // A UTC day that contains a transition falls back to Qt's conversion.
    const QDateTime local = AValue.toLocalTime();
    ADate = local.date();
    ATime = local.time();
}

// Midnight of the given date, in Qt's default LocalTime spec; fields that make no valid date give
// an invalid value.
QDateTime TDateTimeHelper::Create(int AYear, int AMonth, int ADay)
{
    return QDateTime(QDate(AYear, AMonth, ADay), QTime(0, 0));
}

QString TDateTimeHelper::ToString(const QDateTime& AValue)
{
    return ToString(AValue, TFormatSettings::Create());
}

QString TDateTimeHelper::ToString(const QDateTime& AValue, const TFormatSettings& AFormatSettings)
{
    return AFormatSettings.DateTimeToStr(AValue);
}

QString TDateTimeHelper::ToStringDef(const QDateTime& AValue, const QString& ADefault)
{
    // Values that IsEmpty reports as empty print ADefault.
    return IsEmpty(AValue) ? ADefault : ToString(AValue);
}

QString TDateTimeHelper::ToStringDef(const QDateTime& AValue, const QString& ADefault,
                                     const TFormatSettings& AFormatSettings)
{
    return IsEmpty(AValue) ? ADefault : ToString(AValue, AFormatSettings);
}

QString TDateTimeHelper::ToStringFormat(const QDateTime& AValue, const QString& AFormat)
{
    return ToStringFormat(AValue, AFormat, TFormatSettings::Create());
}

QString TDateTimeHelper::ToStringFormat(const QDateTime& AValue, const QString& AFormat,
                                        const TFormatSettings& AFormatSettings)
{
    return AFormatSettings.FormatDateTime(AFormat, AValue);
}

int TDateTimeHelper::DayOfWeek(const QDateTime& AValue)
{
    // Numbers the days from Sunday 1 to Saturday 7: Qt's Monday 1 becomes 2, and its Sunday 7
    // becomes 1.
    return AValue.date().dayOfWeek() % 7 + 1;
}

// Milliseconds since midnight, then a day number in which 1 January of year 1 is 1; an invalid
// value counts as DayZero at midnight.
TTimeStamp TDateTimeHelper::ToTimeStamp(const QDateTime& AValue)
{
    const QDate date = AValue.isValid() ? AValue.date() : DayZero;
    const QTime time = AValue.isValid() ? AValue.time() : QTime(0, 0);
    return {time.msecsSinceStartOfDay(),
            int(date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1)};
}

QDateTime TDateTimeHelper::IncMonth(const QDateTime& AValue, int AN)
{
    return AValue.addMonths(AN);
}

QDateTime TDateTimeHelper::IncDay(const QDateTime& AValue, int AN)
{
    return AValue.addDays(AN);
}

QDateTime TDateTimeHelper::IncSecond(const QDateTime& AValue, qint64 AN)
{
    return AValue.addMSecs(AN * 1000);
}

QString TDateTimeHelper::ToISO8601(const QDateTime& AValue, bool AInputIsUtc)
{
    const QDate date = AValue.isValid() ? AValue.date() : DayZero;
    const QTime time = AValue.isValid() ? AValue.time() : QTime(0, 0);
    // Input marked as UTC is written in Qt's ISO form with milliseconds, which for a UTC value
    // ends in "Z".
    if (AInputIsUtc)
        return QDateTime(date, time, Qt::UTC).toString(Qt::ISODateWithMs);
    // Written with the local offset in force then, so that it reads back exactly.
    const int offset = QDateTime(date, time, Qt::LocalTime).offsetFromUtc();
    // The offset is the local one for these fields, whatever spec AValue had: -5400 s gives 90
    // minutes and "-01:30".
    const int minutes = std::abs(offset) / 60;
    return date.toString(Qt::ISODate) + u'T' + time.toString(QStringLiteral("HH:mm:ss.zzz"))
        + (offset < 0 ? u'-' : u'+') + Pad(minutes / 60, 2) + u':' + Pad(minutes % 60, 2);
}

bool TDateTimeHelper::TryParseISO8601(const QString& AText, QDateTime& AValue, bool AReturnUtc)
{
    // Qt reads a text without a zone as local time; here such a text is taken as UTC, keeping its
    // fields.
    QDateTime parsed = QDateTime::fromString(AText, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return false;
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), Qt::UTC);
    // The value is then converted to UTC or to local time, as asked.
    AValue = AReturnUtc ? parsed.toUTC() : parsed.toLocalTime();
    return true;
}

QDateTime TDateTimeHelper::ParseISO8601(const QString& AText, bool AReturnUtc)
{
    QDateTime value;
    if (!TryParseISO8601(AText, value, AReturnUtc))
        throw EConvertError(FillPattern(InvalidDateTime, AText));
    return value;
}

QString TDateHelper::ToString(const QDate& AValue)
{
    return TFormatSettings::Create().DateToStr(AValue);
}

QString TTimeHelper::ToString(const QTime& AValue)
{
    return TFormatSettings::Create().TimeToStr(AValue);
}

QString TTimeZoneHelper::UtcOffsetFormat(const QTimeZone& AZone)
{
    // Uses the offset in force now, so a zone that changes its offset during the year gives
    // different texts at different times; 19800 s gives "+05:30".
    const int offset = AZone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    const int hours = std::abs(offset) / 3600;
    const int minutes = std::abs(offset) % 3600 / 60;
    return (offset < 0 ? u'-' : u'+') + Pad(hours, 2) + u':' + Pad(minutes, 2);
}

// ---------------------------------------------------------------------------
// TFormatConverter

TFormatConverter::TFormatConverter(const TFormatSettings& AFormatSettings)
    : FFormatSettings(AFormatSettings)
{
}

void TFormatConverter::RaiseConvertError(const QString& APattern, const QString& AText) const
{
    // Each failing StrTo* method of the converter throws EFormatConverter, not EConvertError.
    throw EFormatConverter(FillPattern(APattern, AText));
}

QString TFormatConverter::DateToStr(const QDate& AValue) const
{
    return FFormatSettings.DateToStr(AValue);
}

bool TFormatConverter::TryStrToDate(const QString& AText, QDate& AValue) const
{
    return FFormatSettings.TryStrToDate(AText, AValue);
}

QString TFormatConverter::TimeToStr(const QTime& AValue) const
{
    return FFormatSettings.TimeToStr(AValue);
}

bool TFormatConverter::TryStrToTime(const QString& AText, QTime& AValue) const
{
    return FFormatSettings.TryStrToTime(AText, AValue);
}

QString TFormatConverter::DateTimeToStr(const QDateTime& AValue) const
{
    return FFormatSettings.DateTimeToStr(AValue);
}

bool TFormatConverter::TryStrToDateTime(const QString& AText, QDateTime& AValue) const
{
    return FFormatSettings.TryStrToDateTime(AText, AValue);
}

QString TFormatConverter::FloatToStr(double AValue) const
{
    return FFormatSettings.FloatToStr(AValue);
}

bool TFormatConverter::TryStrToFloat(const QString& AText, double& AValue) const
{
    // Thousand separators are removed from anywhere in the text before parsing: with '.' grouping
    // and ',' decimals, "1.234,5" becomes "1234,5".
    if (FFormatSettings.ThousandSeparator.isNull())
        return FFormatSettings.TryStrToFloat(AText, AValue);
    return FFormatSettings.TryStrToFloat(QString(AText).remove(FFormatSettings.ThousandSeparator),
                                         AValue);
}

QString TFormatConverter::CurrToStr(double AValue) const
{
    return FFormatSettings.CurrToStr(AValue);
}

bool TFormatConverter::TryStrToCurr(const QString& AText, double& AValue) const
{
    return FFormatSettings.TryStrToCurr(AText, AValue);
}

QString TFormatConverter::FormatCurr(const QString& AFormat, double AValue) const
{
    return FFormatSettings.FormatCurr(AFormat, AValue);
}

QString TFormatConverter::IntToStr(int AValue) const
{
    return QString::number(AValue);
}

QString TFormatConverter::IntToStr(qint64 AValue) const
{
    return QString::number(AValue);
}

bool TFormatConverter::TryStrToInt(const QString& AText, int& AValue) const
{
    qint64 value = 0;
    // A negative magnitude may reach 2^31, one more than the positive limit, so the lowest int is
    // accepted.
    if (!ReadInteger(AText, std::numeric_limits<int>::max(), 1ULL << 31, value))
        return false;
    AValue = int(value);
    return true;
}

bool TFormatConverter::TryStrToInt64(const QString& AText, qint64& AValue) const
{
    return ReadInteger(AText, std::numeric_limits<qint64>::max(), 1ULL << 63, AValue);
}

QDate TFormatConverter::StrToDate(const QString& AText) const
{
    QDate value;
    if (!TryStrToDate(AText, value))
        RaiseConvertError(InvalidDate, AText);
    return value;
}

QDate TFormatConverter::StrToDateDef(const QString& AText, const QDate& ADefault) const
{
    QDate value;
    return TryStrToDate(AText, value) ? value : ADefault;
}

QTime TFormatConverter::StrToTime(const QString& AText) const
{
    QTime value;
    if (!TryStrToTime(AText, value))
        RaiseConvertError(InvalidTime, AText);
    return value;
}

QTime TFormatConverter::StrToTimeDef(const QString& AText, const QTime& ADefault) const
{
    QTime value;
    return TryStrToTime(AText, value) ? value : ADefault;
}

QDateTime TFormatConverter::StrToDateTime(const QString& AText) const
{
    QDateTime value;
    if (!TryStrToDateTime(AText, value))
        RaiseConvertError(InvalidDateTime, AText);
    return value;
}

QDateTime TFormatConverter::StrToDateTimeDef(const QString& AText, const QDateTime& ADefault) const
{
    QDateTime value;
    return TryStrToDateTime(AText, value) ? value : ADefault;
}

double TFormatConverter::StrToFloat(const QString& AText) const
{
    double value = 0;
    if (!TryStrToFloat(AText, value))
        RaiseConvertError(InvalidFloat, AText);
    return value;
}

double TFormatConverter::StrToFloatDef(const QString& AText, double ADefault) const
{
    double value = 0;
    return TryStrToFloat(AText, value) ? value : ADefault;
}

double TFormatConverter::StrToCurr(const QString& AText) const
{
    double value = 0;
    if (!TryStrToCurr(AText, value))
        RaiseConvertError(InvalidCurrency, AText);
    return value;
}

double TFormatConverter::StrToCurrDef(const QString& AText, double ADefault) const
{
    double value = 0;
    return TryStrToCurr(AText, value) ? value : ADefault;
}

int TFormatConverter::StrToInt(const QString& AText) const
{
    int value = 0;
    if (!TryStrToInt(AText, value))
        RaiseConvertError(InvalidInteger, AText);
    return value;
}

int TFormatConverter::StrToIntDef(const QString& AText, int ADefault) const
{
    int value = 0;
    return TryStrToInt(AText, value) ? value : ADefault;
}

qint64 TFormatConverter::StrToInt64(const QString& AText) const
{
    qint64 value = 0;
    if (!TryStrToInt64(AText, value))
        RaiseConvertError(InvalidInteger, AText);
    return value;
}

qint64 TFormatConverter::StrToInt64Def(const QString& AText, qint64 ADefault) const
{
    qint64 value = 0;
    return TryStrToInt64(AText, value) ? value : ADefault;
}

// ---------------------------------------------------------------------------
// TInvariantConvertion

namespace {

TFormatSettings InvariantConvertionSettings()
{
    // Starts from Invariant() and fixes every separator and pattern, so results do not depend on
    // the user's locale: dates as yyyy-mm-dd, times as hh:mm:ss, '.' for decimals and no grouping.
    TFormatSettings s = TFormatSettings::Invariant();
    s.CurrencyString = QStringLiteral("$");
    s.DecimalSeparator = u'.';
    // With no grouping, TryStrToFloat also strips no character before parsing.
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
    // Built once, on first use, and shared by all the static wrappers below.
    static const TInvariantConvertion instance;
    return instance;
}

QString TInvariantConvertion::DateToStr(const QDate& AValue)
{
    return Instance().DateToStr(AValue);
}

QDate TInvariantConvertion::StrToDate(const QString& AText)
{
    return Instance().StrToDate(AText);
}

QDate TInvariantConvertion::StrToDateDef(const QString& AText, const QDate& ADefault)
{
    return Instance().StrToDateDef(AText, ADefault);
}

bool TInvariantConvertion::TryStrToDate(const QString& AText, QDate& AValue)
{
    return Instance().TryStrToDate(AText, AValue);
}

QString TInvariantConvertion::TimeToStr(const QTime& AValue)
{
    return Instance().TimeToStr(AValue);
}

QTime TInvariantConvertion::StrToTime(const QString& AText)
{
    return Instance().StrToTime(AText);
}

QTime TInvariantConvertion::StrToTimeDef(const QString& AText, const QTime& ADefault)
{
    return Instance().StrToTimeDef(AText, ADefault);
}

bool TInvariantConvertion::TryStrToTime(const QString& AText, QTime& AValue)
{
    return Instance().TryStrToTime(AText, AValue);
}

QString TInvariantConvertion::DateTimeToStr(const QDateTime& AValue)
{
    return Instance().DateTimeToStr(AValue);
}

QDateTime TInvariantConvertion::StrToDateTime(const QString& AText)
{
    return Instance().StrToDateTime(AText);
}

QDateTime TInvariantConvertion::StrToDateTimeDef(const QString& AText, const QDateTime& ADefault)
{
    return Instance().StrToDateTimeDef(AText, ADefault);
}

bool TInvariantConvertion::TryStrToDateTime(const QString& AText, QDateTime& AValue)
{
    return Instance().TryStrToDateTime(AText, AValue);
}

QString TInvariantConvertion::FloatToStr(double AValue)
{
    return Instance().FloatToStr(AValue);
}

double TInvariantConvertion::StrToFloat(const QString& AText)
{
    return Instance().StrToFloat(AText);
}

double TInvariantConvertion::StrToFloatDef(const QString& AText, double ADefault)
{
    return Instance().StrToFloatDef(AText, ADefault);
}

bool TInvariantConvertion::TryStrToFloat(const QString& AText, double& AValue)
{
    return Instance().TryStrToFloat(AText, AValue);
}

QString TInvariantConvertion::CurrToStr(double AValue)
{
    return Instance().CurrToStr(AValue);
}

double TInvariantConvertion::StrToCurr(const QString& AText)
{
    return Instance().StrToCurr(AText);
}

bool TInvariantConvertion::TryStrToCurr(const QString& AText, double& AValue)
{
    return Instance().TryStrToCurr(AText, AValue);
}

QString TInvariantConvertion::FormatCurr(const QString& AFormat, double AValue)
{
    return Instance().FormatCurr(AFormat, AValue);
}

// ---------------------------------------------------------------------------
// TVersion

TVersion::TVersion(const QString& AText)
{
    // Splits the text at '.' or ','. Up to four parts fill Major, Minor, Release and Build in that
    // order, and only the digits of each part are kept, so "1.2rc3" gives Minor 23. A part with no
    // digits gives 0, and fields with no part are not assigned here.
    static const QRegularExpression separators(QStringLiteral("[.,]"));
    const QStringList parts = AText.split(separators);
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

// The number is formatted by the invariant converter, with '.' as decimal separator, and then
// parsed as text, so its fraction digits become Minor.
TVersion::TVersion(double AValue)
    : TVersion(TInvariantConvertion::FloatToStr(AValue))
{
}

// Compares field by field from Major to Build; the first difference decides, as -1 or 1.
int TVersion::Compare(const TVersion& A_, const TVersion& AB)
{
    const int a[] = {A_.Major, A_.Minor, A_.Release, A_.Build};
    const int b[] = {AB.Major, AB.Minor, AB.Release, AB.Build};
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

TVersion TVersion::OfFile(const QString& AFileName)
{
    // The file name is not read; the result is always the version compiled into the program.
    Q_UNUSED(AFileName)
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

// True for an existing entry that is not a directory. With AFollowLink false, any symbolic link
// counts as present, whatever it points to.
bool TFileNameHelper::Exists(const QString& AF, bool AFollowLink)
{
    const QFileInfo info(FixLongFileName(AF));
    if (!AFollowLink && info.isSymLink())
        return true;
    return info.exists() && !info.isDir();
}

bool TFileNameHelper::PathExists(const QString& AF, bool AFollowLink)
{
    // Path keeps its trailing slash, which is cut before asking QFileInfo, except when the path is
    // "/" alone. A name without a slash has no path and gives false.
    const QString path = Path(FixLongFileName(AF));
    if (path.isEmpty())
        return false;
    const QString folder = path.size() > 1 ? path.chopped(1) : path;
    return QFileInfo(folder).isDir() || (!AFollowLink && QFileInfo(folder).isSymLink());
}

QString TFileNameHelper::ChangePath(const QString& AF, const QString& ANewPath)
{
    // Keeps only what follows the last '/'; an empty ANewPath leaves the bare name.
    const QString name = AF.mid(AF.lastIndexOf(u'/') + 1);
    return ANewPath.isEmpty() ? name : IncludeTrailingSlash(ANewPath) + name;
}

QString TFileNameHelper::ChangeExtension(const QString& AF, const QString& ANewExtension)
{
    // ANewExtension replaces everything from the dot on, so it must bring its own dot: "a/b.txt"
    // with ".bak" gives "a/b.bak", and "a.d/b" gives "a.d/b.bak".
    const qsizetype dot = ExtensionDot(AF);
    return (dot < 0 ? AF : AF.left(dot)) + ANewExtension;
}

QString TFileNameHelper::Path(const QString& AF)
{
    // Everything up to and including the last '/', or empty when there is none.
    return AF.left(AF.lastIndexOf(u'/') + 1);
}

QString TFileNameHelper::Extension(const QString& AF)
{
    const qsizetype dot = ExtensionDot(AF);
    // The extension includes its dot.
    return dot < 0 ? QString() : AF.mid(dot);
}

QString TFileNameHelper::FileNameWithoutExtension(const QString& AF)
{
    return ChangeExtension(AF.mid(AF.lastIndexOf(u'/') + 1), QString());
}

bool TFileNameHelper::ForcePath(const QString& AF)
{
    const QString path = Path(FixLongFileName(AF));
    // Creates every missing folder of the path part; a name without a folder part gives false.
    return !path.isEmpty() && QDir().mkpath(path);
}

QString TFileNameHelper::Expand(const QString& AF)
{
    // %NAME% references are expanded first; then the path is made absolute against the working
    // directory and cleared of . and .. parts. cleanPath drops a trailing '/', so it is put back
    // when the input had one.
    const QString expanded = ExpandEnvironment(AF);
    QString absolute = QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
    if (expanded.endsWith(u'/'))
        absolute = IncludeTrailingSlash(absolute);
    return absolute;
}

bool TFileNameHelper::Equals(const QString& AF, const QString& AOther)
{
    // Compares with the default locale's collation, ignoring case, after PlainTrim.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(PlainTrim(AF), PlainTrim(AOther)) == 0;
}

bool TFileNameHelper::Delete(const QString& AF)
{
    return QFile::remove(FixLongFileName(AF));
}

bool TFileNameHelper::Rename(const QString& AF, const QString& ANewName)
{
    return QFile::rename(FixLongFileName(AF), FixLongFileName(ANewName));
}

void TFileNameHelper::Move(const QString& AF, const QString& ANewName, bool AOverwrite)
{
    const QString source = FixLongFileName(AF);
    const QString target = FixLongFileName(ANewName);
    // With AOverwrite, an existing target is removed first, and EOSError is thrown if that fails;
    // a failed rename throws EInOutError with Qt's error text.
    if (AOverwrite && QFileInfo::exists(target)) {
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

void TFileNameHelper::Copy(const QString& AF, const QString& ANewName, bool AOverwrite)
{
    const QString source = FixLongFileName(AF);
    const QString target = FixLongFileName(ANewName);
    // Always throws, so no step after a call to it runs.
    const auto fail = [&](const QString& AReason) {
        throw EInOutError(
            QStringLiteral("Cannot copy file \"%1\" to \"%2\": %3").arg(source, target, AReason));
    };
    // Without overwrite, or when no target exists, QFile::copy does the work. QFile::copy does not
    // replace an existing file, so a present target with AOverwrite false ends in EInOutError.
    if (!AOverwrite || !QFileInfo::exists(target)) {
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
    // The temporary file is created in the target's folder, so the final rename stays on one file
    // system; QTemporaryFile replaces ".XXXXXX" with a unique suffix.
    QTemporaryFile partial(target + QStringLiteral(".XXXXXX"));
    if (!partial.open())
        fail(partial.errorString());
    while (!input.atEnd()) {
        // Copies in 1 MiB chunks; an empty read with an error set ends the copy with that error.
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            fail(input.errorString());
        if (partial.write(chunk) != chunk.size())
            fail(partial.errorString());
    }
    // The copy gets the source's permissions before it takes the target's place.
    if (!partial.flush() || !partial.setPermissions(input.permissions()))
        fail(partial.errorString());
    std::error_code error;
    // std::filesystem::rename replaces an existing target; the error_code overload reports failure
    // instead of throwing std::filesystem_error.
    std::filesystem::rename(QFile::encodeName(partial.fileName()).constData(),
                            QFile::encodeName(target).constData(), error);
    if (error)
        fail(QString::fromStdString(error.message()));
    // Up to this line, any throw lets QTemporaryFile delete the partial copy. After the rename the
    // temporary name no longer exists, so removal is turned off.
    partial.setAutoRemove(false);
}

bool TFileNameHelper::TryGetCreationDate(const QString& AF, QDateTime& ADate)
{
    const QFileInfo info(FixLongFileName(AF));
    if (!info.exists())
        return false;
    // Not every file system keeps a birth time; the metadata change time is used instead, and if
    // neither is valid the result is false.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    if (!created.isValid())
        return false;
    ADate = created;
    return true;
}

QDateTime TFileNameHelper::CreationDate(const QString& AF)
{
    QDateTime date;
    return TryGetCreationDate(AF, date) ? date : QDateTime();
}

bool TFileNameHelper::UpToDate(const QString& AF, double ADays)
{
    const QFileInfo info(FixLongFileName(AF));
    if (!info.exists())
        return false;
    // Age in days since the last change: a file changed 36 hours ago is 1.5 days old and counts as
    // up to date when ADays is 2. A missing file is never up to date.
    const double age = info.lastModified().msecsTo(QDateTime::currentDateTime()) / 86400000.0;
    return ADays >= age;
}

qint64 TFileNameHelper::GetSize(const QString& AF)
{
    const QFileInfo info(FixLongFileName(AF));
    // -1 for a missing file or for a folder.
    return info.exists() && !info.isDir() ? info.size() : -1;
}

QString TFileNameHelper::Append(const QString& AF, const QString& AName)
{
    // An empty AF gives the name alone, without a leading '/'.
    return AF.isEmpty() ? AName : IncludeTrailingSlash(AF) + AName;
}

QString TFileExtensionHelper::Normalize(const QString& AE)
{
    // Trimmed, lowercased by the default locale and given a leading dot: " TXT " becomes ".txt".
    const QString lower = QLocale().toLower(PlainTrim(AE));
    return lower.startsWith(u'.') ? lower : u'.' + lower;
}

QString TFileExtensionHelper::WithoutDot(const QString& AE)
{
    return AE.startsWith(u'.') ? AE.mid(1) : AE;
}

// ---------------------------------------------------------------------------
// Flags, tracing and small helpers

quint32 TBitwise::BitFlag(int ABit)
{
    // Only bits 0 to 31 are accepted, so BitFlag(5) is 32. Shifting a 32-bit value by 32 or more
    // is undefined in C++, so those bit numbers throw instead.
    if (ABit < 0 || ABit >= 32)
        throw EAssertionFailed(QStringLiteral("Bit number %1 out of range").arg(ABit));
    return quint32(1) << ABit;
}

QString TObjectHelper::TraceLine(const QString& AClassName, const QString& AMethod,
                                 const QString& AMessage)
{
    // Gives "Class.Method: message", or "Class: message" when there is no method.
    return AMethod.isEmpty() ? AClassName + QStringLiteral(": ") + AMessage
                             : AClassName + u'.' + AMethod + QStringLiteral(": ") + AMessage;
}

QString TQzBooleanHelper::ToString(bool AValue, bool AUseBoolStrs)
{
    // With AUseBoolStrs, the words "True" and "False".
    if (AUseBoolStrs)
        return HToStringIdent(AValue);
    // Without them, true is "-1" and false is "0".
    return AValue ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TQzBooleanHelper::Parse(const QString& AText)
{
    bool value = false;
    if (!TryToParse(AText, value))
        throw EConvertError(
            FillPattern(QStringLiteral("'%s' is not a valid boolean value"), AText));
    return value;
}

bool TQzBooleanHelper::TryToParse(const QString& AText, bool& AValue)
{
    double number = 0;
    // Numbers are tried first, in the current locale's form: a text that parses as zero gives
    // false, and any other number gives true. Only after that are "True" and "False" tried,
    // ignoring case.
    if (TFormatSettings::Create().TryStrToFloat(AText, number)) {
        AValue = number != 0;
        return true;
    }
    if (AText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        AValue = true;
        return true;
    }
    if (AText.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        AValue = false;
        return true;
    }
    return false;
}

QString TQzBooleanHelper::HToString(bool AValue, bool AUseBoolStrs)
{
    return AUseBoolStrs ? ToString(AValue, true) : HToStringIdent(AValue);
}

QString TQzBooleanHelper::HToStringIdent(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

qsizetype TArrayOfIntegerHelper::Add(QList<int>& A_, int AValue)
{
    A_.append(AValue);
    // Returns the index of the appended value.
    return A_.size() - 1;
}

qsizetype TArrayOfIntegerHelper::AddUnique(QList<int>& A_, int AValue)
{
    // Returns the index of the first equal value when there is one, and adds nothing in that case.
    const qsizetype at = A_.indexOf(AValue);
    return at >= 0 ? at : Add(A_, AValue);
}

QString TArrayOfIntegerHelper::ToString(const QList<int>& A_, const QString& ASeparator)
{
    QStringList texts;
    texts.reserve(A_.size());
    for (int value : A_)
        texts.append(QString::number(value));
    return texts.join(ASeparator);
}

QString TPointHelper::ToString(const QPoint& AP)
{
    // Written as "x:y", for example "3:-4".
    return QString::number(AP.x()) + u':' + QString::number(AP.y());
}

QString TPointFHelper::ToString(const QPointF& AP)
{
    const TFormatSettings s = TFormatSettings::Create();
    return s.FloatToStr(AP.x()) + u':' + s.FloatToStr(AP.y());
}

QString TPointFHelper::ToStringRound(const QPointF& AP)
{
    // QPointF::toPoint rounds each coordinate to the nearest integer.
    return TPointHelper::ToString(AP.toPoint());
}

// Only a dimension larger than the requested one shrinks, and it stays centred: width 100 with
// AWidth 40 moves the left edge by 30 and gives width 40. A requested size at least as large
// leaves that dimension as it was.
QRect TRectHelper::AdjustCenter(const QRect& AR, int AWidth, int AHeight)
{
    QRect box = AR;
    if (AWidth < AR.width()) {
        box.setLeft(AR.left() + (AR.width() - AWidth) / 2);
        box.setWidth(AWidth);
    }
    if (AHeight < AR.height()) {
        box.setTop(AR.top() + (AR.height() - AHeight) / 2);
        box.setHeight(AHeight);
    }
    return box;
}

QRect TRectHelper::AdjustAuto(const QRect& AR, const QSize& ASize, bool AStretch,
                              bool AProportional, bool ACenter)
{
    const int rw = AR.width(), rh = AR.height();
    const int cw = ASize.width(), ch = ASize.height();
    int w = cw, h = ch;
    // Resizes when stretching, or when keeping proportions and the content is larger than the
    // rect; content that fits keeps its size.
    if (AStretch || (AProportional && (cw > rw || ch > rh))) {
        // Fits the longer side of the content first, then the other side if it still overflows.
        // 400x100 into 200x100 gives w 200 and h 100*200/400 = 50, which fits.
        if (AProportional && cw > 0 && ch > 0) {
            if (cw > ch) {
                w = rw;
                // The products are computed in qint64, so large sizes do not overflow int before
                // the division.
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
            // Stretching without proportions, or proportional content with a zero side, fills the
            // whole rect.
            w = rw;
            h = rh;
        }
    }
    QRect placed(AR.left(), AR.top(), w, h);
    // Centring splits the space left over: a 200x50 result in a 200x100 rect moves down by 25.
    if (ACenter)
        placed.translate((rw - w) / 2, (rh - h) / 2);
    return placed;
}

QString TRectFHelper::ToString(const QRectF& AR)
{
    const QChar point = TFormatSettings::Create().DecimalSeparator;
    // Left, top, right and bottom, each with two decimals and the locale's decimal separator in
    // place of '.', as in "[1.00,2.00,3.00,4.00]".
    QStringList texts;
    for (qreal v : {AR.left(), AR.top(), AR.right(), AR.bottom()})
        texts.append(QLocale::c().toString(v, 'f', 2).replace(u'.', point));
    return u'[' + texts.join(u',') + u']';
}

QRectF TRectFHelper::HDiv(const QRectF& AR, qreal AFactor)
{
    // Both corners are divided, so position and size scale alike.
    return QRectF(QPointF(AR.left() / AFactor, AR.top() / AFactor),
                  QPointF(AR.right() / AFactor, AR.bottom() / AFactor));
}

QRectF TRectFHelper::HFit(const QRectF& AR, const QRectF& ATarget)
{
    // A target with zero area returns AR unchanged.
    if (ATarget.width() * ATarget.height() == 0)
        return AR;
    // The larger of the two ratios makes both sides fit: 400x200 into 100x100 gives ratio 4 and a
    // 100x50 box. A ratio below 1 means AR already fits and keeps its size. Either way the result
    // is centred on the target, and AR's own position is not kept.
    const qreal ratio = qMax(AR.width() / ATarget.width(), AR.height() / ATarget.height());
    QRectF fitted(0, 0, AR.width(), AR.height());
    if (ratio >= 1)
        fitted.setSize(AR.size() / ratio);
    fitted.moveCenter(ATarget.center());
    return fitted;
}

QString TSizeHelper::ToString(const QSize& AS)
{
    // Written as "WxH".
    return QString::number(AS.width()) + u'x' + QString::number(AS.height());
}

QString TSizeHelper::ToStringRound(const QSize& AS)
{
    // QSize has no fractions, so this gives the same text as ToString.
    return ToString(AS);
}

QString TSizeFHelper::ToString(const QSizeF& AS)
{
    const TFormatSettings s = TFormatSettings::Create();
    return s.FloatToStr(AS.width()) + u'x' + s.FloatToStr(AS.height());
}

QString TSizeFHelper::ToStringRound(const QSizeF& AS)
{
    // QSizeF::toSize rounds each side to the nearest integer.
    return TSizeHelper::ToString(AS.toSize());
}

QString TLanguagesHelper::GetLocaleNameFromLocaleID(const QLocale& ALocale)
{
    // Qt's name uses '_', as in "en_US"; the result uses '-', giving "en-US".
    return ALocale.name().replace(u'_', u'-');
}

QString UserLocaleName()
{
    // The name of the default QLocale.
    return TLanguagesHelper::GetLocaleNameFromLocaleID(QLocale());
}
