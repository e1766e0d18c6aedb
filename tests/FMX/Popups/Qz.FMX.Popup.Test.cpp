/*
 * Checks where a popup opens against its placement target: on each of the four sides, moved to
 * stay on the screen, and kept inside its own window when it fits there. Each test builds a shown
 * form with a child target and waits until the form is exposed, so that global coordinates are
 * real. It then opens and closes the popup for each case and compares its global position or
 * geometry.
 */
#include "Qz.FMX.Popup.h"

#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PopupTest, PlacedByItsTarget)
{
    QWidget form;
    form.setGeometry(100, 100, 300, 200);
    auto* target = new QWidget(&form);
    target->setGeometry(100, 80, 60, 20);
    form.show();
    // Until the window is exposed, mapToGlobal may not give the position the popup is placed by,
    // so the test stops here if the form never shows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint origin = target->mapToGlobal(QPoint(0, 0));

    TQzPopup popup(&form);
    popup.resize(50, 30);
    EXPECT_EQ(popup.PlacementTarget(), &form) << "the parent until a target is set";
    popup.SetPlacementTarget(target);
    EXPECT_EQ(popup.StyleLookup(), u"qzpopupstyle"_s);

    // The expected points follow from a 60x20 target and a 50x30 popup: below is 20 down by the
    // target's height, above is 30 up by the popup's height, left is 50 back by the popup's width,
    // and right is 60 on by the target's width.
    const struct
    {
        const char* name;
        TQzPopup::TPlacement placement;
        QPoint at;
    } cases[] = {
        {"bottom", TQzPopup::TPlacement::Bottom, origin + QPoint(0, 20)},
        {"top", TQzPopup::TPlacement::Top, origin - QPoint(0, 30)},
        {"left", TQzPopup::TPlacement::Left, origin - QPoint(50, 0)},
        {"right", TQzPopup::TPlacement::Right, origin + QPoint(60, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popup.SetPlacement(c.placement);
        // A fresh spy for each case, so a count of one shows that closing emits closed exactly
        // once for each opening.
        QSignalSpy closed(&popup, &TQzPopup::closed);
        popup.Popup();
        EXPECT_TRUE(popup.IsOpen());
        EXPECT_EQ(QApplication::activePopupWidget(), &popup);
        EXPECT_EQ(popup.pos(), c.at);
        popup.ClosePopup();
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST(PopupTest, StaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    // The form fills the screen's bottom-right 100x60 corner. The target at y 30, 20 high, leaves
    // 10 px below it, and the 200-wide popup cannot fit right of the target's left edge.
    form.setGeometry(screen.right() - 100, screen.bottom() - 60, 100, 60);
    auto* target = new QWidget(&form);
    target->setGeometry(10, 30, 80, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint origin = target->mapToGlobal(QPoint(0, 0));

    // No room below the target: above it; no room on the right: moved left.
    TQzPopup popup(&form);
    popup.SetPlacementTarget(target);
    popup.resize(200, 100);
    popup.Popup();
    // bottom() is inclusive, so a popup ending one pixel above the target's top touches it without
    // overlapping.
    EXPECT_EQ(popup.geometry().bottom(), origin.y() - 1);
    EXPECT_EQ(popup.geometry().right(), screen.right());
    popup.ClosePopup();
}

// A popup that fits inside its window does not hang past the window's edges,
// though the screen has room beyond them.
TEST(PopupTest, PrefersTheRoomInsideItsWindow)
{
    QWidget form;
    form.setGeometry(100, 100, 300, 200);
    auto* target = new QWidget(&form);
    target->setGeometry(200, 150, 80, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // In the 300x200 form, the target at 200,150 leaves 20 px on its right and 30 px below it.
    // Both are less than the 120x60 popup needs.
    const QRect area(target->mapToGlobal(QPoint(0, 0)), target->size());
    const QRect window = form.geometry();

    TQzPopup popup(&form);
    popup.SetPlacementTarget(target);
    popup.resize(120, 60);
    const struct
    {
        const char* name;
        TQzPopup::TPlacement placement;
        QRect at;
    } cases[] = {
        // No room below inside the window: above; moved back from its right edge.
        {"bottom", TQzPopup::TPlacement::Bottom,
         QRect(QPoint(window.right() + 1 - 120, area.top() - 60), QSize(120, 60))},
        // Left of the target, moved up from the window's bottom edge.
        {"left", TQzPopup::TPlacement::Left,
         QRect(QPoint(area.left() - 120, window.bottom() + 1 - 60), QSize(120, 60))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popup.SetPlacement(c.placement);
        popup.Popup();
        EXPECT_EQ(popup.geometry(), c.at);
        // Each case must lie wholly in the window and never cover its target.
        EXPECT_TRUE(window.contains(popup.geometry()));
        EXPECT_FALSE(popup.geometry().intersects(area));
        popup.ClosePopup();
    }
}
