#include "FakeStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <curl/curl.h>

namespace {

constexpr int StartTimeoutMs = 30000;
constexpr int StopTimeoutMs = 5000;
constexpr int ControlTimeoutMs = 10000;
constexpr int PollIntervalMs = 10;

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* target)
{
    auto* headers = static_cast<QList<QPair<QByteArray, QByteArray>>*>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        headers->clear(); // a new answer (after "100 Continue" or a redirect)
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        headers->append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    return size * count;
}

QByteArray compact(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

std::unique_ptr<FakeStore> sharedStore;

void stopSharedStore()
{
    sharedStore.reset();
}

} // namespace

QString FakeCatalogue::gid(const char* type, int number)
{
    return QStringLiteral("gid://shopify/%1/%2").arg(QLatin1String(type)).arg(number);
}

QString FakeCatalogue::inventoryLevelId(int location, int item)
{
    return gid("InventoryLevel", location) + QStringLiteral("?inventory_item_id=%1").arg(item);
}

QByteArray TestHttpReply::header(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    for (const auto& [headerName, value] : headers) {
        if (headerName == key)
            return value;
    }
    return {};
}

const QJsonObject TestHttpReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

TestHttpReply testHttpRequest(const QByteArray& method, const QString& url, const QByteArray& body,
                              const QList<QByteArray>& headers, int timeoutMs)
{
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    TestHttpReply reply;
    if (globalInit != CURLE_OK) {
        reply.error = QString::fromUtf8(curl_easy_strerror(globalInit));
        return reply;
    }

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const QByteArray& header : headers)
        list = curl_slist_append(list, header.constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(
        list, curl_slist_free_all);

    const QByteArray address = url.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply.headers);
    if (method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
        if (method != "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        reply.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return reply;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

QJsonObject FakeFault::status(int status, const QByteArray& body, const QByteArray& contentType)
{
    QJsonObject fault {{"status", status}};
    if (!body.isEmpty())
        fault.insert("body", QString::fromUtf8(body));
    if (!contentType.isEmpty())
        fault.insert("contentType", QString::fromUtf8(contentType));
    return fault;
}

QJsonObject FakeFault::redirect(int status, const QString& location)
{
    return {{"status", status}, {"headers", QJsonObject {{"Location", location}}}};
}

QJsonObject FakeFault::nonJson(const QByteArray& body)
{
    return status(200, body, "text/html; charset=utf-8");
}

QJsonObject FakeFault::errorsWithData(const QString& message)
{
    return {{"errors", QJsonArray {QJsonObject {{"message", message}}}}};
}

QJsonObject FakeFault::nullNode(const QString& responseKey)
{
    return {{"nullNode", responseKey}};
}

QJsonObject FakeFault::missingNode(const QString& responseKey)
{
    return {{"missingNode", responseKey}};
}

QJsonObject FakeFault::delay(int ms)
{
    return {{"delayMs", ms}};
}

QJsonObject FakeFault::drop()
{
    return {{"drop", true}};
}

QJsonObject FakeFault::hold(const QString& id)
{
    return {{"hold", id}};
}

FakeStore::FakeStore()
    : FakeStore(Options {})
{
}

FakeStore::FakeStore(const Options& options)
    : FOptions(options)
{
    start();
}

FakeStore::~FakeStore()
{
    stop();
}

FakeStore& FakeStore::shared()
{
    if (!sharedStore) {
        sharedStore = std::make_unique<FakeStore>();
        // Stop the child while Qt is still there, not in static destruction.
        qAddPostRoutine(stopSharedStore);
    }
    return *sharedStore;
}

void FakeStore::start()
{
    QStringList arguments {QStringLiteral(CRATELINE_SOURCE_DIR "/tests/fakestore/fake_store"),
                           "--port", "0", "--store", FOptions.storeName, "--token", FOptions.token,
                           // The store ends with this process, also when a test crashes.
                           "--exit-on-stdin-close"};
    if (!FOptions.fixtureFile.isEmpty())
        arguments << "--fixture" << FOptions.fixtureFile;
    if (!FOptions.logFile.isEmpty())
        arguments << "--log" << FOptions.logFile;

    FProcess = std::make_unique<QProcess>();
    // Its error output goes to the test's; it writes there only when it fails.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess->start(QStringLiteral("node"), arguments);
    if (!FProcess->waitForStarted(StartTimeoutMs)) {
        FStartError = QStringLiteral("cannot start node: ") + FProcess->errorString();
        return;
    }

    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!FProcess->canReadLine() && !deadline.hasExpired()) {
        if (!FProcess->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    if (!FProcess->canReadLine()) {
        FStartError = FProcess->state() == QProcess::NotRunning
            ? QStringLiteral("the fake store exited with code %1 (did scripts/setup "
                             "run npm ci in tests/fakestore?)")
                  .arg(FProcess->exitCode())
            : QStringLiteral("the fake store printed no port");
        return;
    }
    bool ok = false;
    const uint port = FProcess->readLine().trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        FStartError = QStringLiteral("the fake store printed no port");
        return;
    }
    FPort = quint16(port);
}

void FakeStore::stop()
{
    if (!FProcess || FProcess->state() == QProcess::NotRunning)
        return;
    FProcess->closeWriteChannel();
    if (!FProcess->waitForFinished(StopTimeoutMs)) {
        FProcess->kill();
        FProcess->waitForFinished(StopTimeoutMs);
    }
}

bool FakeStore::isRunning() const
{
    return FPort != 0 && FProcess && FProcess->state() == QProcess::Running;
}

QString FakeStore::startError() const
{
    return FStartError;
}

QString FakeStore::domain() const
{
    return QStringLiteral("localhost:%1").arg(FPort);
}

QString FakeStore::apiUrl(const QString& version) const
{
    return QStringLiteral("http://%1.%2/admin/api/%3/graphql.json")
        .arg(FOptions.storeName, domain(), version);
}

QString FakeStore::cdnUrl(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/cdn/%2").arg(FPort).arg(path);
}

TestHttpReply FakeStore::postGraphQL(const QString& query, const QJsonObject& variables) const
{
    QJsonObject body {{"query", query}};
    if (!variables.isEmpty())
        body.insert("variables", variables);
    return testHttpRequest(
        "POST", apiUrl(), QJsonDocument(body).toJson(QJsonDocument::Compact),
        {"Content-Type: application/json", "X-Shopify-Access-Token: " + FOptions.token.toUtf8()});
}

TestHttpReply FakeStore::controlRequest(const QByteArray& method, const QString& route,
                                        const QByteArray& body)
{
    return testHttpRequest(method,
                           QStringLiteral("http://127.0.0.1:%1/__control/%2").arg(FPort).arg(route),
                           body, {"Content-Type: application/json"}, ControlTimeoutMs);
}

QJsonValue FakeStore::control(const QByteArray& method, const QString& route,
                              const QJsonValue& body)
{
    const TestHttpReply reply = controlRequest(method, route, compact(body));
    if (reply.status != 200) {
        ADD_FAILURE() << "fake store control " << method.constData() << " " << route.toStdString()
                      << ": " << reply.status << " " << reply.error.toStdString()
                      << reply.body.constData();
        return {};
    }
    return reply.json();
}

void FakeStore::reset()
{
    control("POST", "reset");
}

void FakeStore::freezeClock()
{
    control("POST", "clock", QJsonObject {{"freeze", true}});
}

void FakeStore::resumeClock()
{
    control("POST", "clock", QJsonObject {{"freeze", false}});
}

void FakeStore::advanceClock(qint64 ms)
{
    control("POST", "clock", QJsonObject {{"advanceMs", double(ms)}});
}

void FakeStore::setAvailablePoints(double points)
{
    control("POST", "throttle", QJsonObject {{"available", points}});
}

void FakeStore::throttleNext(int count)
{
    control("POST", "throttle", QJsonObject {{"throttleNext", count}});
}

void FakeStore::setOmitExtensions(bool omit)
{
    control("POST", "throttle", QJsonObject {{"omitExtensions", omit}});
}

QJsonObject FakeStore::throttleStatus()
{
    return control("GET", "throttle").toObject();
}

void FakeStore::queueFault(const QJsonObject& fault)
{
    control("POST", "faults", fault);
}

bool FakeStore::waitForHold(const QString& id, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (control("GET", "faults")["held"].toArray().contains(id))
            return true;
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    return false;
}

int FakeStore::release(const QString& id)
{
    const QJsonObject body = id.isEmpty() ? QJsonObject {} : QJsonObject {{"id", id}};
    return control("POST", "release", body)["released"].toInt();
}

void FakeStore::scriptUserErrors(const QString& mutation, const QJsonArray& userErrors, bool apply,
                                 int times)
{
    control("POST", "user-errors",
            QJsonObject {{"mutation", mutation},
                         {"userErrors", userErrors},
                         {"apply", apply},
                         {"times", times}});
}

void FakeStore::configureUploads(const QList<FakeUploadTarget>& targets, int maxTargets)
{
    QJsonArray list;
    for (const FakeUploadTarget& target : targets)
        list.append(QJsonObject {{"status", target.status}, {"emptyUrl", target.emptyUrl}});
    QJsonObject settings {{"targets", list}};
    if (maxTargets >= 0)
        settings.insert("maxTargets", maxTargets);
    control("POST", "uploads", settings);
}

QJsonObject FakeStore::uploadsStatus()
{
    return control("GET", "uploads").toObject();
}

QStringList FakeStore::neverUploadedKeys()
{
    QStringList keys;
    for (const QJsonValue& key : uploadsStatus()["neverUploaded"].toArray())
        keys.append(key.toString());
    return keys;
}

void FakeStore::setFile(const QString& path, int status, int delayMs)
{
    control("POST", "files",
            QJsonObject {{"path", path}, {"status", status}, {"delayMs", delayMs}});
}

int FakeStore::fileHits(const QString& path)
{
    return control("GET", "files")["hits"][path].toInt();
}

int FakeStore::maxFilesInFlight()
{
    return control("GET", "files")["maxInFlight"].toInt();
}

QList<QJsonObject> FakeStore::requestLog()
{
    const TestHttpReply reply = controlRequest("GET", "log", {});
    if (reply.status != 200) {
        ADD_FAILURE() << "fake store log: " << reply.status << " " << reply.error.toStdString();
        return {};
    }
    QList<QJsonObject> entries;
    for (const QByteArray& line : reply.body.split('\n')) {
        if (!line.isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

bool FakeStore::waitForRequests(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (requestLog().size() >= count)
            return true;
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    return false;
}

void FakeStoreTest::SetUp()
{
    ASSERT_TRUE(store().isRunning()) << store().startError().toStdString();
    store().reset();
}
