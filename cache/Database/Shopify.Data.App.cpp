/*
 * Opens the per-store SQLite cache database and prepares it for use. The file name is derived from
 * the store name. Reconnect opens the file, and InitSettingsDB builds the tables from
 * CreateDBStruct's scripts, dropping and rebuilding them all when the stored schema version does
 * not match. Reconnect then proves the file writable, and only after that publishes its name.
 * Other code uses the same single connection through AttachDataSet, the transaction calls,
 * OpenEntityList and ExecSQL. The open file's name is guarded by a lock, so it can be read from
 * other threads. Table and field names that are put into statement text are checked against the
 * columns read from the scripts themselves.
 */
#include "Shopify.Data.App.h"

#include "Qz.Logs.h"
#include "Qz.SysUtils.h"
#include "Shopify.Classes.h"
#include "Shopify.Constants.h"
#include "Shopify.Services.h"
#include "Shopify.Types.h"

#include <QtCore/QDir>
#include <QtCore/QHash>

#include <memory>
#include <utility>

namespace {

// The name of the configuration row that holds the schema version, in both ReadSchemaVersion and
// WriteSchemaVersion.
const QString VersionKey = QStringLiteral("version");

// Each entry pairs a table name with the script that creates the table and its indexes. Some
// scripts hold several statements, so they are run with ExecScript. InitSettingsDB decides by
// these names which tables are missing.
TDBStruct CreateDBStruct()
{
    return {
        {Ttn::Configuration, QStringLiteral(R"(CREATE TABLE configuration (
  name NVARCHAR2 PRIMARY KEY NOT NULL,
  value NVARCHAR2 NOT NULL,
  CONSTRAINT PK_configuration UNIQUE (name)
);)")},
        {Ttn::Products, QStringLiteral(R"(CREATE TABLE products (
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
);)")},
        {Ttn::Collections, QStringLiteral(R"(CREATE TABLE collections (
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
);)")},
        {Ttn::Variants, QStringLiteral(R"(CREATE TABLE variants (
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
CREATE INDEX id_parent ON variants (id_parent);)")},
        {Ttn::Options, QStringLiteral(R"(CREATE TABLE options (
  id NVARCHAR2 PRIMARY KEY NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  name NVARCHAR2(255) DEFAULT '',
  position INTEGER DEFAULT 0,
  "values" NVARCHAR2 DEFAULT '',
  CONSTRAINT PK_options UNIQUE (id)
);
CREATE INDEX idx_opt_parent ON options (id_parent);)")},
        {Ttn::Images, QStringLiteral(R"(CREATE TABLE images (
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
CREATE INDEX idx_image_parent ON images (id_parent);)")},
        // The constraint repeats the name of the one of images; SQLite keeps
        // constraint names out of the schema's name space, so both stand.
        {Ttn::CollectionImage, QStringLiteral(R"(CREATE TABLE collection_image (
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
CREATE INDEX idx_c_img_id ON collection_image (id);)")},
        {Ttn::VariantImage, QStringLiteral(R"(CREATE TABLE variant_image (
  id NVARCHAR2 NOT NULL,
  id_parent NVARCHAR2 NOT NULL,
  CONSTRAINT PK_variant_image UNIQUE (id, id_parent)
);
CREATE INDEX idx_v_img_parent ON variant_image (id_parent);
CREATE INDEX idx_v_img_id ON variant_image (id);)")},
        {Ttn::InventoryItems, QStringLiteral(R"(CREATE TABLE inventory_items (
  id NVARCHAR2 NOT NULL,
  variant_id NVARCHAR2 NOT NULL,
  countryCodeOfOrigin NVARCHAR2(32) DEFAULT '',
  CONSTRAINT PK_inventory_items UNIQUE (id, variant_id)
);
CREATE INDEX idx_v_inventory_items_variant_id ON inventory_items (variant_id);
CREATE INDEX idx_v_inventory_items_id ON inventory_items (id);)")},
        {Ttn::InventoryLevels, QStringLiteral(R"(CREATE TABLE inventory_levels (
  id NVARCHAR2 NOT NULL,
  inventory_item_id NVARCHAR2 NOT NULL,
  location_id NVARCHAR2 DEFAULT '',
  location_name NVARCHAR2 DEFAULT '',
  available INTEGER DEFAULT 0,
  incoming INTEGER DEFAULT 0,
  CONSTRAINT PK_inventory_levels UNIQUE (id, inventory_item_id)
);
CREATE INDEX idx_v_inventory_levels_inventory_item_id ON inventory_levels (inventory_item_id);
CREATE INDEX idx_v_inventory_levels_id ON inventory_levels (id);)")},
        {Ttn::Locations, QStringLiteral(R"(CREATE TABLE locations (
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
);)")},
        // The rows of the tables without a mark of their own whose values
        // may not be what the store holds: a change of theirs is on its way,
        // was not taken, or was lost with the program. The next read of the
        // store writes them again.
        {Ttn::StaleRows, QStringLiteral(R"(CREATE TABLE stale_rows (
  table_name NVARCHAR2 NOT NULL,
  id NVARCHAR2 NOT NULL,
  CONSTRAINT PK_stale_rows UNIQUE (table_name, id)
);)")},
    };
}

// The columns of each table as the scripts declare them, read from the
// scripts run on a database in memory. Table and field names that reach a
// statement's text are checked against these.
const QHash<QString, QStringList>& SchemaColumns()
{
    // Built once, on first use, from a connection opened in memory, so the cache file is never
    // touched. Initialization of a function-local static is thread-safe in C++. For example,
    // running the images script and listing its columns gives id, id_parent, altText, width,
    // height, originalSrc, transformedSrc, position.
    static const QHash<QString, QStringList> columns = [] {
        TSQLiteConnection memory;
        memory.Open(QStringLiteral(":memory:"));
        QHash<QString, QStringList> result;
        for (const TDBScript& script : TDataApp::DBStruct()) {
            memory.ExecScript(script.SQL);
            QStringList names;
            for (const TSQLiteTableColumn& column : memory.TableColumns(script.Name))
                names.append(column.Name);
            result.insert(script.Name, names);
        }
        return result;
    }();
    return columns;
}

void CheckTableName(const TTableName& ATableName)
{
    // The lookup is an exact QHash match, letter case included, so a name that differs only in
    // case is rejected even though SQLite itself would accept it.
    if (!SchemaColumns().contains(ATableName))
        throw EArgumentException(
            QStringLiteral("\"%1\" is not a table of the cache database").arg(ATableName));
}

void UpdateSplashMessage(const QString& AMessage)
{
    // Does nothing while Core is null, for example when no splash screen exists.
    if (Core)
        Core->UpdateSplashMessage(AMessage);
}

bool IsBlank(const QString& AText)
{
    return TQzStringHelper::Trim(AText).isEmpty();
}

} // namespace

// FConfiguration is keyed on the name field, which is what lets ReadSchemaVersion find the row by
// Locate({VersionKey}). The constructor does not open the database; Reconnect does.
TDataApp::TDataApp(TStoreNameSource AStoreName)
    : FConfiguration(Ttn::Configuration, {Tfn::Name})
    , FStoreName(std::move(AStoreName))
{
    Log::i(QStringLiteral("\"%1\" DataModuleCreate complete").arg(ClassName()));
    UpdateSplashMessage(QStringLiteral("Creating data module..."));
}

TDataApp::~TDataApp()
{
    Log::i(QStringLiteral("\"%1\" DataModuleDestroy").arg(ClassName()));
    // Closes the connection between the two log lines, so the second line is written only once the
    // close has returned.
    FDataConnection.Close();
    Log::i(QStringLiteral("\"%1\" DataModuleDestroy complete").arg(ClassName()));
}

// For a store named "shop" the result is GetDataDir() + "shop.db", with the directory joined
// exactly as it is returned. Both checks throw EDataConnectionError, which Reconnect passes on
// unchanged.
QString TDataApp::DatabaseFileName(const QString& AStoreName)
{
    if (AStoreName.isEmpty())
        throw EDataConnectionError(
            QStringLiteral("No store connection is active: there is no cache database to open"));
    if (!TShopifyCredentials::IsValidStoreName(AStoreName))
        throw EDataConnectionError(
            QStringLiteral("The store name \"%1\" cannot name a cache database").arg(AStoreName));
    return TShopifyPath::GetDataDir() + AStoreName + QStringLiteral(".db");
}

const TDBStruct& TDataApp::DBStruct()
{
    static const TDBStruct scripts = CreateDBStruct();
    return scripts;
}

bool TDataApp::Connected() const
{
    return FDataConnection.Connected();
}

QString TDataApp::FileName() const
{
    // Guarded by the lock, because Reconnect changes the name while other threads may read it.
    const std::lock_guard lock(FOpenFileLock);
    return FOpenFile;
}

void TDataApp::SetOpenFile(const QString& AFileName)
{
    const std::lock_guard lock(FOpenFileLock);
    FOpenFile = AFileName;
}

void TDataApp::Reconnect()
{
    // Closing would roll back this thread's own transaction and lose its writes.
    if (FDataConnection.InTransaction())
        throw EInvalidOperation(
            QStringLiteral("The cache database cannot be reopened inside a transaction"));
    // From here on no answer of the file open so far is written: a worker
    // that checks the open file inside its transaction either wrote before
    // the file closes or finds none open.
    SetOpenFile(QString());
    // Declared before the try block, so the second handler can put the file name into its message.
    QString fileName;
    try {
        // When FStoreName is empty, the empty store name makes DatabaseFileName throw.
        fileName = DatabaseFileName(FStoreName ? FStoreName() : QString());
        FDataConnection.Open(fileName);
        InitSettingsDB();
        CheckWritable(fileName);
        // The name is published only after the file has opened, been set up and been written; if
        // any step fails, the name stays empty, as it was set above.
        SetOpenFile(FDataConnection.FileName());
    } catch (const EDataConnectionError&) {
        // An EDataConnectionError already describes the problem and is rethrown as it is; any
        // other Exception is wrapped with the file's name. Both handlers close the connection
        // first, so a half-prepared file is not left open.
        FDataConnection.Close();
        throw;
    } catch (const Exception& E) {
        FDataConnection.Close();
        throw EDataConnectionError(QStringLiteral("The cache database \"%1\" cannot be opened: %2")
                                       .arg(QDir::toNativeSeparators(fileName), E.Message()));
    }
}

void TDataApp::CheckWritable(const QString& AFileName)
{
    // SQLite opens a file it may not write read-only without a word, and it
    // makes the journal beside the file only once a page changes: a check
    // that changes nothing passes in a folder where no file can be created.
    // Every write of a fill would then fail, row by row. So a page is
    // changed, which makes the journal, and rolled back, which removes it
    // and leaves the file as it was.
    try {
        TSQLiteTransaction transaction(FDataConnection);
        // Appends a space to every row's value in configuration; the rollback below takes the
        // change back.
        FDataConnection.ExecSQL(QStringLiteral("UPDATE ") + Ttn::Configuration
                                + QStringLiteral(" SET value = value || ' '"));
        transaction.Rollback();
    } catch (const Exception& E) {
        throw EDataConnectionError(QStringLiteral("The cache database \"%1\" cannot be written: %2")
                                       .arg(QDir::toNativeSeparators(AFileName), E.Message()));
    }
}

void TDataApp::InitSettingsDB()
{
    UpdateSplashMessage(QStringLiteral("InitSettingsDB..."));
    // OpenEntityList appends to the list, so rows read from a previously opened file must be
    // cleared before ReadSchemaVersion reads the new one.
    FConfiguration.Clear();
    TSQLiteTransaction transaction(FDataConnection);

    QStringList tableNames = ReadTableNames();
    // The && short-circuits, so ReadSchemaVersion runs only when the configuration table exists;
    // otherwise its SELECT would fail. When the file is not current, the list is emptied, so every
    // script runs. For example, a file that has products but no configuration table has products
    // dropped and created anew. In a current file, only missing tables are made: a file without
    // stale_rows gets just that one.
    const bool current = tableNames.contains(Ttn::Configuration, Qt::CaseInsensitive)
        && ReadSchemaVersion() == SchemaVersion;
    if (!current)
        tableNames.clear();

    for (const TDBScript& script : DBStruct()) {
        // SQLite compares table names without regard to ASCII letter case.
        if (tableNames.contains(script.Name, Qt::CaseInsensitive))
            continue;
        if (!current)
            FDataConnection.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + script.Name);
        FDataConnection.ExecScript(script.SQL);
    }
    if (!current)
        WriteSchemaVersion();
    transaction.Commit();
}

QStringList TDataApp::ReadTableNames()
{
    // Not LIKE 'sqlite_%': its underscore matches any character.
    const TSQLiteResult result = FDataConnection.Query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                       "substr(name, 1, 7) <> 'sqlite_'"));
    // Names keep the letter case stored in sqlite_master; InitSettingsDB compares them without
    // regard to case.
    QStringList names;
    for (const QVariantList& row : result.Rows)
        names.append(row.first().toString());
    return names;
}

