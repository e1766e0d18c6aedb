#pragma once

// Cursor paging of the list screens. The store pages a list with cursors: a
// page ends with the cursor of its last row and the next page is asked for
// after it. TPaginations remembers, per page index, whether the store
// reported a next and a previous page and that page's last cursor, and
// derives a page count from the number of cached items. A list view model
// owns one; its page-change event drives the list's refresh and the
// pagination bar reads and moves it. Main-thread data: counts reported from
// worker threads must be handed to the main thread before they reach it.

#include "Shopify.Classes.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

// What the store said about one page of a list.
class TPaginationPage
{
public:
    TPaginationPage() = default;
    // ACursor: the cursor of the page's last row; empty when it had none.
    TPaginationPage(bool AHasNextPage, bool AHasPreviousPage, const QString& ACursor);

    // Both flags false, no cursor: a page never fetched from the store.
    static TPaginationPage Default() { return {}; }

    bool GetHasNextPage() const { return FHasNextPage; }
    bool GetHasPreviousPage() const { return FHasPreviousPage; }
    const QString& GetCursor() const { return FCursor; }

    bool operator==(const TPaginationPage&) const = default;

private:
    bool FHasNextPage = false;
    bool FHasPreviousPage = false;
    QString FCursor;
};

class TPaginations : public TShopifyObj
{
public:
    // Rows per page of the lists.
    static constexpr int CPageSize = 50;

    using TChangePageEvent = std::function<void()>;
    using TChangePagesEvent = std::function<void()>;

    TPaginations() = default;

    // The current page, from 0.
    int GetPageIndex() const { return FPageIndex; }
    // A negative index becomes 0; a change calls OnChangePage.
    void SetPageIndex(int AValue);
    // The number of page records held (not the highest index).
    int GetPageCount() const { return int(FPages.size()); }
    // Adds empty records for the missing indexes below AValue; never removes.
    void SetPageCount(int AValue);
    // The number of items the list holds in all (its cache rows). A count
    // that is positive and new adds records for ceil(count / 50) pages, and
    // calls OnChangePages when that adds any; others are ignored.
    void SetItemsCount(int AValue);

    // The cursor of the page before the current one: the store's next rows
    // start after it. Empty on page 0.
    QString GetPageAfterCursor() const { return GetPageCursor(FPageIndex - 1); }
    bool GetHasPagination() const;
    // The last record (index PageCount - 1) says a page follows it.
    bool GetHasNextLastPage() const;
    bool GetHasNextPage() const;
    bool GetHasPreviousPage() const;

    const TChangePageEvent& GetOnChangePage() const { return FOnChangePage; }
    void SetOnChangePage(TChangePageEvent AValue) { FOnChangePage = std::move(AValue); }
    // Called when the item count brought pages of its own, outside any page
    // change (the cache's row count, announced while the list is shown): what
    // shows the pages shows them anew.
    void SetOnChangePages(TChangePagesEvent AValue) { FOnChangePages = std::move(AValue); }

    // Stores APage as the current page's record, replacing one stored there.
    void AddNextPage(const TPaginationPage& APage) { AddPage(FPageIndex, APage); }
    // Stores APage as the record of that page, replacing one stored there.
    void AddPage(int APageIndex, const TPaginationPage& APage);
    // Move by one page without checking the flags; the bar enables its
    // buttons by them.
    void NextPage() { SetPageIndex(FPageIndex + 1); }
    void PrevPage() { SetPageIndex(FPageIndex - 1); }
    // Page 0 and no records, without calling OnChangePage.
    void Reset();
    // How many times Reset has run: the records of a list read before a
    // Reset (under another filter) do not belong to the list after it.
    quint64 GetGeneration() const { return FGeneration; }
    // On the first page only: the records are rebuilt from the item count,
    // all without cursors. On any other page nothing changes.
    void ResetPages();
    // The cursor stored for that page; empty when none is stored.
    QString GetPageCursor(int APageIndex) const;

private:
    TPaginationPage PageRecord(int APageIndex) const;
    // ceil(items / 50)
    int PageCountOfItems() const;
    void RebuildFromItemsCount();

    int FPageIndex = 0;
    int FItemsCount = 0;
    QMap<int, TPaginationPage> FPages;
    // No record holds flags or a cursor.
    bool FOnlyDefaultPages = true;
    quint64 FGeneration = 0;
    TChangePageEvent FOnChangePage;
    TChangePagesEvent FOnChangePages;
};
