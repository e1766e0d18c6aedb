#pragma once

// Background tasks and their scheduler.
//
// A task (TTaskBase) is one unit of work: Execute runs on a pool thread, then
// its completion or error handler runs on the main thread while the pool
// thread waits. Callers create a task, give it its named arguments and hand it
// to the task manager, which owns it from then on:
//
//     auto task = std::make_unique<TTaskHttpDownload>();
//     task->SetArgs("url", url).SetArgs("id", id).SetArgs("on_complete", QVariant::fromValue(
//         TTaskNotifyEvent([](TTaskBase& ASender) { ... })));
//     taskManager->AddTask(std::move(task));
//
// TTaskManager keeps four first-in-first-out queues, one per priority; its
// manager thread looks every 100 ms and starts the head of the most urgent
// non-empty queue while fewer than six tasks run, so at most one task starts
// per pass. A task is freed on the main thread after its handlers have run.
// Clear (and destruction) drops the waiting tasks and stops the running ones
// without calling their handlers; a download in flight is interrupted. A
// Clear or an add called from inside a task's completion or error handler is
// carried out once that handler has returned: the task's pool thread waits
// for the handler, and Clear waits for the task.
//
// Tasks run on the manager's own thread pool of six threads, so that six
// blocking downloads neither wait for nor hold up the work of the global pool.

#include "Qz.Classes.h"
#include "Qz.Threading.h"
#include "Shopify.Services.h"

#include <QtCore/QIODevice>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

enum class TTaskPriority
{
    Low,
    Normal,
    High,
    Immediate
};

class TTaskBase;

// A handler of a task; the sender is the task.
using TTaskNotifyEvent = std::function<void(TTaskBase& ASender)>;
Q_DECLARE_METATYPE(TTaskNotifyEvent)

class TTaskBase : public TQzObject
{
public:
    TTaskBase();
    // A started task is cancelled and its pool work waited for. Free a task
    // only once IsProcessing is false, as the manager does: a descendant's
    // members are gone by the time this runs.
    ~TTaskBase() override;
    Q_DISABLE_COPY_MOVE(TTaskBase)

    // The work itself, on a pool thread; true means success. Long work looks
    // at IsStopSignaled now and then and gives up when it is set.
    virtual bool Execute() = 0;
    // Signals the stop event and waits until the pool work has ended (running
    // pending main-thread calls when called on the main thread).
    virtual void DoStop();
    // Applies one named argument (names compared exactly):
    //   "id" (text), "retry_count" (integer), "on_complete" and "on_error"
    //   (a TTaskNotifyEvent; any other value is ignored).
    // Other names are ignored. A text or integer argument whose value cannot
    // be read as that type raises EConvertError; Empty reads as "" and 0.
    virtual TTaskBase& SetArg(const QString& AName, const QVariant& AValue);
    virtual QString GetTaskName() const { return ClassName(); }

    // Runs the task on APool (the global pool when null); nothing when it
    // executes or was started before. A task is never restarted.
    void Start(TQzThreadPool* APool = nullptr);
    // On the main thread. False when the task was never started; otherwise
    // clears the three handlers, sets the status to Canceled, signals the
    // stop event and withdraws work that has not begun. Work that runs goes
    // on until it returns and calls no handler.
    bool Cancel();
    TTaskBase& SetArgs(const QString& AArgs, const QVariant& AValue)
    {
        return SetArg(AArgs, AValue);
    }

    TQzTaskStatus GetStatus() const { return FStatus.load(); }
    // From Start until the pool work has ended or was withdrawn.
    bool IsProcessing() const { return FProcessing.load(); }
    bool IsStopSignaled() const { return FStopSignaled.load(); }
    QString GetArgID() const { return FArgID; }
    int GetRetryCount() const { return FRetryCount; }

    // Set by the manager when the task is added; main thread only.
    void SetOnTerminate(TTaskNotifyEvent AHandler) { FOnTerminate = std::move(AHandler); }
    // The manager's gate, through which the completion and error handlers
    // run; set by the manager when the task is added, before it starts.
    void SetHandlerGate(TQzCallbackGate* AGate) { FHandlerGate = AGate; }

protected:
    // Texts and integers of named arguments, read by the rules of SetArg.
    static QString ArgAsString(const QString& AName, const QVariant& AValue);
    static int ArgAsInteger(const QString& AName, const QVariant& AValue);

private:
    struct TPoolTask;

