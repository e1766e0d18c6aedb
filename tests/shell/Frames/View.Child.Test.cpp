// TChildView, the base of the store screens, with TFrameProgress and
// TViewContent: the protocol lines of a screen, its layout, its view model
// and bars, its busy indicator and its screen views.

#include "../Statistics/TestProbeTracker.h"
#include "FrameTestSupport.h"
#include "QtPrinters.h"
#include "Qz.Data.DataSet.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.Services.h"
#include "Qz.SystemInfo.h"
#include "Shopify.Config.h"
#include "Shopify.GoogleAnalytics.h"
#include "TestHttpListener.h"
#include "TestLogRecorder.h"
#include "TestShots.h"
#include "View.Child.h"
#include "View.Content.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A list view model with nothing behind it: no cache, no store query; its
// pending changes and activations are the test's.
class TTestListViewModel : public TViewModelChild
{
public:
    bool Pending = false;
    int Activations = 0;

protected:
    std::unique_ptr<TFDMemTable> CreateViewData() const override
    {
        auto table = std::make_unique<TFDMemTable>();
        TQzDataSetHelper::HCreateField(*table, "id", TFieldType::WideString, 64);
        return table;
    }
    TClassOf<TModelCacheData> GetCacheDataClass() const override { return {}; }
    bool HasPendingChanges() const override { return Pending; }
    void DoActivateView() override { ++Activations; }
    void PopulateFromResponse(const QJsonObject& /*AData*/, TDataSet& /*ATarget*/) override { }
};

// A bar that counts its updates.
class TTestBar : public TFrameBase
{
    Q_OBJECT

public:
    using TFrameBase::TFrameBase;
    int Updates = 0;

protected:
    void DoUpdateView(const TModelArgs& /*AArgs*/) override { ++Updates; }
};

// A screen without view model, title or bars.
class TTestScreen : public TChildView
{
    Q_OBJECT

public:
    using TChildView::TChildView;

    QWidget* Header() const { return lHeader; }
    QLabel* Title() const { return LabelTitle; }
    QWidget* Client() const { return lClient; }
    QWidget* Changes() const { return lChanges; }
};

// A list screen: its view model, a title, a grid, a pagination bar below the
// grid and an apply bar.
class TTestListScreen : public TTestScreen
{
    Q_OBJECT

public:
    using TTestScreen::TTestScreen;

    TTestListViewModel& ViewModel() const
    {
        return dynamic_cast<TTestListViewModel&>(*GetViewModel());
    }
    TTestBar& Pagination() const { return static_cast<TTestBar&>(*PaginationView()); }

    QString GetTitle() const override { return u"Products"_s; }

protected:
    TViewModelChildClass GetViewModelClass() const override
    {
        return TViewModelChildClass::Of<TTestListViewModel>();
    }
    void InitControls() override
    {
        TTestScreen::InitControls();
        EXPECT_NE(GetViewModel(), nullptr) << "the view model is there for InitControls";
        auto* grid = new QTableWidget(8, 4, lClient);
        grid->setHorizontalHeaderLabels({u"Title"_s, u"Status"_s, u"Vendor"_s, u"Type"_s});
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->setItem(row, 0, new QTableWidgetItem(u"Product %1"_s.arg(row + 1)));
        lClient->layout()->addWidget(grid);
    }
    TFrameBase* CreatePaginationView() override
    {
        auto* bar = TViewFactory::Create<TTestBar>(lClient);
        bar->setFixedHeight(44);
        lClient->layout()->addWidget(bar);
        bar->Show();
        return bar;
    }
    TFrameBase* CreateApplyChangesView() override
    {
        auto* bar = TViewFactory::Create<TTestBar>(lChanges);
        bar->setGeometry(0, 0, 400, CChangesHeight);
        return bar;
    }
};

class TTestContent : public TViewContent
{
    Q_OBJECT

public:
    using TViewContent::TViewContent;
};

class ChildViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TTestLogRecorder::Shared()->Take();
        TGoogleAnalyticsConfig::SetCollectURL(FListener.url());
        TShopifyConfig::SetTrackingId(u"UA-12345678-01"_s);
        TQzServices::Add(IQzSystemInfo::IID(), TQzSystemInfo::CreatePlatformSystemInfo());
        RegisterGoogleAnalyticTracker<TProbeTracker>();
        FWindow.resize(1200, 700);
    }

    void TearDown() override
    {
        FinalizeGoogleAnalyticTracker();
        RegisterGoogleAnalyticTracker(nullptr);
        TQzServices::Remove(IQzSystemInfo::IID());
        TShopifyConfig::Reset();
        TGoogleAnalyticsConfig::Reset();
    }

    // The screens named in the hits sent so far, when there are AExpected of
    // them. A marker hit goes last, and the sender keeps the order: the hit
    // after AExpected others is the marker unless more were sent.
    QStringList ScreenViews(int AExpected)
    {
        static_cast<TProbeTracker&>(GoogleAnalyticTracker()).PostMarker();
        EXPECT_TRUE(FListener.waitForRequests(AExpected + 1));
        QStringList screens;
        for (const TestHttpListener::Request& request : FListener.requests()) {
            const QString body = QString::fromUtf8(request.body);
            if (body.endsWith(u"&marker"))
                break;
            screens.append(body.contains(u"t=screenview") ? body.section(u"&cd="_s, 1) : body);
        }
        return screens;
    }

    template <class T> T* MakeScreen()
    {
        auto* screen = TViewFactory::Create<T>(&FWindow);
        screen->setGeometry(FWindow.rect());
        return screen;
    }

    TestHttpListener FListener;
    QWidget FWindow;
};

} // namespace

TEST_F(ChildViewTest, ScreenLogsExactlyTheProtocolUnderItsOwnName)
{
    TViewFactory::Register<TTestScreen>();
    ASSERT_FALSE(TChildView::GetChildViewClass(u"TTestScreen"_s).IsEmpty());
    TViewFactory::Register<TTestBar>();
    EXPECT_TRUE(TChildView::GetChildViewClass(u"TTestBar"_s).IsEmpty());
    EXPECT_TRUE(TChildView::GetChildViewClass(u"TNoSuchScreen"_s).IsEmpty());

    TFrameBase* screen = TChildView::GetChildViewClass(u"TTestScreen"_s).Create(&FWindow);
    ASSERT_NE(screen, nullptr);
    screen->Show();
    screen->Hide();
    delete screen;

    QStringList lines;
    for (const auto& [level, message] : TTestLogRecorder::Shared()->Take()) {
        EXPECT_FALSE(message.contains(u"\"TFrameBase\""_s)) << message.toStdString();
        EXPECT_FALSE(message.contains(u"\"TChildView\""_s)) << message.toStdString();
        if (message.startsWith(u"\"TTestScreen\" "_s))
            lines.append(message.mid(14));
    }
    EXPECT_EQ(
        lines,
        QStringList({u"Create"_s, u"Create complete"_s, u"AfterConstruction"_s,
                     u"AfterConstruction complete"_s, u"DoShow"_s, u"DoShow complete"_s,
                     u"DoHide"_s, u"DoHide complete"_s, u"Destroy"_s, u"Destroy complete"_s}));
}

TEST_F(ChildViewTest, ScreenWithoutViewModelOnlySendsItsScreenView)
{
    auto* screen = MakeScreen<TTestScreen>();
    EXPECT_EQ(screen->GetViewModel(), nullptr);
    EXPECT_EQ(screen->ViewModelIntf(), nullptr);
    EXPECT_EQ(screen->CastViewModelAs<IViewModelChild>(), nullptr);
    EXPECT_EQ(screen->PaginationView(), nullptr);

    // The title of the form stays when the screen has none.
    EXPECT_EQ(screen->Title()->text(), u"Child Title"_s);
    EXPECT_FALSE(screen->Title()->isHidden());

    screen->Show();
    // Without bars, 7 and 8 change nothing; 4 and 5 still cover the screen.
    screen->OnViewModelMessaging(7, nullptr);
    screen->OnViewModelMessaging(8, nullptr);
    EXPECT_TRUE(screen->Changes()->isHidden());
    screen->OnViewModelMessaging(4, nullptr);
    auto* progress = screen->findChild<TFrameProgress*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isHidden());
    screen->OnViewModelMessaging(5, nullptr);
    EXPECT_TRUE(progress->isHidden());

    EXPECT_EQ(ScreenViews(1), QStringList({u"TTestScreen"_s}));
}

