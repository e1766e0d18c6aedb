/*
 * Checks the number box's defaults and how it answers the mouse. A wheel turn steps the value only
 * while UseMouseWheel is on, and otherwise lets the scroll area around it scroll. A click on
 * either button steps by one, and no drag changes the value. TestNumberBox gives the buttons'
 * centres where the current style places them. The fixture puts a box at 10 near the top of a
 * 1000-pixel-tall content inside a scroll area on a shown, active form.
 */
#include "Qz.FMX.NumberBox.h"
#include "TestShots.h"
#include "TestWheel.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the style option, so that tests find the buttons where the style
// draws them.
class TestNumberBox : public TQzNumberBox
{
public:
    using TQzNumberBox::TQzNumberBox;

    QPoint ButtonCenter(QStyle::SubControl AButton) const
    {
        QStyleOptionSpinBox option;
        // initStyleOption is protected, which is why the subclass is needed. It fills the option
        // the way the box paints itself.
        initStyleOption(&option);
        // The rectangle is in the box's own coordinates, as QTest mouse events on the box expect.
        return style()->subControlRect(QStyle::CC_SpinBox, &option, AButton, this).center();
    }
};

// A shown, active form with a number box at 10 inside a scroll area whose
// content is much taller than it.
class NumberBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.resize(260, 200);
        auto* layout = new QVBoxLayout(&Form);
        Area = new QScrollArea(&Form);
        auto* content = new QWidget;
        // Much taller than the 200-pixel form, so the area has room to scroll.
        content->setFixedSize(200, 1000);
        Box = new TestNumberBox(content);
        // The content has no layout, so the box keeps this fixed place near the top.
        Box->setGeometry(10, 10, 100, 30);
        Box->setValue(10);
        Area->setWidget(content);
        layout->addWidget(Area);
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    QWidget Form;
    QScrollArea* Area = nullptr;
    TestNumberBox* Box = nullptr;
};

} // namespace

TEST_F(NumberBoxTest, Defaults)
{
    EXPECT_EQ(Box->StyleLookup(), u"numberboxstyle"_s);
    EXPECT_EQ(Box->property("styleLookup").toString(), u"numberboxstyle"_s);
    EXPECT_EQ(Box->VertIncrement(), 5);
    EXPECT_TRUE(Box->UseMouseWheel());
    EXPECT_EQ(Box->singleStep(), 1);
    // An arrow over the buttons and an I-beam over the text part.
    EXPECT_EQ(Box->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Box->findChild<QLineEdit*>()->cursor().shape(), Qt::IBeamCursor);

    Box->SetVertIncrement(2.5);
    // The setter on the box and the Model's getter share one value; the next two lines show the
    // same for the other direction.
    EXPECT_EQ(Box->Model().VertIncrement(), 2.5);
    Box->Model().SetUseMouseWheel(false);
    EXPECT_FALSE(Box->property("UseMouseWheel").toBool());
    TestShots::Write(*Box, u"fmx_number_box"_s);
}

TEST_F(NumberBoxTest, TheWheelStepsOnlyWithUseMouseWheel)
{
    const struct
    {
        const char* name;
        bool useMouseWheel;
        double value;
        bool scrolled;
    } cases[] = {
        {"on: the box steps", true, 11, false},
        {"off: the scroll area scrolls", false, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box->setValue(10);
        Area->verticalScrollBar()->setValue(0);
        Box->SetUseMouseWheel(c.useMouseWheel);
        // 120 is one notch in Qt's wheel delta units. With singleStep 1 one notch raises 10 to 11
        // when the wheel is in use.
        TestWheel::Turn(*Box, 120);
        EXPECT_EQ(Box->value(), c.value);
        // The content was at the top: a turn away from the user scrolls
        // nothing, one towards the user moves it down.
        TestWheel::Turn(*Box, -120);
        // The second notch steps back down, 11 to 10, only when the wheel is in use; otherwise the
        // value stays at 10.
        EXPECT_EQ(Box->value(), c.useMouseWheel ? c.value - 1 : c.value);
        EXPECT_EQ(Area->verticalScrollBar()->value() > 0, c.scrolled);
    }
}

TEST_F(NumberBoxTest, AClickOnAButtonStepsByOne)
{
    const struct
    {
        const char* name;
        QStyle::SubControl button;
        double value;
    } cases[] = {
        {"buttonup", QStyle::SC_SpinBoxUp, 11},
        {"buttondown", QStyle::SC_SpinBoxDown, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box->setValue(10);
        // The centre is in box coordinates, so the click lands on that button.
        QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, Box->ButtonCenter(c.button));
        EXPECT_EQ(Box->value(), c.value);
    }
}

TEST_F(NumberBoxTest, ADragNeverChangesTheValue)
{
    const QPoint up = Box->ButtonCenter(QStyle::SC_SpinBoxUp);
    const QPoint down = Box->ButtonCenter(QStyle::SC_SpinBoxDown);
    auto* text = Box->findChild<QLineEdit*>();
    const struct
    {
        const char* name;
        QWidget* widget;
        QPoint from;
        QPoint to;
    } cases[] = {
        {"from the up button to the down button", Box, up, down},
        {"from the down button to the up button", Box, down, up},
        {"off the up button and back onto it", Box, up, up},
        {"across the text", text, QPoint(2, 10), QPoint(60, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box->setValue(10);
        // The move 12 pixels down first makes every drag leave its starting point, even when from
        // and to are the same button.
        QTest::mousePress(c.widget, Qt::LeftButton, Qt::NoModifier, c.from);
        QTest::mouseMove(c.widget, c.from + QPoint(0, 12));
        QTest::mouseMove(c.widget, c.to);
        QTest::mouseRelease(c.widget, Qt::LeftButton, Qt::NoModifier, c.to);
        EXPECT_EQ(Box->value(), 10);
    }
}
