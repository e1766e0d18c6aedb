/*
 * Checks the form, screen, application and size-constraint helpers against live Qt windows. Each
 * test builds real top-level widgets, calls a helper, then reads the result back from Qt's own
 * state: the active window, widget attributes, graphics effects, geometry and screens. ShownForm
 * is the shared factory; it shows a sized window and can wait until that window is active, so
 * focus comparisons start from a known state. Tests that register a screen service or set a main
 * form undo that at their end, so later tests start without it.
 */
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Platform.h"
#include "TestShots.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shows a 320 x 200 top-level widget named AName. When AActivate is set, it also waits until the
// window system reports the widget active. The caller owns the widget, and destroying it closes
// the window.
std::unique_ptr<QWidget> ShownForm(const QString& AName, bool AActivate)
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(AName);
    form->resize(320, 200);
    form->show();
    if (AActivate) {
        form->activateWindow();
        // Activation arrives asynchronously from the window system, so the wait is needed before
        // any active-window check. Streaming the name makes a failed wait say which form it was.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get())) << AName.toStdString();
    }
    return form;
}

} // namespace

TEST(FormHelper, ShowNoActivateKeepsTheActiveWindow)
{
    const std::unique_ptr<QWidget> main = ShownForm(QStringLiteral("main"), true);

    QWidget toast;
    toast.resize(200, 70);
    TFormHelper::HShowNoActivate(&toast);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toast));
    // Flushes queued events, so a late activation caused by showing the toast would already show
    // in activeWindow below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toast.isVisible());
    EXPECT_TRUE(toast.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeWindow(), main.get());

    // A null widget must be accepted and do nothing.
    TFormHelper::HShowNoActivate(nullptr);
}

TEST(FormHelper, DropShadowFallsBelowThePanel)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.setStyleSheet(QStringLiteral("#window { background: white; }"));
    window.resize(200, 200);
    QWidget panel(&window);
    panel.setObjectName(QStringLiteral("panel"));
    panel.setStyleSheet(QStringLiteral("#panel { background: white; }"));
    panel.setGeometry(50, 50, 100, 80);

    // Calling it a second time must replace the first effect rather than add another, which the
    // child count of 1 checks.
    TFormHelper::HSetDropShadowStyle(&panel);
    TFormHelper::HSetDropShadowStyle(&panel); // replaces, never stacks
    ASSERT_EQ(panel.findChildren<QGraphicsDropShadowEffect*>().size(), 1);
    TFormHelper::HSetDropShadowStyle(nullptr);

    // The panel covers x 50 to 149 and y 50 to 129. Point (100, 133) lies 4 px below its bottom
    // edge, (100, 48) lies 2 px above its top edge, and (5, 5) is a corner of the window that the
    // shadow does not reach.
    const QImage shot = TestShots::Write(window, QStringLiteral("form_helper_drop_shadow"));
    const QColor below = shot.pixelColor(100, 133);
    const QColor above = shot.pixelColor(100, 48);
    const QColor far = shot.pixelColor(5, 5);
    EXPECT_EQ(far, QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(100, 90), QColor(Qt::white)); // the panel itself
    // Cast downwards: darker below the panel than above it, and bluish grey.
    EXPECT_LT(below.lightness(), above.lightness());
    EXPECT_LT(below.lightness(), 250);
    EXPECT_GT(below.blue(), below.red());
}

TEST(FormHelper, SizesInFloatingUnits)
{
    QWidget form;
    form.resize(300, 200);
    // The fractions are rounded to whole pixels: 99.6 becomes 100 and 250.4 becomes 250. The
    // getters then read back those integers, not the floats that were passed in.
    TFormHelper::HSetHeightF(&form, 99.6F);
    TFormHelper::HSetWidthF(&form, 250.4F);
    EXPECT_EQ(form.size(), QSize(250, 100));
    EXPECT_EQ(TFormHelper::HGetHeightF(&form), 100.0F);
    EXPECT_EQ(TFormHelper::HGetWidthF(&form), 250.0F);
    // Before show() the widget has no QWindow, so the scale has no ratio to read and falls back to
    // 1.
    EXPECT_EQ(TFormHelper::HGetSceneScale(&form), 1); // no window yet

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(TFormHelper::HGetSceneScale(&form), form.windowHandle()->devicePixelRatio());
    // The work area's height less the frame the window system adds.
    const int frame = form.frameGeometry().height() - form.height();
    EXPECT_EQ(TFormHelper::HGetMaxClientHeight(&form),
              form.screen()->availableGeometry().height() - frame);
}

