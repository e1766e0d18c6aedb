/*
 * Tests TDataApp, the cache database of one store. Each test points HOME at a temporary folder,
 * builds a TDataApp that reads its store name from the fixture's FStoreName, and calls Reconnect
 * to open or create that store's file. It then checks the result through a separate SQLite
 * connection on the same file. The checks cover the tables, indexes and version row of a new file,
 * the rebuild of a file of another version, a current file that only gains missing tables,
 * failures that raise the connection error and leave the file alone, store switches, the rejection
 * of foreign table and field names, statements with transactions, and the splash steps.
 */
#include "Shopify.Constants.h"
#include "Shopify.Data.App.h"
#include "TestAppFolder.h"
#include "TestCore.h"
#include "TestTempDir.h"
#include "TestWorker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// The cache's tables in creation order. They are compared with sqlite_master ordered by rowid and
// with the names in TDataApp::DBStruct. The configuration table comes first, which lets the
// rebuild test skip it with mid(1).
const QStringList ScriptTables {"configuration",    "products",      "collections",
                                "variants",         "options",       "images",
                                "collection_image", "variant_image", "inventory_items",
                                "inventory_levels", "locations",     "stale_rows"};

// The cache database's file format as the sqlite3 command-line shell shows it.
const char* const ExpectedSchema = R"(CREATE TABLE configuration (
  name NVARCHAR2 PRIMARY KEY NOT NULL,
  value NVARCHAR2 NOT NULL,
  CONSTRAINT PK_configuration UNIQUE (name)
);
CREATE TABLE products (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  handle NVARCHAR2(128) DEFAULT '',
  title NVARCHAR2(255) DEFAULT '',
  status NVARCHAR2(20),
  productType NVARCHAR2(128),
  vendor NVARCHAR2(128),
  description NTEXT,
  descriptionHtml TEXT,
  tracksInventory INTEGER DEFAULT 0,
  totalInventory INTEGER DEFAULT 0,
  totalVariants INTEGER DEFAULT 0,
  hasOnlyDefaultVariant INTEGER DEFAULT 0,
  hasOutOfStockVariants INTEGER DEFAULT 0,
  isGiftCard INTEGER DEFAULT 0,
  seo_title NVARCHAR2(255) DEFAULT NULL,
  seo_description TEXT DEFAULT NULL,
  tags TEXT DEFAULT '',
  createdAt DATETIME,
  updatedAt DATETIME,
  publishedAt DATETIME,
  CONSTRAINT PK_products UNIQUE (id)
);
CREATE TABLE collections (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  title NVARCHAR2(255) DEFAULT '',
  description TEXT,
  descriptionHtml TEXT,
  handle NVARCHAR2(128) DEFAULT '',
  seo_title NVARCHAR2(255) DEFAULT NULL,
  seo_description TEXT DEFAULT NULL,
  sortOrder NVARCHAR2(20),
  isCustom INTEGER DEFAULT 0,
  ruleSet TEXT,
  productsCount INTEGER DEFAULT 0,
  updatedAt DATETIME,
  CONSTRAINT PK_collections UNIQUE (id)
);
CREATE TABLE variants (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  title NVARCHAR2(255) DEFAULT '',
  displayName NVARCHAR2(255) DEFAULT '',
  availableForSale INTEGER DEFAULT 0,
  sku NVARCHAR2(128) DEFAULT '',
  barcode NVARCHAR2(20) DEFAULT '',
  tracked INTEGER DEFAULT 0,
  inventory_item_id NVARCHAR2 DEFAULT '',
  inventoryPolicy NVARCHAR2(10) DEFAULT 'DENY',
  inventoryQuantity INTEGER DEFAULT 0,
  price FLOAT,
  compareAtPrice FLOAT,
  taxable INTEGER DEFAULT 0,
  taxCode NVARCHAR2(64) DEFAULT '',
  unitCost FLOAT,
  requiresShipping INTEGER DEFAULT 0,
  weight FLOAT,
  weightUnit NVARCHAR2(10) DEFAULT '',
  countryCodeOfOrigin NVARCHAR2(32) DEFAULT '',
  provinceCodeOfOrigin NVARCHAR2(32) DEFAULT '',
  harmonizedSystemCode NVARCHAR2(32) DEFAULT '',
  createdAt DATETIME,
  updatedAt DATETIME,
  position INTEGER DEFAULT 0,
  CONSTRAINT PK_variants UNIQUE (id)
);
CREATE INDEX id_parent ON variants (id_parent);
CREATE TABLE options (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  name NVARCHAR2(255) DEFAULT '',
  position INTEGER DEFAULT 0,
  "values" NVARCHAR2 DEFAULT '',
  CONSTRAINT PK_options UNIQUE (id)
);
CREATE INDEX idx_opt_parent ON options (id_parent);
CREATE TABLE images (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  altText TEXT DEFAULT '',
  width INTEGER DEFAULT 0,
  height INTEGER DEFAULT 0,
  originalSrc NVARCHAR2(512),
  transformedSrc NVARCHAR2(512),
  position INTEGER DEFAULT 0,
  CONSTRAINT PK_images UNIQUE (id, id_parent)
);
CREATE INDEX idx_image_id ON images (id);
CREATE INDEX idx_image_parent ON images (id_parent);
CREATE TABLE collection_image (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  altText TEXT DEFAULT '',
  width INTEGER DEFAULT 0,
  height INTEGER DEFAULT 0,
  originalSrc NVARCHAR2(512),
  transformedSrc NVARCHAR2(512),
  CONSTRAINT PK_images UNIQUE (id, id_parent)
);
CREATE INDEX idx_c_img_parent ON collection_image (id_parent);
CREATE INDEX idx_c_img_id ON collection_image (id);
CREATE TABLE variant_image (
  id NVARCHAR2 NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  CONSTRAINT PK_variant_image UNIQUE (id, id_parent)
);
CREATE INDEX idx_v_img_parent ON variant_image (id_parent);
CREATE INDEX idx_v_img_id ON variant_image (id);
CREATE TABLE inventory_items (
  id NVARCHAR2 NOT NULL,
  variant_id NVARCHAR2 NOT NULL,
  countryCodeOfOrigin NVARCHAR2(32) DEFAULT '',
  CONSTRAINT PK_inventory_items UNIQUE (id, variant_id)
);
CREATE INDEX idx_v_inventory_items_variant_id ON inventory_items (variant_id);
CREATE INDEX idx_v_inventory_items_id ON inventory_items (id);
CREATE TABLE inventory_levels (
  id NVARCHAR2 NOT NULL,
  inventory_item_id NVARCHAR2 NOT NULL,
  location_id NVARCHAR2 DEFAULT '',
  location_name NVARCHAR2 DEFAULT '',
  available INTEGER DEFAULT 0,
  incoming INTEGER DEFAULT 0,
  CONSTRAINT PK_inventory_levels UNIQUE (id, inventory_item_id)
);
CREATE INDEX idx_v_inventory_levels_inventory_item_id ON inventory_levels (inventory_item_id);
CREATE INDEX idx_v_inventory_levels_id ON inventory_levels (id);
CREATE TABLE locations (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  name NVARCHAR2(255) DEFAULT '',
  isActive BOOLEAN DEFAULT 0,
  Activatable BOOLEAN DEFAULT 0,
  AddressVerified BOOLEAN DEFAULT 0,
  Deactivatable BOOLEAN DEFAULT 0,
  DeactivatedAt DATETIME,
  Deletable BOOLEAN DEFAULT 0,
  FulfillsOnlineOrders BOOLEAN DEFAULT 0,
  HasActiveInventory BOOLEAN DEFAULT 0,
  HasUnfulfilledOrders BOOLEAN DEFAULT 0,
  ShipsInventory BOOLEAN DEFAULT 0,
  LegacyResourceId INTEGER DEFAULT 0,
  address1 NVARCHAR2(255),
  address2 NVARCHAR2(255),
  city NVARCHAR2(128),
  country NVARCHAR2(128),
  countryCode NVARCHAR2(128),
  latitude DECIMAL,
  longitude DECIMAL,
  phone NVARCHAR2(128),
  zip NVARCHAR2(128),
  province NVARCHAR2(128),
  provinceCode NVARCHAR2(128),
  formatted NVARCHAR2(255),
  updatedAt DATETIME,
  CONSTRAINT PK_locations UNIQUE (id)
);
CREATE TABLE stale_rows (
  table_name NVARCHAR2 NOT NULL,
  id NVARCHAR2 NOT NULL,
  CONSTRAINT PK_stale_rows UNIQUE (table_name, id)
);
)";

