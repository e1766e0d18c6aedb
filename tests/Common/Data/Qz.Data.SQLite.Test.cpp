/*
 * Checks the SQLite layer under the data sets: declared column types, named parameters,
 * transactions, paged queries that write edits back to their table, and page reads (TFDQueryRead)
 * that are prepared on a query, executed on another thread and then opened or taken. The file
 * replaces sqlite3_prepare_v2 and sqlite3_prepare_v3 with wrappers that forward to SQLite and
 * count successful prepares, so tests can require that statements are reused rather than prepared
 * again. Each SQLiteTest starts from a new file in a temporary directory holding the schema below.
 * ReadBack opens a second connection to see what actually reached the file.
 */
#include "Qz.DB.h"
#include "Qz.Data.Query.h"
#include "Qz.Data.SQLite.h"
#include "Qz.FireDAC.h"
#include "Qz.Threading.h"
#include "Qz.Variants.h"
#include "TestTempDir.h"
#include "TestWaits.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

// Counts the statements SQLite prepares in this process, at the library's own
// entry points, whichever layer asks for them.
namespace {
// Atomic because worker threads prepare statements too. Tests only compare the counter before and
// after a step, never its absolute value.
std::atomic<int> GPrepared {0};

// dlsym with RTLD_NEXT finds the next definition of the name after this object in the lookup
// order, which is the library's own function, so each wrapper can forward to it.
template <typename TPrepare> TPrepare NextDefinition(const char* AName)
{
    return reinterpret_cast<TPrepare>(dlsym(RTLD_NEXT, AName));
}
} // namespace

extern "C" int sqlite3_prepare_v2(sqlite3* ADb, const char* ASql, int ABytes,
                                  sqlite3_stmt** AStatement, const char** ATail)
{
    using TPrepare = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    // A function-local static is initialised once, even if several threads make the first call at
    // the same time, so the lookup happens once per wrapper.
    static const TPrepare next = NextDefinition<TPrepare>("sqlite3_prepare_v2");
    const int rc = next(ADb, ASql, ABytes, AStatement, ATail);
    // The prepare is counted by its output statement rather than by rc, so a call that produced no
    // statement is not counted.
    if (*AStatement)
        ++GPrepared;
    return rc;
}

extern "C" int sqlite3_prepare_v3(sqlite3* ADb, const char* ASql, int ABytes, unsigned int AFlags,
                                  sqlite3_stmt** AStatement, const char** ATail)
{
    using TPrepare
        = int (*)(sqlite3*, const char*, int, unsigned int, sqlite3_stmt**, const char**);
    // Same forwarding as the v2 wrapper, with the flags passed on unchanged.
    static const TPrepare next = NextDefinition<TPrepare>("sqlite3_prepare_v3");
    const int rc = next(ADb, ASql, ABytes, AFlags, AStatement, ATail);
    if (*AStatement)
        ++GPrepared;
    return rc;
}

namespace {

// Tables as the cache declares them.
const char* const Schema = R"(
CREATE TABLE products (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  handle NVARCHAR2(128) DEFAULT '',
  title NVARCHAR2(255) DEFAULT '',
  vendor NVARCHAR2(128),
  description NTEXT,
  descriptionHtml TEXT,
  totalInventory INTEGER DEFAULT 0,
  price FLOAT,
  latitude DECIMAL,
  isActive BOOLEAN DEFAULT 0,
  createdAt DATETIME,
  CONSTRAINT PK_products UNIQUE(id));
CREATE TABLE options (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  name NVARCHAR2(255) DEFAULT '',
  "values" NVARCHAR2 DEFAULT '',
  CONSTRAINT PK_options UNIQUE(id));
CREATE TABLE inventory_items (
  id NVARCHAR2 NOT NULL,
  variant_id NVARCHAR2 NOT NULL,
  countryCodeOfOrigin NVARCHAR2(32) DEFAULT '',
  CONSTRAINT PK_inventory_items UNIQUE(id, variant_id));
CREATE INDEX idx_v_inventory_items_id ON inventory_items (id);
)";

class SQLiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is kept so ReadBack can open a separate connection to the same file.
        FileName = Dir.filePath(QStringLiteral("store.db"));
        Db.Open(FileName);
        // Tests need no durability; waiting for the disk only slows them down.
        Db.ExecScript(QStringLiteral("PRAGMA synchronous = OFF"));
        Db.ExecScript(QString::fromLatin1(Schema));
    }

    // A default-constructed, null AVendor binds SQL NULL, while a non-null empty text such as
    // QStringLiteral("") binds the empty string.
    void InsertProduct(const QString& AId, const QString& ATitle,
                       const QString& AVendor = QString())
    {
        TFDParams params;
        params.Add(QStringLiteral("id")).SetValue(AId);
        params.Add(QStringLiteral("title")).SetValue(ATitle);
        params.Add(QStringLiteral("vendor"))
            .SetValue(AVendor.isNull() ? VarNull() : QVariant(AVendor));
        Db.ExecSQL(QStringLiteral(
                       "INSERT INTO products (id, title, vendor) VALUES (:id, :title, :vendor)"),
                   params);
    }

    // What another connection to the file reads.
    QList<QVariantList> ReadBack(const QString& ASql)
    {
        TSQLiteConnection other;
        other.Open(FileName);
        return other.Query(ASql).Rows;
    }

    std::unique_ptr<TFDQuery> OpenQuery(const QString& ASql)
    {
        // Returned on the heap so that tests hold it through a unique_ptr; it is already open on
        // Db.
        auto query = std::make_unique<TFDQuery>();
        query->SetConnection(&Db);
        query->SetSQL(ASql);
        query->Open();
        return query;
    }

    TestTempDir Dir;
    QString FileName;
    TSQLiteConnection Db;
};

} // namespace

