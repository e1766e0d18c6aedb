#include "Qz.Threading.h"

#include "Qz.Logs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr int CWaitSliceMs = 50;

QString ExceptionText(const std::exception_ptr& AException)
{
    try {
        std::rethrow_exception(AException);
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

QDeadlineTimer DeadlineAfter(int ATimeoutMs)
{
    return ATimeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ATimeoutMs);
}

struct TPendingCall
{
    std::function<void()> Proc;
    TQzAliveFlag Alive;
    bool Synchronous = false;
    bool Done = false; // guarded by TDispatcher::FMutex
    std::exception_ptr Error;
};

// The list of calls for the main thread and the wake-up of everything that
// waits through TMainThread::WaitFor.
class TDispatcher
{
public:
    // Never destroyed: threads that are still ending when the process exits may reach it.
    static TDispatcher& Instance()
    {
        static TDispatcher* const dispatcher = new TDispatcher;
        return *dispatcher;
    }

    void Post(std::shared_ptr<TPendingCall> ACall)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            throw EInvalidOperation(QStringLiteral("No application object runs the main thread"));
        {
            const std::lock_guard lock(FMutex);
            if (FShutDown) {
                if (ACall->Synchronous)
                    throw ShutDownError();
                return; // dropped unrun; what it captured goes with it here
            }
            FCalls.push_back(std::move(ACall));
            ++FGeneration;
        }
        FWake.notify_all();
        QMetaObject::invokeMethod(
            app, [] { TMainThread::ProcessPendingCalls(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<TPendingCall> TakeNext()
    {
        const std::lock_guard lock(FMutex);
        if (FCalls.empty())
            return nullptr;
        auto call = std::move(FCalls.front());
        FCalls.pop_front();
        return call;
    }

    size_t PendingCount()
    {
        const std::lock_guard lock(FMutex);
        return FCalls.size();
    }

    void Run(TPendingCall& ACall)
    {
        if (ACall.Synchronous) {
            try {
                ACall.Proc();
            } catch (...) {
                ACall.Error = std::current_exception();
            }
            ACall.Proc = nullptr;
            {
                const std::lock_guard lock(FMutex);
                ACall.Done = true;
            }
            FCallDone.notify_all();
            return;
        }
        try {
            if (!ACall.Alive || ACall.Alive->load())
                ACall.Proc();
            ACall.Proc = nullptr; // what the call captured is freed here, on the main thread
        } catch (...) {
            ACall.Proc = nullptr;
            TMainThread::ReportException(std::current_exception(),
                                         QStringLiteral("TMainThread.Queue"));
        }
    }

    void WaitDone(const TPendingCall& ACall)
    {
        std::unique_lock lock(FMutex);
        FCallDone.wait(lock, [&ACall] { return ACall.Done; });
    }

    quint64 CurrentGeneration()
    {
        const std::lock_guard lock(FMutex);
        return FGeneration;
    }

    // Sleeps until the generation moves on, a call is pending for a main-thread
    // waiter, or the slice has passed.
    void Sleep(quint64 AGeneration, bool AOnMainThread, std::chrono::milliseconds ASlice)
    {
        std::unique_lock lock(FMutex);
        FWake.wait_for(lock, ASlice, [&] {
            return FGeneration != AGeneration || (AOnMainThread && !FCalls.empty());
        });
    }

    void WakeAll()
    {
        {
            const std::lock_guard lock(FMutex);
            ++FGeneration;
        }
        FWake.notify_all();
    }

    // Releases every waiting caller and refuses later calls; the calls'
    // closures are freed here, on the main thread.
    void ShutDown()
    {
        std::deque<std::shared_ptr<TPendingCall>> released;
        {
            const std::lock_guard lock(FMutex);
            FShutDown = true;
            released.swap(FCalls);
            for (const std::shared_ptr<TPendingCall>& call : released) {
                if (!call->Synchronous)
                    continue;
                call->Error = std::make_exception_ptr(ShutDownError());
                call->Done = true;
            }
            ++FGeneration;
        }
        FCallDone.notify_all();
        FWake.notify_all();
        for (const std::shared_ptr<TPendingCall>& call : released)
            call->Proc = nullptr;
    }

    void SetHook(TQzExceptionHook AHook)
    {
        const std::lock_guard lock(FHookMutex);
        FHook = std::move(AHook);
    }

    TQzExceptionHook Hook()
    {
        const std::lock_guard lock(FHookMutex);
        return FHook;
    }

private:
    static EAbort ShutDownError()
    {
        return EAbort(
            QStringLiteral("The application is ending: the call did not run on the main thread"));
    }

    std::mutex FMutex;
    bool FShutDown = false; // guarded by FMutex
    std::condition_variable FCallDone;
    std::condition_variable FWake;
    quint64 FGeneration = 0;
    std::deque<std::shared_ptr<TPendingCall>> FCalls;

    std::mutex FHookMutex;
    TQzExceptionHook FHook;
};

} // namespace

// --- TMainThread ------------------------------------------------------------

bool TMainThread::IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TMainThread::Synchronize(std::function<void()> AProc)
{
    if (!AProc)
        return;
    if (IsMainThread()) {
        AProc();
        return;
    }
    auto call = std::make_shared<TPendingCall>();
    call->Proc = std::move(AProc);
    call->Synchronous = true;
    TDispatcher& dispatcher = TDispatcher::Instance();
    dispatcher.Post(call);
    dispatcher.WaitDone(*call);
    // Taken out of the call, so that the exception object ends its life in this thread.
    if (std::exception_ptr error = std::exchange(call->Error, nullptr))
        std::rethrow_exception(error);
}

void TMainThread::Queue(std::function<void()> AProc)
{
    Queue(nullptr, std::move(AProc));
}

void TMainThread::Queue(TQzAliveFlag AAlive, std::function<void()> AProc)
{
    if (!AProc)
        return;
    auto call = std::make_shared<TPendingCall>();
    call->Proc = std::move(AProc);
    call->Alive = std::move(AAlive);
    TDispatcher::Instance().Post(std::move(call));
}

bool TMainThread::ProcessPendingCalls()
{
    if (!IsMainThread())
        return false;
    TDispatcher& dispatcher = TDispatcher::Instance();
    // Only the calls pending now: a call that posts another must not keep this
    // loop going. Calls are taken one at a time, so that a wait inside a call
    // still reaches the calls behind it.
    size_t budget = dispatcher.PendingCount();
    bool any = false;
    while (budget-- > 0) {
        const std::shared_ptr<TPendingCall> call = dispatcher.TakeNext();
        if (!call)
            break;
        any = true;
        dispatcher.Run(*call);
    }
    return any;
}

bool TMainThread::WaitFor(const std::function<bool()>& ACondition, int ATimeoutMs)
{
    const QDeadlineTimer deadline = DeadlineAfter(ATimeoutMs);
    const bool onMainThread = IsMainThread();
    TDispatcher& dispatcher = TDispatcher::Instance();
    for (;;) {
        if (onMainThread)
            ProcessPendingCalls();
        // Read before the condition: a change made after this point moves the
        // generation on, so the sleep below cannot miss it.
        const quint64 generation = dispatcher.CurrentGeneration();
        if (ACondition())
            return true;
        if (deadline.hasExpired())
            return false;
        const qint64 remaining = deadline.remainingTime(); // -1 without a limit
        const qint64 slice
            = remaining < 0 ? CWaitSliceMs : std::min<qint64>(remaining, CWaitSliceMs);
        dispatcher.Sleep(generation, onMainThread, std::chrono::milliseconds(slice));
    }
}

bool TMainThread::WaitForConditionOrCall(const std::function<bool()>& ACondition)
{
    if (!IsMainThread())
        return WaitFor(ACondition);
    TDispatcher& dispatcher = TDispatcher::Instance();
    for (;;) {
        // Read first, as in WaitFor: a call posted after this point moves it on.
        const quint64 generation = dispatcher.CurrentGeneration();
        if (ACondition())
            return true;
        if (dispatcher.PendingCount() > 0)
            return false;
        dispatcher.Sleep(generation, true, std::chrono::milliseconds(CWaitSliceMs));
    }
}

void TMainThread::WakeWaiters()
{
    TDispatcher::Instance().WakeAll();
}

void TMainThread::ShutDown()
{
    TDispatcher::Instance().ShutDown();
}

void TMainThread::SetExceptionHook(TQzExceptionHook AHook)
{
    TDispatcher::Instance().SetHook(std::move(AHook));
}

void TMainThread::ReportException(const std::exception_ptr& AException, const QString& AContext)
{
    if (!AException)
        return;
    const TQzExceptionHook hook = TDispatcher::Instance().Hook();
    try {
        if (hook) {
            hook(AException, AContext);
            return;
        }
        try {
            std::rethrow_exception(AException);
        } catch (const std::exception& E) {
            Log::Exception(E, AContext);
        } catch (...) {
            Log::Exception(Exception(QStringLiteral("Unknown exception")), AContext);
        }
    } catch (...) {
        // A report that fails itself has nowhere left to go; it must not raise here.
    }
}

// --- TQzThreadPool ----------------------------------------------------------

TQzThreadPool::TQzThreadPool(int AMaxThreadCount)
    : FMaxThreadCount(AMaxThreadCount > 0 ? AMaxThreadCount
                                          : std::max(1, QThread::idealThreadCount()))
{
}

TQzThreadPool::~TQzThreadPool()
{
    // Work may wait for the main thread: wait as every main-thread wait does,
    // but only when there is work, since a pool usually goes with its owner's
    // destructor, in whose middle no other code may run.
    if (!IsDone())
        WaitForDone();
    {
        const std::lock_guard lock(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

TQzThreadPool& TQzThreadPool::Global()
{
    // Never destroyed: work may still be running when the process exits.
    static TQzThreadPool* const pool = new TQzThreadPool;
    return *pool;
}

void TQzThreadPool::Start(std::function<void()> AWork)
{
    if (!AWork)
        return;
    {
        const std::lock_guard lock(FLock);
        if (FStopping)
            throw EInvalidOperation(QStringLiteral("The thread pool is ending"));
        FQueue.push_back(std::move(AWork));
        // A thread of its own unless enough wait already.
        if (static_cast<size_t>(FWaiting) < FQueue.size()
            && FThreads.size() < static_cast<size_t>(FMaxThreadCount))
            FThreads.emplace_back([this] { Work(); });
    }
    // One piece of work needs one thread. Waking every idle one cost the
    // starting thread (the main thread, for a page) a wake-up of each.
    FWake.notify_one();
}

int TQzThreadPool::MaxThreadCount() const
{
    return FMaxThreadCount;
}

bool TQzThreadPool::WaitForDone(int ATimeoutMs)
{
    return TMainThread::WaitFor([this] { return IsDone(); }, ATimeoutMs);
}

bool TQzThreadPool::IsDone() const
{
    const std::lock_guard lock(FLock);
    return FQueue.empty() && FRunning == 0;
}

void TQzThreadPool::Work()
{
    std::unique_lock lock(FLock);
    for (;;) {
        if (FQueue.empty()) {
            if (FStopping)
                return;
            ++FWaiting;
            FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
            --FWaiting;
            continue;
        }
        std::function<void()> work = std::move(FQueue.front());
        FQueue.pop_front();
        ++FRunning;
        lock.unlock();
        try {
            work();
        } catch (...) {
            TMainThread::ReportException(std::current_exception(), QStringLiteral("TQzThreadPool"));
        }
        // What the work captured goes before it counts as done.
        work = nullptr;
        lock.lock();
        --FRunning;
        lock.unlock();
        TMainThread::WakeWaiters();
        lock.lock();
    }
}

// --- TQzCallbackGate --------------------------------------------------------

namespace {

// The gates whose callbacks the current thread is running, innermost last.
thread_local std::vector<const TQzCallbackGate*> GOpenCallbacks;

} // namespace

TQzCallbackGate::TQzCallbackGate()
    : FAlive(std::make_shared<std::atomic<bool>>(true))
{
}

TQzCallbackGate::~TQzCallbackGate()
{
    FAlive->store(false);
}

void TQzCallbackGate::RunCallback(const std::function<void()>& ACallback)
{
    GOpenCallbacks.push_back(this);
    // The callback may free the gate's owner; only a gate still alive posts.
    const auto leave = qScopeGuard([this, alive = FAlive] {
        GOpenCallbacks.erase(std::find(GOpenCallbacks.rbegin(), GOpenCallbacks.rend(), this).base()
                             - 1);
        if (alive->load() && TMainThread::IsMainThread() && !IsInCallback())
            PostDeferred();
    });
    ACallback();
}

bool TQzCallbackGate::IsInCallback() const
{
    return std::find(GOpenCallbacks.cbegin(), GOpenCallbacks.cend(), this) != GOpenCallbacks.cend();
}

void TQzCallbackGate::Run(std::function<void()> AOperation)
{
    if (!AOperation)
        return;
    if (!IsInCallback() || !TMainThread::IsMainThread()) {
        AOperation();
        return;
    }
    FDeferred.push_back(std::move(AOperation));
}

void TQzCallbackGate::PostDeferred()
{
    if (FDeferred.empty() || FPosted)
        return;
    FPosted = true;
    TMainThread::Queue(FAlive, [this] { RunDeferred(); });
}

void TQzCallbackGate::RunDeferred()
{
    FPosted = false;
    const TQzAliveFlag alive = FAlive;
    // Reached from inside another callback of this gate (its wait runs
    // pending calls): leaving that one posts again.
    while (alive->load() && !FDeferred.empty() && !IsInCallback()) {
        const std::function<void()> operation = std::move(FDeferred.front());
        FDeferred.pop_front();
        try {
            operation();
        } catch (...) {
            TMainThread::ReportException(std::current_exception(),
                                         QStringLiteral("TQzCallbackGate.Run"));
        }
    }
}

// --- Task status ------------------------------------------------------------

bool TTaskStatusHelper::IsComplete(TTaskStatus AStatus)
{
    return AStatus == TTaskStatus::Completed || AStatus == TTaskStatus::Canceled
        || AStatus == TTaskStatus::Exception;
}

bool TTaskStatusHelper::IsExecuting(TTaskStatus AStatus)
{
    return AStatus == TTaskStatus::WaitingToRun || AStatus == TTaskStatus::Running;
}

// --- EAggregateException ----------------------------------------------------

EAggregateException::EAggregateException(std::vector<std::exception_ptr> AInnerExceptions,
                                         const QString& AMessage)
    : Exception(AMessage)
    , FInnerExceptions(std::move(AInnerExceptions))
{
}

QString EAggregateException::HInnerToString() const
{
    if (FInnerExceptions.empty())
        return Message();
    QString text;
    for (const std::exception_ptr& inner : FInnerExceptions)
        text += QLatin1Char('\n') + ExceptionText(inner);
    return text;
}

// --- TQzTask ----------------------------------------------------------------

TQzTask::TQzTask() = default;

TQzTask::TQzTask(std::function<void()> AProc)
    : FProc(std::move(AProc))
{
}

// The running work holds a reference, so a task is never destroyed while it runs.
TQzTask::~TQzTask() = default;

std::shared_ptr<TQzTask> TQzTask::Create(std::function<void()> AProc)
{
    return std::make_shared<TQzTask>(std::move(AProc));
}

std::shared_ptr<IQzTask> TQzTask::RunTask(std::function<void()> AProc)
{
    auto task = Create(std::move(AProc));
    task->Start();
    return task;
}

void TQzTask::Start()
{
    TTaskStatus expected = TTaskStatus::Created;
    if (!FStatus.compare_exchange_strong(expected, TTaskStatus::WaitingToRun))
        return;
    TQzThreadPool::Global().Start([self = shared_from_this()] { self->Run(); });
}

void TQzTask::Cancel()
{
    FCancelRequested.store(true);
    for (TTaskStatus status : {TTaskStatus::Created, TTaskStatus::WaitingToRun}) {
        if (FStatus.compare_exchange_strong(status, TTaskStatus::Canceled)) {
            TMainThread::WakeWaiters();
            return;
        }
    }
}

bool TQzTask::Wait(int ATimeoutMs)
{
    if (GetStatus() == TTaskStatus::Created)
        return false;
    return TMainThread::WaitFor([this] { return TTaskStatusHelper::IsComplete(GetStatus()); },
                                ATimeoutMs);
}

void TQzTask::CancelAndWait()
{
    Cancel();
    Wait();
}

const EAggregateException* TQzTask::GetExceptObj() const
{
    return GetStatus() == TTaskStatus::Exception ? FExceptObj.get() : nullptr;
}

bool TQzTask::IsSucceeded(QString& AMessage) const
{
    const EAggregateException* error = GetExceptObj();
    AMessage = error ? error->HInnerToString() : QString();
    return !error;
}

void TQzTask::DoExecute() { }

void TQzTask::Run()
{
    TTaskStatus expected = TTaskStatus::WaitingToRun;
    if (!FStatus.compare_exchange_strong(expected, TTaskStatus::Running))
        return; // cancelled before it began
    TTaskStatus outcome = TTaskStatus::Completed;
    try {
        if (FProc)
            FProc();
        else
            DoExecute();
    } catch (const EAggregateException& E) {
        FExceptObj = std::make_unique<EAggregateException>(E.InnerExceptions(), E.Message());
        outcome = TTaskStatus::Exception;
    } catch (...) {
        FExceptObj = std::make_unique<EAggregateException>(
            std::vector<std::exception_ptr> {std::current_exception()});
        outcome = TTaskStatus::Exception;
    }
    if (outcome == TTaskStatus::Completed && FCancelRequested.load())
        outcome = TTaskStatus::Canceled;
    FStatus.store(outcome);
    TMainThread::WakeWaiters();
}
