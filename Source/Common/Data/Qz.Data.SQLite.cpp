#include "Qz.Data.SQLite.h"

#include "Qz.Logs.h"
#include "Qz.Threading.h"
#include "Qz.Variants.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <climits>
#include <sqlite3.h>

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() > 127;
}

bool IsNamePart(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == u'$';
}

bool IsStringType(TFieldType type)
{
    return type == TFieldType::String || type == TFieldType::WideString || type == TFieldType::Memo
        || type == TFieldType::WideMemo;
}

[[noreturn]] void RaiseError(sqlite3* db)
{
    throw ESQLiteError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

void Check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        RaiseError(db);
}

QVariant ColumnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default:
        return VarNull();
    }
}

TFieldType FieldTypeOfValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return TFieldType::LargeInt;
    case QMetaType::Double:
        return TFieldType::Float;
    case QMetaType::QByteArray:
        return TFieldType::Blob;
    default:
        return TFieldType::WideMemo;
    }
}

void BindValue(sqlite3* db, sqlite3_stmt* statement, int index, const TFDParam& param)
{
    const QVariant& given = param.Value();
    if (VarIsEmpty(given) || VarIsNull(given)) {
        Check(db, sqlite3_bind_null(statement, index));
        return;
    }
    const QVariant value = param.DataType() == TFieldType::Unknown
        ? given
        : TField::ConvertValue(given, param.DataType());
    if (VarIsNull(value)) {
        Check(db, sqlite3_bind_null(statement, index));
        return;
    }
    const int typeId = value.typeId();
    if (IsStringType(param.DataType()) && param.Size() > 0) {
        const qsizetype length = value.toString().size();
        if (length > param.Size())
            throw EDatabaseError(
                QStringLiteral(
                    "Data too large for variable [%1]. Max len = [%2], actual len = [%3]")
                    .arg(param.Name())
                    .arg(param.Size())
                    .arg(length));
    }
    if (typeId == QMetaType::Bool) {
        Check(db, sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0));
    } else if (typeId == QMetaType::ULongLong && value.toULongLong() > quint64(LLONG_MAX)) {
        Check(db, sqlite3_bind_double(statement, index, value.toDouble()));
    } else if (VarTypeIsOrdinal(typeId)) {
        Check(db, sqlite3_bind_int64(statement, index, value.toLongLong()));
    } else if (VarTypeIsFloat(typeId)) {
        Check(db, sqlite3_bind_double(statement, index, value.toDouble()));
    } else if (typeId == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        Check(db,
              sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                  SQLITE_TRANSIENT));
    } else {
        const QString text = TField::ValueToText(value);
        Check(db,
              sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2),
                                  SQLITE_TRANSIENT));
    }
}

} // namespace

// ---------------------------------------------------------------------------

ESQLiteError::ESQLiteError(const QString& message, int errorCode)
    : EDatabaseError(message)
    , FErrorCode(errorCode)
{
}

TFDParam::TFDParam(const QString& name)
    : FName(name)
{
}

void TFDParam::Clear()
{
    FValue = VarNull();
}

TFDParams::TFDParams(const TFDParams& other)
{
    *this = other;
}

TFDParams& TFDParams::operator=(const TFDParams& other)
{
    if (this == &other)
        return *this;
    FItems.clear();
    FItems.reserve(other.FItems.size());
    for (const auto& item : other.FItems)
        FItems.push_back(std::make_unique<TFDParam>(*item));
    return *this;
}

TFDParam& TFDParams::Add(const QString& name)
{
    if (TFDParam* found = FindParam(name))
        return *found;
    FItems.push_back(std::make_unique<TFDParam>(name));
    return *FItems.back();
}

TFDParam* TFDParams::FindParam(const QString& name) const
{
    for (const auto& item : FItems) {
        if (SameNameText(item->Name(), name))
            return item.get();
    }
    return nullptr;
}

TFDParam& TFDParams::ParamByName(const QString& name) const
{
    TFDParam* param = FindParam(name);
    if (!param)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *param;
}

