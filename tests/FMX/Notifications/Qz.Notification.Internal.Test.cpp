/*
 * Tests the display centre for toasts on an 800 by 800 work area. It checks where toasts stack,
 * how a notice named like an open toast updates it, and how closing, dragging, timing out,
 * clicking, cancelling and destroying the centre change the stack. It also checks when a sound
 * rings the bell and that notices from other threads are shown. The fixture owns a centre and the
 * application's sheet, copies each notice before handing it over, and returns the newest toast.
 * StreamCapture swaps a standard stream for a pseudo-terminal or a pipe, so the bells written to
 * it can be counted.
 */
#include "Qz.Notification.Internal.h"
#include "TestAppSheet.h"
#include "TestShots.h"
#include "TestStyleSheet.h"
#include "ToastTestSupport.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ToastTest;

namespace {

// This is the number of milliseconds each qWaitFor allows for re-stacking, deferred deletes and
// cross-thread work.
constexpr int CWait = 5000;

class ToastDisplayTest : public ::testing::Test
{
protected:
    TFormNotification* ShowNotice(const TQzNotificationInternal& ANotice)
    {
        const qsizetype before = FCenter->ActiveAlerts().size();
        auto notice = std::make_unique<TQzNotificationInternal>();
        // The copy lives only until this method returns.
        notice->Assign(ANotice);
        FCenter->Show(notice.get());
        EXPECT_GE(FCenter->ActiveAlerts().size(), before);
        // The last active toast is returned. When a notice updates an open toast the list does not
        // grow, so the result is then the newest toast, not the one updated.
        return FCenter->ActiveAlerts().isEmpty() ? nullptr : FCenter->ActiveAlerts().last();
    }
    TFormNotification* Show(const QString& AText, const QString& AName = {},
                            TMsgDlgType AKind = TMsgDlgType::mtInformation, int ATimeout = 60000)
    {
        return ShowNotice(*Notice(AText, AName, AKind, ATimeout));
    }

    const TestStyleSheet FSheet {TestAppSheet()};
    // The centre is held through a pointer so a test can destroy it midway and check what it
    // frees.
    std::unique_ptr<TQzNotificationCenterInternal> FCenter
        = std::make_unique<TQzNotificationCenterInternal>();
};

// Sends a left-button mouse event at APosition of AWidget.
void SendToastMouse(QWidget& AWidget, QEvent::Type AType, QPoint APosition)
{
    // A release reports no buttons held, while a press reports the left button held.
    QMouseEvent event(AType, APosition, AWidget.mapToGlobal(APosition), Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&AWidget, &event);
}

// Drags AWindow by its header by AOffset, as the user would by hand.
void DragByHeader(TFormNotification& AWindow, QPoint AOffset)
{
    QWidget& header = *Part(AWindow, u"header"_s);
    const QPoint start = header.rect().center();
    SendToastMouse(header, QEvent::MouseButtonPress, start);
    // The header travels with the window: the position is the mouse's on
    // the screen, relative to where the header was when the drag began.
    const QPoint origin = header.mapToGlobal(QPoint());
    const QPoint target = origin + start + AOffset;
    // The move event carries no button of its own but the left button held, as a move during a
    // drag does.
    QMouseEvent move(QEvent::MouseMove, target - origin, target, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&header, &move);
    // The release position is mapped from the screen back into the header, which has moved with
    // the window.
    SendToastMouse(header, QEvent::MouseButtonRelease, header.mapFromGlobal(target));
}

// One end of a terminal or of a pipe put in place of a standard stream for a
// while, and what came through it.
class StreamCapture
{
public:
    StreamCapture(int AStream, bool ATerminal)
        : FStream(AStream)
    {
        if (ATerminal) {
            // A pseudo-terminal: the master end is read and the slave end, opened by its name, is
            // written to, so the redirected stream counts as a terminal.
            FRead = ::posix_openpt(O_RDWR | O_NOCTTY);
            EXPECT_GE(FRead, 0);
            EXPECT_EQ(::grantpt(FRead), 0);
            EXPECT_EQ(::unlockpt(FRead), 0);
            FWrite = ::open(::ptsname(FRead), O_RDWR | O_NOCTTY);
        } else {
            // Otherwise a pipe is used, which is not a terminal.
            int ends[2];
            EXPECT_EQ(::pipe(ends), 0);
            FRead = ends[0];
            FWrite = ends[1];
        }
        EXPECT_GE(FWrite, 0);
        ::fcntl(FRead, F_SETFL, ::fcntl(FRead, F_GETFL) | O_NONBLOCK);
        // The stream's own descriptor is saved so Restore can put it back; dup2 then points the
        // stream at the write end.
        FSaved = ::dup(AStream);
        ::dup2(FWrite, AStream);
    }
    ~StreamCapture()
    {
        Restore();
        ::close(FWrite);
        ::close(FRead);
    }
    // Copying is deleted because each object closes its descriptors in its destructor.
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    void Restore()
    {
        // FSaved becomes -1 after the first restore, so later calls, including the destructor's,
        // do nothing.
        if (FSaved < 0)
            return;
        ::dup2(FSaved, FStream);
        ::close(FSaved);
        FSaved = -1;
    }
    // The bells that came through so far.
    qsizetype Bells() const
    {
        QByteArray data;
        char buffer[256];
        // Reads until the pipe or terminal is empty. Each call consumes what it reads, so a bell
        // is counted only once.
        for (ssize_t n; (n = ::read(FRead, buffer, sizeof buffer)) > 0;)
            data.append(buffer, n);
        return data.count('\a');
    }

private:
    int FStream;
    int FRead = -1;
    int FWrite = -1;
    int FSaved = -1;
};

} // namespace