int TDataApp::ReadSchemaVersion()
{
    // Reads every configuration row into FConfiguration, which InitSettingsDB cleared beforehand.
    OpenEntityList(QStringLiteral("SELECT * FROM ") + Ttn::Configuration, FConfiguration);
    const TEntityBase* version = FConfiguration.Locate({VersionKey});
    if (!version)
        return 0;
    bool ok = false;
    const int value = version->GetValueAsString(Tfn::Value).toInt(&ok);
    // Returns 0 when the row is missing or its value is not an integer; for example, "2a" gives 0.
    return ok ? value : 0;
}

void TDataApp::WriteSchemaVersion()
{
    TFDParams params;
    params.Add(Tfn::Name).SetValue(VersionKey);
    params.Add(Tfn::Value).SetValue(QString::number(SchemaVersion));
    // Inserts the version row, or replaces the value of an existing row with the same name.
    FDataConnection.ExecSQL(
        QStringLiteral("INSERT INTO configuration (name, value) "
                       "VALUES (:name, :value) "
                       "ON CONFLICT (name) DO UPDATE SET value = excluded.value"),
        params);
}

void TDataApp::AttachDataSet(TDataSet* ADataSet)
{
    // Only a TFDQuery gets the connection; any other kind of data set, and a null pointer (which
    // qobject_cast turns into null), is left unchanged.
    if (auto* query = qobject_cast<TFDQuery*>(ADataSet))
        query->SetConnection(&FDataConnection);
}

