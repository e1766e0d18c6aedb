/*
 * Table-driven tests for the value helpers: version numbers, reading and writing dates and times
 * through format settings, ISO 8601 and zone offsets, locale-free number conversion, currency
 * patterns, file names and file operations, bit flags, booleans, integer lists and rectangle
 * placement. Most tests loop over a case table and stream the input text into each expectation, so
 * a failing row names itself. Tests share process-wide state: the default QLocale, changed and
 * restored by the German-locale fixture, and the environment variables TZ and QZ_VALUES_*, which
 * LocalZone, a scope guard or explicit unsets put back. Tests that touch the disk work inside a
 * TestTempDir.
 */
#include "Qz.SysUtils.Values.h"
#include "TestTempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Converts to std::string so gtest can compare against char literals and print a readable text on
// failure.
std::string s(const QString& AText)
{
    return AText.toStdString();
}

// Runs a test under a German default locale (decimal comma, "dd.MM.yy") and
// restores the previous one afterwards.
class ValuesGermanLocaleTest : public ::testing::Test
{
protected:
    // FSaved is built when the fixture is constructed, before SetUp runs, so it holds the default
    // locale that was in force before the German one replaces it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Restores the saved default so later tests see the locale they started with, not German.
    void TearDown() override { QLocale::setDefault(FSaved); }

private:
    // A default-constructed QLocale is a copy of the current default locale, which is why no
    // explicit assignment is needed.
    QLocale FSaved;
};

// Runs a test with the process's local time zone set to Zone.
class LocalZone
{
public:
    // Both the old value and whether TZ was set at all are captured before TZ is overwritten, so
    // the destructor can tell "restore a value" apart from "remove the variable".
    explicit LocalZone(const char* AZone)
        : FSaved(qgetenv("TZ"))
        , FHadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", AZone);
        // tzset makes the C library reread TZ; without it the C time functions could keep using
        // the zone loaded earlier.
        tzset();
    }
    // When TZ was not set before, it is unset rather than given an empty value.
    ~LocalZone()
    {
        if (FHadZone)
            qputenv("TZ", FSaved);
        else
            qunsetenv("TZ");
        // Rereads TZ once more so the restored zone takes effect for the C time functions in later
        // tests.
        tzset();
    }

private:
    QByteArray FSaved;
    bool FHadZone;
};

// Starts from the invariant settings and changes only the short date format and date separator, so
// each date case differs from the invariant settings only in its date layout; the order of the
// fields comes from the format, as the "yyyy-mm-dd" cases below show.
TFormatSettings DayMonthYear(const QString& AShortDateFormat, QChar ADateSeparator)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = AShortDateFormat;
    settings.DateSeparator = ADateSeparator;
    return settings;
}

} // namespace

// ---------------------------------------------------------------------------
// TVersion

