/*
 * Implements string helpers in the manner of the run-time library: comparison, search with start
 * and count windows, editing, trimming, case mapping, splitting and joining, escape sequences,
 * random text and conversions between text and numbers. Formatting goes through TFormatter, which
 * walks a pattern, parses each %-specifier and turns QVariant arguments into text. Floating-point
 * output first goes through FloatToDecimal, which rounds a double to decimal digits. The fixed,
 * exponent, general and currency formatters then lay those digits out using a TFormatSettings.
 * Shared state is limited to the per-thread collators in CollatedCompare, the global random
 * generator and function-local statics built on first use, such as the invariant settings and the
 * random character pools.
 */
#include "Qz.SysUtils.h"

#include <QtCore/QCollator>
#include <QtCore/QRandomGenerator>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// ---------------------------------------------------------------------------
// TSysCharSet and TFormatSettings

TSysCharSet::TSysCharSet(std::initializer_list<char16_t> AChars)
{
    // Each character goes through Include, so code units of 256 and above are dropped without
    // notice.
    for (char16_t c : AChars)
        Include(QChar(c));
}

void TSysCharSet::Include(QChar AC)
{
    // The set is a 256-bit bitmap indexed by code unit; larger code units have no bit and are
    // ignored.
    if (AC.unicode() < 256)
        FBits.set(AC.unicode());
}

TCharArray TSysCharSet::ToArray() const
{
    TCharArray result;
    // Bits are walked in ascending order, so the array comes out sorted by code unit; a loop
    // variable wider than eight bits can reach 256 and end the loop.
    for (ushort c = 0; c < 256; ++c) {
        if (FBits.test(c))
            result.append(QChar(c));
    }
    return result;
}

const TFormatSettings& TFormatSettings::Invariant()
{
    // Built once, on first use, by an immediately invoked lambda; function-local static
    // initialisation is thread-safe, and every later call returns the same object.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.CurrencyString = QStringLiteral("\u00A4");
        // Format 0 picks the first positive layout in FormatCurrency, "$1": the currency string
        // directly before the number.
        s.CurrencyFormat = 0;
        s.CurrencyDecimals = 2;
        s.DateSeparator = u'/';
        s.TimeSeparator = u':';
        s.ListSeparator = u',';
        s.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
        s.LongDateFormat = QStringLiteral("dddd, dd MMMMM yyyy HH:mm:ss");
        s.TimeAMString = QStringLiteral("AM");
        s.TimePMString = QStringLiteral("PM");
        s.ShortTimeFormat = QStringLiteral("HH:mm");
        s.LongTimeFormat = QStringLiteral("HH:mm:ss");
        s.ShortMonthNames
            = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
        s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        s.LongDayNames
            = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        s.ThousandSeparator = u',';
        s.DecimalSeparator = u'.';
        s.TwoDigitYearCenturyWindow = 50;
        // Format 0 picks the first negative layout in FormatCurrency, "($1)": the value in
        // parentheses with the currency string first.
        s.NegCurrFormat = 0;
        return s;
    }();
    return settings;
}

