#pragma once

// The store's cache database as the rest of the program sees it: one
// connection per process, to the file of the active store connection.
//
// The connection may be used from the main thread and from one worker at a
// time. Every statement holds the connection's lock while it runs, and a
// transaction holds it from StartTransaction to Commit or Rollback, so the
// statements of one thread never fall inside another thread's transaction.
// A transaction belongs to the thread that starts it and must end on that
// thread; TDataTransaction makes sure it ends when an error leaves the scope.

#include "Qz.DB.h"
#include "Qz.Data.DataSet.h"
#include "Qz.Data.Query.h"
#include "Qz.Data.SQLite.h"
#include "Qz.Entity.h"
#include "Qz.System.h"

#include <QtCore/QString>

#include <memory>

// The cache database of a store cannot be used: its file cannot be opened or
// created, is no database, stays locked by another program, or its tables
// cannot be brought up to date. The message names the file and the cause.
QZ_DECLARE_EXCEPTION(EDataConnectionError, EDatabaseError);

class IDataConnection : public virtual IInterface
{
    QZ_INTERFACE(IDataConnection, "{17F207B9-3108-4153-90F0-3392565E6100}")

public:
    // Closes the database and opens the file of the store connection that is
    // active now, bringing its tables up to date. Raises EDataConnectionError
    // when that fails; the connection is then closed.
    virtual void Reconnect() = 0;
    // The file open now; empty while the connection is closed or reopens. It
    // names the store whose cache this is: store connections to one store
    // share it. Any thread, without waiting for statements that run.
    virtual QString FileName() const = 0;

    // Binds a query or a command to the cache connection; anything else, and
    // nullptr, is ignored.
    virtual void AttachDataSet(TDataSet* ADataSet) = 0;
    virtual void AttachDataSet(TFDCommand* ACommand) = 0;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // False, running nothing, when ASQL is blank; otherwise runs the query
    // with the parameters, appends one entity per row to AList (a row whose
    // key the list holds already is passed over; entities already in the
    // list stay) and returns true. Database errors are raised to the caller.
    virtual bool OpenEntityList(const QString& ASQL, TEntityList& AList,
                                const TFDParams& AParams = TFDParams())
        = 0;

    // False, running nothing, when ASQL is blank; otherwise runs the
    // statement with the parameters and returns true. Database errors are
    // raised to the caller.
    virtual bool ExecSQL(const QString& ASQL, const TFDParams& AParams = TFDParams()) = 0;

    // The number of rows of the table; 0 for an empty name. Raises
    // EArgumentException for a table that is not one of the cache's.
    virtual int GetCountTableRows(const TTableName& ATableName) = 0;
    // The field of the row inserted last into the table, as text. Empty for
    // an empty table name, a blank field name or a table without rows.
    // Raises EArgumentException for a table or field the cache does not have.
    virtual QString GetLastTableFieldValue(const TTableName& ATableName, const QString& AFieldName)
        = 0;
};

// The cache of the store a request went to, taken as the request is sent,
// so that its answer is written there or nowhere. The one connection serves
// the store active now: after a store switch it has another store's file
// open, and an answer written through it would land in that store's cache.
// A writer of an answer asks for the connection here (Writable), which gives
// it only while the answer's cache is the one open; otherwise the answer is
// dropped, with a warning in the log, and its cache keeps what it held. A
// store switched away from and back to again has the same file open: an
// answer arriving then is written.
//
// Any thread. On the main thread, where stores are switched, nothing can
// switch between the check and the writes that follow it. A worker checks
// inside its transaction (IsOpenIn): a switch forgets the open file before it
// waits for that transaction, so the worker either writes before the file
// closes or finds it closed.
class TStoreCache
{
public:
    // No cache: every answer is dropped.
    TStoreCache() = default;
    // The cache open now in the registered cache database; none when there
    // is no such database or it is closed.
    static TStoreCache Current();

    // Whether this is the cache AConnection has open.
    bool IsOpenIn(const IDataConnection& AConnection) const;
    // The registered cache database, while this is the cache it has open;
    // otherwise null, with the drop of AWriter's answer logged.
    std::shared_ptr<IDataConnection> Writable(const QString& AWriter) const;
    // Empty for no cache.
    const QString& FileName() const { return FFileName; }
    // Why an answer of this cache is not written while it is closed.
    QString DropText() const;

private:
    explicit TStoreCache(const QString& AFileName)
        : FFileName(AFileName)
    {
    }

    QString FFileName;
};

// Scope guard of a transaction on the cache connection: started by the
// constructor, rolled back by the destructor unless committed before.
class TDataTransaction
{
public:
    explicit TDataTransaction(IDataConnection& AConnection);
    TDataTransaction(const TDataTransaction&) = delete;
    TDataTransaction& operator=(const TDataTransaction&) = delete;
    ~TDataTransaction();

    void Commit();
    void Rollback();
    bool Active() const { return FActive; }

private:
    IDataConnection& FConnection;
    bool FActive = true;
};
