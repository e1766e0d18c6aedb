#include "Shopify.Tasks.h"

#include "Qz.Logs.h"
#include "Qz.Variants.h"

#include <QtCore/QBuffer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString RunTaskMethod = QStringLiteral("TTaskBase.RunTask");

[[noreturn]] void RaiseArgConversion(const QString& AName, const QVariant& AValue,
                                     const char* ATypeName)
{
    throw EConvertError(QStringLiteral("Argument \"%1\": cannot convert a value of type %2 to %3")
                            .arg(AName, QString::fromLatin1(AValue.metaType().name()),
                                 QString::fromLatin1(ATypeName)));
}

void LogException(const std::exception_ptr& AError, const QString& AMethodName)
{
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception& E) {
        Log::Exception(E, AMethodName);
    } catch (...) {
        Log::Exception(Exception(QStringLiteral("Unknown exception")), AMethodName);
    }
}

} // namespace

// --- TTaskBase --------------------------------------------------------------

// The pool work of a started task, shared by the task and the work item, so
// that work withdrawn before it began never touches the task.
struct TTaskBase::TPoolTask
{
    std::atomic<TTaskStatus> Status {TTaskStatus::WaitingToRun};
};

TTaskBase::TTaskBase()
    : FAlive(std::make_shared<std::atomic<bool>>(true))
{
}

TTaskBase::~TTaskBase()
{
    if (Cancel())
        DoStop();
    FAlive->store(false);
}

void TTaskBase::DoStop()
{
    SignalStop();
    if (const std::shared_ptr<TPoolTask> task = FTask) {
        Withdraw();
        TMainThread::WaitFor(
            [&task] { return TTaskStatusHelper::IsComplete(task->Status.load()); });
    }
    FTask.reset();
}

TTaskBase& TTaskBase::SetArg(const QString& AName, const QVariant& AValue)
{
    if (AName == u"id") {
        FArgID = ArgAsString(AName, AValue);
    } else if (AName == u"retry_count") {
        FRetryCount = ArgAsInteger(AName, AValue);
    } else if (AName == u"on_complete" || AName == u"on_error") {
        if (AValue.metaType() == QMetaType::fromType<TTaskNotifyEvent>())
            (AName == u"on_complete" ? FOnComplete : FOnError) = AValue.value<TTaskNotifyEvent>();
    }
    return *this;
}

QString TTaskBase::ArgAsString(const QString& AName, const QVariant& AValue)
{
    if (VarIsEmpty(AValue))
        return QString();
    QVariant converted = AValue;
    if (VarIsNull(AValue) || !converted.convert(QMetaType::fromType<QString>()))
        RaiseArgConversion(AName, AValue, "QString");
    return converted.toString();
}

int TTaskBase::ArgAsInteger(const QString& AName, const QVariant& AValue)
{
    if (VarIsEmpty(AValue))
        return 0;
    bool ok = false;
    const int value = VarIsNull(AValue) ? 0 : AValue.toInt(&ok);
    if (!ok)
        RaiseArgConversion(AName, AValue, "int");
    return value;
}

void TTaskBase::Start(TQzThreadPool* APool)
{
    if (FStatus.load() == TQzTaskStatus::Execute || FTask)
        return;
    {
        const std::lock_guard lock(FStopLock);
        FStopSignaled.store(false);
    }
    FStatus.store(TQzTaskStatus::Execute);
    // Set before the work is queued, so that Clear never misses work that
    // is about to begin.
    FProcessing.store(true);
    FTask = std::make_shared<TPoolTask>();
    (APool ? *APool : TQzThreadPool::Global()).Start([this, task = FTask] {
        TTaskStatus waiting = TTaskStatus::WaitingToRun;
        if (!task->Status.compare_exchange_strong(waiting, TTaskStatus::Running))
            return; // withdrawn; the task may be gone already
        RunTask();
        task->Status.store(TTaskStatus::Completed);
        TMainThread::WakeWaiters();
    });
}

bool TTaskBase::Cancel()
{
    if (!FTask)
        return false;
    FOnTerminate = nullptr;
    FOnComplete = nullptr;
    FOnError = nullptr;
    FStatus.store(TQzTaskStatus::Canceled);
    SignalStop();
    Withdraw();
    return true;
}

