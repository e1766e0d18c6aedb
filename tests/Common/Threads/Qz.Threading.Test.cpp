/*
 * Tests the threading toolkit: calls carried to the main thread by TMainThread and its exception
 * hook, TThreadHelper's sleep, wait, terminated flag, loop threads and synchronized execution,
 * TQzThread's destruction and error reports, task status helpers, tasks, thread pools and the
 * callback gate. Helper types run a closure as a TQzThread, count living objects, and capture hook
 * reports for their lifetime. Many tests set up a worker that needs the main thread while the main
 * thread waits for that worker. They pass only if the waiting call serves pending main-thread
 * calls. A death test in a fresh process checks that per-thread OpenSSL state is freed by the time
 * a thread has been waited for.
 */
#include "Qz.Classes.h"
#include "Qz.Threading.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <unistd.h>

namespace {

// Generous bounds: the suite runs in parallel on a small machine.
constexpr int CLongWaitMs = 30000;
// The bound for "promptly": far below the 60-second sleeps that the tests interrupt.
constexpr qint64 CPromptMs = 5000;

// A TQzThread that runs a closure.
class TFuncThread : public TQzThread
{
public:
    // AProc receives the thread itself, so the body can call member helpers such as HSleep and
    // HQueueObject.
    explicit TFuncThread(std::function<void(TFuncThread&)> AProc)
        : FProc(std::move(AProc))
    {
    }
    // Terminate before WaitFor lets a body that watches its terminated flag end before FProc and
    // the object go, which is what destroying a running thread relies on.
    ~TFuncThread() override
    {
        Terminate();
        WaitFor();
    }

    // The sleep test expects exactly one call after a single Terminate.
    std::atomic<int> TerminatedSetCalls {0};

protected:
    void Execute() override { FProc(*this); }
    void TerminatedSet() override { ++TerminatedSetCalls; }

private:
    std::function<void(TFuncThread&)> FProc;
};

// Counts living instances.
class TTracked
{
public:
    explicit TTracked(std::atomic<int>& ALiving)
        : FLiving(ALiving)
    {
        ++FLiving;
    }
    ~TTracked() { --FLiving; }

private:
    std::atomic<int>& FLiving;
};

// Captures what the exception hook receives while it lives.
class THookCapture
{
public:
    // The hook rethrows to recover the exception, and records Exception-derived ones as "context:
    // message".
    THookCapture()
    {
        TMainThread::SetExceptionHook(
            [this](const std::exception_ptr& AException, const QString& AContext) {
                try {
                    std::rethrow_exception(AException);
                } catch (const Exception& E) {
                    Reports.append(AContext + QStringLiteral(": ") + E.Message());
                }
            });
    }
    // Cleared on destruction, so later reports do not write into a freed object.
    ~THookCapture() { TMainThread::SetExceptionHook(nullptr); }

    QStringList Reports;
};

void RunPendingCalls()
{
    // WaitFor ends once ProcessPendingCalls returns false, or after CLongWaitMs.
    TMainThread::WaitFor([] { return !TMainThread::ProcessPendingCalls(); }, CLongWaitMs);
}

// The last step of a thread, after its body and Qt's bookkeeping: it holds
// the system thread there until released, as a loaded machine may.
class TThreadTail
{
public:
    // Entered is released when the tail's destructor runs at thread exit. Released lets the main
    // thread hold the system thread there. Both waits are bounded, so a failure cannot hang the
    // process.
    static inline std::binary_semaphore Entered {0};
    static inline std::binary_semaphore Released {0};

