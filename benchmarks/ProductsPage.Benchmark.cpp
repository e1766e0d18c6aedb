// Showing a page of the products list from a cache of generated products:
// the products view model reads the page from its cache model on a pool
// thread, hands it to its view table on the main thread, the grid's model is
// reset and every cell of the page is read as a grid's paint reads it (no
// widget is made). Measured is the time from the page change until the cells
// have been read, and the main thread's share of it (the "main_ms" counter:
// what the window cannot do meanwhile). Beside it, the bare C API runs the
// same SELECT on the same file and reads every column of every row, and the
// SELECT that pages by key (the rows after the last rowid shown) instead of
// by offset. Page 1 is also measured with the SELECT of the first image of
// each of its products, which the screen runs when the grid first paints its
// picture column: the application's side reading the page and those URLs,
// the bare C API running both SELECTs.
//
// Each page change of the application's side is timed by itself (manual
// time, from the change until the cells have been read): between changes the
// timer is paused for the work the page left for later, and every pause
// reads the process's CPU clock, which costs more the more threads the
// process has.
//
// Each measure runs at every cache size of the run. The last page is read
// three times over: jumped to by a screen that has not seen it (which learns
// where every page starts first), jumped to again by one that has, and as the
// next page of the one at hand, stepping forwards and back.
//
// Once per run, the floor under every page change: the hand-over of work to
// a pool thread and back to the main thread waiting in its event loop, as a
// page read is, without the work.

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Bench.Screen.h"
#include "Qz.Threading.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>
#include <chrono>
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

// Moves the screen to the page (from 0), unless it shows that page already.
bool MoveTo(TBenchScreen& AScreen, int APageIndex, double* AMainMs = nullptr)
{
    TPaginations& pagination = AScreen.ViewModel().GetPagination();
    if (pagination.GetPageIndex() == APageIndex)
        return true;
    return AScreen.ChangePage([&pagination, APageIndex] { pagination.SetPageIndex(APageIndex); },
                              AMainMs);
}

// The main thread's time of a page change, on average.
void CountMainThread(benchmark::State& AState, double AMainMs)
{
    AState.counters["main_ms"] = benchmark::Counter(AMainMs, benchmark::Counter::kAvgIterations);
}

// Page 1 shown again and again. The thumbnails' URLs, which the page leaves
// to be read once it is on screen, are read after each change: with
// AWithUrls timed with it (as the first paint of the picture column reads
// them), otherwise with the timer paused (the pictures' measures count them).
void PageOneAgain(benchmark::State& AState, bool AWithUrls)
{
    const int products = int(AState.range(0));
    TBenchScreen& screen = TBenchScreen::Of(products);
    TViewModelProducts& viewModel = screen.ViewModel();
    MoveTo(screen, 0);
    screen.ChangePage([&viewModel] { viewModel.Refresh(); });
    TBenchScreen::RunPendingWork();
    if (!ShowsPage(AState, screen))
        return;
    double mainMs = 0;
    for (auto _ : AState) {
        if (!screen.ChangePage([&viewModel] { viewModel.Refresh(); }, &mainMs)) {
            AState.SkipWithError("the page did not come");
            break;
        }
        if (AWithUrls) {
            QElapsedTimer urls;
            urls.start();
            const double cpu = MainThreadCpuMs();
            TBenchScreen::RunPendingWork();
            mainMs += MainThreadCpuMs() - cpu;
            AState.SetIterationTime(screen.LastChangeSeconds() + double(urls.nsecsElapsed()) / 1e9);
        } else {
            AState.SetIterationTime(screen.LastChangeSeconds());
            AState.PauseTiming();
            TBenchScreen::RunPendingWork();
            AState.ResumeTiming();
        }
    }
    CountMainThread(AState, mainMs);
}

void ViewModelPage(benchmark::State& AState)
{
    PageOneAgain(AState, false);
}

void ViewModelPageWithUrls(benchmark::State& AState)
{
    PageOneAgain(AState, true);
}

// The last page, jumped to by a screen that has not shown it.
void ViewModelJump(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    const int page = int(AState.range(1));
    double mainMs = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        const auto screen = std::make_unique<TBenchScreen>(products);
        AState.ResumeTiming();
        const bool shown = MoveTo(*screen, page - 1, &mainMs);
        AState.SetIterationTime(screen->LastChangeSeconds());
        AState.PauseTiming();
        TBenchScreen::RunPendingWork();
        if (!shown || !ShowsPage(AState, *screen)) {
            AState.SkipWithError("the page did not come");
            break;
        }
        AState.ResumeTiming();
    }
    CountMainThread(AState, mainMs);
}

// The screen opened to its first page: made (its view model, lookups and
// thumbnail provider), its first page read, with the products counted, and
// its cells read. The main thread's time is counted from the making on.
void ViewModelOpen(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    double mainMs = 0;
    for (auto _ : AState) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = MainThreadCpuMs();
        auto screen = std::make_unique<TBenchScreen>(products);
        mainMs += MainThreadCpuMs() - cpu;
        TViewModelProducts& viewModel = screen->ViewModel();
        const bool shown = screen->ChangePage([&viewModel] { viewModel.Refresh(); }, &mainMs);
        AState.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        AState.PauseTiming();
        TBenchScreen::RunPendingWork();
        if (!shown || !ShowsPage(AState, *screen)) {
            AState.SkipWithError("the page did not come");
            break;
        }
        screen.reset();
        AState.ResumeTiming();
    }
    CountMainThread(AState, mainMs);
}

