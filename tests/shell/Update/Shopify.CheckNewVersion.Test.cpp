/*
 * Tests the new-version check against the fake store's update-check route. Each test scripts an
 * answer on the store, runs a TCheckNewVersion, and then looks at two things: what the store
 * logged, and each TMessageIsNewVersion the message manager delivered. SetUp points the update URL
 * at the store's port and subscribes a handler that records the count, thread and time of every
 * announcement. TearDown drops that subscription and resets the config, so neither carries into
 * the next test. Start checks through the fixture's Run, because it starts the clock the handler
 * reads.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Qz.Messaging.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Threading.h"
#include "Shopify.CheckNewVersion.h"
#include "Shopify.Config.h"
#include "Shopify.Environment.h"
#include "Shopify.Messaging.h"
#include "TestWatchdog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

// Longest wait before asking (7 s) with room for a loaded machine.
constexpr int CAnswerBoundMs = 15000;

// The update check against the fake store's update service; every
// TMessageIsNewVersion is counted, with the thread and time it came on.
class CheckNewVersionTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        RegisterAppEnvironment<TShopifyEnvironment>();
        // The URL ends in an empty product_code value, and the logged path later carries a product
        // code and more query items, so the check appends to this prefix.
        TShopifyConfig::SetUpdateUrl(
            QStringLiteral("http://127.0.0.1:%1/update-check?product_code=").arg(store().port()));
        // The handler may run on another thread than the test, so what it records goes into
        // atomics that the test's wait lambdas read.
        FSubscription = TMessageManager::DefaultManager().SubscribeToMessage<TMessageIsNewVersion>(
            [this](const TMessageIsNewVersion&) {
                FOnMainThread = TMainThread::IsMainThread();
                // Milliseconds since Run started FClock, so this measures how long the check
                // waited before announcing.
                FAfterMs = FClock.elapsed();
                ++FMessages;
            });
    }

    void TearDown() override
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageIsNewVersion>(FSubscription);
        TShopifyConfig::Reset();
    }

    // The JSON goes unchanged to the store's update control route; the tests use the keys version,
    // notes, status and delayMs.
    void ScriptAnswer(const QJsonObject& AAnswer) { store().control("POST", "update", AAnswer); }

    void Run(TCheckNewVersion& ACheck)
    {
        FClock.start();
        ACheck.Run();
    }

    // Stops the check; how long that took.
    qint64 Stop(TCheckNewVersion& ACheck)
    {
        const TTestWatchdog watchdog("StopTask", std::chrono::seconds(30));
        QElapsedTimer clock;
        clock.start();
        ACheck.StopTask();
        return clock.elapsed();
    }

    // The update checks the fake store answered.
    QList<QJsonObject> Checks()
    {
        QList<QJsonObject> checks;
        // Keeps only logged requests on the update-check path, so other traffic in the log is not
        // counted; entries carry method and path, and a status once answered.
        for (const QJsonObject& entry : store().requestLog())
            if (entry.value("path").toString().startsWith("/update-check?"))
                checks.append(entry);
        return checks;
    }

    TMessageManager::TSubscriptionID FSubscription = 0;
    QElapsedTimer FClock;
    // Written by the subscription handler and read by the test thread's wait lambdas.
    std::atomic<int> FMessages = 0;
    std::atomic<bool> FOnMainThread = false;
    std::atomic<qint64> FAfterMs = 0;
};

} // namespace

TEST_F(CheckNewVersionTest, NewerVersionIsAnnouncedOnTheMainThreadAfterTheWaitOncePerCheck)
{
    ScriptAnswer({{"version", "99.0.0.0"}, {"notes", "<p>Faster <b>grids</b></p>"}});
    TCheckNewVersion check;
    Run(check);
    // A second Run while the first check still waits; the single request and single message
    // asserted below show it starts no second check.
    check.Run();

    ASSERT_TRUE(TMainThread::WaitFor([this] { return FMessages > 0; }, CAnswerBoundMs));
    // The announcement comes no sooner than 5 s after Run, so the check waits before it asks.
    EXPECT_GE(FAfterMs, 5000);
    EXPECT_TRUE(FOnMainThread);
    EXPECT_EQ(check.NewVersion(), TVersion(99, 0, 0, 0));
    EXPECT_TRUE(check.IsNewVersion());
    EXPECT_EQ(check.ReleaseNotes(), "<p>Faster <b>grids</b></p>");

    Stop(check);
    // A Run after StopTask: by the time the log is read it has added neither a request nor a
    // message.
    check.Run();
    const QList<QJsonObject> checks = Checks();
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].value("method").toString(), "GET");
    const QUrlQuery query(QUrl(checks[0].value("path").toString()));
    EXPECT_EQ(query.queryItemValue("product_code"), "kw_shopify_mac");
    EXPECT_EQ(query.queryItemValue("action"), "check_new_version");
    // The query names the action and the running app's version besides the product code.
    EXPECT_EQ(query.queryItemValue("version"), TVersion::OfApp().ToString());
    EXPECT_EQ(FMessages, 1);
}

TEST_F(CheckNewVersionTest, NoNoticeForTheRunningVersionAnotherStatusOrNoUpdateServer)
{
    // How far a case's check gets before it is stopped; this decides what the test waits for
    // before stopping.
    enum TEnd
    {
        Read, // the answer's version is read
        Answered, // the answer leaves the fake store
        NotAsked,
    };
    const struct
    {
        const char* Name;
        QJsonObject Answer;
        TEnd End;
    } cases[] = {
        {"the running version", {{"version", TVersion::OfApp().ToString()}}, Read},
        {"304", {{"status", 304}, {"version", "99.0.0.0"}}, Answered},
        {"500", {{"status", 500}, {"version", "99.0.0.0"}}, Answered},
        {"no update server", {{"version", "99.0.0.0"}}, NotAsked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        ScriptAnswer(c.Answer);
        // An empty update URL stands for no update server: the check must send nothing.
        if (c.End == NotAsked)
            TShopifyConfig::SetUpdateUrl(QString());
        TCheckNewVersion check;
        Run(check);
        switch (c.End) {
        case Read:
            ASSERT_TRUE(TMainThread::WaitFor(
                [&] {
                    // The answer's version is the running one, so once the check holds it
                    // IsNewVersion must still be false.
                    return check.NewVersion() == TVersion(c.Answer.value("version").toString());
                },
                CAnswerBoundMs));
            break;
        case Answered:
            ASSERT_TRUE(TMainThread::WaitFor(
                [this] { return !Checks().isEmpty() && !Checks()[0].value("status").isNull(); },
                CAnswerBoundMs));
            // Room for the answer to arrive before the stop could abandon it.
            TMainThread::WaitFor([] { return false; }, 1000);
            break;
        case NotAsked:
            // Past the longest wait: a check that were to ask would have asked.
            TMainThread::WaitFor([] { return false; }, 8000);
            break;
        }
        Stop(check);
        // Every case but NotAsked sends exactly one request.
        EXPECT_EQ(Checks().size(), c.End == NotAsked ? 0 : 1);
        EXPECT_FALSE(check.IsNewVersion());
        EXPECT_EQ(FMessages, 0);
    }
}

TEST_F(CheckNewVersionTest, StopWhileWaitingEndsAtOnceWithoutAsking)
{
    ScriptAnswer({{"version", "99.0.0.0"}});
    TCheckNewVersion check;
    Run(check);
    TMainThread::WaitFor([] { return false; }, 2000);

    // Stopped 2 s into the wait, StopTask must return within 3 s with no request sent, so the wait
    // is cut short rather than run out.
    EXPECT_LT(Stop(check), 3000);
    EXPECT_TRUE(Checks().isEmpty());
    EXPECT_EQ(FMessages, 0);
    EXPECT_TRUE(check.NewVersion().IsEmpty());
}

TEST_F(CheckNewVersionTest, StopDuringTheRequestAbandonsIt)
{
    // delayMs holds the answer back for a minute, so the stop lands while the request is in
    // flight.
    ScriptAnswer({{"version", "99.0.0.0"}, {"delayMs", 60000}});
    TCheckNewVersion check;
    Run(check);
    ASSERT_TRUE(TMainThread::WaitFor([this] { return !Checks().isEmpty(); }, CAnswerBoundMs));

    // The transfer looks at its abort callback about once a second.
    EXPECT_LT(Stop(check), 5000);
    EXPECT_EQ(FMessages, 0);
    EXPECT_FALSE(check.IsNewVersion());
}