    ~TThreadTail()
    {
        Entered.release();
        Released.try_acquire_for(std::chrono::milliseconds(CLongWaitMs));
    }
};

// Exit code 0 when a thread that used OpenSSL (its error queue and random
// generator keep state for each thread, as libcurl's TLS does) has given that
// state back by the time WaitFor returns, even when the process ends before
// the system thread has wound down: OpenSSL's own exit cleanup runs, then the
// thread's last step, then the leak check that ends the process.
int CheckThreadLeavesNoOpenSslStateInFreshProcess()
{
    // The kernel thread ID, used later to find /proc/self/task/<id>.
    std::atomic<pid_t> systemThread {0};
    {
        TFuncThread thread([&](TFuncThread&) {
            systemThread = gettid();
            unsigned char bytes[16];
            ERR_clear_error();
            RAND_bytes(bytes, sizeof(bytes));
            // Constructed on the body's only pass, so its destructor runs at this system thread's
            // exit.
            static thread_local TThreadTail tail;
        });
        thread.start();
        // From here on the thread's OpenSSL state must already be given back, although the system
        // thread may still be running.
        if (!thread.WaitFor(CLongWaitMs)) {
            std::fputs("the thread did not end\n", stderr);
            return 1;
        }
    }
    if (!TThreadTail::Entered.try_acquire_for(std::chrono::milliseconds(CLongWaitMs))) {
        std::fputs("the thread's last step did not come\n", stderr);
        return 2;
    }
    // Runs OpenSSL's cleanup while the thread is held in its last step, in the order described
    // above.
    OPENSSL_cleanup();
    TThreadTail::Released.release();
    const QString task = QStringLiteral("/proc/self/task/%1").arg(systemThread.load());
    // The task entry disappears once the system thread has ended.
    if (!TMainThread::WaitFor([&] { return !QFileInfo::exists(task); }, CLongWaitMs)) {
        std::fputs("the system thread did not end\n", stderr);
        return 3;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The recoverable check reports leaks without ending the process, and any leak becomes exit
    // code 4.
    return __lsan_do_recoverable_leak_check() == 0 ? 0 : 4;
#else
    return 0;
#endif
}

} // namespace

TEST(MainThreadTest, SynchronizeRunsOnTheMainThreadWhileItWaitsForTheWorker)
{
    ASSERT_TRUE(TMainThread::IsMainThread());
    bool inline_ = false;
    // On the main thread Synchronize runs the call directly.
    TMainThread::Synchronize([&] { inline_ = true; });
    EXPECT_TRUE(inline_) << "on the main thread the call runs at once";

    std::atomic<int> onMain {0};
    QString workerError;
    TFuncThread worker([&](TFuncThread&) {
        // Each of the 20 calls checks that it runs on the main thread. The exception thrown there
        // is then passed back to the worker's Synchronize with its message intact.
        for (int i = 0; i < 20; ++i)
            TMainThread::Synchronize([&] { onMain += TMainThread::IsMainThread() ? 1 : 0; });
        try {
            TMainThread::Synchronize(
                [] { throw EConvertError(QStringLiteral("'x' is not a number")); });
        } catch (const EConvertError& E) {
            workerError = E.Message();
        }
    });
    worker.start();
    // The main thread is waiting here, so WaitFor must serve the worker's Synchronize calls or
    // neither thread could go on.
    EXPECT_TRUE(worker.WaitFor(CLongWaitMs));
    EXPECT_FALSE(worker.IsWorking());
    EXPECT_EQ(onMain, 20);
    EXPECT_EQ(workerError, QStringLiteral("'x' is not a number"));
}

TEST(MainThreadTest, QueuedAndSynchronizedCallsRunInTheOrderPosted)
{
    QStringList order;
    TFuncThread worker([&](TFuncThread&) {
        TMainThread::Queue([&] { order.append(QStringLiteral("queued 1")); });
        TMainThread::Synchronize([&] { order.append(QStringLiteral("synchronized")); });
        TMainThread::Queue([&] { order.append(QStringLiteral("queued 2")); });
    });
    worker.start();
    ASSERT_TRUE(worker.WaitFor(CLongWaitMs));
    // The event loop drains what the wait left.
    QCoreApplication::processEvents();
    // Queued and synchronized calls keep the order in which they were posted.
    EXPECT_EQ(order, QStringList({"queued 1", "synchronized", "queued 2"}));
}

TEST(MainThreadTest, QueuedCallOfAnEndedThreadIsDroppedAndItsObjectFreed)
{
    THookCapture hook;
    std::atomic<int> living {0};
    bool ran = false;
    {
        TFuncThread poster([&](TFuncThread& AThread) {
            // HQueueObject hands the object to a main-thread call bound to this thread.
            AThread.HQueueObject<TTracked>(std::make_unique<TTracked>(living),
                                           [&](TTracked&) { ran = true; });
        });
        poster.start();
        poster.wait(); // a plain wait: the call must still be pending when the thread has ended
        EXPECT_EQ(living, 1);
        // The call is processed only after its thread has ended, so it is dropped; by the end of
        // the scope the object has been freed.
        RunPendingCalls();
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(living, 0);

    // A living poster's call runs; its object is freed also when the call raises.
    std::atomic<bool> release {false};
    TFuncThread poster([&](TFuncThread& AThread) {
        AThread.HQueueObject<TTracked>(std::make_unique<TTracked>(living), [&](TTracked&) {
            ran = true;
            throw EAbort(QStringLiteral("handler failed"));
        });
        // Keeps the poster alive until its handler has run, so the call is not dropped.
        while (!release)
            QThread::msleep(1);
    });
    poster.start();
    ASSERT_TRUE(TMainThread::WaitFor([&] { return ran; }, CLongWaitMs));
    release = true;
    ASSERT_TRUE(poster.WaitFor(CLongWaitMs));
    EXPECT_EQ(living, 0);
    // The handler's exception goes to the hook under the context "TMainThread.Queue", and the
    // object is freed all the same.
    EXPECT_EQ(hook.Reports, QStringList({"TMainThread.Queue: handler failed"}));
}

TEST(MainThreadTest, NoExceptionOfAQueuedCallEntersTheEventLoop)
{
    THookCapture hook;
    TMainThread::Queue([] { throw EInOutError(QStringLiteral("disk full")); });
    // Queued with a flag holding false, this call is skipped, so only the first exception is
    // reported.
    TMainThread::Queue(std::make_shared<const std::atomic<bool>>(false),
                       [] { throw EInOutError(QStringLiteral("never runs")); });
    // A thrown call would otherwise escape into the event loop; the hook receives it instead.
    QCoreApplication::processEvents();
    EXPECT_EQ(hook.Reports, QStringList({"TMainThread.Queue: disk full"}));
}

TEST(ThreadHelperTest, SleepLastsAtLeastItsTimeAndEndsPromptlyOnTermination)
{
    // A time of zero or less returns false without sleeping.
    EXPECT_FALSE(TThreadHelper::HSleep(0));
    EXPECT_FALSE(TThreadHelper::HSleep(-5));

    QElapsedTimer timer;
    timer.start();
    // It sleeps in slices of 100 ms and ends with the slice that completes
    // the time; only the time itself is certain. The main thread is never
    // terminated.
    EXPECT_TRUE(TThreadHelper::HSleep(250));
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), CPromptMs);

