/*
 * Keeps one page record per page index in FPages, along with the current page index and the item
 * count. An index without a record reads as the default page. SetItemsCount derives the page count
 * through RebuildFromItemsCount and SetPageCount, and SetPageCount only ever adds records. Reset
 * clears everything and bumps FGeneration.
 */
#include "Shopify.Pagination.h"

TPaginationPage::TPaginationPage(bool AHasNextPage, bool AHasPreviousPage, const QString& ACursor)
    : FHasNextPage(AHasNextPage)
    , FHasPreviousPage(AHasPreviousPage)
    , FCursor(ACursor)
{
}

void TPaginations::SetPageIndex(int AValue)
{
    // A negative index becomes 0, and FOnChangePage fires only when the index actually changes.
    const int index = qMax(AValue, 0);
    if (index == FPageIndex)
        return;
    FPageIndex = index;
    if (FOnChangePage)
        FOnChangePage();
}

void TPaginations::SetPageCount(int AValue)
{
    // The record count never shrinks here. Missing indexes below AValue get default records, and
    // existing store records are kept.
    if (AValue <= 0 || GetPageCount() >= AValue)
        return;
    for (int index = 0; index < AValue; ++index) {
        if (!FPages.contains(index))
            FPages.insert(index, TPaginationPage::Default());
    }
}

void TPaginations::SetItemsCount(int AValue)
{
    // Zero or negative counts are ignored, so this never lowers the count to 0.
    if (AValue <= 0 || AValue == FItemsCount)
        return;
    FItemsCount = AValue;
    const int pages = GetPageCount();
    RebuildFromItemsCount();
    // The callback fires only when the page count changed; for example, going from 120 to 130
    // items with 50 per page stays at 3 pages and fires nothing.
    if (GetPageCount() != pages && FOnChangePages)
        FOnChangePages();
}

bool TPaginations::GetHasPagination() const
{
    const TPaginationPage current = PageRecord(FPageIndex);
    return current.GetHasNextPage() || current.GetHasPreviousPage() || GetPageCount() > 1;
}

bool TPaginations::GetHasNextLastPage() const
{
    return PageRecord(GetPageCount() - 1).GetHasNextPage();
}

bool TPaginations::GetHasNextPage() const
{
    // There is a next page when a later record exists or the store reported one for the current
    // page.
    return FPageIndex + 1 < GetPageCount() || PageRecord(FPageIndex).GetHasNextPage();
}

bool TPaginations::GetHasPreviousPage() const
{
    return FPageIndex > 0 || PageRecord(FPageIndex).GetHasPreviousPage();
}

void TPaginations::AddPage(int APageIndex, const TPaginationPage& APage)
{
    FPages.insert(APageIndex, APage);
    // Only a non-default record clears FOnlyDefaultPages, which ResetPages relies on.
    if (APage != TPaginationPage::Default())
        FOnlyDefaultPages = false;
}

void TPaginations::Reset()
{
    FPageIndex = 0;
    FPages.clear();
    FOnlyDefaultPages = true;
    ++FGeneration;
}

void TPaginations::ResetPages()
{
    if (FPageIndex > 0)
        return;
    // Every refresh of the first page from the cache comes here; the
    // thousands of records of a large cache are rebuilt only when that
    // changes them.
    const int count = PageCountOfItems();
    // The rebuild is skipped when all records are default and their keys are exactly 0 to count-1.
    // For example, 120 items at 50 per page need keys 0, 1 and 2.
    if (FOnlyDefaultPages && FPages.size() == count
        && (count == 0 || (FPages.firstKey() == 0 && FPages.lastKey() == count - 1)))
        return;
    FPages.clear();
    FOnlyDefaultPages = true;
    RebuildFromItemsCount();
}

QString TPaginations::GetPageCursor(int APageIndex) const
{
    return PageRecord(APageIndex).GetCursor();
}

TPaginationPage TPaginations::PageRecord(int APageIndex) const
{
    return FPages.value(APageIndex, TPaginationPage::Default());
}

int TPaginations::PageCountOfItems() const
{
    // This is a ceiling division: with 50 per page, 120 items give 2 + 1 = 3 pages and 100 items
    // give 2.
    return FItemsCount / CPageSize + (FItemsCount % CPageSize > 0 ? 1 : 0);
}

void TPaginations::RebuildFromItemsCount()
{
    SetPageCount(PageCountOfItems());
}
