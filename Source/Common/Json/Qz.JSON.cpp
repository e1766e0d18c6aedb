/*
 * Holds JSON as a tree of TJsonValue, whose variant is null, Boolean, number, string, array or
 * object, and reads and writes it as text. Objects keep their members as an ordered list of pairs,
 * so key order and duplicate keys survive. Numbers read from text keep their written spelling.
 * Parse and PrettyPrintJSON first let QzParseJson, built on QJsonDocument, accept the text, then
 * walk it with readers that assume it is well formed. The pretty printer and HMemberText walk
 * UTF-8 bytes directly and stream strings in pieces into a TBoundedText, which keeps a prefix up
 * to a length limit and counts the rest.
 */
#include "Qz.JSON.h"

#include "Qz.SysUtils.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

TJsonValue::TJsonValue(bool AValue)
    : FValue(AValue)
{
}

// An int is widened to the same signed 64-bit alternative as a qint64, so both print alike.
TJsonValue::TJsonValue(int AValue)
    : FValue(TNumber(qint64(AValue)))
{
}

TJsonValue::TJsonValue(qint64 AValue)
    : FValue(TNumber(AValue))
{
}

TJsonValue::TJsonValue(quint64 AValue)
    : FValue(TNumber(AValue))
{
}

TJsonValue::TJsonValue(double AValue)
    : FValue(TNumber(AValue))
{
}

TJsonValue::TJsonValue(const QString& AValue)
    : FValue(AValue)
{
}

TJsonValue::TJsonValue(const char* AUtf8)
    : FValue(QString::fromUtf8(AUtf8))
{
}

// Array() and Object() make empty containers; Append and Add work only on values made this way or
// read as such, while a default value is null.
TJsonValue TJsonValue::Array()
{
    TJsonValue value;
    value.FValue = std::vector<TJsonValue>();
    return value;
}

TJsonValue TJsonValue::Object()
{
    TJsonValue value;
    value.FValue = std::vector<TMember>();
    return value;
}

// Copies a Qt value into the tree recursively, adding members in the order the QJsonObject
// iterator yields them.
TJsonValue TJsonValue::FromQJson(const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Bool:
        return TJsonValue(AValue.toBool());
    case QJsonValue::Double:
        // Whole numbers that fit are kept as integers by the parser; keep them exact.
        if (AValue.toVariant().typeId() == QMetaType::LongLong)
            return TJsonValue(AValue.toInteger());
        // Fractions and integers too large for qint64 go through as doubles.
        return TJsonValue(AValue.toDouble());
    case QJsonValue::String:
        return TJsonValue(AValue.toString());
    case QJsonValue::Array: {
        TJsonValue array = Array();
        const QJsonArray elements = AValue.toArray();
        for (const QJsonValue& element : elements)
            array.Append(FromQJson(element));
        return array;
    }
    case QJsonValue::Object: {
        TJsonValue object = Object();
        const QJsonObject members = AValue.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            object.Add(it.key(), FromQJson(it.value()));
        return object;
    }
    // Null and undefined both become the null value.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return TJsonValue();
}

namespace {

// The character that a backslash and ALetter stand for in a JSON string
// ('u' and its four digits aside); an unknown escape stands for its letter.
QChar EscapedChar(char16_t ALetter)
{
    // A quote, a backslash and '/' fall to the default and stand for themselves, the same way an
    // unknown letter does.
    switch (ALetter) {
    case u'b':
        return u'\b';
    case u'f':
        return u'\f';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u't':
        return u'\t';
    default:
        return QChar(ALetter);
    }
}

} // namespace

// Walks text that QzParseJson has accepted, so it only follows the structure;
// the lenient spots of Qt's parser (".5", unknown escapes) read the same way.
class TJsonValue::TReader
{
public:
    // FText is a reference, so the reader must not outlive its string; Parse uses it only as a
    // temporary.
    explicit TReader(const QString& AText)
        : FText(AText)
    {
    }

