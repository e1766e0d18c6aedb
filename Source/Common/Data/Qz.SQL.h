#pragma once

// SQL text for the cache database: a chaining builder with a fixed spacing
// rule, and operations on SQL strings (macro inclusion, IN lists, LIKE
// escaping). Everything here produces text only; values reach SQLite as bound
// parameters, so an IN list of values is built from placeholders
// (In(QStringList{":id0", ":id1"})), never from pasted user data.

#include "Qz.SysUtils.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>

// SQL text. A plain QString; TSQLStringHelper holds its operations.
using TSQLString = QString;

// Operations on SQL strings. Each returns a new text and leaves its argument
// as it was.
class TSQLStringHelper
{
public:
    // True when the text is empty after trimming code units up to U+0020.
    static bool IsEmpty(const TSQLString& ASql);

    // Replace every "/*FIELDS*/", "/*JOINS*/" or "/*WHERE*/" with the given
    // text followed by the same macro, so that later inclusions land after it.
    static TSQLString IncludeFields(const TSQLString& ASql, const QString& AFields);
    static TSQLString IncludeJoin(const TSQLString& ASql, const QString& AJoin);
    static TSQLString IncludeWhere(const TSQLString& ASql, const QString& AWhere);

    // "1" or "0".
    static TSQLString FromBool(bool AValue);

    // field + " IN (" + list + ")". An empty list fails an assertion
    // (EAssertionFailed, "Assertion failure").
    static TSQLString ConditionFieldInList(const QString& AField, const QString& AList);
    static TSQLString ConditionFieldInList(const QString& AField, const QStringList& AItems);
    template <std::integral T>
    static TSQLString ConditionFieldInList(const QString& AField, const QList<T>& AItems)
    {
        return ConditionFieldInList(AField, CreateListIN(AItems));
    }

    // Items joined by "," with no blanks and no quotes; empty texts are skipped.
    static TSQLString CreateListIN(const QStringList& AItems);
    template <std::integral T> static TSQLString CreateListIN(const QList<T>& AItems)
    {
        QStringList texts;
        texts.reserve(AItems.size());
        for (const T item : AItems)
            texts.append(QString::number(item));
        return CreateListIN(texts);
    }

    // Each item enclosed in quote (doubled inside it), joined by ",".
    static TSQLString CreateListINQuoted(const QStringList& AItems, QChar AQuote);

    // The text followed by CR LF.
    static TSQLString AppendLine(const TSQLString& ASql);

    // sql + separator + item; just one of them when the other is empty.
    static TSQLString AppendToList(const TSQLString& ASql, const QString& AItem,
                                   const QString& ASeparator);
    static TSQLString AppendToList(const TSQLString& ASql, const QStringList& AItems,
                                   const QString& ASeparator);

    // Text for a LIKE pattern whose escape character is the backslash: "%",
    // "_" and "\" get a backslash, control characters become escape sequences.
    static TSQLString EscapeLike(const QString& AText);
};

// Macro expansion of SQL text. Nothing in the program expands macros through a
// subclass yet; AppendFields carries out TSQLStringHelper::IncludeFields.
class TSQLMacros
{
public:
    virtual ~TSQLMacros() = default;

    static TSQLString AppendFields(const TSQLString& ASql, const QString& AFields);

    virtual void Expand(TSQLString& ASql) = 0;
};