namespace {

// ---------------------------------------------------------------------------
// Small helpers

bool IsTrimSpace(QChar AC)
{
    // Every code unit up to and including space counts as blank, so tabs, line breaks and other
    // control characters are trimmed too; non-ASCII spaces are not.
    return AC.unicode() <= 0x20;
}

QChar AsciiUpper(QChar AC)
{
    // Only a to z are mapped, by subtracting 0x20; every other character, accented letters
    // included, is returned unchanged, so the result never depends on locale.
    return (AC >= u'a' && AC <= u'z') ? QChar(AC.unicode() - 0x20) : AC;
}

QChar AsciiLower(QChar AC)
{
    return (AC >= u'A' && AC <= u'Z') ? QChar(AC.unicode() + 0x20) : AC;
}

int Sign(int AValue)
{
    // Collapses any comparison result to -1, 0 or 1; for example, Sign(-7) is -1.
    return (AValue > 0) - (AValue < 0);
}

Qt::CaseSensitivity CaseOf(bool AIgnoreCase)
{
    return AIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// One collator per thread, kind and locale: building one is costly and a
// collator must not be shared between threads.
int CollatedCompare(QStringView AA, QStringView AB, bool AIgnoreCase, const QLocale& ALocale)
{
    // Slot 0 holds the case-sensitive collator and slot 1 the case-insensitive one; each thread
    // owns its own pair.
    thread_local std::unique_ptr<QCollator> collators[2];
    std::unique_ptr<QCollator>& collator = collators[AIgnoreCase ? 1 : 0];
    // A slot is rebuilt whenever the requested locale differs from the one cached there, so
    // alternating between two locales rebuilds on every call.
    if (!collator || collator->locale() != ALocale) {
        collator = std::make_unique<QCollator>(ALocale);
        collator->setCaseSensitivity(CaseOf(AIgnoreCase));
    }
    return Sign(collator->compare(AA, AB));
}

// The ACount code units that end at AStartIndex, clamped to the string.
QStringView BackwardWindow(const QString& AS, int AStartIndex, int ACount, int& AWindowStart)
{
    // A start beyond the end is pulled back to the last index. With size 10, start 7 and count 3,
    // first is 5 and last is 7. With start 12 and count 4, first and last are both 9, giving one
    // code unit.
    const int last = std::min(AStartIndex, int(AS.size()) - 1);
    const int first = std::max(0, AStartIndex - ACount + 1);
    // The caller adds this offset to an index found in the view to get an index in the whole
    // string.
    AWindowStart = first;
    // The view is empty when the count is zero or negative, or when the start lies before the
    // string; AWindowStart is still set.
    if (last < first)
        return {};
    return QStringView(AS).mid(first, last - first + 1);
}

bool IsHexDigit(QChar AC)
{
    return (AC >= u'0' && AC <= u'9') || (AC >= u'a' && AC <= u'f') || (AC >= u'A' && AC <= u'F');
}

int HexValue(QChar AC)
{
    if (AC >= u'0' && AC <= u'9')
        return AC.unicode() - u'0';
    if (AC >= u'a' && AC <= u'f')
        return AC.unicode() - u'a' + 10;
    // Only reached for A to F, because every caller has already accepted the character with
    // IsHexDigit.
    return AC.unicode() - u'A' + 10;
}

// Reads Count hexadecimal digits at Pos; nullopt unless all are there.
std::optional<ushort> ReadHex(const QString& AS, qsizetype APos, int ACount)
{
    // Fails at once when too few code units remain; for example, size 5, APos 4 and count 2.
    if (APos + ACount > AS.size())
        return std::nullopt;
    ushort value = 0;
    for (int i = 0; i < ACount; ++i) {
        const QChar c = AS.at(APos + i);
        if (!IsHexDigit(c))
            return std::nullopt;
        // Digits accumulate most significant first; callers read two or four digits, so the value
        // fits in 16 bits.
        value = ushort(value * 16 + HexValue(c));
    }
    return value;
}

QString InvalidIntegerMessage(const QString& AS)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(AS);
}

// ---------------------------------------------------------------------------
// Number parsing with the run-time library's rules

// Leading blanks, a sign, then decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; nothing may follow. Hexadecimal text may use
// the whole unsigned range and wraps into the signed type.
template <typename T> std::optional<T> ParseInteger(const QString& AS)
{
    using U = std::make_unsigned_t<T>;
    qsizetype i = 0;
    const qsizetype n = AS.size();
    // Only the space character is skipped, not tabs. Trailing spaces are not allowed either, since
    // nothing may follow the digits.
    while (i < n && AS.at(i) == u' ')
        ++i;
    bool negative = false;
    // At most one sign is taken; a second sign reaches the digit loop and fails the parse.
    if (i < n && (AS.at(i) == u'-' || AS.at(i) == u'+')) {
        negative = AS.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    // The prefix comes after the sign, so "-$FF" and "-0x10" are accepted and negated.
    if (i < n && (AS.at(i) == u'$' || AS.at(i) == u'x' || AS.at(i) == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && AS.at(i) == u'0' && (AS.at(i + 1) == u'x' || AS.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, or text holding only blanks, a sign or a prefix, has no digits and fails.
    if (i >= n)
        return std::nullopt;
    // For decimal, the limit is the signed maximum, plus one when negative so that the most
    // negative value fits: 2147483647 or 2147483648 for qint32. Hexadecimal allows the full
    // unsigned range, so $FFFFFFFF reads as -1 for qint32.
    const U limit = hex ? std::numeric_limits<U>::max()
                        : U(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    const U base = hex ? 16 : 10;
    U value = 0;
    for (; i < n; ++i) {
        const QChar c = AS.at(i);
        U digit;
        // Hexadecimal digits are tested first; in decimal mode a letter falls through to the last
        // branch and fails the parse.
        if (hex && IsHexDigit(c))
            digit = U(HexValue(c));
        else if (c >= u'0' && c <= u'9')
            digit = U(c.unicode() - u'0');
        else
            return std::nullopt;
        // Overflow is checked before multiplying: value * base + digit exceeds limit exactly when
        // value > (limit - digit) / base in integer division. For positive qint32 at value
        // 214748364, digit 8 gives 2147483639 / 10 = 214748363 and is rejected. Digit 7 gives
        // 214748364 and is accepted.
        if (value > (limit - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    // Negation is done in the unsigned type, which wraps modulo 2^N; the conversion back to T then
    // yields the two's-complement reading, so 2147483648 becomes the most negative qint32.
    if (negative)
        value = U(0) - value;
    return T(value);
}

std::optional<bool> ParseBoolean(const QString& AS)
{
    // Any text that reads as a number, with a period as the separator, decides the result: "0" and
    // "0.0" give false, while "-1" and "2.5" give true. Only then are True and False matched,
    // ignoring case.
    if (const auto number = QzParseFloat(AS, u'.'))
        return *number != 0;
    if (AS.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (AS.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Float to decimal digits

// A finite value as sign, significant digits (no trailing zeros) and
// exponent: value = 0.Digits x 10^Exponent. Zero has no digits.
struct TFloatRec
{
    bool Negative = false;
    bool Special = false; // NaN or infinity; Text holds its spelling
    QString Text;
    // ASCII digits, most significant first; empty for zero, or when rounding leaves no digits.
    std::string Digits;
    // Power of ten for the point placed before the first digit: 123.4 has Digits "1234" and
    // Exponent 3.
    int Exponent = 0;
};

constexpr int MaxSignificant = 17; // all a double holds

// Rounds half away from zero to at most Precision significant digits and at
// most Decimals digits after the decimal point, as the run-time library does
// on its decimal digits (so 0.125 becomes 0.13 with two decimals).
TFloatRec FloatToDecimal(double AValue, int APrecision, int ADecimals)
{
    TFloatRec rec;
    // The sign is taken before the special cases so that -INF can be spelled; for zero it is
    // cleared below, so -0.0 prints without a minus.
    rec.Negative = std::signbit(AValue);
    if (std::isnan(AValue)) {
        rec.Special = true;
        rec.Text = QStringLiteral("NAN");
        return rec;
    }
    if (std::isinf(AValue)) {
        rec.Special = true;
        rec.Text = rec.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
        return rec;
    }
    // Zero returns with no digits and Exponent 0, which every formatter reads as zero.
    if (AValue == 0) {
        rec.Negative = false;
        return rec;
    }
    char buffer[64];
    // Scientific notation with 16 digits after the point gives 17 significant digits; for example,
    // 0.5 becomes "5.0000000000000000e-01". The 64-byte buffer is more than this form needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(AValue),
                                      std::chars_format::scientific, MaxSignificant - 1);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    // Copies the mantissa digits without the point; scientific output always contains an 'e', so
    // find succeeds.
    for (size_t k = 0; k < e; ++k) {
        if (text[k] != '.')
            rec.Digits += text[k];
    }
    // Adding one turns d.ddd x 10^e into 0.dddd x 10^(e+1); for example, "5...e-01" becomes
    // Exponent 0.
    rec.Exponent = std::stoi(text.substr(e + 1)) + 1;

    // keep is the number of leading digits retained. It is limited by the precision and by the
    // position Exponent + Decimals, the last place allowed after the point. For 0.125 with two
    // decimals, Exponent is 0, so keep is 2 and the dropped '5' rounds up to "13".
    const int keep = std::min(APrecision, rec.Exponent + ADecimals);
    // Below zero, every digit lies more than one place beyond the last kept place, so the value
    // rounds to zero. A keep of zero still rounds: 0.006 with two decimals becomes Digits "1" with
    // Exponent -1, that is 0.01.
    if (keep < 0) {
        rec.Digits.clear();
    } else if (size_t(keep) < rec.Digits.size()) {
        // Only the first dropped digit decides. Because the sign is held apart, this rounds half
        // away from zero.
        const bool roundUp = rec.Digits[size_t(keep)] >= '5';
        rec.Digits.resize(size_t(keep));
        if (roundUp) {
            int k = keep - 1;
            // The carry runs through trailing nines. 999.6 at precision 3 gives "999" to round up;
            // this becomes "000" and then "1000" with Exponent 4, and trimming leaves "1", that is
            // 1000.
            while (k >= 0 && rec.Digits[size_t(k)] == '9') {
                rec.Digits[size_t(k)] = '0';
                --k;
            }
            if (k >= 0) {
                ++rec.Digits[size_t(k)];
            } else {
                rec.Digits.insert(rec.Digits.begin(), '1');
                ++rec.Exponent;
            }
        }
    }
    // Trailing zeros add nothing in the 0.Digits form, and removing them lets formatters take
    // Digits.size() as the count of significant digits.
    while (!rec.Digits.empty() && rec.Digits.back() == '0')
        rec.Digits.pop_back();
    // When everything was rounded away, the value is treated as zero and its sign is cleared, so
    // no "-0.00" appears.
    if (rec.Digits.empty()) {
        rec.Negative = false;
        rec.Exponent = 0;
    }
    return rec;
}

QChar DigitAt(const TFloatRec& ARec, int APos)
{
    // Positions outside Digits read as '0', so formatters can pad to any width, or index places
    // before the first digit.
    return (APos >= 0 && size_t(APos) < ARec.Digits.size()) ? QChar(ARec.Digits[size_t(APos)])
                                                            : QChar(u'0');
}

QString GroupThousands(const QString& ADigits, QChar ASeparator)
{
    // A null separator character turns grouping off.
    if (ASeparator.isNull())
        return ADigits;
    QString result;
    const qsizetype n = ADigits.size();
    for (qsizetype k = 0; k < n; ++k) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" becomes "1,234,567".
        if (k > 0 && (n - k) % 3 == 0)
            result += ASeparator;
        result += ADigits.at(k);
    }
    return result;
}

// Fixed-point digits without sign: integer part, separator, Decimals digits.
QString FixedDigits(const TFloatRec& ARec, int ADecimals, bool AThousands,
                    const TFormatSettings& AFs)
{
    QString integerPart;
    // Values below one print a single 0 before the separator.
    if (ARec.Exponent <= 0) {
        integerPart = QStringLiteral("0");
    } else {
        // One digit per place before the point, with missing places filled with zeros by DigitAt:
        // Digits "12" with Exponent 4 gives "1200".
        for (int k = 0; k < ARec.Exponent; ++k)
            integerPart += DigitAt(ARec, k);
    }
    QString result = AThousands ? GroupThousands(integerPart, AFs.ThousandSeparator) : integerPart;
    if (ADecimals > 0) {
        result += AFs.DecimalSeparator;
        for (int k = 0; k < ADecimals; ++k)
            result += DigitAt(ARec, ARec.Exponent + k);
    }
    return result;
}

QString WithSign(const TFloatRec& ARec, const QString& AText)
{
    return ARec.Negative ? u'-' + AText : AText;
}

QString FormatFixed(double AValue, int ADecimals, bool AThousands, const TFormatSettings& AFs)
{
    // A precision of 18 is above the 17 digits produced, so only ADecimals limits the rounding.
    const TFloatRec rec = FloatToDecimal(AValue, MaxSignificant + 1, ADecimals);
    if (rec.Special)
        return rec.Text;
    return WithSign(rec, FixedDigits(rec, ADecimals, AThousands, AFs));
}

QString FormatExponent(double AValue, int APrecision, const TFormatSettings& AFs)
{
    // Decimals of 9999 leave the precision as the only limit on rounding.
    const TFloatRec rec = FloatToDecimal(AValue, APrecision, 9999);
    if (rec.Special)
        return rec.Text;
    // Exactly APrecision mantissa digits are printed, padded with zeros: 1.5 at precision 4 gives
    // "1.500E+000".
    QString mantissa = DigitAt(rec, 0);
    if (APrecision > 1) {
        mantissa += AFs.DecimalSeparator;
        for (int k = 1; k < APrecision; ++k)
            mantissa += DigitAt(rec, k);
    }
    // Zero keeps exponent 0 instead of Exponent - 1, so it prints as "0.000E+000" at precision 4.
    const int exponent = rec.Digits.empty() ? 0 : rec.Exponent - 1;
    // The exponent always has a sign and at least three digits; for example, 1e-5 gives "E-005".
    const QString exponentText = QString::number(std::abs(exponent)).rightJustified(3, u'0');
    return WithSign(rec, mantissa + u'E' + (exponent < 0 ? u'-' : u'+') + exponentText);
}

// The shorter of fixed and scientific notation, with Precision significant
// digits and no trailing zeros (FloatToStr is this with precision 15).
QString FormatGeneral(double AValue, int APrecision, const TFormatSettings& AFs)
{
    const TFloatRec rec = FloatToDecimal(AValue, APrecision, 9999);
    if (rec.Special)
        return rec.Text;
    if (rec.Digits.empty())
        return QStringLiteral("0");
    const int digitCount = int(rec.Digits.size());
    QString text;
    // Scientific form is used when the integer part needs more than APrecision digits or the value
    // is below 0.0001. At precision 15, 1e15 has Exponent 16 and prints "1E15". 0.0001 has
    // Exponent -3 and prints "0.0001", and 0.00001 prints "1E-5".
    if (rec.Exponent > APrecision || rec.Exponent < -3) {
        text = DigitAt(rec, 0);
        if (digitCount > 1) {
            text += AFs.DecimalSeparator;
            for (int k = 1; k < digitCount; ++k)
                text += DigitAt(rec, k);
        }
        // Positive exponents get no plus sign and no zero padding, unlike FormatExponent.
        const int exponent = rec.Exponent - 1;
        text += u'E';
        if (exponent < 0)
            text += u'-';
        text += QString::number(std::abs(exponent));
    } else {
        // The decimals are the digits left after the integer part, so no trailing zeros appear:
        // Digits "125" with Exponent 1 gives "1.25". When all digits fall in the integer part, no
        // separator is printed.
        text = FixedDigits(rec, std::max(0, digitCount - rec.Exponent), false, AFs);
    }
    return WithSign(rec, text);
}

QString FormatCurrency(double AValue, int ADecimals, const TFormatSettings& AFs)
{
    const TFloatRec rec = FloatToDecimal(AValue, MaxSignificant + 1, ADecimals);
    if (rec.Special)
        return rec.Text;
    // In these layouts, '$' stands for CurrencyString and '1' for the grouped number; any other
    // character is copied as it is.
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const negative[]
        = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
           "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    // Format numbers above the table are capped at its last entry. The minus sign or parentheses
    // come only from the layout, since FixedDigits prints no sign.
    const char* layout = rec.Negative ? negative[std::min<int>(AFs.NegCurrFormat, 15)]
                                      : positive[std::min<int>(AFs.CurrencyFormat, 3)];
    // Currency output always groups thousands.
    const QString number = FixedDigits(rec, ADecimals, true, AFs);
    QString result;
    for (const char* p = layout; *p; ++p) {
        if (*p == '$')
            result += AFs.CurrencyString;
        else if (*p == '1')
            result += number;
        else
            result += QLatin1Char(*p);
    }
    return result;
}

// ---------------------------------------------------------------------------
// The Format engine

enum class TArgKind
{
    // Signed types of up to 32 bits; U and X print them as 32-bit two's complement.
    Integer32,
    Integer64,
    Unsigned,
    Float,
    Text,
    Pointer,
    Other
};

TArgKind KindOf(const QVariant& AV)
{
    // Long counts as 64-bit whatever its size on the platform, and every unsigned width is one
    // kind. Bool and all other types fall to Other, which no specifier accepts.
    switch (AV.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
        return TArgKind::Integer32;
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TArgKind::Integer64;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TArgKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return TArgKind::Float;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::Char:
    case QMetaType::Char16:
    case QMetaType::QByteArray:
        return TArgKind::Text;
    case QMetaType::VoidStar:
    case QMetaType::QObjectStar:
        return TArgKind::Pointer;
    default:
        return TArgKind::Other;
    }
}

// The text of an argument of the text kind.
QString TextOf(const QVariant& AArg)
{
    // QByteArray is decoded as UTF-8, Char is one Latin-1 character and Char16 one UTF-16 code
    // unit; anything else uses toString.
    switch (AArg.metaType().id()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(AArg.toByteArray());
    case QMetaType::Char:
        return QString(QChar::fromLatin1(AArg.value<char>()));
    case QMetaType::Char16:
        return QString(QChar(AArg.value<char16_t>()));
    default:
        return AArg.toString();
    }
}

// Formats one pattern in a single pass. Run copies plain text and handles "%%". Specifier parses
// [index:][-][width][.precision]type, Convert dispatches on the type letter, and the per-kind
// methods check the argument kind and build the text. FArgIndex is the next argument to consume:
// an index prefix moves it, and "*" consumes an argument as well. The object keeps references to
// the pattern, the arguments and the settings, so it lives only for the call that builds it.
class TFormatter
{
public:
    TFormatter(const QString& APattern, const QVariantList& AArgs, const TFormatSettings& AFs)
        : FPattern(APattern)
        , FArgs(AArgs)
        , FSettings(AFs)
    {
    }

    QString Run()
    {
        const qsizetype n = FPattern.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = FPattern.at(i);
            if (c != u'%') {
                FResult += c;
                ++i;
                continue;
            }
            ++i;
            // "%%" emits one percent sign and consumes no argument.
            if (i < n && FPattern.at(i) == u'%') {
                FResult += u'%';
                ++i;
                continue;
            }
            // Specifier returns the index just past the type letter, where copying resumes.
            i = Specifier(i);
        }
        return FResult;
    }

private:
    // Thrown for a malformed specifier or an argument of the wrong kind; the message quotes the
    // whole pattern.
    [[noreturn]] void Invalid() const
    {
        throw EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FPattern));
    }

    const QVariant& NextArg()
    {
        // Fails when the list is used up, or when an index set through "*:" is negative or beyond
        // the list.
        if (FArgIndex < 0 || FArgIndex >= FArgs.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FPattern));
        // Post-increment, so specifiers without an index continue from the argument after this
        // one.
        return FArgs.at(FArgIndex++);
    }

    // Digits, or "*" for the next argument, which must be an integer.
    std::optional<int> Number(qsizetype& AI)
    {
        const qsizetype n = FPattern.size();
        if (AI < n && FPattern.at(AI) == u'*') {
            ++AI;
            const QVariant& arg = NextArg();
            const TArgKind kind = KindOf(arg);
            // Only signed integer kinds may supply a "*" value; unsigned, float and text arguments
            // are rejected.
            if (kind != TArgKind::Integer32 && kind != TArgKind::Integer64)
                Invalid();
            // A 64-bit argument is narrowed to int here.
            return int(arg.toLongLong());
        }
        if (AI >= n || FPattern.at(AI) < u'0' || FPattern.at(AI) > u'9')
            return std::nullopt;
        qint64 value = 0;
        while (AI < n && FPattern.at(AI) >= u'0' && FPattern.at(AI) <= u'9') {
            // Literal numbers saturate at 2^24 (16777216), so a long run of digits cannot
            // overflow; the cap also bounds the padding width.
            value = std::min<qint64>(value * 10 + (FPattern.at(AI).unicode() - u'0'), 1 << 24);
            ++AI;
        }
        return int(value);
    }

    qsizetype Specifier(qsizetype AI)
    {
        const qsizetype n = FPattern.size();
        std::optional<int> width = Number(AI);
        // Digits followed by ':' are a zero-based argument index, not a width: "%1:s" formats the
        // second argument, and later specifiers continue from the third.
        if (width && AI < n && FPattern.at(AI) == u':') {
            FArgIndex = *width;
            width.reset();
            ++AI;
        }
        bool leftAlign = false;
        // The '-' flag is looked for only when no width was read, so it must come after any index
        // and before the width: "%-10s" left-aligns, while "%10-s" fails as an unknown type.
        if (!width) {
            if (AI < n && FPattern.at(AI) == u'-') {
                leftAlign = true;
                ++AI;
            }
            width = Number(AI);
        }
        std::optional<int> precision;
        if (AI < n && FPattern.at(AI) == u'.') {
            ++AI;
            // A '.' with no digits after it means precision 0.
            precision = Number(AI).value_or(0);
        }
        // A pattern that ends inside a specifier is invalid.
        if (AI >= n)
            Invalid();
        // Type letters are matched regardless of case.
        const QChar type = AsciiUpper(FPattern.at(AI));
        ++AI;

        QString text = Convert(type, precision);
        const int w = width.value_or(0);
        // Width only pads, with spaces, and never truncates.
        if (text.size() < w)
            text = leftAlign ? text.leftJustified(w) : text.rightJustified(w);
        FResult += text;
        return AI;
    }

    QString Convert(QChar AType, std::optional<int> APrecision)
    {
        // NextArg is called inside each case, so the argument is consumed before its kind is
        // checked.
        switch (AType.unicode()) {
        case u'D':
        case u'U':
        case u'X':
            return Integer(AType, NextArg(), APrecision);
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M':
            return Float(AType, NextArg(), APrecision);
        case u'S':
            return Text(NextArg(), APrecision);
        case u'P':
            return Pointer(NextArg());
        default:
            Invalid();
        }
    }

    QString Integer(QChar AType, const QVariant& AArg, std::optional<int> APrecision)
    {
        const TArgKind kind = KindOf(AArg);
        QString digits;
        bool negative = false;
        switch (kind) {
        case TArgKind::Integer32:
        case TArgKind::Integer64: {
            const qint64 value = AArg.toLongLong();
            // D prints the magnitude as unsigned and adds the minus after the precision padding,
            // so the most negative qint64 prints correctly and "%.5d" of -42 gives "-00042".
            if (AType == u'D') {
                negative = value < 0;
                digits = QString::number(negative ? 0 - quint64(value) : quint64(value));
            } else {
                // Negative values print as their two's complement of the
                // argument's own width.
                const quint64 bits = kind == TArgKind::Integer32 ? quint64(quint32(qint32(value)))
                                                                 : quint64(value);
                // For example, -1 held as a 32-bit int gives FFFFFFFF with X and 4294967295 with
                // U.
                digits = QString::number(bits, AType == u'X' ? 16 : 10).toUpper();
            }
            break;
        }
        case TArgKind::Unsigned:
            digits = QString::number(AArg.toULongLong(), AType == u'X' ? 16 : 10).toUpper();
            break;
        default:
            Invalid();
        }
        // Precision is a minimum digit count, zero-padded on the left before any sign is added.
        if (APrecision && digits.size() < *APrecision)
            digits = digits.rightJustified(*APrecision, u'0');
        return negative ? u'-' + digits : digits;
    }

    QString Float(QChar AType, const QVariant& AArg, std::optional<int> APrecision)
    {
        if (KindOf(AArg) != TArgKind::Float)
            Invalid();
        const double value = AArg.toDouble();
        switch (AType.unicode()) {
        case u'E':
            // E and G default to 15 significant digits, clamped to 1..18; F, N and M default to 2
            // or CurrencyDecimals decimals, clamped to 0..18.
            return FormatExponent(value, std::clamp(APrecision.value_or(15), 1, MaxSignificant + 1),
                                  FSettings);
        case u'F':
            return FormatFixed(value, std::clamp(APrecision.value_or(2), 0, 18), false, FSettings);
        case u'G':
            return FormatGeneral(value, std::clamp(APrecision.value_or(15), 1, MaxSignificant + 1),
                                 FSettings);
        case u'N':
            return FormatFixed(value, std::clamp(APrecision.value_or(2), 0, 18), true, FSettings);
        // Only M reaches this branch.
        default:
            return FormatCurrency(
                value, std::clamp(APrecision.value_or(FSettings.CurrencyDecimals), 0, 18),
                FSettings);
        }
    }

    QString Text(const QVariant& AArg, std::optional<int> APrecision)
    {
        if (KindOf(AArg) != TArgKind::Text)
            Invalid();
        QString text = TextOf(AArg);
        // Precision cuts the text to at most that many code units; a negative precision cuts it to
        // nothing.
        if (APrecision && text.size() > *APrecision)
            text.truncate(std::max(0, *APrecision));
        return text;
    }

    QString Pointer(const QVariant& AArg)
    {
        if (KindOf(AArg) != TArgKind::Pointer)
            Invalid();
        // Printed in upper-case hexadecimal with two digits per byte of a pointer, for example 16
        // digits where pointers are 8 bytes.
        const void* p = AArg.metaType().id() == QMetaType::VoidStar
            ? AArg.value<void*>()
            : static_cast<const void*>(AArg.value<QObject*>());
        return QString::number(quintptr(p), 16).toUpper().rightJustified(2 * sizeof(void*), u'0');
    }

    // References, not copies: the caller's pattern, arguments and settings must stay alive while
    // Run works.
    const QString& FPattern;
    const QVariantList& FArgs;
    const TFormatSettings& FSettings;
    QString FResult;
    // Zero-based index of the next argument NextArg will hand out.
    qsizetype FArgIndex = 0;
};

QString VariantText(const QVariant& AV)
{
    // Floats print as %g would at 15 digits with the invariant settings, text as TextOf reads it,
    // bool as "-1" or "0" through Parse, and anything else through QVariant::toString.
    switch (KindOf(AV)) {
    case TArgKind::Float:
        return FormatGeneral(AV.toDouble(), 15, TFormatSettings::Invariant());
    case TArgKind::Text:
        return TextOf(AV);
    default:
        if (AV.metaType().id() == QMetaType::Bool)
            return TQzStringHelper::Parse(AV.toBool());
        return AV.toString();
    }
}

// Each character is drawn on its own, uniformly from AChars, by the shared global generator; a
// character listed twice is twice as likely.
QString RandomFrom(int ALength, const TCharArray& AChars)
{
    QString result;
    if (ALength <= 0 || AChars.isEmpty())
        return result;
    result.reserve(ALength);
    for (int k = 0; k < ALength; ++k)
        result += AChars.at(QRandomGenerator::global()->bounded(int(AChars.size())));
    return result;
}

TCharArray CharRange(char16_t AFirst, char16_t ALast)
{
    TCharArray chars;
    // Both ends of the range are included.
    for (char16_t c = AFirst; c <= ALast; ++c)
        chars.append(QChar(c));
    return chars;
}

} // namespace

// ---------------------------------------------------------------------------
// Comparison

int TQzStringHelper::Compare(const QString& A_, const QString& AB)
{
    // Overloads without a locale use the default QLocale; every collated overload ends in
    // CollatedCompare and returns -1, 0 or 1.
    return Compare(A_, AB, false, QLocale());
}

int TQzStringHelper::Compare(const QString& A_, const QString& AB, bool AIgnoreCase)
{
    return Compare(A_, AB, AIgnoreCase, QLocale());
}

int TQzStringHelper::Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB,
                             int ALength)
{
    return Compare(A_, AIndexA, AB, AIndexB, ALength, false, QLocale());
}

int TQzStringHelper::Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB,
                             int ALength, bool AIgnoreCase)
{
    return Compare(A_, AIndexA, AB, AIndexB, ALength, AIgnoreCase, QLocale());
}

int TQzStringHelper::Compare(const QString& A_, const QString& AB, const QLocale& ALocale)
{
    return Compare(A_, AB, false, ALocale);
}

int TQzStringHelper::Compare(const QString& A_, const QString& AB, bool AIgnoreCase,
                             const QLocale& ALocale)
{
    return CollatedCompare(A_, AB, AIgnoreCase, ALocale);
}

int TQzStringHelper::Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB,
                             int ALength, const QLocale& ALocale)
{
    return Compare(A_, AIndexA, AB, AIndexB, ALength, false, ALocale);
}

int TQzStringHelper::Compare(const QString& A_, int AIndexA, const QString& AB, int AIndexB,
                             int ALength, bool AIgnoreCase, const QLocale& ALocale)
{
    // mid trims each range to what its string holds, and the two views are then collated.
    return CollatedCompare(QStringView(A_).mid(AIndexA, ALength),
                           QStringView(AB).mid(AIndexB, ALength), AIgnoreCase, ALocale);
}

int TQzStringHelper::CompareOrdinal(const QString& A_, const QString& AB)
{
    // Compares code unit values without any locale; CompareTo returns the same result.
    return Sign(QStringView(A_).compare(QStringView(AB), Qt::CaseSensitive));
}

int TQzStringHelper::CompareOrdinal(const QString& A_, int AIndexA, const QString& AB, int AIndexB,
                                    int ALength)
{
    return Sign(
        QStringView(A_).mid(AIndexA, ALength).compare(QStringView(AB).mid(AIndexB, ALength)));
}

int TQzStringHelper::CompareText(const QString& A_, const QString& AB)
{
    const qsizetype n = std::min(A_.size(), AB.size());
    for (qsizetype k = 0; k < n; ++k) {
        // Only ASCII letters are folded, so accented capitals and their small forms still differ.
        // When one string is a prefix of the other, the shorter one sorts first.
        const int diff = AsciiUpper(A_.at(k)).unicode() - AsciiUpper(AB.at(k)).unicode();
        if (diff != 0)
            return Sign(diff);
    }
    return Sign(int(A_.size() - AB.size()));
}

int TQzStringHelper::CompareTo(const QString& AS, const QString& AB)
{
    return CompareOrdinal(AS, AB);
}

bool TQzStringHelper::Equals(const QString& A_, const QString& AB)
{
    // Exact code-unit equality, whereas HEquals goes through the collator.
    return A_ == AB;
}

bool TQzStringHelper::HEquals(const QString& AS, const QString& AValue, bool AIgnoreCase)
{
    return Compare(AS, AValue, AIgnoreCase) == 0;
}

bool TQzStringHelper::HSameTo(const QString& AS, const QString& AValue)
{
    return HEquals(AS, AValue, true);
}

bool TQzStringHelper::HInArray(const QString& S, const QStringList& AValues, bool AIgnoreCase)
{
    return std::any_of(AValues.cbegin(), AValues.cend(),
                       [&](const QString& AV) { return HEquals(S, AV, AIgnoreCase); });
}

// ---------------------------------------------------------------------------
// Search

bool TQzStringHelper::Contains(const QString& AS, const QString& AValue)
{
    return AS.contains(AValue, Qt::CaseSensitive);
}

int TQzStringHelper::CountChar(const QString& AS, QChar AC)
{
    return int(AS.count(AC, Qt::CaseSensitive));
}

int TQzStringHelper::IndexOf(const QString& AS, QChar AC)
{
    return int(AS.indexOf(AC));
}

int TQzStringHelper::IndexOf(const QString& AS, const QString& AValue)
{
    return int(AS.indexOf(AValue));
}

int TQzStringHelper::IndexOf(const QString& AS, QChar AC, int AStartIndex)
{
    // The count covers the rest of the string from AStartIndex.
    return IndexOf(AS, AC, AStartIndex, int(AS.size()) - AStartIndex);
}

int TQzStringHelper::IndexOf(const QString& AS, const QString& AValue, int AStartIndex)
{
    return IndexOf(AS, AValue, AStartIndex, int(AS.size()) - AStartIndex);
}

int TQzStringHelper::IndexOf(const QString& AS, QChar AC, int AStartIndex, int ACount)
{
    // A negative start, or a count of zero or less, finds nothing.
    if (AStartIndex < 0 || ACount <= 0)
        return -1;
    const qsizetype pos = QStringView(AS).mid(AStartIndex, ACount).indexOf(AC);
    return pos < 0 ? -1 : AStartIndex + int(pos);
}

int TQzStringHelper::IndexOf(const QString& AS, const QString& AValue, int AStartIndex, int ACount)
{
    // Unlike the QChar overload, a zero count and a start equal to the length pass this check.
    if (AStartIndex < 0 || ACount < 0 || AStartIndex > AS.size())
        return -1;
    const qsizetype pos = QStringView(AS).mid(AStartIndex, ACount).indexOf(AValue);
    // The position found in the view is shifted back to an index in the whole string.
    return pos < 0 ? -1 : AStartIndex + int(pos);
}

int TQzStringHelper::IndexOfAny(const QString& AS, const TCharArray& AChars)
{
    return IndexOfAny(AS, AChars, 0, int(AS.size()));
}

int TQzStringHelper::IndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex)
{
    return IndexOfAny(AS, AChars, AStartIndex, int(AS.size()) - AStartIndex);
}

int TQzStringHelper::IndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex,
                                int ACount)
{
    // The end is clamped to the string and a negative start to zero, so only the part of the range
    // that overlaps the string is scanned.
    const int end = std::min(int(AS.size()), AStartIndex + ACount);
    for (int k = std::max(0, AStartIndex); k < end; ++k) {
        if (AChars.contains(AS.at(k)))
            return k;
    }
    return -1;
}