void TDataApp::AttachDataSet(TFDCommand* ACommand)
{
    if (ACommand)
        ACommand->SetConnection(&FDataConnection);
}

void TDataApp::StartTransaction()
{
    // Runs on the connection that Reconnect reopens, and Reconnect throws while a transaction
    // started here is still open.
    FDataConnection.StartTransaction();
}

void TDataApp::Commit()
{
    FDataConnection.Commit();
}

void TDataApp::Rollback()
{
    FDataConnection.Rollback();
}

bool TDataApp::OpenEntityList(const QString& ASQL, TEntityList& AList, const TFDParams& AParams)
{
    // A blank statement runs nothing and returns false. Otherwise each row is appended to AList
    // without clearing it first, and errors from the query propagate to the caller.
    if (IsBlank(ASQL))
        return false;
    TFDQuery query;
    query.SetConnection(&FDataConnection);
    query.SetSQL(ASQL);
    query.Params() = AParams;
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        AList.AddEntity(query);
    return true;
}

bool TDataApp::ExecSQL(const QString& ASQL, const TFDParams& AParams)
{
    // Like OpenEntityList, a blank statement returns false without running anything; any other
    // statement runs on the shared connection and returns true.
    if (IsBlank(ASQL))
        return false;
    FDataConnection.ExecSQL(ASQL, AParams);
    return true;
}

