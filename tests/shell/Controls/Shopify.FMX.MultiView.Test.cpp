#include "QtPrinters.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Kit.h"
#include "Shopify.FMX.Classes.h"
#include "TestApplicationSheet.h"
#include "TestPainting.h"
#include "TestShots.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Slides take 0.2 s; a loaded machine gets far longer.
constexpr int CSlideTimeoutMs = 5000;

// A screen with its content (a button at the right edge, under where the
// drawer comes in) and a filter drawer 350 wide as the list screens make it.
class MultiViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here slides the drawer and paints its shadow.
        SKIP_PAINTING_UNDER_THREAD_SANITIZER();
        registerKitClasses();
        registerShellControls();
        Screen.resize(800, 500);
        auto* layout = new QVBoxLayout(&Screen);
        layout->setContentsMargins(0, 0, 0, 0);
        Content = new QWidget(&Screen);
        layout->addWidget(Content);
        Below = new QPushButton(u"Refresh"_s, Content);
        Below->setGeometry(680, 200, 100, 32);
        FilterButton = new QPushButton(u"Filter"_s, Content);
        FilterButton->setGeometry(560, 16, 70, 32);
        Aside = new QPushButton(u"Apply"_s, Content);
        Aside->setGeometry(200, 280, 100, 32);

        Drawer = new TQzMultiView(&Screen);
        Drawer->SetPlacement(TPanelPlacement::Right);
        Drawer->SetDrawerWidth(350);
        Drawer->SetShadowColor(QColor::fromRgba(0xFF23384A));
        Drawer->SetShadowOpacity(0.24);
        Drawer->SetMasterButton(FilterButton);
        TControlHelper::HSetStyleLookup(Drawer, u"multi.view.filter"_s);
        Screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Screen));
    }

    // Until ASpy has ACount signals; false when they do not come in time.
    static bool WaitFor(const QSignalSpy& ASpy, int ACount = 1)
    {
        return QTest::qWaitFor([&] { return ASpy.size() >= ACount; }, CSlideTimeoutMs);
    }

    // A left click at APoint of the screen, found there as the window
    // system would find it.
    void ClickAt(QPoint APoint)
    {
        QTest::mouseClick(Screen.windowHandle(), Qt::LeftButton, {}, APoint);
    }

    QWidget Screen;
    QWidget* Content = nullptr;
    QPushButton* Below = nullptr;
    QPushButton* FilterButton = nullptr;
    QPushButton* Aside = nullptr;
    TQzMultiView* Drawer = nullptr;
};

} // namespace

TEST_F(MultiViewTest, OverlapDrawerSlidesInOverTheContent)
{
    const TestApplicationSheet sheet;
    EXPECT_TRUE(Drawer->isHidden());
    EXPECT_FALSE(Drawer->IsShowed());
    EXPECT_EQ(Drawer->Mode(), TSlidingMode::OverlapDetailView);
    EXPECT_NE(qobject_cast<TQzMultiViewDrawerOverlapPresentation*>(Drawer->Presentation()),
              nullptr);
    EXPECT_EQ(Drawer->x(), 800);

    // A panel in the drawer fills it.
    auto* panel = new QWidget(Drawer);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(u"Filters"_s, panel);
    QFont font = title->font();
    font.setPixelSize(20);
    title->setFont(font);
    panelLayout->addWidget(title);
    auto* filter = new QLineEdit(panel);
    filter->setPlaceholderText(u"Filter"_s);
    panelLayout->addWidget(filter);
    panelLayout->addStretch();
    Drawer->layout()->addWidget(panel);

    QSignalSpy shown(Drawer, &TQzMultiView::shown);
    QSignalSpy hidden(Drawer, &TQzMultiView::hidden);
    Drawer->ShowMaster();
    EXPECT_TRUE(Drawer->IsShowed());
    EXPECT_FALSE(Drawer->isHidden());
    ASSERT_TRUE(WaitFor(shown));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(Drawer->geometry(), QRect(800 - 350, 0, 350, 500));
    EXPECT_EQ(panel->geometry(), Drawer->rect());
    // The content stays where it is, under the shadow.
    EXPECT_EQ(Content->geometry(), QRect(0, 0, 800, 500));

    const QImage shot = TestShots::Write(Screen, u"multiview_open"_s);
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(600, 400)), 0xFFFFFFFFU);
    // The content under the shadow: FF23384A at 24 % over the window.
    const quint32 shaded = TestShots::ColorAt(shot, QPoint(100, 400));
    const QColor window = Screen.palette().window().color();
    EXPECT_NEAR(qRed(shaded), window.red() * 0.76 + 0x23 * 0.24, 2);
    EXPECT_NEAR(qBlue(shaded), window.blue() * 0.76 + 0x4A * 0.24, 2);

    // A click on the shadow closes the drawer.
    ClickAt(QPoint(100, 400));
    EXPECT_FALSE(Drawer->IsShowed());
    ASSERT_TRUE(WaitFor(hidden));
    EXPECT_TRUE(Drawer->isHidden());
    EXPECT_TRUE(Drawer->Presentation()->Shadow()->isHidden());
    EXPECT_EQ(Drawer->x(), 800);
}