    void RunTask();
    void DoComplete();
    void DoError();
    void DoTerminate();
    // Calls a copy of AHandler (it may clear the original) through the gate.
    void RunHandler(const TTaskNotifyEvent& AHandler);
    void SetOutcome(bool ASucceeded);
    // Pool work that has not begun will not begin.
    void Withdraw();
    void SignalStop();
    bool WaitForStop(int ATimeoutMs);

    std::shared_ptr<TPoolTask> FTask;
    std::atomic<TQzTaskStatus> FStatus {TQzTaskStatus::Wait};
    std::atomic<bool> FProcessing {false};
    // The stop signal, a manual-reset event.
    std::atomic<bool> FStopSignaled {false};
    std::mutex FStopLock;
    std::condition_variable FStopCondition;
    QString FArgID;
    int FRetryCount = 0;
    TTaskNotifyEvent FOnTerminate;
    TTaskNotifyEvent FOnComplete;
    TTaskNotifyEvent FOnError;
    TQzCallbackGate* FHandlerGate = nullptr;
    // Turns false when the task is destroyed, so that a terminate notice still
    // pending on the main thread is dropped.
    std::shared_ptr<std::atomic<bool>> FAlive;
};

// A task that collects its result in a stream of its own.
class TTaskStream : public TTaskBase
{
public:
    TTaskStream();

    // The task's stream: an in-memory buffer (QBuffer), open for reading and
    // writing. Execute writes it; the handlers read it.
    QIODevice& GetStream() { return *FStream; }

private:
    std::unique_ptr<QIODevice> FStream;
};

class TTaskManager : public ITaskManager
{
public:
    static constexpr int CMaxRunningTasks = 6;
    static constexpr int CPollIntervalMs = 100;

    // Starts the manager thread.
    TTaskManager();
    // Stops the manager thread, frees the waiting tasks, then stops and frees
    // the running ones as Clear does.
    ~TTaskManager() override;
    Q_DISABLE_COPY_MOVE(TTaskManager)

    void AddTask(std::unique_ptr<TTaskBase> ATask) override;
    void AddTaskImmediate(std::unique_ptr<TTaskBase> ATask) override;
    void AddTaskHigh(std::unique_ptr<TTaskBase> ATask) override;
    void AddTaskLow(std::unique_ptr<TTaskBase> ATask) override;
    void Clear() override;

    void AddTask(std::unique_ptr<TTaskBase> ATask, TTaskPriority APriority);

private:
    class TExecTasks;

    // The waiting tasks, which it owns.
    class TTasksQueue
    {
    public:
        void Add(std::unique_ptr<TTaskBase> ATask, TTaskPriority APriority);
        // Under the queue lock: when a task waits, hands the most urgent one to
        // ARunning, which adds and starts it.
        void StartNext(TExecTasks& ARunning, TQzThreadPool& APool);
        void Clear();

    private:
        std::mutex FLock;
        std::array<std::deque<std::unique_ptr<TTaskBase>>, 4> FQueues;
    };

    // The running tasks, which it owns.
    class TExecTasks
    {
    public:
        int Count() const;
        void AddAndStart(std::unique_ptr<TTaskBase> ATask, TQzThreadPool& APool);
        // The task when it is in the list; null otherwise.
        std::unique_ptr<TTaskBase> Remove(const TTaskBase* ATask);
        // Takes every task out, cancels it, waits until none processes and
        // frees them all.
        void Clear();

    private:
        mutable std::mutex FLock;
        std::vector<std::unique_ptr<TTaskBase>> FTasks;
    };

    void TaskManagerExec();
    void DoTaskTerminate(TTaskBase& ASender);
    void DoAddTask(std::unique_ptr<TTaskBase> ATask, TTaskPriority APriority);

    // The tasks' completion and error handlers run through it.
    TQzCallbackGate FHandlers;
    TQzThreadPool FThreadPool {CMaxRunningTasks};
    TExecTasks FExecuteTasks;
    TTasksQueue FTasks;
    std::atomic<TQzThread*> FManagerThread {nullptr};
};