// The chaining SQL text builder. Every operation returns the builder itself.
//
// Spacing rule: AppendSpace adds one blank unless the text already ends with
// one (an empty text gets it). Keywords append their word and a space;
// operators between two operands put a space before their word as well; Comma
// is "," and a space. So a chain never holds two blanks in a row.
//
// TSelf is the most-derived builder, so that an extension adding its own
// operations keeps the whole chain typed as itself and can replace Field,
// Fields, Table and TableWP (the base calls them through TSelf).
template <typename TSelf> class TSQLBuilderBase
{
public:
    TSelf& Select() { return Keyword(u"SELECT"); }
    TSelf& Delete() { return Keyword(u"DELETE"); }
    TSelf& Insert() { return Keyword(u"INSERT INTO"); }
    TSelf& Update() { return Keyword(u"UPDATE"); }
    TSelf& AllFields() { return Keyword(u"*"); }
    TSelf& From() { return Keyword(u"FROM"); }
    TSelf& Where() { return Keyword(u"WHERE"); }
    TSelf& GroupBy() { return Keyword(u"GROUP BY"); }
    TSelf& Having() { return Keyword(u"HAVING"); }
    TSelf& OrderBy() { return Keyword(u"ORDER BY"); }
    TSelf& LeftJoin() { return Keyword(u"LEFT JOIN"); }
    TSelf& RightJoin() { return Keyword(u"RIGHT JOIN"); }
    TSelf& InnerJoin() { return Keyword(u"INNER JOIN"); }
    TSelf& Union() { return Keyword(u"UNION"); }
    TSelf& UnionAll() { return Keyword(u"UNION ALL"); }

    TSelf& Not() { return Operator(u"NOT"); }
    TSelf& And() { return Operator(u"AND"); }
    TSelf& Or() { return Operator(u"OR"); }
    TSelf& As() { return Operator(u"AS"); }
    TSelf& On() { return Operator(u"ON"); }
    TSelf& In() { return Operator(u"IN"); }
    TSelf& NotIn()
    {
        Not();
        return In();
    }
    TSelf& Equal() { return Operator(u"="); }
    TSelf& NotEqual() { return Operator(u"<>"); }
    TSelf& Comma()
    {
        FText += u',';
        return AppendSpace();
    }

    TSelf& Append(const QString& AValue)
    {
        FText += AValue;
        return Self();
    }
    TSelf& Append(QChar AValue)
    {
        FText += AValue;
        return Self();
    }
    TSelf& AppendFormat(const QString& AFormat, const QVariantList& AArgs)
    {
        return Append(TQzStringHelper::HFormat(AFormat, AArgs));
    }
    TSelf& AppendLine() { return Append(QChar(u'\n')); }
    TSelf& AppendSpace()
    {
        if (!FText.endsWith(u' '))
            FText += u' ';
        return Self();
    }

    // Removes every trailing code unit up to U+0020.
    TSelf& TrimRight()
    {
        qsizetype length = FText.size();
        while (length > 0 && FText.at(length - 1).unicode() <= 32)
            --length;
        FText.truncate(length);
        return Self();
    }
    // TrimRight, then ";" unless the text is empty or already ends with one.
    TSelf& EndStatement()
    {
        TrimRight();
        if (!FText.isEmpty() && !FText.endsWith(u';'))
            FText += u';';
        return Self();
    }
    // Ends the statement so far and starts the given one on a new line.
    TSelf& AppendStatement(const QString& AStatement)
    {
        if (AStatement.isEmpty())
            return Self();
        EndStatement();
        if (!FText.isEmpty())
            FText += u'\n';
        FText += AStatement;
        return Self();
    }

    TSelf& Field(const QString& AFieldName, const QString& ATableName = QString())
    {
        if (!ATableName.isEmpty())
            FText += ATableName + u'.';
        FText += AFieldName;
        return AppendSpace();
    }
    TSelf& Fields(const QStringList& AFieldNames, const QString& ATableName = QString())
    {
        for (qsizetype i = 0; i < AFieldNames.size(); ++i) {
            if (i > 0)
                Comma();
            Self().Field(AFieldNames.at(i), ATableName);
        }
        return Self();
    }
    TSelf& Table(const QString& ATableName)
    {
        FText += ATableName;
        return AppendSpace();
    }
    // The table name behind the "/*PREFIX*/" macro.
    TSelf& TableWP(const QString& ATableName)
    {
        return Self().Table(QStringLiteral("/*PREFIX*/") + ATableName);
    }
    TSelf& Alias(const QString& AAlias)
    {
        As();
        FText += AAlias;
        return AppendSpace();
    }

    // " AND (condition)", no blank after the parenthesis.
    TSelf& And(const QString& ACondition)
    {
        And();
        FText += u'(' + ACondition + u')';
        return Self();
    }
    // " (c1) operand (c2) ...", no blank after the last parenthesis.
    TSelf& AppendConditions(const QString& AOperand, const QStringList& AConditions)
    {
        for (qsizetype i = 0; i < AConditions.size(); ++i) {
            AppendSpace();
            if (i > 0) {
                FText += AOperand;
                AppendSpace();
            }
            FText += u'(' + AConditions.at(i) + u')';
        }
        return Self();
    }
    // " item1<separator>item2...", no blanks added around the separator.
    TSelf& AppendItems(const QString& ASeparator, const QStringList& AItems)
    {
        if (AItems.isEmpty())
            return Self();
        AppendSpace();
        FText += AItems.join(ASeparator);
        return Self();
    }

    // " IN (list) " with the list as it is.
    TSelf& In(const QString& AList)
    {
        In();
        FText += u'(' + AList + u')';
        return AppendSpace();
    }
    // " IN (a, b) " with the items as they are.
    TSelf& In(const QStringList& AItems) { return InList(AItems); }
    template <std::integral T> TSelf& In(const QList<T>& AItems)
    {
        QStringList texts;
        texts.reserve(AItems.size());
        for (const T item : AItems)
            texts.append(QString::number(item));
        return InList(texts);
    }
    // " IN ('a', 'b') " with single quotes doubled inside the items.
    TSelf& InQuoted(const QStringList& AItems)
    {
        QStringList quoted;
        quoted.reserve(AItems.size());
        for (const QString& item : AItems)
            quoted.append(u'\'' + QString(item).replace(u'\'', QStringLiteral("''")) + u'\'');
        return InList(quoted);
    }

    QString ToString() const { return FText; }
    QString ToSQL() const { return Self().ToString(); }

protected:
    TSQLBuilderBase() = default;

    TSelf& Self() { return static_cast<TSelf&>(*this); }
    const TSelf& Self() const { return static_cast<const TSelf&>(*this); }

private:
    TSelf& Keyword(QStringView AWord)
    {
        FText += AWord;
        return AppendSpace();
    }
    TSelf& Operator(QStringView AWord)
    {
        AppendSpace();
        FText += AWord;
        return AppendSpace();
    }
    TSelf& InList(const QStringList& AItems)
    {
        In();
        FText += u'(';
        for (qsizetype i = 0; i < AItems.size(); ++i) {
            if (i > 0)
                Comma();
            FText += AItems.at(i);
        }
        FText += u')';
        return AppendSpace();
    }

    QString FText;
};

class TSQLBuilder : public TSQLBuilderBase<TSQLBuilder>
{
public:
    // A builder for one chain. Taken as a temporary, it is released when the
    // statement that takes its text ends:
    //     const QString sql = TSQLBuilder::New().Select().AllFields().From().Table(t).ToSQL();
    static TSQLBuilder New() { return TSQLBuilder(); }
};
