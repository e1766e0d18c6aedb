/*
 * Golden-text tests that pin down the exact SQL text, blanks included, produced by the fluent
 * TSQLBuilder chain and by the TSQLStringHelper functions. Each GoldenCase pairs a test name with
 * a lambda that builds text and the string it must equal. One parameterized test runs the lambda
 * and compares, and it is instantiated over a builder table and a string-helper table. The cases
 * encode the spacing rules: keywords, fields and tables end with one blank, operators take a blank
 * on both sides, and Comma takes none before it. Two plain tests cover IsEmpty and the assertion
 * raised on empty IN lists.
 */
#include "Qz.SQL.h"
#include "Qz.System.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// build runs only inside the test body, so each case constructs its own builder and a throw is
// charged to that case alone.
struct GoldenCase
{
    const char* name;
    std::function<QString()> build;
    QString expected;
};

// Google Test uses this overload when it prints a parameter, so failure output shows the case name
// rather than the raw struct.
void PrintTo(const GoldenCase& AC, std::ostream* AOs)
{
    *AOs << AC.name;
}

// A builder extended the way the application extends it: its own operations
// chain with the inherited ones and the chain stays typed as the extension.
class TAliasSqlBuilder : public TSQLBuilderBase<TAliasSqlBuilder>
{
public:
    // Table then Alias gives, for ("images", "Ti"), the text "images AS Ti ".
    TAliasSqlBuilder& TableWA(const QString& ATable, const QString& AAlias)
    {
        return Table(ATable).Alias(AAlias);
    }
    TAliasSqlBuilder& JoinCondition(const QString& ALeft, const QString& ARight)
    {
        // AppendSpace adds a blank only when the text does not already end with one (see
        // AppendSpaceAfterBlank). After On() this adds nothing, and the result reads "ON
        // (Tvi.id=Ti.id) ".
        AppendSpace();
        Append(u"("_s + ALeft + u'=' + ARight + u')');
        return AppendSpace();
    }
};

class SqlBuilderGoldenTest : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(SqlBuilderGoldenTest, BuildsTheExpectedText)
{
    // Both sides are converted to std::string so a mismatch is printed as readable text.
    EXPECT_EQ(GetParam().build().toStdString(), GetParam().expected.toStdString());
}