// HOME pointed at a temporary folder, so that the data folder lies inside it.
class DataAppTest : public ::testing::Test
{
protected:
    // HOME is saved before it is overwritten so TearDown can put it back. Each test gets its own
    // FHome folder, so no store file carries over between tests.
    void SetUp() override
    {
        FSavedHome = qgetenv("HOME");
        qputenv("HOME", FHome.path().toUtf8());
    }
    // Restores the value saved in SetUp.
    void TearDown() override { qputenv("HOME", FSavedHome); }

    // The lambda captures this and is called on each Reconnect, so a change to FStoreName between
    // two Reconnect calls switches the store. The app must not outlive the fixture.
    std::unique_ptr<TDataApp> NewDataApp()
    {
        return std::make_unique<TDataApp>([this] { return FStoreName; });
    }

    // The path the app is expected to use. For example, store "store-a" gives the app folder under
    // FHome followed by /Data/store-a.db.
    QString StoreFile(const QString& AStoreName) const
    {
        return TestAppFolder(FHome.path()) + "/Data/" + AStoreName + ".db";
    }

    // A connection of its own on the store's file, as another program would open it.
    static std::unique_ptr<TSQLiteConnection> OpenFile(const QString& AFileName)
    {
        auto connection = std::make_unique<TSQLiteConnection>();
        connection->Open(AFileName);
        return connection;
    }