TEST_F(ToastDisplayTest, ToastsStackUpwardFromTheBottomRightCorner)
{
    EXPECT_EQ(FCenter->NotificationCenterID(), u"Internal"_s);
    // This work area yields the numbers below. x is 800 minus 200. The first toast's y of 732 is
    // 800 minus 70 plus 2. Each toast above sits 68 higher, so neighbours overlap by 2 pixels.
    EXPECT_EQ(TQzNotificationCenterInternal::GetWorkArea(), QRectF(0, 0, 800, 800));

    const QList<TFormNotification*> windows
        = {Show(u"first"_s), Show(u"second"_s), Show(u"third"_s)};
    EXPECT_EQ(FCenter->ActiveAlerts(), windows);
    const QRect expected[] = {{600, 732, 200, 70}, {600, 664, 200, 70}, {600, 596, 200, 70}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows[i]->geometry(), expected[i]);
        EXPECT_TRUE(windows[i]->isVisible());
        EXPECT_TRUE(windows[i]->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(windows[i]->StopShowTimer().isActive());
        EXPECT_EQ(windows[i]->TimerInterval(), 60000);
    }

    // A taller toast sits on the one below all the same.
    TFormNotification* tall = Show(u"one\ntwo\nthree\nfour\nfive"_s);
    EXPECT_GT(tall->height(), 70);
    // The five-line toast's bottom edge still reaches 2 pixels into the toast at 596.
    EXPECT_EQ(tall->geometry().bottom() + 1, 596 + 2);
}

TEST_F(ToastDisplayTest, ANoticeNamedLikeAnOpenToastUpdatesIt)
{
    TFormNotification* sync = Show(u"Sending 3 products"_s, u"sync"_s);
    TFormNotification* other = Show(u"Saved"_s);
    const QRect place = sync->geometry();

    // The same name "sync" opens no new window. The text, title, kind and interval change, and the
    // toast keeps its place.
    Show(u"Sent 3 products"_s, u"sync"_s, TMsgDlgType::mtConfirmation, 30000);
    EXPECT_EQ(FCenter->ActiveAlerts(), QList<TFormNotification*>({sync, other}));
    EXPECT_EQ(TextLabel(*sync).text(), u"Sent 3 products"_s);
    EXPECT_EQ(Part<QLabel>(*sync, u"title"_s)->text(), u"Confirmation"_s);
    EXPECT_EQ(sync->Kind(), TMsgDlgType::mtConfirmation);
    EXPECT_EQ(sync->TimerInterval(), 30000);
    EXPECT_EQ(sync->geometry(), place);

    // The name is compared exactly.
    TFormNotification* upper = Show(u"Other"_s, u"Sync"_s);
    EXPECT_NE(upper, sync);
    EXPECT_EQ(FCenter->ActiveAlerts().size(), 3);
}

