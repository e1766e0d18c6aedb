#pragma once

// The store cache the benchmarks read and write: a cache database of 100,000
// generated products with realistic sizes (a description and its HTML of
// about 1 KB each, tags, SEO texts, three dates), 2.5 variants and 2 images
// per product on average, in a home folder of its own. The application opens
// it as it opens any store's cache (TDataApp, registered as the
// IDataConnection platform service); the benchmarks' bare side reads and
// writes the same file through a connection of the SQLite C API.
//
// Also the answers of the store the benchmarks write: a page of products as
// the store sends it.
//
// Main thread only. The shared cache is generated on first use (a few
// seconds) and removed when the benchmarks have ended.

#include "Shopify.Data.App.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

struct sqlite3;

class TBenchCache
{
public:
    static constexpr int Products = 100000;
    static constexpr int FirstProduct = 1001;
    static constexpr int PageSize = 50;
    static inline const QString StoreName = QStringLiteral("bench-store");

    // The generated cache, registered as the IDataConnection service.
    static TBenchCache& Shared();

    // Opens the cache of a home folder generated before (by another process)
    // and registers it; sets HOME to that folder.
    explicit TBenchCache(const QString& AHome);
    ~TBenchCache();
    TBenchCache(const TBenchCache&) = delete;
    TBenchCache& operator=(const TBenchCache&) = delete;

    const QString& Home() const { return FHome; }
    TDataApp& Database() const { return *FDatabase; }
    // A connection of the C API of its own on the file.
    sqlite3* Raw() const { return FRaw; }

    // "gid://shopify/Product/<n>"
    static QString ProductId(int ANumber);

    // The body of the store's answer to the products cache task's query: a
    // page of ACount products numbered from AFirst, with the generated
    // cache's sizes, their dates in the store's UTC form, and the cost.
    static QByteArray ProductPageAnswer(int AFirst, int ACount);

private:
    TBenchCache();
    void Open();
    void Generate();

    std::unique_ptr<QTemporaryDir> FTemporaryHome;
    QString FHome;
    QByteArray FSavedHome;
    std::shared_ptr<TDataApp> FDatabase;
    sqlite3* FRaw = nullptr;
};
