/*
 * Builds SQLite product caches of chosen sizes for benchmarks, and builds the store's paged
 * product answers with the same shapes. Configure reads the sizes and the data folder from the
 * arguments. Of(n) then makes or reuses one TBenchCache per size, in its own folder under the data
 * folder. A new or unmarked folder gets its rows through prepared inserts, pictures for the first
 * page and a mark file. TGenerated derives every field from a product's number and index, so cache
 * rows and JSON answers agree. Activating a cache rewrites the HOME variable, the registered data
 * connection, the bench core's database and the image cache folder; cleanups undo these in reverse
 * order of creation.
 */
#include "Bench.Cache.h"

#include "Bench.Registry.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Classes.h"
#include "Shopify.Services.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

// TGenerated picks from these arrays with fixed moduli (10, 6, 10, 8, 12); only Sentences is
// indexed through its size, so changing another array's length means changing its modulus too.
constexpr std::array Materials {"Oak",   "Pine",   "Birch",  "Beech", "Walnut",
                                "Steel", "Willow", "Bamboo", "Cedar", "Maple"};
constexpr std::array Types {"Crate", "Box", "Shelf", "Basket", "Trolley", "Accessory"};
constexpr std::array Styles {"Classic", "Compact", "Deluxe", "Stackable", "Rustic",
                             "Slim",    "Tall",    "Wide",   "Folding",   "Mini"};
constexpr std::array Vendors {"Crateline", "Nordholz", "Kistenwerk",  "Oak & Iron",
                              "Boxwell",   "Regalia",  "Fjord Goods", "Café Mobil"};
constexpr std::array Tags {"eco",     "handmade", "sale", "new",     "bestseller", "outdoor",
                           "kitchen", "storage",  "gift", "limited", "vintage",    "modular"};
constexpr std::array Sentences {
    "Built from solid timber that was dried slowly, so it keeps its shape in damp cellars.",
    "Every joint is glued and pinned, and the edges are rounded by hand before oiling.",
    "Stacks safely up to six high when loaded with bottles, books or preserving jars.",
    "The handles are cut into the end boards, wide enough for a gloved hand.",
    "Finished with a food-safe oil that brings out the grain and repels water.",
    "Ships flat in a recycled carton and goes together in minutes without tools.",
    "Made in a small workshop that plants two trees for every one it uses.",
    "The base is slatted so that fruit and vegetables stay fresh for longer.",
    "Fits standard shelving of thirty centimetres depth in shops and pantries.",
    "A neat label holder on the front takes cards of up to seven centimetres.",
    "Light enough to carry when full, strong enough to stand on when empty.",
    "Each piece is unique: knots and colour vary with the wood it was cut from.",
    "Wipe clean with a damp cloth; re-oil once a year to keep the surface supple.",
    "Market traders use them as display risers, shelves and transport boxes at once.",
    "The steel corners protect the wood where crates knock against each other.",
    "Comes with felt pads so that it does not scratch floors or worktops.",
};

// A fixed UTC base, so every run produces the same timestamps.
const QDateTime CreatedFrom(QDate(2019, 1, 1), QTime(9, 0), Qt::UTC);
// Local time with milliseconds: the form in which the cache rows hold date-times.
const QString StoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The generated shape of one product, shared by the cache rows and the
// store's answers, so that both carry the same sizes.
struct TGenerated
{
    // Number: the product's id number; Index: its position, from which every other field is
    // derived.
    int Number;
    int Index;

