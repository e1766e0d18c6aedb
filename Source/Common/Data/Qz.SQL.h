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
    static bool IsEmpty(const TSQLString& sql);

    // Replace every "/*FIELDS*/", "/*JOINS*/" or "/*WHERE*/" with the given
    // text followed by the same macro, so that later inclusions land after it.
    static TSQLString IncludeFields(const TSQLString& sql, const QString& fields);
    static TSQLString IncludeJoin(const TSQLString& sql, const QString& join);
    static TSQLString IncludeWhere(const TSQLString& sql, const QString& where);

    // "1" or "0".
    static TSQLString FromBool(bool value);

    // field + " IN (" + list + ")". An empty list fails an assertion
    // (EAssertionFailed, "Assertion failure").
    static TSQLString ConditionFieldInList(const QString& field, const QString& list);
    static TSQLString ConditionFieldInList(const QString& field, const QStringList& items);
    template <std::integral T>
    static TSQLString ConditionFieldInList(const QString& field, const QList<T>& items)
    {
        return ConditionFieldInList(field, CreateListIN(items));
    }

    // Items joined by "," with no blanks and no quotes; empty texts are skipped.
    static TSQLString CreateListIN(const QStringList& items);
    template <std::integral T> static TSQLString CreateListIN(const QList<T>& items)
    {
        QStringList texts;
        texts.reserve(items.size());
        for (const T item : items)
            texts.append(QString::number(item));
        return CreateListIN(texts);
    }

    // Each item enclosed in quote (doubled inside it), joined by ",".
    static TSQLString CreateListINQuoted(const QStringList& items, QChar quote);

    // The text followed by CR LF.
    static TSQLString AppendLine(const TSQLString& sql);

    // sql + separator + item; just one of them when the other is empty.
    static TSQLString AppendToList(const TSQLString& sql, const QString& item,
                                   const QString& separator);
    static TSQLString AppendToList(const TSQLString& sql, const QStringList& items,
                                   const QString& separator);

    // Text for a LIKE pattern whose escape character is the backslash: "%",
    // "_" and "\" get a backslash, control characters become escape sequences.
    static TSQLString EscapeLike(const QString& text);
};

// Macro expansion of SQL text. Nothing in the program expands macros through a
// subclass yet; AppendFields carries out TSQLStringHelper::IncludeFields.
class TSQLMacros
{
public:
    virtual ~TSQLMacros() = default;

    static TSQLString AppendFields(const TSQLString& sql, const QString& fields);

    virtual void Expand(TSQLString& sql) = 0;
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

    TSelf& Append(const QString& value)
    {
        FText += value;
        return Self();
    }
    TSelf& Append(QChar value)
    {
        FText += value;
        return Self();
    }
    TSelf& AppendFormat(const QString& format, const QVariantList& args)
    {
        return Append(TQzStringHelper::HFormat(format, args));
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
    TSelf& AppendStatement(const QString& statement)
    {
        if (statement.isEmpty())
            return Self();
        EndStatement();
        if (!FText.isEmpty())
            FText += u'\n';
        FText += statement;
        return Self();
    }

    TSelf& Field(const QString& fieldName, const QString& tableName = QString())
    {
        if (!tableName.isEmpty())
            FText += tableName + u'.';
        FText += fieldName;
        return AppendSpace();
    }
    TSelf& Fields(const QStringList& fieldNames, const QString& tableName = QString())
    {
        for (qsizetype i = 0; i < fieldNames.size(); ++i) {
            if (i > 0)
                Comma();
            Self().Field(fieldNames.at(i), tableName);
        }
        return Self();
    }
    TSelf& Table(const QString& tableName)
    {
        FText += tableName;
        return AppendSpace();
    }
    // The table name behind the "/*PREFIX*/" macro.
    TSelf& TableWP(const QString& tableName)
    {
        return Self().Table(QStringLiteral("/*PREFIX*/") + tableName);
    }
    TSelf& Alias(const QString& alias)
    {
        As();
        FText += alias;
        return AppendSpace();
    }

    // " AND (condition)", no blank after the parenthesis.
    TSelf& And(const QString& condition)
    {
        And();
        FText += u'(' + condition + u')';
        return Self();
    }
    // " (c1) operand (c2) ...", no blank after the last parenthesis.
    TSelf& AppendConditions(const QString& operand, const QStringList& conditions)
    {
        for (qsizetype i = 0; i < conditions.size(); ++i) {
            AppendSpace();
            if (i > 0) {
                FText += operand;
                AppendSpace();
            }
            FText += u'(' + conditions.at(i) + u')';
        }
        return Self();
    }
    // " item1<separator>item2...", no blanks added around the separator.
    TSelf& AppendItems(const QString& separator, const QStringList& items)
    {
        if (items.isEmpty())
            return Self();
        AppendSpace();
        FText += items.join(separator);
        return Self();
    }

    // " IN (list) " with the list as it is.
    TSelf& In(const QString& list)
    {
        In();
        FText += u'(' + list + u')';
        return AppendSpace();
    }
    // " IN (a, b) " with the items as they are.
    TSelf& In(const QStringList& items) { return InList(items); }
    template <std::integral T> TSelf& In(const QList<T>& items)
    {
        QStringList texts;
        texts.reserve(items.size());
        for (const T item : items)
            texts.append(QString::number(item));
        return InList(texts);
    }
    // " IN ('a', 'b') " with single quotes doubled inside the items.
    TSelf& InQuoted(const QStringList& items)
    {
        QStringList quoted;
        quoted.reserve(items.size());
        for (const QString& item : items)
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
    TSelf& Keyword(QStringView word)
    {
        FText += word;
        return AppendSpace();
    }
    TSelf& Operator(QStringView word)
    {
        AppendSpace();
        FText += word;
        return AppendSpace();
    }
    TSelf& InList(const QStringList& items)
    {
        In();
        FText += u'(';
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                Comma();
            FText += items.at(i);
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
