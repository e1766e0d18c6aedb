/*
 * Tests the string helper's formatting, parsing, trimming, comparing, searching, splitting,
 * escaping, replacing and case mapping against fixed expected texts. The format cases live in one
 * shared table, so the same expectations run once under the default locale and once inside
 * TGermanLocale, showing that the output takes no separators from Qt's default locale or from the
 * C library's numeric locale. Error cases check both that EConvertError is raised and, where
 * given, its exact message. Positions passed to and returned by the search, substring and edit
 * helpers are zero-based throughout.
 */
#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

using S = TQzStringHelper;

namespace {

// Switches Qt's default locale and the C library's numeric locale to German
// for one scope, so that a locale leak would show as a decimal comma.
class TGermanLocale
{
public:
    // Saves Qt's current default locale and the C numeric locale name before changing them, so the
    // destructor can restore both when the scope ends.
    TGermanLocale()
        : FOldLocale(QLocale())
        , FOldNumeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Tries the UTF-8 name first and then the plain name; if neither exists on the system, the
        // C locale stays as it was and only Qt's default becomes German.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            std::setlocale(LC_NUMERIC, "de_DE");
    }
    ~TGermanLocale()
    {
        QLocale::setDefault(FOldLocale);
        std::setlocale(LC_NUMERIC, FOldNumeric.c_str());
    }

private:
    QLocale FOldLocale;
    // A copy of the name, because the pointer that setlocale returns may be overwritten by later
    // setlocale calls.
    std::string FOldNumeric;
};

// One format check: the pattern, the arguments in order, and the exact text expected.
struct TFormatCase
{
    const char* Pattern;
    QVariantList Args;
    QString Expected;
};

