#include "FakeStore.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.Services.h"
#include "Qz.Variants.h"
#include "Shopify.Tasks.Http.h"
#include "Shopify.Tasks.h"
#include "TestHttpListener.h"
#include "TestLogRecorder.h"
#include "TestModels.h"
#include "TestWatchdog.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int WaitMs = 30000;
// A download the fake store holds far longer than any test runs.
constexpr int StalledMs = 120000;
// What "promptly" allows on a loaded machine; a stop takes about a second.
constexpr qint64 PromptMs = 10000;

// The log facade keeps the first service it finds: one recorder for the binary.
using TLogRecorder = TTestLogRecorder;

// A download that counts its destruction.
class TCountedDownload : public TTaskHttpDownload
{
public:
    explicit TCountedDownload(std::atomic<int>& AFreed)
        : FFreed(AFreed)
    {
    }
    ~TCountedDownload() override { ++FFreed; }

private:
    std::atomic<int>& FFreed;
};

// A task whose work is a function.
class TFunctionTask : public TTaskBase
{
public:
    explicit TFunctionTask(std::function<bool()> AWork = [] { return true; })
        : FWork(std::move(AWork))
    {
    }
    bool Execute() override { return FWork(); }

private:
    std::function<bool()> FWork;
};

// A handler's call as the test saw it.
struct THandled
{
    QString Handler; // "complete" or "error"
    QString Id;
    QString Url;
    QString FileName;
    QByteArray Body;
    bool OnMainThread = false;
};

class TaskManagerTest : public FakeStoreTest
{
protected:
    // A download of the fake store's file at APath whose handlers record
    // their calls (and raise when AThrowing is set).
    std::unique_ptr<TTaskBase> Download(const QString& APath, bool AThrowing = false)
    {
        return DownloadOf(APath, store().cdnUrl(APath), AThrowing);
    }
    // The same of any URL.
    std::unique_ptr<TTaskBase> DownloadOf(const QString& APath, const QString& AUrl,
                                          bool AThrowing = false)
    {
        auto task = std::make_unique<TCountedDownload>(FFreed);
        task->SetArgs("id", APath)
            .SetArgs("url", AUrl)
            .SetArgs("filename", APath.section('/', -1))
            .SetArgs("on_complete", Handler("complete", AThrowing))
            .SetArgs("on_error", Handler("error", AThrowing));
        return task;
    }

    QVariant Handler(const QString& AName, bool AThrowing)
    {
        return QVariant::fromValue(TTaskNotifyEvent([this, AName, AThrowing](TTaskBase& ASender) {
            auto& task = dynamic_cast<TTaskHttpDownload&>(ASender);
            auto* buffer = qobject_cast<QBuffer*>(&task.GetStream());
            FHandled.push_back({AName, task.GetArgID(), task.GetUrl(), task.GetFileName(),
                                buffer ? buffer->data() : QByteArray(),
                                TMainThread::IsMainThread()});
            if (AThrowing)
                throw Exception("handler failed for " + task.GetArgID());
        }));
    }

    const THandled* Handled(const QString& AId) const
    {
        const auto found
            = std::find_if(FHandled.cbegin(), FHandled.cend(),
                           [&AId](const THandled& AEntry) { return AEntry.Id == AId; });
        return found == FHandled.cend() ? nullptr : &*found;
    }

    bool WaitForHandled(const QString& AId)
    {
        return TMainThread::WaitFor([&] { return Handled(AId) != nullptr; }, WaitMs);
    }

    bool WaitForFreed(int ACount)
    {
        return TMainThread::WaitFor([&] { return FFreed.load() >= ACount; }, WaitMs);
    }

    // Waits until the fake store has received a request for each path.
    bool WaitForHits(const QStringList& APaths)
    {
        return TMainThread::WaitFor(
            [&] {
                const QJsonValue hits = store().control("GET", "files")["hits"];
                return std::all_of(APaths.cbegin(), APaths.cend(), [&hits](const QString& APath) {
                    return hits[APath].toInt() > 0;
                });
            },
            WaitMs);
    }

    // Runs main-thread calls for a while.
    static void Idle(int AMs)
    {
        TMainThread::WaitFor([] { return false; }, AMs);
    }

