#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

// One plain HTTP exchange over libcurl, for tests that look at the raw answer.
struct TestHttpReply
{
    long status = 0; // 0 when no answer arrived
    QString error; // libcurl's message when the transfer failed
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case

    QByteArray header(const QByteArray& AName) const;
    // The body as a JSON object; const so that json()["a"]["b"] reads nested members.
    const QJsonObject json() const;
};

// Sends one request; never through a proxy. Headers are "Name: value" lines.
TestHttpReply testHttpRequest(const QByteArray& AMethod, const QString& AUrl,
                              const QByteArray& ABody = {}, const QList<QByteArray>& AHeaders = {},
                              int ATimeoutMs = 30000);

// Faults for FakeStore::queueFault; the fake store applies one per Admin API
// request, in arrival order. Members of several faults may be merged into one
// object (a hold followed by a status, say).
struct FakeFault
{
    static QJsonObject status(int AStatus, const QByteArray& ABody = {},
                              const QByteArray& AContentType = {});
    // An answer with this status (301, 302, 307, ...) and a Location header.
    static QJsonObject redirect(int AStatus, const QString& ALocation);
    // A 200 answer whose body is not JSON.
    static QJsonObject nonJson(const QByteArray& ABody = "<html><body>Bad Gateway</body></html>");
    // The query runs, and its answer carries this error beside the data.
    static QJsonObject errorsWithData(const QString& AMessage);
    // The query runs, and the root member with this response key becomes null.
    static QJsonObject nullNode(const QString& AResponseKey);
    // The query runs, and the root member with this response key is left out.
    static QJsonObject missingNode(const QString& AResponseKey);
    static QJsonObject delay(int AMs);
    // The connection is closed without an answer.
    static QJsonObject drop();
    // A 200 whose body of ABytes goes out without a length, as fast as it is read.
    static QJsonObject flood(qint64 ABytes);
    // The request waits until FakeStore::release(id).
    static QJsonObject hold(const QString& AId);
    // AFault for the next request with that root field ("productUpdate"),
    // whatever other requests come first.
    static QJsonObject on(const QString& ARootField, QJsonObject AFault);
};

// The generated catalogue that the fake store serves by default (the shape is
// listed in tests/fakestore/README.md): the numbers and global ids tests rely on.
struct FakeCatalogue
{
    static constexpr int Products = 250; // ids 1001 to 1250
    static constexpr int FirstProduct = 1001;
    static constexpr int CustomCollections = 45; // ids 5001 to 5045
    static constexpr int SmartCollections = 15; // ids 5046 to 5060
    static constexpr int FirstCollection = 5001;

    static QString productId(int ANumber) { return gid("Product", ANumber); }
    static QString variantId(int ANumber) { return gid("ProductVariant", ANumber); }
    static QString inventoryItemId(int ANumber) { return gid("InventoryItem", ANumber); }
    static QString collectionId(int ANumber) { return gid("Collection", ANumber); }
    static QString locationId(int ANumber) { return gid("Location", ANumber); }
    static QString imageId(int ANumber) { return gid("ProductImage", ANumber); }
    // "gid://shopify/InventoryLevel/<location>?inventory_item_id=<item>"
    static QString inventoryLevelId(int ALocation, int AItem);
    static QString gid(const char* AType, int ANumber);
};

// What the next stagedUploadsCreate calls hand out, target by target (the
// i-th target of each call takes the i-th entry); see
// FakeStore::configureUploads.
struct FakeUploadTarget
{
    int status = 201; // the status its upload is answered with
    bool emptyUrl = false; // the target comes without a URL
};

// The fake store (tests/fakestore) as a child process on 127.0.0.1 and its
// control interface. Tests normally use the one shared store of the test
// binary through FakeStoreTest; a test that needs its own fixture or log file
// creates a FakeStore of its own.
class FakeStore
{
public:
    struct Options
    {
        QString storeName = QStringLiteral("crateline-test");
        QString token = QStringLiteral("shpat_fake_access_token");
        QString fixtureFile; // empty: the fake store's default seed data
        QString logFile; // empty: no JSONL request log file
    };

    // Starts the fake store and waits for its port; see isRunning().
    FakeStore();
    explicit FakeStore(const Options& AOptions);
    ~FakeStore();
    FakeStore(const FakeStore&) = delete;
    FakeStore& operator=(const FakeStore&) = delete;

    // The store of this test binary: started on first use, stopped when the
    // application object goes.
    static FakeStore& shared();

    bool isRunning() const;
    QString startError() const;

    QString storeName() const { return FOptions.storeName; }
    QString token() const { return FOptions.token; }
    quint16 port() const { return FPort; }
    // What completes the admin host after the store name: "localhost:<port>".
    QString domain() const;
    QString apiUrl(const QString& AVersion = QStringLiteral("2022-07")) const;
    QString cdnUrl(const QString& APath) const;

    // Posts a document as the application does: JSON body with "query" and,
    // when not empty, "variables"; the store's access token.
    TestHttpReply postGraphQL(const QString& AQuery, const QJsonObject& AVariables = {}) const;

    // Back to the seed data; log, faults, clock, bucket, file settings,
    // uploads and scripted user errors cleared.
    void reset();

    void freezeClock();
    void resumeClock();
    void advanceClock(qint64 AMs);

    void setAvailablePoints(double APoints);
    void throttleNext(int ACount);
    void setOmitExtensions(bool AOmit);
    QJsonObject throttleStatus();

    void queueFault(const QJsonObject& AFault);
    bool waitForHold(const QString& AId, int ATimeoutMs = 10000);
    int release(const QString& AId = {});

    // The next call (or `times` calls) of the mutation answers these user
    // errors ({"field": [...], "message": "..."}). Without `apply` the call
    // changes nothing and its payload holds no object; with it the mutation
    // runs and the errors come on top.
    void scriptUserErrors(const QString& AMutation, const QJsonArray& AUserErrors,
                          bool AApply = false, int ATimes = 1);

    // The targets of later stagedUploadsCreate calls; a negative AMaxTargets
    // hands out one target per file.
    void configureUploads(const QList<FakeUploadTarget>& ATargets, int AMaxTargets = -1);
    // {"targets", "uploads" (each with "key", "status", "problems"),
    //  "appended", "neverUploaded"}: see tests/fakestore/README.md.
    QJsonObject uploadsStatus();
    // The keys that productAppendImages took although their file never arrived.
    QStringList neverUploadedKeys();

    void setFile(const QString& APath, int AStatus, int ADelayMs = 0);
    // Requests for the path wait until release(AHoldId), then answer 200.
    void holdFile(const QString& APath, const QString& AHoldId);
    int fileHits(const QString& APath);
    int maxFilesInFlight();

    QList<QJsonObject> requestLog();
    bool waitForRequests(int ACount, int ATimeoutMs = 10000);

    // A raw call of the control interface: "/__control/<route>". A failed
    // call is a test failure.
    QJsonValue control(const QByteArray& AMethod, const QString& ARoute,
                       const QJsonValue& ABody = {});

private:
    void start();
    void stop();
    TestHttpReply controlRequest(const QByteArray& AMethod, const QString& ARoute,
                                 const QByteArray& ABody);

    class Child;

    Options FOptions;
    std::unique_ptr<Child> FChild;
    quint16 FPort = 0;
    QString FStartError;
};

// Base of tests that talk to the fake store: the shared store, reset before
// each test.
class FakeStoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    static FakeStore& store() { return FakeStore::shared(); }
};
