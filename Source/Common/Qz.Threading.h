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
// TQzThread is the base of the application's own threads (terminate flag,
// interruptible sleeps, self-freeing); TThreadHelper offers the same operations
// on any QThread; TQzTask is a unit of work on the global thread pool.

#include "Qz.System.h"

#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TQzThread;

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

    // Call after changing state that a WaitFor may be waiting on.
    static void WakeWaiters();

    static void SetExceptionHook(TQzExceptionHook AHook);
    static void ReportException(const std::exception_ptr& AException, const QString& AContext);
};

// Operations on any thread (the calling one unless a thread is given).
class TThreadHelper
{
public:
    TThreadHelper() = delete;

    // True until AThread has finished.
    static bool IsWorking(const QThread* AThread);
    static bool HIsMainThread(const QThread* AThread = QThread::currentThread());
    // Whether AThread has been asked to terminate; true when there is no thread.
    static bool HIsTerminated(const QThread* AThread = QThread::currentThread());
    // True asks AThread to terminate; false, or no thread, does nothing.
    static void SetHIsTerminated(QThread* AThread, bool AValue);

    static void HSynchronize(std::function<void()> AThreadProc);

    // Posts AProc(*AObject) to the main thread; AObject is freed there after
    // the call, also when the call raises or is dropped because AThread (a
    // TQzThread) has ended meanwhile.
    template <typename T>
    static void HQueueObject(const QThread* AThread, std::unique_ptr<T> AObject,
                             std::function<void(T&)> AProc);

    // Waits until ABreakFunc returns true (true) or the calling thread is asked
    // to terminate (false), looking every 100 ms. A missing function gives false.
    static bool HWait(const std::function<bool()>& ABreakFunc);
    // Sleeps ATimeout ms in 100 ms slices; false at once when ATimeout <= 0,
    // false when the calling thread is asked to terminate meanwhile.
    static bool HSleep(int ATimeout);

    // Starts a self-freeing thread that calls ALoopProc over and over until it is
    // asked to terminate; exceptions of ALoopProc are dropped. The thread is
    // stored through ASelfPointer before it starts and cleared there as the
    // thread's last act; the owner waits for that before freeing what the loop
    // uses. Raises EAssertionFailed when ALoopProc is missing.
    static TQzThread* HCreateLoop(const QString& ADebugThreadName, std::function<void()> ALoopProc,
                                  std::atomic<TQzThread*>* ASelfPointer = nullptr);

    // Runs AProc on the main thread from a new one-shot thread. With AWait the
    // caller waits (running pending main-thread calls) and gets null; otherwise
    // the running, self-freeing thread is returned, and AProc runs once the
    // main thread gets to it. ASelfPointer as in HCreateLoop. An exception of
    // AProc is reported, not passed on. Nothing starts when AProc is missing.
    static TQzThread* HExecuteSyncronized(const QString& ADebugThreadName,
                                          std::function<void()> AProc,
                                          std::atomic<TQzThread*>* ASelfPointer = nullptr,
                                          bool AWait = false);

private:
    static TQzAliveFlag AliveFlagOf(const QThread* AThread);
    static bool SleepSlices(const QThread* AThread, int ATimeout);
    static bool WaitSlices(const QThread* AThread, const std::function<bool()>& ABreakFunc);

    friend class TQzThread;
};

// Base of the application's threads. A descendant implements Execute, which
// runs until IsTerminated turns true; an exception leaving Execute is reported
// and ends the thread. A descendant that overrides TerminatedSet calls
// Terminate and WaitFor in its own destructor, since the base destructor can no
// longer reach the override.
class TQzThread : public QThread
{
    Q_OBJECT

public:
    explicit TQzThread(QObject* AParent = nullptr);
    // Asks a running thread to terminate and waits for it to end.
    ~TQzThread() override;

    // Sets the terminate flag (also before the thread starts) and calls TerminatedSet.
    void Terminate();
    bool IsTerminated() const { return FTerminated.load(); }
    // True until the thread has finished.
    bool IsWorking() const { return !FEnded.load(); }
    // Waits until the thread has ended or was never started (true), running
    // pending main-thread calls when called on the main thread.
    bool WaitFor(int ATimeoutMs = -1);

    // When set, the thread object deletes itself on the main thread after it
    // has ended; set it before start().
    void SetFreeOnTerminate(bool AValue);
    bool FreeOnTerminate() const { return FFreeOnTerminate; }

    // Turns false when Execute has returned.
    TQzAliveFlag AliveFlag() const { return FAlive; }

    bool HSleep(int ATimeout) const { return TThreadHelper::SleepSlices(this, ATimeout); }
    bool HWait(const std::function<bool()>& ABreakFunc) const
    {
        return TThreadHelper::WaitSlices(this, ABreakFunc);
    }
    static void HSynchronize(std::function<void()> AThreadProc)
    {
        TMainThread::Synchronize(std::move(AThreadProc));
    }
    template <typename T>
    void HQueueObject(std::unique_ptr<T> AObject, std::function<void(T&)> AProc) const
    {
        TThreadHelper::HQueueObject(this, std::move(AObject), std::move(AProc));
    }

protected:
    virtual void Execute() = 0;
    // Called by Terminate on the terminating thread, e.g. to release a blocking wait.
    virtual void TerminatedSet() { }

private:
    void run() final;

    std::atomic<bool> FTerminated {false};
    std::atomic<bool> FEnded {false};
    std::shared_ptr<std::atomic<bool>> FAlive;
    bool FFreeOnTerminate = false;
};

template <typename T>
void TThreadHelper::HQueueObject(const QThread* AThread, std::unique_ptr<T> AObject,
                                 std::function<void(T&)> AProc)
{
    std::shared_ptr<T> object(std::move(AObject));
    TMainThread::Queue(AliveFlagOf(AThread), [object, proc = std::move(AProc)] {
        if (object && proc)
            proc(*object);
    });
}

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