TEST_F(ChildViewTest, LayoutKeepsTheMarginsAndTheTitle)
{
    SKIP_PAINTING_UNDER_THREAD_SANITIZER();
    const TestApplicationSheet sheet;
    auto* screen = MakeScreen<TTestListScreen>();
    screen->Show();
    FWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));

    EXPECT_EQ(screen->Title()->text(), u"Products"_s);
    EXPECT_FALSE(screen->Title()->isHidden());
    EXPECT_EQ(screen->Title()->font().pixelSize(), 22);
    EXPECT_FALSE(screen->Title()->wordWrap());
    EXPECT_EQ(screen->Header()->geometry(), QRect(16, 16, 1200 - 32, 32));
    EXPECT_EQ(screen->Client()->geometry(), QRect(16, 64, 1200 - 32, 700 - 64));
    // The apply bar's strip is anchored to the bottom, there only with the bar.
    EXPECT_EQ(screen->Changes()->geometry(), QRect(16, 700 - 48, 1200 - 32, 48));
    EXPECT_TRUE(screen->Changes()->isHidden());

    // The progress frame covers the whole screen, its indicator in the middle.
    screen->OnViewModelMessaging(4, nullptr);
    auto* progress = screen->findChild<TFrameProgress*>();
    EXPECT_EQ(progress->geometry(), screen->rect());
    auto* indicator = progress->findChild<TAniIndicator*>(u"AniIndicator"_s);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->size(), QSize(64, 64));
    EXPECT_EQ(indicator->geometry().center(), progress->rect().center());
    EXPECT_EQ(indicator->StyleLookup(), u"ani.indicator.logo"_s);
    const QImage shot = TestShots::Write(FWindow, u"child_view_progress"_s);
    // The arc spins: at any moment it covers at least two of the four points
    // at 12, 3, 6 and 9 o'clock, in the style's colour.
    const QPoint centre = indicator->mapTo(&FWindow, indicator->rect().center());
    int painted = 0;
    for (const QPoint offset : {QPoint(0, -29), QPoint(29, 0), QPoint(0, 29), QPoint(-29, 0)})
        painted += TestShots::ColorAt(shot, centre + offset) == 0xFF2F80EDU ? 1 : 0;
    EXPECT_GE(painted, 2);

    screen->OnViewModelMessaging(5, nullptr);
    EXPECT_TRUE(progress->isHidden());
    TestShots::Write(FWindow, u"child_view"_s);

    // The progress frame follows the screen's size.
    screen->resize(900, 600);
    EXPECT_EQ(progress->geometry(), QRect(0, 0, 900, 600));
    EXPECT_EQ(screen->Changes()->geometry(), QRect(16, 600 - 48, 900 - 32, 48));
}

TEST_F(ChildViewTest, ViewModelDrivesTheBarsAndGoesFirst)
{
    auto* screen = MakeScreen<TTestListScreen>();
    TTestListViewModel& viewModel = screen->ViewModel();
    EXPECT_EQ(screen->CastViewModelAs<IViewModelChild>(), &viewModel);
    EXPECT_EQ(screen->ViewModelIntf(), &viewModel);
    auto* applyBar = screen->ApplyChangesView();
    ASSERT_NE(applyBar, nullptr);
    EXPECT_TRUE(applyBar->isHidden());

    screen->Show();
    EXPECT_EQ(viewModel.Activations, 1);
    screen->Hide();
    screen->Show();
    EXPECT_EQ(viewModel.Activations, 2);

    // The view model's own messages: updates reach the pagination bar.
    viewModel.SendMessage(6, std::make_unique<TValueMessage<bool>>(true));
    viewModel.SendMessage(6);
    EXPECT_EQ(screen->Pagination().Updates, 2);

    // The apply bar is there exactly while there are changes.
    viewModel.Pending = true;
    viewModel.SendMessage(7);
    EXPECT_FALSE(applyBar->isHidden());
    EXPECT_FALSE(screen->Changes()->isHidden());
    viewModel.SendMessage(7);
    EXPECT_FALSE(applyBar->isHidden());
    viewModel.Pending = false;
    viewModel.SendMessage(8);
    EXPECT_TRUE(applyBar->isHidden());
    EXPECT_TRUE(screen->Changes()->isHidden());
    viewModel.SendMessage(8);
    EXPECT_TRUE(applyBar->isHidden());

    const QPointer<TFrameBase> pagination = screen->PaginationView();
    delete screen;
    EXPECT_TRUE(pagination.isNull());
    EXPECT_EQ(ScreenViews(2), QStringList({u"TTestListScreen"_s, u"TTestListScreen"_s}));
}

TEST_F(ChildViewTest, ContentViewKeepsItsEdgesAndSendsItsScreenView)
{
    auto* view = MakeScreen<TTestContent>();
    auto* client = view->findChild<QWidget*>(u"lClient"_s);
    view->Show();
    FWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    EXPECT_EQ(client->geometry(), QRect(1, 0, 1200 - 2, 700 - 1));
    view->Hide();
    view->Show();
    EXPECT_EQ(ScreenViews(2), QStringList({u"TTestContent"_s, u"TTestContent"_s}));
}

#include "View.Child.Test.moc"