const GoldenCase BuilderCases[] = {
    {"InQuotedListEndsWithABlank",
     [] {
         // InQuoted wraps each value in single quotes, joins them with ", ", puts the list in
         // parentheses and ends with a blank.
         return TSQLBuilder::New()
             .Select()
             .AllFields()
             .From()
             .Table(u"images"_s)
             .Where()
             .Field(u"id_parent"_s)
             .InQuoted({u"1"_s, u"2"_s})
             .ToSQL();
     },
     u"SELECT * FROM images WHERE id_parent IN ('1', '2') "_s},
    {"AppendFormatFillsThePattern",
     [] {
         // The pattern's %s, %s and %d are filled in order from the list, which mixes texts and an
         // integer. The leading blank comes from Select.
         return TSQLBuilder::New()
             .Select()
             .AppendFormat(u"%s FROM %s LIMIT %d"_s, {u"id"_s, u"products"_s, 50})
             .ToSQL();
     },
     u"SELECT id FROM products LIMIT 50"_s},
    {"InQuotedDoublesQuotes",
     [] { return TSQLBuilder::New().Field(u"name"_s).InQuoted({u"it't"_s}).ToSQL(); },
     u"name IN ('it''t') "_s},
    {"ProductThumbnailSubSelect",
     [] {
         return TSQLBuilder::New()
             .Select()
             .Fields(
                 {u"id"_s, u"id_parent"_s, u"position"_s, u"originalSrc"_s, u"transformedSrc"_s})
             .From()
             .Table(u"images"_s)
             .Where()
             .Field(u"id_parent"_s)
             .InQuoted({u"A"_s, u"B"_s})
             .OrderBy()
             .Field(u"position"_s)
             .ToSQL();
     },
     u"SELECT id , id_parent , position , originalSrc , transformedSrc FROM images WHERE "
     u"id_parent IN ('A', 'B') ORDER BY position "_s},
    {"ExtensionChainsWithInheritedOperations",
     [] {
         // Field with a second argument prefixes it and a dot, so ("id_parent", "Tvi") becomes
         // "Tvi.id_parent ".
         return TAliasSqlBuilder()
             .Select()
             .Field(u"id_parent"_s, u"Tvi"_s)
             .Comma()
             .Field(u"id"_s, u"Ti"_s)
             .Comma()
             .Field(u"originalSrc"_s, u"Ti"_s)
             .From()
             .TableWA(u"images"_s, u"Ti"_s)
             .LeftJoin()
             .TableWA(u"variant_image"_s, u"Tvi"_s)
             .On()
             .JoinCondition(u"Tvi.id"_s, u"Ti.id"_s)
             .Where()
             .Field(u"id_parent"_s, u"Ti"_s)
             .Equal()
             .Field(u":id"_s)
             .GroupBy()
             .Field(u"id_parent"_s, u"Tvi"_s)
             .ToSQL();
     },
     u"SELECT Tvi.id_parent , Ti.id , Ti.originalSrc FROM images AS Ti LEFT JOIN variant_image "
     u"AS Tvi ON (Tvi.id=Ti.id) WHERE Ti.id_parent = :id GROUP BY Tvi.id_parent "_s},
    {"KeywordsEachEndWithOneBlank",
     [] {
         return TSQLBuilder::New()
             .Delete()
             .From()
             .Table(u"t"_s)
             .Insert()
             .Update()
             .Having()
             .RightJoin()
             .InnerJoin()
             .Union()
             .UnionAll()
             .ToSQL();
     },
     u"DELETE FROM t INSERT INTO UPDATE HAVING RIGHT JOIN INNER JOIN UNION UNION ALL "_s},
    {"OperatorsPutBlanksOnBothSides",
     [] {
         // Append adds its text exactly as given, so the final "c" has no blank after it, unlike
         // fields and keywords.
         return TSQLBuilder::New()
             .Field(u"a"_s)
             .Equal()
             .Append(u"1"_s)
             .And()
             .Field(u"b"_s)
             .NotEqual()
             .Append(u"2"_s)
             .Or()
             .Not()
             .Append(u"c"_s)
             .ToSQL();
     },
     u"a = 1 AND b <> 2 OR NOT c"_s},
    {"FieldsWithoutTable",
     [] {
         return TSQLBuilder::New().Fields({u"a"_s, u"b"_s}).ToSQL();
     },
     u"a , b "_s},
    {"FieldsWithTable",
     [] {
         // The table name is prefixed to every field in the list, giving "t.a , t.b ".
         return TSQLBuilder::New().Fields({u"a"_s, u"b"_s}, u"t"_s).ToSQL();
     },
     u"t.a , t.b "_s},
    {"TableWithPrefixMacro", [] { return TSQLBuilder::New().TableWP(u"products"_s).ToSQL(); },
     u"/*PREFIX*/products "_s},
    {"AliasAfterTable", [] { return TSQLBuilder::New().Table(u"images"_s).Alias(u"Ti"_s).ToSQL(); },
     u"images AS Ti "_s},
    {"InWithListText", [] { return TSQLBuilder::New().Field(u"id"_s).In(u"1,2"_s).ToSQL(); },
     u"id IN (1,2) "_s},
    {"InWithPlaceholders",
     [] {
         // The string-list overload joins the items with ", " inside the parentheses, unlike the
         // helpers below, which join with a bare comma.
         return TSQLBuilder::New().Field(u"id"_s).In(QStringList {u":a"_s, u":b"_s}).ToSQL();
     },
     u"id IN (:a, :b) "_s},
    {"NotAndInWithIntegers",
     [] {
         // Not followed by In yields "NOT IN", and 64-bit values are written out in full.
         return TSQLBuilder::New()
             .Field(u"id"_s)
             .Not()
             .In(QList<qint64> {1, 9007199254740993LL})
             .ToSQL();
     },
     u"id NOT IN (1, 9007199254740993) "_s},
    {"NotInKeyword",
     [] { return TSQLBuilder::New().Field(u"id"_s).NotIn().Append(u"(1)"_s).ToSQL(); },
     u"id NOT IN (1)"_s},
    {"AndWithConditionHasNoTrailingBlank",
     [] { return TSQLBuilder::New().Append(u"x = 1"_s).And(u"y = 2"_s).ToSQL(); },
     u"x = 1 AND (y = 2)"_s},
    {"AppendConditionsNone",
     [] { return TSQLBuilder::New().Append(u"x"_s).AppendConditions(u"OR"_s, {}).ToSQL(); },
     u"x"_s},
    {"AppendConditionsOne",
     [] { return TSQLBuilder::New().AppendConditions(u"OR"_s, {u"a=1"_s}).ToSQL(); }, u" (a=1)"_s},
    {"AppendConditionsTwo",
     [] {
         // Each condition is put in parentheses and they are joined by the operator with blanks
         // around it, preceded by one leading blank: two give " (a=1) OR (b=2)".
         return TSQLBuilder::New().AppendConditions(u"OR"_s, {u"a=1"_s, u"b=2"_s}).ToSQL();
     },
     u" (a=1) OR (b=2)"_s},
    {"AppendItemsAddsNoBlanksAroundTheSeparator",
     [] {
         return TSQLBuilder::New().Append(u"x"_s).AppendItems(u","_s, {u"a"_s, u"b"_s}).ToSQL();
     },
     u"x a,b"_s},
    {"AppendItemsNone", [] { return TSQLBuilder::New().AppendItems(u","_s, {}).ToSQL(); }, u""_s},
    {"AppendSpaceOnEmpty", [] { return TSQLBuilder::New().AppendSpace().ToSQL(); }, u" "_s},
    {"AppendSpaceAfterBlank",
     [] { return TSQLBuilder::New().Append(u"a "_s).AppendSpace().ToSQL(); }, u"a "_s},
    {"CommaHasNoBlankBefore",
     [] { return TSQLBuilder::New().Append(u"a"_s).Comma().Append(u'b').ToSQL(); }, u"a, b"_s},
    {"AppendLineIsLineFeed", [] { return TSQLBuilder::New().Append(u"a"_s).AppendLine().ToSQL(); },
     u"a\n"_s},
    {"EndStatementOnEmpty", [] { return TSQLBuilder::New().EndStatement().ToSQL(); }, u""_s},
    {"EndStatementTrimsControlCharacters",
     [] { return TSQLBuilder::New().Append(u"SELECT 1 \t\r\n"_s).EndStatement().ToSQL(); },
     u"SELECT 1;"_s},
    {"EndStatementKeepsSemicolon",
     [] { return TSQLBuilder::New().Append(u"SELECT 1;"_s).EndStatement().ToSQL(); },
     u"SELECT 1;"_s},
    {"AppendStatementOfEmptyChangesNothing",
     [] { return TSQLBuilder::New().Append(u"SELECT 1 "_s).AppendStatement(QString()).ToSQL(); },
     u"SELECT 1 "_s},
    {"AppendStatementOnEmptyBuilder",
     [] { return TSQLBuilder::New().AppendStatement(u"SELECT 1"_s).ToSQL(); }, u"SELECT 1"_s},
    {"AppendStatementSeparatesStatements",
     [] {
         // AppendStatement trims the trailing blank, adds ";" and a line feed, then the new
         // statement without a semicolon. On an empty builder it adds no separator, and an empty
         // statement changes nothing.
         return TSQLBuilder::New()
             .Append(u"SELECT 1 "_s)
             .AppendStatement(u"SELECT 2"_s)
             .AppendStatement(u"SELECT 3"_s)
             .ToSQL();
     },
     u"SELECT 1;\nSELECT 2;\nSELECT 3"_s},
};

