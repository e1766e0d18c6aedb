#pragma once

// Header-only: the store faults that the fault tests put each part of the
// application through, one table shared by the families of tests, and the
// helpers they share. A held answer has tests of its own: what matters there
// is what the application does while it waits.

#include "FakeStore.h"
#include "Qz.Data.SQLite.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.CacheManager.h"
#include "Shopify.CacheTask.Paged.h"
#include "TestCore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

struct TStoreFault
{
    enum TKind
    {
        Status, // an answer with a status other than 2xx
        Throttled, // the store's "Throttled": no data, asked again later
        NonJson, // a 200 whose body is not JSON
        ErrorsWithData, // the query runs; "errors" come beside the data
        Dropped, // the connection closes without an answer
    };

    const char* Name;
    TKind Kind;
    int StatusCode;
    // How a cache task reports the failed request in its log line; empty
    // for a fault that is no failure.
    QString CacheReport;
    // The message that the mutation controller's error handler gets for an
    // edit that meets the fault; empty where the change is applied and
    // nothing is reported (errors beside the data; a throttled edit, sent
    // again once the store's bucket allows).
    QString EditReport;
    // The line a list logs when its page meets the fault.
    QString ListReport;

    // The next ACount requests to the store meet the fault.
    void Arrange(FakeStore& AStore, int ACount = 1) const
    {
        if (Kind == Throttled) {
            AStore.throttleNext(ACount);
            return;
        }
        for (int i = 0; i < ACount; ++i)
            AStore.queueFault(Fault());
    }

    QJsonObject Fault() const
    {
        switch (Kind) {
        case Status:
            return FakeFault::status(StatusCode);
        case NonJson:
            return FakeFault::nonJson();
        case ErrorsWithData:
            return FakeFault::errorsWithData(QStringLiteral("Internal error on the store"));
        case Dropped:
            return FakeFault::drop();
        case Throttled:
            break;
        }
        return {};
    }
};

inline void PrintTo(const TStoreFault& AFault, std::ostream* AStream)
{
    *AStream << AFault.Name;
}

// A refused token (a 401) is no fault to go on after: nothing more goes out
// with it (Shopify.API.GraphQL.Client.Faults.Test.cpp).
// clang-format off
inline const TStoreFault StoreFaults[] = {
    {"NotFound404", TStoreFault::Status, 404,
     "StatusCode: 404; StatusText: Not Found", "StatusCode: 404; StatusText: Not Found",
     "Not Found"},
    {"ServerError500", TStoreFault::Status, 500,
     "StatusCode: 500; StatusText: Internal Server Error",
     "StatusCode: 500; StatusText: Internal Server Error",
     "Internal Server Error"},
    {"Throttled", TStoreFault::Throttled, 0,
     "", "",
     "Response Error Message: Throttled"},
    {"NonJson200", TStoreFault::NonJson, 0,
     "Invalid JSON at offset 1: illegal value", "Invalid JSON at offset 1: illegal value",
     "Exception EJSONParseException message: Invalid JSON at offset 1: illegal value "
     "(in TViewModelChild.GetData)"},
    {"ErrorsWithData", TStoreFault::ErrorsWithData, 0,
     "Internal error on the store", "",
     "Response Error Message: Internal error on the store"},
    {"DroppedConnection", TStoreFault::Dropped, 0,
     "Empty reply from server", "Empty reply from server",
     "Exception ENetHTTPClientException message: Empty reply from server "
     "(in TViewModelChild.GetData)"},
};
// clang-format on

// A 401 as the store words a token it does not know.
inline QJsonObject RefusedTokenFault()
{
    return FakeFault::status(401,
                             "{\"errors\":\"[API] Invalid API key or access token "
                             "(unrecognized login or wrong password)\"}",
                             "application/json");
}

inline std::string StoreFaultName(const ::testing::TestParamInfo<TStoreFault>& AInfo)
{
    return AInfo.param.Name;
}

constexpr int FaultWaitMs = 60000;

inline QString CursorOf(int ANumber)
{
    return QString::fromLatin1(
        QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(ANumber).toLatin1().toBase64());
}

inline QStringList ProductIds(int AFirst, int ALast)
{
    QStringList ids;
    for (int number = AFirst; number <= ALast; ++number)
        ids.append(FakeCatalogue::productId(number));
    return ids;
}

inline QString QueryOf(const QJsonObject& ALogEntry)
{
    return QJsonDocument::fromJson(ALogEntry["body"].toString().toUtf8())["query"].toString();
}

// The "after" of each page of the products cache task that the store was
// asked for, in order ("" for the first page).
inline QStringList CachePagesAsked(FakeStore& AStore)
{
    QStringList pages;
    for (const QJsonObject& entry : AStore.requestLog()) {
        const QString query = QueryOf(entry);
        if (!query.startsWith(QStringLiteral("{ products(first: 100")))
            continue;
        const qsizetype start = query.indexOf(QStringLiteral("after: \""));
        pages.append(start < 0 ? QString()
                               : query.mid(start + 8, query.indexOf(u'"', start + 8) - start - 8));
    }
    return pages;
}

// The products table of the cache file holds every product of the store once,
// inserted in the store's order, each with the store's title.
inline void ExpectTheStoresCatalogue(FakeStore& AStore, TSQLiteConnection& AFile)
{
    AStore.setAvailablePoints(1000);
    const QJsonArray edges = AStore
                                 .postGraphQL(QStringLiteral(
                                     "{ products(first: 250) { edges { node { id title } } } }"))
                                 .json()["data"]["products"]["edges"]
                                 .toArray();
    const QList<QVariantList> rows
        = AFile.Query(QStringLiteral("SELECT id, title FROM products ORDER BY rowid")).Rows;
    ASSERT_EQ(rows.size(), edges.size());
    ASSERT_EQ(rows.size(), FakeCatalogue::Products);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value(0).toString(), edges[i]["node"]["id"].toString()) << i;
        EXPECT_EQ(rows[i].value(1).toString(), edges[i]["node"]["title"].toString()) << i;
    }
    EXPECT_EQ(
        AFile.Query(QStringLiteral("PRAGMA integrity_check")).Rows.value(0).value(0).toString(),
        QStringLiteral("ok"));
}

// Gives the test core the cache database registered for the test binary.
inline void UseTheRegisteredDatabase(TTestCore& ACore)
{
    std::shared_ptr<IDataConnection> database;
    TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), database);
    ACore.SetDataConnection(database);
}

// Registers AManager as the platform's cache manager, the cache tasks
// sending no count notices.
inline void RegisterCacheManager(const std::shared_ptr<TCacheManager>& AManager)
{
    TPagedCacheTask::SetCountRangeEventSender(nullptr);
    TPlatformServicesHelper::HAddPlatformService<ICacheManager>(ICacheManager::IID(), AManager);
}

// Stops and frees AManager's tasks and undoes RegisterCacheManager.
inline void UnregisterCacheManager(TCacheManager& AManager)
{
    AManager.Clear();
    TPlatformServicesHelper::HRemovePlatformService(ICacheManager::IID());
    TPagedCacheTask::SetCountRangeEventSender({});
}