TEST(ScreenHelper, DisplaysAreQtScreens)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const TDisplay primary = TScreenHelper::HPrimaryDisplay();
    // indexOf returns qsizetype, so it is cast to int to compare with Index.
    EXPECT_EQ(primary.Index, int(QGuiApplication::screens().indexOf(screen)));
    EXPECT_TRUE(primary.Primary);
    EXPECT_EQ(primary.Bounds, QRectF(screen->geometry()));
    EXPECT_EQ(primary.Workarea, QRectF(screen->availableGeometry()));
    EXPECT_FALSE(primary.Workarea.isEmpty());

    // A null screen gives an empty TDisplay, while a null form falls back to the primary display.
    EXPECT_EQ(TScreenHelper::HDisplayOf(nullptr), TDisplay());
    EXPECT_EQ(TFormHelper::HDisplayFromForm(nullptr), primary);
    const std::unique_ptr<QWidget> form = ShownForm(QStringLiteral("form"), false);
    EXPECT_EQ(TFormHelper::HDisplayFromForm(form.get()), primary);
}

TEST(ScreenService, MainFormIsFollowedUntilItGoes)
{
    TQzScreenService::Register();
    std::shared_ptr<IQzScreenService> screens = TScreenServiceHelper::HScreenService();
    ASSERT_TRUE(screens);
    EXPECT_EQ(screens->GetDisplayCount(), int(QGuiApplication::screens().size()));
    // Index 0 maps to Qt's first screen, and an index out of range such as -1 gives an empty
    // TDisplay instead of failing.
    EXPECT_EQ(screens->GetDisplay(0), TScreenHelper::HDisplayOf(QGuiApplication::screens()[0]));
    EXPECT_EQ(screens->GetDisplay(-1), TDisplay());
    EXPECT_FALSE(screens->HasMainForm());
    EXPECT_EQ(screens->GetMainFormDisplay(), TDisplay());

    auto main = ShownForm(QStringLiteral("main"), false);
    // The resize comes after the form is shown, so the service must read the form's current size
    // rather than a size captured earlier.
    main->resize(640, 480);
    TApplicationHelper::HSetMainForm(main.get());
    EXPECT_TRUE(screens->HasMainForm());
    EXPECT_EQ(screens->GetMainFormSize(), QSize(640, 480));
    EXPECT_EQ(screens->GetMainFormDisplay(), TScreenHelper::HPrimaryDisplay());

    // Destroying the widget alone must clear the main form in both the service and the helper,
    // leaving no pointer to a deleted form.
    main.reset();
    EXPECT_FALSE(screens->HasMainForm());
    EXPECT_EQ(TApplicationHelper::HMainForm(), nullptr);
    EXPECT_EQ(screens->GetMainFormSize(), QSize());
    // Unregisters the service so that the following tests start without it.
    TPlatformServicesHelper::HRemovePlatformService(IQzScreenService::IID());
}

TEST(ApplicationHelper, BringToFrontActivatesTheMainForm)
{
    TApplicationHelper::HBringToFront(); // no main form: nothing happens

    const std::unique_ptr<QWidget> main = ShownForm(QStringLiteral("main"), false);
    // The other form is activated last, so the main form starts out inactive and HBringToFront has
    // something to change.
    const std::unique_ptr<QWidget> other = ShownForm(QStringLiteral("other"), true);
    TApplicationHelper::HSetMainForm(main.get());
    TApplicationHelper::HBringToFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_EQ(QApplication::activeWindow(), main.get());
    // Clears the main form before the widget is destroyed at the end of the scope.
    TApplicationHelper::HSetMainForm(nullptr);
}

TEST(SizeConstraintsHelper, MinimumSizeReadsBackAndHoldsTheForm)
{
    QWidget form;
    form.resize(100, 100);
    // A minimum larger than the current 100 x 100 grows the form to 300 x 200 straight away.
    TSizeConstraintsHelper::HSetMinSize(&form, QSize(300, 200));
    EXPECT_EQ(TSizeConstraintsHelper::HGetMinSize(&form), QSize(300, 200));
    EXPECT_EQ(form.size(), QSize(300, 200));

    TSizeConstraintsHelper::HSetMaxSize(&form, QSize(400, 250));
    EXPECT_EQ(TSizeConstraintsHelper::HGetMaxSize(&form), QSize(400, 250));
    // Qt clamps any resize to the maximum, so asking for 1000 x 1000 yields 400 x 250.
    form.resize(1000, 1000);
    EXPECT_EQ(form.size(), QSize(400, 250));
}
