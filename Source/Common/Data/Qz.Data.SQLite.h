#pragma once

// SQLite access: a connection, prepared statements with named parameters,
// scripts and transactions.
//
// A connection may be shared by several threads. It holds one recursive
// lock: a statement holds it for each run (bind, step to the end, reset; its
// rows are read in whole before it lets go), and a transaction holds it from
// StartTransaction to Commit or Rollback. So a statement of one thread never
// runs inside another thread's transaction and is never committed or rolled
// back with it. The main thread waits for the lock the way it waits for any
// worker: it runs pending main-thread calls meanwhile, so a worker that holds
// a transaction and waits for the main thread cannot deadlock it. Other
// processes on the same file are waited for up to BusyTimeoutMs.
//
// Statements are prepared once and run many times: TSQLiteStatement keeps
// its prepared form, and Query and ExecSQL keep the statements of the texts
// they ran last. Closing the connection finalizes every statement; a kept
// statement is prepared again on its next run, on the file open then.
//
// Values reach SQLite only as bound parameters (":name" in the text).

#include "Qz.Data.DataSet.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class ESQLiteError : public EDatabaseError
{
public:
    ESQLiteError(const QString& AMessage, int AErrorCode);

    // SQLite's extended result code.
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// A named parameter: its name without the colon, a data type (Unknown: bound
// as the value's own kind), a size in characters for the string types (0:
// none; a longer text is refused, never cut) and a value (Empty and Null bind
// as NULL).
class TFDParam
{
public:
    explicit TFDParam(const QString& AName = QString());

    const QString& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType ADataType) { FDataType = ADataType; }
    int Size() const { return FSize; }
    void SetSize(int ASize) { FSize = ASize; }
    const QVariant& Value() const { return FValue; }
    void SetValue(const QVariant& AValue) { FValue = AValue; }
    void Clear();

private:
    QString FName;
    TFieldType FDataType = TFieldType::Unknown;
    int FSize = 0;
    QVariant FValue;
};

// The parameters of a statement, found by name ignoring ASCII letter case.
// References stay valid until the parameter is removed.
class TFDParams
{
public:
    TFDParams() = default;
    TFDParams(const TFDParams& AOther);
    TFDParams& operator=(const TFDParams& AOther);
    TFDParams(TFDParams&&) noexcept = default;
    TFDParams& operator=(TFDParams&&) noexcept = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFDParam& operator[](int AIndex) const { return *FItems.at(size_t(AIndex)); }

    // The parameter of that name, added when missing.
    TFDParam& Add(const QString& AName);
    TFDParam* FindParam(const QString& AName) const;
    // Raises EDatabaseError naming the parameter when missing.
    TFDParam& ParamByName(const QString& AName) const;
    void Clear() { FItems.clear(); }

    // Makes the list hold the parameters of the text, in order of first
    // appearance; parameters already present keep their type, size and value.
    void UpdateFromSQL(const QString& ASql);

private:
    std::vector<std::unique_ptr<TFDParam>> FItems;
};

// A token of SQL text (blanks and comments are skipped). Quoted names and
// string literals carry their text without quotes; parameters their name
// without the colon.
struct TSQLToken
{
    enum class TKind
    {
        Word,
        QuotedName,
        Literal,
        Parameter,
        Symbol,
    };

    TKind Kind;
    QString Text;
    qsizetype Position;
    qsizetype Length;
};

QList<TSQLToken> SQLiteTokens(const QString& ASql);
// Names of the ":name" parameters, in order of first appearance.
QStringList SQLiteParameterNames(const QString& ASql);
// The name in double quotes, inner double quotes doubled.
QString SQLiteQuoteIdentifier(const QString& AName);

// The field type and size a declared column type maps to: NVARCHAR2(n) and
// the other character types a wide string of size n (0 without a length),
// TEXT and NTEXT a wide memo, INTEGER a large integer, FLOAT and DECIMAL a
// float, DATETIME a date-time, BOOLEAN a Boolean, BLOB a blob; Unknown for
// an empty or unfamiliar declaration.
struct TSQLiteTypeInfo
{
    TFieldType FieldType;
    int Size;
};
TSQLiteTypeInfo SQLiteDeclaredType(const QString& ADeclaredType);

// A column of a result. Without a declared type (expressions) the field type
// follows the kind of the column's first non-NULL value. A column that reads
// a table column as it stands (also under another name: "title AS name")
// names that table and column; an expression ("upper(title)") names none.
struct TSQLiteColumn
{
    QString Name;
    QString DeclaredType;
    TFieldType FieldType = TFieldType::Unknown;
    int Size = 0;
    QString OriginTable;
    QString OriginColumn;
};

