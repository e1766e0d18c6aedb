// The products cache filling as a program of its own, for the fault tests
// that kill it in the middle of a page and start it again: the real cache
// database (in the data folder below $HOME), the real cache manager and
// products cache task over a store connection to a fake store, started, as
// the products list starts it, after the product inserted last.
//
// Usage: crateline_test_cache_writer --domain <host:port> --store <name>
//            --token <token> [--stop-in-page <k>]
//
// What it does goes to standard output, one line per event:
//
//     FILE <path>        the cache database file
//     RESUME <cursor>    where paging starts ("-" for the first page)
//     PAGE <rows>        a page was committed; the table's row count
//     INPAGE <k>         page k is written but not committed; the writer
//                        then waits for ever, its transaction open
//     DONE <status>      the task has ended (Complete, Error)
//
// It ends with 0 once the task has completed, 1 when it failed, 2 on bad
// arguments or when the task does not end within two minutes.

#include "Qz.FMX.Platform.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.CacheManager.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Data.App.h"
#include "Shopify.Messaging.h"
#include "Shopify.ViewModel.Child.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int RunTimeoutMs = 120000;

void Print(const QString& ALine)
{
    static std::mutex lock;
    const std::lock_guard guard(lock);
    std::fputs(qPrintable(ALine + u'\n'), stdout);
    std::fflush(stdout);
}

// The products task, stopped for good inside one page's transaction once
// every row of that page is written when AStopInPage is above 0. Its status
// goes to AOutcome when the manager frees it.
class TStoppingProductCacheTask : public TProductCacheTask
{
public:
    TStoppingProductCacheTask(int AStopInPage, std::atomic<TQzTaskStatus>& AOutcome)
        : FStopInPage(AStopInPage)
        , FOutcome(AOutcome)
    {
    }
    ~TStoppingProductCacheTask() override { FOutcome = GetStatus(); }
    Q_DISABLE_COPY_MOVE(TStoppingProductCacheTask)

protected:
    TPageResult WriteRows(const QJsonObject& AConnection, TFDCommand& ACommand) override
    {
        const TPageResult result = TProductCacheTask::WriteRows(AConnection, ACommand);
        if (++FPage == FStopInPage) {
            Print(QStringLiteral("INPAGE %1").arg(FPage));
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return result;
    }

private:
    const int FStopInPage;
    std::atomic<TQzTaskStatus>& FOutcome;
    int FPage = 0;
};

QString StatusName(TQzTaskStatus AStatus)
{
    switch (AStatus) {
    case TQzTaskStatus::Complete:
        return QStringLiteral("Complete");
    case TQzTaskStatus::Error:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Other");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption domain(QStringLiteral("domain"), QString(), QStringLiteral("host"));
    const QCommandLineOption store(QStringLiteral("store"), QString(), QStringLiteral("name"));
    const QCommandLineOption token(QStringLiteral("token"), QString(), QStringLiteral("token"));
    const QCommandLineOption stopInPage(QStringLiteral("stop-in-page"), QString(),
                                        QStringLiteral("k"), QStringLiteral("0"));
    parser.addOptions({domain, store, token, stopInPage});
    parser.process(app);
    if (!parser.isSet(domain) || !parser.isSet(store) || !parser.isSet(token))
        return 2;

    auto connection = std::make_shared<TShopifyConnection>();
    connection->SetStoreDomain(parser.value(domain));
    connection->SetCredentials(TShopifyCredentials::Create(
        parser.value(store), QStringLiteral("api-key"), parser.value(token)));
    TPlatformServicesHelper::HAddPlatformService<IShopifyConnection>(IShopifyConnection::IID(),
                                                                     connection);
    const QString storeName = parser.value(store);
    auto database = std::make_shared<TDataApp>([storeName] { return storeName; });
    database->Reconnect();
    TPlatformServicesHelper::HAddPlatformService<IDataConnection>(IDataConnection::IID(), database);
    TPagedCacheTask::SetCountRangeEventSender(nullptr);
    Print(QStringLiteral("FILE ") + database->FileName());

    const TMessageManager::TSubscriptionID counts
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductCountChange>(
            [](const TMessageProductCountChange& AMessage) {
                Print(QStringLiteral("PAGE %1").arg(AMessage.Value()));
            });

    // Where the products list starts the task: after the product inserted last.
    const QString cursor = TViewModelChild::ResumeCursorOf(
        database->GetLastTableFieldValue(QStringLiteral("products"), QStringLiteral("id")));
    Print(QStringLiteral("RESUME ") + (cursor.isEmpty() ? QStringLiteral("-") : cursor));

    std::atomic<TQzTaskStatus> status {TQzTaskStatus::Wait};
    bool ended = false;
    {
        TCacheManager manager;
        auto task
            = std::make_unique<TStoppingProductCacheTask>(parser.value(stopInPage).toInt(), status);
        task->SetArgs(QStringLiteral("cursor"), cursor);
        manager.AddTask(std::move(task), true);
        ended = TMainThread::WaitFor([&manager] { return manager.GetCount() == 0; }, RunTimeoutMs);
    }
    TMessageManager::DefaultManager().Unsubscribe<TMessageProductCountChange>(counts);
    if (!ended)
        return 2;
    Print(QStringLiteral("DONE ") + StatusName(status));
    return status == TQzTaskStatus::Complete ? 0 : 1;
}
