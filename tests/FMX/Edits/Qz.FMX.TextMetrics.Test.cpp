#include "Qz.FMX.Controls.h"
#include "Qz.FMX.TextMetrics.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TextMetricsTest, TextHeightAtAWidth)
{
    QLabel text(u"Summer sale on every hat in the store"_s);
    const QFontMetricsF metrics(text.font());
    const float wide = TTextHelper::HCalcCanvasTextHeight(&text, 1000);
    EXPECT_NEAR(wide, metrics.height(), 1);

    // Wrapped at a width that holds two words a line, the text takes lines.
    text.setWordWrap(true);
    const float narrow = TTextHelper::HCalcCanvasTextHeight(
        &text, float(metrics.horizontalAdvance(u"Summer sale "_s)));
    EXPECT_GE(narrow, 3 * metrics.lineSpacing() - 1);
    // Without word wrap the width does not matter.
    text.setWordWrap(false);
    EXPECT_EQ(TTextHelper::HCalcCanvasTextHeight(&text, 40), wide);
}

TEST(TextMetricsTest, AutoSizeAddsTheMargins)
{
    QLabel text(u"Summer sale"_s);
    TControlHelper::HSetMargins(&text, QMarginsF(1, 4, 2, 6));
    const QSizeF size = TTextHelper::HCalcAutoSize(&text);
    EXPECT_EQ(size.width(), 0);
    EXPECT_EQ(size.height(), text.sizeHint().height() + 10);

    // A wrapping label at its width.
    text.setText(u"Summer sale on every hat in the store and every scarf"_s);
    text.setWordWrap(true);
    text.resize(80, 20);
    EXPECT_EQ(TTextHelper::HCalcAutoSize(&text).height(), text.heightForWidth(80) + 10);
    EXPECT_GT(text.heightForWidth(80), text.heightForWidth(1000));
}

TEST(TextMetricsTest, ButtonTextWidth)
{
    // A plain button has no "text" part.
    QPushButton plain(u"Apply"_s);
    EXPECT_EQ(TButtonHelper::CalcTextWidth(&plain), 50.0F);

    // A kit control with a "text" part: the advance and the part's side margins.
    TQzStyledControl button;
    button.setProperty("text", u"Apply changes"_s);
    EXPECT_EQ(TButtonHelper::CalcTextWidth(&button), 50.0F);
    auto* part = new QLabel(&button);
    part->setObjectName(u"text"_s);
    TControlHelper::HSetMargins(part, QMarginsF(6, 2, 8, 2));
    button.AddStylePart(part);
    const float advance = float(QFontMetricsF(button.font()).horizontalAdvance(u"Apply changes"_s));
    EXPECT_FLOAT_EQ(TButtonHelper::CalcTextWidth(&button), advance + 14);
}
