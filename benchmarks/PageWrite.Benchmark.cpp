// Writing a page of 250 products from the store's answer into the cache of
// 100,000 products, as the products cache task writes a page: the answer's
// body parsed into the response and result classes, one upsert per product
// in one transaction, the commit and the row count it announces. Beside it,
// the bare C API parses the same body with QJsonDocument and runs the same
// upserts, binding the same values, in one transaction.
//
// Each run adds 250 new products at the end of the table, as filling the
// cache does; they are deleted again outside the timing. Both connections
// write without waiting for the disk (synchronous = OFF): the disk's own
// speed is no part of what is measured.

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
constexpr int FirstNew = TBenchCache::FirstProduct + TBenchCache::Products;

// The products cache task with its page writing in reach.
class TBenchProductCacheTask : public TProductCacheTask
{
public:
    using TProductCacheTask::DoUpdateCacheData;
    using TProductCacheTask::GetColumns;
};

void SetUpWrites()
{
    TBenchCache& cache = TBenchCache::Shared();
    cache.Database().ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
    sqlite3_exec(cache.Raw(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
}

// Outside the timing: the page's rows go again, so that the next run inserts.
void RemovePage(benchmark::State& AState)
{
    AState.PauseTiming();
    sqlite3* raw = TBenchCache::Shared().Raw();
    const QByteArray sql = QStringLiteral("DELETE FROM products WHERE rowid > %1")
                               .arg(TBenchCache::Products)
                               .toUtf8();
    if (sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_changes(raw) != PageProducts)
        AState.SkipWithError("the page was not written whole");
    AState.ResumeTiming();
}

void CacheTaskPageWrite(benchmark::State& AState)
{
    SetUpWrites();
    const QByteArray body = TBenchCache::ProductPageAnswer(FirstNew, PageProducts);
    TBenchProductCacheTask task;
    for (auto _ : AState) {
        QBuffer content;
        content.setData(body);
        content.open(QIODevice::ReadOnly);
        TShopifyGQLResponse response;
        response.LoadFromStream(content);
        task.DoUpdateCacheData(*response.GetData());
        RemovePage(AState);
    }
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
    SetUpWrites();
    const QByteArray body = TBenchCache::ProductPageAnswer(FirstNew, PageProducts);
    sqlite3* db = TBenchCache::Shared().Raw();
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
        RemovePage(AState);
    }
}

} // namespace

void RegisterPageWriteBenchmarks()
{
    benchmark::RegisterBenchmark(TBenchNames::PageWriteCacheTask, &CacheTaskPageWrite)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PageWriteCApi, &CApiPageWrite)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
}
