/*
 * Tests the inventory adjust-quantity popup and its number boxes, opened over a 600 by 300 window.
 * The fixture makes one popup per test for that window: Open points it at the window, initialises
 * its frame with the current quantity and opens it, and the destructor closes it. Tests type into
 * the two boxes, Adjust by and New, the way a user does, by selecting the text and then pressing
 * keys. They check that each box recomputes the other from the opening quantity, and they check
 * rounding, the locale's decimal separator, the 32-bit range, the wheel, the result each way of
 * closing leaves, and the popup's layout and colours in a picture.
 */
#include "../Common/ScreensTestSupport.h"
#include "Frame.Inventory.AdjustQuantity.h"
#include "Qz.FMX.ComboBox.h"
#include "TestGermanLocale.h"
#include "TestShots.h"
#include "TestWheel.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The adjust popup of a window, opened at a quantity, for the life of a test.
class AdjustQuantityTest : public ScreensTest
{
protected:
    AdjustQuantityTest()
    {
        FWindow.resize(600, 300);
        FWindow.show();
    }
    // Closes the popup even when a test stops with it still open.
    ~AdjustQuantityTest() override { FPopup->ClosePopup(); }

    // The target and quantity are set before Open; Init puts Adjust by at 0 and New at AQuantity,
    // as the first test checks.
    TFrameInventoryAdjustQuantity& Open(double AQuantity)
    {
        FPopup->SetPlacementTarget(&FWindow);
        FPopup->Frame()->Init(AQuantity);
        FPopup->Open();
        return *FPopup->Frame();
    }

    // Types AText into ABox as the user does: its text selected, then the keys.
    static void Type(TNumberBoxModelFix& ABox, const QString& AText)
    {
        // Selecting first makes the keys replace the whole text instead of being inserted into it,
        // so typing 5 over 0 gives 5.
        ABox.selectAll();
        QTest::keyClicks(&ABox, AText);
    }

    // Declared before FPopup, which takes its address, so the window is built before the popup and
    // destroyed after it.
    QWidget FWindow;
    std::unique_ptr<TFrameInventoryAdjustQuantityPopup> FPopup
        = std::make_unique<TFrameInventoryAdjustQuantityPopup>(&FWindow);
};

} // namespace

TEST_F(AdjustQuantityTest, OpensAtZeroAndTheQuantityAndEachBoxFollowsTheOther)
{
    // New is the opening quantity plus Adjust by: 12 + 5 = 17; typing 3 into New then gives Adjust
    // by 3 - 12 = -9.
    TFrameInventoryAdjustQuantity& frame = Open(12);
    EXPECT_EQ(frame.AdjustBy()->value(), 0);
    EXPECT_EQ(frame.NewQuantity()->value(), 12);
    EXPECT_EQ(frame.OldValue(), 12);
    EXPECT_EQ(FPopup->focusWidget(), frame.AdjustBy()) << "\"Adjust by\" takes the focus";
    EXPECT_EQ(frame.AdjustBy()->findChild<QLineEdit*>()->selectedText(), u"0"_s);

    Type(*frame.AdjustBy(), u"5"_s);
    EXPECT_EQ(frame.NewQuantity()->value(), 17);
    Type(*frame.NewQuantity(), u"3"_s);
    EXPECT_EQ(frame.AdjustBy()->value(), -9);
    EXPECT_EQ(frame.NewQuantity()->value(), 3) << "no answer back from \"Adjust by\"";

    // Opened again, "Adjust by" starts over, "New" at the new quantity.
    FPopup->ClosePopup();
    // The earlier frame reference is used again, so the test relies on the popup keeping the same
    // frame across openings.
    Open(3);
    EXPECT_EQ(frame.AdjustBy()->value(), 0);
    EXPECT_EQ(frame.NewQuantity()->value(), 3);
}

TEST_F(AdjustQuantityTest, TypedTextIsRoundedToAWholeNumberAtOnce)
{
    struct TCase
    {
        QString Typed;
        double Value;
        QString Shown;
    };
    // The separator comes from the current locale, so the typed cases parse whatever locale the
    // tests run under.
    const QString point = QLocale().decimalPoint();
    // Halves round away from zero, so -2.5 gives -3; 2.6 rounds up to 3 and 7.4 down to 7.
    const QList<TCase> cases {
        {"2" + point + "6", 3, u"3"_s},
        {"-2" + point + "5", -3, u"-3"_s},
        {"7" + point + "4", 7, u"7"_s},
        {u"-12"_s, -12, u"-12"_s},
    };
    TFrameInventoryAdjustQuantity& frame = Open(10);
    // The same box is retyped each round, and New always follows from the opening 10, e.g. 10 + -3
    // = 7.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Type(*frame.AdjustBy(), c.Typed);
        EXPECT_EQ(frame.AdjustBy()->value(), c.Value) << "the value while the text is typed";
        EXPECT_EQ(frame.NewQuantity()->value(), 10 + c.Value);
        // Return replaces the typed text with the rounded value's text, e.g. 2.6 becomes 3.
        QTest::keyClick(frame.AdjustBy(), Qt::Key_Return);
        EXPECT_EQ(frame.AdjustBy()->text(), c.Shown);
    }
}

