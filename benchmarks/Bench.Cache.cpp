#include "Bench.Cache.h"

#include "Bench.Registry.h"
#include "Qz.FMX.Platform.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <array>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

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

const QDateTime CreatedFrom(QDate(2019, 1, 1), QTime(9, 0), Qt::UTC);
const QString StoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The generated shape of one product, shared by the cache rows and the
// store's answers, so that both carry the same sizes.
struct TGenerated
{
    int Number;
    int Index;

    std::string Title() const
    {
        return std::string(Materials[size_t(Index % 10)]) + ' ' + Styles[size_t(Index / 60 % 10)]
            + ' ' + Types[size_t(Index / 10 % 6)] + ' ' + std::to_string(Number);
    }
    std::string Handle() const
    {
        std::string handle;
        for (const char c : Title())
            handle += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        return handle;
    }
    const char* Status() const
    {
        return Index % 25 == 24 ? "ARCHIVED" : Index % 10 == 9 ? "DRAFT" : "ACTIVE";
    }
    const char* Vendor() const { return Vendors[size_t(Index * 3 % 8)]; }
    const char* Type() const { return Types[size_t(Index / 10 % 6)]; }
    std::string Description() const
    {
        std::string text;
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
        for (int k = 0; k <= Index % 4; ++k)
            tags.append(QString::fromLatin1(Tags[size_t((Index + k * 5) % 12)]));
        return tags;
    }
    std::string SeoTitle() const { return Title() + " | Crateline"; }
    std::string SeoDescription() const { return Description().substr(0, 160); }
    int Inventory() const { return Index % 97 - 3; }
    int Variants() const { return 1 + Index % 4; }
    int Images() const { return Index % 5; }
    QDateTime Created() const { return CreatedFrom.addSecs(qint64(Index) * 37 * 60); }
    QDateTime Updated() const { return Created().addSecs(qint64(Index % 500) * 3600 + 90); }
    QDateTime Published() const
    {
        return qstrcmp(Status(), "ACTIVE") == 0 ? Created().addDays(1) : QDateTime();
    }
};

std::string Stored(const QDateTime& AValue)
{
    return AValue.isValid() ? AValue.toLocalTime().toString(StoredFormat).toStdString()
                            : std::string();
}

QString Wire(const QDateTime& AValue)
{
    return AValue.toUTC().toString(Qt::ISODate);
}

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

} // namespace

TBenchCache& TBenchCache::Shared()
{
    static std::unique_ptr<TBenchCache> cache;
    if (!cache) {
        cache.reset(new TBenchCache());
        AddBenchCleanup([] { cache.reset(); });
    }
    return *cache;
}

TBenchCache::TBenchCache()
    : FTemporaryHome(std::make_unique<QTemporaryDir>())
    , FHome(FTemporaryHome->path())
    , FSavedHome(qgetenv("HOME"))
{
    Open();
    Generate();
}

TBenchCache::TBenchCache(const QString& AHome)
    : FHome(AHome)
    , FSavedHome(qgetenv("HOME"))
{
    Open();
}

TBenchCache::~TBenchCache()
{
    sqlite3_close(FRaw);
    TPlatformServicesHelper::HRemovePlatformService(IDataConnection::IID());
    FDatabase.reset();
    qputenv("HOME", FSavedHome);
}

void TBenchCache::Open()
{
    // The data folder, and so the cache file, lies in the home folder.
    qputenv("HOME", FHome.toUtf8());
    FDatabase = std::make_shared<TDataApp>([] { return StoreName; });
    FDatabase->Reconnect();
    TPlatformServicesHelper::HAddPlatformService<IDataConnection>(IDataConnection::IID(),
                                                                  FDatabase);
    if (sqlite3_open_v2(FDatabase->FileName().toUtf8().constData(), &FRaw, SQLITE_OPEN_READWRITE,
                        nullptr)
        != SQLITE_OK)
        throw std::runtime_error("the generated cache cannot be opened");
    sqlite3_busy_timeout(FRaw, 5000);
}

void TBenchCache::Generate()
{
    std::fprintf(stderr, "Generating a cache of %d products...\n", Products);
    // The disk's own speed is no part of what is measured.
    Exec(FRaw, "PRAGMA synchronous = OFF");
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
    const std::array sizes {"S", "M", "L", "XL"};
    for (int i = 0; i < Products; ++i) {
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
            const qint64 number = 60000000 + qint64(p.Number) * 10 + k;
            const std::string file = "https://cdn.example.com/s/files/1/0555/products/p"
                + std::to_string(p.Number) + '-' + std::to_string(k);
            image.Text(1, "gid://shopify/ProductImage/" + std::to_string(number))
                .Text(2, id)
                .Text(3, title)
                .Text(4, file + ".jpg?v=1656670830")
                .Text(5, file + "_300x300.jpg?v=1656670830")
                .Int(6, k)
                .Run();
        }
    }
    Exec(FRaw, "COMMIT");
    Exec(FRaw, "PRAGMA synchronous = FULL");
}

QString TBenchCache::ProductId(int ANumber)
{
    return QStringLiteral("gid://shopify/Product/%1").arg(ANumber);
}

QByteArray TBenchCache::ProductPageAnswer(int AFirst, int ACount)
{
    QJsonArray edges;
    for (int number = AFirst; number < AFirst + ACount; ++number) {
        const TGenerated p {number, (number - FirstProduct) % Products};
        const QDateTime published = p.Published();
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
