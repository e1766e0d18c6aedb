/*
 * Implements the SQL string helpers: macro inclusion, IN lists, quoting and LIKE escaping.
 * Inclusion keeps each macro marker in place after the inserted text, so repeated calls on the
 * same SQL stack their texts in call order. Lists are built through AppendToList, which drops
 * empty items and never starts with a separator. IncludeFields goes through
 * TSQLMacros::AppendFields, which shares the same inclusion routine.
 */
#include "Qz.SQL.h"

#include "Qz.SysUtils.h"
#include "Qz.System.h"

#include <algorithm>

namespace {

const QString MacroFields = QStringLiteral("/*FIELDS*/");
const QString MacroJoins = QStringLiteral("/*JOINS*/");
const QString MacroWhere = QStringLiteral("/*WHERE*/");

// Every occurrence of the macro becomes the text followed by the macro again.
TSQLString IncludeMacro(const TSQLString& ASql, const QString& AMacro, const QString& AText)
{
    return TSQLString(ASql).replace(AMacro, AText + AMacro);
}

} // namespace

bool TSQLStringHelper::IsEmpty(const TSQLString& ASql)
{
    // An empty string counts as empty, since all_of over no characters is true.
    return std::all_of(ASql.cbegin(), ASql.cend(), [](QChar ACh) { return ACh.unicode() <= 32; });
}

TSQLString TSQLStringHelper::IncludeFields(const TSQLString& ASql, const QString& AFields)
{
    return TSQLMacros::AppendFields(ASql, AFields);
}

TSQLString TSQLStringHelper::IncludeJoin(const TSQLString& ASql, const QString& AJoin)
{
    return IncludeMacro(ASql, MacroJoins, AJoin);
}

TSQLString TSQLStringHelper::IncludeWhere(const TSQLString& ASql, const QString& AWhere)
{
    return IncludeMacro(ASql, MacroWhere, AWhere);
}

TSQLString TSQLStringHelper::FromBool(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}

TSQLString TSQLStringHelper::ConditionFieldInList(const QString& AField, const QString& AList)
{
    QzAssert(!AList.isEmpty());
    // The list goes in as given, with no quoting or trimming of its items.
    return AField + QStringLiteral(" IN (") + AList + u')';
}

TSQLString TSQLStringHelper::ConditionFieldInList(const QString& AField, const QStringList& AItems)
{
    return ConditionFieldInList(AField, CreateListIN(AItems));
}

TSQLString TSQLStringHelper::CreateListIN(const QStringList& AItems)
{
    // Starting from an empty text, the first item is taken alone, so the list has no leading
    // comma; for example, {"1", "", "3"} gives "1,3".
    return AppendToList(TSQLString(), AItems, QStringLiteral(","));
}

TSQLString TSQLStringHelper::CreateListINQuoted(const QStringList& AItems, QChar AQuote)
{
    // With the quote ', the item O'Neil becomes 'O''Neil'.
    const QString doubled = QString(2, AQuote);
    TSQLString result;
    // An empty item still becomes a pair of quotes, so unlike CreateListIN it is kept in the list.
    for (const QString& item : AItems)
        result = AppendToList(result, AQuote + QString(item).replace(AQuote, doubled) + AQuote,
                              QStringLiteral(","));
    return result;
}

TSQLString TSQLStringHelper::AppendLine(const TSQLString& ASql)
{
    return ASql + QStringLiteral("\r\n");
}

TSQLString TSQLStringHelper::AppendToList(const TSQLString& ASql, const QString& AItem,
                                          const QString& ASeparator)
{
    // An empty accumulator returns the item alone, which avoids a leading separator; an empty item
    // leaves the accumulated text as it was.
    if (ASql.isEmpty())
        return AItem;
    if (AItem.isEmpty())
        return ASql;
    return ASql + ASeparator + AItem;
}

TSQLString TSQLStringHelper::AppendToList(const TSQLString& ASql, const QStringList& AItems,
                                          const QString& ASeparator)
{
    TSQLString result = ASql;
    for (const QString& item : AItems)
        result = AppendToList(result, item, ASeparator);
    return result;
}

TSQLString TSQLStringHelper::EscapeLike(const QString& AText)
{
    // The backslash is in the set because it is the escape character itself; unescaped, it would
    // swallow the character after it.
    static const TSysCharSet LikeWildcards {u'%', u'_', u'\\'};
    return TQzStringHelper::HToEscapeSequence(AText, LikeWildcards);
}

TSQLString TSQLMacros::AppendFields(const TSQLString& ASql, const QString& AFields)
{
    return IncludeMacro(ASql, MacroFields, AFields);
}
