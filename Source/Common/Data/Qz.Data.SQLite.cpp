/*
 * Wraps the SQLite C API for the data layer: it splits SQL text into tokens to find named
 * parameters, maps declared column types to field types, and runs statements on a connection
 * opened without SQLite's own mutex. That connection is guarded by a reentrant lock, TLock, which
 * lets the main thread get ahead of waiting workers. Query, QueryRows, QueryIntegers and ExecSQL
 * take the lock, fetch a prepared statement from a most-recently-used cache, and run it through
 * TSQLiteStatement::Run, which prepares it again if needed, binds TFDParams by name, steps it and
 * resets it. Rows go one at a time to an ISQLiteRowReader; Fetch collects them into lists of
 * QVariant. StartTransaction keeps the lock until Commit or Rollback releases it through
 * EndTransaction, so other threads wait for the whole transaction.
 */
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

bool IsNameStart(QChar AC)
{
    // Any character above 127 counts as a name start, so a word may begin with "é" or any other
    // non-ASCII character, not only a letter.
    return AC.isLetter() || AC == u'_' || AC.unicode() > 127;
}

bool IsNamePart(QChar AC)
{
    // Digits and '$' may follow a name start but not begin a name, so ":p1" is a parameter named
    // p1, while ":1" gives a Symbol ':' and then a number.
    return IsNameStart(AC) || AC.isDigit() || AC == u'$';
}

bool IsStringType(TFieldType AType)
{
    // Only for these types does a positive parameter Size limit the length of the bound text in
    // BindValue.
    return AType == TFieldType::String || AType == TFieldType::WideString
        || AType == TFieldType::Memo || AType == TFieldType::WideMemo;
}

// Message and code come from the handle's most recent error, so this must run before any other
// call on the handle replaces them; the code is extended because Open turns extended codes on.
[[noreturn]] void RaiseError(sqlite3* ADb)
{
    throw ESQLiteError(QString::fromUtf8(sqlite3_errmsg(ADb)), sqlite3_extended_errcode(ADb));
}

// Only for calls that report success as SQLITE_OK; step results (SQLITE_ROW, SQLITE_DONE) are
// checked where they are stepped.
void Check(sqlite3* ADb, int ARc)
{
    if (ARc != SQLITE_OK)
        RaiseError(ADb);
}

// Chosen by the storage class of this row's value, not by the declared type: a text '12' in an
// INTEGER column comes back as a QString. The byte count is read after sqlite3_column_text, so it
// is the length of the UTF-8 form; NULL falls to the default and reads VarNull.
QVariant ColumnValue(sqlite3_stmt* AStatement, int AColumn)
{
    switch (sqlite3_column_type(AStatement, AColumn)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(AStatement, AColumn));
    case SQLITE_FLOAT:
        return sqlite3_column_double(AStatement, AColumn);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(AStatement, AColumn));
        return QString::fromUtf8(text, sqlite3_column_bytes(AStatement, AColumn));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(AStatement, AColumn));
        return QByteArray(data, sqlite3_column_bytes(AStatement, AColumn));
    }
    default:
        return VarNull();
    }
}

// The field type of a column without a declared type, by the kind of a value.
TFieldType FieldTypeOfColumn(int ASQLiteType)
{
    // NULL and TEXT both fall to WideMemo here; Read asks only about non-NULL values, and gives
    // WideMemo itself to columns that stay NULL.
    switch (ASQLiteType) {
    case SQLITE_INTEGER:
        return TFieldType::LargeInt;
    case SQLITE_FLOAT:
        return TFieldType::Float;
    case SQLITE_BLOB:
        return TFieldType::Blob;
    default:
        return TFieldType::WideMemo;
    }
}