    std::atomic<bool> sleeping {false};
    std::atomic<int> result {-1};
    TFuncThread sleeper([&](TFuncThread& AThread) {
        sleeping = true;
        // HSleep returns false when the sleep ended because the thread was terminated.
        result = AThread.HSleep(60000) ? 1 : 0;
    });
    sleeper.start();
    ASSERT_TRUE(TMainThread::WaitFor([&] { return sleeping.load(); }, CLongWaitMs));
    timer.restart();
    sleeper.Terminate();
    ASSERT_TRUE(sleeper.WaitFor(CLongWaitMs));
    EXPECT_LT(timer.elapsed(), CPromptMs);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sleeper.TerminatedSetCalls, 1);
}

TEST(ThreadHelperTest, WaitEndsWhenTheConditionHoldsOrTheThreadIsTerminated)
{
    // A null condition returns false at once.
    EXPECT_FALSE(TThreadHelper::HWait(nullptr));
    EXPECT_TRUE(TThreadHelper::HWait([] { return true; }));

    std::atomic<int> result {-1};
    std::atomic<bool> waiting {false};
    TFuncThread waiter([&](TFuncThread& AThread) {
        result = AThread.HWait([&] {
            waiting = true;
            return false;
        })
            ? 1
            : 0;
    });
    waiter.start();
    ASSERT_TRUE(TMainThread::WaitFor([&] { return waiting.load(); }, CLongWaitMs));
    // Setting the flag from outside ends the waiter's HWait with false.
    TThreadHelper::SetHIsTerminated(&waiter, true);
    ASSERT_TRUE(waiter.WaitFor(CLongWaitMs));
    EXPECT_EQ(result, 0);
}