    std::string Title() const
    {
        // Index 123 gives Materials[3] "Beech", Styles[123/60%10 = 2] "Deluxe" and Types[12%6 = 0]
        // "Crate", so the title reads "Beech Deluxe Crate <Number>".
        return std::string(Materials[size_t(Index % 10)]) + ' ' + Styles[size_t(Index / 60 % 10)]
            + ' ' + Types[size_t(Index / 10 % 6)] + ' ' + std::to_string(Number);
    }
    std::string Handle() const
    {
        std::string handle;
        // Spaces become hyphens and letters lower case, so "Beech Deluxe Crate 7" becomes
        // "beech-deluxe-crate-7"; the unsigned char cast keeps tolower's argument in range.
        for (const char c : Title())
            handle += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        return handle;
    }
    const char* Status() const
    {
        // The archive test comes first, so Index 49 (49%25 = 24) is archived although 49%10 = 9;
        // Index 9 is a draft.
        return Index % 25 == 24 ? "ARCHIVED" : Index % 10 == 9 ? "DRAFT" : "ACTIVE";
    }
    // 3 and 8 share no factor, so consecutive indices cycle through all eight vendors.
    const char* Vendor() const { return Vendors[size_t(Index * 3 % 8)]; }
    const char* Type() const { return Types[size_t(Index / 10 % 6)]; }
    std::string Description() const
    {
        std::string text;
        // Adds sentences until the text reaches 1000 characters, so it ends just past that length;
        // the SEO description below is therefore always a full 160 characters.
        for (size_t k = 0; text.size() < 1000; ++k) {
            if (!text.empty())
                text += ' ';
            text += Sentences[(size_t(Index) * 7 + k * 3) % Sentences.size()];
        }
        return text;
    }
    std::string Html() const
    {
        std::string html = "<p>";
        // The paragraph grows to at least 880 characters before the fixed list is appended.
        for (size_t k = 0; html.size() < 880; ++k)
            html += std::string(Sentences[(size_t(Index) * 5 + k * 7) % Sentences.size()]) + ' ';
        html += "</p><ul><li>Material: ";
        html += Materials[size_t(Index % 10)];
        html += "</li><li>Vendor: ";
        html += Vendor();
        html += "</li><li>Care: oil once a year</li></ul>";
        return html;
    }
    QStringList TagList() const
    {
        QStringList tags;
        // Adds Index%4 + 1 tags, from one to four; the offsets 0, 5, 10 and 15 fall on distinct
        // slots modulo 12, so no tag repeats.
        for (int k = 0; k <= Index % 4; ++k)
            tags.append(QString::fromLatin1(Tags[size_t((Index + k * 5) % 12)]));
        return tags;
    }
    std::string SeoTitle() const { return Title() + " | Crateline"; }
    std::string SeoDescription() const { return Description().substr(0, 160); }
    // Ranges from -3 to 93; values up to 0 (Index%97 from 0 to 3) mark the product as having
    // out-of-stock variants.
    int Inventory() const { return Index % 97 - 3; }
    // One to four variants, matching the four size names Generate indexes with v - 1.
    int Variants() const { return 1 + Index % 4; }
    // Zero to four images; an index divisible by 5 has none, and PictureFiles skips it.
    int Images() const { return Index % 5; }
    std::string ImageFile(int AImage) const
    {
        return "https://cdn.example.com/s/files/1/0555/products/p" + std::to_string(Number) + '-'
            + std::to_string(AImage);
    }
    std::string ImageUrl(int AImage) const { return ImageFile(AImage) + ".jpg?v=1656670830"; }
    // Products are created 37 minutes apart; the update adds Index%500 hours plus 90 seconds, so
    // updatedAt is always later than createdAt.
    QDateTime Created() const { return CreatedFrom.addSecs(qint64(Index) * 37 * 60); }
    QDateTime Updated() const { return Created().addSecs(qint64(Index % 500) * 3600 + 90); }
    QDateTime Published() const
    {
        // Only active products are published, one day after creation; the others get a null
        // date-time, stored as NULL and sent as JSON null.
        return qstrcmp(Status(), "ACTIVE") == 0 ? Created().addDays(1) : QDateTime();
    }
};

std::string Stored(const QDateTime& AValue)
{
    // An invalid date-time gives an empty string, which TStatement::Text binds as NULL.
    return AValue.isValid() ? AValue.toLocalTime().toString(StoredFormat).toStdString()
                            : std::string();
}

QString Wire(const QDateTime& AValue)
{
    // The answers carry UTC ISO text, while the cache rows hold local time in StoredFormat.
    return AValue.toUTC().toString(Qt::ISODate);
}

