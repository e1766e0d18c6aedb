#pragma once

// The background filling of the store's cache.
//
// A cache task (TCacheTask) pages through one kind of the store's records:
// its worker, on a pool thread, asks the store for one page after another,
// hands each answer to the descendant for writing and stops when the
// descendant says nothing remains. A descendant supplies the request and
// writes the answer:
//
//     class TProductCacheTask : public TCacheTask
//     {
//         QString GetName() const override { return "product_cache_task"; }
//         TCacheTaskGroup GetGroup() const override { return TCacheTaskGroups::Products; }
//     protected:
//         QString BuildQuery() override;  // the page after Filter().GetCursor()
//         bool DoUpdateCacheData(const QJsonObject& AData) override;
//             // writes the page in one transaction, moves the cursor on, and
//             // when it was the last page: SetStatus(Complete), return false
//         void DoComplete() override;     // main thread, after the last page
//     };
//
// The worker waits while the store's cost budget is short (fewer than 250
// points, looking again every second). After an answer without data (a
// throttled one) it asks again once the store's bucket has restored the cost
// the request asked for: the answer's requestedQueryCost less its
// currentlyAvailable points, at its restoreRate per second (a quarter second
// at least, a second when the answer says nothing of its cost). It counts
// failed requests in a row (no answer, a status other than 2xx, GraphQL errors
// other than throttling, an answer with neither data nor errors, an answer
// the descendant finds unusable (EUnusableAnswer: a page that would not move
// the paging on); a page written resets the count) and waits before asking
// again, 1 s after the first failure, then twice as long after each further
// one; the third failure in a row ends the task with Error. The store's
// refusal of the token (a 401, or a request that an earlier refusal kept
// from going out, ETokenRefused) is no failure: the task asks nothing more
// until a connection test passes with the token or the token is changed,
// then asks for the same page again. A descendant may
// first take a request the store refused back and change it
// (DoRequestRefused), which then does not count. Any other error raised by
// the descendant ends it with Error as well, logged; so does an answer of
// which not one row could be written (TRowErrors), as a cache that cannot be
// written fails every row. A task that a database error ended keeps the
// database's word (GetCacheFailure): the cache, not the store, failed. An
// answer that comes after a store switch is not written and ends the task
// with Error: it belongs to the cache of the store the task was made for,
// which is closed by then (CheckCacheOpen). A stop ends every wait at once. A stopped task keeps
// its cursor and its failure count and goes on from there when it is started again.
//
// TCacheManager owns the queued tasks and runs one at a time, on its own
// thread pool. When a task has ended (Complete or Error) it is dropped and the
// first waiting task of the active group starts, else the first waiting task.
// Whenever the manager stops a task it waits for the worker while running
// pending main-thread calls; manager calls that arrive meanwhile (a task
// ending, a task activated) are carried out after the one in progress, and
// after Clear no task runs and no handler of a cleared task is called. The
// first task dropped because the cache could not be written tells the user
// (an error notice of the core's notification centre); later ones are only
// logged, until Clear (a store switch). A manager call made from inside a
// task's DoComplete (AddTask, ActivateTask,
// Clear) is carried out once DoComplete has returned: the task's worker
// waits for DoComplete, and the call may have to wait for that worker.

#include "Qz.Classes.h"
#include "Qz.Threading.h"
#include "Shopify.API.Types.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.FilterCriteria.h"
#include "Shopify.Services.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IShopifyConnection;
class TCacheTask;
class TGraphQLResponse;

// Raised by a cache task's DoUpdateCacheData for an answer that cannot move
// the task on (a page that says more follow but holds no rows): the request
// counts as failed and is asked again after the wait.
QZ_DECLARE_EXCEPTION(EUnusableAnswer, Exception);

// Called on the main thread when a task has ended by itself.
using TCacheTaskNotifyEvent = std::function<void(TCacheTask& ASender)>;

class TCacheTask : public TQzObject
{
public:
    static constexpr int CPageRecCount = 100;
    static constexpr int CMaxFailedRequests = 3;
    static constexpr int CStopCheckMs = 10;
    static constexpr int CThrottleRecheckMs = 1000;
    static constexpr int CTokenRecheckMs = 1000;
    static constexpr std::chrono::milliseconds CRetryDelay {1000};

    TCacheTask();
    // Stops the worker and waits for it. The descendant's part is gone by
    // then, so whoever frees a task that may run calls Cancel first (the
    // manager does).
    ~TCacheTask() override;
    Q_DISABLE_COPY_MOVE(TCacheTask)