TEST_F(MultiViewTest, ClicksReachTheWidgetBelowOnceItCloses)
{
    QSignalSpy shown(Drawer, &TQzMultiView::shown);
    QSignalSpy hidden(Drawer, &TQzMultiView::hidden);
    QSignalSpy belowClicked(Below, &QPushButton::clicked);
    QSignalSpy asideClicked(Aside, &QPushButton::clicked);
    // The master button opens the drawer, which then covers the button
    // below it and shades the one aside.
    ClickAt(FilterButton->geometry().center());
    ASSERT_TRUE(WaitFor(shown));
    ClickAt(Below->geometry().center());
    EXPECT_EQ(belowClicked.size(), 0);
    EXPECT_TRUE(Drawer->IsShowed());

    // Sliding out: the shadow lets clicks through at once, the drawer's
    // place once it is out.
    Drawer->HideMaster();
    ClickAt(Aside->geometry().center());
    EXPECT_EQ(asideClicked.size(), 1);
    ASSERT_TRUE(WaitFor(hidden));
    EXPECT_EQ(hidden.size(), 1);
    ClickAt(Below->geometry().center());
    EXPECT_EQ(belowClicked.size(), 1);

    // Opened and turned back by its master button half way: it never came
    // all the way in.
    ClickAt(FilterButton->geometry().center());
    EXPECT_TRUE(Drawer->IsShowed());
    FilterButton->click();
    EXPECT_FALSE(Drawer->IsShowed());
    ASSERT_TRUE(WaitFor(hidden, 2));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(Drawer->isHidden());
}

TEST_F(MultiViewTest, DrawerFollowsItsParent)
{
    SKIP_PAINTING_UNDER_THREAD_SANITIZER();
    QSignalSpy shown(Drawer, &TQzMultiView::shown);
    Drawer->ShowMaster();
    ASSERT_TRUE(WaitFor(shown));
    Screen.resize(1000, 600);
    EXPECT_EQ(Drawer->geometry(), QRect(1000 - 350, 0, 350, 600));
    EXPECT_EQ(Drawer->Presentation()->Shadow()->geometry(), QRect(0, 0, 1000, 600));

    Drawer->SetPlacement(TPanelPlacement::Left);
    EXPECT_EQ(Drawer->geometry(), QRect(0, 0, 350, 600));
    Drawer->SetDrawerWidth(300);
    EXPECT_EQ(Drawer->geometry(), QRect(0, 0, 300, 600));

    // Showing or hiding twice changes nothing.
    Drawer->ShowMaster();
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(MultiViewTest, PushingDrawerMovesTheDetailViewInEverySize)
{
    Drawer->SetTargetControl(Content);
    Drawer->SetMode(TSlidingMode::PushingDetailView);
    EXPECT_NE(qobject_cast<TMultiViewDrawerPushingPresentation*>(Drawer->Presentation()), nullptr);
    QSignalSpy shown(Drawer, &TQzMultiView::shown);
    QSignalSpy hidden(Drawer, &TQzMultiView::hidden);
    int shownCount = 0;
    int hiddenCount = 0;
    for (const QSize size : {QSize(400, 300), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        Screen.resize(size);
        Drawer->ShowMaster();
        ASSERT_TRUE(WaitFor(shown, ++shownCount));
        EXPECT_NE(qobject_cast<TMultiViewDrawerPushingPresentation*>(Drawer->Presentation()),
                  nullptr);
        EXPECT_EQ(Drawer->geometry(), QRect(size.width() - 350, 0, 350, size.height()));
        EXPECT_EQ(Content->geometry(), QRect(-350, 0, size.width(), size.height()));

        // The layout places the content again: it stays pushed aside.
        Screen.resize(size + QSize(100, 0));
        EXPECT_EQ(Content->geometry(), QRect(-350, 0, size.width() + 100, size.height()));

        Drawer->HideMaster();
        ASSERT_TRUE(WaitFor(hidden, ++hiddenCount));
        EXPECT_EQ(Content->pos(), QPoint(0, 0));
    }

    // Back to overlap: the content is no longer pushed.
    Drawer->ShowMaster();
    Drawer->SetMode(TSlidingMode::OverlapDetailView);
    ASSERT_TRUE(WaitFor(shown, ++shownCount));
    EXPECT_EQ(Content->pos(), QPoint(0, 0));
    EXPECT_FALSE(Drawer->Presentation()->Shadow()->isHidden());
}

TEST_F(MultiViewTest, MadeByNameAndFreedBeforeItsParent)
{
    QWidget parent;
    auto* made = qobject_cast<TQzMultiView*>(TKitClassRegistry::Create(u"TQzMultiView"_s, &parent));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), &parent);
    EXPECT_EQ(made->StyleLookup(), u"qzmultiviewstyle"_s);
    QPointer<QWidget> shadow = made->Presentation()->Shadow();
    ASSERT_FALSE(shadow.isNull());
    made->SetTargetControl(Content);
    made->SetMode(TSlidingMode::PushingDetailView);
    delete made;
    EXPECT_TRUE(shadow.isNull());

    // Moved to another parent: the shadow goes along.
    Drawer->setParent(&parent);
    EXPECT_EQ(Drawer->Presentation()->Shadow()->parentWidget(), &parent);
}
