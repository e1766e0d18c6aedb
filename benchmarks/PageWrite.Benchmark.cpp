// Writing a page of 250 products from the store's answer into a cache of
// generated products, as the products cache task writes a page once it has
// begun: the answer's body parsed into the response and result classes, one
// upsert per product in one transaction, the commit and the row count it
// announces (the count it read at its first page and the rows its pages
// inserted). Beside it, the bare C API parses the same body with
// QJsonDocument and runs the same upserts, binding the same values, in one
// transaction.
//
// Each run adds 250 new products at the end of the table, as filling the
// cache does; they are deleted again outside the timing, each side through
// its own connection, so that neither finds its page cache stale because
// the other wrote. Both connections write without waiting for the disk
// (synchronous = OFF): the disk's own speed is no part of what is measured.
//
// Also the count of the products table, which a task reads once: through
// the cache database and bare.

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Shopify.API.GraphQL.Response.h"
#include "Shopify.CacheTask.Products.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int PageProducts = 250;

// The products cache task with its page writing in reach.
class TBenchProductCacheTask : public TProductCacheTask
{
public:
    using TProductCacheTask::DoUpdateCacheData;
    using TProductCacheTask::Filter;
    using TProductCacheTask::GetColumns;
};

TBenchCache& SetUpWrites(int AProducts)
{
    TBenchCache& cache = TBenchCache::Of(AProducts);
    cache.Database().ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
    sqlite3_exec(cache.Raw(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return cache;
}

QString RemovePageSQL(const TBenchCache& ACache)
{
    return QStringLiteral("DELETE FROM products WHERE rowid > %1").arg(ACache.Products());
}

// Run outside the timing, with whether deleting the page's rows (so that the
// next run inserts again) deleted all of them.
void CheckPageRemoved(benchmark::State& AState, bool ARemoved)
{
    if (!ARemoved)
        AState.SkipWithError("the page was not written whole");
}

void CacheTaskPageWrite(benchmark::State& AState)
{
    TBenchCache& cache = SetUpWrites(int(AState.range(0)));
    const QByteArray body = TBenchCache::ProductPageAnswer(
        TBenchCache::FirstProduct + cache.Products(), PageProducts);
    TFDCommand remove;
    cache.Database().AttachDataSet(&remove);
    remove.SetCommandText(RemovePageSQL(cache));
    TBenchProductCacheTask task;
    const auto writePage = [&body, &task] {
        // The same page again: the task would take it for a store stuck on
        // one cursor.
        task.Filter().SetCursor(QString());
        QBuffer content;
        content.setData(body);
        content.open(QIODevice::ReadOnly);
        TShopifyGQLResponse response;
        response.LoadFromStream(content);
        task.DoUpdateCacheData(*response.GetData());
    };
    // A task counts the table at its first page, which is not what each
    // page costs (the count has a line of its own).
    writePage();
    remove.Execute();
    for (auto _ : AState) {
        writePage();
        AState.PauseTiming();
        CheckPageRemoved(AState, remove.Execute() == PageProducts);
        AState.ResumeTiming();
    }
}

void RowCount(benchmark::State& AState)
{
    TBenchCache& cache = TBenchCache::Of(int(AState.range(0)));
    for (auto _ : AState) {
        if (cache.Database().GetCountTableRows(QStringLiteral("products")) != cache.Products())
            AState.SkipWithError("the table holds other rows");
    }
}

void CApiRowCount(benchmark::State& AState)
{
    TBenchCache& cache = TBenchCache::Of(int(AState.range(0)));
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(cache.Raw(), "SELECT COUNT(*) FROM products", -1, &statement, nullptr);
    for (auto _ : AState) {
        if (sqlite3_step(statement) != SQLITE_ROW
            || sqlite3_column_int(statement, 0) != cache.Products())
            AState.SkipWithError("the table holds other rows");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

// The upsert of the cache task, its parameters bound by position.
class TBareUpsert
{
public:
    explicit TBareUpsert(sqlite3* ADb)
    {
        // "INSERT INTO products (id, ...) VALUES (?1, ...) ON CONFLICT(id) DO UPDATE SET
        // handle = ?2, ...", as the task's own with its named parameters.
        const QStringList columns = TBenchProductCacheTask().GetColumns();
        QStringList numbers;
        QStringList updates;
        for (int i = 0; i < columns.size(); ++i) {
            numbers.append(QStringLiteral("?%1").arg(i + 1));
            if (i > 0)
                updates.append(QStringLiteral("%1 = ?%2").arg(columns[i]).arg(i + 1));
        }
        const QByteArray sql
            = QStringLiteral(
                  "INSERT INTO products (%1) VALUES (%2) ON CONFLICT(id) DO UPDATE SET %3")
                  .arg(columns.join(QStringLiteral(", ")), numbers.join(QStringLiteral(", ")),
                       updates.join(QStringLiteral(", ")))
                  .toUtf8();
        sqlite3_prepare_v2(ADb, sql.constData(), -1, &FStatement, nullptr);
    }
    ~TBareUpsert() { sqlite3_finalize(FStatement); }
    TBareUpsert(const TBareUpsert&) = delete;
    TBareUpsert& operator=(const TBareUpsert&) = delete;

    bool Prepared() const { return FStatement != nullptr; }

    void Text(int AIndex, const QString& AValue)
    {
        const QByteArray bytes = AValue.toUtf8();
        sqlite3_bind_text(FStatement, AIndex, bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    void Text(int AIndex, const QJsonValue& AValue) { Text(AIndex, AValue.toString()); }
    void Flag(int AIndex, const QJsonValue& AValue)
    {
        sqlite3_bind_int(FStatement, AIndex, AValue.toBool() ? 1 : 0);
    }
    void Int(int AIndex, const QJsonValue& AValue)
    {
        sqlite3_bind_int(FStatement, AIndex, int(AValue.toDouble()));
    }
    // The store's UTC text as the cache keeps it: local time, or NULL.
    void Date(int AIndex, const QJsonValue& AValue)
    {
        const QDateTime value = QDateTime::fromString(AValue.toString(), Qt::ISODate);
        if (!value.isValid())
            sqlite3_bind_null(FStatement, AIndex);
        else
            Text(AIndex, value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    bool Run()
    {
        const bool done = sqlite3_step(FStatement) == SQLITE_DONE;
        sqlite3_reset(FStatement);
        return done;
    }

private:
    sqlite3_stmt* FStatement = nullptr;
};

void CApiPageWrite(benchmark::State& AState)
{
    TBenchCache& cache = SetUpWrites(int(AState.range(0)));
    const QByteArray body = TBenchCache::ProductPageAnswer(
        TBenchCache::FirstProduct + cache.Products(), PageProducts);
    sqlite3* db = cache.Raw();
    const QByteArray removePage = RemovePageSQL(cache).toUtf8();
    TBareUpsert upsert(db);
    if (!upsert.Prepared()) {
        AState.SkipWithError("the upsert cannot be prepared");
        return;
    }
    for (auto _ : AState) {
        const QJsonObject data = QJsonDocument::fromJson(body).object()[u"data"].toObject();
        const QJsonArray edges = data[u"products"][u"edges"].toArray();
        bool written = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const QJsonValue& edge : edges) {
            const QJsonObject node = edge[u"node"].toObject();
            const QJsonObject seo = node[u"seo"].toObject();
            QStringList tags;
            for (const QJsonValue& tag : node[u"tags"].toArray())
                tags.append(tag.toString());
            upsert.Text(1, node[u"id"]);
            upsert.Text(2, node[u"handle"]);
            upsert.Text(3, node[u"title"]);
            upsert.Text(4, node[u"status"]);
            upsert.Text(5, node[u"productType"]);
            upsert.Text(6, node[u"vendor"]);
            upsert.Text(7, node[u"description"]);
            upsert.Text(8, node[u"descriptionHtml"]);
            upsert.Flag(9, node[u"tracksInventory"]);
            upsert.Int(10, node[u"totalInventory"]);
            upsert.Int(11, node[u"totalVariants"]);
            upsert.Flag(12, node[u"hasOnlyDefaultVariant"]);
            upsert.Flag(13, node[u"hasOutOfStockVariants"]);
            upsert.Flag(14, node[u"isGiftCard"]);
            upsert.Text(15, tags.join(u','));
            upsert.Text(16, seo[u"title"]);
            upsert.Text(17, seo[u"description"]);
            upsert.Date(18, node[u"createdAt"]);
            upsert.Date(19, node[u"updatedAt"]);
            upsert.Date(20, node[u"publishedAt"]);
            written = upsert.Run() && written;
        }
        written = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && written;
        if (!written)
            AState.SkipWithError(sqlite3_errmsg(db));
        AState.PauseTiming();
        CheckPageRemoved(AState,
                         sqlite3_exec(db, removePage.constData(), nullptr, nullptr, nullptr)
                                 == SQLITE_OK
                             && sqlite3_changes(db) == PageProducts);
        AState.ResumeTiming();
    }
}

} // namespace

void RegisterPageWriteBenchmarks(int AProducts)
{
    benchmark::RegisterBenchmark(TBenchNames::PageWriteCacheTask, &CacheTaskPageWrite)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageWriteCApi, &CApiPageWrite)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::RowCountDataApp, &RowCount)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(TBenchNames::RowCountCApi, &CApiRowCount)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
}
