// Filling the products cache while the store misbehaves: after the first page
// is written, every request for the second meets the fault. A fault that
// counts as a failed request ends the task after the third in a row, logged,
// with the first page kept and the manager free for the next task; the
// products list then starts a new task after the last cached product, and the
// cache ends up holding the store's catalogue once. A throttled page is asked
// again until it comes. A held answer keeps the page's worker waiting, not
// the cache: the committed rows stay readable and writable, and clearing the
// manager ends the wait.

#include "QtPrinters.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.CacheManager.h"
#include "Shopify.CacheTask.Collections.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.CacheTask.Paged.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Config.h"
#include "Shopify.Model.h"
#include "Shopify.ViewModel.Products.h"
#include "StoreFaults.h"
#include "TestCacheStore.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"
#include "TestNotificationCenter.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr TLogLevel Warning = 3;

class CacheFillingFaultTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        UseTheRegisteredDatabase(*FCore);
        RegisterCacheManager(FManager);
        FManager->SetActiveGroup(TCacheTaskGroups::Products);
        FLog->Take();
    }

    void TearDown() override
    {
        FViewModel.reset();
        UnregisterCacheManager(*FManager);
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    // Starts the products task through the manager with the store holding
    // the answer to the first page; once that is held, AArrange prepares
    // the requests that follow it, then the first page is answered.
    void StartWithFirstPageThen(const std::function<void()>& AArrange)
    {
        store().queueFault(FakeFault::hold(QStringLiteral("first page")));
        auto task = std::make_unique<TProductCacheTask>();
        task->SetRetryDelay(std::chrono::milliseconds(20));
        FManager->AddTask(std::move(task), true);
        ASSERT_TRUE(store().waitForHold(QStringLiteral("first page"), FaultWaitMs));
        AArrange();
        store().release(QStringLiteral("first page"));
    }

    // A task that has ended is no longer found by its name at once, but
    // the manager drops it (and with it runs its end) on the main thread
    // afterwards: waiting for the drop is what makes the end's effects sure.
    bool WaitForTheTasksToBeDropped()
    {
        return TMainThread::WaitFor([this] { return FManager->GetCount() == 0; }, FaultWaitMs);
    }

    QStringList CachedIds()
    {
        QStringList ids;
        for (const QVariantList& row : FCache.Rows("SELECT id FROM products ORDER BY rowid"))
            ids.append(row.first().toString());
        return ids;
    }

    // The products list, shown as the screen shows it: it starts the cache
    // task where the cache left off.
    void ShowProductsList()
    {
        FViewModel = TViewModel::Create<TViewModelProducts>();
        FViewModel->ActivateView();
        FViewModel->Refresh();
        // The cached page is read on a pool thread; the refresh that ends
        // with it asks for the task. A task with nothing left to fetch may
        // have ended and left the manager already: its request has then
        // reached the store.
        ASSERT_TRUE(TMainThread::WaitFor(
            [this] {
                return FManager->FindTask(QStringLiteral("product_cache_task"))
                    || !CachePagesAsked(store()).isEmpty();
            },
            FaultWaitMs));
    }

    std::shared_ptr<TTestLogRecorder> FLog = TTestLogRecorder::Shared();
    TTestCacheStore FCache;
    TTestCoreScope FCore;
    std::shared_ptr<TCacheManager> FManager = std::make_shared<TCacheManager>();
    std::unique_ptr<TViewModelProducts> FViewModel;
};

class CacheFillingStoreFaultTest : public CacheFillingFaultTest,
                                   public ::testing::WithParamInterface<TStoreFault>
{
};