    TJsonValue Value()
    {
        // Dispatches on the first non-blank character. The literals are passed by their fixed
        // lengths because the text was already accepted, and anything else is read as a number.
        switch (Peek().unicode()) {
        case u'{':
            return ObjectValue();
        case u'[':
            return ArrayValue();
        case u'"':
            return String();
        case u't':
            FPos += 4;
            return TJsonValue(true);
        case u'f':
            FPos += 5;
            return TJsonValue(false);
        case u'n':
            FPos += 4;
            return TJsonValue();
        default:
            return Number();
        }
    }

private:
    // The next character after blanks, or a null character at the end.
    QChar Peek()
    {
        while (FPos < FText.size() && QStringView(u" \t\r\n").contains(FText.at(FPos)))
            ++FPos;
        return FPos < FText.size() ? FText.at(FPos) : QChar();
    }

    // Consumes AExpected only when it is the next non-blank character; callers use the result to
    // detect empty containers and commas.
    bool Skip(QChar AExpected)
    {
        if (Peek() != AExpected)
            return false;
        ++FPos;
        return true;
    }

    // Unlike Peek, it does not pass blanks, so whitespace inside strings is kept; past the end it
    // gives the null character that stops String.
    QChar Take() { return FPos < FText.size() ? FText.at(FPos++) : QChar(); }

    TJsonValue ObjectValue()
    {
        Skip(u'{');
        TJsonValue object = Object();
        // An empty object closes at once; otherwise members follow until no comma comes.
        if (Skip(u'}'))
            return object;
        do {
            // Keys get the same unescaping as string values.
            const QString key = String();
            Skip(u':');
            object.Add(key, Value());
        } while (Skip(u','));
        Skip(u'}');
        return object;
    }

    TJsonValue ArrayValue()
    {
        Skip(u'[');
        TJsonValue array = Array();
        if (Skip(u']'))
            return array;
        do
            array.Append(Value());
        while (Skip(u','));
        Skip(u']');
        return array;
    }

    QString String()
    {
        QString text;
        Skip(u'"');
        for (QChar ch = Take(); !ch.isNull() && ch != u'"'; ch = Take()) {
            if (ch != u'\\') {
                text += ch;
                continue;
            }
            if (const QChar escaped = Take(); escaped != u'u') {
                text += EscapedChar(escaped.unicode());
            } else {
                text += QChar(QStringView(FText).mid(FPos, 4).toUShort(nullptr, 16));
                FPos += 4;
            }
        }
        return text;
    }

    TJsonValue Number()
    {
        // The number is kept as written, so "1.50" or "1e2" read from text prints back unchanged,
        // with no rounding through double.
        const qsizetype begin = FPos;
        while (FPos < FText.size() && QStringView(u"0123456789+-.eE").contains(FText.at(FPos)))
            ++FPos;
        TJsonValue number;
        number.FValue = TNumber(FText.mid(begin, FPos - begin));
        return number;
    }

    const QString& FText;
    qsizetype FPos = 0;
};

// QzParseJson throws EJSONParseException on text that Qt rejects. Its result is dropped: the call
// only guards the reader, which assumes valid text.
TJsonValue TJsonValue::Parse(const QString& AJson)
{
    QzParseJson(AJson.toUtf8());
    return TReader(AJson).Value();
}

TJsonValue::TKind TJsonValue::Kind() const
{
    // The indexes follow the order of FValue's alternatives; index 0, the default alternative, is
    // null.
    switch (FValue.index()) {
    case 1:
        return TKind::Boolean;
    case 2:
        return TKind::Number;
    case 3:
        return TKind::String;
    case 4:
        return TKind::Array;
    case 5:
        return TKind::Object;
    default:
        return TKind::Null;
    }
}

bool TJsonValue::AsBoolean() const
{
    // Any value that is not a Boolean reads as false.
    const bool* value = std::get_if<bool>(&FValue);
    return value && *value;
}