int TQzStringHelper::LastIndexOf(const QString& AS, QChar AC)
{
    return int(AS.lastIndexOf(AC));
}

int TQzStringHelper::LastIndexOf(const QString& AS, const QString& AValue)
{
    // Starts at the last index with a count of the whole length, so the window is the entire
    // string.
    return LastIndexOf(AS, AValue, int(AS.size()) - 1, int(AS.size()));
}

int TQzStringHelper::LastIndexOf(const QString& AS, QChar AC, int AStartIndex)
{
    // The count reaches from AStartIndex back to index 0.
    return LastIndexOf(AS, AC, AStartIndex, AStartIndex + 1);
}

int TQzStringHelper::LastIndexOf(const QString& AS, const QString& AValue, int AStartIndex)
{
    return LastIndexOf(AS, AValue, AStartIndex, AStartIndex + 1);
}

int TQzStringHelper::LastIndexOf(const QString& AS, QChar AC, int AStartIndex, int ACount)
{
    int first = 0;
    const QStringView window = BackwardWindow(AS, AStartIndex, ACount, first);
    const qsizetype pos = window.lastIndexOf(AC);
    return pos < 0 ? -1 : first + int(pos);
}

int TQzStringHelper::LastIndexOf(const QString& AS, const QString& AValue, int AStartIndex,
                                 int ACount)
{
    int first = 0;
    const QStringView window = BackwardWindow(AS, AStartIndex, ACount, first);
    // An empty value matches at the last index of the window, for example index 4 of "hello"; an
    // empty window gives -1.
    if (AValue.isEmpty())
        return window.isEmpty() ? -1 : first + int(window.size()) - 1;
    // The match must lie wholly inside the window, so it has to end at or before AStartIndex.
    const qsizetype pos = window.lastIndexOf(AValue);
    return pos < 0 ? -1 : first + int(pos);
}