TEST_F(SQLiteTest, DeclaredTypesAndSizesBecomeFieldTypes)
{
    struct TCase
    {
        const char* Column;
        TFieldType Type;
        int Size;
    };
    // Worked mapping: NVARCHAR2(128) gives WideString of size 128, while unsized NVARCHAR2 gives
    // size 0. NTEXT and TEXT give WideMemo, INTEGER gives the 64-bit LargeInt, and both FLOAT and
    // DECIMAL give Float.
    const TCase cases[] = {
        {"id", TFieldType::WideString, 0},           {"handle", TFieldType::WideString, 128},
        {"title", TFieldType::WideString, 255},      {"vendor", TFieldType::WideString, 128},
        {"description", TFieldType::WideMemo, 0},    {"descriptionHtml", TFieldType::WideMemo, 0},
        {"totalInventory", TFieldType::LargeInt, 0}, {"price", TFieldType::Float, 0},
        {"latitude", TFieldType::Float, 0},          {"isActive", TFieldType::Boolean, 0},
        {"createdAt", TFieldType::DateTime, 0},
    };
    const auto query = OpenQuery(QStringLiteral("SELECT * FROM products"));
    // The schema-side column list must agree with the field types the query reports.
    const QList<TSQLiteTableColumn> columns = Db.TableColumns(QStringLiteral("products"));
    ASSERT_EQ(query->FieldCount(), int(std::size(cases))) << "the hidden rowid is no field";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        const TField& field = query->FieldByName(QString::fromLatin1(c.Column));
        EXPECT_EQ(field.DataType(), c.Type);
        EXPECT_EQ(field.Size(), c.Size);
        const auto column = std::find_if(columns.cbegin(), columns.cend(), [&c](const auto& AItem) {
            return AItem.Name == QLatin1String(c.Column);
        });
        ASSERT_NE(column, columns.cend());
        EXPECT_EQ(column->FieldType, c.Type);
    }
    // A single-table SELECT * names its table for writing and takes the primary key as its key
    // fields.
    EXPECT_EQ(query->UpdateTableName(), QStringLiteral("products"));
    EXPECT_EQ(query->KeyFields(), QStringList {QStringLiteral("id")});
    // With no primary key, the key columns come from the UNIQUE constraint, in declaration order.
    EXPECT_EQ(Db.KeyColumns(QStringLiteral("inventory_items")),
              (QStringList {QStringLiteral("id"), QStringLiteral("variant_id")}));
}

TEST_F(SQLiteTest, DateTimesAreStoredAsLocalTimeAndReadBackAsTheSameMoment)
{
    const QByteArray zone = qgetenv("TZ");
    // The guard puts the previous TZ value back when the test leaves, including on an early return
    // from a failed ASSERT.
    const auto restore = qScopeGuard([&zone] { qputenv("TZ", zone); });
    // Three hours behind UTC, no daylight saving.
    qputenv("TZ", "XYZ+3");
    const QDateTime utc(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC);
    TFDCommand command(&Db);
    command.SetCommandText(
        QStringLiteral("INSERT INTO products (id, createdAt) VALUES ('gid://1', :at)"));
    // Binding a UTC moment stores it as local wall-clock text: 12:00 UTC becomes 09:00 three hours
    // behind, with milliseconds.
    command.ParamByName(QStringLiteral("at")).SetValue(utc);
    EXPECT_EQ(command.Execute(), 1);

    EXPECT_EQ(ReadBack(QStringLiteral("SELECT createdAt FROM products"))[0][0].toString(),
              QStringLiteral("2024-01-02 09:00:00.000"));
    const auto query = OpenQuery(QStringLiteral("SELECT createdAt FROM products"));
    // Read through a query, the local text turns back into the same moment as the original UTC
    // value.
    EXPECT_EQ(query->FieldByName(QStringLiteral("createdAt")).AsDateTime(), utc);
}

TEST_F(SQLiteTest, NamedParametersBindByNameWithTypeAndSize)
{
    // Quotes, a closing parenthesis and a statement separator inside the value. Stored intact, it
    // shows the value is bound and not spliced into the SQL.
    const QString tricky = QStringLiteral("Say \"hi\"', title); DROP TABLE products; --");
    TFDCommand command(&Db);
    command.SetCommandText(QStringLiteral("INSERT INTO products (id, title, isActive, createdAt, "
                                          "price) VALUES (:ID, :title, :active, :at, :ID_price)"));
    // Five parameters in order of appearance, keeping the case written in the SQL. The name
    // :ID_price, which starts like :ID, is a separate parameter.
    ASSERT_EQ(command.Params().Count(), 5);
    EXPECT_EQ(command.Params()[0].Name(), QStringLiteral("ID"));
    // The lookup ignores letter case: "id" finds :ID. An unknown name gives false instead of an
    // error.
    EXPECT_TRUE(TQzParamsHelper::TrySetParam(command.Params(), QStringLiteral("id"),
                                             QStringLiteral("gid://1")));
    EXPECT_FALSE(TQzParamsHelper::TrySetParam(command.Params(), QStringLiteral("nope"), 1));
    command.ParamByName(QStringLiteral("title")).SetValue(tricky);
    command.ParamByName(QStringLiteral("active")).SetValue(true);
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
    command.ParamByName(QStringLiteral("at")).SetValue(when);
    // A parameter typed Float converts the text "12.5" before binding, so SQLite stores a real and
    // typeof reports it.
    TFDParamHelper::SetProperties(command.ParamByName(QStringLiteral("ID_price")),
                                  TFieldType::Float)
        .SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(command.Execute(), 1);

    const QList<QVariantList> rows = ReadBack(
        QStringLiteral("SELECT title, isActive, createdAt, price, typeof(price) FROM products"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), tricky) << "a value never becomes SQL";
    EXPECT_EQ(rows[0][1].toLongLong(), 1);
    // A date-time without a zone is stored as its local text to the millisecond: 6 ms becomes
    // ".006".
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("2024-01-02 03:04:05.006"));
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 12.5);
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("real"));

    // A typed, sized text parameter refuses a longer value; nothing is cut.
    TFDCommand link(&Db);
    link.SetCommandText(QStringLiteral("INSERT INTO options (id, name) VALUES (:id, :name)"));
    // A WideString parameter of size 4 holding the 5-character "12345" makes Execute fail with the
    // message checked below.
    TFDParamHelper::SetProperties(link.ParamByName(QStringLiteral("id")), TFieldType::WideString, 4)
        .SetValue(QStringLiteral("12345"));
    EXPECT_EQ(TFDParamHelper::SetProperties(link.ParamByName(QStringLiteral("name")),
                                            TFieldType::Integer, 9)
                  .Size(),
              0)
        << "only string types take a size";
    try {
        link.Execute();
        FAIL() << "a value longer than its parameter was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Data too large for variable [id]. Max len = [4], actual len = [5]"));
    }

    // Empty and Null both bind as NULL; a missing parameter is named.
    TFDParams params;
    params.Add(QStringLiteral("v")).SetValue(QVariant());
    // A QVariant() binds as NULL.
    EXPECT_TRUE(VarIsNull(Db.Query(QStringLiteral("SELECT :v"), params).Rows[0][0]));
    // Text beyond ASCII, with a NUL inside, reads back as it was bound.
    const QString wide = QStringLiteral("Grüße 🎁") + QChar(0) + QStringLiteral("end");
    params[0].SetValue(wide);
    const QVariantList text
        = Db.Query(QStringLiteral("SELECT :v, length(:v), hex(:v)"), params).Rows[0];
    EXPECT_EQ(text[0].toString(), wide);
    // SQLite's length() counts characters up to the first NUL. "Grüße 🎁" has 7 characters, while
    // hex() covers every byte, so the whole text including the NUL and "end" was bound.
    EXPECT_EQ(text[1].toLongLong(), 7);
    EXPECT_EQ(text[2].toString(), QString::fromLatin1(wide.toUtf8().toHex().toUpper()));
    try {
        // Executing without the parameter set fails with the parameter's name in the message.
        Db.Query(QStringLiteral("SELECT :missing"));
        FAIL() << "an unbound parameter was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'missing' not found"));
    }
    // Unnamed ? placeholders are refused.
    EXPECT_THROW(Db.Query(QStringLiteral("SELECT ?")), EDatabaseError);
    // Two statements in one call are refused, a trailing comment is allowed, and trailing text
    // that SQLite cannot parse raises ESQLiteError. So does a missing table.
    EXPECT_THROW(Db.ExecSQL(QStringLiteral("SELECT 1; SELECT 2")), EDatabaseError);
    EXPECT_NO_THROW(Db.ExecSQL(QStringLiteral("SELECT 1; -- done")));
    EXPECT_THROW(Db.ExecSQL(QStringLiteral("SELECT 1; garbage")), ESQLiteError);
    EXPECT_THROW(Db.ExecSQL(QStringLiteral("SELECT * FROM nowhere")), ESQLiteError);
}