    static QStringList Paths(const QString& APrefix, int ACount)
    {
        QStringList paths;
        for (int i = 1; i <= ACount; ++i)
            paths << QStringLiteral("%1/%2.png").arg(APrefix).arg(i);
        return paths;
    }

    std::vector<THandled> FHandled;
    std::atomic<int> FFreed {0};
    // The active store: a download may reach its host's addresses.
    TestStoreConnection FStore;
};

} // namespace

TEST_F(TaskManagerTest, DownloadsEndInTheHandlerOfTheirOutcome)
{
    store().setFile("shop/missing.png", 404);
    TTaskManager manager;
    manager.AddTask(Download("shop/p1001-1.png"));
    manager.AddTask(Download("shop/missing.png"));
    // A transfer that cannot even begin raises in Execute.
    auto refused = std::make_unique<TCountedDownload>(FFreed);
    refused->SetArgs("id", "refused")
        .SetArgs("url", "ftp://127.0.0.1/file.png")
        .SetArgs("on_complete", Handler("complete", false))
        .SetArgs("on_error", Handler("error", false));
    manager.AddTask(std::move(refused));

    ASSERT_TRUE(WaitForFreed(3));
    ASSERT_EQ(FHandled.size(), 3u);

    const THandled* found = Handled("shop/p1001-1.png");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Handler, "complete");
    EXPECT_EQ(found->Url, store().cdnUrl("shop/p1001-1.png"));
    EXPECT_EQ(found->FileName, "p1001-1.png");
    EXPECT_TRUE(found->OnMainThread);
    const TestHttpReply direct = testHttpRequest("GET", store().cdnUrl("shop/p1001-1.png"));
    ASSERT_EQ(direct.status, 200);
    EXPECT_EQ(found->Body, direct.body);

    for (const QString& id : QStringList {"shop/missing.png", "refused"}) {
        const THandled* failed = Handled(id);
        ASSERT_NE(failed, nullptr) << qPrintable(id);
        EXPECT_EQ(failed->Handler, "error") << qPrintable(id);
        EXPECT_TRUE(failed->OnMainThread) << qPrintable(id);
    }
}

TEST_F(TaskManagerTest, DownloadsReachPublicAddressesAndTheStoresOwnOnly)
{
    // Files are served on 127.0.0.1: the fake store's own address, unless
    // the store is put at 127.0.0.2 (its admin host "127" "." "0.0.2:<port>").
    TestHttpListener otherHost("127.0.0.2");
    TestHttpListener redirecting;
    const QString port = QString::number(store().port());
    const struct
    {
        const char* Name;
        bool StoreAtOtherHost;
        QString Url;
        // Where the listener on 127.0.0.1 sends what it gets; none when empty.
        QString Location;
        const char* Handler;
        int FileHits;
        int ListenerHits;
    } cases[] = {
        {"the store's own address", false, store().cdnUrl("own/1.png"), {}, "complete", 1, 0},
        {"an address other than the store's", true, store().cdnUrl("own/1.png"), {}, "error", 0, 0},
        {"a name for such an address",
         true,
         "http://localhost:" + port + "/cdn/own/1.png",
         {},
         "error",
         0,
         0},
        {"a redirect to the store's address", false, redirecting.url("/moved.png"),
         store().cdnUrl("own/1.png"), "complete", 1, 1},
        {"a redirect to another address", true, otherHost.url("/moved.png"), {}, "error", 0, 0},
        // The first request and three redirects.
        {"one redirect more than three", false, redirecting.url("/loop.png"),
         redirecting.url("/loop.png"), "error", 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        const QString storeName = c.StoreAtOtherHost ? "127" : store().storeName();
        FStore.Connection().SetStoreDomain(c.StoreAtOtherHost ? "0.0.2:" + port : store().domain());
        FStore.Connection().SetCredentials(
            TShopifyCredentials::Create(storeName, QStringLiteral("api-key"), store().token()));
        // The store's host sends what it gets on to the fake store.
        otherHost.setStatus(302);
        otherHost.setLocation(store().cdnUrl("own/1.png"));
        redirecting.setStatus(c.Location.isEmpty() ? 404 : 302);
        redirecting.setLocation(c.Location);
        const int otherHostHits = otherHost.count();
        const int listenerHits = redirecting.count();
        FHandled.clear();

        TTaskManager manager;
        manager.AddTask(DownloadOf(c.Name, c.Url));
        ASSERT_TRUE(WaitForHandled(c.Name));

        EXPECT_EQ(Handled(c.Name)->Handler, c.Handler);
        EXPECT_EQ(store().fileHits("own/1.png"), c.FileHits);
        EXPECT_EQ(redirecting.count() - listenerHits, c.ListenerHits);
        EXPECT_EQ(otherHost.count() - otherHostHits, c.Url.startsWith(otherHost.url({})) ? 1 : 0);
    }
}

TEST_F(TaskManagerTest, TheStoresHostIsLookedUpBeforeAnyRequestAsTheClientStops)
{
    // A name the resolver would be asked about: a client already stopped asks nothing.
    FStore.Connection().SetStoreDomain(QStringLiteral("shops.example"));
    THTTPClient client;
    client.SetAbortCallback([] { return true; });
    try {
        TTaskHttpDownload::PrepareClient(client);
        ADD_FAILURE() << "the store's host was not looked up";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.IsAborted()) << e.what();
    }
}