    // Keeps only the first column of each row, as text.
    static QStringList Column(TSQLiteConnection& AConnection, const QString& ASql)
    {
        QStringList values;
        for (const QVariantList& row : AConnection.Query(ASql).Rows)
            values.append(row.first().toString());
        return values;
    }

    static QStringList Tables(TSQLiteConnection& AConnection)
    {
        // With ESCAPE '^' the underscore is matched literally, so only names starting with
        // "sqlite_" are left out. Ordering by rowid gives creation order.
        return Column(AConnection,
                      "SELECT name FROM sqlite_master WHERE type = 'table' "
                      "AND name NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY rowid");
    }

    // The table name is appended to the SQL unquoted, and the table must exist.
    static int Count(TSQLiteConnection& AConnection, const QString& ATable)
    {
        return AConnection.Query("SELECT COUNT(*) FROM " + ATable).Rows.first().first().toInt();
    }

    // A current file of the store with rows in products and locations.
    void CreateFilledFile()
    {
        // The app is destroyed at the end of this method, so its connection is closed before the
        // caller opens its own.
        auto app = NewDataApp();
        app->Reconnect();
        app->ExecSQL("INSERT INTO products (id, title) VALUES ('gid://shopify/Product/1', 'Mug')");
        app->ExecSQL(
            "INSERT INTO locations (id, name) VALUES ('gid://shopify/Location/1', 'Shop')");
    }

    TestTempDir FHome;
    QByteArray FSavedHome;
    QString FStoreName = QStringLiteral("velmora-test");
};

} // namespace