TEST_F(SQLiteTest, TransactionGuardRollsBackUnlessCommitted)
{
    {
        // The guard opens a transaction and rolls it back on destruction unless Commit ran, so
        // "p1" disappears at the closing brace.
        TSQLiteTransaction transaction(Db);
        EXPECT_TRUE(Db.InTransaction());
        InsertProduct(QStringLiteral("p1"), QStringLiteral("dropped"));
    }
    EXPECT_FALSE(Db.InTransaction());
    {
        TSQLiteTransaction transaction(Db);
        InsertProduct(QStringLiteral("p2"), QStringLiteral("kept"));
        // A second transaction cannot start while one is open on the same connection.
        EXPECT_THROW(Db.StartTransaction(), EDatabaseError);
        transaction.Commit();
    }
    const QList<QVariantList> rows = ReadBack(QStringLiteral("SELECT id FROM products"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("p2"));
    // After the commit, Commit with no open transaction throws, while Rollback with none is
    // accepted.
    EXPECT_THROW(Db.Commit(), EDatabaseError);
    EXPECT_NO_THROW(Db.Rollback());
}

TEST_F(SQLiteTest, QueryPagesInRowidOrderWithItsParameters)
{
    // Rows are inserted in the order m, c, x, a, q, so rowid order differs from id order.
    for (const char* id : {"m", "c", "x", "a", "q"})
        InsertProduct(QString::fromLatin1(id), QString(), QStringLiteral("acme"));
    InsertProduct(QStringLiteral("z"), QString(), QStringLiteral("other"));

    TFDQuery query;
    query.SetConnection(&Db);
    query.SetSQL(QStringLiteral("SELECT * FROM products WHERE vendor = :vendor;"));
    query.ParamByName(QStringLiteral("vendor")).SetValue(QStringLiteral("acme"));
    // Skipping 1 and taking 3 of the five acme rows, in rowid order, gives c, x, a.
    query.SetRecsSkip(1);
    query.SetRecsMax(3);
    query.Open();
    QStringList ids;
    for (TDataSet& record : TQzDataSetHelper::GetEnumerator(query))
        ids.append(record.FieldByName(QStringLiteral("id")).AsString());
    EXPECT_EQ(ids, (QStringList {QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("a")}));

    query.Close();
    // Skipping 4 leaves only the fifth acme row, q.
    query.SetRecsSkip(4);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("q"));

    // Any other SELECT is read as written and cannot be changed.
    const auto grouped = OpenQuery(QStringLiteral(
        "SELECT vendor, COUNT(*) AS n FROM products GROUP BY vendor ORDER BY vendor"));
    ASSERT_EQ(grouped->RecordCount(), 2);
    // COUNT(*) reads as LargeInt. With vendors ordered, acme comes first with its 5 rows.
    EXPECT_EQ(grouped->FieldByName(QStringLiteral("n")).DataType(), TFieldType::LargeInt);
    EXPECT_EQ(grouped->FieldByName(QStringLiteral("n")).AsInteger(), 5);
    EXPECT_TRUE(grouped->UpdateTableName().isEmpty());
    // Without a table to write to, both editing and deleting throw.
    EXPECT_THROW(grouped->Edit(), EDatabaseError);
    EXPECT_THROW(grouped->Delete(), EDatabaseError);
}

TEST_F(SQLiteTest, InsertEditAndDeleteWriteThroughToTheFile)
{
    InsertProduct(QStringLiteral("p1"), QStringLiteral("One"), QStringLiteral("acme"));
    InsertProduct(QStringLiteral("p2"), QStringLiteral("Two"), QStringLiteral("acme"));
    const auto query = OpenQuery(QStringLiteral("SELECT * FROM products"));

    // Edit: only the changed column is written, so a change made meanwhile
    // by another writer to another column survives.
    Db.ExecSQL(QStringLiteral("UPDATE products SET vendor = 'elsewhere' WHERE id = 'p1'"));
    query->Edit();
    query->FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("One, renamed"));
    query->FieldByName(QStringLiteral("createdAt"))
        .SetValue(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    query->Post();
    EXPECT_EQ(
        ReadBack(QStringLiteral("SELECT title, vendor, createdAt FROM products WHERE id = 'p1'")),
        (QList<QVariantList> {{QStringLiteral("One, renamed"), QStringLiteral("elsewhere"),
                               QStringLiteral("2023-05-06 07:08:09.000")}}));

    // Insert: unassigned columns take their defaults, and the row shows them.
    query->Append();
    query->FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("p3"));
    query->FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("Three"));
    query->Post();
    // The defaults of the file come back into the record: '' for handle and 0, as a 64-bit value,
    // for totalInventory.
    EXPECT_EQ(query->FieldByName(QStringLiteral("handle")).Value(), QVariant(QString()));
    EXPECT_EQ(query->FieldByName(QStringLiteral("totalInventory")).Value(), QVariant(qint64(0)));
    EXPECT_EQ(
        ReadBack(QStringLiteral("SELECT id, title, handle FROM products ORDER BY rowid")),
        (QList<QVariantList> {{QStringLiteral("p1"), QStringLiteral("One, renamed"), QString()},
                              {QStringLiteral("p2"), QStringLiteral("Two"), QString()},
                              {QStringLiteral("p3"), QStringLiteral("Three"), QString()}}));

    // Insert of an existing key updates that row in place: its rowid stays.
    const qint64 rowid
        = ReadBack(QStringLiteral("SELECT rowid FROM products WHERE id = 'p1'"))[0][0].toLongLong();
    query->Append();
    query->FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("p1"));
    query->FieldByName(QStringLiteral("handle")).SetValue(QStringLiteral("one"));
    query->Post();
    // The existing row is updated, and the record then shows the table's title, not the blank it
    // was appended with.
    EXPECT_EQ(query->FieldByName(QStringLiteral("title")).AsString(),
              QStringLiteral("One, renamed"))
        << "the row shows what the table holds";
    EXPECT_EQ(ReadBack(QStringLiteral(
                  "SELECT rowid, handle, COUNT(*) OVER () FROM products WHERE id = 'p1'")),
              (QList<QVariantList> {{rowid, QStringLiteral("one"), qint64(1)}}));

    // Reopened, the stored texts read back as the values written.
    query->Close();
    query->Open();
    ASSERT_EQ(query->RecordCount(), 3);
    ASSERT_TRUE(query->Locate(QStringLiteral("id"), QStringLiteral("p1")));
    // The stored text 2023-05-06 07:08:09.000 reads back as the same QDateTime.
    EXPECT_EQ(query->FieldByName(QStringLiteral("createdAt")).AsDateTime(),
              QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));

    // Delete, through the helper that deletes matching rows.
    TQzDataSetHelper::DeleteByFieldValue(*query, QStringLiteral("id"), QStringLiteral("p2"));
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = 'p2'"))[0][0]
                  .toLongLong(),
              0);
    // The row is gone from the file and from the open query alike.
    EXPECT_EQ(query->RecordCount(), 2);
}