TEST(ThreadHelperTest, TerminatedFlagOfNoThreadAndWritingFalse)
{
    // No thread counts as terminated, the main thread is not terminated, and a null thread is not
    // the main thread.
    EXPECT_TRUE(TThreadHelper::HIsTerminated(nullptr));
    EXPECT_FALSE(TThreadHelper::HIsTerminated()); // the main thread
    EXPECT_TRUE(TThreadHelper::HIsMainThread());
    EXPECT_FALSE(TThreadHelper::HIsMainThread(nullptr));

    TFuncThread thread([](TFuncThread&) {});
    // A thread that was never started already counts as working.
    EXPECT_TRUE(TThreadHelper::IsWorking(&thread)) << "working until it has finished";
    // Writing false leaves the flag clear, and writing to a null thread is ignored.
    TThreadHelper::SetHIsTerminated(&thread, false);
    TThreadHelper::SetHIsTerminated(nullptr, true);
    EXPECT_FALSE(TThreadHelper::HIsTerminated(&thread));
    TThreadHelper::SetHIsTerminated(&thread, true);
    EXPECT_TRUE(TThreadHelper::HIsTerminated(&thread));
    // Started with its flag already set, the empty body still ends and the thread stops working.
    thread.start();
    ASSERT_TRUE(thread.WaitFor(CLongWaitMs));
    EXPECT_FALSE(TThreadHelper::IsWorking(&thread));
}

TEST(ThreadHelperTest, LoopWhoseBodyAlwaysRaisesRunsUntilTerminated)
{
    std::atomic<TQzThread*> self {nullptr};
    // A null body throws EAssertionFailed and leaves self unset.
    EXPECT_THROW(TThreadHelper::HCreateLoop(QStringLiteral("Test.Loop"), nullptr, &self),
                 EAssertionFailed);
    EXPECT_EQ(self.load(), nullptr);

    std::atomic<int> passes {0};
    // HCreateLoop stores the thread in self and clears it when the loop ends, as the wait below
    // shows.
    TQzThread* thread = TThreadHelper::HCreateLoop(
        QStringLiteral("Test.Loop"),
        [&] {
            ++passes;
            QThread::msleep(1);
            // Every pass throws, yet the loop keeps running passes until it is terminated.
            throw EAbort(QStringLiteral("every pass fails"));
        },
        &self);
    EXPECT_EQ(self.load(), thread);
    EXPECT_TRUE(TMainThread::WaitFor([&] { return passes >= 20; }, CLongWaitMs));
    EXPECT_NE(self.load(), nullptr) << "the loop went on after its failures";

    TThreadHelper::SetHIsTerminated(self.load(), true);
    EXPECT_TRUE(TMainThread::WaitFor([&] { return self.load() == nullptr; }, CLongWaitMs));
    // No pass runs once self has been cleared.
    const int atEnd = passes;
    QThread::msleep(50);
    EXPECT_EQ(passes, atEnd);
}