void TFDParams::UpdateFromSQL(const QString& sql)
{
    std::vector<std::unique_ptr<TFDParam>> items;
    for (const QString& name : SQLiteParameterNames(sql)) {
        const auto found = std::find_if(FItems.begin(), FItems.end(), [&name](const auto& item) {
            return item && SameNameText(item->Name(), name);
        });
        items.push_back(found != FItems.end() ? std::move(*found)
                                              : std::make_unique<TFDParam>(name));
    }
    FItems = std::move(items);
}

// ---------------------------------------------------------------------------

QList<TSQLToken> SQLiteTokens(const QString& sql)
{
    QList<TSQLToken> tokens;
    const qsizetype size = sql.size();
    qsizetype i = 0;
    const auto add
        = [&tokens](TSQLToken::TKind kind, const QString& text, qsizetype start, qsizetype end) {
              tokens.append(TSQLToken {kind, text, start, end - start});
          };
    // Reads up to the closing quote; a doubled quote stands for itself.
    const auto quoted = [&sql, size, &i](QChar close) {
        QString text;
        ++i;
        while (i < size) {
            if (sql[i] == close) {
                if (i + 1 < size && sql[i + 1] == close && close != u']') {
                    text += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            text += sql[i++];
        }
        return text;
    };
    while (i < size) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            while (i < size && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < size && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? size : end + 2;
        } else if (c == u'\'') {
            const QString text = quoted(u'\'');
            add(TSQLToken::TKind::Literal, text, start, i);
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QString text = quoted(c == u'[' ? QChar(u']') : c);
            add(TSQLToken::TKind::QuotedName, text, start, i);
        } else if (c == u':' && i + 1 < size && IsNameStart(sql[i + 1])) {
            ++i;
            while (i < size && IsNamePart(sql[i]))
                ++i;
            add(TSQLToken::TKind::Parameter, sql.mid(start + 1, i - start - 1), start, i);
        } else if (IsNameStart(c)) {
            while (i < size && IsNamePart(sql[i]))
                ++i;
            add(TSQLToken::TKind::Word, sql.mid(start, i - start), start, i);
        } else if (c.isDigit()) {
            while (i < size && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                ++i;
            add(TSQLToken::TKind::Literal, sql.mid(start, i - start), start, i);
        } else {
            ++i;
            add(TSQLToken::TKind::Symbol, QString(c), start, i);
        }
    }
    return tokens;
}

QStringList SQLiteParameterNames(const QString& sql)
{
    QStringList names;
    for (const TSQLToken& token : SQLiteTokens(sql)) {
        if (token.Kind != TSQLToken::TKind::Parameter)
            continue;
        const bool known = std::any_of(names.cbegin(), names.cend(), [&token](const QString& name) {
            return SameNameText(name, token.Text);
        });
        if (!known)
            names.append(token.Text);
    }
    return names;
}

QString SQLiteQuoteIdentifier(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TSQLiteTypeInfo SQLiteDeclaredType(const QString& declaredType)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(declaredType);
    if (!match.hasMatch())
        return {TFieldType::Unknown, 0};
    const QString name = match.captured(1).toUpper().simplified();
    const int size = match.captured(2).toInt();

    static const QStringList characters {
        QStringLiteral("NVARCHAR2"),       QStringLiteral("NVARCHAR"),
        QStringLiteral("VARCHAR2"),        QStringLiteral("VARCHAR"),
        QStringLiteral("NCHAR"),           QStringLiteral("CHAR"),
        QStringLiteral("CHARACTER"),       QStringLiteral("VARYING CHARACTER"),
        QStringLiteral("NATIVE CHARACTER")};
    static const QStringList memos {QStringLiteral("TEXT"), QStringLiteral("NTEXT"),
                                    QStringLiteral("CLOB"), QStringLiteral("MEMO")};
    static const QStringList integers {QStringLiteral("INTEGER"), QStringLiteral("INT"),
                                       QStringLiteral("BIGINT"), QStringLiteral("INT64")};
    static const QStringList floats {QStringLiteral("FLOAT"),   QStringLiteral("REAL"),
                                     QStringLiteral("DOUBLE"),  QStringLiteral("DOUBLE PRECISION"),
                                     QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC")};
    if (characters.contains(name))
        return {TFieldType::WideString, size};
    if (memos.contains(name))
        return {TFieldType::WideMemo, 0};
    if (integers.contains(name))
        return {TFieldType::LargeInt, 0};
    if (floats.contains(name))
        return {TFieldType::Float, 0};
    if (name == u"SMALLINT")
        return {TFieldType::Smallint, 0};
    if (name == u"DATETIME" || name == u"TIMESTAMP")
        return {TFieldType::DateTime, 0};
    if (name == u"DATE")
        return {TFieldType::Date, 0};
    if (name == u"TIME")
        return {TFieldType::Time, 0};
    if (name == u"BOOLEAN" || name == u"BOOL")
        return {TFieldType::Boolean, 0};
    if (name == u"BLOB")
        return {TFieldType::Blob, 0};
    return {TFieldType::Unknown, 0};
}

int TSQLiteResult::ColumnIndex(const QString& name) const
{
    for (qsizetype i = 0; i < Columns.size(); ++i) {
        if (SameNameText(Columns[i].Name, name))
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// TSQLiteConnection

bool TSQLiteConnection::TLock::TryTake(std::thread::id thread, bool mainThread)
{
    if (FDepth > 0 && FOwner == thread) {
        ++FDepth;
        return true;
    }
    if (FDepth > 0 || (!mainThread && FMainThreadWaiting > 0))
        return false;
    FOwner = thread;
    FDepth = 1;
    return true;
}

void TSQLiteConnection::TLock::lock()
{
    const std::thread::id thread = std::this_thread::get_id();
    if (!TMainThread::IsMainThread()) {
        std::unique_lock guard(FMutex);
        FReleased.wait(guard, [&] { return TryTake(thread, false); });
        return;
    }
    {
        const std::lock_guard guard(FMutex);
        if (TryTake(thread, true))
            return;
        ++FMainThreadWaiting;
    }
    // The holder may be a worker that waits for the main thread: run its
    // calls while waiting, as every main-thread wait does.
    bool taken = false;
    const auto leave = qScopeGuard([&] {
        if (taken)
            return;
        const std::lock_guard guard(FMutex);
        --FMainThreadWaiting;
        FReleased.notify_all();
    });
    TMainThread::WaitFor([&] {
        const std::lock_guard guard(FMutex);
        taken = TryTake(thread, true);
        if (taken)
            --FMainThreadWaiting;
        return taken;
    });
}

bool TSQLiteConnection::TLock::try_lock()
{
    const std::lock_guard guard(FMutex);
    return TryTake(std::this_thread::get_id(), TMainThread::IsMainThread());
}

void TSQLiteConnection::TLock::unlock()
{
    bool mainThreadWaiting = false;
    {
        const std::lock_guard guard(FMutex);
        if (--FDepth > 0)
            return;
        FOwner = std::thread::id();
        mainThreadWaiting = FMainThreadWaiting > 0;
    }
    if (mainThreadWaiting)
        TMainThread::WakeWaiters();
    else
        FReleased.notify_all();
}

TSQLiteConnection::TSQLiteConnection() = default;

TSQLiteConnection::~TSQLiteConnection()
{
    try {
        Close();
    } catch (const std::exception& e) {
        Log::Exception(e, QStringLiteral("TSQLiteConnection.Destroy"));
    }
    // Statements still held elsewhere are left without a connection.
    std::lock_guard guard(FLock);
    for (TSQLiteStatement* statement : FStatements)
        statement->FConnection = nullptr;
    FStatements.clear();
}

void TSQLiteConnection::Open(const QString& fileName)
{
    std::lock_guard guard(FLock);
    Close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw ESQLiteError(QStringLiteral("%1: %2").arg(message, fileName), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    FDb = db;
    FFileName = fileName;
    ++FOpenCount;
}

void TSQLiteConnection::Close()
{
    std::lock_guard guard(FLock);
    if (!FDb)
        return;
    if (FInTransaction) {
        try {
            Rollback();
        } catch (const std::exception& e) {
            Log::Exception(e, QStringLiteral("TSQLiteConnection.Close"));
        }
    }
    FCache.clear();
    for (TSQLiteStatement* statement : FStatements)
        statement->Finalize();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FFileName.clear();
}

bool TSQLiteConnection::Connected() const
{
    std::lock_guard guard(FLock);
    return FDb != nullptr;
}

QString TSQLiteConnection::FileName() const
{
    std::lock_guard guard(FLock);
    return FFileName;
}

quint64 TSQLiteConnection::OpenCount() const
{
    std::lock_guard guard(FLock);
    return FOpenCount;
}

sqlite3* TSQLiteConnection::Handle() const
{
    if (!FDb)
        throw EDatabaseError(QStringLiteral("The database connection is not open"));
    return FDb;
}

void TSQLiteConnection::Exec(const char* sql)
{
    sqlite3* db = Handle();
    Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

TSQLiteStatement& TSQLiteConnection::CachedStatement(const QString& sql)
{
    const auto found = std::find_if(FCache.begin(), FCache.end(), [&sql](const auto& statement) {
        return statement->SQL() == sql;
    });
    if (found != FCache.end()) {
        std::rotate(FCache.begin(), found, found + 1);
    } else {
        FCache.insert(FCache.begin(), std::make_unique<TSQLiteStatement>(*this, sql));
        if (FCache.size() > size_t(CachedStatements))
            FCache.pop_back();
    }
    return *FCache.front();
}

TSQLiteResult TSQLiteConnection::Query(const QString& sql, const TFDParams& params)
{
    std::lock_guard guard(FLock);
    return CachedStatement(sql).Fetch(params);
}

int TSQLiteConnection::ExecSQL(const QString& sql, const TFDParams& params)
{
    std::lock_guard guard(FLock);
    return CachedStatement(sql).Execute(params);
}

void TSQLiteConnection::ExecScript(const QString& script)
{
    std::lock_guard guard(FLock);
    Exec(script.toUtf8().constData());
}

void TSQLiteConnection::StartTransaction()
{
    FLock.lock();
    try {
        if (FInTransaction)
            throw EDatabaseError(QStringLiteral("A transaction is already active"));
        CachedStatement(QStringLiteral("BEGIN")).Execute();
        FInTransaction = true;
    } catch (...) {
        FLock.unlock();
        throw;
    }
}

void TSQLiteConnection::Commit()
{
    std::lock_guard guard(FLock);
    if (!FInTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    CachedStatement(QStringLiteral("COMMIT")).Execute();
    EndTransaction(false);
}

void TSQLiteConnection::Rollback()
{
    std::lock_guard guard(FLock);
    if (!FInTransaction)
        return;
    EndTransaction(true);
}

void TSQLiteConnection::EndTransaction(bool rollback)
{
    // Releases the lock StartTransaction took, also when the rollback fails:
    // SQLite has then ended the transaction itself or the connection is lost.
    FInTransaction = false;
    const auto release = qScopeGuard([this] { FLock.unlock(); });
    if (rollback && FDb && !sqlite3_get_autocommit(FDb))
        CachedStatement(QStringLiteral("ROLLBACK")).Execute();
}

bool TSQLiteConnection::InTransaction() const
{
    // Another thread holding the lock means no transaction of this thread.
    std::unique_lock lock(FLock, std::try_to_lock);
    return lock.owns_lock() && FInTransaction;
}

QList<TSQLiteTableColumn> TSQLiteConnection::TableColumns(const QString& tableName)
{
    const TSQLiteResult result
        = Query(QStringLiteral("PRAGMA table_info(%1)").arg(SQLiteQuoteIdentifier(tableName)));
    const int name = result.ColumnIndex(QStringLiteral("name"));
    const int type = result.ColumnIndex(QStringLiteral("type"));
    const int notNull = result.ColumnIndex(QStringLiteral("notnull"));
    const int primaryKey = result.ColumnIndex(QStringLiteral("pk"));
    QList<TSQLiteTableColumn> columns;
    for (const QVariantList& row : result.Rows) {
        TSQLiteTableColumn column;
        column.Name = row[name].toString();
        column.DeclaredType = row[type].toString();
        const TSQLiteTypeInfo info = SQLiteDeclaredType(column.DeclaredType);
        column.FieldType = info.FieldType;
        column.Size = info.Size;
        column.NotNull = row[notNull].toLongLong() != 0;
        column.PrimaryKey = int(row[primaryKey].toLongLong());
        columns.append(column);
    }
    return columns;
}

QStringList TSQLiteConnection::KeyColumns(const QString& tableName)
{
    QList<TSQLiteTableColumn> columns = TableColumns(tableName);
    columns.removeIf([](const TSQLiteTableColumn& column) { return column.PrimaryKey == 0; });
    std::sort(columns.begin(), columns.end(),
              [](const auto& a, const auto& b) { return a.PrimaryKey < b.PrimaryKey; });
    QStringList keys;
    for (const TSQLiteTableColumn& column : columns)
        keys.append(column.Name);
    if (!keys.isEmpty())
        return keys;

    // No primary key: the first UNIQUE constraint, else the first unique index.
    const TSQLiteResult indexes
        = Query(QStringLiteral("PRAGMA index_list(%1)").arg(SQLiteQuoteIdentifier(tableName)));
    const int name = indexes.ColumnIndex(QStringLiteral("name"));
    const int unique = indexes.ColumnIndex(QStringLiteral("unique"));
    const int origin = indexes.ColumnIndex(QStringLiteral("origin"));
    const int partial = indexes.ColumnIndex(QStringLiteral("partial"));
    QList<QVariantList> candidates = indexes.Rows;
    candidates.removeIf([&](const QVariantList& row) {
        return row[unique].toLongLong() == 0 || row[partial].toLongLong() != 0;
    });
    std::sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
        const bool constraintA = a[origin].toString() == u"u";
        const bool constraintB = b[origin].toString() == u"u";
        if (constraintA != constraintB)
            return constraintA;
        return a[name].toString() < b[name].toString();
    });
    if (candidates.isEmpty())
        return keys;
    const TSQLiteResult info
        = Query(QStringLiteral("PRAGMA index_info(%1)")
                    .arg(SQLiteQuoteIdentifier(candidates.first()[name].toString())));
    const int columnName = info.ColumnIndex(QStringLiteral("name"));
    for (const QVariantList& row : info.Rows)
        keys.append(row[columnName].toString());
    return keys;
}

// ---------------------------------------------------------------------------
// TSQLiteStatement

TSQLiteStatement::TSQLiteStatement(TSQLiteConnection& connection, const QString& sql)
    : FConnection(&connection)
    , FSQL(sql)
    , FText(sql.toUtf8())
{
    std::lock_guard guard(connection.FLock);
    Prepare();
    connection.FStatements.push_back(this);
}

TSQLiteStatement::~TSQLiteStatement()
{
    if (!FConnection)
        return;
    std::lock_guard guard(FConnection->FLock);
    Finalize();
    std::erase(FConnection->FStatements, this);
}

void TSQLiteStatement::Prepare()
{
    sqlite3* db = FConnection->Handle();
    const char* tail = nullptr;
    sqlite3_stmt* statement = nullptr;
    Check(db,
          sqlite3_prepare_v3(db, FText.constData(), int(FText.size()), SQLITE_PREPARE_PERSISTENT,
                             &statement, &tail));
    auto failed = qScopeGuard([&statement] { sqlite3_finalize(statement); });
    if (!statement)
        throw EDatabaseError(QStringLiteral("Command text must not be empty"));
    // Only blanks, comments and semicolons may follow the statement.
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &next, &rest);
        if (next) {
            sqlite3_finalize(next);
            throw EDatabaseError(QStringLiteral("Only one statement can be prepared at a time"));
        }
        // Text after the statement that is no statement at all is a mistake
        // too, never silently dropped.
        Check(db, rc);
        if (rest == tail)
            break;
        tail = rest;
    }
    failed.dismiss();
    FStatement = statement;
    FColumnsPreparedAs = -1;
    FParamNames.clear();
    const int count = sqlite3_bind_parameter_count(FStatement);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(FStatement, i);
        FParamNames.append(name && name[0] == ':' ? QString::fromUtf8(name + 1) : QString());
    }
    FParamPositions.assign(size_t(count), -1);
}

void TSQLiteStatement::Finalize()
{
    sqlite3_finalize(FStatement);
    FStatement = nullptr;
}

QStringList TSQLiteStatement::ParameterNames() const
{
    return FParamNames;
}

template <typename TRun> auto TSQLiteStatement::Run(const TFDParams& params, TRun&& run)
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("The database connection is not open"));
    std::lock_guard guard(FConnection->FLock);
    sqlite3* db = FConnection->Handle();
    if (!FStatement)
        Prepare();
    // Left reset after every run, so that it holds no read lock on the file.
    const auto reset = qScopeGuard([this] { sqlite3_reset(FStatement); });
    Bind(params);
    return run(db);
}

void TSQLiteStatement::Bind(const TFDParams& params)
{
    sqlite3* db = FConnection->Handle();
    for (int i = 0; i < FParamNames.size(); ++i) {
        const QString& name = FParamNames[i];
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("Only named parameters (:name) are supported"));
        // The list of the last run usually has the parameter at the same place.
        int& position = FParamPositions[size_t(i)];
        const TFDParam* param = position >= 0 && position < params.Count()
                && SameNameText(params[position].Name(), name)
            ? &params[position]
            : nullptr;
        if (!param) {
            param = &params.ParamByName(name);
            for (position = 0; &params[position] != param; ++position) { }
        }
        BindValue(db, FStatement, i + 1, *param);
    }
}

