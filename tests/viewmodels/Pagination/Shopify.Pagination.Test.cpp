/*
 * Checks TPaginations through its public calls only: how the item count and the stored page
 * records make the page count, how the page index moves and when it fires the change event, which
 * cursor a page starts after, and how the flags come out of the records and the count.
 * TCountedPaginations wraps one instance and counts the events its change callback raises, so a
 * test can tell a silent call from an announcing one. The table-driven tests build a fresh
 * instance per case under SCOPED_TRACE, so cases share no state.
 */
#include "Shopify.Pagination.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pagination whose page changes are counted.
struct TCountedPaginations
{
    TPaginations Pages;
    int Changes = 0;

    TCountedPaginations()
    {
        // The lambda holds this, so the counter it bumps is this object's Changes.
        Pages.SetOnChangePage([this] { ++Changes; });
    }
};

} // namespace

// Setting the item count never fires the change event, and the records it adds carry no cursor; a
// count only ever grows the records.
TEST(PaginationTest, TheItemCountAddsARecordPerStartedPageOfFifty)
{
    struct Case
    {
        const char* name;
        std::vector<int> counts; // set one after the other
        int pageCount;
    };
    const Case cases[] = {
        {"nothing yet", {}, 0},
        {"50", {50}, 1},
        {"51", {51}, 2},
        {"100", {100}, 2},
        {"the same count again", {51, 51}, 2},
        {"zero and negative counts are ignored", {120, 0, -5}, 3},
        {"a smaller count removes nothing", {120, 10}, 3},
        {"a larger count adds", {50, 251}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCountedPaginations pagination;
        for (int count : c.counts)
            pagination.Pages.SetItemsCount(count);
        // The page count is the largest ceil(count / 50) set so far: 51 gives 2, 120 then 10 keeps
        // 3, and 50 then 251 gives 6, while 0 and -5 change nothing.
        EXPECT_EQ(pagination.Pages.GetPageCount(), c.pageCount);
        EXPECT_EQ(pagination.Changes, 0);
        // Records made from the item count alone hold empty cursors, since no page of them was
        // fetched.
        for (int index = 0; index < c.pageCount; ++index)
            EXPECT_TRUE(pagination.Pages.GetPageCursor(index).isEmpty());
    }
}

// PrevPage at index 0 stays silent, NextPage always advances and fires, and SetPageIndex fires
// only when the index differs, clamping negatives to 0 (from 2, -3 gives 0 and one event).
TEST(PaginationTest, ThePageIndexStaysAtZeroOrAboveAndAnnouncesOnlyChanges)
{
    TCountedPaginations pagination;
    TPaginations& pages = pagination.Pages;

    pages.PrevPage();
    EXPECT_EQ(pages.GetPageIndex(), 0);
    EXPECT_EQ(pagination.Changes, 0) << "no page before the first";

    pages.NextPage();
    pages.NextPage();
    EXPECT_EQ(pages.GetPageIndex(), 2);
    EXPECT_EQ(pagination.Changes, 2) << "NextPage does not ask whether a page follows";

    pages.SetPageIndex(2);
    EXPECT_EQ(pagination.Changes, 2);
    pages.SetPageIndex(-3);
    EXPECT_EQ(pages.GetPageIndex(), 0);
    EXPECT_EQ(pagination.Changes, 3);

    pages.SetPageIndex(4);
    pages.AddNextPage({true, true, QStringLiteral("c4")});
    // Changes is zeroed here so the check after Reset counts only what Reset itself fires.
    pagination.Changes = 0;
    pages.Reset();
    EXPECT_EQ(pages.GetPageIndex(), 0);
    EXPECT_EQ(pages.GetPageCount(), 0);
    EXPECT_EQ(pagination.Changes, 0) << "Reset is silent";

    // NextPage still moves the index when no change callback was set.
    TPaginations silent; // no event set
    silent.NextPage();
    EXPECT_EQ(silent.GetPageIndex(), 1);
}

// A record added at the current index replaces the one there, so two adds on page 0 leave one
// record. GetPageAfterCursor gives the cursor of the record before the current index: empty on
// page 0, c0 on page 1, and empty on page 5, where page 4 has no record.
TEST(PaginationTest, EachPageStartsAfterTheCursorOfThePageBefore)
{
    TCountedPaginations pagination;
    TPaginations& pages = pagination.Pages;
    pages.AddNextPage({true, false, QStringLiteral("stale")});
    pages.AddNextPage({true, false, QStringLiteral("c0")}); // replaces
    EXPECT_EQ(pages.GetPageCount(), 1);
    EXPECT_TRUE(pages.GetPageAfterCursor().isEmpty()) << "page 0 starts at the beginning";

    pages.NextPage();
    EXPECT_EQ(pages.GetPageAfterCursor(), QStringLiteral("c0"));
    pages.AddNextPage({false, true, QStringLiteral("c1")});
    EXPECT_EQ(pages.GetPageCursor(1), QStringLiteral("c1"));
    // Asking past the stored records gives an empty cursor.
    EXPECT_TRUE(pages.GetPageCursor(7).isEmpty());

    pages.SetPageIndex(5); // a page never fetched: no cursor before it
    EXPECT_TRUE(pages.GetPageAfterCursor().isEmpty());
}

// 120 items give 3 records, and the record stored at index 3 makes 4. Away from page 0 ResetPages
// keeps every record; on page 0 it rebuilds ceil(120 / 50) = 3 blank records, dropping c3 and the
// cursor of page 0.
TEST(PaginationTest, ResetPagesRebuildsFromTheItemCountOnlyOnTheFirstPage)
{
    TPaginations pages;
    pages.SetItemsCount(120);
    pages.AddNextPage({true, false, QStringLiteral("c0")});
    pages.SetPageIndex(3);
    pages.AddNextPage({false, true, QStringLiteral("c3")});
    ASSERT_EQ(pages.GetPageCount(), 4);

    pages.ResetPages();
    EXPECT_EQ(pages.GetPageCount(), 4) << "on page 3 every record stays";
    EXPECT_EQ(pages.GetPageCursor(3), QStringLiteral("c3"));

    pages.SetPageIndex(0);
    pages.ResetPages();
    EXPECT_EQ(pages.GetPageCount(), 3);
    EXPECT_TRUE(pages.GetPageCursor(0).isEmpty());
    EXPECT_FALSE(pages.GetHasNextLastPage());

    // SetPageCount only grows: 2 is under 3 and is ignored, while 5 adds two records.
    pages.SetPageCount(2);
    EXPECT_EQ(pages.GetPageCount(), 3) << "SetPageCount never removes";
    pages.SetPageCount(5);
    EXPECT_EQ(pages.GetPageCount(), 5);
}

// With 60 items and no records there are two pages, so page 0 has a next page and page 1 a
// previous one, yet neither answers HasNextLast. A record's own flags are read at the current
// index, as with "both" on page 3. In this table HasNextLast is true only where page 0's record
// alone says a next page follows.
TEST(PaginationTest, FlagsComeFromTheRecordsAndThePageCount)
{
    struct Case
    {
        const char* name;
        int itemsCount; // 0: none set
        std::vector<std::pair<int, TPaginationPage>> records; // stored at these indexes
        int pageIndex;
        bool hasNext, hasPrevious, hasPagination, hasNextLast;
    };
    const TPaginationPage next(true, false, QStringLiteral("n"));
    const TPaginationPage previous(false, true, QStringLiteral("p"));
    const TPaginationPage both(true, true, QStringLiteral("b"));
    const Case cases[] = {
        {"nothing known", 0, {}, 0, false, false, false, false},
        {"one record with a next page", 0, {{0, next}}, 0, true, false, true, true},
        {"one record without flags",
         0,
         {{0, TPaginationPage::Default()}},
         0,
         false,
         false,
         false,
         false},
        {"two cached pages, on the first", 60, {}, 0, true, false, true, false},
        {"two cached pages, on the last", 60, {}, 1, false, true, true, false},
        {"past the records, the store saw more",
         0,
         {{0, next}, {3, both}},
         3,
         true,
         true,
         true,
         false},
        {"a previous page only by the record", 0, {{0, previous}}, 0, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPaginations pages;
        pages.SetItemsCount(c.itemsCount);
        // Each record is stored by moving to its index first, since AddNextPage writes at the
        // current index.
        for (const auto& [index, record] : c.records) {
            pages.SetPageIndex(index);
            pages.AddNextPage(record);
        }
        pages.SetPageIndex(c.pageIndex);
        EXPECT_EQ(pages.GetHasNextPage(), c.hasNext);
        EXPECT_EQ(pages.GetHasPreviousPage(), c.hasPrevious);
        EXPECT_EQ(pages.GetHasPagination(), c.hasPagination);
        EXPECT_EQ(pages.GetHasNextLastPage(), c.hasNextLast);
    }
}
