// Filling an empty products cache from the store, as the application does
// after a store connection is made: the cache manager runs the products cache
// task, which asks for pages of 100 and waits while the throttle manager
// counts fewer than 250 points. The store is the fake store with its real
// throttle (1000 points, 50 restored a second) and its real query costs; a
// page of 100 products costs 202 points.
//
// The fake's clock runs in real time. The application's side of the throttle
// (the throttle manager's refill tick and the task's look every second) runs
// on the real clock too, so a clock advanced by the benchmark would let the
// two drift apart and measure neither.
//
// The bound is the same pages taken as early as the bucket allows: the costs
// the fake reported for each page (its request log) replayed on an ideal
// client that asks for each page the moment the bucket holds its requested
// cost, starting from the full bucket. Its time is the ideal first-to-last
// request plus what the run really spent before the first request and after
// the last one; the rate is the products over that time. The steady bound is
// the restore rate over the cost of a full page: what a long fill tends to.

#include "Bench.Registry.h"
#include "FakeStore.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.CacheManager.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Classes.h"
#include "Shopify.Data.App.h"
#include "Shopify.Messaging.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr int FillProducts = 1500;
constexpr int FillPageProducts = TCacheTask::CPageRecCount;
constexpr double RestoreRate = 50; // points a second
constexpr double BucketSize = 1000;

using TClock = std::chrono::steady_clock;

// A fixture of the fake store: its shop, and a generated catalogue of
// FillProducts products.
QString WriteFixture(const QTemporaryDir& AFolder)
{
    QFile source(QStringLiteral(CRATELINE_SOURCE_DIR "/tests/fakestore/fixtures/default.json"));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject fixture = QJsonDocument::fromJson(source.readAll()).object();
    fixture[QStringLiteral("generate")] = QJsonObject {{QStringLiteral("products"), FillProducts}};
    const QString path = AFolder.filePath(QStringLiteral("fill.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(fixture).toJson()) < 0)
        return QString();
    return path;
}

// Registers a service for the life of the object, then puts back the one it
// replaced.
template <class I> class TServiceScope
{
public:
    TServiceScope(const QUuid& AID, const std::shared_ptr<I>& AService)
        : FID(AID)
    {
        TPlatformServicesHelper::HReplacePlatformService<I>(AID, AService, FOld);
    }
    ~TServiceScope()
    {
        if (FOld)
            TPlatformServicesHelper::HReplacePlatformService<I>(FID, FOld);
        else
            TPlatformServicesHelper::HRemovePlatformService(FID);
    }
    TServiceScope(const TServiceScope&) = delete;
    TServiceScope& operator=(const TServiceScope&) = delete;

private:
    QUuid FID;
    std::shared_ptr<I> FOld;
};

// What the fake's request log tells of the fill.
struct TFillLog
{
    int Pages = 0;
    int Throttled = 0;
    // The fake's clock at the first and the last page request, in seconds.
    double FirstArrival = 0;
    double LastArrival = 0;
    // The last page request as early as the bucket allows, seconds after the first.
    double IdealLastArrival = 0;
    // Points of a full page.
    double FullPageCost = 0;
};

TFillLog ReadLog(FakeStore& AStore)
{
    TFillLog log;
    double level = BucketSize;
    double ideal = 0;
    bool first = true;
    for (const QJsonObject& entry : AStore.requestLog()) {
        if (!entry[u"path"].toString().endsWith(u"/graphql.json"))
            continue;
        if (entry[u"throttled"].toBool()) {
            ++log.Throttled;
            continue;
        }
        const QJsonObject cost = entry[u"cost"].toObject();
        const double requested = cost[u"requested"].toDouble();
        const double actual = cost[u"actual"].toDouble();
        const double arrival = entry[u"clockMs"].toDouble() / 1000;
        if (first) {
            log.FirstArrival = arrival;
            first = false;
        } else if (level < requested) {
            ideal += (requested - level) / RestoreRate;
            level = requested;
        }
        level -= actual;
        log.LastArrival = arrival;
        log.IdealLastArrival = ideal;
        log.FullPageCost = std::max(log.FullPageCost, actual);
        ++log.Pages;
        // The ideal client asks again at once; the bucket refills only while
        // it waits.
    }
    return log;
}

void CacheFill(benchmark::State& AState)
{
    QTemporaryDir folder;
    FakeStore::Options options;
    options.fixtureFile = WriteFixture(folder);
    FakeStore store(options);
    if (options.fixtureFile.isEmpty() || !store.isRunning()) {
        AState.SkipWithError("the fake store does not run");
        return;
    }
    // The completed task's statistics event goes nowhere.
    TPagedCacheTask::SetCountRangeEventSender(nullptr);

    for (auto _ : AState) {
        store.reset();
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", folder.path().toUtf8());
        auto database = std::make_shared<TDataApp>([&store] { return store.storeName(); });
        database->Reconnect();
        auto connection = std::make_shared<TShopifyConnection>();
        connection->SetStoreDomain(store.domain());
        connection->SetCredentials(TShopifyCredentials::Create(
            store.storeName(), QStringLiteral("api-key"), store.token()));
        // As the composition root registers them.
        const TServiceScope<IDataConnection> databaseScope(IDataConnection::IID(), database);
        const TServiceScope<IShopifyConnection> connectionScope(IShopifyConnection::IID(),
                                                                connection);
        const TServiceScope<IThrottleManager> throttleScope(IThrottleManager::IID(),
                                                            std::make_shared<TThrottleManager>());

        std::atomic<TClock::rep> filledAt {0};
        const TMessageManager::TSubscriptionID subscription
            = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductCountChange>(
                [&filledAt](const TMessageProductCountChange& AMessage) {
                    if (AMessage.Value() == FillProducts)
                        filledAt.store(TClock::now().time_since_epoch().count());
                });
        TCacheManager manager;
        const TClock::time_point start = TClock::now();
        manager.AddTask(std::make_unique<TProductCacheTask>(), true);
        const bool filled = TMainThread::WaitFor(
            [&filledAt, &manager] { return filledAt.load() != 0 && manager.GetCount() == 0; },
            10 * 60 * 1000);
        TMessageManager::DefaultManager().Unsubscribe<TMessageProductCountChange>(subscription);
        manager.Clear();
        const int rows = database->GetCountTableRows(QStringLiteral("products"));
        qputenv("HOME", savedHome);
        if (!filled || rows != FillProducts) {
            AState.SkipWithError("the cache was not filled");
            return;
        }

        const double seconds = std::chrono::duration<double>(TClock::duration(filledAt.load())
                                                             - start.time_since_epoch())
                                   .count();
        AState.SetIterationTime(seconds);
        const TFillLog log = ReadLog(store);
        const double outside = seconds - (log.LastArrival - log.FirstArrival);
        const double bound = log.IdealLastArrival + outside;
        AState.counters["products_per_s"] = FillProducts / seconds;
        AState.counters["bound_per_s"] = FillProducts / bound;
        AState.counters["steady_bound_per_s"]
            = log.FullPageCost > 0 ? RestoreRate * FillPageProducts / log.FullPageCost : 0;
        AState.counters["throttled"] = log.Throttled;
        AState.counters["pages"] = log.Pages;
    }
}

} // namespace

void RegisterCacheFillBenchmarks()
{
    benchmark::RegisterBenchmark(TBenchNames::CacheFill, &CacheFill)
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
}
