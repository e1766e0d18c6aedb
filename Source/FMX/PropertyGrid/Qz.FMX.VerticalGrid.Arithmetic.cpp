#include "Qz.FMX.VerticalGrid.Arithmetic.h"

#include "Qz.SysUtils.h"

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
    explicit TParser(const QString& AText)
        : FText(AText)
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
        double value = Term(sign);
        if (sign == u'-')
            value = -value;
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
        if (IsOperator(Peek())) {
            if (AAfter.isNull())
                throw Unexpected();
            throw EArithmeticError(
                QStringLiteral("Two operators in a row: \"%1%2\"").arg(AAfter, Peek()));
        }
        const qsizetype start = FPosition;
        while (FPosition < FText.size()
               && (FText.at(FPosition).isDigit() || FText.at(FPosition) == u'.'))
            ++FPosition;
        const QString digits = FText.mid(start, FPosition - start);
        bool ok = false;
        const double value = digits.isEmpty() ? 0 : QLocale::c().toDouble(digits, &ok);
        if (!ok) {
            if (digits.isEmpty())
                throw Unexpected();
            throw EArithmeticError(QStringLiteral("\"%1\" is not a number").arg(digits));
        }
        SkipBlanks();
        return value;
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

double TArithmeticExpression::Evaluate(const QString& AExpression)
{
    return TParser(AExpression).Parse();
}

QString TArithmeticExpression::FormatResult(double AValue, QChar ADecimalSeparator)
{
    // Binary fractions show as what was meant: 0.1 + 0.2 gives 0.3.
    if (!std::isfinite(AValue))
        return QzFloatToStr(AValue, ADecimalSeparator);
    const double rounded = QLocale::c().toDouble(QLocale::c().toString(AValue, 'g', 15));
    return QzFloatToStr(rounded, ADecimalSeparator);
}
