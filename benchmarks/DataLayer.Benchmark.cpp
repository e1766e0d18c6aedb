// The data layer against the bare SQLite C API on a cache of 100,000
// products: a 50-row page read through TFDQuery, and a 250-row page of
// upserts written through TFDCommand in one transaction, as the cache tasks
// write a page. Prints the median of many runs.

#include "Qz.Data.Query.h"
#include "Qz.Data.SQLite.h"
#include "Shopify.Data.App.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

// The cache is filled with this many rows before any timing, with ids 0 to 99,999, so every id the
// write runs use already exists.
constexpr int Products = 100000;
constexpr int ReadPage = 50;
constexpr int WritePage = 250;
// Each Median call times this many runs, and the write side needs Runs * WritePage = 50,000
// prepared rows, one slice of 250 per run.
constexpr int Runs = 200;

// The C API side binds this same text by position: SQLite numbers named parameters in order of
// first appearance, so :id is 1, :stock is 7 and :published is 10.
const char* const Upsert = "INSERT INTO products (id, handle, title, status, vendor, tags, "
                           "totalInventory, createdAt, updatedAt, publishedAt) VALUES (:id, "
                           ":handle, :title, :status, :vendor, :tags, :stock, :created, "
                           ":updated, :published) ON CONFLICT (id) DO UPDATE SET handle = "
                           "excluded.handle, title = excluded.title, status = excluded.status, "
                           "vendor = excluded.vendor, tags = excluded.tags, totalInventory = "
                           "excluded.totalInventory, createdAt = excluded.createdAt, updatedAt = "
                           "excluded.updatedAt, publishedAt = excluded.publishedAt";

// Median time of a run in microseconds.
double Median(const std::function<void(int)>& run)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    // After sorting, index size / 2 with 200 runs is the 101st smallest time, the upper of the two
    // middle values.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Takes the products table's SQL from the application's own schema scripts, so both sides work on
// the same table; it returns an empty string when no script is named products.
QString ProductsSchema()
{
    for (const TDBScript& script : TDataApp::DBStruct()) {
        if (script.Name == QStringLiteral("products"))
            return script.SQL;
    }
    return QString();
}

// All 100,000 inserts share one transaction and one commit; vendor cycles through 50 values, stock
// through 0 to 99, and each row's timestamps are spaced from the 2022 base.
void Fill(TSQLiteConnection& db)
{
    TFDCommand upsert(&db);
    upsert.SetCommandText(QString::fromLatin1(Upsert));
    const QDateTime base(QDate(2022, 1, 1), QTime(8, 0));
    TSQLiteTransaction transaction(db);
    for (int i = 0; i < Products; ++i) {
        upsert.ParamByName("id").SetValue(QStringLiteral("gid://shopify/Product/%1").arg(i));
        upsert.ParamByName("handle").SetValue(QStringLiteral("product-%1").arg(i));
        upsert.ParamByName("title").SetValue(QStringLiteral("Product number %1").arg(i));
        upsert.ParamByName("status").SetValue(QStringLiteral("ACTIVE"));
        upsert.ParamByName("vendor").SetValue(QStringLiteral("Vendor %1").arg(i % 50));
        upsert.ParamByName("tags").SetValue(QStringLiteral("summer, sale"));
        upsert.ParamByName("stock").SetValue(i % 100);
        upsert.ParamByName("created").SetValue(base.addSecs(i * 60));
        upsert.ParamByName("updated").SetValue(base.addSecs(i * 90));
        upsert.ParamByName("published").SetValue(base.addSecs(i * 30));
        upsert.Execute();
    }
    transaction.Commit();
}

double ReadThroughQuery(TSQLiteConnection& db)
{
    TFDQuery query;
    query.SetConnection(&db);
    query.SetSQL(QStringLiteral("SELECT * FROM products"));
    query.SetRecsMax(ReadPage);
    // The query is closed before the skip changes so that Open reads the new page; the skip is
    // (run % 20) * 50, so run 23 reads from row 150, and every page lies within the first 1,000
    // rows.
    return Median([&](int run) {
        query.Close();
        query.SetRecsSkip((run % 20) * ReadPage);
        query.Open();
    });
}

double ReadThroughCApi(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    // The statement is prepared once, outside the timing, and ordered by rowid with LIMIT and
    // OFFSET, so it reads the same pages as the query side.
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM products ORDER BY rowid LIMIT ? OFFSET ?", -1,
                       &statement, nullptr);
    const double time = Median([&](int run) {
        sqlite3_bind_int(statement, 1, ReadPage);
        sqlite3_bind_int(statement, 2, (run % 20) * ReadPage);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_column_text(statement, i);
        }
        // Reset lets the next run bind new values and step the statement from its first row.
        sqlite3_reset(statement);
    });
    sqlite3_finalize(statement);
    return time;
}

// The values of one written row, made before the clock runs.
struct TRow
{
    QString Id;
    QString Handle;
    QString Title;
    QString Vendor;
    QDateTime Created;
    QDateTime Updated;
    QDateTime Published;
};

