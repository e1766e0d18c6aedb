/*
 * Works from the font metrics of the widgets' own fonts and, for autosize, from the label's own
 * size hints; nothing is changed on the widgets measured.
 */
#include "Qz.FMX.TextMetrics.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Styles.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLabel>

#include <limits>

float TTextHelper::HCalcCanvasTextHeight(const QLabel* AText, float AWidth)
{
    // The unbounded height keeps the text from being cut, and with the top at 0 the rectangle's
    // bottom is the text's height.
    const QRectF area(0, 0, AWidth, std::numeric_limits<float>::max());
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (AText->wordWrap())
        flags |= Qt::TextWordWrap;
    return float(QFontMetricsF(AText->font()).boundingRect(area, flags, AText->text()).bottom());
}

QSizeF TTextHelper::HCalcAutoSize(const QLabel* AText)
{
    // A label that trades height for width, such as a wrapping one, is measured at its current
    // width.
    const int height = AText->hasHeightForWidth() ? AText->heightForWidth(AText->width())
                                                  : AText->sizeHint().height();
    return {0, height + TControlHelper::HGetMarginsHeight(AText)};
}

float TButtonHelper::CalcTextWidth(const QWidget* AButton)
{
    constexpr float CWithoutTextPart = 50;
    const TStyledControl* styled = TStyledControl::Of(AButton);
    const QWidget* textPart = styled ? styled->FindStyleResource(QStringLiteral("text")) : nullptr;
    if (!textPart)
        return CWithoutTextPart;
    const QString text = AButton->property("text").toString();
    // For example, a text 40 wide with text-part margins of 8 and 8 gives 56.
    return float(QFontMetricsF(AButton->font()).horizontalAdvance(text))
        + TControlHelper::HGetMarginsWidth(textPart);
}