int TSQLiteStatement::Execute(const TFDParams& params)
{
    return Run(params, [this](sqlite3* db) {
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(FStatement);
        if (rc != SQLITE_DONE)
            RaiseError(db);
        return sqlite3_changes(db);
    });
}

const QList<TSQLiteColumn>& TSQLiteStatement::Columns()
{
    // SQLite prepares a statement again by itself when the schema changed.
    const int prepared = sqlite3_stmt_status(FStatement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepared == FColumnsPreparedAs)
        return FColumns;
    FColumns.clear();
    const int count = sqlite3_column_count(FStatement);
    for (int i = 0; i < count; ++i) {
        TSQLiteColumn column;
        column.Name = QString::fromUtf8(sqlite3_column_name(FStatement, i));
        column.DeclaredType = QString::fromUtf8(sqlite3_column_decltype(FStatement, i));
        const TSQLiteTypeInfo info = SQLiteDeclaredType(column.DeclaredType);
        column.FieldType = info.FieldType;
        column.Size = info.Size;
        column.OriginTable = QString::fromUtf8(sqlite3_column_table_name(FStatement, i));
        column.OriginColumn = QString::fromUtf8(sqlite3_column_origin_name(FStatement, i));
        FColumns.append(column);
    }
    FColumnsPreparedAs = prepared;
    return FColumns;
}

