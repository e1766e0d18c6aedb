#pragma once

// The arithmetic that the number boxes apply to their text when the edit
// ends: "+", "-", "*" and "/" over decimal numbers, "*" and "/" before "+"
// and "-", left to right, and a minus (or plus) before the first number.
// Each number of a sum reads as the format settings read a number the user
// writes alone (TFormatSettings::ReadUserFloat: their decimal separator, "."
// as well where that is another, an exponent; "1.000" where "." groups
// thousands is refused), so that a box reads a sum's numbers as it reads one;
// the invariant settings read "." only. Blanks between the parts are skipped.
// Anything else (an operator without a right operand, two operators in a
// row, a stray character, a number the settings cannot read, a division by
// zero) raises EArithmeticError naming the fault. Any thread.

#include "Qz.SysUtils.h"
#include "Qz.System.h"

#include <QtCore/QChar>
#include <QtCore/QString>

#include <optional>

QZ_DECLARE_EXCEPTION(EArithmeticError, Exception);

class TArithmeticExpression
{
public:
    TArithmeticExpression() = delete;

    // The text holds "+", "-", "*" or "/".
    static bool ContainsOperator(const QString& AText);

    static double Evaluate(const QString& AExpression,
                           const TFormatSettings& ASettings = TFormatSettings::Invariant());
    // AText as the user writes a number or a sum under ASettings: the
    // number, or the sum's result; nothing for a text that is neither, or
    // whose result is no finite number.
    static std::optional<double> ReadNumber(const QString& AText, const TFormatSettings& ASettings);

    // The result as the user reads it: rounded to 15 significant digits,
    // without exponent or group separators, with ADecimalSeparator.
    static QString FormatResult(double AValue, QChar ADecimalSeparator);
};
