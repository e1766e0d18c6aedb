#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <memory>

class QProcess;

// One plain HTTP exchange over libcurl, for tests that look at the raw answer.
struct TestHttpReply
{
    long status = 0; // 0 when no answer arrived
    QString error; // libcurl's message when the transfer failed
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case

    QByteArray header(const QByteArray& name) const;
    // The body as a JSON object; const so that json()["a"]["b"] reads nested members.
    const QJsonObject json() const;
};

// Sends one request; never through a proxy. Headers are "Name: value" lines.
TestHttpReply testHttpRequest(const QByteArray& method, const QString& url,
                              const QByteArray& body = {}, const QList<QByteArray>& headers = {},
                              int timeoutMs = 30000);

// Faults for FakeStore::queueFault; the fake store applies one per Admin API
// request, in arrival order. Members of several faults may be merged into one
// object (a hold followed by a status, say).
struct FakeFault
{
    static QJsonObject status(int status, const QByteArray& body = {},
                              const QByteArray& contentType = {});
    // A 200 answer whose body is not JSON.
    static QJsonObject nonJson(const QByteArray& body = "<html><body>Bad Gateway</body></html>");
    // The query runs, and its answer carries this error beside the data.
    static QJsonObject errorsWithData(const QString& message);
    // The query runs, and the root member with this response key becomes null.
    static QJsonObject nullNode(const QString& responseKey);
    // The query runs, and the root member with this response key is left out.
    static QJsonObject missingNode(const QString& responseKey);
    static QJsonObject delay(int ms);
    // The connection is closed without an answer.
    static QJsonObject drop();
    // The request waits until FakeStore::release(id).
    static QJsonObject hold(const QString& id);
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
    explicit FakeStore(const Options& options);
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
    QString apiUrl(const QString& version = QStringLiteral("2022-07")) const;
    QString cdnUrl(const QString& path) const;

    // Posts a document as the application does: JSON body with "query" and,
    // when not empty, "variables"; the store's access token.
    TestHttpReply postGraphQL(const QString& query, const QJsonObject& variables = {}) const;

    // Back to the seed data; log, faults, clock, bucket and file settings cleared.
    void reset();

    void freezeClock();
    void resumeClock();
    void advanceClock(qint64 ms);

    void setAvailablePoints(double points);
    void throttleNext(int count);
    void setOmitExtensions(bool omit);
    QJsonObject throttleStatus();

    void queueFault(const QJsonObject& fault);
    bool waitForHold(const QString& id, int timeoutMs = 10000);
    int release(const QString& id = {});

    void setFile(const QString& path, int status, int delayMs = 0);
    int fileHits(const QString& path);
    int maxFilesInFlight();

    QList<QJsonObject> requestLog();
    bool waitForRequests(int count, int timeoutMs = 10000);

    // A raw call of the control interface: "/__control/<route>". A failed
    // call is a test failure.
    QJsonValue control(const QByteArray& method, const QString& route, const QJsonValue& body = {});

private:
    void start();
    void stop();
    TestHttpReply controlRequest(const QByteArray& method, const QString& route,
                                 const QByteArray& body);

    Options FOptions;
    std::unique_ptr<QProcess> FProcess;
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
