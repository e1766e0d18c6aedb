/*
 * Tests the expression evaluator behind the grid's number edits. It checks which texts are worked
 * out and to what, which are refused with EArithmeticError, how a result is written back with a
 * chosen decimal separator, and how numbers in a sum are read under a locale's format settings.
 * Evaluate reads the invariant format; ReadNumber takes a TFormatSettings.
 */
#include "Qz.FMX.VerticalGrid.Arithmetic.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

TEST(ArithmeticExpressionTest, WorksOutTheFourOperatorsWithPrecedence)
{
    // Equal precedence runs left to right: 10-2-3 is (10-2)-3 = 5, and 8/4/2 is (8/4)/2 = 1. A
    // sign may lead only the first number, and blanks around tokens are skipped.
    const std::pair<QString, double> cases[] = {
        {u"2+3*4"_s, 14},  {u"7/2"_s, 3.5}, {u"-5"_s, -5},     {u"+5"_s, 5},
        {u"10-2-3"_s, 5},  {u"8/4/2"_s, 1}, {u"-2*3+10"_s, 4}, {u"1.5*2"_s, 3},
        {u" 2 + 3 "_s, 5}, {u"12"_s, 12},   {u".5+1"_s, 1.5},
    };
    for (const auto& [expression, result] : cases)
        EXPECT_DOUBLE_EQ(TArithmeticExpression::Evaluate(expression), result)
            << expression.toStdString();
}

TEST(ArithmeticExpressionTest, RefusesWhatIsNoExpression)
{
    // Refused here: a dangling or doubled operator, a sign after an operator, empty text, division
    // by zero, two points in one number, two numbers without an operator, letters and brackets.
    for (const QString& expression : {u"2+"_s, u"2*/3"_s, u"2+-3"_s, u"*2"_s, u""_s, u"-"_s,
                                      u"4/0"_s, u"1.2.3"_s, u"2 3"_s, u"2a"_s, u"(2)"_s}) {
        EXPECT_THROW(TArithmeticExpression::Evaluate(expression), EArithmeticError)
            << expression.toStdString();
    }
}

TEST(ArithmeticExpressionTest, ResultsReadAsTheUserWritesThem)
{
    // A leading minus counts as an operator, while the comma of 5,5 does not.
    EXPECT_TRUE(TArithmeticExpression::ContainsOperator(u"-5"_s));
    EXPECT_FALSE(TArithmeticExpression::ContainsOperator(u"5,5"_s));
    // 0.1+0.2 is not exactly 0.3 as a double, yet it is written 0.3. -0.0 loses its sign, and 1e20
    // is written in full digits rather than in exponent form.
    const std::tuple<double, QChar, QString> cases[] = {
        {3.5, u',', u"3,5"_s},
        {0.1 + 0.2, u'.', u"0.3"_s},
        {1234567.25, u'.', u"1234567.25"_s},
        {-0.0, u'.', u"0"_s},
        {1e20, u'.', u"100000000000000000000"_s},
    };
    for (const auto& [value, separator, text] : cases)
        EXPECT_EQ(TArithmeticExpression::FormatResult(value, separator), text);
}

// A sum reads each of its numbers as the user's format reads one: a German
// "1.000" may be a thousand or one, so a sum holding it is refused as it is.
TEST(ArithmeticExpressionTest, ASumReadsItsNumbersAsTheUsersFormatReadsOne)
{
    // The German format takes a comma as the decimal separator and a point as the thousands
    // separator.
    const TFormatSettings german = TFormatSettings::Create(QLocale(QLocale::German));
    // Both 1,5 and 1.5 read as one and a half. An exponent is let in, so 2e-1 is 0.2, and times 10
    // gives 2.
    const std::pair<QString, double> read[]
        = {{u"1,5+1"_s, 2.5}, {u"1.5+1"_s, 2.5}, {u"2e-1*10"_s, 2}, {u"12,5"_s, 12.5}};
    for (const auto& [text, value] : read) {
        const std::optional<double> number = TArithmeticExpression::ReadNumber(text, german);
        ASSERT_TRUE(number.has_value()) << text.toStdString();
        EXPECT_DOUBLE_EQ(*number, value) << text.toStdString();
    }
    // Each of these is refused as a whole: the ambiguous 1.000, a trailing operator, and a number
    // with two commas.
    for (const QString& text : {u"1.000+1"_s, u"1.000"_s, u"2+"_s, u"1,2,3+1"_s})
        EXPECT_FALSE(TArithmeticExpression::ReadNumber(text, german)) << text.toStdString();
    EXPECT_THROW(TArithmeticExpression::Evaluate(u"1,5+1"_s), EArithmeticError)
        << "the invariant format reads \".\" only";
}