int TQzStringHelper::LastIndexOfAny(const QString& AS, const TCharArray& AChars)
{
    return LastIndexOfAny(AS, AChars, int(AS.size()) - 1, int(AS.size()));
}

int TQzStringHelper::LastIndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex)
{
    return LastIndexOfAny(AS, AChars, AStartIndex, AStartIndex + 1);
}

int TQzStringHelper::LastIndexOfAny(const QString& AS, const TCharArray& AChars, int AStartIndex,
                                    int ACount)
{
    int first = 0;
    const QStringView window = BackwardWindow(AS, AStartIndex, ACount, first);
    // Scans from the end of the window toward its start, so the highest matching index wins.
    for (qsizetype k = window.size() - 1; k >= 0; --k) {
        if (AChars.contains(window.at(k)))
            return first + int(k);
    }
    return -1;
}

bool TQzStringHelper::IsDelimiter(const QString& AS, const QString& ADelimiters, int AIndex)
{
    // An index outside the string gives false rather than failing.
    return AIndex >= 0 && AIndex < AS.size() && ADelimiters.contains(AS.at(AIndex));
}

int TQzStringHelper::LastDelimiter(const QString& AS, const QString& ADelimiters)
{
    // Each code unit of ADelimiters is a delimiter; scanning runs from the end.
    for (qsizetype k = AS.size() - 1; k >= 0; --k) {
        if (ADelimiters.contains(AS.at(k)))
            return int(k);
    }
    return -1;
}