TEST_F(SQLiteTest, WriteThroughQuotesNamesAndKeepsAFailedPostPending)
{
    const auto options = OpenQuery(QStringLiteral("SELECT * FROM options"));
    options->Append();
    options->FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("o1"));
    // "values" has to be quoted when the query writes the row; the read-back confirms it landed.
    options->FieldByName(QStringLiteral("values")).SetValue(QStringLiteral("S,M,L"));
    options->Post();
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT \"values\" FROM options"))[0][0].toString(),
              QStringLiteral("S,M,L"));

    // A table without a primary key upserts on its UNIQUE constraint.
    const auto items = OpenQuery(QStringLiteral("SELECT * FROM inventory_items WHERE id = :id"));
    // The keys come from the UNIQUE constraint, so an append with the same id and variant_id
    // updates that row.
    EXPECT_EQ(items->KeyFields(),
              (QStringList {QStringLiteral("id"), QStringLiteral("variant_id")}));
    // The same key pair is posted twice; the second post replaces DE with FR and leaves one row.
    for (const char* country : {"DE", "FR"}) {
        items->Append();
        items->FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("i1"));
        items->FieldByName(QStringLiteral("variant_id")).SetValue(QStringLiteral("v1"));
        items->FieldByName(QStringLiteral("countryCodeOfOrigin"))
            .SetValue(QString::fromLatin1(country));
        items->Post();
    }
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT countryCodeOfOrigin FROM inventory_items")),
              (QList<QVariantList> {{QStringLiteral("FR")}}));

    // The row went away meanwhile: the edit is refused and stays pending.
    Db.ExecSQL(QStringLiteral("DELETE FROM options"));
    // The row was deleted under the query, so the post finds nothing to update and throws. Edit
    // state and the typed value are kept.
    options->Edit();
    options->FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Size"));
    EXPECT_THROW(options->Post(), EDatabaseError);
    EXPECT_EQ(options->State(), TDataSetState::Edit);
    EXPECT_EQ(options->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Size"));
    options->Cancel();

    // A failed insert (NOT NULL key missing) keeps the new row for the user.
    options->Append();
    options->FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Colour"));
    EXPECT_THROW(options->Post(), ESQLiteError);
    EXPECT_EQ(options->State(), TDataSetState::Insert);
}

TEST_F(SQLiteTest, TransactionOnOneThreadNeverAbsorbsAnotherThreadsStatement)
{
    Db.ExecScript(QStringLiteral("CREATE TABLE counters (name TEXT PRIMARY KEY, n INTEGER);"
                                 "INSERT INTO counters VALUES ('main', 0);"
                                 "CREATE TABLE pages (id INTEGER);"));
    InsertProduct(QStringLiteral("p1"), QStringLiteral("v0"));
    const auto query = OpenQuery(QStringLiteral("SELECT * FROM products"));

    // The worker writes pages and rolls every one back: any statement of the
    // main thread that fell inside one would be rolled back with it.
    std::atomic<bool> done {false};
    // Counts the worker's completed rollback rounds.
    std::atomic<int> pages {0};
    std::thread worker([&] {
        // Keeps going until the main thread has finished and at least 20 rounds have run, so the
        // worker's transactions overlap the main thread's writes.
        while (!done.load() || pages.load() < 20) {
            TSQLiteTransaction transaction(Db);
            for (int row = 0; row < 20; ++row) {
                TFDParams params;
                params.Add(QStringLiteral("id")).SetValue(row);
                Db.ExecSQL(QStringLiteral("INSERT INTO pages (id) VALUES (:id)"), params);
            }
            transaction.Rollback();
            ++pages;
        }
    });

    constexpr int Updates = 200;
    for (int i = 1; i <= Updates; ++i) {
        Db.ExecSQL(QStringLiteral("UPDATE counters SET n = n + 1 WHERE name = 'main'"));
        // Every twentieth update also edits the product through the query: 10 edits in all, the
        // last being "v200".
        if (i % 20 == 0) {
            query->Edit();
            query->FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("v%1").arg(i));
            query->Post();
        }
    }
    done = true;
    worker.join();

    EXPECT_GE(pages.load(), 20);
    // All 200 increments and the last title reached the file, and no page insert survived, so no
    // statement of either thread was taken into the other's transaction.
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT n FROM counters"))[0][0].toLongLong(), Updates);
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT title FROM products"))[0][0].toString(),
              QStringLiteral("v%1").arg(Updates));
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT COUNT(*) FROM pages"))[0][0].toLongLong(), 0);
}