// Owns one prepared statement: construction throws with SQLite's message if preparation fails, the
// destructor finalises it, and the binders return *this so a whole row chains into one expression.
class TStatement
{
public:
    TStatement(sqlite3* ADb, const char* ASQL)
        : FDb(ADb)
    {
        if (sqlite3_prepare_v2(ADb, ASQL, -1, &FStatement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(ADb));
    }
    ~TStatement() { sqlite3_finalize(FStatement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Text(int AIndex, const std::string& AValue)
    {
        // An empty value is bound as NULL, not as empty text; SQLITE_TRANSIENT makes SQLite copy
        // the bytes, because most arguments are temporaries.
        if (AValue.empty())
            sqlite3_bind_null(FStatement, AIndex);
        else
            sqlite3_bind_text(FStatement, AIndex, AValue.data(), int(AValue.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Int(int AIndex, qint64 AValue)
    {
        sqlite3_bind_int64(FStatement, AIndex, AValue);
        return *this;
    }
    TStatement& Real(int AIndex, double AValue)
    {
        sqlite3_bind_double(FStatement, AIndex, AValue);
        return *this;
    }
    void Run()
    {
        // An INSERT must finish with SQLITE_DONE; the reset lets the same statement run again.
        // Reset keeps bindings, so each row rebinds every parameter.
        if (sqlite3_step(FStatement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(FDb));
        sqlite3_reset(FStatement);
    }

private:
    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
};

void Exec(sqlite3* ADb, const char* ASQL)
{
    if (sqlite3_exec(ADb, ASQL, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(ADb));
}

// The shapes of the store's answers repeat after this many products.
constexpr int AnswerShapes = 100000;
// What the folder of a generated cache holds once it is complete.
const QString GeneratedMark = QStringLiteral("generated");

// The run's options.
struct TOptions
{
    // One size unless --cache-size gives others.
    QList<int> Sizes {100000};
    QString Folder;
    // Set only when no folder is given; it keeps the temporary folder alive for the whole run.
    std::unique_ptr<QTemporaryDir> Temporary;
};

TOptions& Options()
{
    // Made on first use, so Configure and the caches share one set of options.
    static TOptions options;
    return options;
}

// The core the benchmarks' application parts see: the active cache and a
// thumbnail manager, nothing else.
class TBenchCore : public ICore
{
public:
    // The benchmarks get null for every service except the database and the thumbnail manager.
    std::shared_ptr<IShopifyConnection> GetApiConnection() const override { return nullptr; }
    std::shared_ptr<IDataConnection> GetDataConnection() const override { return FDatabase; }
    std::shared_ptr<IQzNotificationCenter> GetNotificationCenter() const override
    {
        return nullptr;
    }
    std::shared_ptr<ITaskManager> GetTaskManager() const override { return nullptr; }
    std::shared_ptr<IGridThumbsManager> GetGridThumbsManager() const override { return FThumbs; }
    std::shared_ptr<IDataStyles> GetDataStyles() const override { return nullptr; }
    std::shared_ptr<IMutationController> GetMutationController() const override { return nullptr; }
    void UpdateSplashMessage(const QString&) override { }

    std::shared_ptr<IDataConnection> FDatabase;
    std::shared_ptr<IGridThumbsManager> FThumbs;
};

std::shared_ptr<TBenchCore> BenchCore()
{
    // Made once and published through the shared Core pointer; the registered cleanup clears both.
    static std::shared_ptr<TBenchCore> core;
    if (!core) {
        core = std::make_shared<TBenchCore>();
        Core = core;
        AddBenchCleanup([] {
            Core.reset();
            core.reset();
        });
    }
    return core;
}

// The value of an option "--name=value" taken out of the arguments.
bool TakeOption(int& AArgc, char** AArgv, const char* AName, QString& AValue)
{
    // For "cache-size" the prefix is "--cache-size=".
    const std::string prefix = std::string("--") + AName + '=';
    for (int i = 1; i < AArgc; ++i) {
        if (std::strncmp(AArgv[i], prefix.c_str(), prefix.size()) != 0)
            continue;
        AValue = QString::fromLocal8Bit(AArgv[i] + prefix.size());
        // Removes the matched argument by moving the later ones down one place, so whatever parses
        // the arguments next never sees it; only the first match is taken.
        std::copy(AArgv + i + 1, AArgv + AArgc, AArgv + i);
        --AArgc;
        return true;
    }
    return false;
}

} // namespace

bool TBenchCache::Configure(int& AArgc, char** AArgv)
{
    TOptions& options = Options();
    QString sizes;
    if (TakeOption(AArgc, AArgv, "cache-size", sizes)) {
        options.Sizes.clear();
        // "5000, 1000,5000" yields 5000, 1000 and 5000; any entry that is not a number or is under
        // 2 * PageSize fails the whole option.
        for (const QString& text : sizes.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int size = text.trimmed().toInt(&ok);
            if (!ok || size < 2 * PageSize) {
                std::fprintf(stderr, "--cache-size: %s is no size of at least %d products\n",
                             qPrintable(text), 2 * PageSize);
                return false;
            }
            options.Sizes.append(size);
        }
        // Sorted and deduplicated, so the sizes above run as 1000 then 5000.
        std::sort(options.Sizes.begin(), options.Sizes.end());
        options.Sizes.erase(std::unique(options.Sizes.begin(), options.Sizes.end()),
                            options.Sizes.end());
    }
    // The folder comes from the option first, then from the environment variable, and last from a
    // new temporary folder.
    if (!TakeOption(AArgc, AArgv, "bench-data", options.Folder))
        options.Folder = qEnvironmentVariable("CRATELINE_BENCH_DATA");
    if (options.Folder.isEmpty()) {
        options.Temporary = std::make_unique<QTemporaryDir>();
        options.Folder = options.Temporary->path();
    }
    // Also fails when the data folder cannot be created.
    return !options.Sizes.isEmpty() && QDir().mkpath(options.Folder);
}

void TBenchCache::UseThumbsManager(std::shared_ptr<IGridThumbsManager> AManager)
{
    BenchCore()->FThumbs = std::move(AManager);
}

const QList<int>& TBenchCache::Sizes()
{
    return Options().Sizes;
}

TBenchCache& TBenchCache::Of(int AProducts)
{
    // One cache per product count, kept for the whole run; every call activates the requested one
    // again.
    static std::map<int, std::unique_ptr<TBenchCache>> caches;
    std::unique_ptr<TBenchCache>& cache = caches[AProducts];
    if (!cache) {
        const QString home
            = QDir(Options().Folder).filePath(QStringLiteral("products-%1").arg(AProducts));
        cache.reset(new TBenchCache(AProducts, home));
        // The last made goes first, as HOME is put back step by step.
        AddBenchCleanup([AProducts] { caches.erase(AProducts); });
    }
    cache->Activate();
    return *cache;
}

TBenchCache::TBenchCache(int AProducts, const QString& AHome)
    : FProducts(AProducts)
    , FHome(AHome)
    , FSavedHome(qgetenv("HOME"))
{
    // The mark holds the product count and is written last, so a folder made for another count or
    // left unfinished is wiped and built again.
    QDir().mkpath(FHome);
    const bool generated = IsGenerated();
    if (!generated)
        QDir(FHome).removeRecursively();
    // Open must come first, because Generate writes through the raw handle that Open opens on the
    // connection's file.
    Open();
    if (!generated) {
        Generate();
        WritePictures();
        QFile mark(QDir(FHome).filePath(GeneratedMark));
        // A missing mark or one not written stops construction, since the next run would not
        // recognise the folder.
        if (!mark.open(QIODevice::WriteOnly) || mark.write(QByteArray::number(FProducts)) <= 0)
            throw std::runtime_error("the generated cache cannot be marked");
    }
}

// Opens an existing cache as it is, with no generation, and takes the product count from its rows.
TBenchCache::TBenchCache(const QString& AHome)
    : FHome(AHome)
    , FSavedHome(qgetenv("HOME"))
{
    Open();
    FProducts = FDatabase->GetCountTableRows(QStringLiteral("products"));
}

TBenchCache::~TBenchCache()
{
    // The data connection is unregistered only if it is still this cache's, since a later cache
    // may have replaced it; HOME goes back to its value before this cache was built.
    sqlite3_close(FRaw);
    std::shared_ptr<IDataConnection> registered;
    TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), registered);
    if (registered == FDatabase)
        TPlatformServicesHelper::HRemovePlatformService(IDataConnection::IID());
    FDatabase.reset();
    qputenv("HOME", FSavedHome);
}

bool TBenchCache::IsGenerated() const
{
    QFile mark(QDir(FHome).filePath(GeneratedMark));
    // readAll().toInt() gives 0 for unreadable text, so a damaged mark never matches a positive
    // count.
    return mark.open(QIODevice::ReadOnly) && mark.readAll().toInt() == FProducts;
}

void TBenchCache::Activate()
{
    // The data folder, the cache file and the image folder lie in the home folder.
    qputenv("HOME", FHome.toUtf8());
    // Also points the platform service, the bench core and the image cache at this cache, so parts
    // that look up the connection in any of these ways see the same database.
    TPlatformServicesHelper::HReplacePlatformService<IDataConnection>(IDataConnection::IID(),
                                                                      FDatabase);
    BenchCore()->FDatabase = FDatabase;
    // Must follow the HOME change, because the image folder lies in the home folder.
    ImageCache().SetCacheDir(TShopifyPath::GetCacheImageDir(StoreName));
}

void TBenchCache::Open()
{
    qputenv("HOME", FHome.toUtf8());
    // Setting HOME before the connection is made puts its file in this cache's folder. The raw
    // handle opens that file without the create flag, so it must exist once Reconnect returns.
    FDatabase = std::make_shared<TDataApp>([] { return StoreName; });
    FDatabase->Reconnect();
    if (sqlite3_open_v2(FDatabase->FileName().toUtf8().constData(), &FRaw, SQLITE_OPEN_READWRITE,
                        nullptr)
        != SQLITE_OK)
        throw std::runtime_error("the generated cache cannot be opened");
    // Two connections share the file, so a lock held by one makes the other wait up to 5 seconds
    // instead of failing at once.
    sqlite3_busy_timeout(FRaw, 5000);
    Activate();
}

void TBenchCache::Generate()
{
    std::fprintf(stderr, "Generating a cache of %d products in %s...\n", FProducts,
                 qPrintable(FHome));
    // The disk's own speed is no part of what is measured.
    Exec(FRaw, "PRAGMA synchronous = OFF");
    // All rows go in one transaction and become visible only at the COMMIT below.
    Exec(FRaw, "BEGIN");
    TStatement product(
        FRaw,
        "INSERT INTO products (id, handle, title, status, productType, vendor, description, "
        "descriptionHtml, tracksInventory, totalInventory, totalVariants, hasOnlyDefaultVariant, "
        "hasOutOfStockVariants, isGiftCard, seo_title, seo_description, tags, createdAt, "
        "updatedAt, publishedAt) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
        "?14, ?15, ?16, ?17, ?18, ?19, ?20)");
    TStatement variant(
        FRaw,
        "INSERT INTO variants (id, id_parent, title, displayName, availableForSale, sku, "
        "barcode, tracked, inventory_item_id, inventoryPolicy, inventoryQuantity, price, "
        "compareAtPrice, taxable, requiresShipping, weight, weightUnit, countryCodeOfOrigin, "
        "harmonizedSystemCode, createdAt, updatedAt, position) VALUES (?1, ?2, ?3, ?4, 1, ?5, "
        "?6, 1, ?7, 'DENY', ?8, ?9, ?10, 1, 1, ?11, 'KILOGRAMS', 'DE', '442190', ?12, ?13, ?14)");
    TStatement image(FRaw,
                     "INSERT INTO images (id, id_parent, altText, width, height, originalSrc, "
                     "transformedSrc, position) VALUES (?1, ?2, ?3, 1200, 900, ?4, ?5, ?6)");
    // Variant v takes sizes[v - 1]; Variants() never exceeds 4.
    const std::array sizes {"S", "M", "L", "XL"};
    for (int i = 0; i < FProducts; ++i) {
        const TGenerated p {FirstProduct + i, i};
        const std::string id = ProductId(p.Number).toStdString();
        const std::string title = p.Title();
        const std::string created = Stored(p.Created());
        const std::string updated = Stored(p.Updated());
        product.Text(1, id)
            .Text(2, p.Handle())
            .Text(3, title)
            .Text(4, p.Status())
            .Text(5, p.Type())
            .Text(6, p.Vendor())
            .Text(7, p.Description())
            .Text(8, p.Html())
            .Int(9, 1)
            .Int(10, p.Inventory())
            .Int(11, p.Variants())
            .Int(12, p.Variants() == 1 ? 1 : 0)
            .Int(13, p.Inventory() <= 0 ? 1 : 0)
            .Int(14, 0)
            .Text(15, p.SeoTitle())
            .Text(16, p.SeoDescription())
            .Text(17, p.TagList().join(u',').toStdString())
            .Text(18, created)
            .Text(19, updated)
            .Text(20, Stored(p.Published()))
            .Run();
        for (int v = 1; v <= p.Variants(); ++v) {
            // Ten numbers are reserved per product and v is at most 4, so ids never collide;
            // number 5, variant 2 gives 20000052 and inventory item 40000052.
            const qint64 number = 20000000 + qint64(p.Number) * 10 + v;
            const std::string size = sizes[size_t(v - 1)];
            variant.Text(1, "gid://shopify/ProductVariant/" + std::to_string(number))
                .Text(2, id)
                .Text(3, size)
                .Text(4, title + " - " + size)
                .Text(5, "SKU-" + std::to_string(number))
                .Text(6, p.Index % 3 == 0 ? "40" + std::to_string(number) : std::string())
                .Text(7, "gid://shopify/InventoryItem/" + std::to_string(number + 20000000))
                .Int(8, (p.Index + v) % 40)
                .Real(9, 10.0 + v * 2.5 + p.Index % 50)
                .Real(10, 14.0 + v * 2.5 + p.Index % 50)
                .Real(11, 0.5 * v)
                .Text(12, created)
                .Text(13, updated)
                .Int(14, v)
                .Run();
        }
        for (int k = 1; k <= p.Images(); ++k) {
            // Image ids use their own range, 60000000 + Number * 10 + k with k at most 4.
            const qint64 number = 60000000 + qint64(p.Number) * 10 + k;
            const std::string file = p.ImageFile(k);
            image.Text(1, "gid://shopify/ProductImage/" + std::to_string(number))
                .Text(2, id)
                .Text(3, title)
                .Text(4, p.ImageUrl(k))
                .Text(5, file + "_300x300.jpg?v=1656670830")
                .Int(6, k)
                .Run();
        }
    }
    Exec(FRaw, "COMMIT");
    // Full synchronisation is restored after the bulk load.
    Exec(FRaw, "PRAGMA synchronous = FULL");
}

QStringList TBenchCache::PictureFiles() const
{
    QStringList files;
    // Only the first page of products gets pictures, one per product for its first image, at the
    // path the image cache gives for that URL.
    for (int i = 0; i < PageSize; ++i) {
        const TGenerated p {FirstProduct + i, i};
        if (p.Images() > 0)
            files.append(ImageCache().GetFilePath(
                TUtils::Url2FileName(QString::fromStdString(p.ImageUrl(1)))));
    }
    return files;
}

void TBenchCache::WritePictures() const
{
    // A photograph's worth of detail, so that decoding costs what it costs
    // for the store's pictures: soft gradients under fine noise.
    QRandomGenerator random(FProducts);
    for (const QString& file : PictureFiles()) {
        QImage picture(1200, 900, QImage::Format_RGB32);
        const int hue = int(random.bounded(360));
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int noise = int(random.bounded(24));
                // Hue drifts across the width, saturation rises from 90 to 164 down the height,
                // and value stays between 120 and 202, all within the HSV ranges.
                line[x] = QColor::fromHsv((hue + x / 10) % 360, 90 + y / 12, 120 + noise + x / 20)
                              .rgb();
            }
        }
        // Parent folders are made first; the JPEG is saved at quality 85.
        if (!QDir().mkpath(QFileInfo(file).path()) || !picture.save(file, "JPG", 85))
            throw std::runtime_error("a picture cannot be written");
    }
}

QString TBenchCache::ProductId(int ANumber)
{
    return QStringLiteral("gid://shopify/Product/%1").arg(ANumber);
}

QByteArray TBenchCache::ProductPageAnswer(int AFirst, int ACount)
{
    QJsonArray edges;
    for (int number = AFirst; number < AFirst + ACount; ++number) {
        // Indices repeat every AnswerShapes products, so a number AnswerShapes + 5 past
        // FirstProduct gets the shape of index 5.
        const TGenerated p {number, (number - FirstProduct) % AnswerShapes};
        const QDateTime published = p.Published();
        // The cursor is the Base64 of a small JSON object that holds the product number as both
        // last id and last value.
        const QString cursor = QString::fromLatin1(
            QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(number).toLatin1().toBase64());
        const QJsonObject node {
            {QStringLiteral("id"), ProductId(number)},
            {QStringLiteral("title"), QString::fromStdString(p.Title())},
            {QStringLiteral("status"), QString::fromLatin1(p.Status())},
            {QStringLiteral("productType"), QString::fromLatin1(p.Type())},
            {QStringLiteral("defaultCursor"), cursor},
            {QStringLiteral("vendor"), QString::fromUtf8(p.Vendor())},
            {QStringLiteral("description"), QString::fromStdString(p.Description())},
            {QStringLiteral("descriptionHtml"), QString::fromStdString(p.Html())},
            {QStringLiteral("tracksInventory"), true},
            {QStringLiteral("totalInventory"), p.Inventory()},
            {QStringLiteral("totalVariants"), p.Variants()},
            {QStringLiteral("hasOnlyDefaultVariant"), p.Variants() == 1},
            {QStringLiteral("hasOutOfStockVariants"), p.Inventory() <= 0},
            {QStringLiteral("isGiftCard"), false},
            {QStringLiteral("handle"), QString::fromStdString(p.Handle())},
            {QStringLiteral("tags"), QJsonArray::fromStringList(p.TagList())},
            {QStringLiteral("seo"),
             QJsonObject {
                 {QStringLiteral("title"), QString::fromStdString(p.SeoTitle())},
                 {QStringLiteral("description"), QString::fromStdString(p.SeoDescription())}}},
            {QStringLiteral("createdAt"), Wire(p.Created())},
            {QStringLiteral("updatedAt"), Wire(p.Updated())},
            {QStringLiteral("publishedAt"),
             published.isValid() ? QJsonValue(Wire(published)) : QJsonValue(QJsonValue::Null)},
        };
        edges.append(
            QJsonObject {{QStringLiteral("cursor"), cursor}, {QStringLiteral("node"), node}});
    }
    const QJsonObject page {
        {QStringLiteral("pageInfo"),
         QJsonObject {{QStringLiteral("hasNextPage"), true},
                      {QStringLiteral("hasPreviousPage"), AFirst > FirstProduct}}},
        {QStringLiteral("edges"), edges},
    };
    // Two points per product plus two: a page of 50 costs 102, leaving 898 available.
    const int cost = 2 + 2 * ACount;
    const QJsonObject extensions {
        {QStringLiteral("cost"),
         QJsonObject {{QStringLiteral("requestedQueryCost"), cost},
                      {QStringLiteral("actualQueryCost"), cost},
                      {QStringLiteral("throttleStatus"),
                       QJsonObject {{QStringLiteral("maximumAvailable"), 1000.0},
                                    {QStringLiteral("currentlyAvailable"), 1000 - cost},
                                    {QStringLiteral("restoreRate"), 50.0}}}}}};
    return QJsonDocument(QJsonObject {{QStringLiteral("data"),
                                       QJsonObject {{QStringLiteral("products"), page}}},
                                      {QStringLiteral("extensions"), extensions}})
        .toJson(QJsonDocument::Compact);
}