// A column of a table as declared.
struct TSQLiteTableColumn : TSQLiteColumn
{
    bool NotNull = false;
    // Position in the primary key from 1; 0 when not part of it.
    int PrimaryKey = 0;
};

// The rows of a statement, read in whole. Values are qint64, double, QString,
// QByteArray or Null.
struct TSQLiteResult
{
    QList<TSQLiteColumn> Columns;
    QList<QVariantList> Rows;

    // Index of the column of that name (ASCII letter case ignored); -1 when none.
    int ColumnIndex(const QString& AName) const;
    // The index of the column named AName (compared as SQL names) in
    // AColumns, -1 when there is none.
    static int ColumnIndex(const QList<TSQLiteColumn>& AColumns, const QString& AName);
};

// A value of a row as SQLite holds it: its kind, and its UTF-8 bytes (not
// copied, valid until the statement steps on) or its integer.
struct TSQLiteCell
{
    enum class TKind
    {
        Null,
        Integer,
        Text,
        Other
    };
    TKind Kind = TKind::Null;
    QByteArrayView Text;
    qint64 Integer = 0;
};

// One row of a statement as it steps, read column by column; valid only
// while it is handed to a row reader.
class TSQLiteRow
{
public:
    // The column's value: qint64, double, QString, QByteArray or Null.
    QVariant Value(int AColumn) const;
    // The column's value as SQLite holds it, for a reader that makes
    // something else of it than a QVariant; a real or a blob is Other (read
    // it with Value).
    TSQLiteCell Cell(int AColumn) const;
    // The column as a 64-bit integer (NULL as 0).
    qint64 Integer(int AColumn) const;

private:
    friend class TSQLiteStatement;
    explicit TSQLiteRow(sqlite3_stmt* AStatement)
        : FStatement(AStatement)
    {
    }

    sqlite3_stmt* FStatement;
};

// Takes the rows of a statement one by one as it steps, so that a reader
// that converts them can do so without a list of plain values in between.
class ISQLiteRowReader
{
public:
    virtual ~ISQLiteRowReader() = default;
    // Before the first row, also when there is none; a column without a
    // declared type is Unknown here.
    virtual void Start(const QList<TSQLiteColumn>& AColumns) = 0;
    virtual void Read(const TSQLiteRow& ARow) = 0;
};

class TSQLiteStatement;

class TSQLiteConnection
{
public:
    static constexpr int BusyTimeoutMs = 5000;
    // How many of the texts run last through Query and ExecSQL keep their
    // prepared statements.
    static constexpr int CachedStatements = 16;

    TSQLiteConnection();
    TSQLiteConnection(const TSQLiteConnection&) = delete;
    TSQLiteConnection& operator=(const TSQLiteConnection&) = delete;
    ~TSQLiteConnection();

    // Opens the file, creating it when missing; an open file is closed first.
    void Open(const QString& AFileName);
    // Rolls back a transaction still open, finalizes every statement, then closes.
    void Close();
    bool Connected() const;
    QString FileName() const;
    // Counts the files opened on this connection: what was read of the open
    // file's schema holds while the number stays the same.
    quint64 OpenCount() const;

    TSQLiteResult Query(const QString& ASql, const TFDParams& AParams = TFDParams());
    // Runs the SELECT and hands its rows to the reader; returns its columns,
    // typed as Query types them.
    QList<TSQLiteColumn> QueryRows(const QString& ASql, const TFDParams& AParams,
                                   ISQLiteRowReader& AReader);
    // The first column of every row as a 64-bit integer (NULL as 0), read
    // without a list per row: for the long runs of keys a query pages by.
    std::vector<qint64> QueryIntegers(const QString& ASql, const TFDParams& AParams = TFDParams());
    // Returns the number of rows the statement changed.
    int ExecSQL(const QString& ASql, const TFDParams& AParams = TFDParams());
    // Runs statements separated by ";", without parameters.
    void ExecScript(const QString& AScript);

    // A transaction belongs to the thread that starts it; other threads'
    // statements wait until it is committed or rolled back. Commit raises
    // when no transaction is open (or it fails; the transaction then stays
    // open for Rollback). Rollback without a transaction does nothing.
    void StartTransaction();
    void Commit();
    void Rollback();
    // A transaction started on the calling thread is open.
    bool InTransaction() const;

    // The table's columns in order; empty for a table that does not exist.
    QList<TSQLiteTableColumn> TableColumns(const QString& ATableName);
    // The columns that identify a row: the primary key, else the columns of
    // the first UNIQUE constraint or index; empty when there are none.
    QStringList KeyColumns(const QString& ATableName);

private:
    friend class TSQLiteStatement;

