#include "Qz.SQL.h"

#include "Qz.SysUtils.h"
#include "Qz.System.h"

#include <algorithm>

namespace {

const QString MacroFields = QStringLiteral("/*FIELDS*/");
const QString MacroJoins = QStringLiteral("/*JOINS*/");
const QString MacroWhere = QStringLiteral("/*WHERE*/");

// Every occurrence of the macro becomes the text followed by the macro again.
TSQLString IncludeMacro(const TSQLString& sql, const QString& macro, const QString& text)
{
    return TSQLString(sql).replace(macro, text + macro);
}

} // namespace

bool TSQLStringHelper::IsEmpty(const TSQLString& sql)
{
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
    static const TSysCharSet LikeWildcards {u'%', u'_', u'\\'};
    return TQzStringHelper::HToEscapeSequence(text, LikeWildcards);
}

TSQLString TSQLMacros::AppendFields(const TSQLString& sql, const QString& fields)
{
    return IncludeMacro(sql, MacroFields, fields);
}