void TTaskBase::Withdraw()
{
    TTaskStatus waiting = TTaskStatus::WaitingToRun;
    if (FTask->Status.compare_exchange_strong(waiting, TTaskStatus::Canceled)) {
        FProcessing.store(false);
        TMainThread::WakeWaiters();
    }
}

// Runs on a pool thread. Once FProcessing is cleared the task may be freed at
// any moment, so nothing touches it afterwards.
void TTaskBase::RunTask()
{
    try {
        SetOutcome(Execute());
    } catch (...) {
        // An interrupted transfer is the stop it was asked for, not a fault.
        if (!IsStopSignaled())
            LogException(std::current_exception(), RunTaskMethod);
        SetOutcome(false);
    }
    try {
        if (!WaitForStop(10) && GetStatus() != TQzTaskStatus::Canceled) {
            const TQzTaskStatus status = GetStatus();
            try {
                if (status == TQzTaskStatus::Complete)
                    TMainThread::Synchronize([this] { DoComplete(); });
                else if (status == TQzTaskStatus::Error)
                    TMainThread::Synchronize([this] { DoError(); });
            } catch (...) {
                LogException(std::current_exception(), RunTaskMethod);
            }
            // Hands the task back; whether the manager still wants it is
            // decided on the main thread, where Cancel clears the handler.
            if (status == TQzTaskStatus::Complete || status == TQzTaskStatus::Error)
                TMainThread::Queue(FAlive, [this] { DoTerminate(); });
        }
    } catch (...) {
        LogException(std::current_exception(), RunTaskMethod);
    }
    FProcessing.store(false);
    TMainThread::WakeWaiters();
}

void TTaskBase::SetOutcome(bool ASucceeded)
{
    // A task cancelled meanwhile stays cancelled.
    TQzTaskStatus executing = TQzTaskStatus::Execute;
    FStatus.compare_exchange_strong(executing,
                                    ASucceeded ? TQzTaskStatus::Complete : TQzTaskStatus::Error);
}

void TTaskBase::DoComplete()
{
    RunHandler(FOnComplete);
}

void TTaskBase::DoError()
{
    RunHandler(FOnError);
}

void TTaskBase::RunHandler(const TTaskNotifyEvent& AHandler)
{
    if (!AHandler)
        return;
    const TTaskNotifyEvent handler = AHandler;
    if (FHandlerGate)
        FHandlerGate->RunCallback([this, &handler] { handler(*this); });
    else
        handler(*this);
}

void TTaskBase::DoTerminate()
{
    // The handler usually frees the task: call a copy, touch nothing after.
    if (const TTaskNotifyEvent handler = FOnTerminate)
        handler(*this);
}

void TTaskBase::SignalStop()
{
    {
        const std::lock_guard lock(FStopLock);
        FStopSignaled.store(true);
    }
    FStopCondition.notify_all();
}

bool TTaskBase::WaitForStop(int ATimeoutMs)
{
    std::unique_lock lock(FStopLock);
    return FStopCondition.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                                   [this] { return FStopSignaled.load(); });
}

// --- TTaskStream ------------------------------------------------------------

TTaskStream::TTaskStream()
    : FStream(std::make_unique<QBuffer>())
{
    FStream->open(QIODevice::ReadWrite);
}

// --- TTaskManager -----------------------------------------------------------

void TTaskManager::TTasksQueue::Add(std::unique_ptr<TTaskBase> ATask, TTaskPriority APriority)
{
    const std::lock_guard lock(FLock);
    FQueues.at(static_cast<size_t>(APriority)).push_back(std::move(ATask));
}

void TTaskManager::TTasksQueue::StartNext(TExecTasks& ARunning, TQzThreadPool& APool)
{
    // The task moves to the running list and starts under this lock, so that
    // Clear finds it either waiting here or started there.
    const std::lock_guard lock(FLock);
    for (auto queue = FQueues.rbegin(); queue != FQueues.rend(); ++queue) {
        if (queue->empty())
            continue;
        std::unique_ptr<TTaskBase> task = std::move(queue->front());
        queue->pop_front();
        ARunning.AddAndStart(std::move(task), APool);
        return;
    }
}

void TTaskManager::TTasksQueue::Clear()
{
    std::array<std::deque<std::unique_ptr<TTaskBase>>, 4> dropped;
    {
        const std::lock_guard lock(FLock);
        std::swap(dropped, FQueues);
    }
}