void BindValue(sqlite3* ADb, sqlite3_stmt* AStatement, int AIndex, const TFDParam& AParam)
{
    const QVariant& given = AParam.Value();
    // Empty and Null both bind SQL NULL before any conversion, so a typed parameter with no value
    // is never converted.
    if (VarIsEmpty(given) || VarIsNull(given)) {
        Check(ADb, sqlite3_bind_null(AStatement, AIndex));
        return;
    }
    // A parameter with a declared type binds its value converted to that type, so the storage
    // class follows the parameter, not the variant it was given; Unknown binds the value as it is.
    const QVariant value = AParam.DataType() == TFieldType::Unknown
        ? given
        : TField::ConvertValue(given, AParam.DataType());
    // When conversion yields Null, NULL is bound rather than any part of the original value.
    if (VarIsNull(value)) {
        Check(ADb, sqlite3_bind_null(AStatement, AIndex));
        return;
    }
    const int typeId = value.typeId();
    // Length is counted in QString (UTF-16) units: with Size 10, an 11-character text raises
    // EDatabaseError before it is bound, while parameters bound before it in Bind keep their
    // bindings.
    if (IsStringType(AParam.DataType()) && AParam.Size() > 0) {
        const qsizetype length = value.toString().size();
        if (length > AParam.Size())
            throw EDatabaseError(
                QStringLiteral(
                    "Data too large for variable [%1]. Max len = [%2], actual len = [%3]")
                    .arg(AParam.Name())
                    .arg(AParam.Size())
                    .arg(length));
    }
    // Bool is tested before the ordinal branch, so a boolean always binds as integer 1 or 0.
    if (typeId == QMetaType::Bool) {
        Check(ADb, sqlite3_bind_int(AStatement, AIndex, value.toBool() ? 1 : 0));
    } else if (typeId == QMetaType::ULongLong && value.toULongLong() > quint64(LLONG_MAX)) {
        // An unsigned value above LLONG_MAX would turn negative through toLongLong, so it binds as
        // a double instead: 2^63 binds as 9.223372036854775808e18, and larger values lose their
        // low digits.
        Check(ADb, sqlite3_bind_double(AStatement, AIndex, value.toDouble()));
    } else if (VarTypeIsOrdinal(typeId)) {
        Check(ADb, sqlite3_bind_int64(AStatement, AIndex, value.toLongLong()));
    } else if (VarTypeIsFloat(typeId)) {
        Check(ADb, sqlite3_bind_double(AStatement, AIndex, value.toDouble()));
    } else if (typeId == QMetaType::QByteArray) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because this local
        // array is gone when the branch ends.
        const QByteArray bytes = value.toByteArray();
        Check(ADb,
              sqlite3_bind_blob64(AStatement, AIndex, bytes.constData(),
                                  sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
    } else {
        // As UTF-8, the encoding of the files opened here: SQLite's own
        // conversion of UTF-16 costs several times Qt's, for every text of
        // every row written.
        const QByteArray text = TField::ValueToText(value).toUtf8();
        // The length given is the UTF-8 byte count, not the character count; the text is copied,
        // as for blobs.
        Check(ADb,
              sqlite3_bind_text64(AStatement, AIndex, text.constData(), sqlite3_uint64(text.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
    }
}

} // namespace

// ---------------------------------------------------------------------------

ESQLiteError::ESQLiteError(const QString& AMessage, int AErrorCode)
    : EDatabaseError(AMessage)
    , FErrorCode(AErrorCode)
{
}

TFDParam::TFDParam(const QString& AName)
    : FName(AName)
{
}

// Null rather than Empty; BindValue binds NULL for either.
void TFDParam::Clear()
{
    FValue = VarNull();
}

// Delegates to assignment, which gives each copy its own TFDParam objects, so the two lists share
// none.
TFDParams::TFDParams(const TFDParams& AOther)
{
    *this = AOther;
}

TFDParams& TFDParams::operator=(const TFDParams& AOther)
{
    // Without this guard, clearing FItems would destroy the very items about to be copied.
    if (this == &AOther)
        return *this;
    FItems.clear();
    FItems.reserve(AOther.FItems.size());
    for (const auto& item : AOther.FItems)
        FItems.push_back(std::make_unique<TFDParam>(*item));
    return *this;
}

// A name already present (compared with SameNameText) returns the existing parameter, so names in
// the list stay unique.
TFDParam& TFDParams::Add(const QString& AName)
{
    if (TFDParam* found = FindParam(AName))
        return *found;
    FItems.push_back(std::make_unique<TFDParam>(AName));
    return *FItems.back();
}

// Linear search; the first item whose name matches by SameNameText wins.
TFDParam* TFDParams::FindParam(const QString& AName) const
{
    for (const auto& item : FItems) {
        if (SameNameText(item->Name(), AName))
            return item.get();
    }
    return nullptr;
}

TFDParam& TFDParams::ParamByName(const QString& AName) const
{
    TFDParam* param = FindParam(AName);
    if (!param)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(AName));
    return *param;
}

// Rebuilds the list in the order the text first names its parameters. A parameter already present
// moves over with its value and type, a new name gets a fresh parameter, and names the text no
// longer holds are dropped: [a=1, b=2] with text ":b ... :c" becomes [b=2, c].
void TFDParams::UpdateFromSQL(const QString& ASql)
{
    std::vector<std::unique_ptr<TFDParam>> items;
    for (const QString& name : SQLiteParameterNames(ASql)) {
        const auto found = std::find_if(FItems.begin(), FItems.end(), [&name](const auto& AItem) {
            // Items already moved into the new list are null, hence the test before reading their
            // names.
            return AItem && SameNameText(AItem->Name(), name);
        });
        items.push_back(found != FItems.end() ? std::move(*found)
                                              : std::make_unique<TFDParam>(name));
    }
    FItems = std::move(items);
}

// ---------------------------------------------------------------------------

QList<TSQLToken> SQLiteTokens(const QString& ASql)
{
    // Blanks and comments yield no tokens; every token keeps its start and length in the source,
    // so callers can find the tokens of a clause in the original text.
    QList<TSQLToken> tokens;
    const qsizetype size = ASql.size();
    qsizetype i = 0;
    const auto add = [&tokens](TSQLToken::TKind AKind, const QString& AText, qsizetype AStart,
                               qsizetype AEnd) {
        // Length is measured in the source, so a quoted token counts its quotes while its Text
        // leaves them out: 'it''s' has length 7 and Text it's.
        tokens.append(TSQLToken {AKind, AText, AStart, AEnd - AStart});
    };
    // Reads up to the closing quote; a doubled quote stands for itself.
    const auto quoted = [&ASql, size, &i](QChar AClose) {
        QString text;
        ++i;
        while (i < size) {
            if (ASql[i] == AClose) {
                // Only quote characters double; a bracketed name ends at the first ']', so "[a]]"
                // gives the name a followed by a Symbol ']'.
                if (i + 1 < size && ASql[i + 1] == AClose && AClose != u']') {
                    text += AClose;
                    i += 2;
                    continue;
                }
                ++i;
                // The closing quote is passed over; a quote never closed runs to the end of the
                // text without error.
                break;
            }
            text += ASql[i++];
        }
        return text;
    };
    while (i < size) {
        const QChar c = ASql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < size && ASql[i + 1] == u'-') {
            // The newline is left for the blank branch to pass over.
            while (i < size && ASql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < size && ASql[i + 1] == u'*') {
            const qsizetype end = ASql.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment never closed swallows the rest of the text.
            i = end < 0 ? size : end + 2;
        } else if (c == u'\'') {
            const QString text = quoted(u'\'');
            add(TSQLToken::TKind::Literal, text, start, i);
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QString text = quoted(c == u'[' ? QChar(u']') : c);
            add(TSQLToken::TKind::QuotedName, text, start, i);
        } else if (c == u':' && i + 1 < size && IsNameStart(ASql[i + 1])) {
            ++i;
            while (i < size && IsNamePart(ASql[i]))
                ++i;
            add(TSQLToken::TKind::Parameter, ASql.mid(start + 1, i - start - 1), start, i);
        } else if (IsNameStart(c)) {
            while (i < size && IsNamePart(ASql[i]))
                ++i;
            add(TSQLToken::TKind::Word, ASql.mid(start, i - start), start, i);
        } else if (c.isDigit()) {
            // A number also takes letters and dots, so "1.5", "1e5" and "0x1F" are single Literal
            // tokens, while "1e-5" splits at '-'.
            while (i < size && (ASql[i].isLetterOrNumber() || ASql[i] == u'.'))
                ++i;
            add(TSQLToken::TKind::Literal, ASql.mid(start, i - start), start, i);
        } else {
            ++i;
            // Every other character is a Symbol on its own, '?', '@' and '$' included, so "?1" and
            // "@p" never become parameters here.
            add(TSQLToken::TKind::Symbol, QString(c), start, i);
        }
    }
    return tokens;
}

// Names come in order of first use and repeat once only, compared with SameNameText: ":Id ... :ID"
// gives one name, spelled Id.
QStringList SQLiteParameterNames(const QString& ASql)
{
    QStringList names;
    for (const TSQLToken& token : SQLiteTokens(ASql)) {
        if (token.Kind != TSQLToken::TKind::Parameter)
            continue;
        const bool known
            = std::any_of(names.cbegin(), names.cend(), [&token](const QString& AName) {
                  return SameNameText(AName, token.Text);
              });
        if (!known)
            names.append(token.Text);
    }
    return names;
}

QString SQLiteQuoteIdentifier(const QString& AName)
{
    // A double quote inside the name is doubled: a"b becomes "a""b".
    return u'"' + QString(AName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TSQLiteTypeInfo SQLiteDeclaredType(const QString& ADeclaredType)
{
    // A type name of letters, digits, underscores and spaces, optionally followed by (n) or (n,m),
    // where only n is kept: "varchar(40)" gives VARCHAR and 40. Anything else, such as an empty
    // declared type, fails to match and gives Unknown.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(ADeclaredType);
    if (!match.hasMatch())
        return {TFieldType::Unknown, 0};
    // Upper case with blanks collapsed, so "varying   character" matches "VARYING CHARACTER".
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
    // Only character types keep the size: "NVARCHAR(20)" gives WideString and 20, while "CHAR"
    // without a length gives size 0, because an empty capture converts to 0.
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
    // A name none of the lists holds gives Unknown; Read then types such a column by its first
    // non-NULL value.
    return {TFieldType::Unknown, 0};
}

int TSQLiteResult::ColumnIndex(const QString& AName) const
{
    return ColumnIndex(Columns, AName);
}

// The first column whose name matches by SameNameText, in column order; -1 when none does.
int TSQLiteResult::ColumnIndex(const QList<TSQLiteColumn>& AColumns, const QString& AName)
{
    for (qsizetype i = 0; i < AColumns.size(); ++i) {
        if (SameNameText(AColumns[i].Name, AName))
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// TSQLiteRow

QVariant TSQLiteRow::Value(int AColumn) const
{
    // Valid only while the statement stands on a row, that is, inside ISQLiteRowReader::Read.
    return ColumnValue(FStatement, AColumn);
}

TSQLiteCell TSQLiteRow::Cell(int AColumn) const
{
    // Read through the column's value, one look-up of the column instead of
    // one per question. SQLite calls the value unprotected; the connection is
    // opened without SQLite's own mutex and is only used under its lock, so
    // nothing else touches the statement while its row is read.
    sqlite3_value* value = sqlite3_column_value(FStatement, AColumn);
    TSQLiteCell cell;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        cell.Kind = TSQLiteCell::TKind::Integer;
        cell.Integer = sqlite3_value_int64(value);
        break;
    case SQLITE_TEXT:
        cell.Kind = TSQLiteCell::TKind::Text;
        // The view points into SQLite's own buffer and is valid only until the statement steps or
        // resets. The byte count is taken after the text, so it is the UTF-8 length. Floats and
        // blobs both give Other.
        cell.Text = QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                   sqlite3_value_bytes(value));
        break;
    default:
        cell.Kind = TSQLiteCell::TKind::Other;
        break;
    }
    return cell;
}

qint64 TSQLiteRow::Integer(int AColumn) const
{
    // Converted by SQLite's rules; a NULL reads 0.
    return sqlite3_column_int64(FStatement, AColumn);
}

// ---------------------------------------------------------------------------
// TSQLiteConnection

bool TSQLiteConnection::TLock::TryTake(std::thread::id AThread, bool AMainThread)
{
    // Reentrant: the owning thread just deepens the count, so each lock needs a matching unlock
    // before another thread can take it.
    if (FDepth > 0 && FOwner == AThread) {
        ++FDepth;
        return true;
    }
    // A worker is refused while the main thread is counted as waiting, so at the next release the
    // main thread gets the lock ahead of workers.
    if (FDepth > 0 || (!AMainThread && FMainThreadWaiting > 0))
        return false;
    FOwner = AThread;
    FDepth = 1;
    return true;
}

void TSQLiteConnection::TLock::lock()
{
    const std::thread::id thread = std::this_thread::get_id();
    // A worker sleeps on the condition variable; the predicate runs under FMutex, so taking the
    // lock and checking for a waiting main thread happen as one step.
    if (!TMainThread::IsMainThread()) {
        std::unique_lock guard(FMutex);
        FReleased.wait(guard, [&] { return TryTake(thread, false); });
        return;
    }
    {
        // The main thread first tries once without being counted as waiting.
        const std::lock_guard guard(FMutex);
        if (TryTake(thread, true))
            return;
    }
    // The holder may be a worker that waits for the main thread: its calls
    // run while the main thread waits, as in every main-thread wait. The
    // workers stand back only while the main thread sleeps on the lock, not
    // while it runs those calls: a call may wait for a worker that needs the
    // connection, and that worker must get it.
    for (;;) {
        // Pending calls run before each try, while the main thread is not counted, so workers
        // those calls wait for can still get the lock.
        TMainThread::ProcessPendingCalls();
        {
            const std::lock_guard guard(FMutex);
            if (TryTake(thread, true))
                return;
            // From here until the wait ends, workers are refused in TryTake.
            ++FMainThreadWaiting;
        }
        bool taken = false;
        // If the wait ends without the lock, because a call is pending or the wait threw, the
        // count drops and workers are woken, since some may have been refused only because of it.
        // When the lock was taken, the predicate has already dropped the count.
        const auto standDown = qScopeGuard([&] {
            if (taken)
                return;
            {
                const std::lock_guard guard(FMutex);
                --FMainThreadWaiting;
            }
            FReleased.notify_all();
        });
        // Woken through TMainThread::WakeWaiters from unlock; the predicate takes the lock under
        // FMutex, so no release can be missed between the test and the wait.
        TMainThread::WaitForConditionOrCall([&] {
            const std::lock_guard guard(FMutex);
            taken = TryTake(thread, true);
            if (taken)
                --FMainThreadWaiting;
            return taken;
        });
        if (taken)
            return;
    }
}

// Never waits; on a worker it fails while the main thread is counted as waiting, even when nobody
// holds the lock.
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
        // An inner unlock of a nested take only lowers the depth; the owner and the waiters stay
        // as they are.
        if (--FDepth > 0)
            return;
        FOwner = std::thread::id();
        mainThreadWaiting = FMainThreadWaiting > 0;
    }
    // With the main thread waiting, only it is woken, since TryTake would refuse every worker
    // anyway; otherwise all sleeping workers race for the lock.
    if (mainThreadWaiting)
        TMainThread::WakeWaiters();
    else
        FReleased.notify_all();
}

TSQLiteConnection::TSQLiteConnection() = default;

TSQLiteConnection::~TSQLiteConnection()
{
    // A destructor must not throw, so a failing Close is logged and the statements are still
    // detached.
    try {
        Close();
    } catch (const std::exception& e) {
        Log::Exception(e, QStringLiteral("TSQLiteConnection.Destroy"));
    }
    // Statements still held elsewhere are left without a connection.
    std::lock_guard guard(FLock);
    // Their destructors then skip finalizing, and Run raises that the connection is not open.
    for (TSQLiteStatement* statement : FStatements)
        statement->FConnection = nullptr;
    FStatements.clear();
}

void TSQLiteConnection::Open(const QString& AFileName)
{
    // Opening again closes the current file first, so statements prepared for it are finalized and
    // prepare again on their next run.
    std::lock_guard guard(FLock);
    Close();
    sqlite3* db = nullptr;
    // Every use of the handle and its statements holds FLock, so SQLite's own
    // mutex, taken again for every value read, is left out.
    const int rc = sqlite3_open_v2(AFileName.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString message
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed here;
        // sqlite3_close does nothing for a null handle.
        sqlite3_close(db);
        throw ESQLiteError(QStringLiteral("%1: %2").arg(message, AFileName), rc);
    }
    // With extended codes, ESQLiteError carries for example SQLITE_CONSTRAINT_UNIQUE rather than
    // only SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db, 1);
    // A file locked by another connection is retried for up to BusyTimeoutMs before SQLITE_BUSY is
    // raised.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    FDb = db;
    FFileName = AFileName;
    // The count only grows, with each successful open, so a changed value tells callers that
    // another file, or the same one opened again, is in use.
    ++FOpenCount;
}

void TSQLiteConnection::Close()
{
    std::lock_guard guard(FLock);
    if (!FDb)
        return;
    // Rollback goes through EndTransaction, which releases the level StartTransaction took, while
    // the guard here keeps its own level. A failure is logged so that closing goes on.
    if (FInTransaction) {
        try {
            Rollback();
        } catch (const std::exception& e) {
            Log::Exception(e, QStringLiteral("TSQLiteConnection.Close"));
        }
    }
    // Destroying the cached statements finalizes them and removes them from FStatements; their
    // destructors take FLock again, which this thread already holds. The statements left are held
    // elsewhere: they are finalized but stay registered, so Run prepares them again on the next
    // file.
    FCache.clear();
    for (TSQLiteStatement* statement : FStatements)
        statement->Finalize();
    // Every statement has just been finalized, so the handle closes at once.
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
    // Takes no lock itself; its callers already hold FLock.
    if (!FDb)
        throw EDatabaseError(QStringLiteral("The database connection is not open"));
    return FDb;
}

void TSQLiteConnection::Exec(const char* ASql)
{
    sqlite3* db = Handle();
    // sqlite3_exec runs each statement of the text in turn, unlike a prepared statement, which
    // takes only one.
    Check(db, sqlite3_exec(db, ASql, nullptr, nullptr, nullptr));
}

TSQLiteStatement& TSQLiteConnection::CachedStatement(const QString& ASql)
{
    // Most-recently-used cache keyed by exact text, so texts that differ only in spacing prepare
    // separately. The caller must hold FLock, and the reference lasts until the cache drops the
    // statement. With three slots and [A, B, C], using C gives [C, A, B]; a new D then gives [D,
    // C, A], and B is finalized.
    const auto found = std::find_if(FCache.begin(), FCache.end(), [&ASql](const auto& AStatement) {
        return AStatement->SQL() == ASql;
    });
    if (found != FCache.end()) {
        std::rotate(FCache.begin(), found, found + 1);
    } else {
        // If preparing throws, nothing is inserted and the cache stays as it was.
        FCache.insert(FCache.begin(), std::make_unique<TSQLiteStatement>(*this, ASql));
        if (FCache.size() > size_t(CachedStatements))
            FCache.pop_back();
    }
    return *FCache.front();
}

TSQLiteResult TSQLiteConnection::Query(const QString& ASql, const TFDParams& AParams)
{
    std::lock_guard guard(FLock);
    // The lock is held from the cache look-up to the end of the fetch, so no other thread can
    // rebind or step the same statement.
    return CachedStatement(ASql).Fetch(AParams);
}

QList<TSQLiteColumn> TSQLiteConnection::QueryRows(const QString& ASql, const TFDParams& AParams,
                                                  ISQLiteRowReader& AReader)
{
    std::lock_guard guard(FLock);
    return CachedStatement(ASql).Read(AParams, AReader);
}

std::vector<qint64> TSQLiteConnection::QueryIntegers(const QString& ASql, const TFDParams& AParams)
{
    std::lock_guard guard(FLock);
    return CachedStatement(ASql).FetchIntegers(AParams);
}

int TSQLiteConnection::ExecSQL(const QString& ASql, const TFDParams& AParams)
{
    std::lock_guard guard(FLock);
    return CachedStatement(ASql).Execute(AParams);
}

void TSQLiteConnection::ExecScript(const QString& AScript)
{
    std::lock_guard guard(FLock);
    Exec(AScript.toUtf8().constData());
}

void TSQLiteConnection::StartTransaction()
{
    // Taken without a guard and kept on success, so other threads wait for the whole transaction,
    // while this thread takes the lock again for each statement in it. It is released only when
    // the start fails.
    FLock.lock();
    try {
        if (FInTransaction)
            throw EDatabaseError(QStringLiteral("A transaction is already active"));
        // A plain BEGIN is deferred in SQLite: the file is locked by the first read or write
        // inside the transaction, not here.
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
    // When COMMIT raises, EndTransaction is not reached: the transaction stays active and the lock
    // stays held until Rollback ends both.
    CachedStatement(QStringLiteral("COMMIT")).Execute();
    EndTransaction(false);
}

void TSQLiteConnection::Rollback()
{
    std::lock_guard guard(FLock);
    // With no transaction, nothing is done, so Close and TSQLiteTransaction may call Rollback
    // without checking first.
    if (!FInTransaction)
        return;
    EndTransaction(true);
}

void TSQLiteConnection::EndTransaction(bool ARollback)
{
    // Releases the lock StartTransaction took, also when the rollback fails:
    // SQLite has then ended the transaction itself or the connection is lost.
    FInTransaction = false;
    // Releases the level StartTransaction took; the guard of Commit or Rollback releases its own
    // level afterwards.
    const auto release = qScopeGuard([this] { FLock.unlock(); });
    // ROLLBACK runs only while SQLite still has a transaction open; after an error that SQLite
    // rolled back by itself, it is already in autocommit and ROLLBACK would fail.
    if (ARollback && FDb && !sqlite3_get_autocommit(FDb))
        CachedStatement(QStringLiteral("ROLLBACK")).Execute();
}

bool TSQLiteConnection::InTransaction() const
{
    // Another thread holding the lock means no transaction of this thread.
    std::unique_lock lock(FLock, std::try_to_lock);
    // Reports a transaction only to the thread that holds the lock, since FInTransaction is only
    // read once the lock is held.
    return lock.owns_lock() && FInTransaction;
}

QList<TSQLiteTableColumn> TSQLiteConnection::TableColumns(const QString& ATableName)
{
    // One row per column of the table; pk gives the column's position in the primary key, counted
    // from 1, or 0 when the column is not part of it.
    const TSQLiteResult result
        = Query(QStringLiteral("PRAGMA table_info(%1)").arg(SQLiteQuoteIdentifier(ATableName)));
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

QStringList TSQLiteConnection::KeyColumns(const QString& ATableName)
{
    QList<TSQLiteTableColumn> columns = TableColumns(ATableName);
    columns.removeIf([](const TSQLiteTableColumn& AColumn) { return AColumn.PrimaryKey == 0; });
    // Sorted by that position, so PRIMARY KEY (b, a) gives [b, a] whatever the order of the
    // columns.
    std::sort(columns.begin(), columns.end(),
              [](const auto& AA, const auto& AB) { return AA.PrimaryKey < AB.PrimaryKey; });
    QStringList keys;
    for (const TSQLiteTableColumn& column : columns)
        keys.append(column.Name);
    if (!keys.isEmpty())
        return keys;

    // No primary key: the first UNIQUE constraint, else the first unique index.
    const TSQLiteResult indexes
        = Query(QStringLiteral("PRAGMA index_list(%1)").arg(SQLiteQuoteIdentifier(ATableName)));
    const int name = indexes.ColumnIndex(QStringLiteral("name"));
    const int unique = indexes.ColumnIndex(QStringLiteral("unique"));
    const int origin = indexes.ColumnIndex(QStringLiteral("origin"));
    const int partial = indexes.ColumnIndex(QStringLiteral("partial"));
    QList<QVariantList> candidates = indexes.Rows;
    // Partial unique indexes hold only some rows, so they cannot serve as the table's key.
    candidates.removeIf([&](const QVariantList& ARow) {
        return ARow[unique].toLongLong() == 0 || ARow[partial].toLongLong() != 0;
    });
    // Indexes made by UNIQUE constraints (origin 'u') come before those made by CREATE UNIQUE
    // INDEX; within each group, names sort as text.
    std::sort(candidates.begin(), candidates.end(), [&](const auto& AA, const auto& AB) {
        const bool constraintA = AA[origin].toString() == u"u";
        const bool constraintB = AB[origin].toString() == u"u";
        if (constraintA != constraintB)
            return constraintA;
        return AA[name].toString() < AB[name].toString();
    });
    if (candidates.isEmpty())
        return keys;
    // The chosen index's columns come in index order, so a multi-column constraint gives its key
    // columns as declared.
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

TSQLiteStatement::TSQLiteStatement(TSQLiteConnection& AConnection, const QString& ASql)
    : FConnection(&AConnection)
    , FSQL(ASql)
    , FText(ASql.toUtf8())
{
    // Prepared and registered under the connection's lock, so Close can finalize it and the
    // destructor can unregister it; when Prepare throws, it is never registered.
    std::lock_guard guard(AConnection.FLock);
    Prepare();
    AConnection.FStatements.push_back(this);
}

TSQLiteStatement::~TSQLiteStatement()
{
    // A connection that was destroyed has already finalized the statement and forgotten it.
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
    // The byte count bounds the text; SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept
    // and reused.
    Check(db,
          sqlite3_prepare_v3(db, FText.constData(), int(FText.size()), SQLITE_PREPARE_PERSISTENT,
                             &statement, &tail));
    // Finalizes the new statement if any check below throws; finalizing a null statement does
    // nothing.
    auto failed = qScopeGuard([&statement] { sqlite3_finalize(statement); });
    // A text of blanks or comments only prepares to a null statement with SQLITE_OK.
    if (!statement)
        throw EDatabaseError(QStringLiteral("Command text must not be empty"));
    // Only blanks, comments and semicolons may follow the statement.
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        // Each pass prepares the next piece: blanks, comments or a lone semicolon give a null
        // statement and move the tail on, while a real statement raises.
        const int rc = sqlite3_prepare_v2(db, tail, -1, &next, &rest);
        if (next) {
            sqlite3_finalize(next);
            throw EDatabaseError(QStringLiteral("Only one statement can be prepared at a time"));
        }
        // Text after the statement that is no statement at all is a mistake
        // too, never silently dropped.
        Check(db, rc);
        // A pass that consumed nothing ends the loop, so it cannot spin.
        if (rest == tail)
            break;
        tail = rest;
    }
    failed.dismiss();
    FStatement = statement;
    // -1 matches no re-prepare count, so Columns reads the columns again after every new prepare.
    FColumnsPreparedAs = -1;
    FParamNames.clear();
    const int count = sqlite3_bind_parameter_count(FStatement);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(FStatement, i);
        // Only ':' names are kept; '?', '@' and '$' parameters get an empty name, which Bind
        // rejects on the first run.
        FParamNames.append(name && name[0] == ':' ? QString::fromUtf8(name + 1) : QString());
    }
    // Positions in the caller's list are unknown until the first Bind finds them.
    FParamPositions.assign(size_t(count), -1);
}

void TSQLiteStatement::Finalize()
{
    // Safe to call twice, as Close and then the destructor do, since finalizing null does nothing
    // and the pointer is cleared.
    sqlite3_finalize(FStatement);
    FStatement = nullptr;
}

QStringList TSQLiteStatement::ParameterNames() const
{
    return FParamNames;
}

template <typename TRun> auto TSQLiteStatement::Run(const TFDParams& AParams, TRun&& ARun)
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("The database connection is not open"));
    std::lock_guard guard(FConnection->FLock);
    sqlite3* db = FConnection->Handle();
    // A statement finalized by Close prepares again for whatever file is open now; Handle raises
    // when none is.
    if (!FStatement)
        Prepare();
    // Left reset after every run, so that it holds no read lock on the file.
    const auto reset = qScopeGuard([this] { sqlite3_reset(FStatement); });
    // Binding runs inside the reset guard, so a bind that throws also leaves the statement reset.
    // Every parameter is bound again on each run.
    Bind(AParams);
    return ARun(db);
}

void TSQLiteStatement::Bind(const TFDParams& AParams)
{
    sqlite3* db = FConnection->Handle();
    for (int i = 0; i < FParamNames.size(); ++i) {
        const QString& name = FParamNames[i];
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("Only named parameters (:name) are supported"));
        // The list of the last run usually has the parameter at the same place.
        int& position = FParamPositions[size_t(i)];
        // When a first run finds :id at index 2 of the list, later runs test index 2 first and
        // search by name only when it no longer holds :id.
        const TFDParam* param = position >= 0 && position < AParams.Count()
                && SameNameText(AParams[position].Name(), name)
            ? &AParams[position]
            : nullptr;
        if (!param) {
            // Raises when the caller's list lacks the name.
            param = &AParams.ParamByName(name);
            // The index is found by address; the loop ends because ParamByName returned an item of
            // this list.
            for (position = 0; &AParams[position] != param; ++position) { }
        }
        BindValue(db, FStatement, i + 1, *param);
    }
}