// At shutdown the main thread's event loop may not turn again: the owner's
// wait frees the ended loop thread itself, or the thread outlives the process.
TEST(ThreadHelperTest, WaitingForALoopsEndFreesItsThreadWithoutTheEventLoop)
{
    std::atomic<TQzThread*> self {nullptr};
    TQzThread* thread = TThreadHelper::HCreateLoop(
        QStringLiteral("Test.Loop"), [] { QThread::msleep(1); }, &self);
    bool freed = false;
    // The destroyed signal marks the moment the thread object is freed.
    QObject::connect(thread, &QObject::destroyed, [&freed] { freed = true; });

    // The loop is still running, so the wait gives up after 20 ms with nothing freed.
    EXPECT_FALSE(TThreadHelper::HWaitLoopEnd(self, 20)) << "the loop was not asked to end";
    EXPECT_EQ(self.load(), thread);
    EXPECT_FALSE(freed);

    thread->Terminate();
    // After Terminate the wait returns true with self cleared and the thread freed, all without a
    // turn of the event loop.
    EXPECT_TRUE(TThreadHelper::HWaitLoopEnd(self, CLongWaitMs));
    EXPECT_EQ(self.load(), nullptr);
    EXPECT_TRUE(freed);
    // With self already null it returns true at once, using the default timeout.
    EXPECT_TRUE(TThreadHelper::HWaitLoopEnd(self)) << "an ended loop is waited for at once";
}

TEST(ThreadHelperTest, ExecuteSynchronizedRunsTheCallOnTheMainThread)
{
    // A null call creates no thread and returns nullptr.
    EXPECT_EQ(TThreadHelper::HExecuteSyncronized(QStringLiteral("Test.None"), nullptr), nullptr);

    // Waiting: the main thread waits for a thread that waits for the main thread.
    bool ranOnMain = false;
    std::atomic<TQzThread*> self {nullptr};
    // With waiting on, it returns nullptr after the call has run on the main thread, which must
    // serve the call while it waits.
    EXPECT_EQ(TThreadHelper::HExecuteSyncronized(
                  QStringLiteral("Test.Wait"), [&] { ranOnMain = TMainThread::IsMainThread(); },
                  &self, true),
              nullptr);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(self.load(), nullptr);

    // Not waiting: returns at once, the call runs when the main thread gets to it.
    bool ran = false;
    // Without waiting it returns the thread it started, and self is cleared once the call has run.
    TQzThread* thread = TThreadHelper::HExecuteSyncronized(
        QStringLiteral("Test.Later"), [&] { ran = true; }, &self, false);
    EXPECT_NE(thread, nullptr);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(TMainThread::WaitFor([&] { return self.load() == nullptr; }, CLongWaitMs));
    EXPECT_TRUE(ran);

    // A raising call is reported; the self-pointer is cleared all the same.
    THookCapture hook;
    TThreadHelper::HExecuteSyncronized(
        QStringLiteral("Test.Raise"), [] { throw EAbort(QStringLiteral("close failed")); }, &self,
        true);
    EXPECT_EQ(self.load(), nullptr);
    // The report's context is the name passed in.
    EXPECT_EQ(hook.Reports, QStringList({"Test.Raise: close failed"}));
}

TEST(QzThreadTest, DestroyingARunningThreadTerminatesAndJoinsIt)
{
    QElapsedTimer timer;
    std::atomic<bool> started {false};
    {
        TFuncThread thread([&](TFuncThread& AThread) {
            started = true;
            // Loops for as long as HSleep reports a full sleep; Terminate makes it return false.
            while (AThread.HSleep(60000)) { }
        });
        thread.start();
        ASSERT_TRUE(TMainThread::WaitFor([&] { return started.load(); }, CLongWaitMs));
        // Started just before the scope ends, so it times the destructor's terminate and join.
        timer.start();
    }
    EXPECT_LT(timer.elapsed(), CPromptMs);

    // An exception leaving Execute is reported and ends the thread.
    THookCapture hook;
    TFuncThread raising([](TFuncThread&) { throw EAbort(QStringLiteral("body failed")); });
    raising.start();
    ASSERT_TRUE(raising.WaitFor(CLongWaitMs));
    EXPECT_EQ(hook.Reports.size(), 1);
    // The context ends in ".Execute"; the part before it is not checked.
    EXPECT_TRUE(hook.Reports.value(0).endsWith(QStringLiteral(".Execute: body failed")));
}

// Only the address build can see the leak; the others run the same steps.
TEST(QzThreadTest, AnEndedThreadLeavesNoOpenSslStateBehindAtProcessExit)
{
    // The threadsafe style runs the child by starting the test program again, which gives the
    // fresh process the check needs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the exit handlers and static destructors, OpenSSL's cleanup among them,
    // before the process ends with the check's code.
    EXPECT_EXIT(std::exit(CheckThreadLeavesNoOpenSslStateInFreshProcess()),
                ::testing::ExitedWithCode(0), "");
}