int TTaskManager::TExecTasks::Count() const
{
    const std::lock_guard lock(FLock);
    return static_cast<int>(FTasks.size());
}

void TTaskManager::TExecTasks::AddAndStart(std::unique_ptr<TTaskBase> ATask, TQzThreadPool& APool)
{
    const std::lock_guard lock(FLock);
    FTasks.push_back(std::move(ATask));
    FTasks.back()->Start(&APool);
}

std::unique_ptr<TTaskBase> TTaskManager::TExecTasks::Remove(const TTaskBase* ATask)
{
    const std::lock_guard lock(FLock);
    const auto found = std::find_if(FTasks.begin(), FTasks.end(), [ATask](const auto& ARunning) {
        return ARunning.get() == ATask;
    });
    if (found == FTasks.end())
        return nullptr;
    std::unique_ptr<TTaskBase> task = std::move(*found);
    FTasks.erase(found);
    return task;
}

void TTaskManager::TExecTasks::Clear()
{
    std::vector<std::unique_ptr<TTaskBase>> stopped;
    {
        const std::lock_guard lock(FLock);
        std::swap(stopped, FTasks);
    }
    for (const auto& task : stopped)
        task->Cancel();
    // A task handing its result to the main thread finishes once the pending
    // calls have run; a download in flight gives up at the stop signal. Only
    // then may a task be freed: its Execute may still use what it owns.
    TMainThread::WaitFor([&stopped] {
        return std::none_of(stopped.cbegin(), stopped.cend(),
                            [](const auto& ATask) { return ATask->IsProcessing(); });
    });
}

TTaskManager::TTaskManager()
{
    TThreadHelper::HCreateLoop(
        QStringLiteral("TTaskManager.TaskManagerExec"), [this] { TaskManagerExec(); },
        &FManagerThread);
}

TTaskManager::~TTaskManager()
{
    if (TQzThread* thread = FManagerThread.load())
        thread->Terminate();
    TThreadHelper::HWaitLoopEnd(FManagerThread);
    FTasks.Clear();
    FExecuteTasks.Clear();
}

void TTaskManager::AddTask(std::unique_ptr<TTaskBase> ATask)
{
    AddTask(std::move(ATask), TTaskPriority::Normal);
}

void TTaskManager::AddTaskImmediate(std::unique_ptr<TTaskBase> ATask)
{
    AddTask(std::move(ATask), TTaskPriority::Immediate);
}

void TTaskManager::AddTaskHigh(std::unique_ptr<TTaskBase> ATask)
{
    AddTask(std::move(ATask), TTaskPriority::High);
}

void TTaskManager::AddTaskLow(std::unique_ptr<TTaskBase> ATask)
{
    AddTask(std::move(ATask), TTaskPriority::Low);
}

void TTaskManager::AddTask(std::unique_ptr<TTaskBase> ATask, TTaskPriority APriority)
{
    if (!ATask)
        return;
    // From inside a handler the add waits its turn behind a Clear made there
    // before it. std::function needs a copyable closure, hence the holder.
    auto task = std::make_shared<std::unique_ptr<TTaskBase>>(std::move(ATask));
    FHandlers.Run([this, task, APriority] { DoAddTask(std::move(*task), APriority); });
}

void TTaskManager::DoAddTask(std::unique_ptr<TTaskBase> ATask, TTaskPriority APriority)
{
    ATask->SetOnTerminate([this](TTaskBase& ASender) { DoTaskTerminate(ASender); });
    ATask->SetHandlerGate(&FHandlers);
    FTasks.Add(std::move(ATask), APriority);
}

void TTaskManager::Clear()
{
    FHandlers.Run([this] {
        FTasks.Clear();
        FExecuteTasks.Clear();
    });
}

// One pass of the manager thread.
void TTaskManager::TaskManagerExec()
{
    if (FExecuteTasks.Count() < CMaxRunningTasks)
        FTasks.StartNext(FExecuteTasks, FThreadPool);
    TThreadHelper::HSleep(CPollIntervalMs);
}

void TTaskManager::DoTaskTerminate(TTaskBase& ASender)
{
    // Freed here, which frees its slot; a task that Clear took out is not
    // in the list any more.
    const std::unique_ptr<TTaskBase> finished = FExecuteTasks.Remove(&ASender);
}