int TSQLiteStatement::Execute(const TFDParams& AParams)
{
    // Cleared before the run, so a run that throws reports that nothing was inserted.
    FInserted = false;
    return Run(AParams, [this](sqlite3* ADb) {
        // An insert sets the last inserted rowid, an update leaves it. SQLite
        // gives a new row rowid 0 only in a table whose largest rowid is -1.
        sqlite3_set_last_insert_rowid(ADb, 0);
        // Steps through any rows the statement returns until SQLite reports done.
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(FStatement);
        if (rc != SQLITE_DONE)
            RaiseError(ADb);
        // Read straight after the steps, before anything else can run on the handle, since the
        // lock is held.
        FInserted = sqlite3_last_insert_rowid(ADb) != 0;
        // SQLite counts only INSERT, UPDATE and DELETE; any other statement leaves the count of
        // the last such statement on this handle.
        return sqlite3_changes(ADb);
    });
}

const QList<TSQLiteColumn>& TSQLiteStatement::Columns()
{
    // SQLite prepares a statement again by itself when the schema changed.
    const int prepared = sqlite3_stmt_status(FStatement, SQLITE_STMTSTATUS_REPREPARE, 0);
    // Column information is kept for each prepare; SQLite's re-prepare count changes when it
    // prepared the statement again by itself, and then it is read anew.
    if (prepared == FColumnsPreparedAs)
        return FColumns;
    FColumns.clear();
    const int count = sqlite3_column_count(FStatement);
    for (int i = 0; i < count; ++i) {
        TSQLiteColumn column;
        column.Name = QString::fromUtf8(sqlite3_column_name(FStatement, i));
        // An expression has no declared type; the empty text then maps to Unknown.
        column.DeclaredType = QString::fromUtf8(sqlite3_column_decltype(FStatement, i));
        const TSQLiteTypeInfo info = SQLiteDeclaredType(column.DeclaredType);
        column.FieldType = info.FieldType;
        column.Size = info.Size;
        // Table and column names of the origin are empty for a column that is an expression.
        column.OriginTable = QString::fromUtf8(sqlite3_column_table_name(FStatement, i));
        column.OriginColumn = QString::fromUtf8(sqlite3_column_origin_name(FStatement, i));
        FColumns.append(column);
    }
    FColumnsPreparedAs = prepared;
    return FColumns;
}