// Case names become test names, so each must be unique and made only of letters, digits and
// underscores, as Google Test requires.
INSTANTIATE_TEST_SUITE_P(Builder, SqlBuilderGoldenTest, ::testing::ValuesIn(BuilderCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

const GoldenCase StringCases[] = {
    {"IncludeWhereTwiceKeepsTheMacroLast",
     [] {
         const TSQLString sql = u"SELECT * FROM t WHERE /*WHERE*/"_s;
         return TSQLStringHelper::IncludeWhere(TSQLStringHelper::IncludeWhere(sql, u"a = 1 "_s),
                                               u"AND b = 2 "_s);
     },
     u"SELECT * FROM t WHERE a = 1 AND b = 2 /*WHERE*/"_s},
    {"IncludeFieldsTwiceFillsEveryOccurrence",
     [] {
         const TSQLString sql = u"SELECT /*FIELDS*/ FROM (SELECT /*FIELDS*/ FROM t)"_s;
         return TSQLStringHelper::IncludeFields(TSQLStringHelper::IncludeFields(sql, u"a, "_s),
                                                u"b, "_s);
     },
     u"SELECT a, b, /*FIELDS*/ FROM (SELECT a, b, /*FIELDS*/ FROM t)"_s},
    {"IncludeJoinLeavesOtherMacros",
     [] {
         return TSQLStringHelper::IncludeJoin(u"FROM t /*JOINS*/ WHERE /*WHERE*/"_s,
                                              u"LEFT JOIN u ON (u.id=t.id) "_s);
     },
     u"FROM t LEFT JOIN u ON (u.id=t.id) /*JOINS*/ WHERE /*WHERE*/"_s},
    {"FromBoolTrue", [] { return TSQLStringHelper::FromBool(true); }, u"1"_s},
    {"FromBoolFalse", [] { return TSQLStringHelper::FromBool(false); }, u"0"_s},
    {"ConditionFieldInListText",
     [] { return TSQLStringHelper::ConditionFieldInList(u"id"_s, u"1,2"_s); }, u"id IN (1,2)"_s},
    {"ConditionFieldInListTexts",
     [] {
         // Empty items are skipped and the rest are joined with a bare comma, giving "id IN
         // (a,b)".
         return TSQLStringHelper::ConditionFieldInList(u"id"_s,
                                                       QStringList {u"a"_s, u""_s, u"b"_s});
     },
     u"id IN (a,b)"_s},
    {"ConditionFieldInListIntegers",
     [] {
         return TSQLStringHelper::ConditionFieldInList(u"id"_s, QList<int> {3, -4});
     },
     u"id IN (3,-4)"_s},
    {"CreateListINSkipsEmptyTexts",
     [] {
         return TSQLStringHelper::CreateListIN(QStringList {u"a"_s, u""_s, u"b"_s});
     },
     u"a,b"_s},
    {"CreateListINOf64BitIntegers",
     [] {
         return TSQLStringHelper::CreateListIN(QList<qint64> {1, 9007199254740993LL});
     },
     u"1,9007199254740993"_s},
    {"CreateListINQuotedDoublesTheQuote",
     [] { return TSQLStringHelper::CreateListINQuoted({u"it't"_s}, u'\''); }, u"'it''t'"_s},
    {"CreateListINQuotedJoinsWithComma",
     [] {
         // Unlike CreateListIN, an empty item is kept as an empty quoted pair. Any embedded quote
         // character, here the double quote, is doubled.
         return TSQLStringHelper::CreateListINQuoted({u"a"_s, u""_s, u"b\"c"_s}, u'"');
     },
     u"\"a\",\"\",\"b\"\"c\""_s},
    {"AppendLineIsCarriageReturnLineFeed", [] { return TSQLStringHelper::AppendLine(u"a"_s); },
     u"a\r\n"_s},
    {"AppendToListOnEmpty", [] { return TSQLStringHelper::AppendToList(u""_s, u"x"_s, u", "_s); },
     u"x"_s},
    {"AppendToListOfEmptyItem",
     [] { return TSQLStringHelper::AppendToList(u"a"_s, u""_s, u", "_s); }, u"a"_s},
    {"AppendToListOfItems",
     [] {
         return TSQLStringHelper::AppendToList(u"a"_s, QStringList {u"b"_s, u"c"_s}, u", "_s);
     },
     u"a, b, c"_s},
    {"EscapeLikeWildcardsAndBackslash", [] { return TSQLStringHelper::EscapeLike(u"50%_a\\b"_s); },
     u"50\\%\\_a\\\\b"_s},
    {"EscapeLikeNamedControlCharacters",
     [] { return TSQLStringHelper::EscapeLike(u"\a\b\t\n\v\f\r\x1b"_s); },
     u"\\a\\b\\t\\n\\v\\f\\r\\e"_s},
    {"EscapeLikeOtherControlCharactersAsHex",
     [] {
         // Control characters without a named escape become "\x" and two uppercase hex digits, so
         // 14 becomes "\x0E".
         return TSQLStringHelper::EscapeLike(QString(QChar(0)) + QChar(6) + QChar(14) + QChar(31));
     },
     u"\\x00\\x06\\x0E\\x1F"_s},
    {"EscapeLikeKeepsOtherCharacters",
     [] { return TSQLStringHelper::EscapeLike(u"Crème 'x' \x7f"_s); }, u"Crème 'x' \x7f"_s},
};

INSTANTIATE_TEST_SUITE_P(String, SqlBuilderGoldenTest, ::testing::ValuesIn(StringCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace

// Text made only of blanks, tabs and line breaks counts as empty, and so does a null string.
TEST(SqlStringTest, IsEmptyIgnoresSurroundingControlCharacters)
{
    EXPECT_TRUE(TSQLStringHelper::IsEmpty(QString()));
    EXPECT_TRUE(TSQLStringHelper::IsEmpty(u" \t\r\n"_s));
    EXPECT_FALSE(TSQLStringHelper::IsEmpty(u" x "_s));
}

TEST(SqlStringTest, ConditionFieldInListRefusesAnEmptyList)
{
    // The caught exception's Message must be exactly "Assertion failure". FAIL is reached only
    // when no exception is thrown.
    try {
        TSQLStringHelper::ConditionFieldInList(u"id"_s, QString());
        FAIL() << "no assertion raised";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), u"Assertion failure"_s);
    }
    EXPECT_THROW(TSQLStringHelper::ConditionFieldInList(u"id"_s, QStringList {u""_s}),
                 EAssertionFailed);
    EXPECT_THROW(TSQLStringHelper::ConditionFieldInList(u"id"_s, QList<int>()), EAssertionFailed);
}
