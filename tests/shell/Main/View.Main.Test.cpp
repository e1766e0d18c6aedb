// The main window over stand-in store screens registered under the names its
// actions show, with the real settings view, real settings files and the fake
// store: its size and place, the run modes, the screens it keeps and frees,
// the content views over them and the status bar.

#include "../Settings/SettingsTestSupport.h"
#include "../Statistics/TestProbeTracker.h"
#include "Frame.NavMenu.h"
#include "QtPrinters.h"
#include "Qz.FMX.Actions.h"
#include "Qz.FMX.Labels.h"
#include "Qz.Screen.h"
#include "Qz.Services.h"
#include "Qz.SystemInfo.h"
#include "Shopify.CheckNewVersion.h"
#include "Shopify.Environment.h"
#include "Shopify.Messaging.h"
#include "TestHttpListener.h"
#include "TestShots.h"
#include "View.Child.h"
#include "View.Main.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Stand-ins of the store screens, under the names the actions show.
class TChildProducts : public TChildView
{
    Q_OBJECT

public:
    using TChildView::TChildView;
    // The title is the caption the aProducts action shows; tests identify the screen by its tag,
    // the class name, through Shown().
    QString GetTitle() const override { return u"Products"_s; }
};

// Shown by the aCollections action; the run-mode test uses it to check that a second screen hides
// the first but keeps it in ChildViews.
class TChildCollections : public TChildView
{
    Q_OBJECT

public:
    using TChildView::TChildView;
    QString GetTitle() const override { return u"Collections"_s; }
};

// Shown by aCustomGraphQL, which has no menu item and is reached through its Ctrl+Shift+G
// shortcut.
class TChildGraphQL : public TChildView
{
    Q_OBJECT

public:
    using TChildView::TChildView;
    QString GetTitle() const override { return u"Custom GraphQL"_s; }
};

// Builds on the settings view fixture, which supplies the settings directory, the store, FView,
// Button, TokenEdit and Toasts; the main window is created last in SetUp, after the services,
// tracker and screens it uses are registered.
class MainViewTest : public SettingsViewTest
{
protected:
    void SetUp() override
    {
        SettingsViewTest::SetUp();
        // A skipped test registers nothing here, and TearDown returns early for the same reason,
        // so it never undoes what was not done.
        if (IsSkipped())
            return;
        RegisterAppEnvironment<TShopifyEnvironment>();
        // Every analytics hit goes to FListener, which Hits() reads back in arrival order.
        TGoogleAnalyticsConfig::SetCollectURL(FListener.url());
        TShopifyConfig::SetTrackingId(u"UA-12345678-01"_s);
        TQzServices::Add(IQzSystemInfo::IID(), TQzSystemInfo::CreatePlatformSystemInfo());
        // Hits() casts the registered tracker to TProbeTracker, so this must stay the registered
        // type.
        RegisterGoogleAnalyticTracker<TProbeTracker>();
        TViewFactory::Register<TChildProducts>();
        TViewFactory::Register<TChildCollections>();
        TViewFactory::Register<TChildGraphQL>();
        CreateMain();
    }

    void CreateMain()
    {
        FMain = TViewFactory::Create<TMainView>();
        // Also makes the new window the application's main form; the connection-at-start test
        // deletes the first window and calls this again.
        TApplicationHelper::HSetMainForm(FMain);
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        // The settings view is the window's.
        FView = nullptr;
        // Deleting the window frees the settings view with it, which is why FView is cleared
        // first: the base TearDown never sees a freed pointer.
        delete FMain;
        // The update check, tracker, system info service and analytics config are undone largely
        // in the reverse order of SetUp before the base fixture tears down its store and files.
        TCheckNewVersion::FinalizeInstance();
        FinalizeGoogleAnalyticTracker();
        RegisterGoogleAnalyticTracker(nullptr);
        TQzServices::Remove(IQzSystemInfo::IID());
        TGoogleAnalyticsConfig::Reset();
        SettingsViewTest::TearDown();
    }