TEST(TaskStatusTest, HelpersReadAndWriteTheStatus)
{
    struct TCase
    {
        TQzTaskStatus Status;
        bool Complete, Executing, Waiting, Error, Canceled;
    };
    // Each status makes exactly one of the five helpers true.
    const TCase cases[] = {
        {TQzTaskStatus::Execute, false, true, false, false, false},
        {TQzTaskStatus::Wait, false, false, true, false, false},
        {TQzTaskStatus::Complete, true, false, false, false, false},
        {TQzTaskStatus::Error, false, false, false, true, false},
        {TQzTaskStatus::Canceled, false, false, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Status));
        EXPECT_EQ(TQzTaskStatusHelper::IsComplete(c.Status), c.Complete);
        EXPECT_EQ(TQzTaskStatusHelper::IsExecuting(c.Status), c.Executing);
        EXPECT_EQ(TQzTaskStatusHelper::IsWaiting(c.Status), c.Waiting);
        EXPECT_EQ(TQzTaskStatusHelper::IsError(c.Status), c.Error);
        EXPECT_EQ(TQzTaskStatusHelper::IsCanceled(c.Status), c.Canceled);
    }

    TQzTaskStatus status = TQzTaskStatus::Execute;
    // Clearing flags that Execute does not have leaves it unchanged.
    TQzTaskStatusHelper::SetIsComplete(status, false);
    TQzTaskStatusHelper::SetIsError(status, false);
    EXPECT_EQ(status, TQzTaskStatus::Execute);
    std::atomic<TQzTaskStatus> shared {TQzTaskStatus::Execute};
    // The atomic overloads replace the status: Error, then Complete.
    TQzTaskStatusHelper::SetIsError(shared, true);
    EXPECT_EQ(shared.load(), TQzTaskStatus::Error);
    TQzTaskStatusHelper::SetIsComplete(shared, true);
    EXPECT_EQ(shared.load(), TQzTaskStatus::Complete);

    // Created is neither executing nor complete, while WaitingToRun already counts as executing.
    EXPECT_FALSE(TTaskStatusHelper::IsComplete(TTaskStatus::Created));
    EXPECT_FALSE(TTaskStatusHelper::IsExecuting(TTaskStatus::Created));
    EXPECT_TRUE(TTaskStatusHelper::IsExecuting(TTaskStatus::WaitingToRun));
    EXPECT_TRUE(TTaskStatusHelper::IsExecuting(TTaskStatus::Running));
    for (TTaskStatus done : {TTaskStatus::Completed, TTaskStatus::Canceled, TTaskStatus::Exception})
        EXPECT_TRUE(TTaskStatusHelper::IsComplete(done));
    EXPECT_TRUE(TTaskStatusHelper::HasExceptions(TTaskStatus::Exception));
    EXPECT_TRUE(TTaskStatusHelper::IsCanceled(TTaskStatus::Canceled));
}

TEST(QzTaskTest, ReportsWhatItsWorkRaised)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Work;
        bool Succeeded;
        QString Message;
    };
    // Each inner message is preceded by a newline, so two give "\nfirst\nsecond". An empty
    // aggregate gives its own message.
    const TCase cases[] = {
        {"no exception", [] {}, true, QString()},
        {"one exception", [] { throw EConvertError(QStringLiteral("bad value")); }, false,
         QStringLiteral("\nbad value")},
        {"aggregate of two",
         [] {
             throw EAggregateException(
                 {std::make_exception_ptr(Exception(QStringLiteral("first"))),
                  std::make_exception_ptr(Exception(QStringLiteral("second")))});
         },
         false, QStringLiteral("\nfirst\nsecond")},
        {"empty aggregate", [] { throw EAggregateException({}, QStringLiteral("nothing inside")); },
         false, QStringLiteral("nothing inside")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // RunTask starts the work at once, and the loop waits for it before checking.
        const std::shared_ptr<IQzTask> task = TQzTask::RunTask(c.Work);
        ASSERT_TRUE(task->Wait(CLongWaitMs));
        QString message = QStringLiteral("unset");
        EXPECT_EQ(task->IsSucceeded(message), c.Succeeded);
        EXPECT_EQ(message, c.Message);
        // A failed task ends in Exception with an exception object; a successful one ends in
        // Completed with none.
        EXPECT_EQ(task->GetStatus(), c.Succeeded ? TTaskStatus::Completed : TTaskStatus::Exception);
        EXPECT_EQ(task->GetExceptObj() != nullptr, !c.Succeeded);
    }
}

