/*
 * Tests the bounded blocking queue under its timeouts, under shut-down and across threads. Each
 * queue gets a depth and, in some tests, push and pop timeouts in milliseconds: the first test's
 * pop gives up after about its third argument, 300 ms, and the second test's push gives up after
 * its 100 ms. HPushItem and HPopItem wait while the queue is full or empty, ForcePushItem ignores
 * the depth, and DoShutDown releases every waiter. Failures arrive as EAssertionFailed, whose
 * message AssertionText captures for comparison. Workers run through TWorker, and the main thread
 * waits through TMainThread helpers.
 */
#include "Qz.Generics.h"
#include "Qz.Threading.h"
#include "TestWorker.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Upper bound for waiting until a worker reaches a point; large, so that a slow machine does not
// fail the test.
constexpr int CQueueWaitMs = 30000;
// A wait that should end promptly must finish within this. It is far above the timeouts actually
// used, so the check catches only a hang-like delay.
constexpr qint64 CQueuePromptMs = 5000;

// Runs AProc and returns the message of any EAssertionFailed it throws, or "no assertion" if it
// returns normally; other exceptions pass through to the caller.
QString AssertionText(const std::function<void()>& AProc)
{
    try {
        AProc();
    } catch (const EAssertionFailed& E) {
        return E.Message();
    }
    return QStringLiteral("no assertion");
}

} // namespace

TEST(ThreadedQueueTest, PopGivesFalseAfterItsTimeoutOnAnEmptyQueue)
{
    // The notification centre's queue, popped on the main thread and on a worker.
    TQzThreadedQueue<QString> queue(500, 3000, 300);
    // Each pass times one pop on the empty queue, first on the calling thread and then on a
    // worker.
    for (const bool onMainThread : {true, false}) {
        SCOPED_TRACE(onMainThread ? "main thread" : "worker");
        bool popped = true;
        qint64 elapsed = 0;
        const auto pop = [&] {
            QElapsedTimer timer;
            timer.start();
            QString item;
            popped = queue.HPopItem(item);
            elapsed = timer.elapsed();
        };
        if (onMainThread)
            pop();
        else
            TWorker(pop).Join();
        EXPECT_FALSE(popped);
        // 290 rather than 300 leaves a little room for timer granularity below the pop timeout.
        EXPECT_GE(elapsed, 290);
        EXPECT_LT(elapsed, CQueuePromptMs);
    }

    // After the timed-out pops, the queue still accepts and returns items.
    queue.HPushItem(QStringLiteral("hit"));
    QString item;
    EXPECT_TRUE(queue.HPopItem(item));
    EXPECT_EQ(item, QStringLiteral("hit"));
}