double TJsonValue::AsDouble() const
{
    const TNumber* number = std::get_if<TNumber>(&FValue);
    if (!number)
        return 0;
    return std::visit(
        [](const auto& AValue) {
            if constexpr (std::is_same_v<std::decay_t<decltype(AValue)>, QString>)
                return AValue.toDouble();
            else
                return double(AValue);
        },
        *number);
}

QString TJsonValue::AsString() const
{
    // A value that is not a string gives an empty QString.
    const QString* text = std::get_if<QString>(&FValue);
    return text ? *text : QString();
}

void TJsonValue::Add(const QString& AKey, TJsonValue AValue)
{
    // Members are appended without a key check, so insertion order is kept and duplicate keys all
    // stay.
    auto* members = std::get_if<std::vector<TMember>>(&FValue);
    if (!members)
        throw EJSONException(QStringLiteral("A member can only be added to a JSON object"));
    members->emplace_back(AKey, std::move(AValue));
}

const std::vector<TJsonValue::TMember>& TJsonValue::Members() const
{
    // Other kinds share one static empty vector, so callers can loop over the members of any value
    // without checking its kind.
    static const std::vector<TMember> none;
    const auto* members = std::get_if<std::vector<TMember>>(&FValue);
    return members ? *members : none;
}

const TJsonValue* TJsonValue::Find(const QString& AKey) const
{
    // Linear search; with duplicate keys the first member wins.
    for (const TMember& member : Members()) {
        if (member.first == AKey)
            return &member.second;
    }
    return nullptr;
}

void TJsonValue::Append(TJsonValue AValue)
{
    auto* elements = std::get_if<std::vector<TJsonValue>>(&FValue);
    if (!elements)
        throw EJSONException(QStringLiteral("An element can only be appended to a JSON array"));
    elements->push_back(std::move(AValue));
}

const std::vector<TJsonValue>& TJsonValue::Elements() const
{
    static const std::vector<TJsonValue> none;
    const auto* elements = std::get_if<std::vector<TJsonValue>>(&FValue);
    return elements ? *elements : none;
}

qsizetype TJsonValue::Count() const
{
    // Scalars and null count as 0.
    if (IsObject())
        return qsizetype(Members().size());
    if (IsArray())
        return qsizetype(Elements().size());
    return 0;
}

QString TJsonValue::ToJsonString() const
{
    // Compact text, with no blanks between tokens.
    QString out;
    Write(out);
    return out;
}

namespace {

// There is one overload per alternative of TNumber, chosen by the std::visit in Write.
QString NumberText(qint64 AValue)
{
    return QString::number(AValue);
}

QString NumberText(quint64 AValue)
{
    return QString::number(AValue);
}

// A number read from text prints exactly as it was written.
QString NumberText(const QString& AWritten)
{
    return AWritten;
}

// JSON has no NaN or infinity.
QString NumberText(double AValue)
{
    // NaN and both infinities print as null.
    if (!std::isfinite(AValue))
        return QStringLiteral("null");
    return QzFloatToStr(AValue);
}

// AText with the escaping of a quoted JSON string, without the quotes. Runs
// that need no escape go over whole: a long text costs a scan, not a call
// per character.
void WriteEscaped(QString& AOut, QStringView AText)
{
    static const char Hex[] = "0123456789ABCDEF";
    // The reservation covers only the unescaped length; escapes may still grow the string.
    AOut.reserve(AOut.size() + AText.size());
    const char16_t* const end = AText.utf16() + AText.size();
    const char16_t* plain = AText.utf16();
    for (const char16_t* at = plain; at != end; ++at) {
        const char16_t unit = *at;
        // 0x7F passes unchanged. This test and the one in EscapedLength must agree.
        if (unit >= 0x20 && unit <= 0x7F && unit != u'"' && unit != u'\\')
            continue;
        // Flushes the plain run before the escape in one append.
        AOut += QStringView(plain, at);
        plain = at + 1;
        if (unit == u'"' || unit == u'\\') {
            const char16_t escape[] = {u'\\', unit};
            AOut += QStringView(escape, 2);
        } else {
            const char16_t escape[] = {u'\\',
                                       u'u',
                                       char16_t(Hex[(unit >> 12) & 0xF]),
                                       char16_t(Hex[(unit >> 8) & 0xF]),
                                       char16_t(Hex[(unit >> 4) & 0xF]),
                                       char16_t(Hex[unit & 0xF])};
            AOut += QStringView(escape, 6);
        }
    }
    // Flushes the plain run that follows the last escape.
    AOut += QStringView(plain, end);
}

// The length AText takes with that escaping.
qsizetype EscapedLength(QStringView AText)
{
    qsizetype length = AText.size();
    for (const QChar ch : AText) {
        const char16_t unit = ch.unicode();
        if (unit == u'"' || unit == u'\\')
            length += 1;
        else if (unit < 0x20 || unit > 0x7F)
            length += 5;
    }
    return length;
}

void WriteQuoted(QString& AOut, const QString& AText)
{
    AOut.reserve(AOut.size() + AText.size() + 2);
    AOut += u'"';
    WriteEscaped(AOut, AText);
    AOut += u'"';
}

} // namespace