TEST_F(ToastDisplayTest, AReusedToastCountsDownAgainAndItsNeighboursMakeRoom)
{
    TFormNotification* sync = Show(u"Sending"_s, u"sync"_s);
    TFormNotification* above = Show(u"Saved"_s);
    auto* arc = Part<TStyleShape>(*sync, u"CountDown"_s);
    // The count-down has begun (a busy machine may take a while to show it).
    ASSERT_TRUE(QTest::qWaitFor([arc] { return arc->EndAngle() < 360; }, CWait));
    // The remaining time is taken here so the re-show can be shown to restart the timer.
    const int remaining = sync->StopShowTimer().remainingTime();

    Show(u"Sent\nproduct one\nproduct two\nproduct three\nproduct four"_s, u"sync"_s);
    EXPECT_GT(sync->StopShowTimer().remainingTime(), remaining);
    // The arc and TimeToShow return to full for the new notice.
    EXPECT_EQ(arc->EndAngle(), 360);
    EXPECT_EQ(sync->TimeToShow(), 60000);

    // It grew down from its top; the stack is laid out again from the bottom.
    const int height = sync->height();
    ASSERT_GT(height, 70);
    // The bottom toast again ends 2 pixels past 800, and the one above sits 68 higher.
    const int syncTop = 800 - (height - 2);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sync->y() == syncTop && above->y() == syncTop - 68; }, CWait));
    EXPECT_EQ(sync->x(), 600);
    EXPECT_EQ(above->x(), 600);
}

TEST_F(ToastDisplayTest, ClosingAToastSlidesTheOnesAboveDown)
{
    const QPointer<TFormNotification> bottom = Show(u"first"_s);
    const QPointer<TFormNotification> middle = Show(u"second"_s);
    const QPointer<TFormNotification> top = Show(u"third"_s);

    Part<QAbstractButton>(*middle, u"close"_s)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return middle.isNull(); }, CWait));
    EXPECT_EQ(FCenter->ActiveAlerts(), QList<TFormNotification*>({bottom, top}));
    // Once the middle toast is gone, the top one slides from 596 to 664.
    EXPECT_TRUE(QTest::qWaitFor([&] { return top->y() == 664; }, CWait));
    EXPECT_EQ(top->geometry(), QRect(600, 664, 200, 70));
    EXPECT_EQ(bottom->geometry(), QRect(600, 732, 200, 70));
}

TEST_F(ToastDisplayTest, ADraggedToastStaysWhereItWasPut)
{
    TFormNotification* first = Show(u"first"_s);
    const QPointer<TFormNotification> dragged
        = Show(u"Low stock"_s, u"stock"_s, TMsgDlgType::mtWarning, 200);
    // Dragging up and left by (300, 200) from (600, 664) leaves the toast at (300, 464).
    DragByHeader(*dragged, QPoint(-300, -200));

    const QRect place(300, 464, 200, 70);
    EXPECT_EQ(dragged->geometry(), place);
    EXPECT_TRUE(dragged->IsUserMovedOrResized());
    // Moving by hand stops the timer and hides the arc, so the toast waits to be closed by hand.
    EXPECT_FALSE(dragged->StopShowTimer().isActive());
    EXPECT_FALSE(Part<TStyleShape>(*dragged, u"CountDown"_s)->Shown());
    QTest::qWait(400); // twice its display time
    ASSERT_FALSE(dragged.isNull());
    EXPECT_TRUE(dragged->isVisible());

    // Updated, it still waits to be closed by hand, where it is.
    Show(u"Lower stock"_s, u"stock"_s, TMsgDlgType::mtWarning, 200);
    EXPECT_EQ(TextLabel(*dragged).text(), u"Lower stock"_s);
    EXPECT_FALSE(dragged->StopShowTimer().isActive());
    EXPECT_FALSE(Part<TStyleShape>(*dragged, u"CountDown"_s)->Shown());
    EXPECT_EQ(dragged->geometry(), place);

    // The next toast stacks above the newest one not moved by the user.
    TFormNotification* next = Show(u"third"_s);
    EXPECT_EQ(next->geometry(), QRect(600, 664, 200, 70));

    // Re-stacking leaves it where it is.
    first->CloseNotification();
    // Closing the bottom toast moves next from 664 down to 732, while the dragged one stays put.
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->y() == 732; }, CWait));
    EXPECT_EQ(dragged->geometry(), place);
}

