#include "FakeStore.h"
#include "Qz.FMX.Platform.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Qz.Services.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.CacheManager.h"
#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"
#include "TestLogRecorder.h"
#include "TestWatchdog.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int WaitMs = 30000;
// How long a test watches for something that must not happen.
constexpr int QuietMs = 2500;
// What "promptly" allows on a loaded machine; a stop takes about a second.
constexpr qint64 PromptMs = 10000;

constexpr TLogLevel ExceptionLevel = 5;
// The wait after a first failed request; short, so that tests stay quick.
constexpr std::chrono::milliseconds RetryDelay {100};

QString StatusName(TQzTaskStatus AStatus)
{
    switch (AStatus) {
    case TQzTaskStatus::Execute:
        return QStringLiteral("Execute");
    case TQzTaskStatus::Wait:
        return QStringLiteral("Wait");
    case TQzTaskStatus::Complete:
        return QStringLiteral("Complete");
    case TQzTaskStatus::Error:
        return QStringLiteral("Error");
    case TQzTaskStatus::Canceled:
        return QStringLiteral("Canceled");
    }
    return QString();
}

// What the tasks did, one line per event, in order.
class TJournal
{
public:
    void Add(const QString& AEntry)
    {
        {
            const std::lock_guard lock(FLock);
            FEntries.append(AEntry);
        }
        TMainThread::WakeWaiters();
    }

    QStringList Entries() const
    {
        const std::lock_guard lock(FLock);
        return FEntries;
    }

    QStringList Take()
    {
        const std::lock_guard lock(FLock);
        return std::exchange(FEntries, {});
    }

    // Waits, running main-thread calls, until the entry has been written.
    bool WaitFor(const QString& AEntry) const
    {
        return TMainThread::WaitFor([&] { return Entries().contains(AEntry); }, WaitMs);
    }

private:
    mutable std::mutex FLock;
    QStringList FEntries;
};

// Pages through the store's generated products, 100 at a time, and writes
// "<label> page <first>-<last>" for each page (the products' numbers),
// "<label> complete" when DoComplete runs on the main thread and
// "<label> freed <status> <failed requests>" when it is freed. The setters
// are for before the task is added.
class TProductPagesTask : public TCacheTask
{
public:
    TProductPagesTask(TJournal& AJournal, QString ALabel, QString AName, TCacheTaskGroup AGroup)
        : FJournal(AJournal)
        , FLabel(std::move(ALabel))
        , FName(std::move(AName))
        , FGroup(AGroup)
    {
    }
    ~TProductPagesTask() override
    {
        FJournal.Add(QStringLiteral("%1 freed %2 %3")
                         .arg(FLabel, StatusName(GetStatus()))
                         .arg(GetRetryCount()));
    }

    QString GetName() const override { return FName; }
    TCacheTaskGroup GetGroup() const override { return FGroup; }

    // The page with this number (from 1) raises instead of being written.
    void RaiseOnPage(int APage) { FRaiseOnPage = APage; }
    // Each product is asked with this many variants, which raises the
    // page's cost: 2 + 100 * (3 + AVariants) points.
    void AskVariants(int AVariants) { FVariants = AVariants; }
    // Runs at the end of DoComplete.
    void OnComplete(std::function<void()> AHandler) { FOnComplete = std::move(AHandler); }

protected:
    QString BuildQuery() override
    {
        QString args = QStringLiteral("first: %1").arg(GetFilter().GetRecCount());
        if (GetFilter().HasCursor())
            args += QStringLiteral(", after: ") + JsonQuote(GetFilter().GetCursor());
        const QString variants = FVariants > 0
            ? QStringLiteral(" variants(first: %1) { edges { node { id } } }").arg(FVariants)
            : QString();
        return QStringLiteral(
                   "{ products(%1) { pageInfo { hasNextPage } edges { cursor node { id%2 } } } }")
            .arg(args, variants);
    }