// Built once as a function-local static and shared by both format tests. Integer rules it pins:
// the width of the unsigned or hex result follows the argument's type, so -1 is 4294967295 as an
// int and 18446744073709551615 as a qint64. Hex digits are uppercase. A precision on %d or %x pads
// with zeros after the sign ("%.3d" of -5 gives -005). "*" takes a width or precision from the
// next argument.
const std::vector<TFormatCase>& FormatCases()
{
    // Float rules: %f defaults to 2 decimals and rounds halves away from zero (2.5 gives 3, -2.5
    // gives -3), yet 1.005 gives 1.00 because the stored double lies just below it. %m prefixes
    // U+00A4 and puts negatives in parentheses. %e gives 15 significant digits and three exponent
    // digits, and %g switches to exponent form at 1E-5 and 1E20. "%0:" picks an argument by index,
    // and the next unindexed specifier continues after it, so "%d %d %0:d %d" gives 10 20 10 20.
    // Arguments left unused are ignored.
    static const std::vector<TFormatCase> cases = {
        {"%s", {"abc"}, "abc"},
        {"[%5s|%-5s]", {"ab", "cd"}, "[   ab|cd   ]"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%s", {QChar(u'x')}, "x"},
        {"%s", {QByteArray("\xC3\xA9")}, QStringLiteral("\u00E9")},
        {"%d", {42}, "42"},
        {"%d", {-42}, "-42"},
        {"%d", {qint64(9000000000)}, "9000000000"},
        {"%.2d:%.2d", {2, 30}, "02:30"},
        {"%.3d", {-5}, "-005"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%u", {-1}, "4294967295"},
        {"%u", {qint64(-1)}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%s@%8x)", {"obj", 0xABC}, "obj@     ABC)"},
        {"%f", {1234.5}, "1234.50"},
        {"%f", {-0.5}, "-0.50"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.1f", {0.25}, "0.3"},
        {"%.2f", {1.005}, "1.00"},
        {"%.3f", {0.0}, "0.000"},
        {"[%f,%f,%f,%f]", {0.0, 1.5, 10.25, 100.0}, "[0.00,1.50,10.25,100.00]"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {999.5}, "1,000"},
        {"%m", {1234.5}, QStringLiteral("\u00A41,234.50")},
        {"%m", {-1234.5}, QStringLiteral("(\u00A41,234.50)")},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%g", {1234.5}, "1234.5"},
        {"%g", {0.1}, "0.1"},
        {"%g", {100.0}, "100"},
        {"%g", {0.0001}, "0.0001"},
        {"%g", {0.00001}, "1E-5"},
        {"%g", {1e20}, "1E20"},
        {"%.3g", {1234.5}, "1.23E3"},
        {"%0:s-%1:s-%0:s", {"a", "b"}, "a-b-a"},
        {"Class %0:s does not support interface %1:s",
         {"TFoo", "IBar"},
         "Class TFoo does not support interface IBar"},
        {"%d %d %0:d %d", {10, 20}, "10 20 10 20"},
        {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        {"%.*f", {1, 2.25}, "2.3"},
        {"100%%", {}, "100%"},
        {"%S %D %X", {"s", 1, 10}, "s 1 A"},
        {"no specifiers", {1}, "no specifiers"},
    };
    return cases;
}

} // namespace

TEST(StringHelperTest, FormatFollowsTheRunTimeLibrary)
{
    for (const TFormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_EQ(S::HFormat(c.Pattern, c.Args), c.Expected);
    }
}

// Same table under German settings: any decimal comma in the output would mean a locale leaked in.
TEST(StringHelperTest, FormatIsTheSameUnderAGermanLocale)
{
    TGermanLocale german;
    for (const TFormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_EQ(S::HFormat(c.Pattern, c.Args), c.Expected);
    }
    EXPECT_EQ(S::Parse(1.5), "1.5");
    EXPECT_DOUBLE_EQ(S::ToDouble("1.5"), 1.5);
    EXPECT_THROW(S::ToDouble("1,5"), EConvertError);
}

TEST(StringHelperTest, FormatSingleValueOverloads)
{
    // Single-value overloads take one argument directly instead of a QVariantList.
    EXPECT_EQ(S::HFormat("STARTING [%s] ", QStringLiteral("app")), "STARTING [app] ");
    EXPECT_EQ(S::HFormat("Throttle points: <B>%d</B>", 250), "Throttle points: <B>250</B>");
    EXPECT_EQ(S::HFormat("%d", qint64(1) << 40), "1099511627776");
    EXPECT_EQ(S::HFormat("%f", 2.0), "2.00");
    EXPECT_EQ(S::Format("%s=%s", {"k", "v"}), "k=v");

    // Separators change only through explicit settings: Invariant with swapped separators turns
    // 1234.5 into 1.234,50.
    TFormatSettings comma = TFormatSettings::Invariant();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    EXPECT_EQ(S::HFormat("%n", {1234.5}, comma), "1.234,50");
}

TEST(StringHelperTest, FormatRaisesForMissingOrWrongArguments)
{
    struct TCase
    {
        const char* Pattern;
        QVariantList Args;
    };
    // Each pattern fails: an argument of the wrong type for its specifier (text, float, int, bool,
    // or a null variant), no argument left, an index past the argument list, an unknown type
    // letter, a lone trailing '%', a width with no type, or a '*' whose argument is not an
    // integer.
    const std::vector<TCase> cases = {
        {"%d", {"abc"}}, {"%d", {1.5}}, {"%s", {42}},      {"%s", {true}},       {"%f", {42}},
        {"%x", {2.0}},   {"%p", {"x"}}, {"%d", {}},        {"%1:s", {"a"}},      {"%k", {1}},
        {"abc%", {}},    {"%5", {1}},   {"%*d", {"w", 1}}, {"%s", {QVariant()}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_THROW(S::HFormat(c.Pattern, c.Args), EConvertError);
    }

    // A type mismatch reports the whole pattern in its message.
    try {
        S::HFormat("Value: %d", QVariantList {"x"});
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format 'Value: %d' invalid or incompatible with argument");
    }
    // Running out of arguments gives a different message, also quoting the pattern.
    try {
        S::HFormat("%s and %s", QVariantList {"x"});
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "No argument for format '%s and %s'");
    }
}

TEST(StringHelperTest, PointerFormatsAsHexadecimalAddress)
{
    int value = 0;
    void* pointer = &value;
    const QString text = S::HFormat("%p", {QVariant::fromValue(pointer)});
    // The address is zero-padded to two hex digits per pointer byte, so its length is fixed by the
    // pointer size, and reading it back in base 16 restores the address.
    EXPECT_EQ(text.size(), int(2 * sizeof(void*)));
    EXPECT_EQ(text.toULongLong(nullptr, 16), quintptr(pointer));
}

TEST(StringHelperTest, ParsesNumbersWithTheRunTimeLibraryRules)
{
    struct TIntCase
    {
        const char* Text;
        qint64 Value;
    };
    // Leading blanks and a '+' sign are accepted; both '$' and '0x' mark hex, and a sign may come
    // before '$'. The last two cases are the exact 32-bit limits.
    for (const TIntCase& c : std::vector<TIntCase> {{"42", 42},
                                                    {"  42", 42},
                                                    {"-42", -42},
                                                    {"+7", 7},
                                                    {"$FF", 255},
                                                    {"0x1f", 31},
                                                    {"-$10", -16},
                                                    {"2147483647", 2147483647},
                                                    {"-2147483648", -2147483648LL}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(S::ToInteger(c.Text), c.Value);
        EXPECT_EQ(S::ToInt64(c.Text), c.Value);
    }
    EXPECT_EQ(S::ToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(S::ToInt64("-9223372036854775808"), std::numeric_limits<qint64>::min());

    // Each is rejected: empty or blank text, a trailing blank, a stray letter, a decimal point, a
    // sign or '$' with no digits, and values one step past the 32-bit range.
    for (const char* bad : {"", " ", "42 ", "4a", "1.0", "-", "$", "2147483648", "-2147483649"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(S::ToInteger(bad), EConvertError);
        // The Def variant returns the given default instead of throwing.
        EXPECT_EQ(S::ToIntegerDef(bad, -1), -1);
    }
    // One past the qint64 maximum must throw rather than wrap.
    EXPECT_THROW(S::ToInt64("9223372036854775808"), EConvertError);
    // The EXPECT_THROW above already shows that this throws; here only the message text is
    // checked.
    try {
        S::ToInteger("4a");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'4a' is not a valid integer value");
    }

    struct TFloatCase
    {
        const char* Text;
        double Value;
    };
    // Unlike integers, floats may carry blanks on both sides, and a dot may stand first or last.
    // Underflow (1e-400) gives 0, while overflow (1e999 below) is an error.
    for (const TFloatCase& c : std::vector<TFloatCase> {{"1.5", 1.5},
                                                        {" -2.5e3 ", -2500},
                                                        {".5", 0.5},
                                                        {"5.", 5},
                                                        {"+1E2", 100},
                                                        {"1e-400", 0}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(S::ToDouble(c.Text), c.Value);
    }
    for (const char* bad : {"", ".", "1,5", "abc", "1e", "1e+", "1e999", "1.5x", "1 000"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(S::ToDouble(bad), EConvertError);
    }
    try {
        S::ToExtended("1,5");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
    }
    // ToSingle rejects 1e39, which fits a double but exceeds the float range.
    EXPECT_FLOAT_EQ(S::ToSingle("0.25"), 0.25f);
    EXPECT_THROW(S::ToSingle("1e39"), EConvertError);
}

TEST(StringHelperTest, ParsesBooleansAndWritesValues)
{
    // Words are matched without regard to case, and any nonzero number counts as true, including
    // -1 and 2.5.
    EXPECT_TRUE(S::ToBoolean("True"));
    EXPECT_TRUE(S::ToBoolean("true"));
    EXPECT_FALSE(S::ToBoolean("FALSE"));
    EXPECT_TRUE(S::ToBoolean("-1"));
    EXPECT_TRUE(S::ToBoolean("2.5"));
    EXPECT_FALSE(S::ToBoolean("0"));
    try {
        S::ToBoolean("yes");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'yes' is not a valid boolean value");
    }

    // True is written as "-1", which ToBoolean above reads back as true.
    EXPECT_EQ(S::Parse(true), "-1");
    EXPECT_EQ(S::Parse(false), "0");
    EXPECT_EQ(S::Parse(-12), "-12");
    EXPECT_EQ(S::Parse(qint64(1) << 40), "1099511627776");
    EXPECT_EQ(S::Parse(0.1), "0.1");
    // Join writes each variant with the same rules as Parse: a bool becomes -1 and a QChar becomes
    // its character.
    EXPECT_EQ(S::Join(",", QVariantList {1, "a", 2.5, true, QChar(u'z')}), "1,a,2.5,-1,z");
}

TEST(StringHelperTest, FloatsAreWrittenAsTheShortestExactDecimalEverywhere)
{
    // Floats are written as the shortest decimal that reads back exactly, never in exponent form:
    // 1e20 becomes 21 digits, -0 becomes "0", and NaN and infinity get fixed words. The three
    // writers checked below must agree on every case.
    const struct
    {
        double Value;
        const char* Text;
    } cases[] = {
        {1000000, "1000000"},
        {1e20, "100000000000000000000"},
        {-1.5e-7, "-0.00000015"},
        {0.1 + 0.2, "0.30000000000000004"},
        {12.5, "12.5"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(QzFloatToStr(c.Value), c.Text);
        EXPECT_EQ(TQzStringHelper::Parse(c.Value), c.Text);
        EXPECT_EQ(TInvariantConvertion::FloatToStr(c.Value), c.Text);
    }
    // The optional argument replaces only the decimal separator.
    EXPECT_EQ(QzFloatToStr(-1.5e-7, u','), "-0,00000015");
}

TEST(StringHelperTest, TrimRemovesOnlyCodeUnitsUpToBlank)
{
    struct TCase
    {
        QString Text;
        QString Trimmed;
        QString Left;
        QString Right;
    };
    // U+00A0 and U+3000 are above U+0020, so they are not trimmed, even though they are blanks;
    // only code units up to and including U+0020 are removed, which takes NUL and 0x1F as well.
    const QString nbsp = QStringLiteral("\u00A0x\u00A0");
    const std::vector<TCase> cases = {
        {nbsp, nbsp, nbsp, nbsp},
        {QStringLiteral("\u3000x"), QStringLiteral("\u3000x"), QStringLiteral("\u3000x"),
         QStringLiteral("\u3000x")},
        {"\t x \r\n", "x", "x \r\n", "\t x"},
        {"   ", "", "", ""},
        {QString(QChar(0)) + "a" + QChar(0x1F), "a", QStringLiteral("a\x1F"),
         QString(QChar(0)) + "a"},
        {"", "", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(S::Trim(c.Text), c.Trimmed);
        EXPECT_EQ(S::TrimLeft(c.Text), c.Left);
        EXPECT_EQ(S::TrimRight(c.Text), c.Right);
        EXPECT_EQ(S::IsEmptyWT(c.Text), c.Trimmed.isEmpty());
        EXPECT_EQ(S::IsNullOrWhiteSpace(c.Text), c.Trimmed.isEmpty());
    }

    const QString untouched = QStringLiteral("no blanks");
    // Text with nothing to trim comes back sharing the same data, without a copy.
    EXPECT_EQ(S::Trim(untouched).constData(), untouched.constData()); // no copy

    // The character overloads trim only the given characters, and a text made wholly of them
    // becomes empty.
    EXPECT_EQ(S::Trim("xxaxx", QChar(u'x')), "a");
    EXPECT_EQ(S::Trim("xxx", QChar(u'x')), "");
    EXPECT_EQ(S::Trim("-+a+-", TCharArray {u'-', u'+'}), "a");
    EXPECT_EQ(S::TrimLeft("-+a+-", TCharArray {u'-', u'+'}), "a+-");
    EXPECT_EQ(S::TrimRight("-+a+-", TCharArray {u'-', u'+'}), "-+a");
}

TEST(StringHelperTest, ComparesOrdinallyOrByCulture)
{
    // Equals compares case-sensitively; HSameTo ignores case, and HEquals with false as its third
    // argument does not.
    EXPECT_FALSE(S::Equals("abc", "ABC"));
    EXPECT_TRUE(S::Equals("abc", "abc"));
    EXPECT_TRUE(S::HSameTo("abc", "ABC"));
    EXPECT_FALSE(S::HEquals("abc", "ABC", false));
    // The third argument of HInArray chooses a case-insensitive match; an empty array never
    // matches.
    EXPECT_TRUE(S::HInArray("B", {"a", "b"}, true));
    EXPECT_FALSE(S::HInArray("B", {"a", "b"}, false));
    EXPECT_FALSE(S::HInArray("B", {}, true));

    // CompareText folds case for a to z but not for é and É.
    EXPECT_NE(S::CompareText(QStringLiteral("\u00E9"), QStringLiteral("\u00C9")), 0);
    EXPECT_EQ(S::CompareText("abc", "ABC"), 0);
    EXPECT_LT(S::CompareText("abc", "ABD"), 0);
    EXPECT_GT(S::CompareText("abcd", "ABC"), 0);
    EXPECT_LT(S::CompareOrdinal("ABC", "abc"), 0);
    // Compares 3 code units, from position 1 of the first text and position 0 of the second: "abc"
    // against "abc".
    EXPECT_EQ(S::CompareOrdinal("xabc", 1, "abcx", 0, 3), 0);
    EXPECT_GT(S::CompareTo("b", "a"), 0);

    // Under German settings, Compare follows the default locale's collation, while CompareOrdinal
    // compares code units.
    TGermanLocale german;
    const QString aUmlaut = QStringLiteral("\u00E4");
    EXPECT_LT(S::Compare(aUmlaut, "b"), 0); // culture: ä sorts with a
    EXPECT_GT(S::CompareOrdinal(aUmlaut, "b"), 0); // ordinal: U+00E4 > 'b'
    EXPECT_EQ(S::Compare("Abc", "aBC", true), 0);
    EXPECT_NE(S::Compare("Abc", "aBC", false), 0);
    EXPECT_EQ(S::Compare("xAbc", 1, "ABCy", 0, 3, true), 0);
    // Passing the C locale explicitly gives code-unit order even with German as the default.
    EXPECT_GT(S::Compare(aUmlaut, "b", QLocale::c()), 0); // the C locale is ordinal
}

TEST(StringHelperTest, SearchesWithZeroBasedPositions)
{
    EXPECT_EQ(S::IndexOf("abc", QChar(u'b')), 1);
    EXPECT_EQ(S::IndexOf("xyz", QChar(u'b')), -1);
    // The search starts at position 2 and finds the second "bc".
    EXPECT_EQ(S::IndexOf("abcabc", "bc", 2), 4);
    // The count of 3 limits the search to positions 2 to 4; the "bc" at 4 would end at 5, outside
    // that range, so nothing is found.
    EXPECT_EQ(S::IndexOf("abcabc", "bc", 2, 3), -1);
    EXPECT_EQ(S::IndexOf("abcabc", QChar(u'a'), 1, 3), 3);
    EXPECT_EQ(S::LastIndexOf("abcabc", QChar(u'a')), 3);
    EXPECT_EQ(S::LastIndexOf("abcabc", "bc"), 4);
    EXPECT_EQ(S::LastIndexOf("abcabc", "bc", 4), 1); // must end at or before 4
    // Searches backwards from position 5 over 2 code units (positions 4 and 5), which exactly hold
    // the last "bc"; a count of 1 is too short for it.
    EXPECT_EQ(S::LastIndexOf("abcabc", "bc", 5, 2), 4);
    EXPECT_EQ(S::LastIndexOf("abcabc", "bc", 5, 1), -1);
    EXPECT_EQ(S::LastIndexOf("abcabc", QChar(u'a'), 2), 0);
    EXPECT_EQ(S::IndexOfAny("a,b;c", {u';', u','}), 1);
    EXPECT_EQ(S::IndexOfAny("a,b;c", {u';', u','}, 2), 3);
    EXPECT_EQ(S::LastIndexOfAny("a,b;c", {u';', u','}), 3);
    EXPECT_EQ(S::LastIndexOfAny("a,b;c", {u';', u','}, 2), 1);
    // The last '/' or '.' in "/tmp/a.log" is the dot at position 6.
    EXPECT_EQ(S::LastDelimiter("/tmp/a.log", "/."), 6);
    EXPECT_TRUE(S::IsDelimiter("a/b", "/", 1));
    // A position beyond the text gives false instead of an error.
    EXPECT_FALSE(S::IsDelimiter("a/b", "/", 5));
    EXPECT_TRUE(S::Contains("abc", "bc"));
    EXPECT_EQ(S::CountChar("a.b.c", QChar(u'.')), 2);
    // An empty prefix always matches; true as the third argument ignores case.
    EXPECT_TRUE(S::StartsWith("abc", ""));
    EXPECT_TRUE(S::StartsWith("abc", "AB", true));
    EXPECT_FALSE(S::StartsWith("abc", "AB"));
    EXPECT_TRUE(S::EndsWith("abc", "BC", true));
    // EndsText takes the suffix first and the text second.
    EXPECT_TRUE(S::EndsText("BC", "abc"));
}

TEST(StringHelperTest, CutsJoinsAndTruncates)
{
    // HConcat skips empty parts, so no separator hangs at either end or doubles in the middle.
    EXPECT_EQ(S::HConcat("a", ", ", ""), "a");
    EXPECT_EQ(S::HConcat("", ", ", "b"), "b");
    EXPECT_EQ(S::HConcat("a", ", ", "b"), "a, b");
    EXPECT_EQ(S::HConcat(", ", QStringList {"a", "", "b"}), "a, b");
    EXPECT_EQ(S::HConcat(", ", QStringList {}), "");
    EXPECT_EQ(S::HAppendLine("", "x"), "x");
    // Lines are joined with CRLF, and an empty line adds nothing.
    EXPECT_EQ(S::HAppendLine("a", "x"), "a\r\nx");
    EXPECT_EQ(S::HAppendLine("a", ""), "a");
    EXPECT_EQ(S::HIfEmpty("", "d"), "d");
    EXPECT_EQ(S::HIfEmpty("v", "d"), "v");

    struct TTruncateCase
    {
        QString Text;
        int MaxLength;
        QString Expected;
    };
    // Longer text keeps MaxLength minus the ellipsis length, then the ellipsis: 5 gives "ab...",
    // and 3 gives just "...". When MaxLength is below the ellipsis length, the text is simply cut:
    // 2 gives "ab". Text that already fits is returned unchanged.
    for (const TTruncateCase& c : std::vector<TTruncateCase> {{"abcdefgh", 5, "ab..."},
                                                              {"abcdefgh", 3, "..."},
                                                              {"abcdefgh", 2, "ab"},
                                                              {"abc", 5, "abc"},
                                                              {"abcde", 5, "abcde"}}) {
        SCOPED_TRACE(c.MaxLength);
        EXPECT_EQ(S::HTruncate(c.Text, c.MaxLength, "..."), c.Expected);
    }

    QString text = "key=value=x";
    // Returns the part before the first delimiter and removes that part and the delimiter from the
    // text passed in.
    EXPECT_EQ(S::HExtractToDelimiter(text, "="), "key");
    EXPECT_EQ(text, "value=x");
    text = "novalue";
    // With no delimiter the result is empty, and the text is left whole.
    EXPECT_EQ(S::HExtractToDelimiter(text, "="), "");
    EXPECT_EQ(text, "novalue");

    // A count of zero or below gives an empty string.
    EXPECT_EQ(S::HRepeat("ab", 3), "ababab");
    EXPECT_EQ(S::HRepeat("ab", 0), "");
    EXPECT_EQ(S::HRepeat("ab", -1), "");

    // The Exclude helpers remove one matching prefix or suffix, and the Include helpers add one
    // only when it is absent; a true third argument ignores case.
    EXPECT_EQ(S::HExcludeLeading("/a", QChar(u'/')), "a");
    EXPECT_EQ(S::HExcludeLeading("a", QChar(u'/')), "a");
    EXPECT_EQ(S::HExcludeLeading("HTTP://x", "http://", true), "x");
    EXPECT_EQ(S::HExcludeLeading("HTTP://x", "http://", false), "HTTP://x");
    EXPECT_EQ(S::HIncludeLeading("x", ".", false), ".x");
    EXPECT_EQ(S::HIncludeLeading(".x", ".", false), ".x");
    EXPECT_EQ(S::HExcludeTrailing("a/", QChar(u'/')), "a");
    EXPECT_EQ(S::HExcludeTrailing("a.LOG", ".log", true), "a");
    EXPECT_EQ(S::HIncludeTrailing("/tmp", "/", false), "/tmp/");
    EXPECT_EQ(S::HIncludeTrailing("/tmp/", "/", false), "/tmp/");
}

TEST(StringHelperTest, SplitsAndJoins)
{
    struct TCase
    {
        const char* Name;
        QStringList Parts;
        QStringList Expected;
    };
    const TCharArray comma {u','};
    // Each case is computed here and compared in the loop below. The count argument caps the
    // number of parts returned, and with ExcludeEmpty only non-empty parts count. ExcludeLastEmpty
    // drops only a trailing empty part. Empty text gives no parts at all, not one empty part.
    const std::vector<TCase> cases = {
        {"keep empty", S::Split("a,b,,c,", comma), {"a", "b", "", "c", ""}},
        {"drop empty",
         S::Split("a,b,,c,", comma, TStringSplitOptions::ExcludeEmpty),
         {"a", "b", "c"}},
        {"drop last empty",
         S::Split("a,b,,c,", comma, TStringSplitOptions::ExcludeLastEmpty),
         {"a", "b", "", "c"}},
        {"count", S::Split("a,b,c", comma, 2), {"a", "b"}},
        {"count of non-empty",
         S::Split(",a,,b,c", comma, 2, TStringSplitOptions::ExcludeEmpty),
         {"a", "b"}},
        {"several characters", S::Split("a,b;c", TCharArray {u',', u';'}), {"a", "b", "c"}},
        {"strings", S::Split("a--b==c", QStringList {"==", "--"}), {"a", "b", "c"}},
        {"empty text", S::Split("", comma), {}},
        {"no separator", S::Split("abc", comma), {"abc"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Parts, c.Expected);
    }
    EXPECT_EQ(S::Join(", ", QStringList {"a", "b", "c"}), "a, b, c");
    // Joins 2 items starting at position 1.
    EXPECT_EQ(S::Join(", ", QStringList {"a", "b", "c"}, 1, 2), "b, c");
}

TEST(StringHelperTest, EscapeSequencesRoundTrip)
{
    const TSysCharSet percentUnderscore {u'%', u'_'};
    // The backslash itself is always escaped, along with each character in the given set.
    EXPECT_EQ(S::HToEscapeSequence("50%_a\\b", percentUnderscore), "50\\%\\_a\\\\b");
    // Known control characters get a letter escape; others become \x and two uppercase hex digits,
    // as the next two lines show.
    EXPECT_EQ(S::HToEscapeSequence("\t"), "\\t");
    EXPECT_EQ(S::HToEscapeSequence(QString(QChar(31))), "\\x1F");
    EXPECT_EQ(S::HToEscapeSequence(QString(QChar(1))), "\\x01");
    // Characters outside the set are left as they are, including non-ASCII ones.
    EXPECT_EQ(S::HToEscapeSequence(QStringLiteral("\u0101%"), percentUnderscore),
              QStringLiteral("\u0101\\%"));

    struct TCase
    {
        QString Escaped;
        QString Plain;
    };
    const std::vector<TCase> cases = {
        {"\\x41\\u0042\\q\\", "ABq"},
        {"\\a\\B\\e\\F\\n\\R\\t\\v\\\\", QString::fromLatin1("\a\b\x1B\f\n\r\t\v\\")},
        {"\\u41zz", "Azz"},
        {"\\xZ12", "12"},
        {"\\x", ""},
        {"\\0x41", "A"},
        {"\\0y", QString(QChar(0)) + "y"},
        {"\\U00e9", QStringLiteral("\u00E9")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Escaped.toStdString());
        EXPECT_EQ(S::HFromEscapeSequence(c.Escaped), c.Plain);
    }

    QString allControls;
    for (ushort code = 0; code < 32; ++code)
        allControls += QChar(code);
    allControls += "\\%_x";
    // Every code from 0 to 31, plus a backslash and the set's characters, must survive escaping
    // and unescaping unchanged.
    EXPECT_EQ(S::HFromEscapeSequence(S::HToEscapeSequence(allControls, percentUnderscore)),
              allControls);

    // Every leading U+FEFF is removed, but one after other text stays.
    EXPECT_EQ(S::HRemoveBOM(QStringLiteral("\uFEFF\uFEFFa")), "a");
    EXPECT_EQ(S::HRemoveBOM(QStringLiteral("a\uFEFF")), QStringLiteral("a\uFEFF"));
}

TEST(StringHelperTest, ReplacesAndEndsEvenWhenTheNewValueHoldsTheOld)
{
    // Repeats until no match remains: 9 "a"s shrink to a single "a".
    EXPECT_EQ(S::ReplaceRecursive("aaaa", "aa", "a"), "a");
    EXPECT_EQ(S::ReplaceRecursive("aaaaaaaaa", "aa", "a"), "a");
    // Would never end if repeated: one pass instead.
    EXPECT_EQ(S::ReplaceRecursive("ab ab", "b", "bb"), "abb abb");
    EXPECT_EQ(S::ReplaceRecursive("a", "a", "a"), "a");
    // An empty search string leaves the text unchanged instead of looping.
    EXPECT_EQ(S::ReplaceRecursive("abc", "", "x"), "abc");
    // Trims the ends and collapses each run of spaces to one.
    EXPECT_EQ(S::DeleteDuplicateSpaces("  a    b  "), "a b");

    // Replace with no flags given replaces every match, case-sensitively, so the uppercase X
    // stays.
    EXPECT_EQ(S::Replace("a.b.c", QChar(u'.'), QChar(u'/')), "a/b/c");
    EXPECT_EQ(S::Replace("aXbx", "x", "-"), "aXb-");
    EXPECT_EQ(S::Replace("aXbx", "x", "-", TReplaceFlags(rfReplaceAll | rfIgnoreCase)), "a-b-");
    // An explicit flag set without rfReplaceAll replaces only the first match, whether or not
    // rfIgnoreCase is in it.
    EXPECT_EQ(S::Replace("aXbx", "x", "-", TReplaceFlags(rfIgnoreCase)), "a-bx");
    EXPECT_EQ(S::Replace("axbx", "x", "-", TReplaceFlags()), "a-bx");
    EXPECT_EQ(S::Replace("abc", "", "-"), "abc");
    // Tags are the name in square brackets, matched without regard to case.
    EXPECT_EQ(S::HReplaceTag("Hello [NAME], [name]!", "Name", "Bob"), "Hello Bob, Bob!");
}

TEST(StringHelperTest, EditsQuotesAndPads)
{
    // Padding never cuts: text longer than the width is returned whole.
    EXPECT_EQ(S::PadLeft("42", 5, u'0'), "00042");
    EXPECT_EQ(S::PadLeft("123456", 5, u'0'), "123456");
    EXPECT_EQ(S::PadRight("42", 4), "42  ");
    // An embedded quote is doubled, and the text is wrapped in the chosen quote character.
    EXPECT_EQ(S::QuotedString("it's"), "'it''s'");
    EXPECT_EQ(S::QuotedString("say \"hi\"", u'"'), "\"say \"\"hi\"\"\"");
    // Unquoting strips the outer quotes and halves the doubled ones; text without quotes is
    // returned as is.
    EXPECT_EQ(S::DeQuotedString("'it''s'"), "it's");
    EXPECT_EQ(S::DeQuotedString("\"a\"\"b\"", u'"'), "a\"b");
    EXPECT_EQ(S::DeQuotedString("plain"), "plain");
    EXPECT_EQ(S::Insert("ac", 1, "b"), "abc");
    // Without a count, Remove cuts from the position to the end; with one, it cuts that many code
    // units.
    EXPECT_EQ(S::Remove("abcdef", 2), "ab");
    EXPECT_EQ(S::Remove("abcdef", 2, 2), "abef");
    EXPECT_EQ(S::Substring("abcdef", 2), "cdef");
    EXPECT_EQ(S::Substring("abcdef", 2, 3), "cde");
    // Only the first character is capitalized, non-ASCII letters included; the rest are left as
    // they are.
    EXPECT_EQ(S::HToCapital(QStringLiteral("\u00E9t\u00E9")), QStringLiteral("\u00C9t\u00E9"));
    EXPECT_EQ(S::HToCapital(""), "");
    EXPECT_EQ(S::Create(u'-', 3), "---");
    EXPECT_EQ(S::Create(TCharArray {u'a', u'b', u'c'}, 1, 2), "bc");
    EXPECT_EQ(S::ToCharArray("abc", 1, 2), (TCharArray {u'b', u'c'}));
    TCharArray buffer(2, u'.');
    // Copies "yz" to position 1 of a 2-element buffer, which ends up holding 3 elements.
    S::CopyTo("xyz", 1, buffer, 1, 2);
    EXPECT_EQ(buffer, (TCharArray {u'.', u'y', u'z'}));
    EXPECT_EQ(S::GetChars("abc", 2), QChar(u'c'));
    EXPECT_EQ(S::Length("abc"), 3);
    // Equal content gives an equal hash, however the string was built.
    EXPECT_EQ(S::GetHashCode("abc"), S::GetHashCode(QString("ab") + "c"));
}

TEST(StringHelperTest, MapsCase)
{
    const QString mixed = QStringLiteral("\u00C4bC");
    EXPECT_EQ(S::LowerCase(mixed), QStringLiteral("\u00C4bc")); // a to z only
    // With loUserLocale, Ä is lowered too.
    EXPECT_EQ(S::LowerCase(mixed, TLocaleOptions::loUserLocale), QStringLiteral("\u00E4bc"));
    // UpperCase also maps only a to z, so ä stays.
    EXPECT_EQ(S::UpperCase(QStringLiteral("\u00E4b")), QStringLiteral("\u00E4B"));
    EXPECT_EQ(S::ToLowerInvariant(mixed), QStringLiteral("\u00E4bc"));
    EXPECT_EQ(S::ToUpperInvariant("abc"), "ABC");
    // The Turkish locale maps "i" to the dotted capital U+0130.
    EXPECT_EQ(S::ToUpper("i", QLocale(QLocale::Turkish)), QStringLiteral("\u0130"));
    EXPECT_EQ(S::ToLower("ABC"), "abc");
}

TEST(StringHelperTest, RandomTextDrawsFromItsAlphabet)
{
    const auto onlyFrom = [](const QString& AText, const QString& AAlphabet) {
        return std::all_of(AText.begin(), AText.end(),
                           [&](QChar AC) { return AAlphabet.contains(AC); });
    };
    const QString az = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString digits = "0123456789";

    // Only length and alphabet are checked, never the spread of the characters.
    const QString mixed = S::HRandomAZ09(8);
    EXPECT_EQ(mixed.size(), 8);
    EXPECT_TRUE(onlyFrom(mixed, az + digits));
    EXPECT_TRUE(onlyFrom(S::HRandomAZ(50), az));
    EXPECT_TRUE(onlyFrom(S::HRandom09(50), digits));
    EXPECT_TRUE(onlyFrom(S::HRandom(50, TSysCharSet {u'x', u'y'}), "xy"));
    EXPECT_TRUE(onlyFrom(S::HRandom(50, TCharArray {u'q'}), "q"));
    EXPECT_EQ(S::HRandom(0, TCharArray {u'q'}), "");
    // ToArray returns the set's characters sorted, and 0x100 does not appear in it.
    EXPECT_EQ(TSysCharSet({u'b', u'a', 0x100}).ToArray(), (TCharArray {u'a', u'b'}));
}