TSQLiteResult TSQLiteStatement::Fetch(const TFDParams& params)
{
    return Run(params, [this](sqlite3* db) {
        TSQLiteResult result;
        result.Columns = Columns();
        const int count = int(result.Columns.size());
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(FStatement)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(ColumnValue(FStatement, i));
            result.Rows.append(std::move(row));
        }
        if (rc != SQLITE_DONE)
            RaiseError(db);
        for (int i = 0; i < count; ++i) {
            TSQLiteColumn& column = result.Columns[i];
            if (column.FieldType != TFieldType::Unknown)
                continue;
            column.FieldType = TFieldType::WideMemo;
            for (const QVariantList& row : std::as_const(result.Rows)) {
                if (!VarIsNull(row[i])) {
                    column.FieldType = FieldTypeOfValue(row[i]);
                    break;
                }
            }
        }
        return result;
    });
}

// ---------------------------------------------------------------------------
// TSQLiteTransaction

TSQLiteTransaction::TSQLiteTransaction(TSQLiteConnection& connection)
    : FConnection(connection)
{
    FConnection.StartTransaction();
}

TSQLiteTransaction::~TSQLiteTransaction()
{
    if (!FActive)
        return;
    try {
        FConnection.Rollback();
    } catch (const std::exception& e) {
        Log::Exception(e, QStringLiteral("TSQLiteTransaction.Destroy"));
    }
}

void TSQLiteTransaction::Commit()
{
    FConnection.Commit();
    FActive = false;
}

void TSQLiteTransaction::Rollback()
{
    FActive = false;
    FConnection.Rollback();
}
