#include "QtPrinters.h"
#include "Qz.Shell.h"
#include "Qz.SysUtils.Values.h"
#include "Shopify.Shell.h"
#include "TestAppSheet.h"
#include "TestPainting.h"
#include "TestShots.h"
#include "TestStyleSheet.h"
#include "TestTempDir.h"
#include "TestWatchdog.h"
#include "View.Splash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Ends an about box that a test failed to close, so that the test fails
// instead of hanging.
constexpr int AboutBoxLimitMs = 10000;

// A splash made as the composition root makes it, after the layers'
// registrations; the browser is a script that records what it is asked to
// open.
class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_PAINTING_UNDER_THREAD_SANITIZER();
        FOpened = FTemp.filePath(u"opened"_s);
        const QString script = FTemp.write(
            u"opener.sh"_s,
            u"#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n"_s.arg(FOpened)
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FSavedOpener = TShell::Opener();
        TShell::SetOpener(script);
    }

    void TearDown() override { TShell::SetOpener(FSavedOpener); }

    // Runs AInside once the about box's loop runs, then ShowAbout; whatever
    // happens, the box is closed after AboutBoxLimitMs.
    void RunAbout(const std::function<void()>& AInside)
    {
        bool ran = false;
        QTimer inside;
        QObject::connect(&inside, &QTimer::timeout, &Splash, [&] {
            // From the box's own loop, not from Qt's showing of the window.
            if (ran || QThread::currentThread()->loopLevel() == 0)
                return;
            ran = true;
            AInside();
        });
        inside.start(5);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &Splash, [this] {
            ADD_FAILURE() << "the about box was still open after " << AboutBoxLimitMs << " ms";
            Splash.HideSplash();
        });
        limit.start(AboutBoxLimitMs);
        Splash.ShowAbout();
        EXPECT_TRUE(ran);
    }

    static QString Version() { return u"Version: "_s + TVersion::OfApp().ToString(); }

    QString Opened() const
    {
        QFile file(FOpened);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The layers are registered before the splash is made, as in the program.
    const bool FRegistered = (registerShellClasses(), true);
    TestTempDir FTemp;
    QString FOpened;
    QString FSavedOpener;
    TViewSplash Splash;
};

TEST_F(SplashTest, TheLabelsSitAtTheirPlacesOverThePicture)
{
    EXPECT_EQ(Splash.size(), QSize(500, 300));
    EXPECT_TRUE(Splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    Splash.ShowSplash();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Splash));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(Splash.geometry().center(), screen.center());

    const struct
    {
        QLabel* label;
        int y;
        int width; // 0: sized to its text
    } cases[] = {
        {Splash.lblVersion(), 176, 300},
        {Splash.lblWebUrl(), 232, 0},
        {Splash.lblCompany(), 248, 300},
        {Splash.LabelLog(), 273, 442},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.label->objectName()));
        EXPECT_EQ(c.label->pos(), QPoint(50, c.y));
        EXPECT_EQ(c.label->font().pixelSize(), 11);
        if (c.width > 0)
            EXPECT_EQ(c.label->width(), c.width);
        else
            EXPECT_EQ(c.label->width(), c.label->sizeHint().width());
    }
    EXPECT_EQ(Splash.lblVersion()->text(), Version());
    EXPECT_EQ(Splash.lblWebUrl()->text(), u"www.velmora.com"_s);
    EXPECT_EQ(Splash.lblWebUrl()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(Splash.lblCompany()->text().contains(u"Velmora"_s));
    EXPECT_TRUE(Splash.LabelLog()->text().isEmpty());

    Splash.UpdateMessage(u"Creating styles..."_s);
    // The splash shows before the styles module lends the application its
    // sheet, and after: it looks the same either way.
    for (const bool withSheet : {false, true}) {
        SCOPED_TRACE(withSheet ? "the application's sheet" : "no sheet");
        const TestStyleSheet sheet(withSheet ? TestAppSheet() : QString());
        const QImage shot = TestShots::Write(
            Splash, withSheet ? u"shell_splash"_s : u"shell_splash_before_styles"_s);
        // The picture is dark, the version light on it.
        EXPECT_LT(qGray(TestShots::ColorAt(shot, QPoint(20, 20))), 80);
        int lightest = 0;
        for (int x = 50; x < 110; ++x)
            lightest = qMax(lightest, qGray(TestShots::ColorAt(shot, QPoint(x, 183))));
        EXPECT_GT(lightest, 200) << "the version reads on the picture";
    }
    Splash.HideSplash();
}

// The progress text is painted before UpdateMessage returns, while the
// composition root keeps the main thread busy making forms.
TEST_F(SplashTest, AMessageIsPaintedAtOnce)
{
    Splash.ShowSplash();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Splash));
    QCoreApplication::processEvents();

    struct TPaintCounter : QObject
    {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            Paints += AEvent->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    Splash.LabelLog()->installEventFilter(&counter);
    Splash.UpdateMessage(u"Creating main view..."_s);
    EXPECT_EQ(Splash.LabelLog()->text(), u"Creating main view..."_s);
    EXPECT_GE(counter.Paints, 1);

    // Hiding clears the text; a hidden splash takes new text without painting.
    Splash.HideSplash();
    EXPECT_FALSE(Splash.isVisible());
    EXPECT_TRUE(Splash.LabelLog()->text().isEmpty());
    counter.Paints = 0;
    Splash.UpdateMessage(u"Showing TChildProducts ..."_s);
    EXPECT_EQ(counter.Paints, 0);
    EXPECT_EQ(Splash.LabelLog()->text(), u"Showing TChildProducts ..."_s);
    Splash.LabelLog()->removeEventFilter(&counter);
}

