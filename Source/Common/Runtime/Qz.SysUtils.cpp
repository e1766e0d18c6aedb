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
    for (char16_t c : AChars)
        Include(QChar(c));
}

void TSysCharSet::Include(QChar C)
{
    if (C.unicode() < 256)
        FBits.set(C.unicode());
}

TCharArray TSysCharSet::ToArray() const
{
    TCharArray result;
    for (ushort c = 0; c < 256; ++c) {
        if (FBits.test(c))
            result.append(QChar(c));
    }
    return result;
}

const TFormatSettings& TFormatSettings::Invariant()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.CurrencyString = QStringLiteral("\u00A4");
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
        s.NegCurrFormat = 0;
        return s;
    }();
    return settings;
}

namespace {

// ---------------------------------------------------------------------------
// Small helpers

bool IsTrimSpace(QChar c)
{
    return c.unicode() <= 0x20;
}

QChar AsciiUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 0x20) : c;
}

QChar AsciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 0x20) : c;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

Qt::CaseSensitivity CaseOf(bool ignoreCase)
{
    return ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// One collator per thread, kind and locale: building one is costly and a
// collator must not be shared between threads.
int CollatedCompare(QStringView a, QStringView b, bool ignoreCase, const QLocale& locale)
{
    thread_local std::unique_ptr<QCollator> collators[2];
    std::unique_ptr<QCollator>& collator = collators[ignoreCase ? 1 : 0];
    if (!collator || collator->locale() != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(CaseOf(ignoreCase));
    }
    return Sign(collator->compare(a, b));
}

// The Count code units that end at StartIndex, clamped to the string.
QStringView BackwardWindow(const QString& s, int startIndex, int count, int& windowStart)
{
    const int last = std::min(startIndex, int(s.size()) - 1);
    const int first = std::max(0, startIndex - count + 1);
    windowStart = first;
    if (last < first)
        return {};
    return QStringView(s).mid(first, last - first + 1);
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return c.unicode() - u'A' + 10;
}

// Reads Count hexadecimal digits at Pos; nullopt unless all are there.
std::optional<ushort> ReadHex(const QString& s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return std::nullopt;
    ushort value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s.at(pos + i);
        if (!IsHexDigit(c))
            return std::nullopt;
        value = ushort(value * 16 + HexValue(c));
    }
    return value;
}

QString InvalidInteger(const QString& s)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(s);
}

// ---------------------------------------------------------------------------
// Number parsing with the run-time library's rules

