#include "Qz.JSON.h"

#include "Qz.SysUtils.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

#include <cmath>
#include <type_traits>

TJsonValue::TJsonValue(bool AValue)
    : FValue(AValue)
{
}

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

TJsonValue TJsonValue::FromQJson(const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Bool:
        return TJsonValue(AValue.toBool());
    case QJsonValue::Double:
        // Whole numbers that fit are kept as integers by the parser; keep them exact.
        if (AValue.toVariant().typeId() == QMetaType::LongLong)
            return TJsonValue(AValue.toInteger());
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
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return TJsonValue();
}

// Walks text that QzParseJson has accepted, so it only follows the structure;
// the lenient spots of Qt's parser (".5", unknown escapes) read the same way.
class TJsonValue::TReader
{
public:
    explicit TReader(const QString& AText)
        : FText(AText)
    {
    }

    TJsonValue Value()
    {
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

    bool Skip(QChar AExpected)
    {
        if (Peek() != AExpected)
            return false;
        ++FPos;
        return true;
    }

    QChar Take() { return FPos < FText.size() ? FText.at(FPos++) : QChar(); }

    TJsonValue ObjectValue()
    {
        Skip(u'{');
        TJsonValue object = Object();
        if (Skip(u'}'))
            return object;
        do {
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
            switch (const QChar escaped = Take(); escaped.unicode()) {
            case u'b':
                text += u'\b';
                break;
            case u'f':
                text += u'\f';
                break;
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u't':
                text += u'\t';
                break;
            case u'u':
                text += QChar(QStringView(FText).mid(FPos, 4).toUShort(nullptr, 16));
                FPos += 4;
                break;
            default:
                text += escaped;
            }
        }
        return text;
    }

    TJsonValue Number()
    {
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

TJsonValue TJsonValue::Parse(const QString& AJson)
{
    QzParseJson(AJson.toUtf8());
    return TReader(AJson).Value();
}

TJsonValue::TKind TJsonValue::Kind() const
{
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
    const QString* text = std::get_if<QString>(&FValue);
    return text ? *text : QString();
}

void TJsonValue::Add(const QString& AKey, TJsonValue AValue)
{
    auto* members = std::get_if<std::vector<TMember>>(&FValue);
    if (!members)
        throw EJSONException(QStringLiteral("A member can only be added to a JSON object"));
    members->emplace_back(AKey, std::move(AValue));
}

const std::vector<TJsonValue::TMember>& TJsonValue::Members() const
{
    static const std::vector<TMember> none;
    const auto* members = std::get_if<std::vector<TMember>>(&FValue);
    return members ? *members : none;
}

const TJsonValue* TJsonValue::Find(const QString& AKey) const
{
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
    if (IsObject())
        return qsizetype(Members().size());
    if (IsArray())
        return qsizetype(Elements().size());
    return 0;
}

QString TJsonValue::ToJsonString() const
{
    QString out;
    Write(out);
    return out;
}

namespace {

QString NumberText(qint64 AValue)
{
    return QString::number(AValue);
}

QString NumberText(quint64 AValue)
{
    return QString::number(AValue);
}

QString NumberText(const QString& AWritten)
{
    return AWritten;
}

// JSON has no NaN or infinity.
QString NumberText(double AValue)
{
    if (!std::isfinite(AValue))
        return QStringLiteral("null");
    return QzFloatToStr(AValue);
}

void WriteQuoted(QString& AOut, const QString& AText)
{
    static const char Hex[] = "0123456789ABCDEF";
    AOut.reserve(AOut.size() + AText.size() + 2);
    AOut += u'"';
    for (const QChar ch : AText) {
        const char16_t unit = ch.unicode();
        if (unit == u'"' || unit == u'\\') {
            AOut += u'\\';
            AOut += ch;
        } else if (unit < 0x20 || unit > 0x7F) {
            AOut += u"\\u";
            AOut += QChar(Hex[(unit >> 12) & 0xF]);
            AOut += QChar(Hex[(unit >> 8) & 0xF]);
            AOut += QChar(Hex[(unit >> 4) & 0xF]);
            AOut += QChar(Hex[unit & 0xF]);
        } else {
            AOut += ch;
        }
    }
    AOut += u'"';
}

} // namespace

void TJsonValue::Write(QString& AOut) const
{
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
            WriteQuoted(AOut, member.first);
            AOut += u':';
            member.second.Write(AOut);
        }
        AOut += u'}';
        break;
    }
    }
}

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
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        return document.array();
    }
    // QJsonDocument holds only objects and arrays; a scalar at the top is read
    // as the single element of an array around it.
    QJsonParseError wrappedError;
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + AUtf8 + ']', &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    throw EJSONParseException(
        QStringLiteral("Invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
}

QJsonObject QzParseJsonObject(const QByteArray& AUtf8)
{
    const QJsonValue value = QzParseJson(AUtf8);
    if (!value.isObject())
        throw EJSONParseException(QStringLiteral("The JSON text is not an object"));
    return value.toObject();
}

QString TJSONAncestorHelper::HToJsonString(const QJsonValue& AValue)
{
    return TJsonValue::FromQJson(AValue).ToJsonString();
}

namespace {

QString Blanks(int ACount)
{
    return QString(ACount, u' ');
}

QString TrimBlanksAndLineBreaks(const QString& AText)
{
    qsizetype begin = 0;
    qsizetype end = AText.size();
    const auto isTrimmed = [](QChar ACh) {
        return ACh == u' ' || ACh == u'\r' || ACh == u'\n';
    };
    while (begin < end && isTrimmed(AText.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(AText.at(end - 1)))
        --end;
    return AText.mid(begin, end - begin);
}

QString LinesText(const QStringList& ALines)
{
    QString text;
    for (const QString& line : ALines)
        text += line + u'\n';
    return text;
}

void PrettyValue(const TJsonValue& AValue, int AIndent, QStringList& ALines);

void PrettyArray(const TJsonValue& AArray, int AIndent, QStringList& ALines)
{
    ALines.append(Blanks(AIndent + 2) + u'[');
    const std::vector<TJsonValue>& elements = AArray.Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        PrettyValue(elements[i], AIndent, ALines);
        if (i + 1 < elements.size())
            ALines.last() += u',';
    }
    ALines.append(Blanks(AIndent) + u']');
}

void PrettyMember(const TJsonValue::TMember& AMember, int AIndent, bool ALast, QStringList& ALines)
{
    QStringList valueLines;
    PrettyValue(AMember.second, AIndent, valueLines);
    QString line = Blanks(AIndent + 2) + JsonQuote(AMember.first) + u':'
        + TrimBlanksAndLineBreaks(LinesText(valueLines));
    if (!ALast)
        line += u',';
    ALines.append(line);
}

void PrettyValue(const TJsonValue& AValue, int AIndent, QStringList& ALines)
{
    if (AValue.IsObject()) {
        ALines.append(Blanks(AIndent + 2) + u'{');
        const std::vector<TJsonValue::TMember>& members = AValue.Members();
        for (std::size_t i = 0; i < members.size(); ++i)
            PrettyMember(members[i], AIndent + 2, i + 1 == members.size(), ALines);
        ALines.append(Blanks(AIndent + 2) + u'}');
    } else if (AValue.IsArray()) {
        PrettyArray(AValue, AIndent + 2, ALines);
    } else {
        ALines.append(Blanks(AIndent + 2) + AValue.ToJsonString());
    }
}

} // namespace

QString TJSONAncestorHelper::PrettyPrintJSON(const QString& AJson)
{
    TJsonValue value;
    try {
        value = TJsonValue::Parse(AJson);
    } catch (const EJSONParseException&) {
        return QString();
    }
    QStringList lines;
    PrettyValue(value, 0, lines);
    return LinesText(lines);
}
