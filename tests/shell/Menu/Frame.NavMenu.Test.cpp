/*
 * Tests the navigation menu inside a "lMenu" area of a 260 by 900 window, with five actions whose
 * triggers are recorded in FRan by caption. SetUp builds the window, area and menu, adds four
 * items and puts the fifth action, About, in the footer; Settings and About carry a Tag of 1,
 * which leaves the active item as it is. Tests show the menu, click items or call ExecuteItem,
 * then read item styles, sizes and panels. The update notice comes either from the
 * TMessageIsNewVersion message or from the store's update endpoint, and one test counts menu hits
 * sent to a local listener.
 */
#include "FakeStore.h"
#include "Frame.Factory.h"
#include "Frame.NavMenu.h"
#include "QtPrinters.h"
#include "Qz.FMX.Actions.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.CheckNewVersion.h"
#include "Shopify.Config.h"
#include "Shopify.Environment.h"
#include "Shopify.GoogleAnalytics.h"
#include "Shopify.Messaging.h"
#include "TestApplicationSheet.h"
#include "TestHttpListener.h"
#include "TestLogRecorder.h"
#include "TestPainting.h"
#include "TestShots.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The menu as the main window holds it: in its "lMenu" area, with the
// window's items, Settings and About flagged to leave the active item.
class NavMenuTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        RegisterAppEnvironment<TShopifyEnvironment>();
        FLog = TTestLogRecorder::Shared();
        // Drops log lines left by earlier tests, so later TakeLevel checks see only this test's.
        FLog->Take();
        FWindow.resize(260, 900);
        auto* layout = new QVBoxLayout(&FWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        FMenuArea = new QWidget(&FWindow);
        FMenuArea->setObjectName(u"lMenu"_s);
        layout->addWidget(FMenuArea);
        auto* areaLayout = new QVBoxLayout(FMenuArea);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        // Created with the area as parent, as the main window holds it; the collapse test checks
        // that the area's width follows the menu's.
        FMenu = TViewFactory::Create<TFrameNavMenu>(FMenuArea);
        areaLayout->addWidget(FMenu);
        const struct
        {
            QString Caption;
            QString Icon;
            bool KeepsActiveItem;
        } actions[] = {
            {u"Products"_s, u"path_products"_s, false},
            {u"Collections"_s, u"path_collections"_s, false},
            {u"Locations"_s, u"path_location"_s, false},
            {u"Settings"_s, u"path_settings"_s, true},
            {u"About"_s, u"path_about"_s, true},
        };
        for (const auto& a : actions) {
            auto* action = new TQzAction(&FWindow);
            action->setText(a.Caption);
            action->SetPathName(a.Icon);
            action->setProperty("Tag", a.KeepsActiveItem ? 1 : 0);
            // Records each triggered action's caption in order, which the tests compare against.
            QObject::connect(action, &QAction::triggered, &FWindow,
                             [this, action] { FRan << action->text(); });
            FActions.append(action);
        }
        // The first four actions become stacked items and About goes to the footer, giving five
        // buttons.
        for (int i = 0; i < 4; ++i)
            FMenu->AddItem(FActions[i]);
        FMenu->AddFooterItem(FActions[4]);
    }

    void TearDown() override
    {
        TCheckNewVersion::FinalizeInstance();
        // The screen views and menu events of the test made a tracker.
        FinalizeGoogleAnalyticTracker();
        TShopifyConfig::Reset();
    }

    void ShowMenu()
    {
        FWindow.show();
        FMenu->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    }

    // value() gives null for an index past the last button.
    TNavMenuItem* Item(int AIndex) const { return FMenu->Buttons().value(AIndex); }
    QStringList Styles() const
    {
        QStringList styles;
        for (const TNavMenuItem* item : FMenu->Buttons())
            styles << item->StyleLookup();
        return styles;
    }
    template <class T> T* Find(const QString& AName) const { return FMenu->findChild<T*>(AName); }

    TestApplicationSheet FSheet;
    std::shared_ptr<TTestLogRecorder> FLog;
    QWidget FWindow;
    QWidget* FMenuArea = nullptr;
    TFrameNavMenu* FMenu = nullptr;
    QList<TQzAction*> FActions;
    QStringList FRan;
};

} // namespace

