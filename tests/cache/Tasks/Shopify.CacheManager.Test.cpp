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

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <chrono>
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
// "<label> freed <status> <failed requests>" when it is freed.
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

protected:
    QString BuildQuery() override
    {
        QString args = QStringLiteral("first: %1").arg(GetFilter().GetRecCount());
        if (GetFilter().HasCursor())
            args += QStringLiteral(", after: ") + JsonQuote(GetFilter().GetCursor());
        return QStringLiteral(
                   "{ products(%1) { pageInfo { hasNextPage } edges { cursor node { id } } } }")
            .arg(args);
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

    TProductPagesTask* Add(const QString& ALabel, bool AStart,
                           const QString& AName = QStringLiteral("product_cache_task"),
                           TCacheTaskGroup AGroup = TCacheTaskGroups::Products)
    {
        auto task = std::make_unique<TProductPagesTask>(FJournal, ALabel, AName, AGroup);
        TProductPagesTask* added = task.get();
        FManager->AddTask(std::move(task), AStart);
        return added;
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

TEST_F(CacheManagerTest, TheThirdFailedRequestInATasksLifeEndsItAndTheNextStarts)
{
    // No answer, an error beside the data, a page, then a 503: the count is
    // not reset by the page between.
    store().queueFault(FakeFault::drop());
    store().queueFault(FakeFault::errorsWithData("Internal error"));
    store().queueFault(QJsonObject());
    store().queueFault(FakeFault::status(503));
    Add("A", true);
    Add("B", false, "collection_cache_task", TCacheTaskGroups::Collections);

    ASSERT_TRUE(FJournal.WaitFor("B freed Complete 0"));
    EXPECT_EQ(FJournal.Entries(),
              (QStringList {"A page 1001-1100", "A freed Error 3"} + FullRun("B")
               << "B freed Complete 0"));
    // A failed request is asked again as it was; the page after it went on.
    const QStringList bodies = RequestBodies();
    ASSERT_EQ(bodies.size(), 4 + 3);
    EXPECT_EQ(bodies[1], bodies[0]);
    EXPECT_EQ(bodies[2], bodies[0]);
    EXPECT_NE(bodies[3], bodies[0]);
    EXPECT_TRUE(bodies[3].contains("after:"));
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
    Add("A", true)->RaiseOnPage(2);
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
