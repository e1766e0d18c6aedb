// The pagination bar: what each state of a pagination shows, that updates
// never move the list and choices do, and the bar over the products list
// view model and the fake store.

#include "../Common/ScreensTestSupport.h"
#include "../Filters/ProductsListTestSupport.h"
#include "Frame.Factory.h"
#include "Frame.Pagination.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.Messaging.h"
#include "Shopify.Pagination.h"
#include "TestShots.h"
#include "TestWaits.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A window with the strip a list screen gives its pagination bar below a
// grid: hidden until the bar shows it.
class PaginationTest : public ScreensTest
{
protected:
    PaginationTest()
    {
        // White, as the grid's panel the strip sits in.
        Window.setObjectName(u"Window"_s);
        // Both object names are set so that this one sheet paints the window and the strip, and a
        // plain QWidget paints a style-sheet background only with the WA_StyledBackground
        // attribute set below.
        Window.setStyleSheet(u"#Window, #lPagination { background: #FFFFFF; }"_s);
        Window.resize(1200, 300);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        Strip = new QWidget(&Window);
        Strip->setObjectName(u"lPagination"_s);
        Strip->setAttribute(Qt::WA_StyledBackground);
        auto* stripLayout = new QVBoxLayout(Strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        // The bar is made through the view factory inside the strip's own layout, so the tests
        // check the strip's hidden state, which the bar's update sets, and not only the bar's.
        Bar = TViewFactory::Create<TFramePagination>(Strip);
        stripLayout->addWidget(Bar);
        // Hidden before the window is first shown, so a strip that is visible in a test was shown
        // by UpdateView.
        Strip->hide();
        layout->addWidget(Strip);
        Window.show();
        // Waits until the window is on screen so that sizes, shots and mouse clicks work on
        // laid-out widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }

    // Looks under the bar for a child of type T with the object name AName; a missing control is
    // reported with its name and nullptr is returned.
    template <class T> T* Control(const QString& AName) const
    {
        T* control = Bar->findChild<T*>(AName);
        EXPECT_NE(control, nullptr) << qPrintable(AName);
        return control;
    }

    // The pagination's page changes are counted.
    void Watch(TPaginations& APagination)
    {
        // The callback is set before the bar gets the pagination, so every page change the bar
        // causes from then on is counted.
        APagination.SetOnChangePage([this] { ++PageChanges; });
        // The bar keeps only the address: the pagination must stay alive while the bar can still
        // update or react to a choice.
        Bar->SetPaginations(&APagination);
    }

    QWidget Window;
    QWidget* Strip;
    TFramePagination* Bar;
    // Never reset, so it counts over a whole test, across all the cases of a loop.
    int PageChanges = 0;
};

TEST_F(PaginationTest, ShowsThePagesThePaginationKnows)
{
    // Shown is whether the strip shows, Pages the page combo's item texts, Prev and Next whether
    // those buttons are enabled, and Index the combo's current index.
    struct TCase
    {
        const char* Name;
        std::function<void(TPaginations&)> Setup;
        bool Shown;
        QStringList Pages;
        bool Prev;
        bool Next;
        int Index;
    };
    const TCase cases[] = {
        {"nothing known", [](TPaginations&) {}, false, {}, false, false, 0},
        {"one page without a next",
         [](TPaginations& APages) {
             // As the case names show, a page known without a next offers nothing to move to, so
             // the strip stays hidden.
             APages.AddNextPage({false, false, u"c1"_s});
         },
         false,
         {},
         false,
         false,
         0},
        {"a first page of 50 with a next",
         [](TPaginations& APages) {
             // A first page with a next gives the choices 1 and 2: the known page and the one
             // after it.
             APages.AddNextPage({true, false, u"c1"_s});
         },
         true,
         {u"1"_s, u"2"_s},
         false,
         true,
         0},
        {"cached rows for three pages",
         [](TPaginations& APages) { APages.SetItemsCount(120); },
         true,
         {u"1"_s, u"2"_s, u"3"_s},
         false,
         true,
         0},
        {"on the last of three",
         [](TPaginations& APages) {
             // 120 rows at 50 a page give three pages: two full ones and a third holding 20.
             APages.SetItemsCount(120);
             // The index is zero-based: 2 is the page shown as "3", so Next is disabled and Prev
             // is enabled.
             APages.SetPageIndex(2);
         },
         true,
         {u"1"_s, u"2"_s, u"3"_s},
         true,
         false,
         2},
        {"on a second page that has a next",
         [](TPaginations& APages) {
             // Known pages grow with each page added. The first one with a next gives two pages;
             // moving to index 1 and adding a second one with a next gives three.
             APages.AddNextPage({true, false, u"c1"_s});
             APages.SetPageIndex(1);
             APages.AddNextPage({true, true, u"c2"_s});
         },
         true,
         {u"1"_s, u"2"_s, u"3"_s},
         true,
         true,
         1},
    };
    // Each case gets a fresh pagination, and Watch rebinds the bar to it.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TPaginations pagination;
        test.Setup(pagination);
        Watch(pagination);
        Bar->UpdateView();
        EXPECT_EQ(Strip->isHidden(), !test.Shown);
        // Putting the pagination's index into the combo while filling it must not count as a
        // choice.
        EXPECT_EQ(PageChanges, 0) << "an update moves no page";
        // The controls of a hidden strip are left unchecked.
        if (!test.Shown)
            continue;
        EXPECT_FALSE(Bar->isHidden());
        EXPECT_EQ(ComboItems(*Control<TQzComboBox>(u"cbPages"_s)), test.Pages);
        EXPECT_EQ(Control<TQzComboBox>(u"cbPages"_s)->currentIndex(), test.Index);
        EXPECT_EQ(Control<QPushButton>(u"btnPagePrev"_s)->isEnabled(), test.Prev);
        EXPECT_EQ(Control<QPushButton>(u"btnPageNext"_s)->isEnabled(), test.Next);
    }

    // Without a pagination the strip hides.
    Bar->SetPaginations(nullptr);
    Bar->UpdateView();
    EXPECT_TRUE(Strip->isHidden());
}

// A marker is put in the first item's data. It survives an update that keeps two pages, and it is
// lost when 150 rows at 50 a page make three pages and the combo is filled again.
TEST_F(PaginationTest, PageListIsRefilledOnlyForAnotherNumberOfPages)
{
    TPaginations pagination;
    pagination.AddNextPage({true, false, u"c1"_s});
    Watch(pagination);
    Bar->UpdateView();
    auto* pages = Control<TQzComboBox>(u"cbPages"_s);
    pages->setItemData(0, u"kept"_s);

    Bar->UpdateView();
    EXPECT_EQ(pages->itemData(0).toString(), u"kept"_s);

    pagination.SetItemsCount(150);
    Bar->UpdateView();
    EXPECT_EQ(ComboItems(*pages), QStringList({u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_FALSE(pages->itemData(0).isValid());
    EXPECT_EQ(PageChanges, 0);
}

// 150 rows give three pages. Setting the combo's index from code counts as a choice, and each of
// Next and Prev moves one page, so the count ends at 3.
TEST_F(PaginationTest, ChoicesMoveTheListOnePageEach)
{
    TPaginations pagination;
    pagination.SetItemsCount(150);
    Watch(pagination);
    Bar->UpdateView();

    Control<TQzComboBox>(u"cbPages"_s)->setCurrentIndex(1);
    EXPECT_EQ(PageChanges, 1);
    EXPECT_EQ(pagination.GetPageIndex(), 1);
    Bar->UpdateView();
    // An update that sets the current index it already has is not a change.
    EXPECT_EQ(PageChanges, 1);

    QTest::mouseClick(Control<QPushButton>(u"btnPageNext"_s), Qt::LeftButton);
    EXPECT_EQ(pagination.GetPageIndex(), 2);
    QTest::mouseClick(Control<QPushButton>(u"btnPagePrev"_s), Qt::LeftButton);
    EXPECT_EQ(pagination.GetPageIndex(), 1);
    EXPECT_EQ(PageChanges, 3);
}

// The bar over the products list, following its view model's messages as
// the screen's bar does.
class PaginationProductsTest : public PaginationTest
{
protected:
    // The bar is bound to the view model's own pagination, and the bar's message handler is
    // subscribed, so refreshes and count changes reach the bar.
    void SetUp() override
    {
        List.Make();
        Bar->SetPaginations(&List.ViewModel().GetPagination());
        List.ViewModel().Subscribe(Follower());
    }

    // TearDown passes a newly built listener with the same object and method as the one SetUp
    // subscribed.
    void TearDown() override { List.ViewModel().UnSubscribe(Follower()); }

    TQzMessageListenerEvent Follower() const
    {
        return TQzMessageListenerEvent(Bar, &TFrameBase::OnViewModelMessaging);
    }

    // Members of the derived fixture are destroyed before the base's Window, so the list goes
    // before the bar.
    TestProductsList List;
};

TEST_F(PaginationProductsTest, FirstPageOfFiftyOffersTheNextAndChoosingItPagesOnce)
{
    // Refresh loads the fake store's first page; RefreshedBy runs the step and reports whether the
    // refresh ended.
    ASSERT_TRUE(List.RefreshedBy([this] { List.ViewModel().Refresh(); }));
    EXPECT_EQ(List.ViewModel().GetViewData().RecordCount(), 50);
    auto* pages = Control<TQzComboBox>(u"cbPages"_s);
    EXPECT_FALSE(Strip->isHidden());
    EXPECT_EQ(ComboItems(*pages), QStringList({u"1"_s, u"2"_s}));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_FALSE(Control<QPushButton>(u"btnPagePrev"_s)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(u"btnPageNext"_s)->isEnabled());
    const QImage shot = TestShots::Write(*Strip, u"pagination"_s);
    // The 28 by 28 square at the Next button's top-left, in the strip's coordinates, the same
    // coordinates as the shot of the strip.
    const QRect next(Control<QPushButton>(u"btnPageNext"_s)->mapTo(Strip, QPoint(0, 0)),
                     QSize(28, 28));
    EXPECT_GT(CountColor(shot, next, TFramePagination::CGlyphColor), 0) << "the arrow";

    // The count of page queries sent so far; choosing page 2 must add exactly one.
    const qsizetype queriesBefore = TestProductsList::PageQueries().size();
    ASSERT_TRUE(List.RefreshedBy([pages] { pages->setCurrentIndex(1); }));
    EXPECT_EQ(TestProductsList::PageQueries().size(), queriesBefore + 1);
    EXPECT_EQ(List.ViewModel().GetPagination().GetPageIndex(), 1);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(Control<QPushButton>(u"btnPagePrev"_s)->isEnabled());
    TestShots::Write(*Strip, u"pagination_second_page"_s);

    // An update shows the page; it asks for none.
    Bar->UpdateView();
    // Lets any background work the update might have started end before the queries are counted
    // again.
    EXPECT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(TestProductsList::PageQueries().size(), queriesBefore + 1);
    EXPECT_EQ(List.ViewModel().GetPagination().GetPageIndex(), 1);
}

// The first page of a new store comes from the store; the cache task then
// writes the store's products and counts them: the bar offers the cached
// pages as soon as the count reaches the list, without a refresh.
TEST_F(PaginationProductsTest, CountedCachePagesAreOfferedWithoutARefresh)
{
    ASSERT_TRUE(List.RefreshedBy([this] { List.ViewModel().Refresh(); }));
    auto* pages = Control<TQzComboBox>(u"cbPages"_s);
    ASSERT_EQ(ComboItems(*pages), QStringList({u"1"_s, u"2"_s}));
    const qsizetype queriesBefore = TestProductsList::PageQueries().size();

    // Sent from another thread and joined, so the count has to reach the list through the message
    // manager and not from the main thread itself.
    std::thread([] {
        TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(250));
    }).join();
    TPaginations& pagination = List.ViewModel().GetPagination();
    // 250 products at 50 a page make five pages; this waits at most CTestSettleMs for the count to
    // arrive.
    ASSERT_TRUE(TMainThread::WaitFor([&pagination] { return pagination.GetPageCount() == 5; },
                                     CTestSettleMs));
    EXPECT_EQ(ComboItems(*pages), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(pages->currentIndex(), 0);
    // The new choices come from the count alone: no page query was sent.
    EXPECT_EQ(TestProductsList::PageQueries().size(), queriesBefore);
}

} // namespace