TEST_F(NavMenuTest, ItemsStackAndChoosingOneRunsItsActionAndMarksItActive)
{
    ShowMenu();
    const QList<TNavMenuItem*>& items = FMenu->Buttons();
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Items are 52 pixels high and stacked with no gap between them.
        EXPECT_EQ(items[i]->height(), 52);
        EXPECT_EQ(items[i]->y(), items[0]->y() + 52 * i);
        EXPECT_EQ(items[i]->Caption(), FActions[i]->text());
    }
    EXPECT_EQ(Find<QWidget>(u"lFooter"_s)->findChildren<TNavMenuItem*>(), QList {items[4]});
    // The footer holds only the About item, and it takes no focus.
    EXPECT_EQ(items[4]->focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(items[1], Qt::LeftButton);
    EXPECT_EQ(FRan, QStringList {u"Collections"_s});
    EXPECT_EQ(Styles(),
              QStringList({u"menu.item.style"_s, u"menu.item.active.style"_s, u"menu.item.style"_s,
                           u"menu.item.style"_s, u"menu.item.style"_s}));

    // Settings and About run, the active item stays.
    QTest::mouseClick(items[3], Qt::LeftButton);
    FMenu->ExecuteItem(FActions[4]);
    EXPECT_EQ(FRan, QStringList({u"Collections"_s, u"Settings"_s, u"About"_s}));
    EXPECT_TRUE(items[1]->IsActive());
    EXPECT_FALSE(items[3]->IsActive());
    EXPECT_FALSE(items[4]->IsActive());

    FMenu->ExecuteItem(FActions[0]);
    EXPECT_TRUE(items[0]->IsActive());
    EXPECT_FALSE(items[1]->IsActive());
    TestShots::Write(FWindow, u"navmenu-expanded"_s);
}

TEST_F(NavMenuTest, ActivatingAnItemIsCountedWithItsCaption)
{
    TestHttpListener collector;
    TGoogleAnalyticsConfig::SetCollectURL(collector.url());
    TShopifyConfig::SetTrackingId(u"UA-12345678-01"_s);
    // A tracker made by an earlier test has no property id.
    FinalizeGoogleAnalyticTracker();
    registerStatisticsTracker();
    ShowMenu();

    QTest::mouseClick(Item(2), Qt::LeftButton);
    QTest::mouseClick(Item(3), Qt::LeftButton);
    // Waits for the first hit; the events found are then filtered to type "event" and joined as
    // action/category/label.
    ASSERT_TRUE(collector.waitForRequests(1));
    // Room for a hit that should not be sent.
    QTest::qWait(300);
    FinalizeGoogleAnalyticTracker();
    RegisterGoogleAnalyticTracker(nullptr);
    TGoogleAnalyticsConfig::Reset();

    QStringList events;
    for (const TestHttpListener::Request& request : collector.requests()) {
        const QUrlQuery hit(QString::fromUtf8(request.body));
        if (hit.queryItemValue(u"t"_s) == u"event")
            events << hit.queryItemValue(u"ea"_s) + u'/' + hit.queryItemValue(u"ec"_s) + u'/'
                    + hit.queryItemValue(u"el"_s);
    }
    // Only Locations is counted; the click on Settings sends no menu event.
    EXPECT_EQ(events, QStringList {u"ActivateMenuItem/NavMenu/Locations"_s});
}