TEST_F(ToastDisplayTest, AToastClosesWhenItsTimeIsUp)
{
    const QPointer<TFormNotification> window = Show(u"Saved"_s, {}, TMsgDlgType::mtCustom, 200);
    EXPECT_EQ(window->TimeToShow(), 200);
    EXPECT_TRUE(window->isVisible());
    // After its 200 ms the window frees itself and leaves the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, CWait));
    EXPECT_TRUE(FCenter->ActiveAlerts().isEmpty());
}

TEST_F(ToastDisplayTest, ClickingTheTextClosesTheToastThenRaisesTheClickEvent)
{
    QStringList clicked;
    bool closedFirst = false;
    QPointer<TFormNotification> window = Show(u"Order 42 was paid"_s, u"order-42"_s);
    FCenter->SetOnClick([&](TQzNotificationCenterBase& ASender, const QString& AName) {
        EXPECT_EQ(&ASender, FCenter.get());
        // This records whether the window had already begun closing, or was gone, when the handler
        // ran, which shows the close comes first.
        closedFirst = window.isNull() || window->IsClosing();
        clicked << AName;
    });

    // (5, 5) lies inside the text label.
    QTest::mouseClick(&TextLabel(*window), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty() && window.isNull(); }, CWait));
    EXPECT_EQ(clicked, QStringList({u"order-42"_s}));
    EXPECT_TRUE(closedFirst);
}

TEST_F(ToastDisplayTest, CancelAndCancelAllFreeWindows)
{
    const QPointer<TFormNotification> a = Show(u"a"_s, u"a"_s);
    const QPointer<TFormNotification> b = Show(u"b"_s, u"b"_s);
    const QPointer<TFormNotification> upperB = Show(u"B"_s, u"B"_s);
    const QPointer<TFormNotification> unnamed = Show(u"unnamed"_s);

    // Names match exactly: "b" frees b but not "B", and the unknown "x" changes nothing.
    FCenter->Cancel(u"b"_s);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(FCenter->ActiveAlerts(), QList<TFormNotification*>({a, upperB, unnamed}));
    FCenter->Cancel(u"x"_s);
    EXPECT_EQ(FCenter->ActiveAlerts().size(), 3);
    // The others close the gap.
    EXPECT_TRUE(QTest::qWaitFor([&] { return upperB->y() == 664 && unnamed->y() == 596; }, CWait));

    // From another thread the windows are freed on the main thread.
    const std::shared_ptr<IQzTask> task = TQzTask::RunTask([this] { FCenter->Cancel(u"a"_s); });
    // The window is expected to be gone as soon as the task's Wait returns.
    EXPECT_TRUE(task->Wait(CWait));
    EXPECT_TRUE(a.isNull());

    FCenter->CancelAll();
    EXPECT_TRUE(upperB.isNull());
    EXPECT_TRUE(unnamed.isNull());
    EXPECT_TRUE(FCenter->ActiveAlerts().isEmpty());

    // The centre frees what is left when it goes.
    const QPointer<TFormNotification> left = Show(u"left"_s);
    // Destroying the centre frees any toast still open.
    FCenter.reset();
    EXPECT_TRUE(left.isNull());
}

