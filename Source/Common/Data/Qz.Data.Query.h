#pragma once

// Statements and queries on a TSQLiteConnection.
//
// TFDCommand runs one statement with typed, named parameters. It prepares
// the statement on its first Execute and keeps it while its text and
// connection stay the same, so that a loop of Execute calls (one per row of
// a page) prepares once.
//
// TFDQuery is a dataset over a SELECT. Its rows are read in whole when it
// opens, through the statements the connection keeps prepared (Query), so
// that reading page after page, or the same look-up with a query object made
// afresh each time, prepares once. A SELECT of the plain
// form "SELECT <columns> FROM <table> [WHERE <condition>]" is a table query:
// its rows come in rowid order, paged with RecsSkip and RecsMax (LIMIT and
// OFFSET), each row keeps its rowid out of sight, and the dataset writes
// through to the table:
//   - Post of an edited row updates the changed columns of that rowid;
//   - Post of a new row inserts the assigned columns, and when they hold the
//     table's key (primary key, else first UNIQUE constraint) updates the
//     existing row of that key instead (INSERT ... ON CONFLICT ... DO UPDATE,
//     which keeps rowids); the new record then holds what the table holds,
//     column defaults included (another record already showing that row
//     keeps its values until the query is opened again);
//   - Delete deletes that rowid.
// Only a field that reads a column of the table as it stands is written,
// under its own name or an alias ("title AS name" writes title). Any other
// field (an expression such as "upper(title) AS title", or a field the
// SELECT does not fill) cannot be modified: its CanModify is false and
// setting it raises. Any other SELECT gives a read-only dataset.
//
// Reading the rows of a query can be done apart from the query, on another
// thread: PrepareRead takes what the reading needs (connection, statement,
// parameters, paging, declared fields) into a TFDQueryRead, whose Execute
// runs the SELECT and converts every value to its field's type on any
// thread, and OpenRead opens the query with the rows read, without reading
// them again. The connection must outlive the reading.

#include "Qz.Data.DataSet.h"
#include "Qz.Data.SQLite.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TFDCommand
{
public:
    explicit TFDCommand(TSQLiteConnection* AConnection = nullptr);
    // A copy has the same connection, text and parameters; it prepares its own statement.
    TFDCommand(const TFDCommand& AOther);
    TFDCommand& operator=(const TFDCommand& AOther);
    ~TFDCommand();

    TSQLiteConnection* Connection() const { return FConnection; }
    void SetConnection(TSQLiteConnection* AConnection);

    const QString& CommandText() const { return FCommandText; }
    // Also makes Params hold the parameters of the text.
    void SetCommandText(const QString& ACommandText);

    TFDParams& Params() { return FParams; }
    const TFDParams& Params() const { return FParams; }
    TFDParam& ParamByName(const QString& AName) const { return FParams.ParamByName(AName); }

    // Returns the number of rows the statement changed.
    int Execute();
    // How many of the runs since the text was set inserted a row (an upsert
    // that updated the row it met inserted none).
    int InsertedRows() const { return FInsertedRows; }

private:
    TSQLiteConnection* FConnection;
    QString FCommandText;
    TFDParams FParams;
    std::unique_ptr<TSQLiteStatement> FStatement;
    int FInsertedRows = 0;
};

// "SELECT <columns> FROM <table> [WHERE <condition>]", parts as written.
struct TFDTableSelect
{
    QString Table;
    QString Columns;
    QString Where;
};

// The reading of a query's rows, prepared by the query on its thread and
// executed on any thread. A reading belongs to one thread at a time; the
// query takes it back with OpenRead.
class TFDQueryRead
{
public:
    TFDQueryRead() = default;
    TFDQueryRead(TFDQueryRead&&) noexcept = default;
    TFDQueryRead& operator=(TFDQueryRead&&) noexcept = default;

    // For a table query, before Execute: only the rows from that rowid on
    // (0: from the first), found by key at any depth, skipping none.
    void SetFromRowId(qint64 ARowId);
    // For a table query: the rowid of every row its condition selects, in
    // rowid order. Read through the narrowest index that holds them (every
    // index holds the rowid), not the rows themselves, so that the start of
    // every page is known at the cost of a fraction of stepping over them.
    std::vector<qint64> RowIds() const;

    // Before Execute, for a query without fields of its own: the fields
    // named here (in any letter case) take these types instead of their
    // columns'. A reading for a table of other types (the view a page is
    // shown in) converts each value once, here, rather than again on the
    // thread that shows it.
    void SetFieldTypes(const QHash<QString, TFieldType>& ATypes);
    // Before Execute, for a query without fields of its own: each row is read
    // straight into these fields, in this order, each value in its field's
    // type; a field no column of the result names (in any letter case) reads
    // Null. For the records of a table of other fields (the view a page is
    // shown in), taken with TakeRows rather than copied from the query on the
    // thread that shows them. Its long texts stay in their stored form
    // (TStoredText, TField::KeepsStoredText) until the table reads them, so
    // that a page costs little more than what it shows. The query does not
    // open such a reading.
    void SetLayout(const QStringList& AFieldNames, const QList<TFieldType>& AFieldTypes);

