/*
 * Evaluates four-operator arithmetic over text. TParser walks the string once with a single
 * cursor: Parse handles a leading sign and the "+"/"-" chain, Term handles the "*"/"/" chain, and
 * Number cuts out each numeric run and hands it to the format settings to read. Blanks are skipped
 * after every token, so each method starts at a non-blank character or at the end. Every fault
 * throws EArithmeticError at once; Evaluate lets it through, while ReadNumber turns faults and
 * non-finite results into an empty optional.
 */
#include "Qz.FMX.VerticalGrid.Arithmetic.h"

#include <QtCore/QLocale>

#include <cmath>

namespace {

bool IsOperator(QChar AChar)
{
    return AChar == u'+' || AChar == u'-' || AChar == u'*' || AChar == u'/';
}

// Recursive descent over the grammar
//     expression := [sign] term { ("+" | "-") term }
//     term       := number { ("*" | "/") number }
class TParser
{
public:
    TParser(const QString& AText, const TFormatSettings& ASettings)
        : FText(AText)
        , FSettings(ASettings)
    {
    }

    double Parse()
    {
        SkipBlanks();
        if (AtEnd())
            throw EArithmeticError(QStringLiteral("The expression is empty"));
        QChar sign;
        if (Peek() == u'-' || Peek() == u'+') {
            sign = Peek();
            Advance();
        }
        // The sign is passed as the preceding operator, so a lone "-" reports "has no right
        // operand". It negates the whole first term, so "-2*3" is -(2*3) = -6.
        double value = Term(sign);
        if (sign == u'-')
            value = -value;
        // Only "+" or "-" may follow a term here. In "2 $", Number stops before "$" and skips the
        // blank, so this reports Unexpected "$" at position 3.
        while (!AtEnd()) {
            const QChar op = Peek();
            if (op != u'+' && op != u'-')
                throw Unexpected();
            Advance();
            const double right = Term(op);
            value = op == u'+' ? value + right : value - right;
        }
        return value;
    }

private:
    double Term(QChar AAfter = QChar())
    {
        double value = Number(AAfter);
        while (!AtEnd() && (Peek() == u'*' || Peek() == u'/')) {
            const QChar op = Peek();
            Advance();
            const double right = Number(op);
            // A zero divisor throws instead of yielding infinity. An overflowing product still
            // goes on to ReadNumber's finiteness check.
            if (op == u'/' && right == 0)
                throw EArithmeticError(QStringLiteral("Division by zero"));
            value = op == u'*' ? value * right : value / right;
        }
        return value;
    }

    // A number; AAfter is the operator before it, if any.
    double Number(QChar AAfter)
    {
        if (AtEnd())
            throw EArithmeticError(
                QStringLiteral("The operator \"%1\" has no right operand").arg(AAfter));
        // An operator where a number must start. At the very start there is no preceding operator,
        // so "*5" gives Unexpected "*" at position 1. After another operator, "2+*3" gives Two
        // operators in a row: "+*".
        if (IsOperator(Peek())) {
            if (AAfter.isNull())
                throw Unexpected();
            throw EArithmeticError(
                QStringLiteral("Two operators in a row: \"%1%2\"").arg(AAfter, Peek()));
        }
        const qsizetype start = FPosition;
        // The run is cut greedily by character class, so "1,5" or "1.2.3" is taken whole, and only
        // ReadUserFloat decides whether it is a number.
        while (FPosition < FText.size() && IsOfNumber(FPosition))
            ++FPosition;
        const QString digits = FText.mid(start, FPosition - start);
        if (digits.isEmpty())
            throw Unexpected();
        const std::optional<double> value = FSettings.ReadUserFloat(digits);
        if (!value)
            throw EArithmeticError(QStringLiteral("\"%1\" is not a number").arg(digits));
        SkipBlanks();
        return *value;
    }

    // The character at APosition belongs to the number there: a digit, a
    // decimal separator, an exponent, or the sign of an exponent.
    bool IsOfNumber(qsizetype APosition) const
    {
        const QChar c = FText.at(APosition);
        if (c.isDigit() || c == u'.' || c == u',' || c == FSettings.DecimalSeparator || c == u'e'
            || c == u'E')
            return true;
        const QChar before = APosition > 0 ? FText.at(APosition - 1) : QChar();
        // A sign continues the number only right after an exponent letter, so "1e-3" is one number
        // while "1-3" is a subtraction.
        return (c == u'-' || c == u'+') && (before == u'e' || before == u'E');
    }

    EArithmeticError Unexpected() const
    {
        return EArithmeticError(QStringLiteral("Unexpected \"%1\" at position %2")
                                    .arg(FText.at(FPosition))
                                    .arg(FPosition + 1));
    }

    bool AtEnd() const { return FPosition >= FText.size(); }
    QChar Peek() const { return FText.at(FPosition); }
    void Advance()
    {
        ++FPosition;
        SkipBlanks();
    }
    void SkipBlanks()
    {
        while (FPosition < FText.size() && FText.at(FPosition).isSpace())
            ++FPosition;
    }

    const QString& FText;
    const TFormatSettings& FSettings;
    qsizetype FPosition = 0;
};

} // namespace

bool TArithmeticExpression::ContainsOperator(const QString& AText)
{
    for (const QChar c : AText) {
        if (IsOperator(c))
            return true;
    }
    return false;
}

double TArithmeticExpression::Evaluate(const QString& AExpression, const TFormatSettings& ASettings)
{
    return TParser(AExpression, ASettings).Parse();
}

std::optional<double> TArithmeticExpression::ReadNumber(const QString& AText,
                                                        const TFormatSettings& ASettings)
{
    // The whole text is tried first: "-5" and "1e-3" contain operator characters but read as plain
    // numbers and are never parsed as sums.
    if (const std::optional<double> number = ASettings.ReadUserFloat(AText))
        return number;
    // A text that is no number and holds no operator is refused without parsing.
    if (!ContainsOperator(AText))
        return std::nullopt;
    try {
        const double result = Evaluate(AText, ASettings);
        // An overflow such as "1e308*10" gives infinity, which comes back as no value.
        return std::isfinite(result) ? std::optional(result) : std::nullopt;
    } catch (const EArithmeticError&) {
        return std::nullopt;
    }
}

QString TArithmeticExpression::FormatResult(double AValue, QChar ADecimalSeparator)
{
    // Binary fractions show as what was meant: 0.1 + 0.2 gives 0.3.
    if (!std::isfinite(AValue))
        return QzFloatToStr(AValue, ADecimalSeparator);
    // Printing with 15 significant digits and reading back drops the binary noise in the last
    // digits, e.g. 0.30000000000000004 becomes 0.3.
    const double rounded = QLocale::c().toDouble(QLocale::c().toString(AValue, 'g', 15));
    return QzFloatToStr(rounded, ADecimalSeparator);
}