QList<TSQLiteColumn> TSQLiteStatement::Read(const TFDParams& AParams, ISQLiteRowReader& AReader)
{
    return Run(AParams, [this, &AReader](sqlite3* ADb) {
        // A copy, so typing columns by their values never changes the cached FColumns, and each
        // run types them afresh.
        QList<TSQLiteColumn> columns = Columns();
        // The reader sees the columns before any are typed by value, so an untyped one is still
        // Unknown here.
        AReader.Start(columns);
        // The columns still to be typed by their first non-NULL value.
        QList<int> untyped;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).FieldType == TFieldType::Unknown)
                untyped.append(i);
        }
        const TSQLiteRow row(FStatement);
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(FStatement)) == SQLITE_ROW) {
            // Each untyped column takes the kind of its first non-NULL value: a count(*) column
            // becomes LargeInt on the first row. Once all are typed, a row costs one empty test.
            if (!untyped.isEmpty())
                untyped.removeIf([this, &columns](int AColumn) {
                    const int type = sqlite3_column_type(FStatement, AColumn);
                    if (type == SQLITE_NULL)
                        return false;
                    columns[AColumn].FieldType = FieldTypeOfColumn(type);
                    return true;
                });
            // The row views the statement's current row and is valid only during this call.
            AReader.Read(row);
        }
        if (rc != SQLITE_DONE)
            RaiseError(ADb);
        // A column that stayed NULL in every row, or read no row at all, becomes WideMemo.
        for (const int column : std::as_const(untyped))
            columns[column].FieldType = TFieldType::WideMemo;
        return columns;
    });
}