// Leading blanks, a sign, then decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; nothing may follow. Hexadecimal text may use
// the whole unsigned range and wraps into the signed type.
template <typename T> std::optional<T> ParseInteger(const QString& s)
{
    using U = std::make_unsigned_t<T>;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (s.at(i) == u'$' || s.at(i) == u'x' || s.at(i) == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    const U limit = hex ? std::numeric_limits<U>::max()
                        : U(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    const U base = hex ? 16 : 10;
    U value = 0;
    for (; i < n; ++i) {
        const QChar c = s.at(i);
        U digit;
        if (hex && IsHexDigit(c))
            digit = U(HexValue(c));
        else if (c >= u'0' && c <= u'9')
            digit = U(c.unicode() - u'0');
        else
            return std::nullopt;
        if (value > (limit - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    if (negative)
        value = U(0) - value;
    return T(value);
}

std::optional<bool> ParseBoolean(const QString& s)
{
    if (const auto number = QzParseFloat(s, u'.'))
        return *number != 0;
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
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
    std::string Digits;
    int Exponent = 0;
};

constexpr int MaxSignificant = 17; // all a double holds

// Rounds half away from zero to at most Precision significant digits and at
// most Decimals digits after the decimal point, as the run-time library does
// on its decimal digits (so 0.125 becomes 0.13 with two decimals).
TFloatRec FloatToDecimal(double value, int precision, int decimals)
{
    TFloatRec rec;
    rec.Negative = std::signbit(value);
    if (std::isnan(value)) {
        rec.Special = true;
        rec.Text = QStringLiteral("NAN");
        return rec;
    }
    if (std::isinf(value)) {
        rec.Special = true;
        rec.Text = rec.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
        return rec;
    }
    if (value == 0) {
        rec.Negative = false;
        return rec;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, MaxSignificant - 1);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    for (size_t k = 0; k < e; ++k) {
        if (text[k] != '.')
            rec.Digits += text[k];
    }
    rec.Exponent = std::stoi(text.substr(e + 1)) + 1;

    const int keep = std::min(precision, rec.Exponent + decimals);
    if (keep < 0) {
        rec.Digits.clear();
    } else if (size_t(keep) < rec.Digits.size()) {
        const bool roundUp = rec.Digits[size_t(keep)] >= '5';
        rec.Digits.resize(size_t(keep));
        if (roundUp) {
            int k = keep - 1;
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
    while (!rec.Digits.empty() && rec.Digits.back() == '0')
        rec.Digits.pop_back();
    if (rec.Digits.empty()) {
        rec.Negative = false;
        rec.Exponent = 0;
    }
    return rec;
}

QChar DigitAt(const TFloatRec& rec, int pos)
{
    return (pos >= 0 && size_t(pos) < rec.Digits.size()) ? QChar(rec.Digits[size_t(pos)])
                                                         : QChar(u'0');
}

QString GroupThousands(const QString& digits, QChar separator)
{
    if (separator.isNull())
        return digits;
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (k > 0 && (n - k) % 3 == 0)
            result += separator;
        result += digits.at(k);
    }
    return result;
}

// Fixed-point digits without sign: integer part, separator, Decimals digits.
QString FixedDigits(const TFloatRec& rec, int decimals, bool thousands, const TFormatSettings& fs)
{
    QString integerPart;
    if (rec.Exponent <= 0) {
        integerPart = QStringLiteral("0");
    } else {
        for (int k = 0; k < rec.Exponent; ++k)
            integerPart += DigitAt(rec, k);
    }
    QString result = thousands ? GroupThousands(integerPart, fs.ThousandSeparator) : integerPart;
    if (decimals > 0) {
        result += fs.DecimalSeparator;
        for (int k = 0; k < decimals; ++k)
            result += DigitAt(rec, rec.Exponent + k);
    }
    return result;
}

QString WithSign(const TFloatRec& rec, const QString& text)
{
    return rec.Negative ? u'-' + text : text;
}

QString FormatFixed(double value, int decimals, bool thousands, const TFormatSettings& fs)
{
    const TFloatRec rec = FloatToDecimal(value, MaxSignificant + 1, decimals);
    if (rec.Special)
        return rec.Text;
    return WithSign(rec, FixedDigits(rec, decimals, thousands, fs));
}

QString FormatExponent(double value, int precision, const TFormatSettings& fs)
{
    const TFloatRec rec = FloatToDecimal(value, precision, 9999);
    if (rec.Special)
        return rec.Text;
    QString mantissa = DigitAt(rec, 0);
    if (precision > 1) {
        mantissa += fs.DecimalSeparator;
        for (int k = 1; k < precision; ++k)
            mantissa += DigitAt(rec, k);
    }
    const int exponent = rec.Digits.empty() ? 0 : rec.Exponent - 1;
    const QString exponentText = QString::number(std::abs(exponent)).rightJustified(3, u'0');
    return WithSign(rec, mantissa + u'E' + (exponent < 0 ? u'-' : u'+') + exponentText);
}

// The shorter of fixed and scientific notation, with Precision significant
// digits and no trailing zeros (FloatToStr is this with precision 15).
QString FormatGeneral(double value, int precision, const TFormatSettings& fs)
{
    const TFloatRec rec = FloatToDecimal(value, precision, 9999);
    if (rec.Special)
        return rec.Text;
    if (rec.Digits.empty())
        return QStringLiteral("0");
    const int digitCount = int(rec.Digits.size());
    QString text;
    if (rec.Exponent > precision || rec.Exponent < -3) {
        text = DigitAt(rec, 0);
        if (digitCount > 1) {
            text += fs.DecimalSeparator;
            for (int k = 1; k < digitCount; ++k)
                text += DigitAt(rec, k);
        }
        const int exponent = rec.Exponent - 1;
        text += u'E';
        if (exponent < 0)
            text += u'-';
        text += QString::number(std::abs(exponent));
    } else {
        text = FixedDigits(rec, std::max(0, digitCount - rec.Exponent), false, fs);
    }
    return WithSign(rec, text);
}

QString FormatCurrency(double value, int decimals, const TFormatSettings& fs)
{
    const TFloatRec rec = FloatToDecimal(value, MaxSignificant + 1, decimals);
    if (rec.Special)
        return rec.Text;
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const negative[]
        = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
           "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const char* layout = rec.Negative ? negative[std::min<int>(fs.NegCurrFormat, 15)]
                                      : positive[std::min<int>(fs.CurrencyFormat, 3)];
    const QString number = FixedDigits(rec, decimals, true, fs);
    QString result;
    for (const char* p = layout; *p; ++p) {
        if (*p == '$')
            result += fs.CurrencyString;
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
    Integer32,
    Integer64,
    Unsigned,
    Float,
    Text,
    Pointer,
    Other
};

TArgKind KindOf(const QVariant& v)
{
    switch (v.metaType().id()) {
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
QString TextOf(const QVariant& arg)
{
    switch (arg.metaType().id()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(arg.toByteArray());
    case QMetaType::Char:
        return QString(QChar::fromLatin1(arg.value<char>()));
    case QMetaType::Char16:
        return QString(QChar(arg.value<char16_t>()));
    default:
        return arg.toString();
    }
}

class TFormatter
{
public:
    TFormatter(const QString& pattern, const QVariantList& args, const TFormatSettings& fs)
        : FPattern(pattern)
        , FArgs(args)
        , FSettings(fs)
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
            if (i < n && FPattern.at(i) == u'%') {
                FResult += u'%';
                ++i;
                continue;
            }
            i = Specifier(i);
        }
        return FResult;
    }

private:
    [[noreturn]] void Invalid() const
    {
        throw EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FPattern));
    }

    const QVariant& NextArg()
    {
        if (FArgIndex < 0 || FArgIndex >= FArgs.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FPattern));
        return FArgs.at(FArgIndex++);
    }

    // Digits, or "*" for the next argument, which must be an integer.
    std::optional<int> Number(qsizetype& i)
    {
        const qsizetype n = FPattern.size();
        if (i < n && FPattern.at(i) == u'*') {
            ++i;
            const QVariant& arg = NextArg();
            const TArgKind kind = KindOf(arg);
            if (kind != TArgKind::Integer32 && kind != TArgKind::Integer64)
                Invalid();
            return int(arg.toLongLong());
        }
        if (i >= n || FPattern.at(i) < u'0' || FPattern.at(i) > u'9')
            return std::nullopt;
        qint64 value = 0;
        while (i < n && FPattern.at(i) >= u'0' && FPattern.at(i) <= u'9') {
            value = std::min<qint64>(value * 10 + (FPattern.at(i).unicode() - u'0'), 1 << 24);
            ++i;
        }
        return int(value);
    }

    qsizetype Specifier(qsizetype i)
    {
        const qsizetype n = FPattern.size();
        std::optional<int> width = Number(i);
        if (width && i < n && FPattern.at(i) == u':') {
            FArgIndex = *width;
            width.reset();
            ++i;
        }
        bool leftAlign = false;
        if (!width) {
            if (i < n && FPattern.at(i) == u'-') {
                leftAlign = true;
                ++i;
            }
            width = Number(i);
        }
        std::optional<int> precision;
        if (i < n && FPattern.at(i) == u'.') {
            ++i;
            precision = Number(i).value_or(0);
        }
        if (i >= n)
            Invalid();
        const QChar type = AsciiUpper(FPattern.at(i));
        ++i;

        QString text = Convert(type, precision);
        const int w = width.value_or(0);
        if (text.size() < w)
            text = leftAlign ? text.leftJustified(w) : text.rightJustified(w);
        FResult += text;
        return i;
    }

    QString Convert(QChar type, std::optional<int> precision)
    {
        switch (type.unicode()) {
        case u'D':
        case u'U':
        case u'X':
            return Integer(type, NextArg(), precision);
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M':
            return Float(type, NextArg(), precision);
        case u'S':
            return Text(NextArg(), precision);
        case u'P':
            return Pointer(NextArg());
        default:
            Invalid();
        }
    }

    QString Integer(QChar type, const QVariant& arg, std::optional<int> precision)
    {
        const TArgKind kind = KindOf(arg);
        QString digits;
        bool negative = false;
        switch (kind) {
        case TArgKind::Integer32:
        case TArgKind::Integer64: {
            const qint64 value = arg.toLongLong();
            if (type == u'D') {
                negative = value < 0;
                digits = QString::number(negative ? 0 - quint64(value) : quint64(value));
            } else {
                // Negative values print as their two's complement of the
                // argument's own width.
                const quint64 bits = kind == TArgKind::Integer32 ? quint64(quint32(qint32(value)))
                                                                 : quint64(value);
                digits = QString::number(bits, type == u'X' ? 16 : 10).toUpper();
            }
            break;
        }
        case TArgKind::Unsigned:
            digits = QString::number(arg.toULongLong(), type == u'X' ? 16 : 10).toUpper();
            break;
        default:
            Invalid();
        }
        if (precision && digits.size() < *precision)
            digits = digits.rightJustified(*precision, u'0');
        return negative ? u'-' + digits : digits;
    }

    QString Float(QChar type, const QVariant& arg, std::optional<int> precision)
    {
        if (KindOf(arg) != TArgKind::Float)
            Invalid();
        const double value = arg.toDouble();
        switch (type.unicode()) {
        case u'E':
            return FormatExponent(value, std::clamp(precision.value_or(15), 1, MaxSignificant + 1),
                                  FSettings);
        case u'F':
            return FormatFixed(value, std::clamp(precision.value_or(2), 0, 18), false, FSettings);
        case u'G':
            return FormatGeneral(value, std::clamp(precision.value_or(15), 1, MaxSignificant + 1),
                                 FSettings);
        case u'N':
            return FormatFixed(value, std::clamp(precision.value_or(2), 0, 18), true, FSettings);
        default:
            return FormatCurrency(value,
                                  std::clamp(precision.value_or(FSettings.CurrencyDecimals), 0, 18),
                                  FSettings);
        }
    }

    QString Text(const QVariant& arg, std::optional<int> precision)
    {
        if (KindOf(arg) != TArgKind::Text)
            Invalid();
        QString text = TextOf(arg);
        if (precision && text.size() > *precision)
            text.truncate(std::max(0, *precision));
        return text;
    }

    QString Pointer(const QVariant& arg)
    {
        if (KindOf(arg) != TArgKind::Pointer)
            Invalid();
        const void* p = arg.metaType().id() == QMetaType::VoidStar
            ? arg.value<void*>()
            : static_cast<const void*>(arg.value<QObject*>());
        return QString::number(quintptr(p), 16).toUpper().rightJustified(2 * sizeof(void*), u'0');
    }

    const QString& FPattern;
    const QVariantList& FArgs;
    const TFormatSettings& FSettings;
    QString FResult;
    qsizetype FArgIndex = 0;
};

QString VariantText(const QVariant& v)
{
    switch (KindOf(v)) {
    case TArgKind::Float:
        return FormatGeneral(v.toDouble(), 15, TFormatSettings::Invariant());
    case TArgKind::Text:
        return TextOf(v);
    default:
        if (v.metaType().id() == QMetaType::Bool)
            return TQzStringHelper::Parse(v.toBool());
        return v.toString();
    }
}

QString RandomFrom(int length, const TCharArray& chars)
{
    QString result;
    if (length <= 0 || chars.isEmpty())
        return result;
    result.reserve(length);
    for (int k = 0; k < length; ++k)
        result += chars.at(QRandomGenerator::global()->bounded(int(chars.size())));
    return result;
}

TCharArray CharRange(char16_t first, char16_t last)
{
    TCharArray chars;
    for (char16_t c = first; c <= last; ++c)
        chars.append(QChar(c));
    return chars;
}

} // namespace

// ---------------------------------------------------------------------------
// Comparison

int TQzStringHelper::Compare(const QString& A, const QString& B)
{
    return Compare(A, B, false, QLocale());
}

int TQzStringHelper::Compare(const QString& A, const QString& B, bool IgnoreCase)
{
    return Compare(A, B, IgnoreCase, QLocale());
}

int TQzStringHelper::Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length)
{
    return Compare(A, IndexA, B, IndexB, Length, false, QLocale());
}

int TQzStringHelper::Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length,
                             bool IgnoreCase)
{
    return Compare(A, IndexA, B, IndexB, Length, IgnoreCase, QLocale());
}

int TQzStringHelper::Compare(const QString& A, const QString& B, const QLocale& Locale)
{
    return Compare(A, B, false, Locale);
}

int TQzStringHelper::Compare(const QString& A, const QString& B, bool IgnoreCase,
                             const QLocale& Locale)
{
    return CollatedCompare(A, B, IgnoreCase, Locale);
}

int TQzStringHelper::Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length,
                             const QLocale& Locale)
{
    return Compare(A, IndexA, B, IndexB, Length, false, Locale);
}