TEST(VersionTest, ReadsTextPartByPart)
{
    // One row per input text: the text and the four fields it must produce.
    struct Case
    {
        const char* Text;
        TVersion Expected;
    };
    // As the rows read, fields split at full stops and commas only, so "build 2.0-beta.7" gives
    // the parts "build 2", "0-beta" and "7", hence 2, 0, 7. A part with no number, such as "x" or
    // the empty part in "1..2", counts as 0 and still takes its place. Parts past the fourth are
    // dropped. A part too large for int, such as 2147483648, reads as 0 while the other parts are
    // still read.
    const Case cases[] = {
        {"1.2", {1, 2, 0, 0}},
        {"1,5,3", {1, 5, 3, 0}},
        {"build 2.0-beta.7", {2, 0, 7, 0}},
        {"", {0, 0, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"1..2", {1, 0, 2, 0}},
        {"v3.x.1", {3, 0, 1, 0}},
        {"2147483647.1", {2147483647, 1, 0, 0}},
        {"2147483648.1", {0, 1, 0, 0}},
        {"99999999999999999999.4", {0, 4, 0, 0}},
    };
    // Each field is checked on its own, so a failure shows which field went wrong and, through the
    // streamed text, for which input.
    for (const Case& c : cases) {
        const TVersion v(QString::fromUtf8(c.Text));
        EXPECT_EQ(v.Major, c.Expected.Major) << c.Text;
        EXPECT_EQ(v.Minor, c.Expected.Minor) << c.Text;
        EXPECT_EQ(v.Release, c.Expected.Release) << c.Text;
        EXPECT_EQ(v.Build, c.Expected.Build) << c.Text;
    }
}

TEST(VersionTest, PrintsWithoutTrailingZeroFields)
{
    struct Case
    {
        TVersion Version;
        const char* Expected;
    };
    const Case cases[] = {
        {{1, 2, 0, 0}, "1.2"},     {{3, 0, 0, 7}, "3.0.0.7"}, {{3, 1, 2, 0}, "3.1.2"},
        {{0, 0, 0, 0}, "0.0"},     {{1, 0, 0, 5}, "1.0.0.5"}, {{-1, 2, 0, 0}, "-1.2"},
        {{10, 0, 3, 0}, "10.0.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(c.Version.ToString()), c.Expected);
}

TEST(VersionTest, ComparesFieldByField)
{
    const TVersion v1_10(1, 10, 0, 0);
    const TVersion v1_9_9_9(1, 9, 9, 9);
    EXPECT_GT(v1_10, v1_9_9_9);
    EXPECT_GE(v1_10, v1_9_9_9);
    EXPECT_LT(v1_9_9_9, v1_10);
    EXPECT_LE(v1_9_9_9, v1_10);
    EXPECT_NE(v1_10, v1_9_9_9);
    EXPECT_EQ(TVersion(2, 0, 0, 0), TVersion(QStringLiteral("2.0")));
    EXPECT_LE(TVersion(2, 0, 0, 0), TVersion(QStringLiteral("2.0")));
    EXPECT_GE(TVersion(2, 0, 0, 0), TVersion(QStringLiteral("2.0")));
    EXPECT_EQ(TVersion::Compare({1, 2, 3, 4}, {1, 2, 3, 5}), -1);
    EXPECT_EQ(TVersion::Compare({1, 2, 4, 0}, {1, 2, 3, 9}), 1);
    EXPECT_EQ(TVersion::Compare({-1, 0, 0, 0}, {0, 0, 0, 0}), -1);
    // The empty version is all zeros; a nonzero build alone is enough to make a version non-empty.
    EXPECT_TRUE(TVersion::Empty().IsEmpty());
    EXPECT_FALSE(TVersion(0, 0, 0, 1).IsEmpty());
}

// Runs under the German locale to show that building a version from a double does not go through
// the locale's decimal comma: 2.1 gives major 2 and minor 1, and 3.0 gives 3.0.0.0.
TEST_F(ValuesGermanLocaleTest, VersionFromFloatingValueUsesFullStop)
{
    const TVersion v(2.1);
    EXPECT_EQ(s(v.ToString()), "2.1");
    EXPECT_EQ(TVersion(3.0), TVersion(3, 0, 0, 0));
}

// OfApp must equal the version parsed from the build macro, and OfFile on a path that does not
// exist must fall back to that same application version.
TEST(VersionTest, ApplicationVersionIsTheBuildVersion)
{
    const TVersion app = TVersion::OfApp();
    EXPECT_FALSE(app.IsEmpty());
    EXPECT_EQ(app, TVersion(QStringLiteral(CRATELINE_VERSION)));
    EXPECT_EQ(TVersion::OfFile(QStringLiteral("/no/such/file")), app);
}

// ---------------------------------------------------------------------------
// Date parsing with attempts

TEST(DateParsingTest, ReadsDatesWithAttempts)
{
    const TFormatSettings longNames = DayMonthYear(QStringLiteral("dd mmmm yyyy"), u' ');
    const TFormatSettings shortNames = DayMonthYear(QStringLiteral("dd/mmm/yyyy"), u'/');
    const TFormatSettings spaced = DayMonthYear(QStringLiteral("dd mm yyyy"), u' ');
    const TFormatSettings dotted = DayMonthYear(QStringLiteral("dd.mm.yyyy"), u'.');
    const TFormatSettings iso = DayMonthYear(QStringLiteral("yyyy-mm-dd"), u'-');
    const TFormatSettings us = TFormatSettings::Invariant();
    // Read at run time because a date given without a year takes the current year.
    const int thisYear = QDate::currentDate().year();
    struct Case
    {
        const TFormatSettings* Settings;
        const char* Text;
        QDate Expected; // null: not a date
    };
    // Long month names need the full name ("14 Mar 2022" fails under "mmmm"); the "/" layout
    // refuses blanks; the blank layout also takes "-", but the dotted layout refuses blanks.
    // Two-digit years become 2022, a missing year becomes this year, outer blanks are trimmed, and
    // trailing text or 30 February fails. A four-digit year such as 0003 stays year 3. The
    // invariant settings read month first.
    const Case cases[] = {
        {&longNames, "14 March 2022", {2022, 3, 14}},
        {&longNames, "1 December 1999", {1999, 12, 1}},
        {&longNames, "14 Mar 2022", {}},
        {&shortNames, "14/Mar/2022", {2022, 3, 14}},
        {&shortNames, "14 Mar 2022", {}},
        {&spaced, "14 03 2022", {2022, 3, 14}},
        {&spaced, "14-03-2022", {2022, 3, 14}},
        {&dotted, "14.03.2022", {2022, 3, 14}},
        {&dotted, " 14.03.2022 ", {2022, 3, 14}},
        {&dotted, "14.03.22", {2022, 3, 14}},
        {&dotted, "14.03", {thisYear, 3, 14}},
        {&dotted, "14 03 2022", {}},
        {&dotted, "30.02.2022", {}},
        {&dotted, "14.03.2022x", {}},
        {&iso, "2022-03-14", {2022, 3, 14}},
        {&iso, "0003-01-01", {3, 1, 1}},
        {&us, "03/14/2022", {2022, 3, 14}},
        {&us, "", {}},
        {&us, "yesterday", {}},
    };
    // The parse result must match whether the expected date is valid; the value is compared only
    // after a successful parse, since the test sets no expectation on it after a failure.
    for (const Case& c : cases) {
        QDate value;
        const bool parsed = c.Settings->TryStrToDate(QString::fromUtf8(c.Text), value);
        EXPECT_EQ(parsed, c.Expected.isValid()) << c.Text;
        if (parsed) {
            EXPECT_EQ(value, c.Expected) << c.Text;
        }
    }
}

// A month name is replaced by its number, left-padded with zeros to the width of the month token:
// "March" under "mmmm" becomes "0003", and "Dec" under "MMM" becomes "012". The name match is
// case-sensitive ("dec" fails), a layout with numeric months reports false, and on false the
// output string is left as it was.
TEST(DateParsingTest, MonthNamesBecomeNumbers)
{
    const TFormatSettings longNames = DayMonthYear(QStringLiteral("d mmmm yyyy"), u' ');
    QString fixed;
    ASSERT_TRUE(longNames.TryFixDateFormat(QStringLiteral("14 March 2022"), fixed));
    EXPECT_EQ(s(fixed), "14 0003 2022");
    const TFormatSettings shortNames = DayMonthYear(QStringLiteral("dd-MMM-yy"), u'-');
    ASSERT_TRUE(shortNames.TryFixDateFormat(QStringLiteral("14-Dec-22"), fixed));
    EXPECT_EQ(s(fixed), "14-012-22");
    fixed = QStringLiteral("unchanged");
    EXPECT_FALSE(shortNames.TryFixDateFormat(QStringLiteral("14-dec-22"), fixed));
    EXPECT_FALSE(DayMonthYear(QStringLiteral("dd.mm.yyyy"), u'.')
                     .TryFixDateFormat(QStringLiteral("14 March 2022"), fixed));
    EXPECT_EQ(s(fixed), "unchanged");
}

// An hour alone is a whole hour, and milliseconds are accepted after the seconds. AM/PM may come
// before or after the time in either case, 12 am is 00:00, and 12:15 PM stays 12:15. An hour above
// 12 with PM, 24:00, minute 61 and trailing words all fail. The spaced settings show the time
// separator is taken from the settings.
TEST(DateParsingTest, ReadsTimes)
{
    const TFormatSettings settings = TFormatSettings::Invariant();
    TFormatSettings spaced = settings;
    spaced.TimeSeparator = u' ';
    struct Case
    {
        const TFormatSettings* Settings;
        const char* Text;
        QTime Expected; // null: not a time
    };
    const Case cases[] = {
        {&settings, "10:30:45", {10, 30, 45}},
        {&settings, "10:30", {10, 30}},
        {&settings, "7", {7, 0}},
        {&settings, "10:30:45.123", {10, 30, 45, 123}},
        {&settings, "2:05 PM", {14, 5}},
        {&settings, "12:00 am", {0, 0}},
        {&settings, "PM 12:15", {12, 15}},
        {&settings, "13:00 PM", {}},
        {&settings, "24:00", {}},
        {&settings, "10:61", {}},
        {&settings, "10:30 later", {}},
        {&spaced, "10 30 45", {10, 30, 45}},
    };
    for (const Case& c : cases) {
        QTime value;
        const bool parsed = c.Settings->TryStrToTime(QString::fromUtf8(c.Text), value);
        EXPECT_EQ(parsed, c.Expected.isValid()) << c.Text;
        if (parsed) {
            EXPECT_EQ(value, c.Expected) << c.Text;
        }
    }
}

// Date and time may be joined by a blank or a "T". A date alone gives midnight, and a time alone
// gives 30 December 1899, the day that HelpersOnDateTimes treats as day zero. The long-name layout
// also reads a numeric month, and text after the date or after the time fails.
TEST(DateParsingTest, ReadsDatesWithTimes)
{
    const TFormatSettings iso = DayMonthYear(QStringLiteral("yyyy-mm-dd"), u'-');
    const TFormatSettings longNames = DayMonthYear(QStringLiteral("dd mmmm yyyy"), u' ');
    struct Case
    {
        const TFormatSettings* Settings;
        const char* Text;
        QDateTime Expected; // null: not a date and time
    };
    const Case cases[] = {
        {&iso, "2022-03-14 10:30:00", {{2022, 3, 14}, {10, 30}}},
        {&iso, "2022-03-14T10:30:00", {{2022, 3, 14}, {10, 30}}},
        {&iso, "2022-03-14 10:30:00.250", {{2022, 3, 14}, {10, 30, 0, 250}}},
        {&iso, "2022-03-14", {{2022, 3, 14}, {0, 0}}},
        {&iso, "2022-03-14 2:30 PM", {{2022, 3, 14}, {14, 30}}},
        {&iso, "10:30", {{1899, 12, 30}, {10, 30}}},
        {&iso, "2022-03-14 later", {}},
        {&iso, "2022-03-14 10:30 later", {}},
        {&longNames, "14 March 2022 10:30", {{2022, 3, 14}, {10, 30}}},
        {&longNames, "14 03 2022", {{2022, 3, 14}, {0, 0}}},
    };
    for (const Case& c : cases) {
        QDateTime value;
        const bool parsed = c.Settings->TryStrToDateTime(QString::fromUtf8(c.Text), value);
        EXPECT_EQ(parsed, c.Expected.isValid()) << c.Text;
        if (parsed) {
            EXPECT_EQ(value, c.Expected) << c.Text;
        }
    }
}

// Each throwing parser quotes the offending text in its message. The Def variants return the given
// default instead of throwing; passing a null QDateTime as the default gives a null result.
TEST(DateParsingTest, FailuresRaiseWithTheOffendingText)
{
    const TFormatSettings settings = TFormatSettings::Invariant();
    try {
        settings.StrToDate(QStringLiteral("31/31/2022"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(s(e.Message()), "'31/31/2022' is not a valid date");
    }
    try {
        settings.StrToTime(QStringLiteral("noon"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(s(e.Message()), "'noon' is not a valid time");
    }
    try {
        settings.StrToDateTime(QStringLiteral("soon"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(s(e.Message()), "'soon' is not a valid date and time");
    }
    EXPECT_EQ(settings.StrToDateDef(QStringLiteral("x"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(settings.StrToTimeDef(QStringLiteral("x"), QTime(1, 2)), QTime(1, 2));
    EXPECT_TRUE(settings.StrToDateTimeDef(QStringLiteral("x"), QDateTime()).isNull());
}

// ---------------------------------------------------------------------------
// Date-time texts, ISO 8601 and zone offsets

TEST(DateTimeTextTest, FormatsWithClassicPatterns)
{
    // Custom separators show where the settings act: ":" in a pattern becomes TimeSeparator and
    // "/" becomes DateSeparator.
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.TimeSeparator = u'.';
    settings.DateSeparator = u'-';
    const QDateTime value({2022, 3, 5}, {14, 7, 9, 31});
    struct Case
    {
        const char* Format;
        const char* Expected;
    };
    // "mm" after "hh" means minutes ("hh:mm" gives "14.07"), and elsewhere it means the month.
    // "am/pm" keeps the case of its token, while "AMPM" gives "PM". Quoted text is copied as
    // written. "c" is the short date plus the long time, "ddddd" the short date alone and "tt" the
    // long time; the invariant short date puts the month first ("03-05-2022").
    const Case cases[] = {
        {"dd.mm.yyyy hh:nn:ss.zzz", "05.03.2022 14.07.09.031"},
        {"yyyy/mm/dd", "2022-03-05"},
        {"d/m/yy", "5-3-22"},
        {"hh:mm", "14.07"},
        {"h:nn am/pm", "2.07 pm"},
        {"h:nn AMPM", "2.07 PM"},
        {"dddd, d mmmm", "Saturday, 5 March"},
        {"ddd mmm", "Sat Mar"},
        {"'at' hh \"o'clock\"", "at 14 o'clock"},
        {"c", "03-05-2022 14.07.09"},
        {"ddddd", "03-05-2022"},
        {"tt", "14.07.09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(settings.FormatDateTime(QString::fromUtf8(c.Format), value)), c.Expected)
            << c.Format;
    // At exactly midnight DateTimeToStr writes the date alone, without a time part.
    EXPECT_EQ(s(settings.DateTimeToStr(QDateTime({2022, 3, 5}, {0, 0}))), "03-05-2022");
    EXPECT_EQ(s(TDateTimeHelper::ToStringDef(QDateTime(), QStringLiteral("never"), settings)),
              "never");
}

// For each locale the text written by the settings must read back to the same date, time and
// date-time, so writing and reading stay consistent per locale. A failed read prints the locale
// name and the text that was written.
TEST(DateTimeTextTest, LocaleSettingsReadTheirOwnTexts)
{
    const QDateTime value({2022, 3, 14}, {9, 5, 7});
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::French, QLocale::France)}) {
        const TFormatSettings settings = TFormatSettings::Create(locale);
        QDate date;
        ASSERT_TRUE(settings.TryStrToDate(settings.DateToStr(value.date()), date))
            << s(locale.name()) << " " << s(settings.DateToStr(value.date()));
        EXPECT_EQ(date, value.date()) << s(locale.name());
        QTime time;
        ASSERT_TRUE(settings.TryStrToTime(settings.TimeToStr(value.time()), time))
            << s(locale.name()) << " " << s(settings.TimeToStr(value.time()));
        EXPECT_EQ(time, value.time()) << s(locale.name());
        QDateTime both;
        ASSERT_TRUE(settings.TryStrToDateTime(settings.DateTimeToStr(value), both))
            << s(locale.name()) << " " << s(settings.DateTimeToStr(value));
        EXPECT_EQ(both, value) << s(locale.name());
    }
    const TFormatSettings german
        = TFormatSettings::Create(QLocale(QLocale::German, QLocale::Germany));
    // The German short date uses a two-digit year, and FloatToStr writes a decimal comma without
    // digit grouping.
    EXPECT_EQ(s(german.DateToStr({2022, 3, 14})), "14.03.22");
    EXPECT_EQ(s(german.FloatToStr(1234.5)), "1234,5");
}

// What a person types into a number field, in the C and a German locale.
TEST(FormatSettingsTest, AUsersNumberReadsWithEitherPointWhereNoThousandIsMeant)
{
    // ReadUserFloat returns nullopt for text it refuses instead of throwing.
    const TFormatSettings c = TFormatSettings::Create(QLocale::c());
    const TFormatSettings german
        = TFormatSettings::Create(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        const TFormatSettings& Settings;
        const char* Text;
        // A const reference member is possible here because every row refers to the settings
        // declared above, which outlive the loop.
        std::optional<double> Read;
    } cases[] = {
        {c, "12.50", 12.5},
        {c, " 1e3 ", 1000},
        {c, "0,5", std::nullopt},
        {c, "1.000", 1},
        {german, "12,50", 12.5},
        {german, "12.50", 12.5},
        {german, "0,125", 0.125},
        // A thousand grouped, or one: neither.
        {german, "1.000", std::nullopt},
        {german, "0.125", std::nullopt},
        {german, "1,5e2", 150},
        {german, "-", std::nullopt},
        {german, "1e999", std::nullopt},
    };
    // In the German settings a full stop works as the decimal point, as in "12.50", but one
    // followed by exactly three digits is refused ("1.000", "0.125"), while "0,125" reads as
    // 0.125. Lone signs and overflowing exponents such as "1e999" also give nullopt.
    for (const auto& read : cases)
        EXPECT_EQ(read.Settings.ReadUserFloat(QString::fromLatin1(read.Text)), read.Read)
            << read.Text;
}

// TDateTimeHelper counts days from 30 December 1899 as day zero. So 45000.5 is 12:00 on 15 March
// 2023. For -1.25 the whole part moves the date back one day to the 29th and the fraction 0.25 is
// added as 06:00 rather than subtracted. Day count 0 gives a null QDateTime, consistent with
// IsEmpty treating both null and midnight of day zero as empty.
TEST(DateTimeTextTest, HelpersOnDateTimes)
{
    EXPECT_EQ(TDateTimeHelper::Create(2022, 3, 14), QDateTime({2022, 3, 14}, {0, 0}));
    // One rule of the empty date-time: null, or day zero of the day count at midnight.
    EXPECT_TRUE(TDateTimeHelper::IsEmpty(QDateTime()));
    EXPECT_TRUE(TDateTimeHelper::IsEmpty(QDateTime({1899, 12, 30}, {0, 0})));
    EXPECT_FALSE(TDateTimeHelper::IsEmpty(QDateTime({1899, 12, 30}, {0, 0, 1})));
    EXPECT_FALSE(TDateTimeHelper::IsEmpty(TDateTimeHelper::Create(2022, 3, 14)));
    EXPECT_TRUE(TDateTimeHelper::FromDayCount(0).isNull());
    EXPECT_EQ(TDateTimeHelper::FromDayCount(45000.5), QDateTime({2023, 3, 15}, {12, 0}));
    EXPECT_EQ(TDateTimeHelper::FromDayCount(-1.25), QDateTime({1899, 12, 29}, {6, 0}));
    // DayOfWeek counts Sunday as 1 and Saturday as 7.
    EXPECT_EQ(TDateTimeHelper::DayOfWeek(TDateTimeHelper::Create(2022, 3, 13)), 1); // Sunday
    EXPECT_EQ(TDateTimeHelper::DayOfWeek(TDateTimeHelper::Create(2022, 3, 19)), 7); // Saturday
    // IncMonth clamps to the end of the target month: 31 January plus one month is 28 February
    // 2022.
    EXPECT_EQ(TDateTimeHelper::IncMonth(TDateTimeHelper::Create(2022, 1, 31), 1),
              TDateTimeHelper::Create(2022, 2, 28));
    EXPECT_EQ(TDateTimeHelper::IncSecond(QDateTime({2022, 3, 14}, {23, 59, 59}), 2),
              QDateTime({2022, 3, 15}, {0, 0, 1}));
    // The time stamp counts days with 1 January of year 1 as day 1, so the 2nd is day 2, and
    // counts the time in milliseconds since midnight, so one second is 1000.
    const TTimeStamp stamp = TDateTimeHelper::ToTimeStamp(QDateTime({1, 1, 2}, {0, 0, 1}));
    EXPECT_EQ(stamp.Date, 2);
    EXPECT_EQ(stamp.Time, 1000);
}

TEST(LocalTimeTest, ConvertsLocalTimesAcrossDaylightSavingSwitches)
{
    const QByteArray zone = qgetenv("TZ");
    // The guard writes the saved TZ back whether the test passes or stops at a failed expectation.
    const auto restore = qScopeGuard([&zone] { qputenv("TZ", zone); });
    // Central Europe: one hour ahead of UTC, two in summer; the clock goes
    // forward at 02:00 on 31 March 2024 and back at 03:00 on 27 October 2024.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const struct
    {
        QDateTime Local;
        QDateTime Utc;
    } cases[] = {
        {{{2024, 1, 15}, {12, 0}}, {{2024, 1, 15}, {11, 0}, Qt::UTC}},
        {{{2024, 7, 15}, {12, 0, 0, 5}}, {{2024, 7, 15}, {10, 0, 0, 5}, Qt::UTC}},
        {{{2024, 3, 31}, {1, 30}}, {{2024, 3, 31}, {0, 30}, Qt::UTC}},
        {{{2024, 3, 31}, {3, 30}}, {{2024, 3, 31}, {1, 30}, Qt::UTC}},
        {{{2024, 10, 27}, {1, 30}}, {{2024, 10, 26}, {23, 30}, Qt::UTC}},
        {{{2024, 10, 27}, {12, 0}}, {{2024, 10, 27}, {11, 0}, Qt::UTC}},
    };
    // The table runs twice so a second conversion in the same zone must give the same results as
    // the first.
    for (int round = 0; round < 2; ++round) {
        // The March rows lie on either side of the spring gap (01:30 is UTC+1, 03:30 is UTC+2),
        // and 01:30 on 27 October is still summer time, so its UTC moment falls on the previous
        // day. FromLocal must keep the wall date and time as given while its epoch value matches
        // the UTC moment, and ToLocal must turn the UTC moment back into the same wall clock.
        for (const auto& c : cases) {
            SCOPED_TRACE(s(c.Local.toString(Qt::ISODateWithMs)));
            const QDateTime moment = TLocalTime::FromLocal(c.Local.date(), c.Local.time());
            EXPECT_EQ(moment.toMSecsSinceEpoch(), c.Utc.toMSecsSinceEpoch());
            EXPECT_EQ(moment.date(), c.Local.date());
            EXPECT_EQ(moment.time(), c.Local.time());
            QDate date;
            QTime time;
            TLocalTime::ToLocal(c.Utc, date, time);
            EXPECT_EQ(QDateTime(date, time), c.Local);
        }
    }

    // Another zone is noticed at once.
    qputenv("TZ", "XYZ+3");
    // In the POSIX rule "XYZ+3" the offset is three hours behind UTC, so local 12:00 is 15:00 UTC.
    // No tzset call comes between the change and the conversion, so the new TZ must take effect
    // without one.
    EXPECT_EQ(TLocalTime::FromLocal({2024, 1, 15}, {12, 0}).toUTC(),
              QDateTime({2024, 1, 15}, {15, 0}, Qt::UTC));
}

TEST(DateTimeTextTest, WritesAndReadsIso8601)
{
    const QDateTime wall({2022, 3, 14}, {10, 0, 0, 5});
    // With UTC requested the text carries milliseconds and a trailing "Z".
    EXPECT_EQ(s(TDateTimeHelper::ToISO8601(wall, true)), "2022-03-14T10:00:00.005Z");

    QDateTime value;
    struct Case
    {
        const char* Text;
        QDateTime ExpectedUtc; // null: not ISO 8601
    };
    // An explicit offset is subtracted to reach UTC (12:00+02:00 and 06:30-03:30 are both 10:00Z),
    // and a text without an offset is taken as UTC. Results carry the UTC time spec, and non-ISO
    // or empty text fails.
    const Case cases[] = {
        {"2022-03-14T12:00:00+02:00", {{2022, 3, 14}, {10, 0}, Qt::UTC}},
        {"2022-03-14T10:00:00.123Z", {{2022, 3, 14}, {10, 0, 0, 123}, Qt::UTC}},
        {"2022-03-14T10:00:00", {{2022, 3, 14}, {10, 0}, Qt::UTC}},
        {"2022-03-14T06:30:00-03:30", {{2022, 3, 14}, {10, 0}, Qt::UTC}},
        {"14.03.2022 10:00", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const bool parsed = TDateTimeHelper::TryParseISO8601(QString::fromUtf8(c.Text), value);
        EXPECT_EQ(parsed, c.ExpectedUtc.isValid()) << c.Text;
        if (parsed) {
            EXPECT_EQ(value, c.ExpectedUtc) << c.Text;
            EXPECT_EQ(value.timeSpec(), Qt::UTC) << c.Text;
        }
    }
    try {
        TDateTimeHelper::ParseISO8601(QStringLiteral("not a date"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(s(e.Message()), "'not a date' is not a valid date and time");
    }
}

TEST(DateTimeTextTest, LocalIso8601CarriesTheOffsetInForce)
{
    // Pins the local zone for this test only; the destructor restores TZ when the test ends.
    const LocalZone berlin("Europe/Berlin");
    const QDateTime winter({2022, 1, 14}, {10, 0});
    const QDateTime summer({2022, 7, 14}, {10, 0});
    // With UTC not requested, the wall time is written with the offset in force on its own date:
    // +01:00 in January and +02:00 in July.
    EXPECT_EQ(s(TDateTimeHelper::ToISO8601(winter, false)), "2022-01-14T10:00:00.000+01:00");
    EXPECT_EQ(s(TDateTimeHelper::ToISO8601(summer, false)), "2022-07-14T10:00:00.000+02:00");
    QDateTime local;
    // Reading back with the last argument false gives local wall time, which must equal the
    // original wall date and time.
    ASSERT_TRUE(
        TDateTimeHelper::TryParseISO8601(TDateTimeHelper::ToISO8601(summer, false), local, false));
    EXPECT_EQ(local.date(), summer.date());
    EXPECT_EQ(local.time(), summer.time());
    EXPECT_EQ(TDateTimeHelper::ToUTC(summer), QDateTime({2022, 7, 14}, {8, 0}, Qt::UTC));
}

// The sign comes from the whole offset, not from its hour part: -1800 seconds has zero hours but
// must still print "-00:30". Non-whole-hour offsets such as +05:45 keep their minutes.
TEST(DateTimeTextTest, UtcOffsetTakesItsSignFromTheWholeOffset)
{
    struct Case
    {
        int Seconds;
        const char* Expected;
    };
    const Case cases[] = {
        {7200, "+02:00"},  {-12600, "-03:30"}, {0, "+00:00"},
        {-1800, "-00:30"}, {20700, "+05:45"},  {-36000, "-10:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(TTimeZoneHelper::UtcOffsetFormat(QTimeZone(c.Seconds))), c.Expected)
            << c.Seconds;
}

// ---------------------------------------------------------------------------
// Conversions

TEST_F(ValuesGermanLocaleTest, InvariantConverterIgnoresTheUserLocale)
{
    // Asserts first that the German default really applies, so the locale-free results that follow
    // show independence from it rather than a C locale.
    ASSERT_EQ(s(TFormatSettings::Create().FloatToStr(1234.5)), "1234,5");

    EXPECT_EQ(s(TInvariantConvertion::FloatToStr(1234.5)), "1234.5");
    EXPECT_EQ(s(TInvariantConvertion::FloatToStr(1000000)), "1000000");
    EXPECT_EQ(s(TInvariantConvertion::FloatToStr(-0.125)), "-0.125");
    // FloatToStr writes the shortest text that reads back to the same double, which for 0.1 + 0.2
    // shows the binary rounding.
    EXPECT_EQ(s(TInvariantConvertion::FloatToStr(0.1 + 0.2)), "0.30000000000000004");
    // Currency text keeps at most four decimals, rounding 12.34567 to 12.3457 and dropping
    // trailing zeros (12.5).
    EXPECT_EQ(s(TInvariantConvertion::CurrToStr(12.34567)), "12.3457");
    EXPECT_EQ(s(TInvariantConvertion::CurrToStr(12.5)), "12.5");
    EXPECT_EQ(s(TInvariantConvertion::DateToStr({2022, 3, 14})), "2022-03-14");
    EXPECT_EQ(s(TInvariantConvertion::TimeToStr({14, 7, 9})), "14:07:09");
    EXPECT_EQ(s(TInvariantConvertion::DateTimeToStr({{2022, 3, 14}, {14, 7, 9}})),
              "2022-03-14 14:07:09");
    // The invariant pattern result shows no thousands grouping despite the "#,##0" in the pattern.
    EXPECT_EQ(s(TInvariantConvertion::FormatCurr(QStringLiteral("#,##0.00"), 1234.5)), "1234.50");

    EXPECT_EQ(TInvariantConvertion::StrToDate(QStringLiteral("2022-03-14")), QDate(2022, 3, 14));
    EXPECT_EQ(TInvariantConvertion::StrToTime(QStringLiteral("14:07:09")), QTime(14, 7, 9));
    EXPECT_EQ(TInvariantConvertion::StrToDateTime(QStringLiteral("2022-03-14 14:07:09")),
              QDateTime({2022, 3, 14}, {14, 7, 9}));
    EXPECT_DOUBLE_EQ(TInvariantConvertion::StrToCurr(QStringLiteral("19.99")), 19.99);
    EXPECT_DOUBLE_EQ(TInvariantConvertion::StrToFloatDef(QStringLiteral("1234,5"), -1), -1);
}

// The sentinel -42 checks that a failed TryStrToFloat leaves its output as it was. Outer blanks, a
// sign, a bare leading or trailing point and an exponent are accepted. A decimal comma, grouping,
// a second point, a lone point, an exponent without digits, trailing letters, overflow and a
// doubled sign are refused.
TEST_F(ValuesGermanLocaleTest, InvariantConverterReadsNumbers)
{
    struct Case
    {
        const char* Text;
        bool Valid;
        double Value;
    };
    const Case cases[] = {
        {"1234.5", true, 1234.5}, {" -1.5e3 ", true, -1500}, {"+.5", true, 0.5},
        {"5.", true, 5},          {"1E-2", true, 0.01},      {"0", true, 0},
        {"1234,5", false, 0},     {"1,234.5", false, 0},     {"1.2.3", false, 0},
        {"", false, 0},           {".", false, 0},           {"1e", false, 0},
        {"e5", false, 0},         {"12abc", false, 0},       {"1e400", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        double value = -42;
        EXPECT_EQ(TInvariantConvertion::TryStrToFloat(QString::fromUtf8(c.Text), value), c.Valid)
            << c.Text;
        if (c.Valid) {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        } else {
            EXPECT_DOUBLE_EQ(value, -42) << c.Text;
        }
    }
}

TEST_F(ValuesGermanLocaleTest, ConverterFailuresRaiseFormatConverterErrors)
{
    // The shared instance is used through its converter interface so the failures show up as
    // EFormatConverter.
    const TFormatConverter& converter = TInvariantConvertion::Instance();
    struct Case
    {
        std::function<void()> Call;
        const char* Message;
    };
    const Case cases[] = {
        {[&] { converter.StrToDate(QStringLiteral("14.03.2022")); },
         "'14.03.2022' is not a valid date"},
        {[&] { converter.StrToTime(QStringLiteral("9h")); }, "'9h' is not a valid time"},
        {[&] { converter.StrToDateTime(QStringLiteral("x")); }, "'x' is not a valid date and time"},
        {[&] { converter.StrToFloat(QStringLiteral("1234,5")); },
         "'1234,5' is not a valid floating point value"},
        {[&] { converter.StrToCurr(QStringLiteral("$5")); }, "'$5' is not a valid currency value"},
        {[&] { converter.StrToInt(QStringLiteral("12x")); }, "'12x' is not a valid integer value"},
        {[&] { converter.StrToInt64(QStringLiteral("")); }, "'' is not a valid integer value"},
    };
    // ADD_FAILURE rather than FAIL keeps the loop running, so every row is checked even when one
    // does not throw. Each caught exception must carry the quoted text and report its class name.
    for (const Case& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no exception for " << c.Message;
        } catch (const EFormatConverter& e) {
            EXPECT_EQ(s(e.Message()), c.Message);
            EXPECT_EQ(s(e.ClassName()), "EFormatConverter");
        }
    }
    // The static shortcut is only required to throw EConvertError.
    EXPECT_THROW(TInvariantConvertion::StrToFloat(QStringLiteral("x")), EConvertError);
}

// One text is checked against both widths. ValidInt and ValidInt64 differ where the value fits 64
// bits but not 32, for example 2147483648 or the qint64 minimum.
TEST(ConverterTest, ReadsIntegers)
{
    const TFormatConverter& converter = TInvariantConvertion::Instance();
    struct Case
    {
        const char* Text;
        bool ValidInt;
        bool ValidInt64;
        qint64 Value;
    };
    // "$" and "0x" both introduce hexadecimal ("$1F" is 31). A leading blank is accepted but a
    // trailing one is not, and a lone sign or "$" without digits fails.
    const Case cases[] = {
        {"42", true, true, 42},
        {" -7", true, true, -7},
        {"+7", true, true, 7},
        {"$1F", true, true, 31},
        {"0x10", true, true, 16},
        {"2147483647", true, true, 2147483647},
        {"-2147483648", true, true, -2147483648LL},
        {"2147483648", false, true, 2147483648LL},
        {"-9223372036854775808", false, true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, false, 0},
        {"12 ", false, false, 0},
        {"1.0", false, false, 0},
        {"", false, false, 0},
        {"-", false, false, 0},
        {"$", false, false, 0},
    };
    for (const Case& c : cases) {
        int i = 0;
        qint64 i64 = 0;
        EXPECT_EQ(converter.TryStrToInt(QString::fromUtf8(c.Text), i), c.ValidInt) << c.Text;
        EXPECT_EQ(converter.TryStrToInt64(QString::fromUtf8(c.Text), i64), c.ValidInt64) << c.Text;
        if (c.ValidInt) {
            EXPECT_EQ(i, c.Value) << c.Text;
        }
        if (c.ValidInt64) {
            EXPECT_EQ(i64, c.Value) << c.Text;
        }
    }
    EXPECT_EQ(converter.StrToIntDef(QStringLiteral("x"), 9), 9);
    // IntToStr has an overload that takes the full 64-bit value, so -5000000000 is written without
    // truncation.
    EXPECT_EQ(s(converter.IntToStr(qint64(-5000000000))), "-5000000000");
}

// The converter removes the thousands separator before reading, so "1.234.567,5" is 1234567.5,
// while TryStrToFloat on the same settings refuses grouped text.
TEST(ConverterTest, ConverterDropsItsThousandsSeparatorBeforeReading)
{
    TFormatSettings german = TFormatSettings::Invariant();
    german.DecimalSeparator = u',';
    german.ThousandSeparator = u'.';
    const TFormatConverter converter(german);
    EXPECT_DOUBLE_EQ(converter.StrToFloat(QStringLiteral("1.234.567,5")), 1234567.5);
    double value = 0;
    EXPECT_FALSE(german.TryStrToFloat(QStringLiteral("1.234,5"), value));
    EXPECT_EQ(s(converter.FloatToStr(0.5)), "0,5");
}

TEST(ConverterTest, FormatsCurrencyPatterns)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    struct Case
    {
        const char* Format;
        double Value;
        const char* Expected;
    };
    // "#,##0.00" groups with the settings' separator and rounds (999.999 becomes "1.000,00"). A
    // second section formats negatives without a minus sign, and a third is used when the value
    // rounds to zero at the pattern's precision (0.001 gives "nil"). "#" digits are optional
    // ("#.##" on 0.5 gives ",5"), "000" pads, quoted or plain text is kept, and with one section
    // the minus goes before the quoted "$". An empty pattern gives up to four decimals.
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"0.00", -5, "-5,00"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00);'nil'", 0.001, "nil"},
        {"#.##", 0.5, ",5"},
        {"0.0#", 2.5, "2,5"},
        {"000", 7, "007"},
        {"\"$\"0.00", -3, "-$3,00"},
        {"0.00 EUR", 12, "12,00 EUR"},
        {"", 12.34567, "12,3457"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(settings.FormatCurr(QString::fromUtf8(c.Format), c.Value)), c.Expected)
            << c.Format;
}

// ---------------------------------------------------------------------------
// File names and files

TEST(FileNameTest, SplitsAndJoinsNames)
{
    struct Case
    {
        QString Actual;
        const char* Expected;
    };
    // Path keeps its trailing slash and is empty for a bare name. Extension looks only at the last
    // dot of the file name, so a dot in a folder name ("log.d") does not count. ChangeExtension
    // appends when there is no extension, and ChangePath with an empty path leaves just the name.
    // Quoted wraps the text as given ("it's" gets no doubling). Normalize trims, lowercases and
    // adds the dot, giving "." for empty input.
    const Case cases[] = {
        {TFileNameHelper::Append(QString(), QStringLiteral("a.log")), "a.log"},
        {TFileNameHelper::Append(QStringLiteral("/tmp"), QStringLiteral("a.log")), "/tmp/a.log"},
        {TFileNameHelper::Append(QStringLiteral("/tmp/"), QStringLiteral("a.log")), "/tmp/a.log"},
        {TFileNameHelper::Path(QStringLiteral("/var/log/app.log")), "/var/log/"},
        {TFileNameHelper::Path(QStringLiteral("app.log")), ""},
        {TFileNameHelper::Extension(QStringLiteral("/var/log/app.tar.gz")), ".gz"},
        {TFileNameHelper::Extension(QStringLiteral("/var/log.d/app")), ""},
        {TFileNameHelper::ChangeExtension(QStringLiteral("/a/b.txt"), QStringLiteral(".md")),
         "/a/b.md"},
        {TFileNameHelper::ChangeExtension(QStringLiteral("/a.d/b"), QStringLiteral(".md")),
         "/a.d/b.md"},
        {TFileNameHelper::ChangePath(QStringLiteral("/a/b.txt"), QStringLiteral("/c")), "/c/b.txt"},
        {TFileNameHelper::ChangePath(QStringLiteral("/a/b.txt"), QString()), "b.txt"},
        {TFileNameHelper::FileNameWithoutExtension(QStringLiteral("/a/b.tar.gz")), "b.tar"},
        {TFileNameHelper::Quoted(QStringLiteral("it's")), "'it's'"},
        {TFileExtensionHelper::Normalize(QStringLiteral(" TXT ")), ".txt"},
        {TFileExtensionHelper::Normalize(QStringLiteral(".Png")), ".png"},
        {TFileExtensionHelper::Normalize(QString()), "."},
        {TFileExtensionHelper::PatternAll(QStringLiteral(".log")), "*.log"},
        {TFileExtensionHelper::WithoutDot(QStringLiteral(".log")), "log"},
        {TFileExtensionHelper::WithoutDot(QStringLiteral("log")), "log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(c.Actual), c.Expected);
    // Equals trims blanks and ignores case before comparing.
    EXPECT_TRUE(
        TFileNameHelper::Equals(QStringLiteral(" Report.TXT "), QStringLiteral("report.txt")));
    EXPECT_FALSE(
        TFileNameHelper::Equals(QStringLiteral("report.txt"), QStringLiteral("report.txf")));
}

TEST(FileNameTest, ExpandsEnvironmentReferences)
{
    const TestTempDir dir;
    // The test variables are set here so each case can predict the expansion, and they are removed
    // at the end.
    qputenv("QZ_VALUES_DIR", dir.path().toLocal8Bit());
    qunsetenv("QZ_VALUES_MISSING");
    // This variable's value refers to itself, to show that an expanded value is not expanded
    // again.
    qputenv("QZ_VALUES_SELF", "a%QZ_VALUES_SELF%");
    struct Case
    {
        QString Name;
        QString Expected;
    };
    // References to set variables are replaced, and the result is normalised (".." removed) and
    // made absolute against the current folder. An unknown reference stays as written, and
    // scanning goes on after it. An unmatched or doubled "%" is left unchanged.
    const Case cases[] = {
        {QStringLiteral("%QZ_VALUES_DIR%/a/../b.txt"), dir.path() + QStringLiteral("/b.txt")},
        {QStringLiteral("%QZ_VALUES_DIR%/x/%QZ_VALUES_DIR%"),
         dir.path() + QStringLiteral("/x") + dir.path()},
        {QStringLiteral("/m/%QZ_VALUES_MISSING%/y"), QStringLiteral("/m/%QZ_VALUES_MISSING%/y")},
        {QStringLiteral("/m/%QZ_VALUES_MISSING%x%QZ_VALUES_DIR%"),
         QStringLiteral("/m/%QZ_VALUES_MISSING%x") + dir.path()},
        {QStringLiteral("/100%%/%QZ_VALUES_DIR"), QStringLiteral("/100%%/%QZ_VALUES_DIR")},
        {QStringLiteral("/p/%QZ_VALUES_SELF%"), QStringLiteral("/p/a%QZ_VALUES_SELF%")},
        {QStringLiteral("/a/"), QStringLiteral("/a/")},
        {QStringLiteral("rel.txt"), QDir::current().absoluteFilePath(QStringLiteral("rel.txt"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(TFileNameHelper::Expand(c.Name)), s(c.Expected)) << s(c.Name);
    // Removes the variables so they cannot leak into other tests in the same process.
    qunsetenv("QZ_VALUES_DIR");
    qunsetenv("QZ_VALUES_SELF");
}

// Exists is true only for files: a folder reports false, and GetSize gives -1 for both a folder
// and a missing file. PathExists checks the folder part of the name, not the file itself.
TEST(FileNameTest, InspectsRealFiles)
{
    const TestTempDir dir;
    const QString file = dir.write(QStringLiteral("a.txt"), "hello");
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    EXPECT_TRUE(TFileNameHelper::Exists(file));
    EXPECT_FALSE(TFileNameHelper::Exists(missing));
    EXPECT_FALSE(TFileNameHelper::Exists(dir.path()));
    EXPECT_EQ(TFileNameHelper::GetSize(file), 5);
    EXPECT_EQ(TFileNameHelper::GetSize(missing), -1);
    EXPECT_EQ(TFileNameHelper::GetSize(dir.path()), -1);
    EXPECT_TRUE(TFileNameHelper::PathExists(file));
    EXPECT_FALSE(TFileNameHelper::PathExists(dir.filePath(QStringLiteral("no/a.txt"))));

    QDateTime created;
    ASSERT_TRUE(TFileNameHelper::TryGetCreationDate(file, created));
    // A ten-minute tolerance allows for clock and file-system timestamp granularity between
    // writing and reading.
    EXPECT_LT(qAbs(created.secsTo(QDateTime::currentDateTime())), 600);
    EXPECT_FALSE(TFileNameHelper::TryGetCreationDate(missing, created));
    EXPECT_TRUE(TFileNameHelper::CreationDate(missing).isNull());

    const QString nested = dir.filePath(QStringLiteral("x/y/z.txt"));
    EXPECT_FALSE(TFileNameHelper::PathExists(nested));
    // ForcePath creates every missing folder of the name but not the file. A name with no folder
    // part returns false.
    EXPECT_TRUE(TFileNameHelper::ForcePath(nested));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("x/y"))).isDir());
    EXPECT_FALSE(TFileNameHelper::ForcePath(QStringLiteral("plain.txt")));

    EXPECT_TRUE(TFileNameHelper::Delete(file));
    // The second Delete reports false because the file is already gone.
    EXPECT_FALSE(TFileNameHelper::Delete(file));
}

TEST(FileNameTest, UpToDateComparesTheAgeInDays)
{
    const TestTempDir dir;
    const QString file = dir.write(QStringLiteral("old.log"), "x");
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The modification time is moved back 13.5 days, and UpToDate compares the age in fractional
    // days: it is true for limits of 14 and 13.6 and false for 13.4. A missing file is never up to
    // date.
    const QDateTime modified = QDateTime::currentDateTime().addSecs(-qint64(13.5 * 86400));
    ASSERT_TRUE(handle.setFileTime(modified, QFileDevice::FileModificationTime));
    handle.close();
    EXPECT_TRUE(TFileNameHelper::UpToDate(file, 14));
    EXPECT_TRUE(TFileNameHelper::UpToDate(file, 13.6));
    EXPECT_FALSE(TFileNameHelper::UpToDate(file, 13.4));
    EXPECT_FALSE(TFileNameHelper::UpToDate(dir.filePath(QStringLiteral("missing.log")), 14));
}

TEST(FileNameTest, RenamesMovesAndCopiesWithoutLosingFiles)
{
    const TestTempDir dir;
    const QString a = dir.write(QStringLiteral("a.txt"), "A");
    const QString b = dir.write(QStringLiteral("b.txt"), "B");
    const QString c = dir.filePath(QStringLiteral("c.txt"));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));

    // Rename refuses an existing target and leaves both files untouched; to a free name it
    // succeeds.
    EXPECT_FALSE(TFileNameHelper::Rename(a, b));
    EXPECT_EQ(dir.read(QStringLiteral("b.txt")), "B");
    EXPECT_TRUE(TFileNameHelper::Rename(a, c));
    EXPECT_EQ(dir.read(QStringLiteral("c.txt")), "A");

    // Without overwrite, Move onto an existing file throws EInOutError and keeps both files. With
    // overwrite it replaces the target and removes the source, and a missing source throws.
    EXPECT_THROW(TFileNameHelper::Move(c, b, false), EInOutError);
    EXPECT_EQ(dir.read(QStringLiteral("b.txt")), "B");
    EXPECT_EQ(dir.read(QStringLiteral("c.txt")), "A");
    TFileNameHelper::Move(c, b, true);
    EXPECT_EQ(dir.read(QStringLiteral("b.txt")), "A");
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_THROW(TFileNameHelper::Move(missing, c, true), EInOutError);
    // A target that cannot be cleared (a folder) is the system's refusal.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    // A non-empty folder as the target cannot be replaced, which surfaces as EOSError with the
    // source file kept.
    EXPECT_THROW(TFileNameHelper::Move(b, folder, true), EOSError);
    EXPECT_EQ(dir.read(QStringLiteral("b.txt")), "A");

    // Earlier steps renamed a.txt to c.txt and then moved it onto b.txt, so a.txt no longer exists
    // and this copy without overwrite succeeds. After b.txt is rewritten, a second copy without
    // overwrite throws and a.txt keeps its old content.
    TFileNameHelper::Copy(b, a, false);
    EXPECT_EQ(dir.read(QStringLiteral("a.txt")), "A");
    dir.write(QStringLiteral("b.txt"), "B2");
    EXPECT_THROW(TFileNameHelper::Copy(b, a, false), EInOutError);
    EXPECT_EQ(dir.read(QStringLiteral("a.txt")), "A");
    TFileNameHelper::Copy(b, a, true);
    EXPECT_EQ(dir.read(QStringLiteral("a.txt")), "B2");
    EXPECT_EQ(dir.read(QStringLiteral("b.txt")), "B2");

    // A copy that fails leaves the file it would have replaced as it was.
    EXPECT_THROW(TFileNameHelper::Copy(missing, a, true), EInOutError);
    EXPECT_EQ(dir.read(QStringLiteral("a.txt")), "B2");
    // Only a.txt and b.txt remain; the QDir::Files filter leaves out the folder created above.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(PathTest, ApplicationFoldersEndWithASlash)
{
    // Folder getters end with "/", so file names can be appended directly, as the AppFileName
    // check shows.
    EXPECT_TRUE(TQzPath::AppDir().endsWith(u'/'));
    EXPECT_TRUE(TQzPath::TempDir().endsWith(u'/'));
    EXPECT_TRUE(TQzPath::UserDocumentDir().endsWith(u'/'));
    EXPECT_EQ(TQzPath::AppDir() + TQzPath::AppFileNameOnly(), TQzPath::AppFileName());
    // The file name without folder must be the name of this test executable.
    EXPECT_EQ(s(TQzPath::AppFileNameOnly()), "test_common");
}

// ---------------------------------------------------------------------------
// Flags, traces and small helpers

TEST(BitwiseTest, SetsAndTestsFlags)
{
    // Flag functions take masks, and IsFlagSet needs every bit of the mask: 6 has bit 2 but not
    // bit 1, so mask 3 fails, and the mask 0 is always set.
    EXPECT_TRUE(TBitwise::IsFlagSet(6, 2));
    EXPECT_FALSE(TBitwise::IsFlagSet(6, 3));
    EXPECT_TRUE(TBitwise::IsFlagSet(6, 0));
    EXPECT_EQ(TBitwise::SetFlag(4, 3), 7u);
    EXPECT_EQ(TBitwise::UnSetFlag(7, 5), 2u);
    // Bit functions take a bit index from 0 to 31; 32 or -1 raise EAssertionFailed.
    EXPECT_TRUE(TBitwise::IsBitSet(4, 2));
    EXPECT_FALSE(TBitwise::IsBitSet(4, 1));
    EXPECT_EQ(TBitwise::SetBit(0, 31), 0x80000000u);
    EXPECT_EQ(TBitwise::UnSetBit(0xFFFFFFFFu, 0), 0xFFFFFFFEu);
    EXPECT_THROW(TBitwise::SetBit(0, 32), EAssertionFailed);
    EXPECT_THROW(TBitwise::IsBitSet(0, -1), EAssertionFailed);
}

TEST(SmallHelpersTest, TraceLinesBooleansAndLists)
{
    // An empty method name drops the ".method" part of the trace line.
    EXPECT_EQ(s(TObjectHelper::TraceLine(QStringLiteral("TTask"), QStringLiteral("Run"),
                                         QStringLiteral("done"))),
              "TTask.Run: done");
    EXPECT_EQ(
        s(TObjectHelper::TraceLine(QStringLiteral("TTask"), QString(), QStringLiteral("done"))),
        "TTask: done");
    int value = 0;
    EXPECT_TRUE(TObjectHelper::HAssigned(&value));
    EXPECT_FALSE(TObjectHelper::HAssigned<int>(nullptr));

    // By default booleans are written as -1 and 0; the second argument switches to "True" and
    // "False".
    EXPECT_EQ(s(TQzBooleanHelper::ToString(true)), "-1");
    EXPECT_EQ(s(TQzBooleanHelper::ToString(false)), "0");
    EXPECT_EQ(s(TQzBooleanHelper::ToString(true, true)), "True");
    EXPECT_EQ(s(TQzBooleanHelper::HToString(false, false)), "False");
    bool flag = false;
    // Any nonzero number, including 2.5, reads as true, and "true" or "false" are accepted in any
    // case; "yes" is refused, and Parse throws for it.
    for (const char* text : {"-1", "1", "2.5", "true", "TRUE"}) {
        EXPECT_TRUE(TQzBooleanHelper::TryToParse(QString::fromUtf8(text), flag) && flag) << text;
    }
    for (const char* text : {"0", "false", "False"}) {
        EXPECT_TRUE(TQzBooleanHelper::TryToParse(QString::fromUtf8(text), flag) && !flag) << text;
    }
    EXPECT_FALSE(TQzBooleanHelper::TryToParse(QStringLiteral("yes"), flag));
    EXPECT_THROW(TQzBooleanHelper::Parse(QStringLiteral("yes")), EConvertError);

    QList<int> list;
    // Add returns the new index. AddUnique returns the index of an existing equal item instead of
    // adding it again, so the second 5 returns 0.
    EXPECT_EQ(TArrayOfIntegerHelper::Add(list, 5), 0);
    EXPECT_EQ(TArrayOfIntegerHelper::AddUnique(list, 7), 1);
    EXPECT_EQ(TArrayOfIntegerHelper::AddUnique(list, 5), 0);
    EXPECT_EQ(s(TArrayOfIntegerHelper::ToString(list, QStringLiteral(", "))), "5, 7");
}

TEST(SmallHelpersTest, PlacesContentInRectangles)
{
    const QRect box(10, 20, 100, 50);
    struct Case
    {
        QSize Content;
        bool Stretch, Proportional, Center;
        QRect Expected;
    };
    // With Proportional the content is scaled to fit the box: 50x200 in 100x50 scales by 0.25 to
    // 12.5x50, width rounded to 12, and centring gives x = 10 + (100 - 12) / 2 = 54. Content
    // smaller than the box is not enlarged unless Stretch is set, so 20x10 centred gives x = 50, y
    // = 40. Stretch fills the box, and with Proportional the 2:1 content matches the 2:1 box
    // exactly.
    const Case cases[] = {
        {{200, 100}, false, true, false, {10, 20, 100, 50}},
        {{50, 200}, false, true, true, {54, 20, 12, 50}},
        {{400, 100}, false, true, true, {10, 32, 100, 25}},
        {{20, 10}, false, true, true, {50, 40, 20, 10}},
        {{20, 10}, false, false, false, {10, 20, 20, 10}},
        {{20, 10}, true, false, false, {10, 20, 100, 50}},
        {{20, 10}, true, true, false, {10, 20, 100, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRectHelper::AdjustAuto(box, c.Content, c.Stretch, c.Proportional, c.Center),
                  c.Expected);
    // AdjustCenter centres a 10-wide area, and the 100 height is limited to the box's 50.
    EXPECT_EQ(TRectHelper::AdjustCenter(box, 10, 100), QRect(55, 20, 10, 50));
    // HFit shrinks the rectangle to fit and centres it, but does not enlarge a smaller one (20x10
    // stays and is centred).
    EXPECT_EQ(TRectFHelper::HFit(QRectF(0, 0, 200, 100), QRectF(0, 0, 100, 100)),
              QRectF(0, 25, 100, 50));
    EXPECT_EQ(TRectFHelper::HFit(QRectF(0, 0, 20, 10), QRectF(0, 0, 100, 100)),
              QRectF(40, 45, 20, 10));
    // ToString writes left, top, right and bottom with two decimals, so (1,2,3,4) ends at 1+3 = 4
    // and 2+4 = 6.
    EXPECT_EQ(s(TRectFHelper::ToString(QRectF(1, 2, 3, 4))), "[1.00,2.00,4.00,6.00]");
    EXPECT_EQ(s(TSizeFHelper::ToStringRound(QSizeF(10.6, 3.2))), "11x3");
    EXPECT_EQ(s(TPointHelper::ToString(QPoint(3, -4))), "3:-4");
}

// Under the German default the user locale name is the tag "de-DE". TPointFHelper writes with the
// German decimal comma, unlike the full stops from TRectFHelper::ToString above.
TEST_F(ValuesGermanLocaleTest, LocaleNamesAreTags)
{
    EXPECT_EQ(s(UserLocaleName()), "de-DE");
    EXPECT_EQ(s(TLanguagesHelper::GetLocaleNameFromLocaleID(
                  QLocale(QLocale::English, QLocale::UnitedStates))),
              "en-US");
    EXPECT_EQ(s(TPointFHelper::ToString(QPointF(1.5, 2))), "1,5:2");
}
