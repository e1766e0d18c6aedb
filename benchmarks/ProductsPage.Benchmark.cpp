// Showing a page of the products list from a cache of 100,000 products: the
// products view model reads the page from its cache model into its view
// table, the grid's model is reset and every cell of the page is read as the
// grid shows it. Beside it, the bare C API runs the same SELECT on the same
// file and reads every column of every row, and the SELECT that pages by key
// (the rows after the last rowid shown) instead of by offset. For page 1, the
// bare C API also runs both SELECTs the screen runs: the page's, then that of
// the first image of each of its products.

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Qz.Data.Model.h"
#include "Shopify.ViewModel.Products.h"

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

// The products screen without its windows: the view model and the grid's
// model over its view table.
class TProductsScreen
{
public:
    static TProductsScreen& Shared()
    {
        static std::unique_ptr<TProductsScreen> screen;
        if (!screen) {
            screen.reset(new TProductsScreen());
            AddBenchCleanup([] { screen.reset(); });
        }
        return *screen;
    }

    TViewModelProducts& ViewModel() const { return *FViewModel; }
    const TDataSetModel& Grid() const { return FGrid; }

private:
    TProductsScreen()
    {
        TBenchCache::Shared();
        FViewModel = TViewModel::Create<TViewModelProducts>();
        FBindSource.SetDataSet(&FViewModel->GetViewData());
        FGrid.SetDataSource(FBindSource.DataSource());
    }

    std::unique_ptr<TViewModelProducts> FViewModel;
    TBindSourceDB FBindSource;
    TDataSetModel FGrid;
};

// Reads every cell as the grid paints it; returns the characters read.
qsizetype PaintGrid(const TDataSetModel& AGrid)
{
    qsizetype characters = 0;
    for (int row = 0; row < AGrid.rowCount(); ++row) {
        for (int column = 0; column < AGrid.columnCount(); ++column)
            characters += AGrid.data(AGrid.index(row, column)).toString().size();
    }
    return characters;
}

void ViewModelPage(benchmark::State& AState)
{
    TProductsScreen& screen = TProductsScreen::Shared();
    const int page = int(AState.range(0));
    screen.ViewModel().GetPagination().SetPageIndex(page - 1);
    screen.ViewModel().Refresh();
    if (screen.Grid().rowCount() != TBenchCache::PageSize) {
        AState.SkipWithError("the page does not hold 50 products");
        return;
    }
    for (auto _ : AState) {
        screen.ViewModel().Refresh();
        benchmark::DoNotOptimize(PaintGrid(screen.Grid()));
    }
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

// Prepared on the benchmarks' own connection, finalized with the object.
class TBareStatement
{
public:
    explicit TBareStatement(const char* ASQL)
    {
        sqlite3_prepare_v2(TBenchCache::Shared().Raw(), ASQL, -1, &FStatement, nullptr);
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
    const TBareStatement statement(ASQL);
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
    const TBareStatement page(PageByOffset);
    const TBareStatement images(FirstImages);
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
        // Four products in five have images.
        if (ReadRows(images.Handle()) != TBenchCache::PageSize * 4 / 5)
            AState.SkipWithError("the images of the page are not all read");
    }
}

void CApiPageByOffset(benchmark::State& AState)
{
    CApiPage(AState, PageByOffset, (AState.range(0) - 1) * TBenchCache::PageSize);
}

// The generated rows have the rowids 1 to 100,000 in order.
void CApiPageByKey(benchmark::State& AState)
{
    CApiPage(AState, PageByKey, (AState.range(0) - 1) * TBenchCache::PageSize);
}

} // namespace

void RegisterProductsPageBenchmarks()
{
    for (const int page : {1, 1000, TBenchNames::LastPage}) {
        benchmark::RegisterBenchmark(TBenchNames::PageViewModel, &ViewModelPage)
            ->Arg(page)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
        benchmark::RegisterBenchmark(TBenchNames::PageCApi, &CApiPageByOffset)
            ->Arg(page)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
    }
    benchmark::RegisterBenchmark(TBenchNames::PageCApiWithImages, &CApiPageWithImages)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageCApiByKey, &CApiPageByKey)
        ->Arg(TBenchNames::LastPage)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
}