TEST_F(SQLiteTest, OnlyColumnsThatReadATableColumnAreWrittenThrough)
{
    InsertProduct(QStringLiteral("p1"), QStringLiteral("One"), QStringLiteral("acme"));
    // Four result columns: id as is, title aliased as name, an expression that is also named
    // title, and a concatenation.
    const auto query = OpenQuery(QStringLiteral("SELECT id, title AS name, upper(title) AS title, "
                                                "vendor || '!' AS shout FROM products"));
    const struct
    {
        const char* Field;
        bool CanModify;
    } cases[] = {{"id", true}, {"name", true}, {"title", false}, {"shout", false}};
    for (const auto& c : cases)
        EXPECT_EQ(query->FieldByName(QString::fromLatin1(c.Field)).CanModify(), c.CanModify)
            << c.Field;

    // An alias writes the column it reads; an expression refuses the edit and
    // leaves the record's other edits pending.
    query->Edit();
    query->FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Renamed"));
    for (const char* field : {"title", "shout"}) {
        try {
            query->FieldByName(QString::fromLatin1(field)).SetValue(QStringLiteral("X"));
            FAIL() << "an edit of " << field << " was taken";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Field '%1' cannot be modified").arg(field));
        }
    }
    // The alias writes the title column; vendor is left as it was.
    query->Post();
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT id, title, vendor FROM products")),
              (QList<QVariantList> {
                  {QStringLiteral("p1"), QStringLiteral("Renamed"), QStringLiteral("acme")}}));

    // A new record is written through the alias too and shows what was stored.
    query->Append();
    query->FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("p2"));
    query->FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Two"));
    query->Post();
    // After the post, the new record shows through the alias what was stored.
    EXPECT_EQ(query->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Two"));
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT title FROM products WHERE id = 'p2'")),
              (QList<QVariantList> {{QStringLiteral("Two")}}));

    // Rows that read no table column as it stands have nowhere to write.
    const auto computed = OpenQuery(QStringLiteral("SELECT upper(title) AS title FROM products"));
    // No column reads a table column as it stands, so the query as a whole refuses editing.
    EXPECT_FALSE(computed->CanModify());
    EXPECT_FALSE(computed->FieldByName(QStringLiteral("title")).CanModify());
    EXPECT_THROW(computed->Edit(), EDatabaseError);
}

TEST_F(SQLiteTest, APageIsWrittenAndReadWithOneStatementPreparedOnce)
{
    // One upsert per row and a page per transaction, as the cache writes a page.
    TFDCommand upsert(&Db);
    upsert.SetCommandText(QStringLiteral(
        "INSERT INTO products (id, title, totalInventory) VALUES (:id, :title, :stock) "
        "ON CONFLICT (id) DO UPDATE SET title = excluded.title, "
        "totalInventory = excluded.totalInventory"));
    constexpr int PageSize = 250;
    // Writes 250 upserts in one transaction and returns how many statements were newly prepared
    // while doing it.
    const auto writePage = [&](int APage) {
        const int before = GPrepared;
        TSQLiteTransaction transaction(Db);
        for (int row = 0; row < PageSize; ++row) {
            upsert.ParamByName(QStringLiteral("id")).SetValue(QStringLiteral("p%1").arg(row));
            upsert.ParamByName(QStringLiteral("title"))
                .SetValue(QStringLiteral("page %1 row %2").arg(APage).arg(row));
            upsert.ParamByName(QStringLiteral("stock")).SetValue(APage * 1000 + row);
            EXPECT_EQ(upsert.Execute(), 1);
        }
        transaction.Commit();
        return GPrepared - before;
    };
    // The upsert once, and the transaction's own statements.
    EXPECT_LE(writePage(0), 3);
    // The second page reuses all of them and prepares nothing.
    EXPECT_EQ(writePage(1), 0);
    // Page 1 overwrote the same ids p0 to p249, so 250 rows hold stock 1000 to 1249.
    EXPECT_EQ(
        ReadBack(QStringLiteral(
            "SELECT COUNT(*), MIN(totalInventory), MAX(totalInventory) FROM products")),
        (QList<QVariantList> {{qint64(PageSize), qint64(1000), qint64(1000 + PageSize - 1)}}));

    // Reading page after page prepares nothing after the first page, and
    // neither do row edits of the same columns.
    TFDQuery query;
    query.SetConnection(&Db);
    query.SetSQL(QStringLiteral("SELECT * FROM products WHERE totalInventory >= :low"));
    query.ParamByName(QStringLiteral("low")).SetValue(0);
    query.SetRecsMax(50);
    // Opening and closing once before counting lets the read's statements be prepared outside the
    // measured loop.
    query.Open();
    query.Close();
    const int before = GPrepared;
    QStringList firstIds;
    // Five pages of 50 rows; each row is edited so that handle equals id, with one post per row.
    for (int skip = 0; skip < PageSize; skip += 50) {
        query.SetRecsSkip(skip);
        query.Open();
        ASSERT_EQ(query.RecordCount(), 50);
        firstIds.append(query.FieldByName(QStringLiteral("id")).AsString());
        for (query.First(); !query.Eof(); query.Next()) {
            query.Edit();
            query.FieldByName(QStringLiteral("handle"))
                .SetValue(query.FieldByName("id").AsString());
            query.Post();
        }
        query.Close();
    }
    EXPECT_EQ(firstIds,
              (QStringList {QStringLiteral("p0"), QStringLiteral("p50"), QStringLiteral("p100"),
                            QStringLiteral("p150"), QStringLiteral("p200")}));
    // Across all five pages at most one new statement, the UPDATE behind the edits, is prepared.
    EXPECT_LE(GPrepared - before, 1) << "the UPDATE of the edits, once";
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT COUNT(*) FROM products WHERE handle = id")),
              (QList<QVariantList> {{qint64(PageSize)}}));
}

TEST_F(SQLiteTest, KeptStatementsRunOnTheFileOpenNow)
{
    TFDCommand insert(&Db);
    insert.SetCommandText(QStringLiteral("INSERT INTO products (id) VALUES (:id)"));
    insert.ParamByName(QStringLiteral("id")).SetValue(QStringLiteral("old"));
    insert.Execute();
    const auto query = OpenQuery(QStringLiteral("SELECT id FROM products"));
    query->Close();

    Db.Close();
    // With the connection closed, the kept command fails rather than running.
    EXPECT_THROW(insert.Execute(), EDatabaseError);
    const QString next = Dir.filePath(QStringLiteral("next.db"));
    Db.Open(next);
    Db.ExecScript(QString::fromLatin1(Schema));
    insert.ParamByName(QStringLiteral("id")).SetValue(QStringLiteral("new"));
    // The same command and query objects now run against next.db. The old file keeps only "old",
    // as ReadBack on FileName shows.
    insert.Execute();
    query->Open();
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("new"));
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT id FROM products")),
              (QList<QVariantList> {{QStringLiteral("old")}}));

    // A statement that outlives its connection is left unusable, not dangling.
    auto connection = std::make_unique<TSQLiteConnection>();
    connection->Open(next);
    TSQLiteStatement statement(*connection, QStringLiteral("SELECT COUNT(*) FROM products"));
    EXPECT_EQ(statement.Fetch().Rows, (QList<QVariantList> {{qint64(1)}}));
    connection.reset();
    // Destroying the connection detaches the statement, so Connection() reports nullptr and Fetch
    // throws.
    EXPECT_EQ(statement.Connection(), nullptr);
    EXPECT_THROW(statement.Fetch(), EDatabaseError);
}