TEST_F(AdjustQuantityTest, TakesTheUsersDecimalCommaAndThe32BitRangeButNoWheel)
{
    // Under the German locale the comma is the decimal separator, so 2,6 reads as 2.6 and rounds
    // to 3.
    const TestGermanLocale german;
    TNumberBoxModelFix box;
    box.show();
    EXPECT_EQ(box.minimum(), std::numeric_limits<qint32>::min());
    EXPECT_EQ(box.maximum(), std::numeric_limits<qint32>::max());

    Type(box, u"2,6"_s);
    EXPECT_EQ(box.value(), 3);
    // 2147483648 is one more than the qint32 maximum 2147483647: all ten digits stay in the text,
    // but the value stays at the nine-digit 214748364.
    Type(box, u"2147483648"_s);
    EXPECT_EQ(box.text(), u"2147483648"_s) << "no key is left out to make another number";
    EXPECT_EQ(box.value(), 214748364) << "the last number in range typed";
    Type(box, u"abc"_s);
    EXPECT_EQ(box.text(), u"2147483648"_s) << "letters are refused";

    box.setValue(4);
    // 120 is one wheel notch in Qt's angle units; the value staying at 4 shows the box ignores the
    // wheel.
    TestWheel::Turn(box, 120);
    EXPECT_EQ(box.value(), 4);
}

TEST_F(AdjustQuantityTest, ApplyAndCancelCloseThePopupWithTheirResult)
{
    struct TCase
    {
        const char* Button;
        TModalResult Result;
    };
    // Each case opens the popup again, since each click closes it.
    for (const TCase c : {TCase {"Apply", mrOk}, TCase {"Cancel", mrCancel}}) {
        SCOPED_TRACE(c.Button);
        TFrameInventoryAdjustQuantity& frame = Open(1);
        ASSERT_TRUE(FPopup->IsOpen());
        // Chooses the button from the expected result, so the caption check also confirms the
        // right button was picked.
        QPushButton* button = c.Result == mrOk ? frame.ApplyButton() : frame.CancelButton();
        EXPECT_EQ(button->text(), QString::fromLatin1(c.Button));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(FPopup->IsOpen());
        EXPECT_EQ(FPopup->ModalResult(), c.Result);
    }
    // Escape closes it with no result, as a click outside does.
    Open(1);
    QTest::keyClick(FPopup.get(), Qt::Key_Escape);
    EXPECT_FALSE(FPopup->IsOpen());
    EXPECT_EQ(FPopup->ModalResult(), mrNone);
}

TEST_F(AdjustQuantityTest, PictureShowsAdjustByNewAndTheButtons)
{
    TFrameInventoryAdjustQuantity& frame = Open(12);
    Type(*frame.AdjustBy(), u"-2"_s);
    EXPECT_EQ(FPopup->size(), TFrameInventoryAdjustQuantityPopup::CSize);
    EXPECT_EQ(frame.ApplyButton()->size(), QSize(80, 32));
    EXPECT_EQ(frame.AdjustBy()->size(), QSize(100, 30));
    // The reason combo is not shown in the popup, yet it still holds seven reasons with
    // "Correction (default)" current.
    EXPECT_TRUE(frame.Reason()->isHidden() || !frame.Reason()->isVisibleTo(FPopup.get()));
    EXPECT_EQ(frame.Reason()->count(), 7);
    EXPECT_EQ(frame.Reason()->itemData(1).toString(), u"cycle_count_available"_s);
    EXPECT_EQ(frame.Reason()->currentText(), u"Correction (default)"_s);

    const QImage shot = TestShots::Write(*FPopup, u"inventory-adjust-popup"_s);
    // Apply in the green of the application's actions.
    const QRect apply(frame.ApplyButton()->mapTo(FPopup.get(), QPoint(0, 0)),
                      frame.ApplyButton()->size());
    EXPECT_EQ(TestShots::ColorAt(shot, apply.topLeft() + QPoint(6, 4)), 0xFF27AB63u);
    // Both captions fit left of their boxes.
    for (const QString& name : {u"Layout1Caption"_s, u"Layout2Caption"_s}) {
        const auto* caption = frame.findChild<QLabel*>(name);
        ASSERT_NE(caption, nullptr);
        // Each caption must be at least as wide as its size hint, so its text is not cut.
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << name.toStdString();
    }
}