void TJsonValue::Write(QString& AOut) const
{
    // Nested arrays and objects recurse, writing into the same buffer.
    switch (Kind()) {
    case TKind::Null:
        AOut += u"null";
        break;
    case TKind::Boolean:
        AOut += AsBoolean() ? u"true" : u"false";
        break;
    case TKind::Number:
        AOut += std::visit([](auto AValue) { return NumberText(AValue); },
                           std::get<TNumber>(FValue));
        break;
    case TKind::String:
        WriteQuoted(AOut, std::get<QString>(FValue));
        break;
    case TKind::Array: {
        AOut += u'[';
        bool first = true;
        for (const TJsonValue& element : Elements()) {
            if (!first)
                AOut += u',';
            first = false;
            element.Write(AOut);
        }
        AOut += u']';
        break;
    }
    case TKind::Object: {
        AOut += u'{';
        bool first = true;
        for (const TMember& member : Members()) {
            if (!first)
                AOut += u',';
            first = false;
            // Keys are escaped like string values.
            WriteQuoted(AOut, member.first);
            AOut += u':';
            member.second.Write(AOut);
        }
        AOut += u'}';
        break;
    }
    }
}

// Wraps the text in quotes using WriteEscaped's escaping.
QString JsonQuote(const QString& AText)
{
    QString out;
    WriteQuoted(out, AText);
    return out;
}