    // The connection's recursive lock. A worker waits for it plainly and
    // stands back while the main thread sleeps on it, so that a worker that
    // runs transaction after transaction cannot keep the main thread out. The
    // main thread runs pending main-thread calls while it waits, with the
    // workers let in meanwhile (a call may wait for one of them).
    class TLock
    {
    public:
        void lock();
        bool try_lock();
        void unlock();

    private:
        // Guarded by FMutex.
        bool TryTake(std::thread::id AThread, bool AMainThread);

        std::mutex FMutex;
        std::condition_variable FReleased;
        std::thread::id FOwner;
        int FDepth = 0;
        int FMainThreadWaiting = 0;
    };

    sqlite3* Handle() const;
    void Exec(const char* ASql);
    void EndTransaction(bool ARollback);
    // The kept statement of the text, prepared when missing. Lock held.
    TSQLiteStatement& CachedStatement(const QString& ASql);

    mutable TLock FLock;
    sqlite3* FDb = nullptr;
    QString FFileName;
    quint64 FOpenCount = 0;
    bool FInTransaction = false;
    // Every statement prepared on this connection, wherever it is kept.
    std::vector<TSQLiteStatement*> FStatements;
    // The statements of Query and ExecSQL, the most recently used first.
    std::vector<std::unique_ptr<TSQLiteStatement>> FCache;
};

// One statement, prepared once and run any number of times. Each run takes
// the connection's lock, binds every parameter of the statement by name from
// the list, steps the statement to its end and resets it. A statement is
// used by one thread at a time. A connection destroyed before its statements
// leaves them unusable (Connection() is null), never dangling.
class TSQLiteStatement
{
public:
    // Prepares the text. Raises EDatabaseError for an empty text or more
    // than one statement, ESQLiteError for a text SQLite refuses.
    TSQLiteStatement(TSQLiteConnection& AConnection, const QString& ASql);
    TSQLiteStatement(const TSQLiteStatement&) = delete;
    TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;
    ~TSQLiteStatement();

    const QString& SQL() const { return FSQL; }
    // Null once the connection has been destroyed.
    TSQLiteConnection* Connection() const { return FConnection; }

    // Names of the statement's parameters without the colon.
    QStringList ParameterNames() const;
    // Runs the statement to its end; returns the number of rows it changed.
    // Binding raises EDatabaseError for a parameter the list lacks, for a
    // "?" parameter, and for a text longer than its parameter's size.
    int Execute(const TFDParams& AParams = TFDParams());
    // The last Execute inserted a row; an upsert that updated the row it met
    // inserted none.
    bool Inserted() const { return FInserted; }
    // Runs the statement and reads every row.
    TSQLiteResult Fetch(const TFDParams& AParams = TFDParams());
    // Runs the statement and hands each row to the reader as it steps.
    // Returns the columns, those without a declared type typed by the kind of
    // their first non-NULL value (a wide memo when all are NULL).
    QList<TSQLiteColumn> Read(const TFDParams& AParams, ISQLiteRowReader& AReader);
    // Runs the statement and reads the first column of every row as a 64-bit
    // integer (NULL as 0).
    std::vector<qint64> FetchIntegers(const TFDParams& AParams = TFDParams());

private:
    friend class TSQLiteConnection;

    // Lock held for each of these.
    void Prepare();
    void Finalize();
    void Bind(const TFDParams& AParams);
    const QList<TSQLiteColumn>& Columns();
    template <typename TRun> auto Run(const TFDParams& AParams, TRun&& ARun);

    TSQLiteConnection* FConnection;
    QString FSQL;
    QByteArray FText;
    sqlite3_stmt* FStatement = nullptr;
    // What the last run found, so that the next run of the same shape finds
    // it at once: the columns, and for each parameter of the statement its
    // name and its position in the parameter list.
    QList<TSQLiteColumn> FColumns;
    int FColumnsPreparedAs = -1;
    QStringList FParamNames;
    std::vector<int> FParamPositions;
    bool FInserted = false;
};

// Scope guard of a transaction: started by the constructor, rolled back by
// the destructor unless committed or rolled back before.
class TSQLiteTransaction
{
public:
    explicit TSQLiteTransaction(TSQLiteConnection& AConnection);
    TSQLiteTransaction(const TSQLiteTransaction&) = delete;
    TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;
    ~TSQLiteTransaction();

    void Commit();
    void Rollback();
    bool Active() const { return FActive; }

private:
    TSQLiteConnection& FConnection;
    bool FActive = true;
};
