/*
 * Four loose benchmarks on the shared bench cache. The first refreshes the products cache model
 * with page 1 of 50 rows. The second copies that page into the products view model's view table
 * inside a batch. The third refreshes the products' thumbnail lookup for 50 product ids, and the
 * fourth runs a thumbnail SELECT for the same ids through the bare C API. Each one calls
 * TBenchCache::Shared() before it makes its model or statement. They register under names of their
 * own, with no argument or repetition count, so the benchmark library picks the iteration count.
 */
#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Qz.Data.Model.h"
#include "Shopify.ViewModel.Products.h"
#include "Shopify.Model.CacheData.Product.h"
#include "Shopify.Grid.Thumbs.Product.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>
namespace {
void CacheModel(benchmark::State& s) {
  TBenchCache::Shared();
  TModelCacheDataProducts m;
  // Each iteration clears the model, then refreshes it with page index 0 and a record count of 50.
  for (auto _ : s) { m.Clear(); m.Refresh({{TModelArgNames::PageIndex, 0}, {TModelArgNames::RecCount, 50}}); }
}
void CacheModelCopy(benchmark::State& s) {
  TBenchCache::Shared();
  TModelCacheDataProducts m;
  auto vm = TViewModel::Create<TViewModelProducts>();
  TFDMemTable& view = vm->GetViewData();
  // The page is read once, before the loop, so only the reopening of the view table and the copy
  // into it are timed.
  m.Refresh({{TModelArgNames::PageIndex, 0}, {TModelArgNames::RecCount, 50}});
  for (auto _ : s) { view.Close(); view.Open(); view.BeginBatch(); m.CopyDataSetTo(view); view.EndBatch(); }
}
void Thumbs(benchmark::State& s) {
  TBenchCache::Shared();
  auto t = TGridThumbsItem::Create<TProductGridThumbs>(QStringLiteral("X"));
  // The ids come from TBenchCache::ProductId(1001) to ProductId(1050), one per row of a 50-row
  // page.
  QList<TShopifyID> ids; for (int i = 0; i < 50; ++i) ids.append(TShopifyID(TBenchCache::ProductId(1001 + i)));
  for (auto _ : s) { t->Refresh(ids); }
}
void ThumbsCApi(benchmark::State& s) {
  sqlite3* db = TBenchCache::Shared().Raw();
  // Builds the IN list ?1 to ?50: i = 0 adds "?1", i = 1 adds ", ?2", and so on up to ", ?50".
  QString in; for (int i = 0; i < 50; ++i) in += (i ? ", ?" : "?") + QString::number(i + 1);
  QByteArray sql = ("SELECT * FROM (SELECT id, id_parent, position, originalSrc, transformedSrc FROM images WHERE id_parent IN (" + in + ") ORDER BY position) GROUP BY id_parent").toUtf8();
  sqlite3_stmt* st = nullptr; sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  std::vector<QByteArray> ids; for (int i = 0; i < 50; ++i) ids.push_back(TBenchCache::ProductId(1001 + i).toUtf8());
  for (auto _ : s) {
    // SQLITE_STATIC means SQLite does not copy the text, so ids must outlive every step; it does,
    // because the statement is finalized before ids goes out of scope. A length of -1 makes SQLite
    // read up to the terminating NUL, which QByteArray::constData provides.
    for (int i = 0; i < 50; ++i) sqlite3_bind_text(st, i + 1, ids[i].constData(), -1, SQLITE_STATIC);
    int n = 0; while (sqlite3_step(st) == SQLITE_ROW) { ++n; benchmark::DoNotOptimize(sqlite3_column_text(st, 3)); }
    sqlite3_reset(st);
    // The grouped SELECT is expected to give one row per product that has an image: 40 of the 50.
    if (n != 40) s.SkipWithError("rows");
  }
  sqlite3_finalize(st);
}
}
void RegisterScratch() {
  benchmark::RegisterBenchmark("Scratch/ThumbsCApi", &ThumbsCApi)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Scratch/CacheModel", &CacheModel)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Scratch/Copy", &CacheModelCopy)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Scratch/Thumbs", &Thumbs)->Unit(benchmark::kMillisecond);
}