TEST_F(TaskManagerTest, AtMostSixRunAndOneStartsPerPass)
{
    // Long enough that the six have all started before the first ends, also
    // when a busy machine stretches the passes that start them.
    const QStringList slow = Paths("slow", 6);
    for (const QString& path : slow)
        store().setFile(path, 200, 15000);
    TTaskManager manager;
    for (const QString& path : slow + Paths("fast", 2))
        manager.AddTask(Download(path));

    ASSERT_TRUE(WaitForHits(slow));
    // All six slots hold a download the store keeps waiting: the next task
    // waits for a slot.
    Idle(500);
    EXPECT_EQ(store().fileHits("fast/1.png"), 0);

    ASSERT_TRUE(WaitForFreed(8));
    EXPECT_EQ(FHandled.size(), 8u);
    for (const THandled& handled : FHandled)
        EXPECT_EQ(handled.Handler, "complete") << qPrintable(handled.Id);
    EXPECT_EQ(store().maxFilesInFlight(), 6);

    // The six first requests came one pass (100 ms) after another.
    std::vector<QDateTime> starts;
    for (const QJsonObject& entry : store().requestLog())
        if (entry["path"].toString().startsWith("/cdn/slow/"))
            starts.push_back(
                QDateTime::fromString(entry["receivedAt"].toString(), Qt::ISODateWithMs));
    ASSERT_EQ(starts.size(), 6u);
    std::sort(starts.begin(), starts.end());
    EXPECT_GE(starts.front().msecsTo(starts.back()), 300);
}

TEST_F(TaskManagerTest, ImmediateTaskTakesTheNextFreeSlotBeforeWaitingLowTasks)
{
    const QStringList blockers = Paths("block", 6);
    store().holdFile(blockers.first(), "first-blocker");
    for (const QString& path : blockers.mid(1))
        store().setFile(path, 200, StalledMs);
    TTaskManager manager;
    for (const QString& path : blockers)
        manager.AddTask(Download(path));
    ASSERT_TRUE(WaitForHits(blockers));

    // All four wait before a slot frees.
    manager.AddTaskLow(Download("low/1.png"));
    manager.AddTask(Download("normal/1.png"));
    manager.AddTaskHigh(Download("high/1.png"));
    manager.AddTaskImmediate(Download("now/1.png"));
    ASSERT_EQ(store().release("first-blocker"), 1);

    // The first blocker's slot goes to the most urgent task; the slot of that
    // one, freed once its handler has run, to the next.
    ASSERT_TRUE(WaitForHandled("now/1.png"));
    EXPECT_EQ(store().fileHits("high/1.png"), 0);
    ASSERT_TRUE(WaitForHandled("high/1.png"));
    EXPECT_EQ(store().fileHits("normal/1.png"), 0);
    ASSERT_TRUE(WaitForHandled("normal/1.png"));
    ASSERT_TRUE(WaitForHandled("low/1.png"));
    std::vector<QString> order;
    for (const THandled& handled : FHandled)
        order.push_back(handled.Id);
    EXPECT_EQ(order,
              (std::vector<QString> {"block/1.png", "now/1.png", "high/1.png", "normal/1.png",
                                     "low/1.png"}));
}