TEST_F(SQLiteTest, MainThreadRunsPendingCallsWhileItWaitsForTheConnection)
{
    // A worker holds a page transaction and waits for the main thread, which
    // needs the connection meanwhile.
    std::atomic<bool> holding {false};
    std::atomic<bool> served {false};
    std::atomic<bool> gaveUp {false};
    std::thread worker([&] {
        TSQLiteTransaction transaction(Db);
        InsertProduct(QStringLiteral("p1"), QStringLiteral("from the worker"));
        holding = true;
        // Queues work for the main thread while the worker still holds the transaction; the worker
        // commits only after that work has run.
        TMainThread::Queue([&served] { served = true; });
        // Only so that a deadlock fails the test instead of hanging it.
        const QDeadlineTimer deadlock(std::chrono::seconds(30));
        // Polls until the queued call has run, bounded by the deadline.
        while (!served && !deadlock.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gaveUp = !served;
        transaction.Commit();
    });
    // Spins until the worker holds the transaction, so the main thread's query has to wait for the
    // connection.
    while (!holding)
        std::this_thread::yield();
    // To pass, the main thread has to run the queued call while it waits here. Only then does the
    // worker commit, and the query then sees the worker's row.
    const QList<QVariantList> rows = Db.Query(QStringLiteral("SELECT title FROM products")).Rows;
    worker.join();
    // Empties the queue after the join so that a call still pending, which captures served by
    // reference, cannot run after the test returns.
    TMainThread::ProcessPendingCalls();

    EXPECT_FALSE(gaveUp) << "the main thread blocked while the worker waited for it";
    EXPECT_EQ(rows, (QList<QVariantList> {{QStringLiteral("from the worker")}}))
        << "the main thread's statement ran after the worker's transaction";
}

TEST_F(SQLiteTest, AWorkerThatACallRunWhileTheMainThreadWaitsWaitsForGetsTheConnection)
{
    // The main thread waits for the connection, which a worker holds. One of
    // the calls it runs meanwhile lets the holder go on and waits for a second
    // worker, which needs the connection once the holder has let it go.
    std::atomic<bool> holding {false};
    std::atomic<bool> release {false};
    std::atomic<bool> secondDone {false};
    std::thread holder([&] {
        TSQLiteTransaction transaction(Db);
        InsertProduct(QStringLiteral("p1"), QStringLiteral("from the holder"));
        holding = true;
        // The holder keeps its transaction until it is released, or at most CTestSettleMs.
        const QDeadlineTimer bound(CTestSettleMs);
        while (!release && !bound.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        transaction.Commit();
    });
    while (!holding)
        std::this_thread::yield();

    std::thread second;
    bool secondInTime = false;
    // Runs inside the main thread's wait for the connection. It starts a second worker, releases
    // the holder, and then waits for the second worker's insert.
    TMainThread::Queue([&] {
        second = std::thread([&] {
            InsertProduct(QStringLiteral("p2"), QStringLiteral("from the second worker"));
            secondDone = true;
            // Wakes WaitFor, which checks secondDone again.
            TMainThread::WakeWaiters();
        });
        release = true;
        secondInTime = TMainThread::WaitFor([&] { return secondDone.load(); }, CTestSettleMs);
    });
    // This query waits for the connection while the holder has it and runs the queued call in the
    // meantime. It sees both rows because the call waits for p2 before returning.
    const QList<QVariantList> rows
        = Db.Query(QStringLiteral("SELECT id FROM products ORDER BY id")).Rows;
    holder.join();
    // The second thread exists only if the queued call ran.
    if (second.joinable())
        second.join();

    EXPECT_TRUE(secondInTime) << "the second worker was kept from the connection while the "
                                 "main thread waited for it";
    EXPECT_EQ(rows, (QList<QVariantList> {{QStringLiteral("p1")}, {QStringLiteral("p2")}}));
}

TEST_F(SQLiteTest, APageReadByKeyHoldsTheRowsTheOffsetGives)
{
    // Rows of other vendors between them, which the condition leaves out.
    for (int i = 0; i < 10; ++i) {
        InsertProduct(QStringLiteral("a%1").arg(i), QString(), QStringLiteral("acme"));
        if (i % 3 == 0)
            InsertProduct(QStringLiteral("o%1").arg(i), QString(), QStringLiteral("other"));
    }
    TFDQuery query;
    query.SetConnection(&Db);
    query.SetSQL(QStringLiteral("SELECT * FROM products WHERE vendor = :vendor"));
    query.ParamByName(QStringLiteral("vendor")).SetValue(QStringLiteral("acme"));
    query.SetRecsMax(3);
    const auto ids = [&query] {
        QStringList read;
        for (TDataSet& record : TQzDataSetHelper::GetEnumerator(query))
            read.append(record.FieldByName(QStringLiteral("id")).AsString());
        return read;
    };
    // Before the query has opened, FirstRowId reports 0.
    EXPECT_EQ(query.FirstRowId(), 0);
    QList<QStringList> byOffset;
    QList<QPair<qint64, qint64>> rowIds;
    // Offsets 0, 3, 6 and 9 with pages of 3 give [a0 a1 a2], [a3 a4 a5], [a6 a7 a8] and [a9].
    for (int skip = 0; skip < 12; skip += 3) {
        query.SetRecsSkip(skip);
        query.Open();
        byOffset.append(ids());
        rowIds.append({query.FirstRowId(), query.LastRowId()});
        query.Close();
    }
    ASSERT_EQ(byOffset.last(), QStringList {QStringLiteral("a9")});
    EXPECT_EQ(query.FirstRowId(), 0) << "closed";

    query.SetRecsSkip(0);
    // Every rowid the condition selects, in order: every third starts a page.
    const std::vector<qint64> all = query.PrepareRead().RowIds();
    ASSERT_EQ(all.size(), 10u);
    for (int page = 1; page < byOffset.size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(all[size_t(page) * 3], rowIds[page].first);
        // The page after the one before it, from the rowid after its last.
        query.SetRecsFromRowId(rowIds[page - 1].second + 1);
        query.Open();
        EXPECT_EQ(ids(), byOffset[page]);
        query.Close();
        // The same read apart from the query, on another thread.
        TFDQueryRead read = query.PrepareRead();
        std::thread([&read] { read.Execute(); }).join();
        query.OpenRead(std::move(read));
        EXPECT_EQ(ids(), byOffset[page]);
        EXPECT_EQ(query.FirstRowId(), rowIds[page].first);
        query.Close();
    }
}

// A page read for a view of other types gives the view's types from the
// start: the query's fields and values take them, named in any letter case.
TEST_F(SQLiteTest, AReadTakesTheTypesItIsGivenForItsFields)
{
    Db.ExecSQL(QStringLiteral("INSERT INTO products (id, totalInventory, isActive) "
                              "VALUES ('a', 7, 1)"));
    TFDQuery query;
    query.SetConnection(&Db);
    query.SetSQL(QStringLiteral("SELECT id, totalInventory, isActive FROM products"));
    TFDQueryRead read = query.PrepareRead();
    // "TOTALINVENTORY" matches totalInventory despite the letter case. "absent" matches no field,
    // is ignored, and adds no field.
    read.SetFieldTypes({{QStringLiteral("TOTALINVENTORY"), TFieldType::Integer},
                        {QStringLiteral("isActive"), TFieldType::Boolean},
                        {QStringLiteral("absent"), TFieldType::Float}});
    std::thread([&read] { read.Execute(); }).join();
    query.OpenRead(std::move(read));

    const TField& total = query.FieldByName(QStringLiteral("totalInventory"));
    const TField& active = query.FieldByName(QStringLiteral("isActive"));
    EXPECT_EQ(total.DataType(), TFieldType::Integer);
    EXPECT_EQ(active.DataType(), TFieldType::Boolean);
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).DataType(), TFieldType::WideString);
    // The value itself is converted as well, not just the field's declared type: 7 arrives as a
    // 32-bit int.
    EXPECT_EQ(total.Value().typeId(), QMetaType::Int);
    EXPECT_EQ(total.Value(), QVariant(7));
    EXPECT_EQ(active.Value(), QVariant(true));
    EXPECT_EQ(query.FieldCount(), 3);
}

