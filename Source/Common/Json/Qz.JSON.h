#pragma once

// JSON as the system writes it. Parsing goes through QJsonDocument; writing goes
// through TJsonValue, an ordered tree whose text keeps members in the order they
// were added and is plain ASCII: every code unit below U+0020 or above U+007F is
// written as a \uXXXX escape. QJsonObject sorts its keys and writes UTF-8, so it
// never produces what goes to the store or into the settings file. Text that is
// shown as the store sent it is read with TJsonValue::Parse, which keeps the
// members' order and the numbers' spelling.

#include "Qz.System.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <utility>
#include <variant>
#include <vector>

QZ_DECLARE_EXCEPTION(EJSONException, Exception);
QZ_DECLARE_EXCEPTION(EJSONParseException, EJSONException);

class TJsonValue
{
public:
    enum class TKind
    {
        Null,
        Boolean,
        Number,
        String,
        Array,
        Object
    };
    using TMember = std::pair<QString, TJsonValue>;

    TJsonValue() = default;
    TJsonValue(bool AValue);
    TJsonValue(int AValue);
    TJsonValue(qint64 AValue);
    TJsonValue(quint64 AValue);
    TJsonValue(double AValue);
    TJsonValue(const QString& AValue);
    TJsonValue(const char* AUtf8);

    static TJsonValue Array();
    static TJsonValue Object();
    // A parsed value. Members of a parsed object come in QJsonObject's (sorted) order.
    static TJsonValue FromQJson(const QJsonValue& AValue);
    // JSON text read as written: members in the text's order (repeated keys kept),
    // numbers keeping their spelling (10.50 stays 10.50). Accepts and rejects the
    // same texts as QzParseJson and raises the same EJSONParseException.
    static TJsonValue Parse(const QString& AJson);

    TKind Kind() const;
    bool IsNull() const { return Kind() == TKind::Null; }
    bool IsObject() const { return Kind() == TKind::Object; }
    bool IsArray() const { return Kind() == TKind::Array; }

    // Scalars; a value of another kind gives false, 0 or the empty text.
    bool AsBoolean() const;
    double AsDouble() const;
    QString AsString() const;

    // Objects: members in the order they were added. Adding to a value that is
    // not an object raises EJSONException.
    void Add(const QString& AKey, TJsonValue AValue);
    const std::vector<TMember>& Members() const;
    const TJsonValue* Find(const QString& AKey) const;

    // Arrays. Appending to a value that is not an array raises EJSONException.
    void Append(TJsonValue AValue);
    const std::vector<TJsonValue>& Elements() const;

    // Members of an object, elements of an array, 0 otherwise.
    qsizetype Count() const;

    // Compact text: no blanks or line breaks, plain ASCII.
    QString ToJsonString() const;

private:
    class TReader;

    void Write(QString& AOut) const;

    // A parsed number is kept as the text it was written with.
    using TNumber = std::variant<qint64, quint64, double, QString>;
    std::variant<std::monostate, bool, TNumber, QString, std::vector<TJsonValue>,
                 std::vector<TMember>>
        FValue;
};

// Text kept up to a length, for showing part of a text of any size: what is
// appended past the bound is only counted. Belongs to the thread that uses it.
class TBoundedText
{
public:
    // A negative AMaxLength keeps everything.
    explicit TBoundedText(qsizetype AMaxLength);

    void Append(QStringView AText);
    // Counts ALength characters as appended past the bound: for text that
    // need not be made once IsFull().
    void AppendLeftOut(qsizetype ALength) { FLeftOut += ALength; }
    // The characters kept; a surrogate pair is never cut in two.
    const QString& Text() const { return FText; }
    // How many characters were appended past the bound.
    qsizetype LeftOut() const { return FLeftOut; }
    // The bound is reached: what is appended now is only counted.
    bool IsFull() const { return FMaxLength >= 0 && (FLeftOut > 0 || FText.size() >= FMaxLength); }

private:
    qsizetype FMaxLength;
    QString FText;
    qsizetype FLeftOut = 0;
};

// A string as a quoted JSON string with the ASCII escaping above.
QString JsonQuote(const QString& AText);

// Parses UTF-8 JSON text. Any JSON value is accepted at the top, not only
// objects and arrays. Raises EJSONParseException with the parser's reason.
QJsonValue QzParseJson(const QByteArray& AUtf8);
// As QzParseJson, and raises EJSONParseException unless the value is an object.
QJsonObject QzParseJsonObject(const QByteArray& AUtf8);

struct TJSONAncestorHelper
{
    // The compact ASCII text of a parsed value. A QJsonValue has already lost the
    // text's member order; TJsonValue::Parse(text).ToJsonString() keeps it.
    static QString HToJsonString(const QJsonValue& AValue);

    // The text parsed and rendered indented for reading: one line per scalar,
    // member or bracket, each line ended by a line break, members in the text's
    // order and numbers as written. A nested object or array opens on its key's
    // line. Text that does not parse gives "".
    static QString PrettyPrintJSON(const QString& AJson);
    // The same rendering of UTF-8 text that is known to parse (QzParseJson),
    // into AOut, without the line break after the last line. The text is walked as it is written,
    // without a tree of its values, so that a text of any size costs memory only for what AOut
    // keeps.
    static void HPrettyPrintJSON(QByteArrayView AUtf8, TBoundedText& AOut);
    // The text of the value of the first member AKey of the object that UTF-8
    // text known to parse holds: a view into AUtf8, null when there is no
    // such member or the text holds no object.
    static QByteArrayView HMemberText(QByteArrayView AUtf8, QStringView AKey);
};
