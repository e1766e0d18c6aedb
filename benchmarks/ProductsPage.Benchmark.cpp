// Showing a page of the products list from a cache of generated products:
// the products view model reads the page from its cache model into its view
// table, the grid's model is reset and every cell of the page is read as the
// grid shows it. Beside it, the bare C API runs the same SELECT on the same
// file and reads every column of every row, and the SELECT that pages by key
// (the rows after the last rowid shown) instead of by offset. For page 1, the
// bare C API also runs both SELECTs the screen runs: the page's, then that of
// the first image of each of its products.
//
// Each measure runs at every cache size of the run. The last page is read
// twice over: jumped to (a screen that has not seen it, so by offset), and
// as the next page of the one at hand (by key), stepping forwards and back.

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Bench.Screen.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// The statement the products cache model runs for a page (see TFDQuery).
const char* const PageByOffset = R"(SELECT rowid AS "__rowid", * FROM "products" ORDER BY rowid )"
                                 "LIMIT ?1 OFFSET ?2";
const char* const PageByKey = R"(SELECT rowid AS "__rowid", * FROM "products" WHERE rowid > ?2 )"
                              "ORDER BY rowid LIMIT ?1";
// The statement of the products' thumbnails (see TProductGridThumbs).
const char* const FirstImages
    = "SELECT id , id_parent , min(position) AS position , originalSrc , transformedSrc FROM "
      "images WHERE id_parent IN (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
      "?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, "
      "?33, ?34, ?35, ?36, ?37, ?38, ?39, ?40, ?41, ?42, ?43, ?44, ?45, ?46, ?47, ?48, ?49, ?50) "
      "GROUP BY id_parent";

bool ShowsPage(benchmark::State& AState, const TBenchScreen& AScreen)
{
    if (AScreen.Grid().rowCount() == TBenchCache::PageSize)
        return true;
    AState.SkipWithError("the page does not hold 50 products");
    return false;
}

// A page shown again and again: page 1, or a page jumped to by a screen
// that has not shown it before.
void ViewModelPage(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    const int page = int(AState.range(1));
    TBenchScreen& screen = TBenchScreen::Of(products);
    screen.ViewModel().GetPagination().SetPageIndex(page - 1);
    screen.ViewModel().Refresh();
    if (!ShowsPage(AState, screen))
        return;
    for (auto _ : AState) {
        screen.ViewModel().Refresh();
        benchmark::DoNotOptimize(screen.PaintGrid());
    }
    // The thumbnails' look-up the page left for later.
    TMainThread::ProcessPendingCalls();
}

void ViewModelJump(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    const int page = int(AState.range(1));
    for (auto _ : AState) {
        AState.PauseTiming();
        const auto screen = std::make_unique<TBenchScreen>(products);
        AState.ResumeTiming();
        screen->ViewModel().GetPagination().SetPageIndex(page - 1);
        benchmark::DoNotOptimize(screen->PaintGrid());
        AState.PauseTiming();
        const bool shown = ShowsPage(AState, *screen);
        TMainThread::ProcessPendingCalls();
        AState.ResumeTiming();
        if (!shown)
            break;
    }
}

// The page after the one at hand, then back: each step is one page change.
void ViewModelNextPage(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    TBenchScreen& screen = TBenchScreen::Of(products);
    TPaginations& pagination = screen.ViewModel().GetPagination();
    pagination.SetPageIndex(products / TBenchCache::PageSize - 2);
    if (!ShowsPage(AState, screen))
        return;
    bool forwards = true;
    for (auto _ : AState) {
        if (forwards)
            pagination.NextPage();
        else
            pagination.PrevPage();
        forwards = !forwards;
        benchmark::DoNotOptimize(screen.PaintGrid());
    }
    TMainThread::ProcessPendingCalls();
    ShowsPage(AState, screen);
}

