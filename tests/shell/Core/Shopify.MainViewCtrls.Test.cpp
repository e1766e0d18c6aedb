/*
 * Tests a chrome service for a frameless main window. Double-clicking the title area, or pressing
 * the maximize and restore buttons, switches the window between the primary screen's work area and
 * its saved normal bounds. Dragging the title moves the window only while it is normal, and the
 * close button closes it only after the click has returned. SetUp builds a new form for each test,
 * shows it and passes it to TApplicationHelper::HSetMainForm, then hands its title area, size grip
 * and four buttons to a new TMainViewCtrls. TearDown drops the service before clearing the main
 * form.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Forms.h"
#include "Shopify.MainViewCtrls.h"

#include <QtCore/QDeadlineTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The form's starting geometry. The tests expect it as the saved restore rectangle while the form
// is maximized, and as the form's geometry after a restore.
const QRect CNormalBounds(120, 90, 700, 500);

// A frameless main form with a title area, a size grip and the four window
// buttons, handed to a chrome service.
class MainViewCtrlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture owns the form, which is deleted with the fixture after TearDown. Every child
        // below is parented to the form, so the raw member pointers die with it.
        FForm = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(FForm.get());
        FTitle = new QWidget(FForm.get());
        FTitle->setFixedHeight(40);
        layout->addWidget(FTitle);
        // Creates the close, maximize, restore and minimize buttons, writing each new widget
        // through its member's address.
        for (QPushButton** button : {&FClose, &FMax, &FRes, &FMin}) {
            *button = new QPushButton(FForm.get());
            layout->addWidget(*button);
        }
        FGrip = new QSizeGrip(FForm.get());
        layout->addWidget(FGrip);
        FForm->setGeometry(CNormalBounds);
        FForm->show();
        // Waits until the window is exposed so that geometry and maximize state belong to a shown
        // window. An ASSERT in SetUp stops the test if the wait times out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        TApplicationHelper::HSetMainForm(FForm.get());

        // The service gets its controls only after the form is shown and set as main form. The
        // first test expects the restore button hidden before any click.
        FCtrls = std::make_shared<TMainViewCtrls>();
        FCtrls->SetTitleArea(FTitle);
        FCtrls->SetSizeGrip(FGrip);
        FCtrls->SetSystemClose(FClose);
        FCtrls->SetSystemMax(FMax);
        FCtrls->SetSystemRes(FRes);
        FCtrls->SetSystemMin(FMin);
    }

    void TearDown() override
    {
        // The service goes first, then the main form registration, and both go before the form
        // itself is deleted.
        FCtrls.reset();
        TApplicationHelper::HSetMainForm(nullptr);
    }

    // The geometry a maximized form must take: the primary screen's available area, which excludes
    // task bars and docks.
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The point (30, 20) lies inside the title area, which is 40 pixels high.
    void DoubleClickTitle() { QTest::mouseDClick(FTitle, Qt::LeftButton, {}, QPoint(30, 20)); }

    std::unique_ptr<QWidget> FForm;
    QWidget* FTitle = nullptr;
    QPushButton* FClose = nullptr;
    QPushButton* FMax = nullptr;
    QPushButton* FRes = nullptr;
    QPushButton* FMin = nullptr;
    QSizeGrip* FGrip = nullptr;
    std::shared_ptr<TMainViewCtrls> FCtrls;
};

} // namespace

TEST_F(MainViewCtrlsTest, DoubleClickMaximizesToTheWorkAreaAndASecondRestoresTheBounds)
{
    EXPECT_TRUE(FRes->isHidden());

    // The first double-click maximizes the form and saves the normal bounds. The maximize button
    // and the grip hide, and restore shows.
    DoubleClickTitle();
    EXPECT_TRUE(FForm->isMaximized());
    EXPECT_EQ(FForm->geometry(), WorkArea());
    EXPECT_EQ(FCtrls->AppResRect(), CNormalBounds);
    EXPECT_TRUE(FMax->isHidden());
    EXPECT_TRUE(FGrip->isHidden());
    EXPECT_FALSE(FRes->isHidden());

    // The second double-click restores the saved bounds, leaves the saved rectangle empty and
    // swaps the buttons back.
    DoubleClickTitle();
    EXPECT_FALSE(FForm->isMaximized());
    EXPECT_EQ(FForm->geometry(), CNormalBounds);
    EXPECT_TRUE(FCtrls->AppResRect().isEmpty());
    EXPECT_FALSE(FMax->isHidden());
    EXPECT_FALSE(FGrip->isHidden());
    EXPECT_TRUE(FRes->isHidden());

    // A third double-click maximizes again, so the toggle keeps working after one full round.
    DoubleClickTitle();
    EXPECT_EQ(FForm->geometry(), WorkArea());
}

TEST_F(MainViewCtrlsTest, MaximizedFormKeepsToTheWorkAreaAndGivesUpALargerMinimum)
{
    // The minimum is wider than the work area. Maximizing must still fit the work area, and it
    // lowers the minimum to the work area's size.
    FForm->setMinimumSize(WorkArea().width() + 200, 300);
    FMax->click();
    EXPECT_EQ(FForm->geometry(), WorkArea());
    EXPECT_EQ(FForm->minimumSize(), WorkArea().size());

    // A resize while maximized does not stick; the form stays on the work area.
    FForm->resize(400, 300);
    EXPECT_EQ(FForm->geometry(), WorkArea());

    FRes->click();
    EXPECT_EQ(FForm->geometry().topLeft(), CNormalBounds.topLeft());
    EXPECT_TRUE(FRes->isHidden());
}

TEST_F(MainViewCtrlsTest, DraggingTheTitleAreaMovesANormalFormOnly)
{
    // The mouse moves on the screen; the title area moves with the form.
    const auto drag = [this](QPoint AFrom, QPoint ATo) {
        // The start point is fixed in screen coordinates. Each move is mapped back through the
        // title's current position, because the title moves with the form during the drag.
        const QPoint start = FTitle->mapToGlobal(AFrom);
        QTest::mousePress(FTitle, Qt::LeftButton, {}, AFrom);
        // Three moves: a one-pixel nudge, then halfway, then the full offset.
        for (const QPoint step : {QPoint(1, 1), (ATo - AFrom) / 2, ATo - AFrom})
            QTest::mouseMove(FTitle, FTitle->mapFromGlobal(start + step));
        QTest::mouseRelease(FTitle, Qt::LeftButton, {}, FTitle->mapFromGlobal(start + ATo - AFrom));
    };

    drag(QPoint(30, 20), QPoint(130, 80));
    // Dragging from (30, 20) to (130, 80) is an offset of (100, 60), so the top-left goes from
    // (120, 90) to (220, 150).
    EXPECT_EQ(FForm->pos(), CNormalBounds.topLeft() + QPoint(100, 60));

    FMax->click();
    // A maximized form ignores the same drag and stays on the work area.
    drag(QPoint(30, 20), QPoint(130, 80));
    EXPECT_EQ(FForm->geometry(), WorkArea());
}

TEST_F(MainViewCtrlsTest, CloseButtonClosesTheFormAfterItsClickHasReturned)
{
    FClose->click();
    // Right after click() the form is still visible, because closing waits until the click has
    // returned to the event loop.
    EXPECT_TRUE(FForm->isVisible());
    // Runs the event loop in 20 ms steps for up to 10 seconds, until the form hides.
    const QDeadlineTimer deadline(10000);
    while (FForm->isVisible() && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_FALSE(FForm->isVisible());
}

TEST_F(MainViewCtrlsTest, ControlsHandedOverAgainOrDestroyedChangeNothing)
{
    // The same title area and maximize button are handed over a second time.
    FCtrls->SetTitleArea(FTitle);
    // Connected twice, the second maximize would keep the maximized bounds.
    FCtrls->SetSystemMax(FMax);
    // A single maximize saves the normal bounds, and restore returns to them.
    FMax->click();
    EXPECT_EQ(FCtrls->AppResRect(), CNormalBounds);
    FRes->click();
    EXPECT_EQ(FForm->geometry(), CNormalBounds);

    // After the title area and grip are destroyed under the service, the maximize button still
    // works.
    delete FTitle;
    delete FGrip;
    FMax->click();
    EXPECT_EQ(FForm->geometry(), WorkArea());
}
