#pragma once

// The store caches the benchmarks read and write: cache databases of
// generated products with realistic sizes (a description and its HTML of
// about 1 KB each, tags, SEO texts, three dates), 2.5 variants and 2 images
// per product on average, each in a home folder of its own, with the
// originals of page 1's pictures (JPEG, 1200 x 900) in its image folder. The
// application opens a cache as it opens any store's (TDataApp, registered as
// the IDataConnection platform service and given by the benchmarks' core,
// with a thumbnail manager); the benchmarks' bare side reads and writes the
// same file through a connection of the SQLite C API.
//
// The sizes of a run and the folder the caches are kept in are run options:
// --cache-size=10000,100000,1000000 (100,000 by default) and
// --bench-data=<folder> (or the variable CRATELINE_BENCH_DATA). A cache is
// generated when its folder lacks it (about 10 s per 100,000 products, 6 KB
// of disk per product) and kept for later runs; without a folder the caches
// go to a temporary one, removed when the benchmarks end.
//
// Also the answers of the store the benchmarks write: a page of products as
// the store sends it.
//
// Main thread only.

#include "Shopify.Data.App.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class IGridThumbsManager;
struct sqlite3;

class TBenchCache
{
public:
    static constexpr int FirstProduct = 1001;
    static constexpr int PageSize = 50;
    // Page 1's products with pictures: four in five have images.
    static constexpr int PagePictures = 40;
    static inline const QString StoreName = QStringLiteral("bench-store");

    // Takes the cache options out of the program's arguments, before the
    // benchmark library reads them; false, with a message, for a wrong one.
    static bool Configure(int& AArgc, char** AArgv);
    // The cache sizes of the run, smallest first.
    static const QList<int>& Sizes();
    // The cache of that many products, opened (generated first when its
    // folder lacks it) on first use, and made the active one.
    static TBenchCache& Of(int AProducts);
    // The thumbnail manager the core gives from now on.
    static void UseThumbsManager(std::shared_ptr<IGridThumbsManager> AManager);

    // Opens the cache of a home folder generated before (by another process)
    // and makes it the active one.
    explicit TBenchCache(const QString& AHome);
    ~TBenchCache();
    TBenchCache(const TBenchCache&) = delete;
    TBenchCache& operator=(const TBenchCache&) = delete;

    // Makes this cache the one the application sees: the IDataConnection
    // service and the core's data connection, HOME its folder (and so the
    // image cache's folder too).
    void Activate();

    int Products() const { return FProducts; }
    const QString& Home() const { return FHome; }
    TDataApp& Database() const { return *FDatabase; }
    // A connection of the C API of its own on the file.
    sqlite3* Raw() const { return FRaw; }
    // The files of page 1's pictures, in the order of the page's products.
    QStringList PictureFiles() const;

    // "gid://shopify/Product/<n>"
    static QString ProductId(int ANumber);

    // The body of the store's answer to the products cache task's query: a
    // page of ACount products numbered from AFirst, with the generated
    // caches' sizes, their dates in the store's UTC form, and the cost.
    static QByteArray ProductPageAnswer(int AFirst, int ACount);

private:
    TBenchCache(int AProducts, const QString& AHome);
    void Open();
    bool IsGenerated() const;
    void Generate();
    void WritePictures() const;

    int FProducts = 0;
    QString FHome;
    QByteArray FSavedHome;
    std::shared_ptr<TDataApp> FDatabase;
    sqlite3* FRaw = nullptr;
};
