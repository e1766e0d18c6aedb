/*
 * Builds SQL text with plain string operations. Macros are SQL comments inside query text, and
 * each include inserts text before them while the marker stays, so repeated includes pile up in
 * order. The list builders join items with a separator and skip empty ones. LIKE escaping
 * backslash-escapes wildcards and control characters.
 */
#include "Qz.SQL.h"

#include "Qz.System.h"

#include <algorithm>

namespace {

// Being SQL comments, the markers leave a query that has not been expanded still valid.
const QString MacroFields = QStringLiteral("/*FIELDS*/");
const QString MacroJoins = QStringLiteral("/*JOINS*/");
const QString MacroWhere = QStringLiteral("/*WHERE*/");

// Every occurrence of the macro becomes the text followed by the macro again.
TSQLString IncludeMacro(const TSQLString& sql, const QString& macro, const QString& text)
{
    return TSQLString(sql).replace(macro, text + macro);
}

// Backslash escapes for LIKE patterns: "%", "_" and "\" get a backslash,
// control characters become \a \b \t \n \v \f \r \e or \xHH.
QString ToLikeEscapeSequence(const QString& text)
{
    // Indexed by code - 7 for codes 7 to 13 only, so the literal's terminating zero is never read.
    static constexpr char16_t ControlLetters[] = u"abtnvfr"; // codes 7 to 13
    static constexpr char HexDigits[] = "0123456789ABCDEF";

    QString result;
    result.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // Tab (9) becomes "\t" and carriage return (13) becomes "\r".
        if (code >= 7 && code <= 13) {
            result += u'\\';
            result += ControlLetters[code - 7];
        } else if (code == 27) {
            result += QStringLiteral("\\e");
        } else if (code < 32) {
            // The other codes below 32 get two hex digits, so code 1 becomes "\x01"; code >> 4 is
            // 0 or 1 in this range.
            result += QStringLiteral("\\x");
            result += QLatin1Char(HexDigits[code >> 4]);
            result += QLatin1Char(HexDigits[code & 0xF]);
        } else if (code == u'%' || code == u'_' || code == u'\\') {
            result += u'\\';
            result += ch;
        } else {
            result += ch;
        }
    }
    return result;
}

} // namespace

bool TSQLStringHelper::IsEmpty(const TSQLString& sql)
{
    // Every character up to and including the space counts as blank, so empty or whitespace-only
    // SQL is true.
    return std::all_of(sql.cbegin(), sql.cend(), [](QChar ch) { return ch.unicode() <= 32; });
}

TSQLString TSQLStringHelper::IncludeFields(const TSQLString& sql, const QString& fields)
{
    return TSQLMacros::AppendFields(sql, fields);
}

TSQLString TSQLStringHelper::IncludeJoin(const TSQLString& sql, const QString& join)
{
    return IncludeMacro(sql, MacroJoins, join);
}

TSQLString TSQLStringHelper::IncludeWhere(const TSQLString& sql, const QString& where)
{
    return IncludeMacro(sql, MacroWhere, where);
}

TSQLString TSQLStringHelper::FromBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

TSQLString TSQLStringHelper::ConditionFieldInList(const QString& field, const QString& list)
{
    // An empty list raises EAssertionFailed rather than producing "IN ()".
    QzAssert(!list.isEmpty());
    return field + QStringLiteral(" IN (") + list + u')';
}

TSQLString TSQLStringHelper::ConditionFieldInList(const QString& field, const QStringList& items)
{
    return ConditionFieldInList(field, CreateListIN(items));
}

TSQLString TSQLStringHelper::CreateListIN(const QStringList& items)
{
    return AppendToList(TSQLString(), items, QStringLiteral(","));
}

TSQLString TSQLStringHelper::CreateListINQuoted(const QStringList& items, QChar quote)
{
    // Each embedded quote is doubled, so O'Brien quoted with ' becomes 'O''Brien'.
    const QString doubled = QString(2, quote);
    TSQLString result;
    for (const QString& item : items)
        result = AppendToList(result, quote + QString(item).replace(quote, doubled) + quote,
                              QStringLiteral(","));
    return result;
}

TSQLString TSQLStringHelper::AppendLine(const TSQLString& sql)
{
    return sql + QStringLiteral("\r\n");
}

TSQLString TSQLStringHelper::AppendToList(const TSQLString& sql, const QString& item,
                                          const QString& separator)
{
    // No separator is added around an empty side: "" with "b" gives "b", and "a" with "" gives
    // "a".
    if (sql.isEmpty())
        return item;
    if (item.isEmpty())
        return sql;
    return sql + separator + item;
}

TSQLString TSQLStringHelper::AppendToList(const TSQLString& sql, const QStringList& items,
                                          const QString& separator)
{
    TSQLString result = sql;
    for (const QString& item : items)
        result = AppendToList(result, item, separator);
    return result;
}

TSQLString TSQLStringHelper::EscapeLike(const QString& text)
{
    return ToLikeEscapeSequence(text);
}

TSQLString TSQLMacros::AppendFields(const TSQLString& sql, const QString& fields)
{
    return IncludeMacro(sql, MacroFields, fields);
}