int TQzStringHelper::Compare(const QString& A, int IndexA, const QString& B, int IndexB, int Length,
                             bool IgnoreCase, const QLocale& Locale)
{
    return CollatedCompare(QStringView(A).mid(IndexA, Length), QStringView(B).mid(IndexB, Length),
                           IgnoreCase, Locale);
}

int TQzStringHelper::CompareOrdinal(const QString& A, const QString& B)
{
    return Sign(QStringView(A).compare(QStringView(B), Qt::CaseSensitive));
}

int TQzStringHelper::CompareOrdinal(const QString& A, int IndexA, const QString& B, int IndexB,
                                    int Length)
{
    return Sign(QStringView(A).mid(IndexA, Length).compare(QStringView(B).mid(IndexB, Length)));
}

int TQzStringHelper::CompareText(const QString& A, const QString& B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype k = 0; k < n; ++k) {
        const int diff = AsciiUpper(A.at(k)).unicode() - AsciiUpper(B.at(k)).unicode();
        if (diff != 0)
            return Sign(diff);
    }
    return Sign(int(A.size() - B.size()));
}

int TQzStringHelper::CompareTo(const QString& S, const QString& B)
{
    return CompareOrdinal(S, B);
}

bool TQzStringHelper::Equals(const QString& A, const QString& B)
{
    return A == B;
}