TEST_F(TaskManagerTest, RaisingHandlerIsLoggedAndItsTaskStillFreesItsSlot)
{
    const auto log = TLogRecorder::Shared();
    log->Take();
    TTaskManager manager;
    const QStringList raising = Paths("raising", 6);
    for (const QString& path : raising)
        manager.AddTask(Download(path, true));
    // Starts only once one of the six has been handed back.
    manager.AddTask(Download("after/1.png"));

    ASSERT_TRUE(WaitForHandled("after/1.png"));
    ASSERT_TRUE(WaitForFreed(7));
    int logged = 0;
    for (const auto& [level, message] : log->Take()) {
        if (message.contains("handler failed for raising/")) {
            EXPECT_EQ(level, 5);
            EXPECT_TRUE(message.startsWith("Exception Exception message: ")) << qPrintable(message);
            ++logged;
        }
    }
    EXPECT_EQ(logged, 6);
}

TEST_F(TaskManagerTest, ClearStopsStalledDownloadsPromptlyWithoutHandlers)
{
    const QStringList stalled = Paths("stalled", 6);
    for (const QString& path : stalled)
        store().setFile(path, 200, StalledMs);
    TTaskManager manager;
    for (const QString& path : stalled)
        manager.AddTask(Download(path));
    manager.AddTaskLow(Download("waiting/1.png"));
    ASSERT_TRUE(WaitForHits(stalled));

    QElapsedTimer elapsed;
    elapsed.start();
    manager.Clear();
    EXPECT_LT(elapsed.elapsed(), PromptMs);
    EXPECT_EQ(FFreed.load(), 7);

    Idle(300);
    EXPECT_TRUE(FHandled.empty());
    EXPECT_EQ(store().fileHits("waiting/1.png"), 0);

    // Nothing runs: returns without waiting for anything.
    elapsed.restart();
    manager.Clear();
    EXPECT_LT(elapsed.elapsed(), PromptMs);

    // The manager goes on with tasks added afterwards.
    manager.AddTask(Download("later/1.png"));
    ASSERT_TRUE(WaitForHandled("later/1.png"));
    EXPECT_EQ(Handled("later/1.png")->Handler, "complete");
}

TEST_F(TaskManagerTest, ClearFromAHandlerTakesEffectOnceTheHandlerHasReturned)
{
    // The handler's task waits for the handler, and Clear waits for every
    // running task: called right there, it would wait for itself.
    const TTestWatchdog watchdog("Clear from a task's handler",
                                 std::chrono::milliseconds(4 * WaitMs));
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "completion handler" : "error handler");
        store().reset();
        const QString stalled = QStringLiteral("stalled/%1.png").arg(succeeds);
        const QString later = QStringLiteral("later/%1.png").arg(succeeds);
        store().setFile(stalled, 200, StalledMs);
        TTaskManager manager;
        manager.AddTask(Download(stalled));
        ASSERT_TRUE(WaitForHits({stalled}));

        // The handler clears, then adds a task, which the Clear must leave alone.
        QStringList steps;
        auto clearing = std::make_unique<TFunctionTask>([succeeds] { return succeeds; });
        const QVariant handler = QVariant::fromValue(TTaskNotifyEvent([&](TTaskBase&) {
            manager.Clear();
            manager.AddTask(Download(later));
            steps << "handler returns";
        }));
        clearing->SetArgs("on_complete", handler).SetArgs("on_error", handler);
        const int freedBefore = FFreed.load();
        manager.AddTask(std::move(clearing));

        ASSERT_TRUE(WaitForHandled(later));
        EXPECT_EQ(steps, QStringList({"handler returns"}));
        EXPECT_EQ(Handled(later)->Handler, "complete");
        // The stalled download was stopped and freed without its handlers.
        EXPECT_EQ(Handled(stalled), nullptr);
        EXPECT_TRUE(WaitForFreed(freedBefore + 2));
    }
}

