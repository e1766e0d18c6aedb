#pragma once

// The cache database module: the one connection to the active store's cache
// file ("Data/<store name>.db" in the application's folder), the schema as
// eleven ordered creation scripts, and the schema check that runs on every
// opening.
//
// The schema is current when table configuration holds the row "version"
// with the value 4. A current file only gets the tables it lacks; existing
// tables are never altered. Any other file (new, older, or without a
// readable version) has every table of the scripts dropped and created
// again, which discards that store's cache, and gets the version row. Tables
// that are not the module's are left alone. The check runs in one
// transaction: when it fails, the file stays as it was.
// A file that opens but cannot be written fails the opening as well: a
// read-only file, which SQLite opens read-only without a word, and a file in
// a folder where its journal cannot be created.
//
// Switching stores: Reconnect waits for every statement and transaction
// still running on the old file (they hold the connection's lock), then
// closes it and opens the new store's file. Workers that write the cache must
// be stopped before a switch, or their next statements reach the new file.

#include "Qz.Classes.h"
#include "Shopify.Data.Connection.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <mutex>

// One creation script: the table it creates and its text, the CREATE TABLE
// statement followed by the table's CREATE INDEX statements.
struct TDBScript
{
    QString Name;
    QString SQL;
};

using TDBStruct = QList<TDBScript>;

class TDataApp : public TQzObject, public virtual IDataConnection
{
public:
    // Gives the store name of the store connection active at that moment.
    using TStoreNameSource = std::function<QString()>;

    static constexpr int SchemaVersion = 4;

    explicit TDataApp(TStoreNameSource AStoreName);
    ~TDataApp() override;
    TDataApp(const TDataApp&) = delete;
    TDataApp& operator=(const TDataApp&) = delete;

    // The cache file of a store: the data folder (created when missing), the
    // store name and ".db". Store connections that name the same store share
    // the file. Raises EDataConnectionError for an empty or invalid name.
    static QString DatabaseFileName(const QString& AStoreName);
    // The creation scripts in the order the tables are created.
    static const TDBStruct& DBStruct();

    bool Connected() const;

    // IDataConnection
    void Reconnect() override;
    QString FileName() const override;
    void AttachDataSet(TDataSet* ADataSet) override;
    void AttachDataSet(TFDCommand* ACommand) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool OpenEntityList(const QString& ASQL, TEntityList& AList,
                        const TFDParams& AParams = TFDParams()) override;
    bool ExecSQL(const QString& ASQL, const TFDParams& AParams = TFDParams()) override;
    int GetCountTableRows(const TTableName& ATableName) override;
    QString GetLastTableFieldValue(const TTableName& ATableName,
                                   const QString& AFieldName) override;

private:
    // Raises EDataConnectionError when the open file cannot be written.
    void CheckWritable(const QString& AFileName);
    void SetOpenFile(const QString& AFileName);
    void InitSettingsDB();
    QStringList ReadTableNames();
    int ReadSchemaVersion();
    void WriteSchemaVersion();

    TSQLiteConnection FDataConnection;
    // The rows of table configuration read by the last schema check.
    TEntityList FConfiguration;
    TStoreNameSource FStoreName;
    // Guards FOpenFile, which the file name is read from without waiting for
    // the connection's statements and transactions.
    mutable std::mutex FOpenFileLock;
    // The file open and brought up to date; empty while none is.
    QString FOpenFile;
};