bool TQzStringHelper::HEquals(const QString& S, const QString& Value, bool IgnoreCase)
{
    return Compare(S, Value, IgnoreCase) == 0;
}

bool TQzStringHelper::HSameTo(const QString& S, const QString& Value)
{
    return HEquals(S, Value, true);
}

bool TQzStringHelper::HInArray(const QString& S, const QStringList& Values, bool IgnoreCase)
{
    return std::any_of(Values.cbegin(), Values.cend(),
                       [&](const QString& v) { return HEquals(S, v, IgnoreCase); });
}

// ---------------------------------------------------------------------------
// Search

bool TQzStringHelper::Contains(const QString& S, const QString& Value)
{
    return S.contains(Value, Qt::CaseSensitive);
}

int TQzStringHelper::CountChar(const QString& S, QChar C)
{
    return int(S.count(C, Qt::CaseSensitive));
}

int TQzStringHelper::IndexOf(const QString& S, QChar C)
{
    return int(S.indexOf(C));
}

int TQzStringHelper::IndexOf(const QString& S, const QString& Value)
{
    return int(S.indexOf(Value));
}

int TQzStringHelper::IndexOf(const QString& S, QChar C, int StartIndex)
{
    return IndexOf(S, C, StartIndex, int(S.size()) - StartIndex);
}

int TQzStringHelper::IndexOf(const QString& S, const QString& Value, int StartIndex)
{
    return IndexOf(S, Value, StartIndex, int(S.size()) - StartIndex);
}

int TQzStringHelper::IndexOf(const QString& S, QChar C, int StartIndex, int Count)
{
    if (StartIndex < 0 || Count <= 0)
        return -1;
    const qsizetype pos = QStringView(S).mid(StartIndex, Count).indexOf(C);
    return pos < 0 ? -1 : StartIndex + int(pos);
}

int TQzStringHelper::IndexOf(const QString& S, const QString& Value, int StartIndex, int Count)
{
    if (StartIndex < 0 || Count < 0 || StartIndex > S.size())
        return -1;
    const qsizetype pos = QStringView(S).mid(StartIndex, Count).indexOf(Value);
    return pos < 0 ? -1 : StartIndex + int(pos);
}

int TQzStringHelper::IndexOfAny(const QString& S, const TCharArray& Chars)
{
    return IndexOfAny(S, Chars, 0, int(S.size()));
}

int TQzStringHelper::IndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex)
{
    return IndexOfAny(S, Chars, StartIndex, int(S.size()) - StartIndex);
}

int TQzStringHelper::IndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex,
                                int Count)
{
    const int end = std::min(int(S.size()), StartIndex + Count);
    for (int k = std::max(0, StartIndex); k < end; ++k) {
        if (Chars.contains(S.at(k)))
            return k;
    }
    return -1;
}

int TQzStringHelper::LastIndexOf(const QString& S, QChar C)
{
    return int(S.lastIndexOf(C));
}

int TQzStringHelper::LastIndexOf(const QString& S, const QString& Value)
{
    return LastIndexOf(S, Value, int(S.size()) - 1, int(S.size()));
}

int TQzStringHelper::LastIndexOf(const QString& S, QChar C, int StartIndex)
{
    return LastIndexOf(S, C, StartIndex, StartIndex + 1);
}

int TQzStringHelper::LastIndexOf(const QString& S, const QString& Value, int StartIndex)
{
    return LastIndexOf(S, Value, StartIndex, StartIndex + 1);
}

int TQzStringHelper::LastIndexOf(const QString& S, QChar C, int StartIndex, int Count)
{
    int first = 0;
    const QStringView window = BackwardWindow(S, StartIndex, Count, first);
    const qsizetype pos = window.lastIndexOf(C);
    return pos < 0 ? -1 : first + int(pos);
}

int TQzStringHelper::LastIndexOf(const QString& S, const QString& Value, int StartIndex, int Count)
{
    int first = 0;
    const QStringView window = BackwardWindow(S, StartIndex, Count, first);
    if (Value.isEmpty())
        return window.isEmpty() ? -1 : first + int(window.size()) - 1;
    const qsizetype pos = window.lastIndexOf(Value);
    return pos < 0 ? -1 : first + int(pos);
}