    void ShowMain()
    {
        FMain->show();
        FMain->activateWindow();
        // An ASSERT in a helper returns only from the helper, so a test calling this continues
        // even when the window never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMain));
    }

    // Looks the action up by object name, such as "aSettings"; null when no child has that name.
    QAction* Action(const QString& AName) const { return FMain->findChild<QAction*>(AName); }
    // The captions of the menu's items that look active.
    QStringList ActiveItems() const
    {
        QStringList items;
        for (const TNavMenuItem* item : FMain->NavMenu()->Buttons())
            if (item->IsActive())
                items.append(item->Caption());
        return items;
    }
    // Both "no active view" and "active view hidden" give an empty string, so a test cannot tell
    // those two cases apart from this alone.
    QString Shown() const
    {
        return FMain->ActiveView() && !FMain->ActiveView()->isHidden()
            ? FMain->ActiveView()->TagString()
            : QString();
    }
    // The hits sent since the last call, once all have arrived (a marker is
    // sent last): screen views as "screen <name>", other hits whole.
    QStringList Hits()
    {
        // The marker is posted after every hit already queued, so once it arrives all earlier hits
        // have too.
        static_cast<TProbeTracker&>(GoogleAnalyticTracker()).PostMarker();
        QStringList hits;
        const bool marked = QTest::qWaitFor(
            [&] {
                // Each poll rescans from FSeen, so the list is rebuilt rather than appended to.
                hits.clear();
                const QList<TestHttpListener::Request> requests = FListener.requests();
                for (qsizetype i = FSeen; i < requests.size(); ++i) {
                    const QString body = QString::fromUtf8(requests[i].body);
                    if (body.endsWith(u"&marker")) {
                        // Moving FSeen past the marker makes the next call start after it; e.g.
                        // requests [screenview with cd=TChildProducts, marker] return {"screen
                        // TChildProducts"} and leave FSeen at 2.
                        FSeen = i + 1;
                        return true;
                    }
                    // section with start 1 keeps everything after the first "&cd=", so the screen
                    // name is whatever follows that parameter.
                    hits.append(body.contains(u"t=screenview"_s)
                                    ? u"screen "_s + body.section(u"&cd="_s, 1)
                                    : body);
                }
                // False keeps qWaitFor polling, for up to 10000 ms in all.
                return false;
            },
            10000);
        // EXPECT rather than ASSERT, so a missing marker fails the test but still returns the hits
        // that did arrive.
        EXPECT_TRUE(marked);
        return hits;
    }
    // The screens named in the screen views since the last call.
    QStringList ScreenViews()
    {
        // Strips the 7 characters of "screen " and drops hits that are no screen views or name no
        // screen; the run-mode test calls it once just to move past the hits so far.
        QStringList screens;
        for (const QString& hit : Hits())
            if (hit.startsWith(u"screen "_s) && hit.size() > 7)
                screens.append(hit.mid(7));
        return screens;
    }

    TestHttpListener FListener;
    // Count of listener requests that Hits() has already consumed, marker included.
    qsizetype FSeen = 0;
    // Owned by the fixture and deleted in TearDown, or by the test that recreates it.
    TMainView* FMain = nullptr;
};

} // namespace

