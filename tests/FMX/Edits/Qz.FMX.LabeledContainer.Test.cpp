/*
 * Checks that the labeled container's label column width is its left content margin. It covers the
 * default size and column, a column set through the property system, and the "LabelRect" style
 * part taking that width and the text. It also covers padding and margins set from outside, which
 * keep their other sides while the left follows the column. LabelRectWidth reads the part's width,
 * or -1 when the style has no such part.
 */
#include "QtPrinters.h"
#include "Qz.FMX.LabeledContainer.h"
#include "TestShots.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int LabelRectWidth(const TLabeledContainer& AContainer)
{
    // Returns -1 when there is no part, so the width checks fail rather than dereference null.
    const QWidget* rect = AContainer.FindStyleResource(u"LabelRect"_s);
    return rect ? rect->width() : -1;
}

} // namespace

TEST(LabeledContainerTest, TheLabelColumnIsTheLeftPadding)
{
    TLabeledContainer container;
    container.SetText(u"Products must match"_s);
    auto* layout = new QHBoxLayout(&container);
    auto* editor = new QLineEdit(&container);
    layout->addWidget(editor);
    container.ensurePolished();

    EXPECT_EQ(container.size(), QSize(250, 38));
    EXPECT_EQ(container.StyleLookup(), u"groupboxstyle"_s);
    EXPECT_EQ(container.LabelColumnLength(), 150.0F);
    EXPECT_EQ(container.contentsMargins().left(), 150);
    EXPECT_EQ(LabelRectWidth(container), 150);

    // Set through the Qt property system by name, not the setter.
    container.setProperty("LabelColumnLength", 180.0F);
    EXPECT_EQ(container.LabelColumnLength(), 180.0F);
    EXPECT_EQ(container.Padding().left(), 180);
    EXPECT_EQ(LabelRectWidth(container), 180);

    container.resize(400, 38);
    // Lays out the children now, without showing the container.
    layout->activate();
    EXPECT_GE(editor->geometry().left(), 180) << "children lie right of the label column";
    const auto* label = container.FindStyleResource<QLabel>(u"LabelRect"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Products must match"_s);
    // The label fills the column over the container's full height.
    EXPECT_EQ(label->geometry(), QRect(0, 0, 180, 38));
    TestShots::Write(container, u"fmx_labeled_container"_s);

    // The label rectangle of a style applied again gets the width too.
    container.ApplyStyleLookup();
    EXPECT_EQ(LabelRectWidth(container), 180);
}

TEST(LabeledContainerTest, PaddingFromOutsideKeepsItsOtherSides)
{
    const struct
    {
        const char* name;
        QMarginsF padding;
        QMargins result;
    } cases[] = {
        {"another left side gives way", {5, 6, 7, 8}, {180, 6, 7, 8}},
        {"the column's own left side", {180, 1, 2, 3}, {180, 1, 2, 3}},
    };
    // Each case builds a new container with a 180 column. A padding whose left differs from the
    // column has its left replaced, so {5, 6, 7, 8} gives {180, 6, 7, 8}.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLabeledContainer container;
        container.SetLabelColumnLength(180);
        container.SetPadding(c.padding);
        EXPECT_EQ(container.contentsMargins(), c.result);
        // A new label column keeps them as well.
        container.SetLabelColumnLength(200);
        // Column 200 adds 20 to the left side only, for example {200, 6, 7, 8}.
        EXPECT_EQ(container.contentsMargins(), c.result + QMargins(20, 0, 0, 0));
        // So do margins set past the Padding property.
        container.setContentsMargins(0, 4, 4, 4);
        // A left of 0 set directly still comes out as the column's 200, while the other sides are
        // taken as given.
        EXPECT_EQ(container.contentsMargins(), QMargins(200, 4, 4, 4));
    }
}