TSQLiteResult TSQLiteStatement::Fetch(const TFDParams& AParams)
{
    // Every value as it is, in a list per row.
    class TCollect : public ISQLiteRowReader
    {
    public:
        explicit TCollect(QList<QVariantList>& ARows)
            : FRows(ARows)
        {
        }
        // Set once per run, before any row, from the column count.
        void Start(const QList<TSQLiteColumn>& AColumns) override { FCount = int(AColumns.size()); }
        void Read(const TSQLiteRow& ARow) override
        {
            QVariantList row;
            row.reserve(FCount);
            // Each value is read by its storage class in this row, into a new list per row.
            for (int i = 0; i < FCount; ++i)
                row.append(ARow.Value(i));
            FRows.append(std::move(row));
        }

    private:
        QList<QVariantList>& FRows;
        int FCount = 0;
    };

    TSQLiteResult result;
    TCollect collect(result.Rows);
    // The columns returned are typed by value where their declared type gave none.
    result.Columns = Read(AParams, collect);
    return result;
}

std::vector<qint64> TSQLiteStatement::FetchIntegers(const TFDParams& AParams)
{
    return Run(AParams, [this](sqlite3* ADb) {
        std::vector<qint64> values;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(FStatement)) == SQLITE_ROW)
            values.push_back(sqlite3_column_int64(FStatement, 0));
        if (rc != SQLITE_DONE)
            RaiseError(ADb);
        return values;
    });
}

// ---------------------------------------------------------------------------
// TSQLiteTransaction

TSQLiteTransaction::TSQLiteTransaction(TSQLiteConnection& AConnection)
    : FConnection(AConnection)
{
    // When StartTransaction throws, no object exists and its destructor does not run.
    FConnection.StartTransaction();
}

TSQLiteTransaction::~TSQLiteTransaction()
{
    // After Commit or Rollback, nothing is left to undo.
    if (!FActive)
        return;
    try {
        // Ends the transaction and releases the connection's lock; a failure is logged, since a
        // destructor must not throw.
        FConnection.Rollback();
    } catch (const std::exception& e) {
        Log::Exception(e, QStringLiteral("TSQLiteTransaction.Destroy"));
    }
}

void TSQLiteTransaction::Commit()
{
    // FActive is cleared only after Commit succeeds, so a failed commit is still rolled back by
    // the destructor.
    FConnection.Commit();
    FActive = false;
}

void TSQLiteTransaction::Rollback()
{
    // Cleared first, so a rollback that throws is not tried again by the destructor;
    // EndTransaction releases the lock either way.
    FActive = false;
    FConnection.Rollback();
}
