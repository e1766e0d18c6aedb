#pragma once

// The arithmetic that the property grid's number edits apply to their text
// when it is committed: "+", "-", "*" and "/" over decimal numbers written
// with "." as decimal separator, "*" and "/" before "+" and "-", left to
// right, and a minus (or plus) before the first number. Blanks between the
// parts are skipped. Anything else (an operator without a right operand,
// two operators in a row, a stray character, a division by zero) raises
// EArithmeticError naming the fault. Any thread.

#include "Qz.System.h"

#include <QtCore/QChar>
#include <QtCore/QString>

QZ_DECLARE_EXCEPTION(EArithmeticError, Exception);

class TArithmeticExpression
{
public:
    TArithmeticExpression() = delete;

    // The text holds "+", "-", "*" or "/".
    static bool ContainsOperator(const QString& AText);

    static double Evaluate(const QString& AExpression);

    // The result as the user reads it: rounded to 15 significant digits,
    // without exponent or group separators, with ADecimalSeparator.
    static QString FormatResult(double AValue, QChar ADecimalSeparator);
};