namespace {

// Works until it is asked to cancel.
class TPatientTask : public TQzTask
{
public:
    std::atomic<bool> Running {false};

protected:
    void DoExecute() override
    {
        // Running tells the test that the work has begun; the loop then checks for cancellation
        // every 5 ms.
        Running = true;
        while (!IsCancelRequested())
            QThread::msleep(5);
    }
};

} // namespace

TEST(QzTaskTest, WaitServesTheMainThreadAndCancelStopsTasks)
{
    bool synchronized = false;
    const auto task
        = TQzTask::RunTask([&] { TMainThread::Synchronize([&] { synchronized = true; }); });
    // Wait without a timeout serves the main thread, so the task's Synchronize completes.
    EXPECT_TRUE(task->Wait());
    EXPECT_TRUE(synchronized);

    // Create does not start the task, so Wait(0) fails.
    const auto unstarted = TQzTask::Create([] { ADD_FAILURE() << "a cancelled task ran"; });
    EXPECT_FALSE(unstarted->Wait(0)) << "never started";
    // Cancelled before Start: the work never runs, the status is Canceled and Wait(0) succeeds.
    unstarted->Cancel();
    unstarted->Start();
    EXPECT_TRUE(unstarted->Wait(0));
    EXPECT_EQ(unstarted->GetStatus(), TTaskStatus::Canceled);

    const auto patient = std::make_shared<TPatientTask>();
    patient->Start();
    ASSERT_TRUE(TMainThread::WaitFor([&] { return patient->Running.load(); }, CLongWaitMs));
    EXPECT_TRUE(TTaskStatusHelper::IsExecuting(patient->GetStatus()));
    patient->CancelAndWait();
    EXPECT_EQ(patient->GetStatus(), TTaskStatus::Canceled);
    QString message;
    // A cancelled task counts as succeeded for IsSucceeded.
    EXPECT_TRUE(patient->IsSucceeded(message));
}

TEST(ThreadPoolTest, RunsWorkInOrderOnAtMostItsThreadsAndWaitsServingTheMainThread)
{
    // One thread checks the order of starts, and two threads check the cap on concurrency.
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        THookCapture hook;
        std::mutex lock;
        QStringList started;
        std::atomic<int> running {0};
        std::atomic<int> mostAtOnce {0};
        {
            TQzThreadPool pool(threads);
            EXPECT_EQ(pool.MaxThreadCount(), threads);
            for (int item = 1; item <= 6; ++item) {
                pool.Start([&, item] {
                    {
                        const std::lock_guard guard(lock);
                        started << QString::number(item);
                    }
                    const int now = ++running;
                    int most = mostAtOnce.load();
                    // Records the peak number running at once. On a failed exchange most is
                    // reloaded, and the loop stops once the current count is no longer above it.
                    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) { }
                    QThread::msleep(20);
                    // Work that needs the main thread ends while the main thread waits.
                    TMainThread::Synchronize([] {});
                    --running;
                    // Thrown after running is decremented. It is reported under "TQzThreadPool",
                    // and the other items still run.
                    if (item == 3)
                        throw EAbort(QStringLiteral("item 3 failed"));
                });
            }
            EXPECT_TRUE(pool.WaitForDone(CLongWaitMs));
            EXPECT_EQ(started.size(), 6);
            // The destructor waits as well, for work started last.
            pool.Start([&] {
                QThread::msleep(50);
                TMainThread::Synchronize([&] { started << QStringLiteral("last"); });
            });
        }
        EXPECT_EQ(started.size(), 7);
        EXPECT_LE(mostAtOnce.load(), threads);
        // With a single thread, work starts in the order submitted, including the last item.
        if (threads == 1) {
            EXPECT_EQ(started, QStringList({"1", "2", "3", "4", "5", "6", "last"}));
        }
        EXPECT_EQ(hook.Reports, QStringList({"TQzThreadPool: item 3 failed"}));
    }
}