    bool DoUpdateCacheData(const QJsonObject& AData) override
    {
        if (++FPages == FRaiseOnPage)
            throw Exception(QStringLiteral("disk I/O error"));
        const QJsonObject products = AData[u"products"].toObject();
        const QJsonArray edges = products[u"edges"].toArray();
        if (!edges.isEmpty()) {
            FJournal.Add(QStringLiteral("%1 page %2-%3")
                             .arg(FLabel, Number(edges.first()), Number(edges.last())));
            Filter().SetCursor(edges.last()[u"cursor"].toString());
        }
        const bool hasNextPage = products[u"pageInfo"][u"hasNextPage"].toBool();
        if (!hasNextPage)
            SetStatus(TQzTaskStatus::Complete);
        return hasNextPage;
    }

    void DoComplete() override
    {
        FJournal.Add(FLabel
                     + (TMainThread::IsMainThread()
                            ? QStringLiteral(" complete")
                            : QStringLiteral(" complete off the main thread")));
        if (FOnComplete)
            FOnComplete();
    }

private:
    static QString Number(const QJsonValue& AEdge)
    {
        return AEdge[u"node"][u"id"].toString().section(u'/', -1);
    }

    TJournal& FJournal;
    const QString FLabel;
    const QString FName;
    const TCacheTaskGroup FGroup;
    int FPages = 0;
    int FRaiseOnPage = 0;
    int FVariants = 0;
    std::function<void()> FOnComplete;
};

QStringList FullRun(const QString& ALabel)
{
    return {ALabel + QStringLiteral(" page 1001-1100"), ALabel + QStringLiteral(" page 1101-1200"),
            ALabel + QStringLiteral(" page 1201-1250"), ALabel + QStringLiteral(" complete")};
}

class CacheManagerTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        auto connection = std::make_shared<TShopifyConnection>();
        connection->SetStoreDomain(store().domain());
        connection->SetCredentials(
            TShopifyCredentials::Create(store().storeName(), "api-key", store().token()));
        TPlatformServicesHelper::HAddPlatformService<IShopifyConnection>(IShopifyConnection::IID(),
                                                                         connection);
    }

    void TearDown() override
    {
        FManager.reset();
        TPlatformServicesHelper::HRemovePlatformService(IShopifyConnection::IID());
        if (TPlatformServicesHelper::HSupportsPlatformService(IThrottleManager::IID()))
            TPlatformServicesHelper::HRemovePlatformService(IThrottleManager::IID());
    }

    std::unique_ptr<TProductPagesTask>
    Make(const QString& ALabel, const QString& AName = QStringLiteral("product_cache_task"),
         TCacheTaskGroup AGroup = TCacheTaskGroups::Products)
    {
        auto task = std::make_unique<TProductPagesTask>(FJournal, ALabel, AName, AGroup);
        task->SetRetryDelay(RetryDelay);
        return task;
    }

    TProductPagesTask* Add(std::unique_ptr<TProductPagesTask> ATask, bool AStart)
    {
        TProductPagesTask* added = ATask.get();
        FManager->AddTask(std::move(ATask), AStart);
        return added;
    }

    TProductPagesTask* Add(const QString& ALabel, bool AStart,
                           const QString& AName = QStringLiteral("product_cache_task"),
                           TCacheTaskGroup AGroup = TCacheTaskGroups::Products)
    {
        return Add(Make(ALabel, AName, AGroup), AStart);
    }

    // The milliseconds between the arrivals of the store's requests AFirst
    // and AFirst + 1.
    static qint64 GapAfter(const QList<QJsonObject>& ALog, int AFirst)
    {
        const auto arrival = [&ALog](int AIndex) {
            return QDateTime::fromString(ALog[AIndex][u"receivedAt"].toString(), Qt::ISODateWithMs)
                .toMSecsSinceEpoch();
        };
        return arrival(AFirst + 1) - arrival(AFirst);
    }

    QStringList RequestBodies()
    {
        QStringList bodies;
        for (const QJsonObject& entry : store().requestLog())
            bodies.append(entry[u"body"].toString());
        return bodies;
    }

    // Runs main-thread calls for a while.
    static void RunPendingCalls(int AMs)
    {
        TMainThread::WaitFor([] { return false; }, AMs);
    }

    TJournal FJournal;
    std::unique_ptr<TCacheManager> FManager = std::make_unique<TCacheManager>();
};

} // namespace

