#pragma once

// Threads and the main thread.
//
// TMainThread is the one way to reach the main (user-interface) thread from a
// worker: Synchronize runs a call there and waits for it, Queue posts a call
// and returns. Both travel through one first-in-first-out list, which the Qt
// event loop drains and which every wait of the main thread drains as well:
// whenever the main thread waits for a worker (a thread to end, a queue slot,
// a pool task, a subscriber to finish) it must wait through TMainThread::WaitFor,
// because that worker may itself be waiting in Synchronize.
//
// TQzTask is a unit of work on the global thread pool. The thread classes
// (TQzThread, TThreadHelper) are in Qz.Classes.

#include "Qz.System.h"

#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Shared by a thread (or any owner) and the calls it posts to the main thread:
// false once the owner has ended, after which those calls are dropped.
using TQzAliveFlag = std::shared_ptr<const std::atomic<bool>>;

// Receives an exception that has nowhere else to go (a posted call or a thread
// body raised it); AContext names the place. Without a hook such exceptions
// are written to the log at the exception level.
using TQzExceptionHook
    = std::function<void(const std::exception_ptr& AException, const QString& AContext)>;

class TMainThread
{
public:
    TMainThread() = delete;

    // True on the thread of the QCoreApplication instance.
    static bool IsMainThread();

    // Runs AProc on the main thread and waits until it has run; on the main
    // thread it runs at once. An exception of AProc reaches the caller.
    static void Synchronize(std::function<void()> AProc);

    // Posts AProc to the main thread and returns at once. AProc (with whatever
    // it captured) is destroyed on the main thread after it has run. An
    // exception of AProc goes to the exception hook.
    static void Queue(std::function<void()> AProc);
    // The same, but the call is dropped, unrun, when AAlive has turned false by
    // the time the main thread reaches it. A null AAlive never drops the call.
    static void Queue(TQzAliveFlag AAlive, std::function<void()> AProc);

    // On the main thread: runs the calls that are pending now, in order, and
    // tells whether there were any. Elsewhere: does nothing and returns false.
    static bool ProcessPendingCalls();

    // Waits until ACondition returns true (result true) or ATimeoutMs has
    // passed (result false; a negative time-out waits without limit). On the
    // main thread pending calls are run meanwhile. ACondition is checked again
    // whenever WakeWaiters is called and at the latest every 50 ms, so a
    // condition whose owner does not call WakeWaiters is still noticed.
    static bool WaitFor(const std::function<bool()>& ACondition, int ATimeoutMs = -1);

    // On the main thread: waits until ACondition returns true (result true) or
    // a call for the main thread is pending (result false), running none; for
    // a wait that runs the pending calls itself, in a state of its own.
    // Elsewhere: WaitFor without a time-out.
    static bool WaitForConditionOrCall(const std::function<bool()>& ACondition);

    // Call after changing state that a WaitFor may be waiting on.
    static void WakeWaiters();

    // The application is ending and the main thread takes no more calls: a
    // worker waiting in Synchronize, now or later, gets EAbort without its
    // call having run, and queued calls are dropped unrun. On the main thread
    // Synchronize still runs its call at once. The composition root calls it
    // once its shutdown is done, so that no worker still wanting the main
    // thread can keep a thread join at process exit waiting for good. For
    // good: nothing turns it back.
    static void ShutDown();

    static void SetExceptionHook(TQzExceptionHook AHook);
    static void ReportException(const std::exception_ptr& AException, const QString& AContext);
};

// A pool of worker threads for background work: cache tasks, mutation items,
// downloads and TQzTask. Work runs first in, first out, on at most
// MaxThreadCount threads at once; threads are made when work waits and none
// is free, and live as long as the pool. Every hand-over goes through
// standard mutexes and condition variables, which ThreadSanitizer follows
// (it cannot follow QThreadPool's own locking, and would report the pool's
// bookkeeping and every object handed to its work as racing). What escapes a
// piece of work goes to the exception hook; the thread goes on.
class TQzThreadPool
{
public:
    // 0: as many threads as the machine has cores.
    explicit TQzThreadPool(int AMaxThreadCount = 0);
    // Waits until the queued work has run, running pending main-thread calls
    // on the main thread, then ends the threads.
    ~TQzThreadPool();
    TQzThreadPool(const TQzThreadPool&) = delete;
    TQzThreadPool& operator=(const TQzThreadPool&) = delete;

    // The pool of work started without one of its own; it lives as long as
    // the process.
    static TQzThreadPool& Global();

    void Start(std::function<void()> AWork);
    int MaxThreadCount() const;
    // Waits until no work is queued or running (true) or ATimeoutMs has
    // passed (false; negative: no limit). On the main thread pending calls
    // run meanwhile.
    bool WaitForDone(int ATimeoutMs = -1);

private:
    void Work();
    bool IsDone() const;

    const int FMaxThreadCount;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FQueue;
    std::vector<std::thread> FThreads;
    int FWaiting = 0;
    int FRunning = 0;
    bool FStopping = false;
};

// The callbacks a controller or manager runs for its users (a finish handler,
// a completion step, a task's handler) while its worker waits for them to
// return. An operation of the controller called from inside such a callback
// must not wait for that worker: the two would wait for each other. The
// controller runs each such callback through RunCallback, and its operations
// ask IsInCallback or hand themselves to Run, which carries them out after the
// callback has returned.
//
// IsInCallback answers for the calling thread, so callbacks may run on any
// thread. Deferred operations run on the main thread, in the order they were
// deferred, once the main thread has left the last callback of the gate (they
// are posted to it); those not yet run when the gate is destroyed are dropped.
class TQzCallbackGate
{
public:
    TQzCallbackGate();
    ~TQzCallbackGate();
    TQzCallbackGate(const TQzCallbackGate&) = delete;
    TQzCallbackGate& operator=(const TQzCallbackGate&) = delete;