    // The task's name; tasks of one kind share it.
    virtual QString GetName() const { return QString(); }
    virtual TCacheTaskGroup GetGroup() const { return TCacheTaskGroups::None; }
    // Sets a named argument (exact names): "cursor" (text) is where paging
    // starts. Other names are ignored here. Call it before the task starts.
    virtual TCacheTask& SetArgs(const QString& AArgs, const QVariant& AValue);

    // Main thread. Nothing when the task executes or its last worker has not
    // ended yet; otherwise the task executes again from its cursor.
    void Start();
    // Main thread. When the task executes: stops the worker, waits until it
    // has ended, and the task waits again (unless it completed or failed in
    // the meantime).
    void Stop();
    // Main thread. Forgets the terminate handler, stops the worker whatever
    // the status and waits until it has ended; afterwards nothing of the task
    // runs on its own.
    void Cancel();

    // Waits at most 10 ms for the stop signal; true when it is set.
    bool GetIsWaitEventSignaled() const;

    TQzTaskStatus GetStatus() const { return FStatus.load(); }
    // Failed requests in a row, since the last page written.
    int GetRetryCount() const { return FRetryCount.load(); }
    // The wait after the first failed request in a row; each further one
    // doubles it. Set it before the task starts.
    void SetRetryDelay(std::chrono::milliseconds ADelay) { FRetryDelay = ADelay; }
    // Why the cache could not be written, when a database error ended the
    // task (the database's message); empty otherwise. Read it once the
    // worker has ended.
    QString GetCacheFailure() const { return FCacheFailure; }
    // Paging state; the cursor is where the next page starts. The worker
    // changes it while the task executes.
    const TShopifyFilterCriteria& GetFilter() const { return FFilter; }
    // From Start until the worker has ended.
    bool IsWorking() const;
    // The worker waits for a token the store refused: it asks nothing until
    // a connection test passes with the token or the token is changed.
    bool IsWaitingForToken() const { return FWaitingForToken.load(); }

    void SetOnTerminate(TCacheTaskNotifyEvent AHandler) { FOnTerminate = std::move(AHandler); }
    // The pool the worker runs on; the global pool when none is set.
    void SetThreadPool(TQzThreadPool* APool) { FThreadPool = APool; }
    // The gate of the manager that runs the task, through which DoComplete
    // runs; none when not set. Set it before the task starts.
    void SetCallbackGate(TQzCallbackGate* AGate) { FCallbackGate = AGate; }

protected:
    // Starts the worker when none runs.
    virtual void DoStart();
    // Signals the stop event and waits for the worker, running pending
    // main-thread calls meanwhile.
    virtual void DoStop();
    // Main thread, after the task has completed; the worker waits for it.
    virtual void DoComplete() { }
    // Worker thread: the document of the next request.
    virtual QString BuildQuery() = 0;
    // Worker thread: the variables of the next request; none here.
    virtual QString BuildQueryVariables() { return QString(); }
    // Worker thread: writes one answer's data into the cache. True when
    // another request is to follow; false when the task is done, having set
    // the status to Complete when nothing remains.
    virtual bool DoUpdateCacheData(const QJsonObject& AData) = 0;
    // Worker thread: the store refused the request with GraphQL errors (not
    // throttling). True when the descendant has changed what the next
    // request asks for so that the store may take it: it is then asked
    // without counting a failure. False here.
    virtual bool DoRequestRefused(const TGraphQLResponse& AResponse);

    // The paging state, for the worker's BuildQuery and DoUpdateCacheData.
    TShopifyFilterCriteria& Filter() { return FFilter; }
    void SetStatus(TQzTaskStatus AStatus) { FStatus.store(AStatus); }

    // The rows of one answer that DoUpdateCacheData wrote and could not
    // write; each failure is logged under the task's name as it happens.
    // When rows came and not one could be written, Check raises, which ends
    // the task as failed.
    class TRowErrors
    {
    public:
        explicit TRowErrors(const TCacheTask& ATask)
            : FTask(ATask)
        {
        }
        void Written() { ++FWritten; }
        void Failed(const std::exception& AError);
        void Check() const;

    private:
        const TCacheTask& FTask;
        int FWritten = 0;
        int FFailed = 0;
        QString FLastError;
    };
    // The registered cache database; raises when there is none.
    static std::shared_ptr<IDataConnection> DataConnection();
    // Worker thread, inside the transaction that writes an answer (a store
    // switch waits for it): raises, so that nothing of the answer is written
    // and the task ends, when ADatabase no longer has the cache open that
    // was open when the task was made. The task's answers come from that
    // store and belong to that cache.
    void CheckCacheOpen(const IDataConnection& ADatabase) const;
    // Whether a node of the answer can be written: an edge without a node
    // and a node without an id are logged with their position (from 1) and
    // skipped, the rest of the answer is written.
    bool IsWritable(const TShopifyObjectID* ANode, qsizetype APosition, const QString& AWhat) const;

private:
    struct TWorker
    {
        std::atomic<bool> Ended {false};
    };