// The last page again, jumped to from page 1 by a screen that has shown it.
void ViewModelJumpAgain(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    const int page = int(AState.range(1));
    TBenchScreen& screen = TBenchScreen::Of(products);
    MoveTo(screen, page - 1);
    double mainMs = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        MoveTo(screen, 0);
        TBenchScreen::RunPendingWork();
        AState.ResumeTiming();
        if (!MoveTo(screen, page - 1, &mainMs)) {
            AState.SkipWithError("the page did not come");
            break;
        }
        AState.SetIterationTime(screen.LastChangeSeconds());
    }
    TBenchScreen::RunPendingWork();
    if (ShowsPage(AState, screen))
        CountMainThread(AState, mainMs);
}

// The page after the one at hand, then back: each step is one page change.
void ViewModelNextPage(benchmark::State& AState)
{
    const int products = int(AState.range(0));
    TBenchScreen& screen = TBenchScreen::Of(products);
    TPaginations& pagination = screen.ViewModel().GetPagination();
    MoveTo(screen, products / TBenchCache::PageSize - 2);
    if (!ShowsPage(AState, screen))
        return;
    bool forwards = true;
    double mainMs = 0;
    for (auto _ : AState) {
        const bool shown = screen.ChangePage(
            [&pagination, forwards] {
                if (forwards)
                    pagination.NextPage();
                else
                    pagination.PrevPage();
            },
            &mainMs);
        if (!shown) {
            AState.SkipWithError("the page did not come");
            break;
        }
        AState.SetIterationTime(screen.LastChangeSeconds());
        forwards = !forwards;
        AState.PauseTiming();
        TBenchScreen::RunPendingWork();
        AState.ResumeTiming();
    }
    TBenchScreen::RunPendingWork();
    if (ShowsPage(AState, screen))
        CountMainThread(AState, mainMs);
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

void Spin(std::chrono::microseconds ATime)
{
    const auto until = std::chrono::steady_clock::now() + ATime;
    while (std::chrono::steady_clock::now() < until) { }
}

// A page change leaves each thread asleep for a while, and how long a thread
// has slept changes how soon it wakes (on a virtual machine, from about 15 us
// after 50 us asleep to about 60 us after 200 us): the pool's thread sleeps
// between two page changes (about 0.2 ms here), the main thread while the
// page is read (about 0.25 ms). The work stands for the read: that long on
// the pool thread, and taken out of the time.
void HandOver(benchmark::State& AState)
{
    constexpr auto BetweenChanges = std::chrono::microseconds(200);
    constexpr auto Read = std::chrono::microseconds(250);
    for (auto _ : AState) {
        Spin(BetweenChanges);
        QElapsedTimer wall;
        wall.start();
        bool back = false;
        qint64 workNs = 0;
        TQzTask::RunTask([&back, &workNs] {
            QElapsedTimer work;
            work.start();
            Spin(Read);
            workNs = work.nsecsElapsed();
            TMainThread::Queue([&back] { back = true; });
        });
        while (!back)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        AState.SetIterationTime(double(wall.nsecsElapsed() - workNs) / 1e9);
    }
}

} // namespace

void RegisterHandOverBenchmark()
{
    benchmark::RegisterBenchmark(TBenchNames::HandOver, &HandOver)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseManualTime()
        ->Repetitions(5);
}

void RegisterProductsPageBenchmarks(int AProducts)
{
    const int lastPage = AProducts / TBenchCache::PageSize;
    // Real time throughout: the application's side works on two threads and
    // times each of its page changes itself (manual time); the bare side's
    // loop, which pauses for nothing, is timed as a whole.
    const auto add = [](const char* AName, void (*ABenchmark)(benchmark::State&),
                        const std::vector<int64_t>& AArgs, int ARepetitions, bool AManual) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(AName, ABenchmark)
                                                         ->Args(AArgs)
                                                         ->Unit(benchmark::kMillisecond)
                                                         ->MeasureProcessCPUTime()
                                                         ->Repetitions(ARepetitions);
        if (AManual)
            registered->UseManualTime();
        else
            registered->UseRealTime();
    };
    add(TBenchNames::PageViewModel, &ViewModelPage, {AProducts, 1}, 5, true);
    add(TBenchNames::PageCApi, &CApiPageByOffset, {AProducts, 1}, 5, false);
    add(TBenchNames::PageWithUrls, &ViewModelPageWithUrls, {AProducts, 1}, 5, true);
    add(TBenchNames::PageCApiWithImages, &CApiPageWithImages, {AProducts, 1}, 5, false);
    add(TBenchNames::PageJump, &ViewModelJump, {AProducts, lastPage}, 3, true);
    add(TBenchNames::PageCApi, &CApiPageByOffset, {AProducts, lastPage}, 3, false);
    add(TBenchNames::PageJumpAgain, &ViewModelJumpAgain, {AProducts, lastPage}, 5, true);
    add(TBenchNames::PageNext, &ViewModelNextPage, {AProducts}, 5, true);
    add(TBenchNames::PageOpen, &ViewModelOpen, {AProducts}, 3, true);
    add(TBenchNames::PageCApiByKey, &CApiPageByKey, {AProducts}, 5, false);
}