    // Runs ACallback as a callback of this gate on the calling thread; what it
    // raises reaches the caller.
    void RunCallback(const std::function<void()>& ACallback);
    // True while the calling thread runs a callback of this gate (at any depth).
    bool IsInCallback() const;
    // Runs AOperation now, unless the main thread calls it from inside a
    // callback of this gate: then it runs after that callback has returned.
    // What a deferred operation raises goes to the exception hook.
    void Run(std::function<void()> AOperation);

private:
    void PostDeferred();
    void RunDeferred();

    // Main thread only.
    std::deque<std::function<void()>> FDeferred;
    bool FPosted = false;
    std::shared_ptr<std::atomic<bool>> FAlive;
};

// The state of a background unit of work (a task, a mutation item, a cache task).
enum class TQzTaskStatus
{
    Execute,
    Wait,
    Complete,
    Error,
    Canceled
};

// Works on a plain status and on a std::atomic<TQzTaskStatus> alike.
class TQzTaskStatusHelper
{
public:
    TQzTaskStatusHelper() = delete;

    static bool IsComplete(TQzTaskStatus AStatus) { return AStatus == TQzTaskStatus::Complete; }
    static bool IsExecuting(TQzTaskStatus AStatus) { return AStatus == TQzTaskStatus::Execute; }
    static bool IsWaiting(TQzTaskStatus AStatus) { return AStatus == TQzTaskStatus::Wait; }
    static bool IsError(TQzTaskStatus AStatus) { return AStatus == TQzTaskStatus::Error; }
    static bool IsCanceled(TQzTaskStatus AStatus) { return AStatus == TQzTaskStatus::Canceled; }

    // True sets Complete; false changes nothing.
    template <typename TStatus> static void SetIsComplete(TStatus& AStatus, bool AValue)
    {
        if (AValue)
            AStatus = TQzTaskStatus::Complete;
    }
    // True sets Error; false changes nothing.
    template <typename TStatus> static void SetIsError(TStatus& AStatus, bool AValue)
    {
        if (AValue)
            AStatus = TQzTaskStatus::Error;
    }
};

// The state of a pool task.
enum class TTaskStatus
{
    Created,
    WaitingToRun,
    Running,
    Completed,
    Canceled,
    Exception
};

class TTaskStatusHelper
{
public:
    TTaskStatusHelper() = delete;

    // Completed, canceled or faulted.
    static bool IsComplete(TTaskStatus AStatus);
    static bool HasExceptions(TTaskStatus AStatus) { return AStatus == TTaskStatus::Exception; }
    static bool IsCanceled(TTaskStatus AStatus) { return AStatus == TTaskStatus::Canceled; }
    // Waiting to run or running.
    static bool IsExecuting(TTaskStatus AStatus);
};

// What a pool task raised, as a list of inner exceptions. A task whose work
// raises an aggregate keeps its inner exceptions; any other exception becomes
// the one inner exception of a new aggregate.
class EAggregateException : public Exception
{
public:
    explicit EAggregateException(std::vector<std::exception_ptr> AInnerExceptions,
                                 const QString& AMessage
                                 = QStringLiteral("One or more errors occurred"));

    const std::vector<std::exception_ptr>& InnerExceptions() const { return FInnerExceptions; }
    // A line feed and the message of each inner exception, in order; the
    // aggregate's own message when there is none.
    QString HInnerToString() const;

private:
    std::vector<std::exception_ptr> FInnerExceptions;
};

class IQzTask : public virtual IInterface
{
    QZ_INTERFACE(IQzTask, "{25AB759E-327F-42BB-9E2B-745A29B3BFA5}")

public:
    virtual void Start() = 0;
    // Asks the task to cancel: a task that has not begun running never runs;
    // a running one ends as canceled once its work returns.
    virtual void Cancel() = 0;
    virtual TTaskStatus GetStatus() const = 0;
    // Waits until the task is complete (true) or the time-out has passed, running
    // pending main-thread calls on the main thread. False at once for a task that
    // was never started.
    virtual bool Wait(int ATimeoutMs = -1) = 0;
    virtual void CancelAndWait() = 0;
    // The exception of a faulted task, null otherwise; owned by the task.
    virtual const EAggregateException* GetExceptObj() const = 0;
    // True with an empty AMessage when the task raised nothing; otherwise false
    // and the inner exceptions' text.
    virtual bool IsSucceeded(QString& AMessage) const = 0;
};

// A unit of work on the global thread pool: a closure, or DoExecute of a
// descendant. Held by std::shared_ptr (the running work holds a reference too).
class TQzTask : public IQzTask, public std::enable_shared_from_this<TQzTask>
{
public:
    TQzTask();
    explicit TQzTask(std::function<void()> AProc);
    ~TQzTask() override;

    static std::shared_ptr<TQzTask> Create(std::function<void()> AProc);
    static std::shared_ptr<IQzTask> RunTask(std::function<void()> AProc);

    void Start() override;
    void Cancel() override;
    TTaskStatus GetStatus() const override { return FStatus.load(); }
    bool Wait(int ATimeoutMs = -1) override;
    void CancelAndWait() override;
    const EAggregateException* GetExceptObj() const override;
    bool IsSucceeded(QString& AMessage) const override;

    bool IsCancelRequested() const { return FCancelRequested.load(); }

protected:
    // The work of a task created without a closure; does nothing here.
    virtual void DoExecute();

private:
    void Run();

    std::function<void()> FProc;
    std::atomic<TTaskStatus> FStatus {TTaskStatus::Created};
    std::atomic<bool> FCancelRequested {false};
    std::unique_ptr<EAggregateException> FExceptObj;
};