// Each start wakes one waiting thread: work started from many threads at once,
// and from the pool's own work, all runs, round after round of the threads
// going idle.
TEST(ThreadPoolTest, WorkStartedFromManyThreadsAtOnceAllRuns)
{
    constexpr int Rounds = 20;
    constexpr int Starters = 4;
    constexpr int ItemsEach = 15;
    std::atomic<int> ran {0};
    TQzThreadPool pool(3);
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::thread> starters;
        for (int starter = 0; starter < Starters; ++starter) {
            starters.emplace_back([&] {
                for (int item = 0; item < ItemsEach; ++item) {
                    pool.Start([&pool, &ran, item] {
                        if (item % 3 == 0)
                            pool.Start([&ran] { ++ran; });
                        ++ran;
                    });
                }
            });
        }
        for (std::thread& starter : starters)
            starter.join();
        // WaitForDone also covers the work that the pool's own items started.
        ASSERT_TRUE(pool.WaitForDone(CLongWaitMs)) << "round " << round;
    }
    // Items 0, 3, 6, 9 and 12 each start one more, so 20 × 4 × (15 + 5) = 1600.
    EXPECT_EQ(ran.load(), Rounds * Starters * (ItemsEach + ItemsEach / 3));
}

// A pool goes with its owner's destructor, in whose middle no other code may
// run while there is nothing to wait for.
TEST(ThreadPoolTest, AnIdlePoolGoesWithoutRunningPendingCalls)
{
    bool ran = false;
    {
        TQzThreadPool pool(1);
        pool.Start([] {});
        ASSERT_TRUE(pool.WaitForDone(CLongWaitMs));
        // Queued after the pool is idle; the destructor must not process it.
        TMainThread::Queue([&] { ran = true; });
    }
    EXPECT_FALSE(ran);
    RunPendingCalls();
    EXPECT_TRUE(ran);
}

TEST(CallbackGateTest, OperationsCalledFromItsCallbacksRunOnceTheOutermostHasReturned)
{
    // Held by pointer so the test can free the gate partway through.
    auto gate = std::make_unique<TQzCallbackGate>();
    QStringList steps;
    EXPECT_FALSE(gate->IsInCallback());
    // Outside any callback, Run runs its call at once.
    gate->Run([&] { steps << "outside: at once"; });

    gate->RunCallback([&] {
        EXPECT_TRUE(gate->IsInCallback());
        // Another thread is not inside the callback.
        std::thread([&] { EXPECT_FALSE(gate->IsInCallback()); }).join();
        // Inside a callback, Run defers the call.
        gate->Run([&] { steps << "first"; });
        // The nested callback's Run is also deferred, and it runs after "first", once the
        // outermost callback has returned.
        gate->RunCallback([&] { gate->Run([&] { steps << "from the nested one"; }); });
        // Pending calls run inside the callback do not run what it deferred.
        RunPendingCalls();
        steps << "callback returns";
    });
    EXPECT_FALSE(gate->IsInCallback());
    // Both deferred calls have run, in the order made, after "callback returns".
    RunPendingCalls();
    EXPECT_EQ(
        steps,
        QStringList({"outside: at once", "callback returns", "first", "from the nested one"}));

    // What is still deferred when the gate goes is dropped.
    gate->RunCallback([&] { gate->Run([&] { steps << "dropped"; }); });
    // The gate is freed while holding a deferred call; the pending calls run afterwards never
    // reach it.
    gate.reset();
    RunPendingCalls();
    EXPECT_EQ(steps.size(), 4);
}