// The rows are built before the clock runs; i % Products gives ids 0 to 49,999, all already in the
// table, so every upsert updates, and Updated differs with each i, so each write changes the row.
std::vector<TRow> Rows()
{
    const QDateTime base(QDate(2023, 1, 1), QTime(8, 0));
    std::vector<TRow> rows;
    for (int i = 0; i < Runs * WritePage; ++i) {
        const int id = i % Products;
        rows.push_back({QStringLiteral("gid://shopify/Product/%1").arg(id),
                        QStringLiteral("product-%1").arg(id),
                        QStringLiteral("Renamed product %1").arg(id),
                        QStringLiteral("Vendor %1").arg(id % 50), base.addSecs(id * 60),
                        base.addSecs(i), base.addSecs(id * 30)});
    }
    return rows;
}

double WriteThroughCommand(TSQLiteConnection& db, const std::vector<TRow>& rows)
{
    TFDCommand upsert(&db);
    upsert.SetCommandText(QString::fromLatin1(Upsert));
    return Median([&](int run) {
        TSQLiteTransaction transaction(db);
        for (int k = 0; k < WritePage; ++k) {
            // Run r uses rows r * 250 to r * 250 + 249, so run 199 takes ids 49,750 to 49,999, and
            // no two runs write the same row.
            const TRow& row = rows[size_t(run * WritePage + k)];
            upsert.ParamByName("id").SetValue(row.Id);
            upsert.ParamByName("handle").SetValue(row.Handle);
            upsert.ParamByName("title").SetValue(row.Title);
            upsert.ParamByName("status").SetValue(QStringLiteral("ACTIVE"));
            upsert.ParamByName("vendor").SetValue(row.Vendor);
            upsert.ParamByName("tags").SetValue(QStringLiteral("winter"));
            upsert.ParamByName("stock").SetValue(run);
            upsert.ParamByName("created").SetValue(row.Created);
            upsert.ParamByName("updated").SetValue(row.Updated);
            upsert.ParamByName("published").SetValue(row.Published);
            upsert.Execute();
        }
        transaction.Commit();
    });
}

double WriteThroughCApi(sqlite3* db, const std::vector<TRow>& rows)
{
    QByteArray sql(Upsert);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    const auto text = [&statement](int index, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the QByteArray is destroyed when
        // the lambda returns.
        sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    };
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    const double time = Median([&](int run) {
        // BEGIN and COMMIT wrap the page by hand, as TSQLiteTransaction does on the other side, so
        // both commit once for each 250 rows.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int k = 0; k < WritePage; ++k) {
            const TRow& row = rows[size_t(run * WritePage + k)];
            text(1, row.Id);
            text(2, row.Handle);
            text(3, row.Title);
            text(4, QStringLiteral("ACTIVE"));
            text(5, row.Vendor);
            text(6, QStringLiteral("winter"));
            sqlite3_bind_int(statement, 7, run);
            // Dates are bound as text in the format the writes store them in; a failing step or
            // commit is printed, and the timing goes on.
            text(8, row.Created.toString(format));
            text(9, row.Updated.toString(format));
            text(10, row.Published.toString(format));
            if (sqlite3_step(statement) != SQLITE_DONE)
                std::printf("%s\n", sqlite3_errmsg(db));
            sqlite3_reset(statement);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::printf("%s\n", sqlite3_errmsg(db));
    });
    sqlite3_finalize(statement);
    return time;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    TSQLiteConnection db;
    db.Open(file);
    // The disk's own speed is no part of what is measured.
    db.ExecScript(QStringLiteral("PRAGMA synchronous = OFF"));
    db.ExecScript(ProductsSchema());
    Fill(db);

    sqlite3* raw = nullptr;
    // The raw connection opens the same file after Fill has committed, so it sees every row.
    sqlite3_open(file.toUtf8().constData(), &raw);
    sqlite3_exec(raw, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    const QStringList parts = app.arguments().mid(1);
    // The first argument on, "read" or "write", chooses a part; with no arguments both run.
    if (parts.isEmpty() || parts.contains(QStringLiteral("read"))) {
        const double queryRead = ReadThroughQuery(db);
        const double rawRead = ReadThroughCApi(raw);
        // The last figure is the query time over the C API time, so 2.0 means TFDQuery took twice
        // as long.
        std::printf("Read a page of %d products: TFDQuery %.0f us, C API %.0f us (%.1f times)\n",
                    ReadPage, queryRead, rawRead, queryRead / rawRead);
    }
    if (parts.isEmpty() || parts.contains(QStringLiteral("write"))) {
        const std::vector<TRow> rows = Rows();
        const double commandWrite = WriteThroughCommand(db, rows);
        const double rawWrite = WriteThroughCApi(raw, rows);
        // Rows per second is 250 over the median in microseconds, times 1e6: a median of 2,500 us
        // gives 100,000 rows/s.
        std::printf("Write a page of %d upserts: TFDCommand %.0f rows/s, C API %.0f rows/s\n",
                    WritePage, WritePage / commandWrite * 1e6, WritePage / rawWrite * 1e6);
    }
    sqlite3_close(raw);
    return 0;
}