int TQzStringHelper::LastIndexOfAny(const QString& S, const TCharArray& Chars)
{
    return LastIndexOfAny(S, Chars, int(S.size()) - 1, int(S.size()));
}

int TQzStringHelper::LastIndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex)
{
    return LastIndexOfAny(S, Chars, StartIndex, StartIndex + 1);
}

int TQzStringHelper::LastIndexOfAny(const QString& S, const TCharArray& Chars, int StartIndex,
                                    int Count)
{
    int first = 0;
    const QStringView window = BackwardWindow(S, StartIndex, Count, first);
    for (qsizetype k = window.size() - 1; k >= 0; --k) {
        if (Chars.contains(window.at(k)))
            return first + int(k);
    }
    return -1;
}

bool TQzStringHelper::IsDelimiter(const QString& S, const QString& Delimiters, int Index)
{
    return Index >= 0 && Index < S.size() && Delimiters.contains(S.at(Index));
}

int TQzStringHelper::LastDelimiter(const QString& S, const QString& Delimiters)
{
    for (qsizetype k = S.size() - 1; k >= 0; --k) {
        if (Delimiters.contains(S.at(k)))
            return int(k);
    }
    return -1;
}

bool TQzStringHelper::StartsWith(const QString& S, const QString& Value, bool IgnoreCase)
{
    return S.startsWith(Value, CaseOf(IgnoreCase));
}

bool TQzStringHelper::EndsWith(const QString& S, const QString& Value, bool IgnoreCase)
{
    return S.endsWith(Value, CaseOf(IgnoreCase));
}