TEST_F(NavMenuTest, CollapsingShowsIconsOnlyAndExpandingBringsTheCaptionsBack)
{
    ShowMenu();
    FMenu->ExecuteItem(FActions[0]);
    // The new-version message makes the notice label and download button show, so their collapsed
    // and expanded states can be checked.
    TMessageManager::DefaultManager().SendMessage(TMessageIsNewVersion());
    auto* demoTitle = Find<QLabel>(u"txtDemoTitle"_s);
    const struct
    {
        const char* Name;
        int Width;
        QString ItemStyle;
        QString ActiveStyle;
        QString DemoTitle;
        Qt::Alignment TitleAlign;
        int DemoHeight;
        bool Captions;
        QString DownloadStyle;
    } states[] = {
        {"collapsed", 84, u"menu.item.small.style"_s, u"menu.item.small.active.style"_s, u"ALPHA"_s,
         Qt::AlignHCenter, 33, false, u"button.green.only.icon"_s},
        {"expanded", 260, u"menu.item.style"_s, u"menu.item.active.style"_s, u"Alpha version!"_s,
         Qt::AlignLeading, 108, true, u"button.green"_s},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.Name);
        // The menu starts expanded, so the first click collapses it and the second expands it
        // again, in the order of states.
        Find<TNavMenuButton>(u"btnExpandCollapse"_s)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(FMenu->IsExpanded(), s.Captions);
        EXPECT_EQ(FMenu->width(), s.Width);
        EXPECT_EQ(FMenuArea->width(), s.Width);
        EXPECT_EQ(Styles(),
                  QStringList({s.ActiveStyle, s.ItemStyle, s.ItemStyle, s.ItemStyle, s.ItemStyle}));
        EXPECT_EQ(demoTitle->text(), s.DemoTitle);
        EXPECT_TRUE(demoTitle->alignment() & s.TitleAlign);
        EXPECT_EQ(Find<QWidget>(u"pnlDemo"_s)->height(), s.DemoHeight);
        EXPECT_EQ(!Find<QWidget>(u"txtDemoDescr"_s)->isHidden(), s.Captions);
        EXPECT_EQ(!Find<QWidget>(u"lLogoText"_s)->isHidden(), s.Captions);
        EXPECT_EQ(!Find<QWidget>(u"lblNewVersionAvail"_s)->isHidden(), s.Captions);
        EXPECT_EQ(Find<TNavMenuButton>(u"btnDownload"_s)->StyleLookup(), s.DownloadStyle);
        for (const TNavMenuItem* item : FMenu->Buttons())
            EXPECT_EQ(!item->findChild<QLabel*>(u"text"_s)->isHidden(), s.Captions);
        if (!s.Captions) {
            const QImage shot = TestShots::Write(*FMenuArea, u"navmenu-collapsed"_s);
            // "ALPHA" sits in the middle of its panel.
            const QWidget* demo = Find<QWidget>(u"pnlDemo"_s);
            EXPECT_NEAR(demoTitle->mapTo(demo, demoTitle->rect().center()).x(),
                        demo->rect().center().x(), 1);
            // The menu's navy where two items meet, and between the last item
            // and the product notice.
            for (const QPoint point : {Item(2)->mapTo(FMenuArea, QPoint(10, 0)),
                                       Item(3)->mapTo(FMenuArea, QPoint(40, 52 + 20))})
                EXPECT_EQ(TestShots::ColorAt(shot, point), 0xFF26384Bu);
        }
    }
}

TEST_F(NavMenuTest, NewVersionShowsTheNoticeAloneAndItsButtonsWork)
{
    ShowMenu();
    auto* block = Find<QWidget>(u"pnlButtons"_s);
    EXPECT_FALSE(block->isVisible());
    FLog->Take();

    TMessageManager::DefaultManager().SendMessage(TMessageIsNewVersion());
    // The notice alone shows: 97 high, with the tab dots hidden and the slide timer stopped.
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->height(), 97);
    EXPECT_TRUE(Find<QWidget>(u"lTabDots"_s)->isHidden());
    EXPECT_FALSE(Find<QTimer>(u"SlideTimer"_s)->isActive());
    EXPECT_TRUE(FLog->TakeLevel(2).contains(
        u"New version available: "_s + TCheckNewVersion::Instance().NewVersion().ToString()));
    TestShots::Write(FWindow, u"navmenu-expanded-notice"_s);

    // The download icon shows, and the caption keeps clear of it.
    auto* download = Find<TNavMenuButton>(u"btnDownload"_s);
    EXPECT_FALSE(download->findChild<QWidget*>(u"ImgPath"_s)->isHidden());
    EXPECT_EQ(download->findChild<QLabel*>(u"text"_s)->contentsMargins().left(), 20);

    QObject* sender = nullptr;
    // The handler receives the menu itself as the sender.
    FMenu->SetOnDownloadClick([&](QObject* ASender) { sender = ASender; });
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(sender, FMenu);

    QTest::mouseClick(Find<TNavMenuButton>(u"btnCloseNewVersionBlock"_s), Qt::LeftButton);
    EXPECT_FALSE(block->isVisible());
}

TEST_F(NavMenuTest, NoticeOfTheUpdateCheckShowsAfterTheWaitFromTheFirstShow)
{
    SKIP_PAINTING_UNDER_THREAD_SANITIZER();
    store().control("POST", "update", QJsonObject {{"version", "99.0.0.0"}});
    TShopifyConfig::SetUpdateUrl(
        u"http://127.0.0.1:%1/update-check?product_code="_s.arg(store().port()));
    auto* block = Find<QWidget>(u"pnlButtons"_s);
    QElapsedTimer clock;
    clock.start();
    ShowMenu();

    // Waits on the main thread for up to 15 s; the check below requires at least 5000 ms between
    // the first show and the notice.
    ASSERT_TRUE(TMainThread::WaitFor([block] { return block->isVisible(); }, 15000));
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_EQ(block->height(), 97);
    EXPECT_TRUE(Find<QWidget>(u"lTabDots"_s)->isHidden());
    EXPECT_FALSE(Find<QTimer>(u"SlideTimer"_s)->isActive());
    EXPECT_TRUE(FLog->TakeLevel(2).contains(u"New version available: 99.0"_s));
}