TEST(ThreadedQueueTest, FullQueueRefusesAPushAfterItsTimeoutAndTheItemStaysWithTheCaller)
{
    // Depth 2 with 100 ms limits, holding move-only items, so it is possible to see who owns a
    // refused item.
    TQzThreadedQueue<std::unique_ptr<int>> queue(2, 100, 100);
    queue.HPushItem(std::make_unique<int>(1));
    queue.HPushItem(std::make_unique<int>(2));

    auto third = std::make_unique<int>(3);
    // The third push waits 100 ms for a slot, then fails with an assertion. The pointer passed
    // with std::move must still own its int afterwards, so a refused push does not consume the
    // item.
    EXPECT_EQ(AssertionText([&] { queue.HPushItem(std::move(third)); }),
              QStringLiteral("Assertion failure"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(*third, 3);
    EXPECT_EQ(queue.QueueSize(), 2);

    std::unique_ptr<int> item;
    ASSERT_TRUE(queue.HPopItem(item));
    EXPECT_EQ(*item, 1);
    // Once the pop frees a slot, the same push succeeds and takes ownership, leaving third null.
    queue.HPushItem(std::move(third));
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(queue.QueueSize(), 2);

    // A forced push takes the item past the depth at once, until shut down.
    EXPECT_EQ(queue.ForcePushItem(std::make_unique<int>(4)), TWaitResult::wrSignaled);
    EXPECT_EQ(queue.QueueSize(), 3);
    queue.DoShutDown();
    auto late = std::make_unique<int>(5);
    // After shut-down, even a forced push is refused with wrAbandoned, and the item stays with the
    // caller.
    EXPECT_EQ(queue.ForcePushItem(std::move(late)), TWaitResult::wrAbandoned);
    EXPECT_NE(late, nullptr);
    // Shut-down does not drop queued items: they still pop in FIFO order 2, 3, 4.
    for (const int expected : {2, 3, 4}) {
        ASSERT_TRUE(queue.HPopItem(item));
        EXPECT_EQ(*item, expected);
    }
}

TEST(ThreadedQueueTest, ShutDownReleasesWaitersHandsOutWhatIsLeftAndRefusesPushes)
{
    // With only a depth given, pops and pushes wait with no time limit, so only shut-down can
    // release them.
    TQzThreadedQueue<QString> queue(1); // no time limits
    std::atomic<bool> popping {false};
    QString popError;
    TWorker popper([&] {
        popping = true;
        QString item;
        popError = AssertionText([&] { queue.HPopItem(item); });
    });
    // Waits until the worker has at least started; the sleep below then gives it time to block
    // inside HPopItem.
    ASSERT_TRUE(TMainThread::WaitFor([&] { return popping.load(); }, CQueueWaitMs));
    QThread::msleep(50); // let it settle into its wait

    QElapsedTimer timer;
    timer.start();
    // Shut-down must wake the blocked pop promptly, and that pop then fails with the abandoned
    // message rather than returning false.
    queue.DoShutDown();
    ASSERT_TRUE(popper.Join());
    EXPECT_LT(timer.elapsed(), CQueuePromptMs);
    EXPECT_EQ(popError, QStringLiteral("PopItem = TWaitResult.wrAbandoned"));
    // ShutDown reports the flag that DoShutDown set.
    EXPECT_TRUE(queue.ShutDown());
    EXPECT_EQ(AssertionText([&] { queue.HPushItem(QStringLiteral("late")); }),
              QStringLiteral("Assertion failure"));

    // A pusher blocked on a full queue is released too; items pushed before the
    // shut-down are still handed out.
    TQzThreadedQueue<QString> full(1);
    // Fills the depth of 1, so the worker's push below has to wait.
    full.HPushItem(QStringLiteral("kept"));
    QString pushError;
    TWorker pusher(
        [&] { pushError = AssertionText([&] { full.HPushItem(QStringLiteral("waits")); }); });
    QThread::msleep(50);
    full.DoShutDown();
    ASSERT_TRUE(pusher.Join());
    EXPECT_EQ(pushError, QStringLiteral("Assertion failure"));
    QString item;
    // After shut-down the kept item still pops; only once the queue is empty does a pop fail with
    // the abandoned message.
    EXPECT_TRUE(full.HPopItem(item));
    EXPECT_EQ(item, QStringLiteral("kept"));
    EXPECT_EQ(AssertionText([&] { full.HPopItem(item); }),
              QStringLiteral("PopItem = TWaitResult.wrAbandoned"));
}

TEST(ThreadedQueueTest, ItemsPassBetweenThreadsOnceEachAndInOrder)
{
    constexpr int CProducers = 3;
    constexpr int CItems = 300;
    // Depth 8 makes producers block often; -1 gives pushes no limit, and the 100 ms pop limit lets
    // the consumer check regularly whether it should stop.
    TQzThreadedQueue<std::pair<int, int>> queue(8, -1, 100);
    std::atomic<int> producersLeft {CProducers};
    std::mutex mutex;
    std::map<int, std::vector<int>> received; // per producer, in the order taken

    std::vector<std::unique_ptr<TWorker>> threads;
    for (int p = 0; p < CProducers; ++p) {
        threads.push_back(std::make_unique<TWorker>([&, p] {
            for (int i = 0; i < CItems; ++i)
                queue.HPushItem({p, i});
            // Lowered only after this producer's last push has returned, so its items are already
            // in the queue when the count can reach 0.
            --producersLeft;
        }));
    }
    // One consumer, so that the order taken is the order pushed by each producer.
    threads.push_back(std::make_unique<TWorker>([&] {
        std::pair<int, int> item;
        for (;;) {
            // A false pop only means the 100 ms timeout passed. The consumer stops only when every
            // producer is done and the queue is empty, so no item can be left behind.
            if (queue.HPopItem(item)) {
                const std::lock_guard lock(mutex);
                received[item.first].push_back(item.second);
            } else if (producersLeft == 0 && queue.QueueSize() == 0) {
                return;
            }
        }
    }));
    for (auto& thread : threads)
        EXPECT_TRUE(thread->Join());

    // Each producer's items must arrive complete and in the order 0 to 299; the interleaving
    // between producers is not checked.
    for (int p = 0; p < CProducers; ++p) {
        std::vector<int> expected(CItems);
        for (int i = 0; i < CItems; ++i)
            expected[i] = i;
        EXPECT_EQ(received[p], expected) << "producer " << p;
    }
}

TEST(ThreadedQueueTest, MainThreadBlockedOnAFullQueueStillServesSynchronize)
{
    // The mutation queue's situation: the consumer reports to the main thread
    // before it takes the next item, while the main thread waits for a slot.
    TQzThreadedQueue<int> queue(1); // no time limits
    constexpr int CItems = 5;
    std::vector<int> reported;
    TWorker consumer([&] {
        for (int i = 0; i < CItems; ++i) {
            QThread::msleep(10);
            // The main thread runs this while it sits in HPushItem waiting for space. If the
            // blocked push did not serve the call, the consumer would never reach its pop, and
            // both threads would stall.
            TMainThread::Synchronize([&] { reported.push_back(i); });
            int item = 0;
            queue.HPopItem(item);
        }
    });
    // With depth 1, each push after the first waits until the consumer has reported and popped.
    for (int i = 0; i < CItems; ++i)
        queue.HPushItem(i);
    ASSERT_TRUE(consumer.Join());
    // reported is written only on the main thread through Synchronize and read after Join, so it
    // needs no lock.
    EXPECT_EQ(reported, (std::vector<int> {0, 1, 2, 3, 4}));
}