bool TQzStringHelper::EndsText(const QString& SubText, const QString& Text)
{
    return Text.endsWith(SubText, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Construction and access

QString TQzStringHelper::Copy(const QString& S)
{
    return S;
}

QString TQzStringHelper::Create(QChar C, int Count)
{
    return Count > 0 ? QString(Count, C) : QString();
}

QString TQzStringHelper::Create(const TCharArray& Chars)
{
    return QString(Chars.constData(), Chars.size());
}

QString TQzStringHelper::Create(const TCharArray& Chars, int StartIndex, int Length)
{
    return Create(Chars.mid(StartIndex, Length));
}

void TQzStringHelper::CopyTo(const QString& S, int SourceIndex, TCharArray& Destination,
                             int DestinationIndex, int Count)
{
    const QStringView source = QStringView(S).mid(SourceIndex, Count);
    if (Destination.size() < DestinationIndex + source.size())
        Destination.resize(DestinationIndex + source.size());
    std::copy(source.begin(), source.end(), Destination.begin() + DestinationIndex);
}

TCharArray TQzStringHelper::ToCharArray(const QString& S)
{
    return TCharArray(S.cbegin(), S.cend());
}

TCharArray TQzStringHelper::ToCharArray(const QString& S, int StartIndex, int Length)
{
    const QStringView part = QStringView(S).mid(StartIndex, Length);
    return TCharArray(part.begin(), part.end());
}

QChar TQzStringHelper::GetChars(const QString& S, int Index)
{
    return S.at(Index);
}

int TQzStringHelper::Length(const QString& S)
{
    return int(S.size());
}

size_t TQzStringHelper::GetHashCode(const QString& S)
{
    return qHash(S);
}

bool TQzStringHelper::IsEmpty(const QString& S)
{
    return S.isEmpty();
}

bool TQzStringHelper::IsNullOrEmpty(const QString& S)
{
    return S.isEmpty();
}

bool TQzStringHelper::IsNullOrWhiteSpace(const QString& S)
{
    return Trim(S).isEmpty();
}

bool TQzStringHelper::IsEmptyWT(const QString& S)
{
    return Trim(S).isEmpty();
}

// ---------------------------------------------------------------------------
// Editing

QString TQzStringHelper::Insert(const QString& S, int StartIndex, const QString& Value)
{
    QString result = S;
    return result.insert(StartIndex, Value);
}

QString TQzStringHelper::Remove(const QString& S, int StartIndex)
{
    return S.left(StartIndex);
}

QString TQzStringHelper::Remove(const QString& S, int StartIndex, int Count)
{
    QString result = S;
    return result.remove(StartIndex, Count);
}

QString TQzStringHelper::Substring(const QString& S, int StartIndex)
{
    return S.mid(StartIndex);
}

QString TQzStringHelper::Substring(const QString& S, int StartIndex, int Length)
{
    return S.mid(StartIndex, Length);
}

QString TQzStringHelper::PadLeft(const QString& S, int TotalWidth, QChar PaddingChar)
{
    const qsizetype missing = TotalWidth - S.size();
    return missing <= 0 ? S : QString(missing, PaddingChar) + S;
}

QString TQzStringHelper::PadRight(const QString& S, int TotalWidth, QChar PaddingChar)
{
    const qsizetype missing = TotalWidth - S.size();
    return missing <= 0 ? S : S + QString(missing, PaddingChar);
}

QString TQzStringHelper::QuotedString(const QString& S)
{
    return QuotedString(S, u'\'');
}

QString TQzStringHelper::QuotedString(const QString& S, QChar QuoteChar)
{
    QString result = S;
    result.replace(QuoteChar, QString(2, QuoteChar));
    return QuoteChar + result + QuoteChar;
}

QString TQzStringHelper::DeQuotedString(const QString& S, QChar QuoteChar)
{
    if (S.size() < 2 || S.front() != QuoteChar || S.back() != QuoteChar)
        return S;
    QString result = S.mid(1, S.size() - 2);
    return result.replace(QString(2, QuoteChar), QString(QuoteChar));
}

QString TQzStringHelper::Replace(const QString& S, QChar OldChar, QChar NewChar)
{
    return Replace(S, OldChar, NewChar, rfReplaceAll);
}

QString TQzStringHelper::Replace(const QString& S, QChar OldChar, QChar NewChar,
                                 TReplaceFlags Flags)
{
    return Replace(S, QString(OldChar), QString(NewChar), Flags);
}

QString TQzStringHelper::Replace(const QString& S, const QString& OldValue, const QString& NewValue)
{
    return Replace(S, OldValue, NewValue, rfReplaceAll);
}

QString TQzStringHelper::Replace(const QString& S, const QString& OldValue, const QString& NewValue,
                                 TReplaceFlags Flags)
{
    if (OldValue.isEmpty())
        return S;
    const Qt::CaseSensitivity cs = CaseOf(Flags.testFlag(rfIgnoreCase));
    if (Flags.testFlag(rfReplaceAll)) {
        QString result = S;
        return result.replace(OldValue, NewValue, cs);
    }
    const qsizetype pos = S.indexOf(OldValue, 0, cs);
    if (pos < 0)
        return S;
    QString result = S;
    return result.replace(pos, OldValue.size(), NewValue);
}

QString TQzStringHelper::ReplaceRecursive(const QString& S, const QString& OldValue,
                                          const QString& NewValue)
{
    if (OldValue.isEmpty())
        return S;
    QString result = Replace(S, OldValue, NewValue);
    if (NewValue.contains(OldValue))
        return result;
    while (result.contains(OldValue))
        result = Replace(result, OldValue, NewValue);
    return result;
}

QString TQzStringHelper::DeleteDuplicateSpaces(const QString& S)
{
    return ReplaceRecursive(Trim(S), QStringLiteral("  "), QStringLiteral(" "));
}

QString TQzStringHelper::HReplaceTag(const QString& S, const QString& Tag, const QString& Value)
{
    return Replace(S, u'[' + Tag + u']', Value, TReplaceFlags(rfReplaceAll | rfIgnoreCase));
}

// ---------------------------------------------------------------------------
// Trimming

QString TQzStringHelper::Trim(const QString& S)
{
    if (S.isEmpty() || (!IsTrimSpace(S.front()) && !IsTrimSpace(S.back())))
        return S;
    return TrimRight(TrimLeft(S));
}

QString TQzStringHelper::TrimLeft(const QString& S)
{
    qsizetype first = 0;
    while (first < S.size() && IsTrimSpace(S.at(first)))
        ++first;
    return first == 0 ? S : S.mid(first);
}

QString TQzStringHelper::TrimRight(const QString& S)
{
    qsizetype end = S.size();
    while (end > 0 && IsTrimSpace(S.at(end - 1)))
        --end;
    return end == S.size() ? S : S.left(end);
}

QString TQzStringHelper::Trim(const QString& S, const TCharArray& TrimChars)
{
    return TrimRight(TrimLeft(S, TrimChars), TrimChars);
}

QString TQzStringHelper::TrimLeft(const QString& S, const TCharArray& TrimChars)
{
    qsizetype first = 0;
    while (first < S.size() && TrimChars.contains(S.at(first)))
        ++first;
    return S.mid(first);
}

QString TQzStringHelper::TrimRight(const QString& S, const TCharArray& TrimChars)
{
    qsizetype end = S.size();
    while (end > 0 && TrimChars.contains(S.at(end - 1)))
        --end;
    return S.left(end);
}

QString TQzStringHelper::Trim(const QString& S, QChar C)
{
    return Trim(S, TCharArray {C});
}

// ---------------------------------------------------------------------------
// Case

QString TQzStringHelper::LowerCase(const QString& S, TLocaleOptions LocaleOptions)
{
    if (LocaleOptions == TLocaleOptions::loUserLocale)
        return ToLower(S);
    QString result = S;
    for (QChar& c : result)
        c = AsciiLower(c);
    return result;
}

QString TQzStringHelper::UpperCase(const QString& S, TLocaleOptions LocaleOptions)
{
    if (LocaleOptions == TLocaleOptions::loUserLocale)
        return ToUpper(S);
    QString result = S;
    for (QChar& c : result)
        c = AsciiUpper(c);
    return result;
}

QString TQzStringHelper::ToLower(const QString& S)
{
    return QLocale().toLower(S);
}

QString TQzStringHelper::ToLower(const QString& S, const QLocale& Locale)
{
    return Locale.toLower(S);
}

QString TQzStringHelper::ToUpper(const QString& S)
{
    return QLocale().toUpper(S);
}

QString TQzStringHelper::ToUpper(const QString& S, const QLocale& Locale)
{
    return Locale.toUpper(S);
}

QString TQzStringHelper::ToLowerInvariant(const QString& S)
{
    return S.toLower();
}

QString TQzStringHelper::ToUpperInvariant(const QString& S)
{
    return S.toUpper();
}

QString TQzStringHelper::HToCapital(const QString& S)
{
    if (S.isEmpty())
        return S;
    QString result = S;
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
QStringList SplitParts(const QString& s, int count, TStringSplitOptions options, FindNext find)
{
    QStringList parts;
    if (s.isEmpty() || count <= 0)
        return parts;
    qsizetype from = 0;
    while (parts.size() < count) {
        const auto [pos, length] = find(from);
        const QString part = pos < 0 ? s.mid(from) : s.mid(from, pos - from);
        if (!part.isEmpty() || options != TStringSplitOptions::ExcludeEmpty)
            parts.append(part);
        if (pos < 0)
            break;
        from = pos + length;
    }
    if (options == TStringSplitOptions::ExcludeLastEmpty && !parts.isEmpty()
        && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

QStringList TQzStringHelper::Split(const QString& S, const TCharArray& Separators,
                                   TStringSplitOptions Options)
{
    return Split(S, Separators, std::numeric_limits<int>::max(), Options);
}

QStringList TQzStringHelper::Split(const QString& S, const TCharArray& Separators, int Count,
                                   TStringSplitOptions Options)
{
    return SplitParts(S, Count, Options, [&](qsizetype from) {
        return std::pair<qsizetype, qsizetype>(IndexOfAny(S, Separators, int(from)), 1);
    });
}

QStringList TQzStringHelper::Split(const QString& S, const QStringList& Separators,
                                   TStringSplitOptions Options)
{
    return Split(S, Separators, std::numeric_limits<int>::max(), Options);
}

QStringList TQzStringHelper::Split(const QString& S, const QStringList& Separators, int Count,
                                   TStringSplitOptions Options)
{
    return SplitParts(S, Count, Options, [&](qsizetype from) {
        qsizetype best = -1;
        qsizetype bestLength = 0;
        for (const QString& separator : Separators) {
            if (separator.isEmpty())
                continue;
            const qsizetype pos = S.indexOf(separator, from);
            if (pos >= 0 && (best < 0 || pos < best)) {
                best = pos;
                bestLength = separator.size();
            }
        }
        return std::pair<qsizetype, qsizetype>(best, bestLength);
    });
}

QString TQzStringHelper::Join(const QString& Separator, const QStringList& Values)
{
    return Values.join(Separator);
}

QString TQzStringHelper::Join(const QString& Separator, const QStringList& Values, int StartIndex,
                              int Count)
{
    return Values.mid(StartIndex, Count).join(Separator);
}

QString TQzStringHelper::Join(const QString& Separator, const QVariantList& Values)
{
    QStringList texts;
    texts.reserve(Values.size());
    for (const QVariant& v : Values)
        texts.append(VariantText(v));
    return texts.join(Separator);
}

QString TQzStringHelper::HExtractToDelimiter(QString& S, const QString& Delimiter)
{
    const qsizetype pos = S.indexOf(Delimiter);
    if (pos < 0)
        return QString();
    const QString head = S.left(pos);
    S = S.mid(pos + Delimiter.size());
    return head;
}

QString TQzStringHelper::HRepeat(const QString& S, int Count)
{
    return Count > 0 ? S.repeated(Count) : QString();
}

QString TQzStringHelper::HConcat(const QString& S, const QString& Separator, const QString& Value)
{
    if (S.isEmpty())
        return Value;
    if (Value.isEmpty())
        return S;
    return S + Separator + Value;
}

QString TQzStringHelper::HConcat(const QString& Separator, const QStringList& Values)
{
    QString result;
    for (const QString& value : Values)
        result = HConcat(result, Separator, value);
    return result;
}

QString TQzStringHelper::HAppendLine(const QString& S, const QString& Line)
{
    return HConcat(S, QStringLiteral("\r\n"), Line);
}

QString TQzStringHelper::HIfEmpty(const QString& S, const QString& Default)
{
    return S.isEmpty() ? Default : S;
}

QString TQzStringHelper::HTruncate(const QString& S, int MaxLength, const QString& Suffix)
{
    if (S.size() <= MaxLength)
        return S;
    QString result = S.left(std::max(0, MaxLength));
    const qsizetype start = MaxLength - Suffix.size();
    if (start >= 0)
        result.replace(start, Suffix.size(), Suffix);
    return result;
}

QString TQzStringHelper::HExcludeLeading(const QString& S, QChar C)
{
    return (!S.isEmpty() && S.front() == C) ? S.mid(1) : S;
}

QString TQzStringHelper::HExcludeLeading(const QString& S, const QString& Prefix, bool IgnoreCase)
{
    return StartsWith(S, Prefix, IgnoreCase) ? S.mid(Prefix.size()) : S;
}

QString TQzStringHelper::HIncludeLeading(const QString& S, const QString& Prefix, bool IgnoreCase)
{
    return StartsWith(S, Prefix, IgnoreCase) ? S : Prefix + S;
}

QString TQzStringHelper::HExcludeTrailing(const QString& S, QChar C)
{
    return (!S.isEmpty() && S.back() == C) ? S.chopped(1) : S;
}

QString TQzStringHelper::HExcludeTrailing(const QString& S, const QString& Suffix, bool IgnoreCase)
{
    return EndsWith(S, Suffix, IgnoreCase) ? S.chopped(Suffix.size()) : S;
}

QString TQzStringHelper::HIncludeTrailing(const QString& S, const QString& Suffix, bool IgnoreCase)
{
    return EndsWith(S, Suffix, IgnoreCase) ? S : S + Suffix;
}

// ---------------------------------------------------------------------------
// Escape sequences and byte-order marks

QString TQzStringHelper::HToEscapeSequence(const QString& S, const TSysCharSet& CharsToEscape)
{
    QString result;
    result.reserve(S.size());
    for (const QChar c : S) {
        switch (c.unicode()) {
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
                result += QLatin1String("\\x")
                    + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            } else if (CharsToEscape.Contains(c)) {
                result += u'\\';
                result += c;
            } else {
                result += c;
            }
        }
    }
    return result;
}

QString TQzStringHelper::HFromEscapeSequence(const QString& S)
{
    QString result;
    result.reserve(S.size());
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = S.at(i);
        if (c != u'\\') {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // a backslash at the very end is dropped
        const QChar e = S.at(i + 1);
        i += 2; // past the backslash and the letter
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
            if (const auto value = ReadHex(S, i, 2)) {
                result += QChar(*value);
                i += 2;
            } else {
                ++i; // nothing is produced; the code unit after the letter is skipped
            }
            break;
        case u'u':
            if (const auto value = ReadHex(S, i, 4)) {
                result += QChar(*value);
                i += 4;
            } else if (const auto shortValue = ReadHex(S, i, 2)) {
                result += QChar(*shortValue);
                i += 2;
            } else {
                ++i;
            }
            break;
        case u'0':
            if (i < n && (S.at(i) == u'x' || S.at(i) == u'X')) {
                if (const auto value = ReadHex(S, i + 1, 2)) {
                    result += QChar(*value);
                    i += 3;
                    break;
                }
            }
            result += QChar(0);
            break;
        default:
            result += e;
        }
    }
    return result;
}

QString TQzStringHelper::HRemoveBOM(const QString& S)
{
    qsizetype first = 0;
    while (first < S.size() && S.at(first) == QChar(0xFEFF))
        ++first;
    return S.mid(first);
}

// ---------------------------------------------------------------------------
// Formatting

QString TQzStringHelper::Format(const QString& Pattern, const QVariantList& Args)
{
    return HFormat(Pattern, Args, TFormatSettings::Invariant());
}

QString TQzStringHelper::HFormat(const QString& Pattern, const QVariantList& Args)
{
    return HFormat(Pattern, Args, TFormatSettings::Invariant());
}

QString TQzStringHelper::HFormat(const QString& Pattern, const QVariantList& Args,
                                 const TFormatSettings& FormatSettings)
{
    return TFormatter(Pattern, Args, FormatSettings).Run();
}

QString TQzStringHelper::HFormat(const QString& Pattern, const QString& Value)
{
    return HFormat(Pattern, QVariantList {Value});
}

QString TQzStringHelper::HFormat(const QString& Pattern, int Value)
{
    return HFormat(Pattern, QVariantList {Value});
}

QString TQzStringHelper::HFormat(const QString& Pattern, qint64 Value)
{
    return HFormat(Pattern, QVariantList {Value});
}

QString TQzStringHelper::HFormat(const QString& Pattern, double Value)
{
    return HFormat(Pattern, QVariantList {Value});
}

// ---------------------------------------------------------------------------
// Values to text and back

QString TQzStringHelper::Parse(int Value)
{
    return QString::number(Value);
}

QString TQzStringHelper::Parse(qint64 Value)
{
    return QString::number(Value);
}

QString TQzStringHelper::Parse(bool Value)
{
    return Value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString TQzStringHelper::Parse(double Value)
{
    return TFormatSettings::Invariant().FloatToStr(Value);
}

bool TQzStringHelper::ToBoolean(const QString& S)
{
    if (const auto value = ParseBoolean(S))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(S));
}

int TQzStringHelper::ToInteger(const QString& S)
{
    if (const auto value = ParseInteger<qint32>(S))
        return *value;
    throw EConvertError(InvalidInteger(S));
}

qint64 TQzStringHelper::ToInt64(const QString& S)
{
    if (const auto value = ParseInteger<qint64>(S))
        return *value;
    throw EConvertError(InvalidInteger(S));
}

float TQzStringHelper::ToSingle(const QString& S)
{
    const double value = ToDouble(S);
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
    return float(value);
}

double TQzStringHelper::ToDouble(const QString& S)
{
    if (const auto value = QzParseFloat(S, u'.'))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
}

double TQzStringHelper::ToExtended(const QString& S)
{
    return ToDouble(S);
}

int TQzStringHelper::ToIntegerDef(const QString& S, int Default)
{
    return ParseInteger<qint32>(S).value_or(Default);
}

// ---------------------------------------------------------------------------
// Random text

QString TQzStringHelper::HRandom(int Length, const TCharArray& Chars)
{
    return RandomFrom(Length, Chars);
}

QString TQzStringHelper::HRandom(int Length, const TSysCharSet& CharSet)
{
    return RandomFrom(Length, CharSet.ToArray());
}

QString TQzStringHelper::HRandomAZ09(int Length)
{
    static const TCharArray chars = CharRange(u'A', u'Z') + CharRange(u'0', u'9');
    return RandomFrom(Length, chars);
}

QString TQzStringHelper::HRandomAZ(int Length)
{
    static const TCharArray chars = CharRange(u'A', u'Z');
    return RandomFrom(Length, chars);
}

QString TQzStringHelper::HRandom09(int Length)
{
    static const TCharArray chars = CharRange(u'0', u'9');
    return RandomFrom(Length, chars);
}

QString QzFloatToStr(double Value, QChar DecimalSeparator)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString text = QLocale::c().toString(Value, 'f', QLocale::FloatingPointShortest);
    if (DecimalSeparator != u'.')
        text.replace(u'.', DecimalSeparator);
    return text;
}

std::optional<double> QzParseFloat(const QString& s, QChar DecimalSeparator)
{
    qsizetype i = 0;
    qsizetype n = s.size();
    while (i < n && s.at(i) == u' ')
        ++i;
    while (n > i && s.at(n - 1) == u' ')
        --n;
    std::string text;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+')) {
        if (s.at(i) == u'-')
            text += '-';
        ++i;
    }
    int digits = 0;
    while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
        text += char(s.at(i).unicode());
        ++digits;
        ++i;
    }
    if (i < n && s.at(i) == DecimalSeparator) {
        ++i;
        std::string fraction;
        while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
            fraction += char(s.at(i).unicode());
            ++i;
        }
        if (!fraction.empty())
            text += '.' + fraction;
        digits += int(fraction.size());
    }
    if (digits == 0)
        return std::nullopt;
    bool negativeExponent = false;
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        text += 'e';
        ++i;
        if (i < n && (s.at(i) == u'-' || s.at(i) == u'+')) {
            negativeExponent = s.at(i) == u'-';
            text += char(s.at(i).unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
            text += char(s.at(i).unicode());
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const char* first = text.data();
    if (*first == '-')
        ++first; // from_chars takes no plus sign; the minus is applied below
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (!negativeExponent)
            return std::nullopt; // overflow
        value = 0; // underflow reads as zero
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return text.front() == '-' ? -value : value;
}