bool TQzStringHelper::StartsWith(const QString& AS, const QString& AValue, bool AIgnoreCase)
{
    return AS.startsWith(AValue, CaseOf(AIgnoreCase));
}

bool TQzStringHelper::EndsWith(const QString& AS, const QString& AValue, bool AIgnoreCase)
{
    return AS.endsWith(AValue, CaseOf(AIgnoreCase));
}

// The sub-text comes first in the arguments, and case is ignored.
bool TQzStringHelper::EndsText(const QString& ASubText, const QString& AText)
{
    return AText.endsWith(ASubText, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Construction and access

QString TQzStringHelper::Copy(const QString& AS)
{
    return AS;
}

QString TQzStringHelper::Create(QChar AC, int ACount)
{
    // A count of zero or less gives an empty string.
    return ACount > 0 ? QString(ACount, AC) : QString();
}

QString TQzStringHelper::Create(const TCharArray& AChars)
{
    return QString(AChars.constData(), AChars.size());
}

QString TQzStringHelper::Create(const TCharArray& AChars, int AStartIndex, int ALength)
{
    // mid trims the range to the array before the string is built.
    return Create(AChars.mid(AStartIndex, ALength));
}

void TQzStringHelper::CopyTo(const QString& AS, int ASourceIndex, TCharArray& ADestination,
                             int ADestinationIndex, int ACount)
{
    const QStringView source = QStringView(AS).mid(ASourceIndex, ACount);
    // The destination grows to fit, and new slots are null characters; it never shrinks.
    if (ADestination.size() < ADestinationIndex + source.size())
        ADestination.resize(ADestinationIndex + source.size());
    std::copy(source.begin(), source.end(), ADestination.begin() + ADestinationIndex);
}

TCharArray TQzStringHelper::ToCharArray(const QString& AS)
{
    return TCharArray(AS.cbegin(), AS.cend());
}

TCharArray TQzStringHelper::ToCharArray(const QString& AS, int AStartIndex, int ALength)
{
    const QStringView part = QStringView(AS).mid(AStartIndex, ALength);
    return TCharArray(part.begin(), part.end());
}

QChar TQzStringHelper::GetChars(const QString& AS, int AIndex)
{
    // AIndex must be a valid index into the string.
    return AS.at(AIndex);
}

int TQzStringHelper::Length(const QString& AS)
{
    return int(AS.size());
}

size_t TQzStringHelper::GetHashCode(const QString& AS)
{
    return qHash(AS);
}

bool TQzStringHelper::IsEmpty(const QString& AS)
{
    return AS.isEmpty();
}

bool TQzStringHelper::IsNullOrEmpty(const QString& AS)
{
    // Null and empty strings both count as empty.
    return AS.isEmpty();
}

bool TQzStringHelper::IsNullOrWhiteSpace(const QString& AS)
{
    // Blank means every code unit is at most space, as Trim defines it.
    return Trim(AS).isEmpty();
}

bool TQzStringHelper::IsEmptyWT(const QString& AS)
{
    return Trim(AS).isEmpty();
}

// ---------------------------------------------------------------------------
// Editing

QString TQzStringHelper::Insert(const QString& AS, int AStartIndex, const QString& AValue)
{
    QString result = AS;
    return result.insert(AStartIndex, AValue);
}

QString TQzStringHelper::Remove(const QString& AS, int AStartIndex)
{
    // With no count, everything from AStartIndex to the end is removed.
    return AS.left(AStartIndex);
}

QString TQzStringHelper::Remove(const QString& AS, int AStartIndex, int ACount)
{
    QString result = AS;
    return result.remove(AStartIndex, ACount);
}

QString TQzStringHelper::Substring(const QString& AS, int AStartIndex)
{
    return AS.mid(AStartIndex);
}

QString TQzStringHelper::Substring(const QString& AS, int AStartIndex, int ALength)
{
    return AS.mid(AStartIndex, ALength);
}

QString TQzStringHelper::PadLeft(const QString& AS, int ATotalWidth, QChar APaddingChar)
{
    const qsizetype missing = ATotalWidth - AS.size();
    // A width at or below the current length leaves the string unchanged; nothing is truncated.
    return missing <= 0 ? AS : QString(missing, APaddingChar) + AS;
}

QString TQzStringHelper::PadRight(const QString& AS, int ATotalWidth, QChar APaddingChar)
{
    const qsizetype missing = ATotalWidth - AS.size();
    return missing <= 0 ? AS : AS + QString(missing, APaddingChar);
}

QString TQzStringHelper::QuotedString(const QString& AS)
{
    return QuotedString(AS, u'\'');
}

QString TQzStringHelper::QuotedString(const QString& AS, QChar AQuoteChar)
{
    QString result = AS;
    // Each quote inside the text is doubled first, so it's becomes 'it''s'.
    result.replace(AQuoteChar, QString(2, AQuoteChar));
    return AQuoteChar + result + AQuoteChar;
}

QString TQzStringHelper::DeQuotedString(const QString& AS, QChar AQuoteChar)
{
    // Only text that both starts and ends with the quote is unquoted; anything else is returned as
    // it is.
    if (AS.size() < 2 || AS.front() != AQuoteChar || AS.back() != AQuoteChar)
        return AS;
    QString result = AS.mid(1, AS.size() - 2);
    // Doubled quotes inside collapse back to one.
    return result.replace(QString(2, AQuoteChar), QString(AQuoteChar));
}

QString TQzStringHelper::Replace(const QString& AS, QChar AOldChar, QChar ANewChar)
{
    return Replace(AS, AOldChar, ANewChar, rfReplaceAll);
}

QString TQzStringHelper::Replace(const QString& AS, QChar AOldChar, QChar ANewChar,
                                 TReplaceFlags AFlags)
{
    return Replace(AS, QString(AOldChar), QString(ANewChar), AFlags);
}

QString TQzStringHelper::Replace(const QString& AS, const QString& AOldValue,
                                 const QString& ANewValue)
{
    return Replace(AS, AOldValue, ANewValue, rfReplaceAll);
}

QString TQzStringHelper::Replace(const QString& AS, const QString& AOldValue,
                                 const QString& ANewValue, TReplaceFlags AFlags)
{
    // An empty search value would match everywhere, so the input is returned unchanged.
    if (AOldValue.isEmpty())
        return AS;
    const Qt::CaseSensitivity cs = CaseOf(AFlags.testFlag(rfIgnoreCase));
    if (AFlags.testFlag(rfReplaceAll)) {
        QString result = AS;
        return result.replace(AOldValue, ANewValue, cs);
    }
    // Without rfReplaceAll, only the first match is replaced, found with the same case rule.
    const qsizetype pos = AS.indexOf(AOldValue, 0, cs);
    if (pos < 0)
        return AS;
    QString result = AS;
    return result.replace(pos, AOldValue.size(), ANewValue);
}

QString TQzStringHelper::ReplaceRecursive(const QString& AS, const QString& AOldValue,
                                          const QString& ANewValue)
{
    if (AOldValue.isEmpty())
        return AS;
    QString result = Replace(AS, AOldValue, ANewValue);
    // If the new value contains the old one, repeating would never end, so only the single pass is
    // made; replacing "a" with "aa" is an example.
    if (ANewValue.contains(AOldValue))
        return result;
    // Passes repeat until no match is left. Replacing two spaces with one in a run of five: the
    // first pass leaves three, the second two and the third one.
    while (result.contains(AOldValue))
        result = Replace(result, AOldValue, ANewValue);
    return result;
}

QString TQzStringHelper::DeleteDuplicateSpaces(const QString& AS)
{
    // Trims first, then collapses runs of the space character to one; tabs are left as they are.
    return ReplaceRecursive(Trim(AS), QStringLiteral("  "), QStringLiteral(" "));
}

QString TQzStringHelper::HReplaceTag(const QString& AS, const QString& ATag, const QString& AValue)
{
    // Tags are written in square brackets and matched ignoring case, so the tag Name replaces both
    // [name] and [NAME].
    return Replace(AS, u'[' + ATag + u']', AValue, TReplaceFlags(rfReplaceAll | rfIgnoreCase));
}

// ---------------------------------------------------------------------------
// Trimming

QString TQzStringHelper::Trim(const QString& AS)
{
    // Shortcut that returns the input when neither end is blank.
    if (AS.isEmpty() || (!IsTrimSpace(AS.front()) && !IsTrimSpace(AS.back())))
        return AS;
    return TrimRight(TrimLeft(AS));
}

QString TQzStringHelper::TrimLeft(const QString& AS)
{
    qsizetype first = 0;
    while (first < AS.size() && IsTrimSpace(AS.at(first)))
        ++first;
    return first == 0 ? AS : AS.mid(first);
}

QString TQzStringHelper::TrimRight(const QString& AS)
{
    qsizetype end = AS.size();
    while (end > 0 && IsTrimSpace(AS.at(end - 1)))
        --end;
    return end == AS.size() ? AS : AS.left(end);
}

QString TQzStringHelper::Trim(const QString& AS, const TCharArray& ATrimChars)
{
    return TrimRight(TrimLeft(AS, ATrimChars), ATrimChars);
}

QString TQzStringHelper::TrimLeft(const QString& AS, const TCharArray& ATrimChars)
{
    qsizetype first = 0;
    while (first < AS.size() && ATrimChars.contains(AS.at(first)))
        ++first;
    // An empty ATrimChars removes nothing.
    return AS.mid(first);
}

QString TQzStringHelper::TrimRight(const QString& AS, const TCharArray& ATrimChars)
{
    qsizetype end = AS.size();
    while (end > 0 && ATrimChars.contains(AS.at(end - 1)))
        --end;
    return AS.left(end);
}

QString TQzStringHelper::Trim(const QString& AS, QChar AC)
{
    return Trim(AS, TCharArray {AC});
}

// ---------------------------------------------------------------------------
// Case

QString TQzStringHelper::LowerCase(const QString& AS, TLocaleOptions ALocaleOptions)
{
    // loUserLocale maps case with the default QLocale; any other option maps ASCII letters only.
    if (ALocaleOptions == TLocaleOptions::loUserLocale)
        return ToLower(AS);
    QString result = AS;
    for (QChar& c : result)
        c = AsciiLower(c);
    return result;
}

QString TQzStringHelper::UpperCase(const QString& AS, TLocaleOptions ALocaleOptions)
{
    if (ALocaleOptions == TLocaleOptions::loUserLocale)
        return ToUpper(AS);
    QString result = AS;
    for (QChar& c : result)
        c = AsciiUpper(c);
    return result;
}

QString TQzStringHelper::ToLower(const QString& AS)
{
    return QLocale().toLower(AS);
}

QString TQzStringHelper::ToLower(const QString& AS, const QLocale& ALocale)
{
    return ALocale.toLower(AS);
}

QString TQzStringHelper::ToUpper(const QString& AS)
{
    return QLocale().toUpper(AS);
}

QString TQzStringHelper::ToUpper(const QString& AS, const QLocale& ALocale)
{
    return ALocale.toUpper(AS);
}

QString TQzStringHelper::ToLowerInvariant(const QString& AS)
{
    // Unicode case mapping without a locale.
    return AS.toLower();
}

QString TQzStringHelper::ToUpperInvariant(const QString& AS)
{
    return AS.toUpper();
}

QString TQzStringHelper::HToCapital(const QString& AS)
{
    if (AS.isEmpty())
        return AS;
    QString result = AS;
    // Only the first code unit is upper-cased, by Unicode rules; the rest is kept as it is.
    result[0] = result.at(0).toUpper();
    return result;
}

// ---------------------------------------------------------------------------
// Splitting and joining

namespace {

// Parts between separators. Find(From) gives the next separator's position
// and length, or a negative position. At most Count parts are returned;
// the text after the last of them is dropped.
template <typename FindNext>
QStringList SplitParts(const QString& AS, int ACount, TStringSplitOptions AOptions, FindNext AFind)
{
    QStringList parts;
    // Empty input gives no parts, not one empty part.
    if (AS.isEmpty() || ACount <= 0)
        return parts;
    qsizetype from = 0;
    // Stops once ACount parts are kept; with ExcludeEmpty, skipped empty parts do not count toward
    // ACount.
    while (parts.size() < ACount) {
        // FindNext returns a position and a length; a negative position means no separator is
        // left, so the rest of the text becomes the final part.
        const auto [pos, length] = AFind(from);
        const QString part = pos < 0 ? AS.mid(from) : AS.mid(from, pos - from);
        // "a,,b" split on ',' gives "a", "" and "b", or just "a" and "b" with ExcludeEmpty.
        if (!part.isEmpty() || AOptions != TStringSplitOptions::ExcludeEmpty)
            parts.append(part);
        if (pos < 0)
            break;
        from = pos + length;
    }
    // ExcludeLastEmpty drops only a trailing empty part, such as the one that "a,b," produces.
    if (AOptions == TStringSplitOptions::ExcludeLastEmpty && !parts.isEmpty()
        && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

QStringList TQzStringHelper::Split(const QString& AS, const TCharArray& ASeparators,
                                   TStringSplitOptions AOptions)
{
    return Split(AS, ASeparators, std::numeric_limits<int>::max(), AOptions);
}

QStringList TQzStringHelper::Split(const QString& S, const TCharArray& ASeparators, int ACount,
                                   TStringSplitOptions AOptions)
{
    return SplitParts(S, ACount, AOptions, [&](qsizetype AFrom) {
        // Each separator character is one code unit long.
        return std::pair<qsizetype, qsizetype>(IndexOfAny(S, ASeparators, int(AFrom)), 1);
    });
}

QStringList TQzStringHelper::Split(const QString& AS, const QStringList& ASeparators,
                                   TStringSplitOptions AOptions)
{
    return Split(AS, ASeparators, std::numeric_limits<int>::max(), AOptions);
}

QStringList TQzStringHelper::Split(const QString& S, const QStringList& ASeparators, int ACount,
                                   TStringSplitOptions AOptions)
{
    return SplitParts(S, ACount, AOptions, [&](qsizetype AFrom) {
        qsizetype best = -1;
        qsizetype bestLength = 0;
        // The earliest match wins. A later separator replaces the current one only if it is
        // strictly earlier, so at equal positions the first listed is kept. Empty separators are
        // ignored.
        for (const QString& separator : ASeparators) {
            if (separator.isEmpty())
                continue;
            const qsizetype pos = S.indexOf(separator, AFrom);
            if (pos >= 0 && (best < 0 || pos < best)) {
                best = pos;
                bestLength = separator.size();
            }
        }
        return std::pair<qsizetype, qsizetype>(best, bestLength);
    });
}

QString TQzStringHelper::Join(const QString& ASeparator, const QStringList& AValues)
{
    return AValues.join(ASeparator);
}

QString TQzStringHelper::Join(const QString& ASeparator, const QStringList& AValues,
                              int AStartIndex, int ACount)
{
    // mid trims the range to the list, so out-of-range arguments join fewer items.
    return AValues.mid(AStartIndex, ACount).join(ASeparator);
}

QString TQzStringHelper::Join(const QString& ASeparator, const QVariantList& AValues)
{
    QStringList texts;
    texts.reserve(AValues.size());
    for (const QVariant& v : AValues)
        texts.append(VariantText(v));
    return texts.join(ASeparator);
}

QString TQzStringHelper::HExtractToDelimiter(QString& AS, const QString& ADelimiter)
{
    const qsizetype pos = AS.indexOf(ADelimiter);
    // When the delimiter is missing, the result is empty and AS is left unchanged.
    if (pos < 0)
        return QString();
    const QString head = AS.left(pos);
    // AS loses the head and the delimiter: "a=b" split at "=" returns "a" and leaves "b".
    AS = AS.mid(pos + ADelimiter.size());
    return head;
}

QString TQzStringHelper::HRepeat(const QString& AS, int ACount)
{
    return ACount > 0 ? AS.repeated(ACount) : QString();
}

QString TQzStringHelper::HConcat(const QString& AS, const QString& ASeparator,
                                 const QString& AValue)
{
    // The separator goes only between two non-empty parts, so HConcat over "a", "" and "b" with
    // "," gives "a,b".
    if (AS.isEmpty())
        return AValue;
    if (AValue.isEmpty())
        return AS;
    return AS + ASeparator + AValue;
}

QString TQzStringHelper::HConcat(const QString& ASeparator, const QStringList& AValues)
{
    QString result;
    for (const QString& value : AValues)
        result = HConcat(result, ASeparator, value);
    return result;
}

QString TQzStringHelper::HAppendLine(const QString& AS, const QString& ALine)
{
    // Lines are joined with CR LF.
    return HConcat(AS, QStringLiteral("\r\n"), ALine);
}

QString TQzStringHelper::HIfEmpty(const QString& AS, const QString& ADefault)
{
    return AS.isEmpty() ? ADefault : AS;
}

QString TQzStringHelper::HTruncate(const QString& AS, int AMaxLength, const QString& ASuffix)
{
    // The suffix overwrites the end of the kept text, so the result is exactly AMaxLength long:
    // "abcdefgh" at 6 with "..." gives "abc...". A suffix longer than AMaxLength is not added.
    if (AS.size() <= AMaxLength)
        return AS;
    QString result = AS.left(std::max(0, AMaxLength));
    const qsizetype start = AMaxLength - ASuffix.size();
    if (start >= 0)
        result.replace(start, ASuffix.size(), ASuffix);
    return result;
}

QString TQzStringHelper::HExcludeLeading(const QString& AS, QChar AC)
{
    return (!AS.isEmpty() && AS.front() == AC) ? AS.mid(1) : AS;
}

QString TQzStringHelper::HExcludeLeading(const QString& AS, const QString& APrefix,
                                         bool AIgnoreCase)
{
    return StartsWith(AS, APrefix, AIgnoreCase) ? AS.mid(APrefix.size()) : AS;
}

QString TQzStringHelper::HIncludeLeading(const QString& AS, const QString& APrefix,
                                         bool AIgnoreCase)
{
    return StartsWith(AS, APrefix, AIgnoreCase) ? AS : APrefix + AS;
}

QString TQzStringHelper::HExcludeTrailing(const QString& AS, QChar AC)
{
    return (!AS.isEmpty() && AS.back() == AC) ? AS.chopped(1) : AS;
}

QString TQzStringHelper::HExcludeTrailing(const QString& AS, const QString& ASuffix,
                                          bool AIgnoreCase)
{
    // chopped removes the suffix's length; with case ignored, the removed text may differ in case
    // from ASuffix.
    return EndsWith(AS, ASuffix, AIgnoreCase) ? AS.chopped(ASuffix.size()) : AS;
}

QString TQzStringHelper::HIncludeTrailing(const QString& AS, const QString& ASuffix,
                                          bool AIgnoreCase)
{
    return EndsWith(AS, ASuffix, AIgnoreCase) ? AS : AS + ASuffix;
}

// ---------------------------------------------------------------------------
// Escape sequences and byte-order marks

QString TQzStringHelper::HToEscapeSequence(const QString& AS, const TSysCharSet& ACharsToEscape)
{
    QString result;
    result.reserve(AS.size());
    for (const QChar c : AS) {
        switch (c.unicode()) {
        // Named control characters get letter escapes; the other code units below 32 use the \x
        // form.
        case 7:
            result += QLatin1String("\\a");
            break;
        case 8:
            result += QLatin1String("\\b");
            break;
        case 9:
            result += QLatin1String("\\t");
            break;
        case 10:
            result += QLatin1String("\\n");
            break;
        case 11:
            result += QLatin1String("\\v");
            break;
        case 12:
            result += QLatin1String("\\f");
            break;
        case 13:
            result += QLatin1String("\\r");
            break;
        case 27:
            result += QLatin1String("\\e");
            break;
        case u'\\':
            result += QLatin1String("\\\\");
            break;
        default:
            if (c.unicode() < 32) {
                // Two upper-case hex digits; for example, code 1 becomes \x01.
                result += QLatin1String("\\x")
                    + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            } else if (ACharsToEscape.Contains(c)) {
                result += u'\\';
                result += c;
            } else {
                result += c;
            }
        }
    }
    return result;
}

QString TQzStringHelper::HFromEscapeSequence(const QString& AS)
{
    QString result;
    result.reserve(AS.size());
    const qsizetype n = AS.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = AS.at(i);
        if (c != u'\\') {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // a backslash at the very end is dropped
        const QChar e = AS.at(i + 1);
        i += 2; // past the backslash and the letter
        // Escape letters are matched ignoring ASCII case, so \N is a line feed as well.
        switch (AsciiLower(e).unicode()) {
        case u'a':
            result += QChar(7);
            break;
        case u'b':
            result += QChar(8);
            break;
        case u'e':
            result += QChar(27);
            break;
        case u'f':
            result += QChar(12);
            break;
        case u'n':
            result += QChar(10);
            break;
        case u'r':
            result += QChar(13);
            break;
        case u't':
            result += QChar(9);
            break;
        case u'v':
            result += QChar(11);
            break;
        case u'x':
            // Exactly two hex digits give one code unit; for example, \x41 gives code unit 0x41.
            if (const auto value = ReadHex(AS, i, 2)) {
                result += QChar(*value);
                i += 2;
            } else {
                ++i; // nothing is produced; the code unit after the letter is skipped
            }
            break;
        case u'u':
            // Four hex digits are tried first, then two.
            if (const auto value = ReadHex(AS, i, 4)) {
                result += QChar(*value);
                i += 4;
            } else if (const auto shortValue = ReadHex(AS, i, 2)) {
                result += QChar(*shortValue);
                i += 2;
            } else {
                ++i;
            }
            break;
        case u'0':
            // \0 followed by x or X and two hex digits works like \x. Otherwise \0 is a null
            // character, and what follows is read normally.
            if (i < n && (AS.at(i) == u'x' || AS.at(i) == u'X')) {
                if (const auto value = ReadHex(AS, i + 1, 2)) {
                    result += QChar(*value);
                    i += 3;
                    break;
                }
            }
            result += QChar(0);
            break;
        default:
            // Any other escaped character stands for itself: a doubled backslash gives one
            // backslash, and \q gives q.
            result += e;
        }
    }
    return result;
}

QString TQzStringHelper::HRemoveBOM(const QString& AS)
{
    qsizetype first = 0;
    // Every leading byte-order mark is removed, not only the first; marks elsewhere are kept.
    while (first < AS.size() && AS.at(first) == QChar(0xFEFF))
        ++first;
    return AS.mid(first);
}

// ---------------------------------------------------------------------------
// Formatting

QString TQzStringHelper::Format(const QString& APattern, const QVariantList& AArgs)
{
    // Without explicit settings, formatting uses the invariant settings, not the user's locale.
    return HFormat(APattern, AArgs, TFormatSettings::Invariant());
}

QString TQzStringHelper::HFormat(const QString& APattern, const QVariantList& AArgs)
{
    return HFormat(APattern, AArgs, TFormatSettings::Invariant());
}

QString TQzStringHelper::HFormat(const QString& APattern, const QVariantList& AArgs,
                                 const TFormatSettings& AFormatSettings)
{
    return TFormatter(APattern, AArgs, AFormatSettings).Run();
}

QString TQzStringHelper::HFormat(const QString& APattern, const QString& AValue)
{
    return HFormat(APattern, QVariantList {AValue});
}

QString TQzStringHelper::HFormat(const QString& APattern, int AValue)
{
    return HFormat(APattern, QVariantList {AValue});
}

QString TQzStringHelper::HFormat(const QString& APattern, qint64 AValue)
{
    return HFormat(APattern, QVariantList {AValue});
}

QString TQzStringHelper::HFormat(const QString& APattern, double AValue)
{
    return HFormat(APattern, QVariantList {AValue});
}

// ---------------------------------------------------------------------------
// Values to text and back

QString TQzStringHelper::Parse(int AValue)
{
    return QString::number(AValue);
}

QString TQzStringHelper::Parse(qint64 AValue)
{
    return QString::number(AValue);
}

QString TQzStringHelper::Parse(bool AValue)
{
    // True prints as "-1", which ParseBoolean reads back as true, since any non-zero number is
    // true.
    return AValue ? QStringLiteral("-1") : QStringLiteral("0");
}

QString TQzStringHelper::Parse(double AValue)
{
    return TFormatSettings::Invariant().FloatToStr(AValue);
}

bool TQzStringHelper::ToBoolean(const QString& AS)
{
    if (const auto value = ParseBoolean(AS))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(AS));
}

int TQzStringHelper::ToInteger(const QString& AS)
{
    if (const auto value = ParseInteger<qint32>(AS))
        return *value;
    throw EConvertError(InvalidIntegerMessage(AS));
}

qint64 TQzStringHelper::ToInt64(const QString& AS)
{
    if (const auto value = ParseInteger<qint64>(AS))
        return *value;
    throw EConvertError(InvalidIntegerMessage(AS));
}

float TQzStringHelper::ToSingle(const QString& AS)
{
    const double value = ToDouble(AS);
    // Infinities and NaN pass through; finite values beyond float range are rejected instead of
    // becoming infinite.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AS));
    return float(value);
}

double TQzStringHelper::ToDouble(const QString& AS)
{
    // The period is the decimal separator whatever the locale.
    if (const auto value = QzParseFloat(AS, u'.'))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AS));
}

double TQzStringHelper::ToExtended(const QString& AS)
{
    return ToDouble(AS);
}

int TQzStringHelper::ToIntegerDef(const QString& AS, int ADefault)
{
    // Any parse failure gives ADefault instead of throwing.
    return ParseInteger<qint32>(AS).value_or(ADefault);
}

// ---------------------------------------------------------------------------
// Random text

QString TQzStringHelper::HRandom(int ALength, const TCharArray& AChars)
{
    return RandomFrom(ALength, AChars);
}

QString TQzStringHelper::HRandom(int ALength, const TSysCharSet& ACharSet)
{
    return RandomFrom(ALength, ACharSet.ToArray());
}

QString TQzStringHelper::HRandomAZ09(int ALength)
{
    // Built once: 26 letters and 10 digits.
    static const TCharArray chars = CharRange(u'A', u'Z') + CharRange(u'0', u'9');
    return RandomFrom(ALength, chars);
}

QString TQzStringHelper::HRandomAZ(int ALength)
{
    static const TCharArray chars = CharRange(u'A', u'Z');
    return RandomFrom(ALength, chars);
}

QString TQzStringHelper::HRandom09(int ALength)
{
    static const TCharArray chars = CharRange(u'0', u'9');
    return RandomFrom(ALength, chars);
}

// NaN and infinities get the same spellings as FloatToDecimal; other values go through the C
// locale.
QString QzFloatToStr(double AValue, QChar ADecimalSeparator)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // QLocale::c() gives a period and no grouping, and FloatingPointShortest gives the fewest
    // digits that read back as the same double, in fixed notation.
    QString text = QLocale::c().toString(AValue, 'f', QLocale::FloatingPointShortest);
    if (ADecimalSeparator != u'.')
        text.replace(u'.', ADecimalSeparator);
    // Only the period is swapped, so the output never has grouping separators.
    return text;
}

std::optional<double> QzParseFloat(const QString& AS, QChar ADecimalSeparator)
{
    qsizetype i = 0;
    qsizetype n = AS.size();
    // Only the space character is allowed at either end.
    while (i < n && AS.at(i) == u' ')
        ++i;
    while (n > i && AS.at(n - 1) == u' ')
        --n;
    std::string text;
    if (i < n && (AS.at(i) == u'-' || AS.at(i) == u'+')) {
        if (AS.at(i) == u'-')
            text += '-';
        ++i;
    }
    // Counts mantissa digits on both sides of the separator, so ".5" and "5." are valid but "."
    // alone is not.
    int digits = 0;
    while (i < n && AS.at(i) >= u'0' && AS.at(i) <= u'9') {
        text += char(AS.at(i).unicode());
        ++digits;
        ++i;
    }
    if (i < n && AS.at(i) == ADecimalSeparator) {
        ++i;
        std::string fraction;
        while (i < n && AS.at(i) >= u'0' && AS.at(i) <= u'9') {
            fraction += char(AS.at(i).unicode());
            ++i;
        }
        // A separator with no fraction digits adds nothing, so "5." becomes "5".
        if (!fraction.empty())
            text += '.' + fraction;
        digits += int(fraction.size());
    }
    if (digits == 0)
        return std::nullopt;
    // Remembered so that a range error can be told apart as overflow or underflow.
    bool negativeExponent = false;
    if (i < n && (AS.at(i) == u'e' || AS.at(i) == u'E')) {
        text += 'e';
        ++i;
        if (i < n && (AS.at(i) == u'-' || AS.at(i) == u'+')) {
            negativeExponent = AS.at(i) == u'-';
            text += char(AS.at(i).unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && AS.at(i) >= u'0' && AS.at(i) <= u'9') {
            text += char(AS.at(i).unicode());
            ++exponentDigits;
            ++i;
        }
        // An 'e' must be followed by at least one digit, so "1e" and "1e+" fail.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left after the number, such as a letter or a tab, fails the parse.
    if (i != n)
        return std::nullopt;
    double value = 0;
    const char* first = text.data();
    if (*first == '-')
        ++first; // from_chars takes no plus sign; the minus is applied below
    // from_chars always reads a period, so the text built above uses '.' whatever
    // ADecimalSeparator is.
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // "1e400" fails as an overflow, while "1e-400" reads as zero.
    if (error == std::errc::result_out_of_range) {
        if (!negativeExponent)
            return std::nullopt; // overflow
        value = 0; // underflow reads as zero
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // The sign is applied last, so "-0" gives negative zero.
    return text.front() == '-' ? -value : value;
}