int TDataApp::GetCountTableRows(const TTableName& ATableName)
{
    // An empty name gives 0 without any query. Any other name must be a table of the schema, or
    // EArgumentException is thrown.
    if (ATableName.isEmpty())
        return 0;
    CheckTableName(ATableName);
    const TSQLiteResult result
        = FDataConnection.Query(QStringLiteral("SELECT COUNT(*) AS row_count FROM %1")
                                    .arg(SQLiteQuoteIdentifier(ATableName)));
    // COUNT(*) returns one row even for an empty table; the isEmpty check only guards the
    // indexing.
    return result.Rows.isEmpty() ? 0 : result.Rows.first().first().toInt();
}

QString TDataApp::GetLastTableFieldValue(const TTableName& ATableName, const QString& AFieldName)
{
    // Blank field or empty table name gives an empty string. Otherwise the table must exist and
    // the field must be one of its declared columns, matched exactly including letter case.
    if (IsBlank(AFieldName) || ATableName.isEmpty())
        return QString();
    CheckTableName(ATableName);
    if (!SchemaColumns().value(ATableName).contains(AFieldName))
        throw EArgumentException(QStringLiteral("Table \"%1\" of the cache database has no field "
                                                "\"%2\"")
                                     .arg(ATableName, AFieldName));
    const TSQLiteResult result = FDataConnection.Query(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid DESC LIMIT 1")
            .arg(SQLiteQuoteIdentifier(AFieldName), SQLiteQuoteIdentifier(ATableName)));
    // Takes the row with the highest rowid; an empty table gives an empty string.
    return result.Rows.isEmpty() ? QString() : TField::ValueToText(result.Rows.first().first());
}