// A page read straight into a view's fields: each row in the view's order
// and types, Null where the table has no column, with the rowids of the page;
// such a reading opens no query, whose fields would not match its rows.
TEST_F(SQLiteTest, AReadLaidOutForOtherFieldsGivesTheirRecords)
{
    Db.ExecSQL(QStringLiteral("INSERT INTO products (id, totalInventory, isActive) "
                              "VALUES ('a', 7, 1), ('b', 9, 0)"));
    TFDQuery query;
    query.SetConnection(&Db);
    query.SetSQL(QStringLiteral("SELECT * FROM products"));
    TFDQueryRead read = query.PrepareRead();
    // The layout's order and types decide each row. "image" is not in the table, and "ISACTIVE"
    // matches isActive regardless of case.
    read.SetLayout(
        {QStringLiteral("image"), QStringLiteral("ISACTIVE"), QStringLiteral("id"),
         QStringLiteral("totalInventory")},
        {TFieldType::WideString, TFieldType::Boolean, TFieldType::WideString, TFieldType::Integer});
    std::thread([&read] { read.Execute(); }).join();

    ASSERT_EQ(read.RowCount(), 2);
    const QVariantList second {read.Value(1, 0), read.Value(1, 1), read.Value(1, 2),
                               read.Value(1, 3)};
    // Row 1 is 'b': NULL for image, false for isActive 0, then id, then totalInventory 9 as an
    // int.
    EXPECT_EQ(
        second,
        (QVariantList {VarNull(), QVariant(false), QVariant(QStringLiteral("b")), QVariant(9)}));
    EXPECT_EQ(read.Value(0, 3).typeId(), QMetaType::Int);
    // ReadsColumn tells which layout columns come from the table: image does not.
    EXPECT_FALSE(read.ReadsColumn(0));
    EXPECT_TRUE(read.ReadsColumn(1));
    EXPECT_LT(read.FirstRowId(), read.LastRowId());
    // A read laid out for other fields cannot open the query, which stays inactive.
    EXPECT_THROW(query.OpenRead(std::move(read)), EDatabaseError);
    EXPECT_FALSE(query.Active());
}