TEST_F(CacheManagerTest, ATaskPagesThroughTheStoreAndIsDroppedWhenComplete)
{
    TProductPagesTask* task = Add("A", true);
    EXPECT_EQ(FManager->GetActiveTask(), task);
    EXPECT_EQ(FManager->FindTask("product_cache_task"), task);
    EXPECT_EQ(FManager->FindTask(QString()), nullptr);
    EXPECT_EQ(task->GetFilter().GetRecCount(), 100);

    ASSERT_TRUE(FJournal.WaitFor("A freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(), FullRun("A") << "A freed Complete 0");
    EXPECT_EQ(FManager->GetCount(), 0);
    EXPECT_EQ(FManager->GetActiveTask(), nullptr);
}

TEST_F(CacheManagerTest, ThreeFailedRequestsInARowEndATaskAfterLongerWaitsAndTheNextStarts)
{
    // No answer and an error beside the data, then a page, which resets the
    // count; then a 503, no answer and a 500: the third in a row ends it.
    store().queueFault(FakeFault::drop());
    store().queueFault(FakeFault::errorsWithData("Internal error"));
    store().queueFault(QJsonObject());
    store().queueFault(FakeFault::status(503));
    store().queueFault(FakeFault::drop());
    store().queueFault(FakeFault::status(500));
    Add("A", true);
    Add("B", false, "collection_cache_task", TCacheTaskGroups::Collections);

    ASSERT_TRUE(FJournal.WaitFor("B freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(),
              (QStringList {"A page 1001-1100", "A freed Error 3"} + FullRun("B")
               << "B freed Complete 0"));
    // A failed request is asked again as it was; the page after it went on.
    const QStringList bodies = RequestBodies();
    ASSERT_EQ(bodies.size(), 6 + 3);
    EXPECT_EQ(bodies[1], bodies[0]);
    EXPECT_EQ(bodies[2], bodies[0]);
    EXPECT_NE(bodies[3], bodies[0]);
    EXPECT_TRUE(bodies[3].contains("after:"));
    EXPECT_EQ(bodies[5], bodies[3]);
    // Each failure in a row doubles the wait before the next try. Arrivals
    // are read in whole milliseconds, hence the one less.
    const QList<QJsonObject> log = store().requestLog();
    const qint64 delay = RetryDelay.count();
    EXPECT_GE(GapAfter(log, 0), delay - 1);
    EXPECT_GE(GapAfter(log, 1), 2 * delay - 1);
    EXPECT_GE(GapAfter(log, 3), delay - 1);
    EXPECT_GE(GapAfter(log, 4), 2 * delay - 1);
}

TEST_F(CacheManagerTest, EveryKindOfFailedRequestCounts)
{
    const std::pair<const char*, QJsonObject> cases[] = {
        {"status", FakeFault::status(500)},
        {"no answer", FakeFault::drop()},
        {"errors beside the data", FakeFault::errorsWithData("Internal error")},
        {"answer that is not JSON", FakeFault::nonJson()},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        store().reset();
        for (int i = 0; i < 3; ++i)
            store().queueFault(fault);
        Add(name, true);
        const QString freed = QString::fromLatin1(name) + " freed Error 3";
        ASSERT_TRUE(FJournal.WaitFor(freed));
        EXPECT_EQ(FJournal.Entries().last(), freed);
        EXPECT_EQ(store().requestLog().size(), 3);
    }
}

// The store refuses the token: the task asks nothing more with it, and goes
// on with the page it was refused once a connection test passes with the
// token, or once the token is changed for one the store takes.
TEST_F(CacheManagerTest, ATaskThatMetARefusedTokenGoesOnOnceTheTokenIsTestedOrChanged)
{
    std::shared_ptr<IShopifyConnection> registered;
    ASSERT_TRUE(
        TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), registered));
    IShopifyConnection& connection = *registered;
    const auto credentials = [](const QString& AToken) {
        return TShopifyCredentials::Create(store().storeName(), "api-key", AToken);
    };
    // Whatever happens here, the store's token is taken again afterwards.
    const auto accept = qScopeGuard([&connection, &credentials] {
        connection.SetCredentials(credentials(store().token()));
        connection.TestConnection();
    });
    const struct
    {
        const char* Name;
        QString Token;
        std::function<void()> Mend;
        qsizetype Requests;
    } cases[] = {
        // As the settings do: a connection of their own, with the same token.
        {"tested", store().token(),
         [&connection] {
             TShopifyConnection settings;
             settings.SetStoreDomain(store().domain());
             settings.SetCredentials(connection.GetCredentials());
             EXPECT_TRUE(settings.TestConnection());
         },
         1 + 1 + 3},
        {"changed", "shpat_not_the_stores",
         [&connection, &credentials] { connection.SetCredentials(credentials(store().token())); },
         1 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        connection.SetCredentials(credentials(c.Token));
        if (c.Token == store().token())
            store().queueFault(FakeFault::status(401));
        Add(c.Name, true);
        ASSERT_TRUE(
            TMainThread::WaitFor([&connection] { return connection.IsTokenRefused(); }, WaitMs));

        c.Mend();
        const QString freed = QString::fromLatin1(c.Name) + " freed Complete 0";
        ASSERT_TRUE(FJournal.WaitFor(freed));
        EXPECT_EQ(FJournal.Take(), FullRun(c.Name) << freed);
        const QList<QJsonObject> log = store().requestLog();
        ASSERT_EQ(log.size(), c.Requests);
        EXPECT_EQ(log[0][u"status"].toInt(), 401);
    }
}

TEST_F(CacheManagerTest, AThrottledAnswerIsAskedAgainWithoutCounting)
{
    store().throttleNext(1);
    Add("A", true);

    ASSERT_TRUE(FJournal.WaitFor("A freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(), FullRun("A") << "A freed Complete 0");
    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0][u"throttled"].toBool());
    EXPECT_EQ(log[1][u"body"], log[0][u"body"]);
}

TEST_F(CacheManagerTest, AThrottledPageIsAskedAgainOnceTheBucketHoldsItsCost)
{
    // Our own budget stays above the usable floor; the store's bucket, whose
    // clock stands still, stays 25 points short of the page's cost, which
    // takes half a second to restore at 50 points a second.
    auto throttle = std::make_shared<TThrottleManager>(std::chrono::hours(1));
    TPlatformServicesHelper::HAddPlatformService<IThrottleManager>(IThrottleManager::IID(),
                                                                   throttle);
    auto made = Make("A");
    made->AskVariants(6);
    const int cost = 2 + 100 * (3 + 6);
    store().freezeClock();
    store().setAvailablePoints(cost - 25);
    const TProductPagesTask* task = Add(std::move(made), true);

    ASSERT_TRUE(store().waitForRequests(3, WaitMs));
    const QList<QJsonObject> log = store().requestLog();
    EXPECT_TRUE(throttle->IsAvailable());
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        EXPECT_TRUE(log[request][u"throttled"].toBool());
        EXPECT_EQ(log[request + 1][u"body"], log[request][u"body"]);
        EXPECT_GE(GapAfter(log, request), 500 - 1);
    }
    EXPECT_EQ(task->GetRetryCount(), 0);
}

TEST_F(CacheManagerTest, AStopEndsTheWaitsOfThrottlingAndOfFailures)
{
    const struct
    {
        const char* Name;
        std::function<void(TProductPagesTask&)> Arrange;
    } cases[] = {
        // A bucket with its clock standing 600 points short of the page's
        // cost, which takes 12 s to restore.
        {"throttled",
         [](TProductPagesTask& ATask) {
             ATask.AskVariants(6);
             store().freezeClock();
             store().setAvailablePoints(2 + 100 * (3 + 6) - 600);
         }},
        {"failed",
         [](TProductPagesTask& ATask) {
             ATask.SetRetryDelay(std::chrono::minutes(1));
             store().queueFault(FakeFault::status(500));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        auto made = Make(c.Name);
        c.Arrange(*made);
        TProductPagesTask* task = Add(std::move(made), true);
        ASSERT_TRUE(store().waitForRequests(1, WaitMs));
        // Let the answer arrive and the wait begin.
        RunPendingCalls(200);

        QElapsedTimer stopping;
        stopping.start();
        FManager->ActivateTask("another_task");
        EXPECT_LT(stopping.elapsed(), PromptMs);
        EXPECT_EQ(task->GetStatus(), TQzTaskStatus::Wait);
        EXPECT_FALSE(task->IsWorking());
        EXPECT_EQ(store().requestLog().size(), 1);
        FManager->Clear();
    }
}

TEST_F(CacheManagerTest, ManagerCallsFromACompletionStepTakeEffectOnceItHasReturned)
{
    // The completing task's worker waits for DoComplete, and stopping or
    // freeing that task waits for its worker.
    const TTestWatchdog watchdog("manager calls from DoComplete",
                                 std::chrono::milliseconds(3 * WaitMs));
    const struct
    {
        const char* Name;
        std::function<void()> Call;
        QStringList Journal;
    } cases[] = {
        {"activates another", [this] { FManager->ActivateTask("collection_cache_task"); },
         FullRun("A") << "A freed Complete 0" << FullRun("B") << "B freed Complete 0"},
        // Cleared before it is added, the new task is left to run.
        {"clears, then adds",
         [this] {
             FManager->Clear();
             Add("C", true);
         },
         FullRun("A") << "A freed Complete 0"
                      << "B freed Wait 0" << FullRun("C") << "C freed Complete 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FManager = std::make_unique<TCacheManager>();
        FJournal.Take();
        auto task = Make("A");
        task->OnComplete(c.Call);
        Add(std::move(task), true);
        Add("B", false, "collection_cache_task", TCacheTaskGroups::Collections);

        ASSERT_TRUE(FJournal.WaitFor(c.Journal.last()));
        RunPendingCalls(300);
        EXPECT_EQ(FJournal.Entries(), c.Journal);
        EXPECT_EQ(FManager->GetCount(), 0);
    }
}

TEST_F(CacheManagerTest, TheWorkerWaitsWhileTheBudgetIsShort)
{
    // No refill during the test: only reports change the points.
    auto throttle = std::make_shared<TThrottleManager>(std::chrono::hours(1));
    TPlatformServicesHelper::HAddPlatformService<IThrottleManager>(IThrottleManager::IID(),
                                                                   throttle);
    TMessageManager::DefaultManager().SendMessage(TMessageThrottleSetNewValue(249));
    ASSERT_FALSE(throttle->IsAvailable());

    TProductPagesTask* task = Add("A", true);
    RunPendingCalls(QuietMs);
    EXPECT_TRUE(store().requestLog().isEmpty());
    EXPECT_EQ(task->GetStatus(), TQzTaskStatus::Execute);

    // The stop signal ends the wait.
    QElapsedTimer stopping;
    stopping.start();
    FManager->ActivateTask("another_task");
    EXPECT_LT(stopping.elapsed(), PromptMs);
    EXPECT_EQ(task->GetStatus(), TQzTaskStatus::Wait);
    EXPECT_FALSE(task->IsWorking());

    FManager->ActivateTask("product_cache_task");
    TMessageManager::DefaultManager().SendMessage(TMessageThrottleSetNewValue(250));
    ASSERT_TRUE(FJournal.WaitFor("A freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(), FullRun("A") << "A freed Complete 0");
}

TEST_F(CacheManagerTest, TheActiveGroupGoesFirstAndATaskOfTheRunningName)
{
    Add("A", true);
    // The name of the running task: it waits in the list.
    TProductPagesTask* second = Add("A2", true);
    EXPECT_EQ(second->GetStatus(), TQzTaskStatus::Wait);
    Add("C", false, "collection_cache_task", TCacheTaskGroups::Collections);
    FManager->SetActiveGroup(TCacheTaskGroups::Collections);

    ASSERT_TRUE(FJournal.WaitFor("A2 freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(),
              FullRun("A") << "A freed Complete 0" << FullRun("C") << "C freed Complete 0"
                           << FullRun("A2") << "A2 freed Complete 0");
}

// A task that has ended only waits to be dropped: it is not found by its
// name, so that work for that name goes to the task that will still run
// rather than to a second one made beside it.
TEST_F(CacheManagerTest, ATaskThatHasEndedIsNotFoundByItsName)
{
    TProductPagesTask* first = Add("A", true);
    TProductPagesTask* second = Add("A2", true);
    // The main thread runs no calls meanwhile, so A's end notice has not run.
    QElapsedTimer waited;
    waited.start();
    while (first->GetStatus() != TQzTaskStatus::Complete && waited.elapsed() < WaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(first->GetStatus(), TQzTaskStatus::Complete);
    EXPECT_EQ(FManager->GetCount(), 2);
    EXPECT_EQ(FManager->FindTask("product_cache_task"), second);

    ASSERT_TRUE(FJournal.WaitFor("A2 freed Complete 0"));
    EXPECT_EQ(FManager->FindTask("product_cache_task"), nullptr);
}

TEST_F(CacheManagerTest, AStoppedTaskKeepsItsPlaceAndGoesOnAfterItsCursor)
{
    store().queueFault(QJsonObject());
    store().queueFault(FakeFault::hold("second page"));
    TProductPagesTask* task = Add("A", true);
    Add("B", false);
    ASSERT_TRUE(store().waitForHold("second page"));

    // Another name stops it, also in the middle of a request.
    QElapsedTimer stopping;
    stopping.start();
    FManager->ActivateTask("another_task");
    EXPECT_LT(stopping.elapsed(), PromptMs);
    EXPECT_EQ(task->GetStatus(), TQzTaskStatus::Wait);
    EXPECT_EQ(FManager->FindTask("product_cache_task"), task);
    EXPECT_EQ(FManager->GetCount(), 2);
    EXPECT_EQ(FManager->GetActiveTask(), nullptr);
    EXPECT_EQ(task->GetFilter().GetCursor(),
              QString::fromLatin1(QByteArray(R"({"last_id":1100,"last_value":1100})").toBase64()));
    store().release();

    FManager->ActivateTask("product_cache_task");
    ASSERT_TRUE(FJournal.WaitFor("B freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(),
              FullRun("A") << "A freed Complete 0" << FullRun("B") << "B freed Complete 0");
}

TEST_F(CacheManagerTest, ActivatingAnUnknownNameAsTheActiveTaskEndsStillStartsTheNext)
{
    TProductPagesTask* task = Add("A", true);
    Add("B", false);
    // The main thread runs no calls meanwhile, so A's end notice has not run
    // when the activation comes.
    QElapsedTimer waited;
    waited.start();
    while (task->GetStatus() != TQzTaskStatus::Complete && waited.elapsed() < WaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(task->GetStatus(), TQzTaskStatus::Complete);

    FManager->ActivateTask("another_task");
    ASSERT_TRUE(FJournal.WaitFor("B freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(),
              FullRun("A") << "A freed Complete 0" << FullRun("B") << "B freed Complete 0");
}

TEST_F(CacheManagerTest, ClearWhileATaskRunsLeavesNothingToRun)
{
    store().queueFault(FakeFault::hold("first page"));
    Add("A", true);
    Add("B", false, "collection_cache_task", TCacheTaskGroups::Collections);
    ASSERT_TRUE(store().waitForHold("first page"));

    FManager->Clear();
    const QStringList cleared {"A freed Canceled 0", "B freed Wait 0"};
    EXPECT_EQ(FJournal.Entries(), cleared);
    EXPECT_EQ(FManager->GetCount(), 0);
    EXPECT_EQ(FManager->GetActiveTask(), nullptr);

    store().release();
    RunPendingCalls(QuietMs);
    EXPECT_EQ(FJournal.Entries(), cleared);
    EXPECT_EQ(store().requestLog().size(), 1);
}

TEST_F(CacheManagerTest, AWorkerThatRaisesEndsItsTaskAsFailedAndTheNextStarts)
{
    const std::shared_ptr<TTestLogRecorder> log = TTestLogRecorder::Shared();
    log->Take();
    auto raising = Make("A");
    raising->RaiseOnPage(2);
    Add(std::move(raising), true);
    Add("B", false);

    ASSERT_TRUE(FJournal.WaitFor("B freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(),
              (QStringList {"A page 1001-1100", "A freed Error 0"} + FullRun("B")
               << "B freed Complete 0"));
    const QStringList exceptions = log->TakeLevel(ExceptionLevel);
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_EQ(exceptions[0],
              "Exception Exception message: disk I/O error (in TProductPagesTask.DoExecute)");
}