TEST_F(DataAppTest, NewFileGetsEveryTableAndIndexInOrderAndOneVersionRow)
{
    auto app = NewDataApp();
    // Constructing the app opens nothing; only Reconnect does.
    EXPECT_FALSE(app->Connected());
    app->Reconnect();
    ASSERT_TRUE(app->Connected());
    EXPECT_EQ(app->FileName(), StoreFile(FStoreName));

    auto file = OpenFile(StoreFile(FStoreName));
    EXPECT_EQ(Tables(*file), ScriptTables);
    // "sql IS NOT NULL" leaves out the indexes SQLite makes itself for PRIMARY KEY and UNIQUE
    // constraints, which have no SQL text. Only the twelve named indexes of the scripts remain.
    QStringList indexes = Column(*file,
                                 "SELECT name FROM sqlite_master WHERE type = 'index' "
                                 "AND sql IS NOT NULL");
    indexes.sort();
    EXPECT_EQ(
        indexes,
        QStringList({"id_parent", "idx_c_img_id", "idx_c_img_parent", "idx_image_id",
                     "idx_image_parent", "idx_opt_parent", "idx_v_img_id", "idx_v_img_parent",
                     "idx_v_inventory_items_id", "idx_v_inventory_items_variant_id",
                     "idx_v_inventory_levels_id", "idx_v_inventory_levels_inventory_item_id"}));
    const TSQLiteResult config = file->Query("SELECT name, value FROM configuration");
    // A new file holds exactly one configuration row, the version, stored as the text "4".
    ASSERT_EQ(config.Rows.size(), 1);
    EXPECT_EQ(config.Rows[0][0].toString(), "version");
    EXPECT_EQ(config.Rows[0][1].toString(), "4");

    QStringList scriptNames;
    for (const TDBScript& script : TDataApp::DBStruct())
        scriptNames.append(script.Name);
    EXPECT_EQ(scriptNames, ScriptTables);
}

TEST_F(DataAppTest, CommandLineShellShowsTheExpectedSchema)
{
    NewDataApp()->Reconnect();
    // findExecutable returns an empty string when sqlite3 is not on the PATH, and the assertion
    // then stops the test.
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    ASSERT_FALSE(shell.isEmpty()) << "the sqlite3 shell is installed by scripts/setup";

    QProcess process;
    process.start(shell, {StoreFile(FStoreName), ".schema"});
    // Waits up to 60000 ms for the shell to exit.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The shell's text must match ExpectedSchema character for character, so any change to a
    // creation script's SQL changes this output too.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), QString(ExpectedSchema));
}

TEST_F(DataAppTest, FileOfAnotherVersionHasEveryTableDroppedAndCreatedAgain)
{
    struct Case
    {
        const char* name;
        const char* change;
    };
    const Case cases[] = {
        {"older version", "UPDATE configuration SET value = '3' WHERE name = 'version'"},
        {"version not a number", "UPDATE configuration SET value = 'abc' WHERE name = 'version'"},
        {"version row missing", "DELETE FROM configuration"},
        {"configuration missing", "DROP TABLE configuration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // &c - cases is the case's index, so the cases use the stores store-0 to store-3 and each
        // starts from a fresh file.
        FStoreName = QString("store-%1").arg(&c - cases);
        CreateFilledFile();
        {
            auto file = OpenFile(StoreFile(FStoreName));
            file->ExecSQL(c.change);
            // A table of an older layout and a table of another program.
            file->ExecSQL("DROP TABLE variants");
            file->ExecSQL("CREATE TABLE variants (id NVARCHAR2, old_column INTEGER)");
            file->ExecSQL("INSERT INTO variants VALUES ('gid://shopify/ProductVariant/1', 7)");
            file->ExecSQL("CREATE TABLE notes (text TEXT)");
            file->ExecSQL("INSERT INTO notes VALUES ('keep me')");
        }

        // The version row here is '3', 'abc', missing, or in a missing table, so it is never "4"
        // and Reconnect rebuilds every script table.
        NewDataApp()->Reconnect();

        auto file = OpenFile(StoreFile(FStoreName));
        QStringList expectedTables = ScriptTables;
        // notes is not a cache table and must survive. The comparison uses sets because notes was
        // created after the script tables.
        expectedTables.insert(0, "notes");
        QStringList tables = Tables(*file);
        EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()),
                  QSet<QString>(expectedTables.begin(), expectedTables.end()));
        // mid(1) skips configuration, which now holds the new version row.
        for (const QString& table : ScriptTables.mid(1))
            EXPECT_EQ(Count(*file, table), 0) << table.toStdString();
        // 25 is the column count of the script's variants table, not the two-column table created
        // above.
        EXPECT_EQ(file->TableColumns("variants").size(), 25);
        EXPECT_EQ(Column(*file, "SELECT name || '=' || value FROM configuration"),
                  QStringList {"version=4"});
        EXPECT_EQ(Column(*file, "SELECT text FROM notes"), QStringList {"keep me"});
    }
}