    // Runs the SELECT and converts every value to its field's type (those a
    // laid-out reading keeps stored when they are read); once.
    void Execute();
    bool Executed() const { return FExecuted; }
    // After Execute: the number of rows read.
    int RowCount() const { return int(FRows.size()); }
    // After Execute: the value of a field of a record read, in its field's
    // type (one kept in its stored form is converted where it lies, once);
    // Null for none. For a look before the records are taken.
    const QVariant& Value(int ARow, int AField) const;
    // After Execute: the records read, in field order, with the stored texts
    // their values point into; taken, the reading holds none.
    TLoadedRecords TakeRows();
    // After Execute: a column of the result gave the field AField its values.
    bool ReadsColumn(int AField) const { return FColumnOfField.value(AField, -1) >= 0; }
    // After Execute, for a table query: the rowids of the first and the last
    // row read; 0 when none was.
    qint64 FirstRowId() const { return FRowIds.empty() ? 0 : FRowIds.front(); }
    qint64 LastRowId() const { return FRowIds.empty() ? 0 : FRowIds.back(); }

private:
    friend class TFDQuery;
    class TLoader;

    QString SelectText(bool APaged) const;

    TSQLiteConnection* FConnection = nullptr;
    QString FSQL;
    std::optional<TFDTableSelect> FTableSelect;
    TFDParams FParams;
    int FRecsSkip = 0;
    int FRecsMax = -1;
    qint64 FRecsFromRowId = 0;
    // The query's fields, when it has them; otherwise they come from the
    // result's columns.
    QStringList FFieldNames;
    QList<TFieldType> FFieldTypes;
    // SetFieldTypes, by field name in lower case.
    QHash<QString, TFieldType> FTypesByName;
    // The fields were given by SetLayout.
    bool FLaidOut = false;

    bool FExecuted = false;
    QList<TSQLiteColumn> FColumns;
    // For each field, the column of the result it reads; -1 for none.
    QList<int> FColumnOfField;
    // The records in field order, and the rowid of each (table queries).
    // Value converts a value in its stored form where it lies.
    mutable QList<QVariantList> FRows;
    // The texts of a laid-out reading's values in their stored form.
    TStoredTexts FStoredTexts;
    std::vector<qint64> FRowIds;
};

class TFDQuery : public TDataSet
{
    Q_OBJECT

public:
    explicit TFDQuery(QObject* AParent = nullptr);
    ~TFDQuery() override;

    TSQLiteConnection* Connection() const { return FConnection; }
    void SetConnection(TSQLiteConnection* AConnection);

    const QString& SQL() const { return FSQL; }
    // Changed only while closed; also makes Params hold the text's parameters.
    void SetSQL(const QString& ASql);

    TFDParams& Params() { return FParams; }
    const TFDParams& Params() const { return FParams; }
    TFDParam& ParamByName(const QString& AName) const { return FParams.ParamByName(AName); }

    // Paging: the rows to skip and the most rows to read (-1: no limit);
    // they apply from the next Open.
    int RecsSkip() const { return FRecsSkip; }
    void SetRecsSkip(int ARecsSkip);
    int RecsMax() const { return FRecsMax; }
    void SetRecsMax(int ARecsMax);
    // Paging by key, for a table query: only the rows from that rowid on are
    // read (0: all), found at once at any depth of the table, where skipped
    // rows are stepped over one by one. Applies from the next Open.
    qint64 RecsFromRowId() const { return FRecsFromRowId; }
    void SetRecsFromRowId(qint64 ARowId);
    // While open, for a table query: the rowids of the first and the last row
    // read; 0 without rows.
    qint64 FirstRowId() const { return FFirstRowId; }
    qint64 LastRowId() const { return FLastRowId; }

    // The reading Open would do now, to be executed on any thread. Raises
    // EDatabaseError without a connection or a statement.
    TFDQueryRead PrepareRead() const;
    // Opens the closed query with the rows of a reading it prepared,
    // executing it first when that has not been done.
    void OpenRead(TFDQueryRead&& ARead);

    // While open: the table edits write to (empty for a read-only query) and
    // its key columns.
    const QString& UpdateTableName() const { return FUpdateTable; }
    // A query whose rows map to no single table has nowhere to write edits.
    bool CanModify() const override { return !FUpdateTable.isEmpty(); }
    const QStringList& KeyFields() const { return FKeyFields; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool CanModifyField(int AFieldIndex) const override;

    void InternalPost(TPostData& AData) override;
    void InternalDelete(quint64 ARecordId, const QVariantList& AValues) override;

private:
    static std::optional<TFDTableSelect> ParseTableSelect(const QString& ASql);
    TSQLiteConnection& CheckConnection() const;
    // The key columns of the update table, read once per file.
    const QStringList& TableKeys(TSQLiteConnection& AConnection);
    void DropTableKeys();
    void InsertRecord(TPostData& AData, const QList<int>& AFields);
    void UpdateRecord(TPostData& AData, const QList<int>& AFields);

    TSQLiteConnection* FConnection = nullptr;
    QString FSQL;
    std::optional<TFDTableSelect> FTableSelect;
    // The reading OpenRead hands to the next open.
    std::optional<TFDQueryRead> FRead;
    TFDParams FParams;
    int FRecsSkip = 0;
    int FRecsMax = -1;
    qint64 FRecsFromRowId = 0;
    qint64 FFirstRowId = 0;
    qint64 FLastRowId = 0;
    QStringList FTableKeys;
    quint64 FTableKeysOpenCount = 0;
    // Fields made from the result's columns, removed again on close.
    bool FDefaultFields = false;
    QString FUpdateTable;
    QStringList FKeyFields;
    // For each field, the table column it writes; empty for none.
    QStringList FFieldColumns;
    QHash<quint64, qint64> FRowIds;
};
