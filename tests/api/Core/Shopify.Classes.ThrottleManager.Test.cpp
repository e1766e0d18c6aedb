#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"
#include "TestWorker.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int ThrottleWaitMs = 20000;

// What TMessageThrottleChanged announced: the points, whether the manager
// called them usable at that moment, and the thread that sent the message.
struct TAnnouncement
{
    int Points;
    bool Available;
    QThread* Thread;
};

class TAnnouncementRecorder
{
public:
    explicit TAnnouncementRecorder(const IThrottleManager& AManager)
    {
        FSubscription
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageThrottleChanged>(
                [this, &AManager](const TMessageThrottleChanged& AMessage) {
                    const std::lock_guard lock(FLock);
                    FEntries.push_back(
                        {AMessage.Value(), AManager.IsAvailable(), QThread::currentThread()});
                });
    }
    ~TAnnouncementRecorder()
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageThrottleChanged>(FSubscription);
    }

    std::vector<TAnnouncement> Take()
    {
        const std::lock_guard lock(FLock);
        return std::exchange(FEntries, {});
    }

    std::vector<int> TakePoints()
    {
        std::vector<int> points;
        for (const TAnnouncement& entry : Take())
            points.push_back(entry.Points);
        return points;
    }

private:
    std::mutex FLock;
    std::vector<TAnnouncement> FEntries;
    TMessageManager::TSubscriptionID FSubscription = 0;
};

void Report(int APoints)
{
    TMessageManager::DefaultManager().SendMessage(TMessageThrottleSetNewValue(APoints));
}

bool WaitForPoints(const IThrottleManager& AManager, int APoints)
{
    return TMainThread::WaitFor([&] { return AManager.GetAvailPoints() == APoints; },
                                ThrottleWaitMs);
}

// Lets a few ticks pass, running main-thread calls meanwhile.
void Idle(std::chrono::milliseconds ADuration)
{
    TMainThread::WaitFor([] { return false; }, static_cast<int>(ADuration.count()));
}

} // namespace

TEST(ThrottleManagerTest, ReportsSetThePointsAndAnnounceOnlyChanges)
{
    // A tick of an hour: no refill step happens during the test, and the
    // manager still stops its sleeping loop at once when it goes.
    TThrottleManager manager(1h);
    TAnnouncementRecorder recorder(manager);
    EXPECT_EQ(manager.GetAvailPoints(), 1000);
    EXPECT_TRUE(manager.IsAvailable());

    const struct
    {
        int Report;
        bool Available;
        std::vector<int> Announced;
    } cases[] = {
        {1000, true, {}}, {250, true, {250}}, {249, false, {249}},
        {249, false, {}}, {0, false, {0}},    {980, true, {980}},
    };
    for (const auto& c : cases) {
        Report(c.Report);
        EXPECT_EQ(manager.GetAvailPoints(), c.Report);
        EXPECT_EQ(manager.IsAvailable(), c.Available) << c.Report;
        EXPECT_EQ(recorder.TakePoints(), c.Announced) << c.Report;
    }
}

TEST(ThrottleManagerTest, RefillStopsAtTheMaximum)
{
    TThrottleManager manager(20ms);
    TAnnouncementRecorder recorder(manager);

    // At the maximum already: the loop ends at its first tick, silently.
    Report(1000);
    Idle(200ms);
    EXPECT_EQ(manager.GetAvailPoints(), 1000);
    EXPECT_TRUE(recorder.TakePoints().empty());

    // One step is capped at the maximum and announced once.
    Report(980);
    ASSERT_TRUE(WaitForPoints(manager, 1000));
    Idle(200ms);
    EXPECT_EQ(manager.GetAvailPoints(), 1000);
    EXPECT_EQ(recorder.TakePoints(), (std::vector<int> {980, 1000}));
}

TEST(ThrottleManagerTest, AnEmptyBudgetIsUnusableForFiveSteps)
{
    TThrottleManager manager(20ms);
    TAnnouncementRecorder recorder(manager);

    Report(0);
    EXPECT_FALSE(manager.IsAvailable());
    ASSERT_TRUE(WaitForPoints(manager, 1000));

    const std::vector<TAnnouncement> announced = recorder.Take();
    ASSERT_EQ(announced.size(), 21u);
    for (size_t step = 0; step < announced.size(); ++step) {
        EXPECT_EQ(announced[step].Points, static_cast<int>(step) * 50);
        EXPECT_EQ(announced[step].Available, step >= 5) << "after step " << step;
    }
}

TEST(ThrottleManagerTest, ConcurrentReportsLeaveOneRefillLoop)
{
    TThrottleManager manager(50ms);
    TAnnouncementRecorder recorder(manager);

    {
        std::vector<std::unique_ptr<TWorker>> reporters;
        for (int thread = 0; thread < 4; ++thread)
            reporters.push_back(std::make_unique<TWorker>([] {
                for (int report = 0; report < 50; ++report)
                    Report(report % 2 == 0 ? 0 : 100);
            }));
        // The main thread reports too, while the others hold the manager.
        for (int report = 0; report < 20; ++report)
            Report(100);
        for (const auto& reporter : reporters)
            ASSERT_TRUE(reporter->Join());
    }

    // One more report stops the loop that is left; a loop that had escaped
    // would go on counting beside the new one.
    recorder.Take();
    Report(0);
    ASSERT_TRUE(WaitForPoints(manager, 1000));
    Idle(300ms);
    std::vector<int> steps;
    std::set<QThread*> senders;
    for (const TAnnouncement& entry : recorder.Take()) {
        if (entry.Thread == QThread::currentThread())
            continue; // the report's own announcement
        steps.push_back(entry.Points);
        senders.insert(entry.Thread);
    }
    std::vector<int> expected;
    for (int points = 50; points <= 1000; points += 50)
        expected.push_back(points);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(senders.size(), 1u);
}

TEST(ThrottleManagerTest, AManagerFreedWhileTheMainThreadWaitsToReportIsLeftAlone)
{
    // A worker's report holds the manager while a subscriber of its
    // announcement keeps it waiting; the main thread's report waits for it,
    // running pending calls, and one of them frees the manager.
    auto manager = std::make_unique<TThrottleManager>(20ms);
    std::atomic<bool> workerWaits {false};
    std::atomic<bool> release {false};
    std::atomic<int> announced {0};
    const auto id = TMessageManager::DefaultManager().SubscribeToMessage<TMessageThrottleChanged>(
        [&](const TMessageThrottleChanged&) {
            ++announced;
            if (TMainThread::IsMainThread() || release)
                return;
            workerWaits = true;
            TMainThread::WakeWaiters();
            while (!release)
                QThread::msleep(1);
        });
    const auto unsubscribe = qScopeGuard(
        [id] { TMessageManager::DefaultManager().Unsubscribe<TMessageThrottleChanged>(id); });
    TWorker worker([] { Report(100); });
    ASSERT_TRUE(TMainThread::WaitFor([&] { return workerWaits.load(); }, ThrottleWaitMs));

    TMainThread::Queue([&] {
        release = true;
        manager.reset();
    });
    Report(200);
    EXPECT_EQ(manager, nullptr);
    EXPECT_TRUE(worker.Join());

    // The report that outlived its manager set nothing and left no loop behind.
    const int afterwards = announced.load();
    Idle(200ms);
    EXPECT_EQ(announced.load(), afterwards);
}