TEST_F(DataAppTest, CurrentFileGetsOnlyItsMissingTablesAndKeepsEverythingElse)
{
    CreateFilledFile();
    {
        auto file = OpenFile(StoreFile(FStoreName));
        file->ExecSQL("DROP TABLE locations");
        // An existing table is never altered, whatever its layout.
        file->ExecSQL("DROP TABLE collections");
        file->ExecSQL("CREATE TABLE collections (id NVARCHAR2, extra TEXT)");
        file->ExecSQL("INSERT INTO collections VALUES ('gid://shopify/Collection/1', 'x')");
        file->ExecSQL("CREATE TABLE notes (text TEXT)");
        file->ExecSQL("INSERT INTO notes VALUES ('keep me')");
    }

    auto app = NewDataApp();
    // The version is current, so only the dropped locations table is created again.
    app->Reconnect();

    auto file = OpenFile(StoreFile(FStoreName));
    EXPECT_TRUE(Tables(*file).contains("locations"));
    EXPECT_EQ(Count(*file, "locations"), 0);
    EXPECT_EQ(Column(*file, "SELECT title FROM products"), QStringList {"Mug"});
    EXPECT_EQ(Column(*file, "SELECT extra FROM collections"), QStringList {"x"});
    EXPECT_EQ(Column(*file, "SELECT text FROM notes"), QStringList {"keep me"});
    // Still one row, so the version row was not inserted a second time.
    EXPECT_EQ(Count(*file, "configuration"), 1);
}

TEST_F(DataAppTest, FailingSchemaUpdateLeavesTheFileAsItWas)
{
    CreateFilledFile();
    {
        auto file = OpenFile(StoreFile(FStoreName));
        // An older version makes Reconnect try the full rebuild.
        file->ExecSQL("UPDATE configuration SET value = '3'");
        // Takes the name of an index the scripts create, so the update fails.
        file->ExecSQL("CREATE TABLE notes (text TEXT)");
        file->ExecSQL("DROP INDEX idx_image_id");
        file->ExecSQL("CREATE INDEX idx_image_id ON notes (text)");
    }

    auto app = NewDataApp();
    // Creating idx_image_id fails because that name is already an index on notes. Reconnect raises
    // and leaves the app disconnected.
    EXPECT_THROW(app->Reconnect(), EDataConnectionError);
    EXPECT_FALSE(app->Connected());

    auto file = OpenFile(StoreFile(FStoreName));
    // The products row and version '3' are still there, so the test expects the rebuild's drops to
    // be undone along with the failed creation.
    EXPECT_EQ(Column(*file, "SELECT title FROM products"), QStringList {"Mug"});
    EXPECT_EQ(Column(*file, "SELECT value FROM configuration"), QStringList {"3"});
}