// By the cases, 1300 by 720 is kept only on a display wider than 1300 (1600 gives it, 1300 and
// 1280 give 1024 by 720), and when the work area cannot hold the chosen size the whole work area
// is expected (800 by 800, and 1900 by 700 for a 700 high area).
TEST(MainViewSizeTest, MinimumSizeFollowsThePrimaryDisplay)
{
    const struct
    {
        const char* Display;
        QRectF Bounds;
        QRectF Workarea;
        QSize Expected;
    } cases[] = {
        {"offscreen", {0, 0, 800, 800}, {0, 0, 800, 800}, {800, 800}},
        {"wide", {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, {1300, 720}},
        {"laptop", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {1024, 720}},
        {"exactly 1300", {0, 0, 1300, 900}, {0, 0, 1300, 900}, {1024, 720}},
        {"low work area", {0, 0, 1920, 1080}, {0, 0, 1900, 700}, {1900, 700}},
        {"none", {}, {}, {1024, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Display);
        TDisplay display;
        // Only a display with non-empty bounds is primary, so the "none" case is a non-primary
        // display with empty rects, expected to give 1024 by 720.
        display.Primary = !c.Bounds.isEmpty();
        display.Bounds = c.Bounds;
        display.Workarea = c.Workarea;
        EXPECT_EQ(TMainView::MinimumSizeFor(display), c.Expected);
    }
}

// A fitting window is centred in the work area: (1600−1300)/2 = 150 and (1000−720)/2 = 140, with
// or without a frame. A panel offsets by the work area's origin: x (1366−1300)/2 = 33 and y 32, or
// x 64 and y (800−720)/2 = 40. A window too big goes to the corner at the work area size minus the
// frame, 800−2−2 = 796 by 800−30−2 = 768.
TEST(MainViewSizeTest, TheWindowIsPlacedWithinTheWorkArea)
{
    const struct
    {
        const char* Display;
        QRectF Bounds;
        QRectF Workarea;
        QSize Window;
        QMargins Frame;
        QRect Expected;
    } cases[] = {
        {"wide", {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, {1300, 720}, {}, {150, 140, 1300, 720}},
        {"wide, framed",
         {0, 0, 1600, 1000},
         {0, 0, 1600, 1000},
         {1300, 720},
         {2, 30, 2, 2},
         {150, 140, 1300, 720}},
        {"wider than a small screen",
         {0, 0, 800, 800},
         {0, 0, 800, 800},
         {848, 800},
         {},
         {0, 0, 800, 800}},
        {"a small screen, framed",
         {0, 0, 800, 800},
         {0, 0, 800, 800},
         {848, 800},
         {2, 30, 2, 2},
         {0, 0, 796, 768}},
        {"a panel on top",
         {0, 0, 1366, 768},
         {0, 32, 1366, 736},
         {1300, 736},
         {},
         {33, 32, 1300, 736}},
        {"a panel on the left",
         {0, 0, 1280, 800},
         {64, 0, 1216, 800},
         {1216, 720},
         {},
         {64, 40, 1216, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Display);
        TDisplay display;
        display.Bounds = c.Bounds;
        display.Workarea = c.Workarea;
        EXPECT_EQ(TMainView::PlacementFor(display, c.Window, c.Frame), c.Expected);
    }
}

TEST_F(MainViewTest, OpensCentredOnTheScreenAtItsMinimumSizeWithItsAreasTakenOver)
{
    EXPECT_EQ(FMain->windowTitle(), u"Crateline for Shopify"_s);
    // The expected minimum size and position are those of the "wide" cases of the two size tests
    // above.
    EXPECT_EQ(FMain->minimumSize(), QSize(1300, 720));
    ShowMain();
    EXPECT_EQ(FMain->frameGeometry().topLeft(), QPoint(150, 140));
    EXPECT_EQ(FMain->size(), QSize(1300, 720));
    // The first hit after the window shows must be the StartApp event.
    const QStringList started = Hits();
    ASSERT_FALSE(started.isEmpty());
    EXPECT_TRUE(started.first().contains(u"StartApp"_s)) << started.first().toStdString();

    // The menu in lMenu, the status bar in lStatusBar, the system buttons hidden.
    const QWidget* menuArea = FMain->findChild<QWidget*>(u"lMenu"_s);
    ASSERT_NE(menuArea, nullptr);
    EXPECT_EQ(FMain->NavMenu()->parentWidget(), menuArea);
    const QWidget* statusBar = FMain->findChild<QWidget*>(u"StatusBarMain"_s);
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(statusBar->parentWidget()->objectName(), u"lStatusBar"_s);
    // As high as its labels' text needs, descenders included.
    EXPECT_GE(statusBar->height(), TMainView::CStatusBarHeight);
    for (const char* name : {"LabelThrottle", "LabelConfig"}) {
        const auto* label = statusBar->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        const QMargins margins = label->contentsMargins();
        EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << name;
        // The label is exactly one line of its font plus its vertical margins, so the text is
        // neither clipped nor padded.
        EXPECT_EQ(label->height(), label->fontMetrics().height() + margins.top() + margins.bottom())
            << name;
        EXPECT_EQ(label->font().pixelSize(), TMainView::CStatusFontSize) << name;
    }
    // The status bar starts CStatusBarLeftMargin from the window's left edge, and its bottom meets
    // the window's bottom.
    EXPECT_EQ(statusBar->mapTo(FMain, QPoint()).x(), TMainView::CStatusBarLeftMargin);
    EXPECT_EQ(statusBar->mapTo(FMain, QPoint()).y() + statusBar->height(), FMain->height());
    EXPECT_TRUE(FMain->findChild<QWidget*>(u"sysbtns"_s)->isHidden());

    // The actions: captions, icons, pictures of the image list, the flag that
    // leaves the active item.
    const struct
    {
        const char* Name;
        QString Caption;
        QString Icon;
        int ImageIndex;
        bool KeepsActiveItem;
    } actions[] = {
        {"aProducts", u"Products"_s, u"path_products"_s, 4, false},
        {"aCollections", u"Collections"_s, u"path_collections"_s, 7, false},
        {"aLocations", u"Locations"_s, u"path_location"_s, 11, false},
        {"aSettings", u"Settings"_s, u"path_settings"_s, 6, true},
        {"aAbout", u"About"_s, u"path_about"_s, -1, true},
        {"aCustomGraphQL", u"Custom GraphQL"_s, u"path_view"_s, 9, false},
    };
    // Only the CKeepsActiveItem bit of each action's Tag is compared, so other bits in the Tag do
    // not affect this check.
    for (const auto& a : actions) {
        SCOPED_TRACE(a.Name);
        auto* action = qobject_cast<TQzAction*>(Action(QString::fromLatin1(a.Name)));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), a.Caption);
        EXPECT_EQ(action->PathName(), a.Icon);
        EXPECT_EQ(action->property("ImageIndex").toInt(), a.ImageIndex);
        EXPECT_EQ(action->property("Tag").toUInt() & TMainView::CKeepsActiveItem,
                  a.KeepsActiveItem ? 1u : 0u);
    }
    // aCustomGraphQL gets no menu item, so the menu lists five of the six actions.
    QStringList items;
    for (const TNavMenuItem* item : FMain->NavMenu()->Buttons())
        items.append(item->Caption());
    EXPECT_EQ(
        items,
        (QStringList {u"Products"_s, u"Collections"_s, u"Locations"_s, u"Settings"_s, u"About"_s}));

    // Closing: the close event, and the menu and content views go.
    const QPointer<TFrameNavMenu> menu = FMain->NavMenu();
    // The close event deletes the menu later; flushing the deferred deletions makes that visible
    // through the QPointer.
    FMain->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    // After the StartApp hits were consumed, closing must send exactly one hit, CloseApp.
    const QStringList closed = Hits();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_TRUE(closed.first().contains(u"CloseApp"_s)) << closed.first().toStdString();
}

TEST_F(MainViewTest, RunModesOpenTheProductsScreenOrTheSettingsView)
{
    ShowMain();
    TMessageManager& messages = TMessageManager::DefaultManager();

    // Data: the products screen, its item active.
    messages.SendMessage(TMessageRunApp(TAppRunMode::Data));
    EXPECT_EQ(Shown(), u"TChildProducts"_s);
    EXPECT_EQ(ActiveItems(), QStringList {u"Products"_s});
    // Screens are laid into the window's "Client" widget.
    EXPECT_EQ(FMain->ActiveView()->parentWidget()->objectName(), u"Client"_s);
    TestShots::Write(*FMain, u"main_view"_s);
    // Consumes the hits so far, so the later screen-view checks see only what the settings view
    // causes.
    ScreenViews();

    // Showing the screen that is shown changes nothing.
    TTestLogRecorder::Shared()->Take();
    FMain->ShowChildView(u"TChildProducts"_s);
    for (const auto& [level, logged] : TTestLogRecorder::Shared()->Take())
        EXPECT_FALSE(logged.startsWith(u"\"TChildProducts\""_s)) << logged.toStdString();
    // A name that is no screen shows nothing more.
    FMain->ShowChildView(u"TChildNothing"_s);
    // An unknown name leaves no active view; the products screen is shown again so the settings
    // checks below start from it.
    EXPECT_EQ(FMain->ActiveView(), nullptr);
    FMain->ShowChildView(u"TChildProducts"_s);

    // Settings over the screen; the item stays; closing it sends the
    // screen's view again and brings the menu back.
    Action(u"aSettings"_s)->trigger();
    // Assigning FView lets the base helpers such as Button() act on the window's settings view.
    ASSERT_NE(FView = FMain->FrameSettings(), nullptr);
    EXPECT_FALSE(FMain->FrameSettings()->isHidden());
    EXPECT_TRUE(FMain->findChild<QWidget*>(u"lMenu"_s)->isHidden());
    EXPECT_EQ(FMain->FrameSettings()->ViewModel().GetSettingsMode(), TAppSettingsMode::Normal);
    EXPECT_EQ(ActiveItems(), QStringList {u"Products"_s});
    // Products is expected first here because it was shown again just before, and the settings
    // view follows.
    EXPECT_EQ(ScreenViews(), (QStringList {u"TChildProducts"_s, u"TViewSettings"_s}));
    Button(u"btnBack"_s)->click();
    EXPECT_TRUE(FMain->FrameSettings()->isHidden());
    EXPECT_FALSE(FMain->findChild<QWidget*>(u"lMenu"_s)->isHidden());
    // The settings view sits in lContent, which hides again once the view is closed.
    EXPECT_TRUE(FMain->findChild<QWidget*>(u"lContent"_s)->isHidden());
    EXPECT_EQ(Shown(), u"TChildProducts"_s);
    EXPECT_EQ(ScreenViews(), QStringList {u"TChildProducts"_s});

    // Another screen hides the first.
    Action(u"aCollections"_s)->trigger();
    EXPECT_EQ(Shown(), u"TChildCollections"_s);
    // The first screen stays in ChildViews, only hidden.
    EXPECT_TRUE(FMain->ChildViews().Value(u"TChildProducts"_s)->isHidden());
}

TEST_F(MainViewTest, SettingsModesOpenTheirLayoutsAndClosingWithoutAScreenRunsProducts)
{
    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AppSettings()->Activate(u"Shop"_s);
    ShowMain();
    TMessageManager& messages = TMessageManager::DefaultManager();

    messages.SendMessage(TMessageRunApp(TAppRunMode::FirstRun));
    ASSERT_NE(FMain->FrameSettings(), nullptr);
    FView = FMain->FrameSettings();
    // The same settings view takes the first-run size here and the normal size in the Settings
    // mode.
    EXPECT_EQ(ViewData().size(), TViewSettings::CFirstRunSize);
    EXPECT_TRUE(FMain->findChild<QWidget*>(u"lMenu"_s)->isHidden());
    TestShots::Write(*FMain, u"main_view_first_run"_s);
    // No screen was shown yet, so Cancel below has none to return to and the products screen runs
    // instead.
    EXPECT_EQ(FMain->ActiveView(), nullptr);

    messages.SendMessage(TMessageRunApp(TAppRunMode::Settings));
    EXPECT_EQ(ViewData().size(), TViewSettings::CNormalSize);
    EXPECT_EQ(FMain->ActiveView(), nullptr);
    Button(u"btnCancel"_s)->click();
    EXPECT_EQ(Shown(), u"TChildProducts"_s);
    EXPECT_EQ(ActiveItems(), QStringList {u"Products"_s});
}

// "Exit" of the first run's settings closes the window from within a call of
// the settings view: the view and the menu outlive that call, and go after.
TEST_F(MainViewTest, ExitFromTheSettingsViewFreesItOnceItsCallHasReturned)
{
    ShowMain();
    TMessageManager::DefaultManager().SendMessage(TMessageRunApp(TAppRunMode::FirstRun));
    FView = FMain->FrameSettings();
    ASSERT_NE(FView, nullptr);
    const QPointer<QWidget> settings = FMain->FrameSettings();
    const QPointer<QWidget> menu = FMain->NavMenu();
    QPushButton* exit = Button(u"btnExit"_s);
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(exit->isVisible());

    exit->click();
    // The window is hidden, but both objects are still alive until the deferred deletions are
    // processed.
    EXPECT_FALSE(FMain->isVisible());
    EXPECT_FALSE(settings.isNull());
    EXPECT_FALSE(menu.isNull());

    // Cleared before the flush, since that flush frees the settings view FView points to.
    FView = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(menu.isNull());
}

TEST_F(MainViewTest, ActivatingAConnectionFreesTheScreensAndNamesItInTheStatusBar)
{
    ShowMain();
    FMain->ShowChildView(u"TChildProducts"_s);
    FMain->ShowChildView(u"TChildCollections"_s);
    const QPointer<TFrameBase> products = FMain->ChildViews().Value(u"TChildProducts"_s);
    const QPointer<TFrameBase> collections = FMain->ActiveView();

    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AppSettings()->Activate(u"Shop"_s);
    // Activating a connection deletes every screen, the active one included, and empties
    // ChildViews.
    EXPECT_TRUE(products.isNull());
    EXPECT_TRUE(collections.isNull());
    EXPECT_EQ(FMain->ActiveView(), nullptr);
    EXPECT_EQ(FMain->ChildViews().Count(), 0);
    EXPECT_EQ(FMain->findChild<QLabel*>(u"LabelConfig"_s)->text(), u"Shop"_s);

    // Screens are created anew on demand afterwards, so the count is 1 again.
    FMain->ShowChildView(u"TChildProducts"_s);
    ASSERT_NE(FMain->ActiveView(), nullptr);
    EXPECT_EQ(Shown(), u"TChildProducts"_s);
    EXPECT_EQ(FMain->ChildViews().Count(), 1);
}

TEST_F(MainViewTest, AStartOnTheConnectionActiveAlreadyNamesItInTheStatusBar)
{
    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AppSettings()->Activate(u"Shop"_s);
    // The next start finds the connection active and activates none.
    delete FMain;
    // The new window is also the new main form; it must read the active connection from the saved
    // settings to name it.
    CreateMain();
    ShowMain();
    TMessageManager::DefaultManager().SendMessage(TMessageRunApp(TAppRunMode::Data));
    EXPECT_EQ(FMain->findChild<QLabel*>(u"LabelConfig"_s)->text(), u"Shop"_s);
}

TEST_F(MainViewTest, CtrlShiftGOpensTheGraphQLConsole)
{
    ShowMain();
    FMain->ShowChildView(u"TChildProducts"_s);
    // The shortcut works while another screen is shown and switches to the console.
    QTest::keyClick(FMain, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Shown(), u"TChildGraphQL"_s);
    EXPECT_EQ(Action(u"aCustomGraphQL"_s)->shortcut().toString(), u"Ctrl+Shift+G"_s);
}

TEST_F(MainViewTest, AContentViewCoversTheScreenItLiesOverToItsEdges)
{
    ShowMain();
    FMain->ShowChildView(u"TChildProducts"_s);
    // A screen that is red all over.
    auto* red = new QWidget(FMain->ActiveView());
    red->setAttribute(Qt::WA_StyledBackground);
    red->setStyleSheet(u"background: #FF0000;"_s);
    FMain->ActiveView()->layout()->addWidget(red);

    for (const QString& view : {u"settings"_s, u"release notes"_s}) {
        SCOPED_TRACE(view.toStdString());
        if (view == u"settings") {
            FMain->ShowSettings(TAppSettingsMode::Normal);
            FView = FMain->FrameSettings();
        } else
            FMain->ShowReleaseNotes();
        // Lets layout and painting settle before the window is grabbed.
        QCoreApplication::processEvents();
        const QWidget* content = FMain->findChild<QWidget*>(u"lContent"_s);
        ASSERT_TRUE(content->isVisible());
        const QImage shot = FMain->grab().toImage();
        const QRect area(content->mapTo(FMain, QPoint()), content->size());
        const auto isRed = [&shot](const QPoint& APoint) {
            return shot.pixelColor(APoint) == QColor(0xFF, 0, 0);
        };
        // Samples every 7 pixels along the bottom two rows and the outer left and right columns of
        // lContent.
        for (int x = area.left(); x <= area.right(); x += 7) {
            EXPECT_FALSE(isRed({x, area.bottom()})) << x;
            EXPECT_FALSE(isRed({x, area.bottom() - 1})) << x;
        }
        for (int y = area.top(); y <= area.bottom(); y += 7) {
            EXPECT_FALSE(isRed({area.left(), y})) << y;
            EXPECT_FALSE(isRed({area.right(), y})) << y;
        }
        if (view == u"settings")
            Button(u"btnCancel"_s)->click();
    }
}

TEST_F(MainViewTest, ThrottlePointsFromAWorkerShowWithTheNumberBold)
{
    ShowMain();
    auto* label = FMain->findChild<TCustomFormatLabel*>(u"LabelThrottle"_s);
    ASSERT_NE(label, nullptr);
    // The message is sent from a thread that is not the GUI thread, so the label updates later on
    // the GUI thread; hence the wait for non-empty text.
    std::thread worker(
        [] { TMessageManager::DefaultManager().SendMessage(TMessageThrottleChanged(0)); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->Text().isEmpty(); }, 10000));
    // Text() keeps the markup with <B>, while the document shows the plain text with only the
    // number bold.
    EXPECT_EQ(label->Text(), u"Throttle points: <B>0</B>"_s);
    const QTextBlock block = label->Document().firstBlock();
    EXPECT_EQ(block.text(), u"Throttle points: 0"_s);
    QStringList bold;
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
        if (fragment.fragment().charFormat().fontWeight() >= QFont::Bold)
            bold.append(fragment.fragment().text());
    EXPECT_EQ(bold, QStringList {u"0"_s});
}

TEST_F(MainViewTest, AConnectionNameIsPlainTextAndItsSaveIsWritten)
{
    // The angle brackets would be read as markup in rich text, so the label must show the name as
    // plain text.
    AddConnection(u"Shop <Berlin>"_s, store().storeName(), store().token());
    AppSettings()->Activate(u"Shop <Berlin>"_s);
    ShowMain();
    FMain->ShowSettings(TAppSettingsMode::Normal);
    FView = FMain->FrameSettings();
    // Typing and deleting an X leaves the token as it was while the edit has been changed, so
    // Apply has something to save.
    QTest::keyClick(TokenEdit(), Qt::Key_End);
    QTest::keyClick(TokenEdit(), Qt::Key_X);
    QTest::keyClick(TokenEdit(), Qt::Key_Backspace);
    Button(u"btnApply"_s)->click();

    // No toast means the save raised no error; the view then closes.
    EXPECT_TRUE(Toasts().isEmpty()) << Toasts().join(u'\n').toStdString();
    EXPECT_TRUE(FView->isHidden());
    const QString file = FDir.filePath(u"settings.dat"_s);
    ASSERT_TRUE(QFile::exists(file));
    // Reading the file back checks that the active connection name was written as given, brackets
    // included.
    TAppSettings saved(file);
    saved.LoadSettings();
    EXPECT_EQ(saved.GetActiveConfigName(), u"Shop <Berlin>"_s);
    EXPECT_EQ(FMain->findChild<QLabel*>(u"LabelConfig"_s)->text(), u"Shop <Berlin>"_s);
}

#include "View.Main.Test.moc"