// An integer the file holds reads into a field of any type as the general
// conversion makes it, and stays as it is where that fails (too large for the
// field): a page's integers take a shorter way there.
TEST_F(SQLiteTest, AnIntegerReadsAsItsFieldConvertsIt)
{
    const QStringList names {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("d"), QStringLiteral("e")};
    const QList<TFieldType> types {TFieldType::Integer, TFieldType::LargeInt, TFieldType::Boolean,
                                   TFieldType::WideString, TFieldType::Float};
    // Stores 0, 7 and -3000000000, which is below the 32-bit range, so the Integer conversion can
    // fail for it.
    for (const qint64 stored : {qint64(0), qint64(7), qint64(-3'000'000'000)}) {
        SCOPED_TRACE(stored);
        TFDQuery query;
        query.SetConnection(&Db);
        query.SetSQL(
            QStringLiteral("SELECT %1 AS a, %1 AS b, %1 AS c, %1 AS d, %1 AS e").arg(stored));
        TFDQueryRead read = query.PrepareRead();
        read.SetLayout(names, types);
        read.Execute();
        ASSERT_EQ(read.RowCount(), 1);
        for (qsizetype i = 0; i < types.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            // Expected starts as the qint64 that was stored. If the conversion to the field type
            // throws, it stays that way, so for Integer and -3000000000 the read must also give
            // the qint64.
            QVariant expected(stored);
            try {
                expected = TField::ConvertValue(expected, types[i]);
            } catch (const EConvertError&) {
            }
            EXPECT_EQ(read.Value(0, int(i)), expected);
            EXPECT_EQ(read.Value(0, int(i)).typeId(), expected.typeId());
        }
    }
}

// Such a page keeps its long texts in the file's form until they are read:
// each reads as it would have been read at once, as do the short texts and
// date-times beside it, also once the reading is gone, and a record leaves
// the table with them read, whether it is edited or taken.
TEST_F(SQLiteTest, APageReadLaterGivesItsLongTextsAsReadAtOnce)
{
    // 23 characters plus 80 accented ones, long enough to count as a long text for the page.
    const QString description = QStringLiteral("Linen in three washes, ") + QString(80, u'\u00e9');
    TFDCommand insert(&Db);
    insert.SetCommandText(QStringLiteral("INSERT INTO products (id, title, description, createdAt) "
                                         "VALUES (:id, 'Shirt', :text, :at)"));
    // One row has a valid date-time text, one has text that is not a date, and one has NULL.
    const QList<QPair<QString, QString>> rows {
        {QStringLiteral("read"), QStringLiteral("2024-03-01 09:30:00.000")},
        {QStringLiteral("edited"), QStringLiteral("not a date")},
        {QStringLiteral("taken"), QString()}};
    for (const auto& [id, at] : rows) {
        insert.ParamByName(QStringLiteral("id")).SetValue(id);
        insert.ParamByName(QStringLiteral("text")).SetValue(description);
        insert.ParamByName(QStringLiteral("at")).SetValue(at.isNull() ? VarNull() : QVariant(at));
        insert.Execute();
    }
    const QStringList names {QStringLiteral("id"), QStringLiteral("title"),
                             QStringLiteral("description"), QStringLiteral("createdAt")};
    const QList<TFieldType> types {TFieldType::WideString, TFieldType::WideString,
                                   TFieldType::WideMemo, TFieldType::DateTime};
    TFDMemTable view;
    for (qsizetype i = 0; i < names.size(); ++i)
        view.CreateField(names[i], types[i]);
    view.Open();
    {
        TFDQuery query;
        query.SetConnection(&Db);
        query.SetSQL(QStringLiteral("SELECT * FROM products ORDER BY rowid"));
        TFDQueryRead read = query.PrepareRead();
        read.SetLayout(names, types);
        std::thread([&read] { read.Execute(); }).join();
        EXPECT_EQ(read.Value(0, 2), QVariant(description));
        // The rows are moved into the view. The query and the read are destroyed at the closing
        // brace, and the values must still read correctly afterwards.
        view.AppendRecords(read.TakeRows());
    }

    ASSERT_EQ(view.RecordCount(), 3);
    EXPECT_EQ(view.RecordValue(0, 1), QVariant(QStringLiteral("Shirt")));
    EXPECT_EQ(view.RecordValue(0, 2), QVariant(description));
    EXPECT_EQ(view.RecordValue(0, 3), QVariant(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
    EXPECT_TRUE(VarIsNull(view.RecordValue(2, 3)));

    // Record 2, counting from 1, is the "edited" row.
    view.SetRecNo(2);
    view.Edit();
    EXPECT_EQ(view.FieldByName(QStringLiteral("description")).Value(), QVariant(description));
    EXPECT_EQ(view.FieldByName(QStringLiteral("createdAt")).Value(),
              QVariant(QStringLiteral("not a date")))
        << "a date-time that does not convert keeps its text";
    view.Cancel();

    const QList<QVariantList> taken = view.TakeRecords();
    ASSERT_EQ(taken.size(), 3);
    // Taken records come back with their long text already read: row index 2 is "taken", with the
    // description at index 2.
    EXPECT_EQ(taken.at(2).at(2), QVariant(description));
    EXPECT_EQ(taken.at(2).at(0), QVariant(QStringLiteral("taken")));
}

// A page's rows share one string for each text a column repeats (a vendor),
// and every text reads as it is stored: those that repeat, those that never
// do (a title, also past the number of texts kept), the empty text, texts of
// other alphabets and a text as long as those shared may be.
TEST_F(SQLiteTest, APageReadSharesTheTextsAColumnRepeats)
{
    // A plain vendor, the non-null empty text, a text with non-ASCII letters and a 64-character
    // text, repeated every fourth row.
    const QStringList vendors {QStringLiteral("Crateline"), QStringLiteral(""),
                               QStringLiteral("\u00c5sa & S\u00f6ner"), QString(64, u'v')};
    constexpr int Rows = 40;
    for (int i = 0; i < Rows; ++i)
        InsertProduct(QStringLiteral("p%1").arg(i), QStringLiteral("Crate \u00e9 %1").arg(i),
                      vendors[i % vendors.size()]);
    // Each of the 40 titles is different, so the titles never repeat while the vendors do.
    TFDQuery query;
    query.SetConnection(&Db);
    query.SetSQL(QStringLiteral("SELECT * FROM products ORDER BY rowid"));
    TFDQueryRead read = query.PrepareRead();
    read.SetLayout({QStringLiteral("title"), QStringLiteral("vendor")},
                   {TFieldType::WideString, TFieldType::WideString});
    read.Execute();
    ASSERT_EQ(read.RowCount(), Rows);
    for (int i = 0; i < Rows; ++i) {
        SCOPED_TRACE(i);
        const QString vendor = read.Value(i, 1).toString();
        EXPECT_EQ(read.Value(i, 0).toString(), QStringLiteral("Crate \u00e9 %1").arg(i));
        EXPECT_EQ(vendor, vendors[i % vendors.size()]);
        // InsertProduct bound the non-null empty text, so the page must give an empty QString
        // rather than a null one.
        EXPECT_FALSE(vendor.isNull()) << "the empty text is no NULL";
        // From row 4 on, each vendor is the same string as four rows earlier, so both point at the
        // same character data.
        if (i >= vendors.size()) {
            EXPECT_EQ(vendor.constData(),
                      read.Value(i - int(vendors.size()), 1).toString().constData());
        }
    }
}

TEST_F(SQLiteTest, AnUpsertKnowsWhetherItInserted)
{
    InsertProduct(QStringLiteral("b"), QStringLiteral("old"));
    TFDCommand upsert(&Db);
    upsert.SetCommandText(QStringLiteral("INSERT INTO products (id, title) VALUES (:id, :title) "
                                         "ON CONFLICT (id) DO UPDATE SET title = excluded.title"));
    TSQLiteTransaction transaction(Db);
    // b already exists and a repeats, so each Execute changes one row, but only a and c are new
    // rows.
    for (const char* id : {"a", "b", "c", "a"}) {
        upsert.ParamByName(QStringLiteral("id")).SetValue(QString::fromLatin1(id));
        upsert.ParamByName(QStringLiteral("title")).SetValue(QStringLiteral("new"));
        EXPECT_EQ(upsert.Execute(), 1) << id;
    }
    transaction.Commit();
    EXPECT_EQ(upsert.InsertedRows(), 2) << "a and c; b and a again were updated";

    // Changing the command text resets the insert count, and a plain UPDATE adds nothing to it.
    upsert.SetCommandText(QStringLiteral("UPDATE products SET title = :title WHERE id = :id"));
    EXPECT_EQ(upsert.InsertedRows(), 0);
    upsert.ParamByName(QStringLiteral("id")).SetValue(QStringLiteral("c"));
    upsert.ParamByName(QStringLiteral("title")).SetValue(QStringLiteral("newer"));
    upsert.Execute();
    EXPECT_EQ(upsert.InsertedRows(), 0);
}