TEST_F(TaskManagerTest, DestroyingTheManagerStopsAStalledDownloadPromptly)
{
    store().setFile("stalled/1.png", 200, StalledMs);
    auto manager = std::make_shared<TTaskManager>();
    manager->AddTask(Download("stalled/1.png"));
    ASSERT_TRUE(WaitForHits({"stalled/1.png"}));

    QElapsedTimer elapsed;
    elapsed.start();
    manager.reset();
    EXPECT_LT(elapsed.elapsed(), PromptMs);
    EXPECT_EQ(FFreed.load(), 1);
    Idle(300);
    EXPECT_TRUE(FHandled.empty());
}

TEST_F(TaskManagerTest, ExecuteResultChoosesTheHandler)
{
    TTaskManager manager;
    std::vector<QString> calls;
    const auto record = [&calls](const QString& AName) {
        return QVariant::fromValue(TTaskNotifyEvent([&calls, AName](TTaskBase& ASender) {
            calls.push_back(ASender.GetArgID() + ":" + AName);
        }));
    };
    const struct
    {
        const char* Id;
        std::function<bool()> Work;
    } cases[] = {
        {"true",
         [] {
             return true;
         }},
        {"false",
         [] {
             return false;
         }},
        {"raises",
         []() -> bool {
             throw Exception("work failed");
         }},
    };
    for (const auto& c : cases) {
        auto task = std::make_unique<TFunctionTask>(c.Work);
        task->SetArgs("id", c.Id)
            .SetArgs("on_complete", record("complete"))
            .SetArgs("on_error", record("error"));
        manager.AddTaskHigh(std::move(task));
    }
    ASSERT_TRUE(TMainThread::WaitFor([&calls] { return calls.size() == 3; }, WaitMs));
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<QString> {"false:error", "raises:error", "true:complete"}));
}

TEST(TaskArgumentsTest, NamedArgumentsFollowTheirTypes)
{
    const TTaskNotifyEvent handler = [](TTaskBase&) {
    };
    const struct
    {
        const char* Name;
        QVariant Value;
        QString Id;
        int RetryCount;
        QString Url;
        QString FileName;
        bool Raises;
    } cases[] = {
        {"id", QString("gid://shopify/Product/1"), "gid://shopify/Product/1", 0, {}, {}, false},
        {"id", 42, "42", 0, {}, {}, false},
        {"id", QVariant(), "", 0, {}, {}, false},
        {"id", VarNull(), "", 0, {}, {}, true},
        {"id", QVariant::fromValue(handler), "", 0, {}, {}, true},
        {"Id", QString("ignored"), "", 0, {}, {}, false},
        {"retry_count", 3, "", 3, {}, {}, false},
        {"retry_count", QString("7"), "", 7, {}, {}, false},
        {"retry_count", QString("seven"), "", 0, {}, {}, true},
        {"url",
         QString("https://cdn.example/a.png"),
         "",
         0,
         "https://cdn.example/a.png",
         {},
         false},
        {"filename", QString("a.png"), "", 0, {}, "a.png", false},
        {"filename", VarNull(), "", 0, {}, {}, true},
        {"on_complete", QString("not a handler"), "", 0, {}, {}, false},
        {"unknown", 1, "", 0, {}, {}, false},
    };
    for (const auto& c : cases) {
        TTaskHttpDownload task;
        if (c.Raises) {
            EXPECT_THROW(task.SetArgs(c.Name, c.Value), EConvertError) << c.Name;
            continue;
        }
        EXPECT_EQ(&task.SetArgs(c.Name, c.Value), &task) << c.Name;
        EXPECT_EQ(task.GetArgID(), c.Id) << c.Name;
        EXPECT_EQ(task.GetRetryCount(), c.RetryCount) << c.Name;
        EXPECT_EQ(task.GetUrl(), c.Url) << c.Name;
        EXPECT_EQ(task.GetFileName(), c.FileName) << c.Name;
        EXPECT_EQ(task.GetStatus(), TQzTaskStatus::Wait) << c.Name;
        EXPECT_EQ(task.GetTaskName(), "TTaskHttpDownload") << c.Name;
    }

    // The download's own names mean nothing to other tasks.
    TFunctionTask plain;
    EXPECT_NO_THROW(plain.SetArgs("url", VarNull()));
    EXPECT_FALSE(plain.Cancel());
}