QJsonValue QzParseJson(const QByteArray& AUtf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AUtf8, &error);
    // A document that parses is an object or an array; anything other than an object is returned
    // as the array.
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        return document.array();
    }
    // QJsonDocument holds only objects and arrays; a scalar at the top is read
    // as the single element of an array around it.
    QJsonParseError wrappedError;
    // Wrapping lets a scalar such as 42 or "x" pass. The single-element check rejects text like
    // 1,2, which becomes two elements, and empty text, which becomes [].
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + AUtf8 + ']', &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    // The offset and message reported are those of the unwrapped attempt.
    throw EJSONParseException(
        QStringLiteral("Invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
}

QJsonObject QzParseJsonObject(const QByteArray& AUtf8)
{
    // Scalars and arrays are rejected here even though QzParseJson accepts them.
    const QJsonValue value = QzParseJson(AUtf8);
    if (!value.isObject())
        throw EJSONParseException(QStringLiteral("The JSON text is not an object"));
    return value.toObject();
}

QString TJSONAncestorHelper::HToJsonString(const QJsonValue& AValue)
{
    // Goes through TJsonValue, so the text uses WriteEscaped's escaping and member order rather
    // than Qt's own output.
    return TJsonValue::FromQJson(AValue).ToJsonString();
}

// ---------------------------------------------------------------------------
// TBoundedText

TBoundedText::TBoundedText(qsizetype AMaxLength)
    : FMaxLength(AMaxLength)
{
}

// While nothing has been left out, keeps as much of AText as fits under FMaxLength (all of it when
// negative) and counts the rest in FLeftOut. After the first loss, later text is only counted, so
// the kept text is always a prefix. Example: with a limit of 10 and 8 kept, appending 5 keeps 2
// and leaves out 3.
void TBoundedText::Append(QStringView AText)
{
    if (FLeftOut == 0) {
        qsizetype kept
            = FMaxLength < 0 ? AText.size() : std::min(AText.size(), FMaxLength - FText.size());
        // The cut must not split a surrogate pair: if the last kept unit is a high surrogate it
        // goes too, so that example would keep 1 and leave out 4.
        if (kept > 0 && kept < AText.size() && AText.at(kept - 1).isHighSurrogate())
            --kept;
        FText += AText.first(kept);
        AText = AText.sliced(kept);
    }
    FLeftOut += AText.size();
}

// ---------------------------------------------------------------------------
// Pretty printing

namespace {

// Walks UTF-8 text that QzParseJson has accepted, as TJsonValue::TReader
// walks a QString, but hands on what it reads instead of building values, so
// that the walk of a text of any size holds only a piece of a string at a time.
class TJsonTextWalker
{
public:
    // The longest piece of a string handed on at once.
    static constexpr qsizetype CPieceLength = 64 * 1024;

    // The walker holds only a view, so the bytes must outlive it.
    explicit TJsonTextWalker(QByteArrayView AText)
        : FText(AText)
    {
    }

    // The next character after blanks, or a null character at the end.
    char Peek()
    {
        while (FPos < FText.size() && IsBlank(FText.at(FPos)))
            ++FPos;
        return FPos < FText.size() ? FText.at(FPos) : '\0';
    }

    // Consumes the next non-blank byte only when it is AExpected.
    bool Skip(char AExpected)
    {
        if (Peek() != AExpected)
            return false;
        ++FPos;
        return true;
    }

    // The number or literal (true, false, null) at the position, as written.
    QByteArrayView Scalar()
    {
        // Covers the digits, signs, dots and exponent letters of numbers, and the lowercase
        // letters of true, false and null.
        const qsizetype begin = FPos;
        while (FPos < FText.size() && IsScalarChar(FText.at(FPos)))
            ++FPos;
        // Never stand still on a character that fits nowhere.
        if (FPos == begin && FPos < FText.size())
            ++FPos;
        return FText.sliced(begin, FPos - begin);
    }

    // The string at the position, unescaped, handed to AWrite piece by piece.
    template <typename TWrite> void String(const TWrite& AWrite)
    {
        Skip('"');
        // The decoder keeps its state between calls, so a UTF-8 sequence cut at a piece boundary
        // is completed by the next run.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString piece;
        while (FPos < FText.size() && FText.at(FPos) != '"') {
            // An escape is a backslash followed by an ASCII byte; a backslash that is the last
            // byte of the text falls to the run branch.
            if (FText.at(FPos) == '\\' && FPos + 1 < FText.size() && IsAscii(FText.at(FPos + 1))) {
                piece += Escape();
            } else {
                // A backslash before a character beyond ASCII stands for that
                // character: the run takes both and drops the backslash.
                if (FText.at(FPos) == '\\')
                    ++FPos;
                const qsizetype begin = FPos;
                // A run ends at the next backslash or quote, or after CPieceLength bytes. The
                // search starts one byte past begin, so each run takes at least one byte,
                // including the non-ASCII byte after a dropped backslash.
                FPos = Find('\\', begin + 1,
                            Find('"', begin + 1, std::min(FText.size(), begin + CPieceLength)));
                piece += decoder.decode(FText.sliced(begin, FPos - begin));
            }
            // Flushes once the piece reaches CPieceLength characters, which bounds the memory held
            // for one string.
            if (piece.size() >= CPieceLength) {
                AWrite(QStringView(piece));
                piece.clear();
            }
        }
        // Passes the closing quote. The last piece, even an empty one, is always handed on, so
        // AWrite runs at least once per string.
        ++FPos;
        AWrite(QStringView(piece));
    }

    // Passes over the value at the position.
    void SkipValue()
    {
        // Depth counts open brackets. A scalar or string at depth 0 ends the loop after one token,
        // a container ends when its closing bracket brings depth back to 0, and the end of the
        // text stops it wherever it is.
        int depth = 0;
        do {
            switch (Peek()) {
            case '\0':
                return;
            case '{':
            case '[':
                ++depth;
                ++FPos;
                break;
            case '}':
            case ']':
                --depth;
                ++FPos;
                break;
            case ',':
            case ':':
                ++FPos;
                break;
            case '"':
                SkipString();
                break;
            default:
                Scalar();
            }
        } while (depth > 0);
    }

    // FPos can end one past the text when a string runs to the end, so the position is clamped.
    qsizetype Pos() const { return std::min(FPos, FText.size()); }

private:
    static bool IsBlank(char ACh)
    {
        return ACh == ' ' || ACh == '\t' || ACh == '\r' || ACh == '\n';
    }
    static bool IsAscii(char ACh) { return static_cast<unsigned char>(ACh) < 0x80; }
    static bool IsScalarChar(char ACh)
    {
        return (ACh >= '0' && ACh <= '9') || (ACh >= 'a' && ACh <= 'z') || ACh == '+' || ACh == '-'
            || ACh == '.' || ACh == 'E';
    }

    // The character of the escape at the position, which it passes.
    QChar Escape()
    {
        const char letter = FText.at(FPos + 1);
        FPos += 2;
        if (letter != 'u')
            return EscapedChar(char16_t(letter));
        // Near the end of the text, fewer than four digits are read and never any past the end;
        // digits that are not hex give 0.
        const qsizetype digits = std::min<qsizetype>(4, FText.size() - FPos);
        const QChar unit(FText.sliced(FPos, digits).toUShort(nullptr, 16));
        FPos += digits;
        return unit;
    }

    void SkipString()
    {
        // Skips the opening quote. Each turn finds the next quote and any backslash before it.
        ++FPos;
        for (;;) {
            const qsizetype quote = Find('"', FPos, FText.size());
            const qsizetype backslash = Find('\\', FPos, quote);
            // With no backslash before the quote, backslash equals quote and FPos lands past the
            // closing quote. Otherwise the backslash and the byte after it are passed, so the
            // escaped quote in "a\"b" does not end the string.
            FPos = backslash + 1;
            if (backslash == quote)
                return;
            ++FPos;
        }
    }

    // The position of the first ACh from AFrom on, before ATo; ATo when there is none.
    qsizetype Find(char ACh, qsizetype AFrom, qsizetype ATo) const
    {
        if (AFrom >= ATo)
            return ATo;
        const auto* found = static_cast<const char*>(
            std::memchr(FText.data() + AFrom, ACh, std::size_t(ATo - AFrom)));
        return found ? found - FText.data() : ATo;
    }

    QByteArrayView FText;
    qsizetype FPos = 0;
};

void WriteBlanks(TBoundedText& AOut, int ACount)
{
    // Blanks go out in slices of one shared 64-space string; a count of 0 or less writes nothing.
    static const QString CBlanks(64, u' ');
    for (; ACount > 0; ACount -= int(CBlanks.size()))
        AOut.Append(QStringView(CBlanks).first(std::min(ACount, int(CBlanks.size()))));
}

// The value at the walker's position as PrettyPrintJSON renders it: one line
// per scalar, member or bracket, a nested object or array opening on its
// key's line (AOnKeyLine: no blanks before the first line), the closing
// bracket of an array two blanks left of its opening one.
void WritePretty(TJsonTextWalker& AIn, int AIndent, bool AOnKeyLine, TBoundedText& AOut)
{
    const char first = AIn.Peek();
    const bool isObject = first == '{';
    const bool isArray = first == '[';
    // Arrays start two blanks deeper than other values. Example: {"a":[1]} at level 0 prints "{"
    // after 2 blanks, then "a":[ after 4 with no blank after the colon, 1 after 6, ] after 4 and }
    // after 2.
    if (!AOnKeyLine)
        WriteBlanks(AOut, isArray ? AIndent + 4 : AIndent + 2);
    if (first == '"') {
        AOut.Append(u"\"");
        AIn.String([&AOut](QStringView APiece) {
            // Once the output takes no more, a piece is only measured with EscapedLength and
            // counted as left out, so no escaped copy is built.
            if (AOut.IsFull()) {
                AOut.AppendLeftOut(EscapedLength(APiece));
                return;
            }
            QString escaped;
            WriteEscaped(escaped, APiece);
            AOut.Append(escaped);
        });
        AOut.Append(u"\"");
        return;
    }
    if (!isObject && !isArray) {
        // Numbers and literals are copied as written.
        AOut.Append(QString::fromLatin1(AIn.Scalar()));
        return;
    }
    AIn.Skip(first);
    AOut.Append(isObject ? u"{" : u"[");
    const char last = isObject ? '}' : ']';
    // An empty container still takes two lines, with the closing bracket on the line after the
    // opening one.
    if (!AIn.Skip(last)) {
        do {
            AOut.Append(u"\n");
            if (isObject) {
                WriteBlanks(AOut, AIndent + 4);
                // The key goes through the string branch with no indent, so it is escaped like any
                // string.
                WritePretty(AIn, 0, true, AOut);
                AIn.Skip(':');
                AOut.Append(u":");
            }
            // Member values open on their key's line; array elements start lines of their own.
            WritePretty(AIn, AIndent + 2, isObject, AOut);
            // The comma ends the line of the value before it.
            if (AIn.Peek() == ',')
                AOut.Append(u",");
        } while (AIn.Skip(','));
        AIn.Skip(last);
    }
    AOut.Append(u"\n");
    WriteBlanks(AOut, AIndent + 2);
    AOut.Append(isObject ? u"}" : u"]");
}

} // namespace

QString TJSONAncestorHelper::PrettyPrintJSON(const QString& AJson)
{
    // The walker works on UTF-8 bytes.
    const QByteArray utf8 = AJson.toUtf8();
    try {
        // Invalid text gives an empty string instead of an exception.
        QzParseJson(utf8);
    } catch (const EJSONParseException&) {
        return QString();
    }
    // A limit of -1 means no length limit.
    TBoundedText out(-1);
    HPrettyPrintJSON(utf8, out);
    return out.Text() + u'\n';
}

void TJSONAncestorHelper::HPrettyPrintJSON(QByteArrayView AUtf8, TBoundedText& AOut)
{
    // AOut may carry a limit; the walk still runs to the end of the value, and AOut counts
    // whatever does not fit.
    TJsonTextWalker walker(AUtf8);
    WritePretty(walker, 0, false, AOut);
}

// Gives the raw bytes of the value of the first member named AKey in a top-level object, as a view
// into AUtf8, without unescaping or checking the text. It gives an empty view for text that is not
// an object, an empty object or a missing key. Example: for {"a": {"b":1}} and key a, the result
// is {"b":1}.
QByteArrayView TJSONAncestorHelper::HMemberText(QByteArrayView AUtf8, QStringView AKey)
{
    TJsonTextWalker walker(AUtf8);
    if (!walker.Skip('{') || walker.Skip('}'))
        return {};
    do {
        QString key;
        walker.String([&key](QStringView APiece) { key += APiece; });
        walker.Skip(':');
        // Peek passes the blanks after the colon, so the slice starts at the value itself.
        walker.Peek();
        const qsizetype begin = walker.Pos();
        // Every value is skipped whole, matched or not, to find where it ends and where the next
        // member begins.
        walker.SkipValue();
        if (key == AKey)
            return AUtf8.sliced(begin, walker.Pos() - begin);
    } while (walker.Skip(','));
    return {};
}