TEST_P(CacheFillingStoreFaultTest, KeepsTheWrittenPagesAndTheListResumesAfterThem)
{
    const TStoreFault& fault = GetParam();
    const bool fails = fault.Kind != TStoreFault::Throttled;
    StartWithFirstPageThen([&] { fault.Arrange(store(), TCacheTask::CMaxFailedRequests); });
    ASSERT_TRUE(WaitForTheTasksToBeDropped());
    EXPECT_EQ(FManager->GetCount(), 0);

    const QStringList warnings = FLog->TakeLevel(Warning);
    if (fails) {
        // The third failure in a row ends the task; the first page stays.
        EXPECT_EQ(CachedIds(), ProductIds(1001, 1100));
        EXPECT_EQ(CachePagesAsked(store()),
                  (QStringList {"", CursorOf(1100), CursorOf(1100), CursorOf(1100)}));
        ASSERT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(warnings[i].startsWith(
                QStringLiteral("TProductCacheTask.DoExecute: request failed (%1 of 3 in a row): ")
                    .arg(i + 1)
                + fault.CacheReport))
                << warnings[i].toStdString();
    } else {
        EXPECT_EQ(CachedIds(), ProductIds(1001, 1250));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    store().reset();
    ShowProductsList();
    ASSERT_TRUE(WaitForTheTasksToBeDropped());
    const QStringList resumed = CachePagesAsked(store());
    ASSERT_FALSE(resumed.isEmpty());
    EXPECT_EQ(resumed.first(), CursorOf(fails ? 1100 : 1250));
    TSQLiteConnection file;
    file.Open(FCache.Database().FileName());
    ExpectTheStoresCatalogue(store(), file);
}

INSTANTIATE_TEST_SUITE_P(StoreFaults, CacheFillingStoreFaultTest, ::testing::ValuesIn(StoreFaults),
                         StoreFaultName);

TEST_F(CacheFillingFaultTest, AHeldPageLeavesTheCacheFreeAndClearingEndsTheWait)
{
    StartWithFirstPageThen(
        [] { store().queueFault(FakeFault::hold(QStringLiteral("second page"))); });
    ASSERT_TRUE(store().waitForHold(QStringLiteral("second page"), FaultWaitMs));
    ASSERT_TRUE(TMainThread::WaitFor([this] { return CachedIds().size() == 100; }, FaultWaitMs));

    // The worker waits for the store outside any transaction: the main
    // thread's statements and another program's go through.
    EXPECT_EQ(FCache.Database().GetCountTableRows(QStringLiteral("products")), 100);
    EXPECT_NO_THROW(FCache.Exec("UPDATE products SET title = title WHERE rowid = 1"));
    EXPECT_EQ(FManager->FindTask(QStringLiteral("product_cache_task"))->GetStatus(),
              TQzTaskStatus::Execute);

    // Clearing interrupts the request; nothing is written after it.
    FManager->Clear();
    EXPECT_EQ(FManager->GetCount(), 0);
    store().release(QStringLiteral("second page"));
    EXPECT_EQ(CachedIds(), ProductIds(1001, 1100));

    store().reset();
    ShowProductsList();
    ASSERT_TRUE(WaitForTheTasksToBeDropped());
    EXPECT_EQ(CachePagesAsked(store()).value(0), CursorOf(1100));
    TSQLiteConnection file;
    file.Open(FCache.Database().FileName());
    ExpectTheStoresCatalogue(store(), file);
}

// A cache task that tells how it ended: Complete or Error once the manager
// has dropped it.
template <class TTask> class TWatchedTask : public TTask
{
public:
    explicit TWatchedTask(std::shared_ptr<TQzTaskStatus> AEnd)
        : FEnd(std::move(AEnd))
    {
        this->SetRetryDelay(std::chrono::milliseconds(20));
    }
    ~TWatchedTask() override { *FEnd = this->GetStatus(); }

private:
    std::shared_ptr<TQzTaskStatus> FEnd;
};

TEST_F(CacheFillingFaultTest, WhatCannotMoveTheFillOnEndsTheTaskAsFailed)
{
    const QByteArray stuck = R"({"data":{"products":{"pageInfo":{"hasNextPage":true,)"
                             R"("hasPreviousPage":false},"edges":[]}}})";
    const auto thrice = [](const QJsonObject& AFault) {
        for (int i = 0; i < TCacheTask::CMaxFailedRequests; ++i)
            store().queueFault(AFault);
    };
    const struct
    {
        const char* Name;
        std::function<void()> Arrange;
        // The failed requests' report; empty for a task that ends at once.
        QString Report;
        // What the log's exception line holds for a task that ends at once.
        QString Raised;
    } cases[] = {
        {"a cache that cannot be written",
         [this] { FCache.Database().ExecSQL(QStringLiteral("PRAGMA query_only = 1")); }, QString(),
         "Not one row of the answer could be written (100 tried): attempt to write a readonly "
         "database"},
        {"an answer with neither data nor errors",
         [&] { thrice(FakeFault::status(200, "{}", "application/json")); },
         "The store's answer holds neither data nor errors", QString()},
        {"a page that moves the cursor nowhere",
         [&] { thrice(FakeFault::status(200, stuck, "application/json")); },
         "The store's page of \"products\" says more follow but moves the cursor nowhere",
         QString()},
        {"an answer larger than its limit",
         [&] {
             TShopifyConfig::SetMaxAnswerSize(64 * 1024);
             thrice(FakeFault::flood(1024 * 1024));
         },
         "The store's answer is larger than 64 KB", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        c.Arrange();
        FLog->Take();
        const auto end = std::make_shared<TQzTaskStatus>(TQzTaskStatus::Wait);
        FManager->AddTask(std::make_unique<TWatchedTask<TProductCacheTask>>(end), true);
        ASSERT_TRUE(WaitForTheTasksToBeDropped());
        FCache.Database().ExecSQL(QStringLiteral("PRAGMA query_only = 0"));
        TShopifyConfig::SetMaxAnswerSize(TShopifyConfig::DefaultMaxAnswerSize);

        EXPECT_EQ(*end, TQzTaskStatus::Error);
        EXPECT_TRUE(CachedIds().isEmpty());
        QStringList warnings;
        QStringList raised;
        for (const auto& [level, message] : FLog->Take())
            (level == Warning ? warnings : raised).append(message);
        if (c.Report.isEmpty()) {
            EXPECT_EQ(raised.filter(c.Raised).size(), 1) << raised.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(warnings[i].endsWith(
                QStringLiteral(".DoExecute: request failed (%1 of 3 in a row): ").arg(i + 1)
                + c.Report))
                << warnings[i].toStdString();
    }
}

TEST_F(CacheFillingFaultTest, ACacheThatCannotBeWrittenIsToldOnceUntilTheManagerIsCleared)
{
    const auto notices = std::make_shared<TTestNotificationCenter>();
    FCore->SetNotificationCenter(notices);
    FCache.Database().ExecSQL(QStringLiteral("PRAGMA query_only = 1"));
    const auto writable = qScopeGuard(
        [this] { FCache.Database().ExecSQL(QStringLiteral("PRAGMA query_only = 0")); });
    const auto fill = [this](std::unique_ptr<TCacheTask> ATask) {
        FManager->AddTask(std::move(ATask), true);
        return WaitForTheTasksToBeDropped();
    };
    const TTestNotice told {
        TMsgDlgType::mtError,
        "The cache database cannot be written: attempt to write a readonly database", QString()};

    // The products task writes row by row, the collections task stops at the
    // first row: both fail for the cache's sake, and the user hears it once.
    ASSERT_TRUE(fill(std::make_unique<TProductCacheTask>()));
    ASSERT_TRUE(fill(std::make_unique<TCollectionCacheTask>()));
    EXPECT_EQ(notices->Notices, QList<TTestNotice> {told});

    // A store switch clears the manager; the next failure is told again.
    FManager->Clear();
    ASSERT_TRUE(fill(std::make_unique<TProductCacheTask>()));
    EXPECT_EQ(notices->Notices, (QList<TTestNotice> {told, told}));
}

TEST_F(CacheFillingFaultTest, ANodeWithoutAnIdIsSkippedAndLoggedWithItsPosition)
{
    const auto node = [](const char* AId) {
        return AId ? QJsonObject {{"id", AId}, {"title", "T"}} : QJsonObject {{"title", "T"}};
    };
    const auto page = [&](const char* AList) {
        const QJsonArray edges {
            QJsonObject {{"cursor", "c1"}, {"node", node("gid://shopify/X/1")}},
            QJsonObject {{"cursor", "c2"}, {"node", node(nullptr)}},
            QJsonObject {{"cursor", "c3"}},
            QJsonObject {{"cursor", "c4"}, {"node", node("gid://shopify/X/4")}},
        };
        const QJsonObject list {
            {"pageInfo", QJsonObject {{"hasNextPage", false}, {"hasPreviousPage", false}}},
            {"edges", edges}};
        return QJsonDocument(QJsonObject {{"data", QJsonObject {{AList, list}}}}).toJson();
    };
    const QJsonObject image1 {{"id", "gid://shopify/ProductImage/1"}, {"originalSrc", "a.png"}};
    const QJsonObject image2 {{"originalSrc", "b.png"}};
    const QJsonObject images {
        {"edges", QJsonArray {QJsonObject {{"node", image1}}, QJsonObject {{"node", image2}}}}};
    const QByteArray nodes
        = QJsonDocument(
              QJsonObject {{"data",
                            QJsonObject {{"nodes",
                                          QJsonArray {QJsonObject {{"id", "gid://shopify/X/1"},
                                                                   {"images", images}},
                                                      QJsonObject {{"images", images}}}}}}})
              .toJson();

    const struct
    {
        const char* Name;
        std::function<std::unique_ptr<TCacheTask>(std::shared_ptr<TQzTaskStatus>)> Make;
        QByteArray Answer;
        QString Rows;
        QStringList Warnings;
    } cases[] = {
        {"products",
         [](auto AEnd) { return std::make_unique<TWatchedTask<TProductCacheTask>>(AEnd); },
         page("products"),
         "SELECT id FROM products ORDER BY rowid",
         {"TProductCacheTask.DoUpdateCacheData: product 2 of the answer has no id; it is skipped",
          "TProductCacheTask.DoUpdateCacheData: product 3 of the answer has no id; it is "
          "skipped"}},
        {"collections",
         [](auto AEnd) { return std::make_unique<TWatchedTask<TCollectionCacheTask>>(AEnd); },
         page("collections"),
         "SELECT id FROM collections ORDER BY rowid",
         {"TCollectionCacheTask.DoUpdateCacheData: collection 2 of the answer has no id; it is "
          "skipped",
          "TCollectionCacheTask.DoUpdateCacheData: collection 3 of the answer has no id; it is "
          "skipped"}},
        {"product images",
         [](auto AEnd) {
             auto task = std::make_unique<TWatchedTask<TProductImagesCacheTask>>(AEnd);
             task->SetArgs(QStringLiteral("cache_ids"),
                           QStringList {"gid://shopify/X/1", "gid://shopify/X/2"});
             return task;
         },
         nodes,
         "SELECT id, id_parent FROM images ORDER BY rowid",
         {"TProductImagesCacheTask.DoUpdateCacheData: image of gid://shopify/X/1 2 of the answer "
          "has no id; it is skipped",
          "TProductImagesCacheTask.DoUpdateCacheData: product 2 of the answer has no id; it is "
          "skipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        store().queueFault(FakeFault::status(200, c.Answer, "application/json"));
        FLog->Take();
        const auto end = std::make_shared<TQzTaskStatus>(TQzTaskStatus::Wait);
        std::unique_ptr<TCacheTask> task = c.Make(end);
        FManager->AddTask(std::move(task), true);
        ASSERT_TRUE(WaitForTheTasksToBeDropped());

        EXPECT_EQ(*end, TQzTaskStatus::Complete);
        QStringList rows;
        for (const QVariantList& row : FCache.Rows(c.Rows)) {
            QStringList values;
            for (const QVariant& value : row)
                values.append(value.toString());
            rows.append(values.join(u' '));
        }
        const QStringList written = c.Name == QByteArray("product images")
            ? QStringList {"gid://shopify/ProductImage/1 gid://shopify/X/1"}
            : QStringList {"gid://shopify/X/1", "gid://shopify/X/4"};
        EXPECT_EQ(rows, written);
        // The watched task logs under its own class name.
        QStringList warnings = FLog->TakeLevel(Warning);
        for (QString& warning : warnings)
            warning.remove(QStringLiteral("TWatchedTask<")).remove(u'>');
        EXPECT_EQ(warnings, c.Warnings);
    }
}

} // namespace