// Steps through the rows of the statement and reads every column; with
// AIds, keeps the text of the column "id" of each row.
int ReadRows(sqlite3_stmt* AStatement, std::vector<QByteArray>* AIds = nullptr)
{
    int rows = 0;
    qint64 bytes = 0;
    const int columns = sqlite3_column_count(AStatement);
    while (sqlite3_step(AStatement) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(AStatement, column)) {
            case SQLITE_INTEGER:
                bytes += sqlite3_column_int64(AStatement, column);
                break;
            case SQLITE_FLOAT:
                bytes += qint64(sqlite3_column_double(AStatement, column));
                break;
            case SQLITE_NULL:
                break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(AStatement, column));
                bytes += sqlite3_column_bytes(AStatement, column);
            }
        }
        if (AIds)
            AIds->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(AStatement, 1)),
                               sqlite3_column_bytes(AStatement, 1));
    }
    sqlite3_reset(AStatement);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// Prepared on the cache's own connection of the C API, finalized with the
// object.
class TBareStatement
{
public:
    TBareStatement(const TBenchCache& ACache, const char* ASQL)
    {
        sqlite3_prepare_v2(ACache.Raw(), ASQL, -1, &FStatement, nullptr);
    }
    ~TBareStatement() { sqlite3_finalize(FStatement); }
    TBareStatement(const TBareStatement&) = delete;
    TBareStatement& operator=(const TBareStatement&) = delete;

    sqlite3_stmt* Handle() const { return FStatement; }

private:
    sqlite3_stmt* FStatement = nullptr;
};

void CApiPage(benchmark::State& AState, const char* ASQL, qint64 ABound)
{
    const TBareStatement statement(TBenchCache::Of(int(AState.range(0))), ASQL);
    if (!statement.Handle()) {
        AState.SkipWithError("the SELECT cannot be prepared");
        return;
    }
    for (auto _ : AState) {
        sqlite3_bind_int(statement.Handle(), 1, TBenchCache::PageSize);
        sqlite3_bind_int64(statement.Handle(), 2, ABound);
        if (ReadRows(statement.Handle()) != TBenchCache::PageSize)
            AState.SkipWithError("the page does not hold 50 products");
    }
}

// Page 1 and the first image of each of its products.
void CApiPageWithImages(benchmark::State& AState)
{
    const TBenchCache& cache = TBenchCache::Of(int(AState.range(0)));
    const TBareStatement page(cache, PageByOffset);
    const TBareStatement images(cache, FirstImages);
    if (!page.Handle() || !images.Handle()) {
        AState.SkipWithError("the SELECTs cannot be prepared");
        return;
    }
    std::vector<QByteArray> ids;
    for (auto _ : AState) {
        ids.clear();
        sqlite3_bind_int(page.Handle(), 1, TBenchCache::PageSize);
        sqlite3_bind_int64(page.Handle(), 2, 0);
        if (ReadRows(page.Handle(), &ids) != TBenchCache::PageSize) {
            AState.SkipWithError("the page does not hold 50 products");
            break;
        }
        for (int i = 0; i < TBenchCache::PageSize; ++i)
            sqlite3_bind_text(images.Handle(), i + 1, ids[size_t(i)].constData(),
                              int(ids[size_t(i)].size()), SQLITE_STATIC);
        if (ReadRows(images.Handle()) != TBenchCache::PagePictures)
            AState.SkipWithError("the images of the page are not all read");
    }
}

void CApiPageByOffset(benchmark::State& AState)
{
    CApiPage(AState, PageByOffset, (AState.range(1) - 1) * TBenchCache::PageSize);
}

// The generated rows have the rowids 1 to the cache size in order: the last
// page by key from the page before it.
void CApiPageByKey(benchmark::State& AState)
{
    CApiPage(AState, PageByKey, AState.range(0) - TBenchCache::PageSize);
}

} // namespace

void RegisterProductsPageBenchmarks(int AProducts)
{
    const int lastPage = AProducts / TBenchCache::PageSize;
    benchmark::RegisterBenchmark(TBenchNames::PageViewModel, &ViewModelPage)
        ->Args({AProducts, 1})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageCApi, &CApiPageByOffset)
        ->Args({AProducts, 1})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageCApiWithImages, &CApiPageWithImages)
        ->Args({AProducts, 1})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageJump, &ViewModelJump)
        ->Args({AProducts, lastPage})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(TBenchNames::PageCApi, &CApiPageByOffset)
        ->Args({AProducts, lastPage})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(TBenchNames::PageNext, &ViewModelNextPage)
        ->Args({AProducts})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageCApiByKey, &CApiPageByKey)
        ->Args({AProducts})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
}