    // The worker: pages, then hands the outcome to the main thread.
    void DoExecute();
    // The request loop; returns when the task is done, failed or stopped.
    void RequestPages();
    void WaitForThrottle() const;
    // While the store refuses the connection's token, nothing is asked: the
    // wait ends once a connection test passes with the token or the token is
    // changed (looking again every CTokenRecheckMs), or at a stop.
    void WaitForToken(const IShopifyConnection& AConnection);
    // Why an answer counts as a failed request; empty when it does not.
    static QString RequestFailure(const TGraphQLResponse& AResponse);
    // The wait before asking again after the AFailed-th failed request in a row.
    int RetryDelayMs(int AFailed) const;

    void StopWorker();
    void SetWaitEvent();
    void ResetWaitEvent();
    // Waits at most ATimeoutMs for the stop signal.
    bool WaitForWaitEvent(int ATimeoutMs) const;
    bool IsWaitEventSet() const;

    // The cache of the store the task was made for.
    const TStoreCache FCache;
    std::shared_ptr<TWorker> FWorker;
    std::atomic<int> FRetryCount {0};
    std::atomic<bool> FWaitingForToken {false};
    std::chrono::milliseconds FRetryDelay {CRetryDelay};
    std::atomic<TQzTaskStatus> FStatus {TQzTaskStatus::Wait};
    // Written by the worker before it ends.
    QString FCacheFailure;
    // The stop signal, a manual-reset event.
    mutable std::mutex FWaitLock;
    mutable std::condition_variable FWaitCondition;
    bool FWaitSignaled = false;
    TShopifyFilterCriteria FFilter;
    TCacheTaskNotifyEvent FOnTerminate;
    TQzThreadPool* FThreadPool = nullptr;
    TQzCallbackGate* FCallbackGate = nullptr;
    // Turns false when the task is freed, so that a terminate notice still on
    // its way to the main thread is dropped.
    std::shared_ptr<std::atomic<bool>> FAlive;
};

class TCacheManager : public ICacheManager
{
public:
    // One worker runs at a time; the second thread lets a task that has just
    // ended finish while the next one starts.
    static constexpr int CMaxThreads = 2;

    TCacheManager();
    // Clears, then waits for the pool.
    ~TCacheManager() override;
    Q_DISABLE_COPY_MOVE(TCacheManager)

    void SetActiveGroup(TCacheTaskGroup AGroup) override { FActiveGroup = AGroup; }
    void AddTask(std::unique_ptr<TCacheTask> ATask, bool AStart) override;
    void ActivateTask(const QString& AName) override;
    // The first task of that name that has not ended (complete or failed).
    TCacheTask* FindTask(const QString& AName) const override;
    void Clear() override;

    TCacheTaskGroup GetActiveGroup() const { return FActiveGroup; }
    // The task that runs or ran last; null when none.
    TCacheTask* GetActiveTask() const { return FActiveTask.get(); }
    int GetCount() const { return static_cast<int>(FItems.size()); }

private:
    // Held by the list, and for a moment by an operation that waits for the
    // task's worker, so that a Clear during that wait cannot free it under it.
    using TTaskRef = std::shared_ptr<TCacheTask>;

    // The terminate handler of every task.
    void StartNextTask();
    void DoAddTask(std::unique_ptr<TCacheTask> ATask, bool AStart);
    void DoClear();
    void DoActivateTask(const QString& AName);
    void DoStartNextTask();
    // Takes the completed and failed tasks out of the list and frees them.
    void DropFinished();
    // Tells the user that ATask could not write the cache, unless a task
    // has told it since the last Clear.
    void TellCacheFailure(const TCacheTask& ATask);
    TTaskRef FindTaskRef(const QString& AName) const;
    // Runs AOperation, or, when another operation is in progress (its wait
    // runs pending main-thread calls), queues it to run after that one.
    void Serialize(std::function<void()> AOperation);

    // The tasks' completion steps run through it.
    TQzCallbackGate FCallbacks;
    TQzThreadPool FThreadPool {CMaxThreads};
    TCacheTaskGroup FActiveGroup = TCacheTaskGroups::None;
    TTaskRef FActiveTask;
    std::vector<TTaskRef> FItems;
    bool FInOperation = false;
    std::deque<std::function<void()>> FDeferred;
    bool FCacheFailureTold = false;
};
