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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint origin = target->mapToGlobal(QPoint(0, 0));

    TQzPopup popup(&form);
    popup.resize(50, 30);
    EXPECT_EQ(popup.PlacementTarget(), &form) << "the parent until a target is set";
    popup.SetPlacementTarget(target);
    EXPECT_EQ(popup.StyleLookup(), u"qzpopupstyle"_s);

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
    EXPECT_EQ(popup.geometry().bottom(), origin.y() - 1);
    EXPECT_EQ(popup.geometry().right(), screen.right());
    popup.ClosePopup();
}