TEST_F(ToastDisplayTest, ASoundRingsTheBellOnlyOnATerminal)
{
    const struct
    {
        const char* name;
        bool sound;
        bool errorTerminal;
        bool outputTerminal;
        qsizetype errorBells;
        qsizetype outputBells;
    } cases[] = {
        {"standard error is a terminal", true, true, true, 1, 0},
        {"only standard output is one", true, false, true, 0, 1},
        {"no terminal, as under ctest", true, false, false, 0, 0},
        {"no sound", false, true, true, 0, 0},
    };
    // The bell goes to standard error when it is a terminal, otherwise to standard output when
    // that is one, otherwise nowhere. A notice without sound rings nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto notice = Notice(u"Saved"_s);
        notice->SetEnableSound(c.sound);
        StreamCapture error(STDERR_FILENO, c.errorTerminal);
        StreamCapture output(STDOUT_FILENO, c.outputTerminal);
        ShowNotice(*notice);
        // Output was captured last, so it is restored first; both streams are back in place before
        // their captures are read.
        output.Restore();
        error.Restore();
        EXPECT_EQ(error.Bells(), c.errorBells);
        EXPECT_EQ(output.Bells(), c.outputBells);
    }
}

TEST_F(ToastDisplayTest, NoticesQueuedFromAnyThreadAreShown)
{
    // A fresh notice's default timeout of 10000 ms reappears below as the window's timer interval.
    EXPECT_EQ(TQzNotificationInternal().ShowTimeout(), 10000);
    const std::unique_ptr<TQzNotification> created = FCenter->CreateNotification();
    ASSERT_NE(dynamic_cast<TQzNotificationInternal*>(created.get()), nullptr);

    const std::shared_ptr<IQzTask> task = TQzTask::RunTask(
        [this] { FCenter->ShowAlert(TMsgDlgType::mtWarning, u"Low stock"_s, {}, {}, {}, false); });
    EXPECT_TRUE(task->Wait(CWait));
    // The window appears later on the main thread, so the test polls until it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FCenter->ActiveAlerts().size() == 1; }, CWait));
    const TFormNotification& window = *FCenter->ActiveAlerts().first();
    EXPECT_EQ(window.Kind(), TMsgDlgType::mtWarning);
    EXPECT_EQ(Part<QLabel>(window, u"title"_s)->text(), u"Warning"_s);
    EXPECT_EQ(window.TimerInterval(), 10000);
}

TEST_F(ToastDisplayTest, PictureOfTheScreenWithToastsOfThreeKinds)
{
    const struct
    {
        TMsgDlgType kind;
        QString text;
        TAlphaColor color;
    } toasts[] = {
        {TMsgDlgType::mtConfirmation, u"12 products were saved to the store."_s, 0xFF27AB63},
        {TMsgDlgType::mtWarning, u"Only 3 left of the Linen Shirt in Berlin."_s, 0xFFE8920C},
        {TMsgDlgType::mtError, u"The store refused the variant: SKU is taken."_s, 0xFFD64545},
    };
    QList<TFormNotification*> windows;
    for (const auto& toast : toasts)
        windows << Show(toast.text, {}, toast.kind);
    QTest::qWait(300); // the countdowns have begun to empty

    // A backdrop the size of the work area. Each toast's grab is painted at its own geometry,
    // giving one picture of the screen.
    QPixmap screen(800, 800);
    screen.fill(QColor(0x2B, 0x3A, 0x4A));
    {
        QPainter painter(&screen);
        for (TFormNotification* window : std::as_const(windows))
            painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    QLabel desktop;
    desktop.setPixmap(screen);
    desktop.resize(800, 800);
    const QImage shot = TestShots::Write(desktop, u"fmx_notification_screen"_s);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        // (5, 40) from each toast's top-left lies in its coloured tile, as in the window's own
        // test.
        const QPoint tile = windows[i]->geometry().topLeft() + QPoint(5, 40);
        EXPECT_EQ(TestShots::ColorAt(shot, tile), toasts[i].color);
    }
    // (300, 300) is far from every toast and keeps the backdrop colour.
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(300, 300)), 0xFF2B3A4Au);
}