// Start-up shows the splash and its texts before the event loop runs. On a
// real display server a window paints only once the display has exposed it,
// which it reports through the event loop: what the display shows is read
// back from it here. (The offscreen platform shows every window at once; the
// tests' run on an X server tells the difference.)
TEST_F(SplashTest, TheDisplayShowsTheSplashAndItsTextBeforeTheEventLoopRuns)
{
    Splash.ShowSplash();
    Splash.UpdateMessage(u"Initializing..."_s);
    const QImage shown
        = Splash.screen()
              ->grabWindow(0, Splash.x(), Splash.y(), Splash.width(), Splash.height())
              .toImage()
              .convertToFormat(QImage::Format_RGB32);
    const QImage painted = Splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(TestShots::Folder());
    shown.save(TestShots::Folder() + u"/shell_splash_on_the_display.png"_s);
    ASSERT_EQ(shown.size(), painted.size());
    int points = 0;
    int same = 0;
    for (int y = 0; y < shown.height(); y += 3) {
        for (int x = 0; x < shown.width(); x += 3) {
            ++points;
            same += qAbs(qGray(shown.pixel(x, y)) - qGray(painted.pixel(x, y))) <= 8 ? 1 : 0;
        }
    }
    EXPECT_GT(same, points * 95 / 100) << same << " of " << points << " points as painted";
    // The progress line shows its text: light points on the dark picture.
    const QRect line = Splash.LabelLog()->geometry();
    int light = 0;
    for (int x = line.left(); x < line.left() + 80; ++x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            light += qGray(shown.pixel(x, y)) > 120 ? 1 : 0;
    EXPECT_GT(light, 10) << "\"Initializing...\" is on the display";
    Splash.HideSplash();
}

TEST_F(SplashTest, AClickDuringStartUpDoesNothing)
{
    Splash.ShowSplash();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Splash));
    QTest::mouseClick(&Splash, Qt::LeftButton, {}, QPoint(400, 150));
    QTest::mouseClick(Splash.LabelLog(), Qt::LeftButton);
    EXPECT_TRUE(Splash.isVisible());
    EXPECT_FALSE(Splash.IsAboutMode());

    // Asked for the about box while the splash is still up: nothing happens.
    Splash.ShowAbout();
    EXPECT_TRUE(Splash.isVisible());
    EXPECT_FALSE(Splash.IsAboutMode());
    Splash.HideSplash();
}

TEST_F(SplashTest, TheAboutBoxClosesOnAClickAndOpensAgain)
{
    Splash.ShowSplash();
    Splash.UpdateMessage(u"Initializing..."_s);
    Splash.HideSplash();

    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        Splash.lblVersion()->clear();
        RunAbout([&] {
            EXPECT_TRUE(Splash.isVisible());
            EXPECT_TRUE(Splash.IsAboutMode());
            EXPECT_TRUE(Splash.isModal()) << "the rest of the application waits";
            EXPECT_EQ(Splash.lblVersion()->text(), Version());
            EXPECT_TRUE(Splash.LabelLog()->text().isEmpty());
            if (round == 1)
                TestShots::Write(Splash, u"shell_about"_s);
            // A click on a label is a click on the box.
            QTest::mouseClick(Splash.lblCompany(), Qt::LeftButton);
        });
        EXPECT_FALSE(Splash.isVisible());
        EXPECT_FALSE(Splash.IsAboutMode());
        EXPECT_FALSE(Splash.isModal());
    }
}

TEST_F(SplashTest, TheWebLinkOpensTheSiteAndLeavesTheAboutBoxOpen)
{
    RunAbout([&] {
        QTest::mouseClick(Splash.lblWebUrl(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Opened().isEmpty(); }, 10000));
        EXPECT_TRUE(Splash.isVisible()) << "the link is no click on the box";
        QTest::mouseClick(&Splash, Qt::LeftButton, {}, QPoint(450, 20));
    });
    EXPECT_EQ(Opened(), u"https://www.velmora.com"_s);
    EXPECT_EQ(Splash.WebUrl(), u"https://www.velmora.com"_s);
    EXPECT_FALSE(Splash.isVisible());
}

// A window destroyed while its about box runs (the application ends) leaves
// ShowAbout without touching it.
TEST_F(SplashTest, AnAboutBoxDestroyedWhileOpenEndsItsLoop)
{
    const TTestWatchdog watchdog("the about box of a destroyed splash",
                                 std::chrono::milliseconds(AboutBoxLimitMs));
    QPointer<TViewSplash> splash = new TViewSplash;
    // Once the box shows, from the event loop that runs it (the test runs
    // outside any loop).
    QTimer poll;
    poll.callOnTimeout([splash] {
        if (splash && splash->isVisible() && QThread::currentThread()->loopLevel() > 0)
            delete splash.data();
    });
    poll.start(10);
    splash->ShowAbout();
    EXPECT_TRUE(splash.isNull());
}

} // namespace