TEST_F(DataAppTest, FileThatIsNoDatabaseOrCannotBeOpenedRaisesTheConnectionError)
{
    // 200 copies of a 24-character sentence, 4800 bytes of plain text.
    const QByteArray garbage = QByteArray("This is not a database. ").repeated(200);
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> prepare;
    };
    const Case cases[] = {
        {"not a database",
         [&garbage](const QString& AFileName) {
             QFile file(AFileName);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(garbage);
         }},
        {"a folder",
         [](const QString& AFileName) {
             // A folder is created at the path where the store file belongs.
             ASSERT_TRUE(QDir().mkpath(AFileName));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FStoreName = QString("store-%1").arg(&c - cases);
        // The Data folder must exist before prepare writes into it.
        QDir().mkpath(QFileInfo(StoreFile(FStoreName)).path());
        c.prepare(StoreFile(FStoreName));

        auto app = NewDataApp();
        try {
            app->Reconnect();
            ADD_FAILURE() << "no error raised";
        } catch (const EDataConnectionError& e) {
            // The error message must contain the file's path.
            EXPECT_TRUE(e.Message().contains(StoreFile(FStoreName))) << e.what();
        }
        EXPECT_FALSE(app->Connected());
        // Once the app has failed to connect, ExecSQL raises EDatabaseError instead of running.
        EXPECT_THROW(app->ExecSQL("SELECT 1"), EDatabaseError);
    }
    // Nothing was written over the file that is no database.
    QFile file(StoreFile("store-0"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

namespace {

// Runs AProc on a thread of its own that meets the file system's rights as
// an unprivileged user does: as root, who may write any file and create
// files in any folder, the thread takes the file-system identity of
// "nobody" (an identity of the thread alone, gone with it); as another user
// it keeps that user's.
void RunWithoutFilePrivileges(const std::function<void()>& AProc)
{
    constexpr uid_t Nobody = 65534;
    // TWorker runs the lambda on a thread of its own. Only the file-system ids of that thread
    // change, so the rest of the test process keeps its rights.
    TWorker worker([&AProc] {
        if (::geteuid() == 0) {
            ::setfsgid(Nobody);
            ::setfsuid(Nobody);
            // A call that changes nothing answers the identity in force.
            ASSERT_EQ(::setfsuid(Nobody), int(Nobody)) << "the file-system identity stays root";
        }
        // AProc runs on the worker thread, so assertions inside it are recorded from that thread.
        AProc();
    });
    // The test fails if Join reports false.
    ASSERT_TRUE(worker.Join());
}

} // namespace

TEST_F(DataAppTest, AFileThatOpensButCannotBeWrittenRaisesTheConnectionError)
{
    const QString fileName = StoreFile(FStoreName);
    const QString folder = QFileInfo(fileName).path();
    // ReadOnly grants read to owner, group and others, and ReadWrite adds write. Searchable grants
    // execute, which a folder needs for the files in it to be reached.
    constexpr auto ReadOnly
        = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    constexpr auto ReadWrite
        = ReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    constexpr auto Searchable
        = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const struct
    {
        const char* Name;
        QFileDevice::Permissions File;
        QFileDevice::Permissions Folder;
    } cases[] = {
        {"a read-only file", ReadOnly, ReadWrite | Searchable},
        // The file may be written, but no journal can be made beside it.
        {"a folder where no file can be created", ReadWrite, ReadOnly | Searchable},
    };
    // The file is created while the test still holds its full rights.
    CreateFilledFile();
    // The folders above the file are open to every user.
    QFile(FHome.path()).setPermissions(QFile(FHome.path()).permissions() | ReadOnly | Searchable);
    // The guard restores the rights when the test ends, even after a failed assertion, so the
    // files in the folder can be removed afterwards.
    const auto restore = qScopeGuard([&] {
        QFile(folder).setPermissions(ReadWrite | Searchable);
        QFile(fileName).setPermissions(ReadWrite);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QFile(fileName).setPermissions(c.File));
        ASSERT_TRUE(QFile(folder).setPermissions(c.Folder));

        // A new app for each case, whose Reconnect runs on the worker under reduced rights.
        auto app = NewDataApp();
        RunWithoutFilePrivileges([&] {
            try {
                app->Reconnect();
                ADD_FAILURE() << "no error raised";
            } catch (const EDataConnectionError& e) {
                // The expected text is the path in native separators followed by the SQLite
                // message.
                EXPECT_EQ(e.Message(),
                          QStringLiteral("The cache database \"%1\" cannot be written: attempt "
                                         "to write a readonly database")
                              .arg(QDir::toNativeSeparators(fileName)))
                    << e.what();
            }
        });
        // The failed open leaves the app disconnected in both cases.
        EXPECT_FALSE(app->Connected());
    }
    // Nothing was left beside the file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {FStoreName + ".db"});
}

TEST_F(DataAppTest, StoreSwitchReopensOnTheNewStoresFile)
{
    auto app = NewDataApp();
    FStoreName = "store-a";
    app->Reconnect();
    app->ExecSQL("INSERT INTO products (id) VALUES ('gid://shopify/Product/1')");

    FStoreName = "store-b";
    app->Reconnect();
    EXPECT_EQ(app->FileName(), StoreFile("store-b"));
    // store-b's file is new, so it has no products.
    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 0);

    FStoreName = "store-a";
    app->Reconnect();
    // Back on store-a, the row written before the switch is still there.
    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 1);

    // A name that is no store name never reaches the file system; the file of
    // the previous store is closed all the same.
    for (const QString& name : {QString(), QString("../store-a"), QString("a b")}) {
        FStoreName = name;
        // Covers an empty name, a name with a path part, and a name with a space.
        EXPECT_THROW(app->Reconnect(), EDataConnectionError) << name.toStdString();
        EXPECT_FALSE(app->Connected());
    }

    // Reopening would roll back the open transaction.
    FStoreName = "store-a";
    app->Reconnect();
    // The transaction stays open until the end of the test. Reconnect must refuse with
    // EInvalidOperation and keep store-a's file open.
    TDataTransaction transaction(*app);
    EXPECT_THROW(app->Reconnect(), EInvalidOperation);
    EXPECT_EQ(app->FileName(), StoreFile("store-a"));
}

TEST_F(DataAppTest, StoreSwitchWaitsForAWorkersTransactionOnTheOldFile)
{
    auto app = NewDataApp();
    FStoreName = "store-a";
    app->Reconnect();

    std::atomic<bool> inTransaction {false};
    // The worker's transaction inserts one row, signals, sleeps 300 ms, then inserts a second row
    // and commits. The switch therefore falls inside the open transaction.
    TWorker worker([&] {
        TDataTransaction transaction(*app);
        app->ExecSQL("INSERT INTO products (id) VALUES ('gid://shopify/Product/1')");
        inTransaction = true;
        QThread::msleep(300);
        app->ExecSQL("INSERT INTO products (id) VALUES ('gid://shopify/Product/2')");
        transaction.Commit();
    });
    // Waits until the first insert has happened, so Reconnect below meets the open transaction.
    while (!inTransaction)
        QThread::msleep(5);

    FStoreName = "store-b";
    // Reconnect has to wait for the worker's commit on store-a before it opens store-b.
    app->Reconnect();
    ASSERT_TRUE(worker.Join());

    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 0);
    auto file = OpenFile(StoreFile("store-a"));
    // Both rows reached store-a, so the switch neither rolled back nor cut off the worker's
    // transaction.
    EXPECT_EQ(Count(*file, "products"), 2);
}

TEST_F(DataAppTest, LastTableFieldValueIsTheRowInsertedLast)
{
    auto app = NewDataApp();
    app->Reconnect();
    // An empty table gives an empty string.
    EXPECT_EQ(app->GetLastTableFieldValue(Ttn::Products, Tfn::Id), "");

    // As text these ids sort as /10, /5, /7, /9, and as numbers 10 is the largest. The expected /7
    // is neither maximum, only the last row inserted.
    for (const char* id : {"gid://shopify/Product/5", "gid://shopify/Product/9",
                           "gid://shopify/Product/10", "gid://shopify/Product/7"}) {
        TFDParams params;
        params.Add("id").SetValue(QString(id));
        ASSERT_TRUE(app->ExecSQL("INSERT INTO products (id) VALUES (:id)", params));
    }
    // Updating a row keeps its place in the order of insertion.
    app->ExecSQL("UPDATE products SET title = 'Mug' WHERE id = 'gid://shopify/Product/9'");
    app->ExecSQL("INSERT INTO options (id, id_parent, \"values\") VALUES ('o1', 'p1', 'S,M')");

    EXPECT_EQ(app->GetLastTableFieldValue(Ttn::Products, Tfn::Id), "gid://shopify/Product/7");
    // The column default 0 comes back as the text "0".
    EXPECT_EQ(app->GetLastTableFieldValue(Ttn::Products, "totalInventory"), "0");
    // The field name is passed bare even though the column "values" has to be quoted in SQL.
    EXPECT_EQ(app->GetLastTableFieldValue(Ttn::Options, "values"), "S,M");
    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 4);

    // Blank table or field names give an empty string or 0 instead of raising.
    EXPECT_EQ(app->GetLastTableFieldValue(Ttn::Products, "  "), "");
    EXPECT_EQ(app->GetLastTableFieldValue("", Tfn::Id), "");
    EXPECT_EQ(app->GetCountTableRows(""), 0);

    // Names that are not the cache's never reach a statement.
    EXPECT_THROW(app->GetCountTableRows("products; DROP TABLE products"), EArgumentException);
    // notes is not a cache table, so it is refused like the injected text above.
    EXPECT_THROW(app->GetCountTableRows("notes"), EArgumentException);
    EXPECT_THROW(app->GetLastTableFieldValue("notes", Tfn::Id), EArgumentException);
    EXPECT_THROW(app->GetLastTableFieldValue(Ttn::Products, "id FROM products --"),
                 EArgumentException);
    // id_parent is a column of other cache tables but not of products, so it is refused.
    EXPECT_THROW(app->GetLastTableFieldValue(Ttn::Products, "id_parent"), EArgumentException);
    // The count is unchanged, so none of the refused names ran as SQL.
    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 4);
}

TEST_F(DataAppTest, StatementsQueriesCommandsAndTransactionsRunOnTheCache)
{
    auto app = NewDataApp();
    app->Reconnect();

    // Blank or whitespace-only statements return false without raising.
    EXPECT_FALSE(app->ExecSQL(" \t\r\n"));
    EXPECT_FALSE(app->ExecSQL(""));
    EXPECT_THROW(app->ExecSQL("INSERT INTO nowhere VALUES (1)"), EDatabaseError);

    TFDCommand command;
    // Attaching binds the command to the app's cache connection before it executes.
    app->AttachDataSet(&command);
    command.SetCommandText("INSERT INTO products (id, title) VALUES (:id, :title)");
    command.ParamByName("id").SetValue("gid://shopify/Product/1");
    // The quotes go through the parameter unchanged, as the query below shows.
    command.ParamByName("title").SetValue("Mug \"large\"");
    command.Execute();

    TFDQuery query;
    app->AttachDataSet(&query);
    query.SetSQL("SELECT * FROM products");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName("title").AsString(), "Mug \"large\"");

    app->ExecSQL("INSERT INTO images (id, id_parent, originalSrc) VALUES "
                 "('i1', 'gid://shopify/Product/1', 'a.png'), ('i2', 'p2', 'b.png'), "
                 "('i3', 'gid://shopify/Product/1', 'c.png')");
    TEntityList images(Ttn::Images, {Tfn::Id});
    // The entry i0 added here shows that OpenEntityList adds to the list and does not empty it
    // first.
    images.AddEntity(QVariantList {"i0"});
    // Blank SQL returns false and leaves the list's one entry in place.
    EXPECT_FALSE(app->OpenEntityList("  ", images));
    EXPECT_EQ(images.ItemsCount(), 1);
    TFDParams params;
    params.Add("parent").SetValue("gid://shopify/Product/1");
    ASSERT_TRUE(app->OpenEntityList("SELECT id, originalSrc FROM images "
                                    "WHERE id_parent = :parent ORDER BY id DESC",
                                    images, params));
    ASSERT_EQ(images.ItemsCount(), 3);
    // i0 comes first, then i3 and i1 in the query's descending order. i2 belongs to another
    // parent.
    EXPECT_EQ(images.ItemsList().Keys(), QStringList({"i0", "i3", "i1"}));
    EXPECT_EQ(images.Locate({"i3"})->GetValueAsString("originalSrc"), "c.png");
    // The query names :id but no parameters are given, so it raises EDatabaseError.
    EXPECT_THROW(app->OpenEntityList("SELECT * FROM images WHERE id = :id", images),
                 EDatabaseError);

    // Passing nullptr to both overloads detaches the data sets attached above.
    app->AttachDataSet(static_cast<TDataSet*>(nullptr));
    app->AttachDataSet(static_cast<TFDCommand*>(nullptr));

    {
        // The transaction is destroyed without Commit, so the delete is rolled back and the count
        // is 1 again afterwards.
        TDataTransaction transaction(*app);
        app->ExecSQL("DELETE FROM products");
        EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 0);
    }
    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 1);

    // An explicit Commit keeps the delete.
    app->StartTransaction();
    app->ExecSQL("DELETE FROM products");
    app->Commit();
    EXPECT_EQ(app->GetCountTableRows(Ttn::Products), 0);
}

TEST_F(DataAppTest, SplashShowsTheModulesSteps)
{
    // Gives the test a core that records the splash messages. The app is destroyed within the
    // braces, before those messages are read.
    const TTestCoreScope core;
    {
        auto app = NewDataApp();
        app->Reconnect();
    }
    // Reconnect reports exactly these two steps, in this order.
    EXPECT_EQ(core->SplashMessages(),
              QStringList({"Creating data module...", "InitSettingsDB..."}));
}
