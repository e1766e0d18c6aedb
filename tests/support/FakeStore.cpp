/*
 * Runs the fake store, a node program, as a child process, and gives tests an HTTP client to talk
 * to it. FakeStore starts the child through Child and reads the port the store prints as its first
 * line. It then drives the store through its control routes: each helper builds a small JSON body
 * and sends it with testHttpRequest, and control turns any non-200 answer into a test failure.
 * FakeFault only builds JSON fault descriptions for the store. shared makes one instance on first
 * use, and a Qt post routine stops it. FakeStoreTest::SetUp requires a running store and resets
 * it.
 */
#include "FakeStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Bounds for the port line, for the child's exit, for each control request, and the sleep between
// polls.
constexpr int StartTimeoutMs = 30000;
constexpr int StopTimeoutMs = 5000;
constexpr int ControlTimeoutMs = 10000;
constexpr int PollIntervalMs = 10;

// libcurl write callback: appends each body chunk to the QByteArray given as write data. It
// returns the full count, since any other count makes curl abort the transfer.
size_t appendBody(char* AData, size_t ASize, size_t ACount, void* ATarget)
{
    static_cast<QByteArray*>(ATarget)->append(AData, qsizetype(ASize * ACount));
    return ASize * ACount;
}

// libcurl header callback, called once per header line. Only the headers of the last answer are
// kept.
size_t appendHeader(char* AData, size_t ASize, size_t ACount, void* ATarget)
{
    auto* headers = static_cast<QList<QPair<QByteArray, QByteArray>>*>(ATarget);
    // Each line arrives with its CRLF, which trimmed removes.
    const QByteArray line = QByteArray(AData, qsizetype(ASize * ACount)).trimmed();
    if (line.startsWith("HTTP/"))
        headers->clear(); // a new answer (after "100 Continue" or a redirect)
    const qsizetype colon = line.indexOf(':');
    // colon > 0 skips status lines and the blank line that ends the headers. For example,
    // "Content-Type: text/html" becomes the pair ("content-type", "text/html").
    if (colon > 0)
        headers->append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    return ASize * ACount;
}

// An object or array becomes one-line JSON. A null or scalar value gives an empty body, which is
// what bodyless routes such as reset send.
QByteArray compact(const QJsonValue& AValue)
{
    if (AValue.isObject())
        return QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact);
    if (AValue.isArray())
        return QJsonDocument(AValue.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

// Made by shared on first use and destroyed by stopSharedStore.
std::unique_ptr<FakeStore> sharedStore;

void stopSharedStore()
{
    sharedStore.reset();
}

// Sets the descriptor to -1 after closing it, so a second call does nothing.
void closeDescriptor(int& ADescriptor)
{
    if (ADescriptor >= 0)
        ::close(ADescriptor);
    ADescriptor = -1;
}

} // namespace

// The fake store's process, started with a plain fork and exec. QProcess (and
// posix_spawn) start children with a clone that shares the test process's
// memory until the exec; ThreadSanitizer cannot follow that and then reports
// races under locks that are held. Its standard input stays open while the
// store is wanted: the store ends when it closes, also when a test crashes.
class FakeStore::Child
{
public:
    // Destroying a Child ends its process, killing it after 5 s if it has not ended by then.
    ~Child() { stop(StopTimeoutMs); }

    // Empty on success; otherwise why the process did not start.
    QString start(const QString& AProgram, const QStringList& AArguments)
    {
        // findExecutable searches the PATH.
        const QString path = QStandardPaths::findExecutable(AProgram);
        if (path.isEmpty())
            return AProgram + QStringLiteral(" is not on the PATH");
        // Everything the child needs is made before the fork: between fork and
        // exec only async-signal-safe calls are allowed.
        std::vector<QByteArray> texts {QFile::encodeName(path)};
        for (const QString& argument : AArguments)
            texts.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        int input[2];
        int output[2];
        // With close-on-exec, no exec'd process keeps these pipe ends by accident.
        if (::pipe2(input, O_CLOEXEC) != 0)
            return QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            // dup2 clears close-on-exec on the copies; the originals close at exec.
            if (::dup2(input[0], STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Saved before the close calls below can overwrite errno.
        const int forkError = errno;
        ::close(input[0]);
        ::close(output[1]);
        FInput = input[1];
        FOutput = output[0];
        if (pid < 0) {
            closeDescriptor(FInput);
            closeDescriptor(FOutput);
            return QStringLiteral("fork: ") + QString::fromLocal8Bit(std::strerror(forkError));
        }
        FPid = pid;
        return {};
    }

    // The first line the child writes, without its line break; empty when
    // none came in time or the child ended first.
    QByteArray readLine(int ATimeoutMs)
    {
        // One deadline covers the whole line, so the total wait is bounded by ATimeoutMs rather
        // than by ATimeoutMs per byte.
        const QDeadlineTimer deadline(ATimeoutMs);
        QByteArray line;
        while (!line.endsWith('\n')) {
            pollfd ready {FOutput, POLLIN, 0};
            const int polled = ::poll(&ready, 1, int(deadline.remainingTime()));
            if (polled < 0 && errno == EINTR)
                continue;
            // 0 is a timeout and a negative value another poll error; both give an empty line.
            if (polled <= 0)
                return {};
            char byte = 0;
            // Reading one byte per call stops exactly at the line break and leaves any later
            // output in the pipe.
            const ssize_t count = ::read(FOutput, &byte, 1);
            if (count < 0 && errno == EINTR)
                continue;
            // 0 is end of file: the child closed its output.
            if (count <= 0)
                return {};
            line.append(byte);
        }
        // trimmed drops the line break and any surrounding whitespace.
        return line.trimmed();
    }

    bool isRunning()
    {
        if (FPid <= 0)
            return false;
        int status = 0;
        // WNOHANG makes this a check that does not wait; 0 means the child still runs.
        const pid_t result = ::waitpid(FPid, &status, WNOHANG);
        if (result == 0)
            return true;
        // A child ended by a signal records -1. Once reaped, or on a waitpid error, FPid is -1, so
        // later calls return false and keep the exit code.
        if (result == FPid)
            FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        FPid = -1;
        return false;
    }

    int exitCode() const { return FExitCode; }

    // Closes the child's input and waits for it to end; kills it when it
    // does not end in time.
    void stop(int ATimeoutMs)
    {
        // Closing the store's standard input asks it to end, since it was started with
        // --exit-on-stdin-close.
        closeDescriptor(FInput);
        const QDeadlineTimer deadline(ATimeoutMs);
        while (isRunning() && !deadline.hasExpired())
            QThread::msleep(PollIntervalMs);
        // Still running at the deadline: SIGKILL, then a blocking waitpid so the process is
        // reaped.
        if (isRunning()) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
        closeDescriptor(FOutput);
    }

private:
    pid_t FPid = -1;
    int FExitCode = -1;
    int FInput = -1;
    int FOutput = -1;
};

// For example, gid("Product", 7) ends in "/Product/7".
QString FakeCatalogue::gid(const char* AType, int ANumber)
{
    return QStringLiteral("gid://shopify/%1/%2").arg(QLatin1String(AType)).arg(ANumber);
}

// For example, inventoryLevelId(3, 12) is the InventoryLevel 3 gid followed by
// "?inventory_item_id=12".
QString FakeCatalogue::inventoryLevelId(int ALocation, int AItem)
{
    return gid("InventoryLevel", ALocation) + QStringLiteral("?inventory_item_id=%1").arg(AItem);
}

QByteArray TestHttpReply::header(const QByteArray& AName) const
{
    // appendHeader stores names in lower case, so the key is lowered too. The first match is
    // returned, and an absent header gives an empty array.
    const QByteArray key = AName.toLower();
    for (const auto& [headerName, value] : headers) {
        if (headerName == key)
            return value;
    }
    return {};
}

const QJsonObject TestHttpReply::json() const
{
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

TestHttpReply testHttpRequest(const QByteArray& AMethod, const QString& AUrl,
                              const QByteArray& ABody, const QList<QByteArray>& AHeaders,
                              int ATimeoutMs)
{
    // The static initializer runs curl_global_init once. Its result is kept, so a failed init
    // fails every later call as well.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    TestHttpReply reply;
    if (globalInit != CURLE_OK) {
        reply.error = QString::fromUtf8(curl_easy_strerror(globalInit));
        return reply;
    }

    // The handle and the header list are freed on every return path.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    // An empty Expect header stops curl from sending Expect: 100-continue with request bodies.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const QByteArray& header : AHeaders)
        list = curl_slist_append(list, header.constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(
        list, curl_slist_free_all);

    const QByteArray address = AUrl.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    // No proxy for any host and no signals for timeouts, so requests go straight to the local
    // store.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(ATimeoutMs));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply.headers);
    if (AMethod == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (AMethod == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(ABody.size()));
        // curl does not copy POSTFIELDS, so ABody must live until curl_easy_perform returns, which
        // it does.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, ABody.constData());
        // Other verbs such as PUT send the same body under a custom method.
        if (AMethod != "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, AMethod.constData());
    }

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        // The error buffer's detailed text is preferred over the generic message for the code.
        reply.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return reply;
    }
    // The status is read only after a completed transfer; on failure it is left unset by this
    // function.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

// Empty body or content type is left out of the fault.
QJsonObject FakeFault::status(int AStatus, const QByteArray& ABody, const QByteArray& AContentType)
{
    QJsonObject fault {{"status", AStatus}};
    if (!ABody.isEmpty())
        fault.insert("body", QString::fromUtf8(ABody));
    if (!AContentType.isEmpty())
        fault.insert("contentType", QString::fromUtf8(AContentType));
    return fault;
}

QJsonObject FakeFault::redirect(int AStatus, const QString& ALocation)
{
    return {{"status", AStatus}, {"headers", QJsonObject {{"Location", ALocation}}}};
}

QJsonObject FakeFault::nonJson(const QByteArray& ABody)
{
    return status(200, ABody, "text/html; charset=utf-8");
}

QJsonObject FakeFault::errorsWithData(const QString& AMessage)
{
    return {{"errors", QJsonArray {QJsonObject {{"message", AMessage}}}}};
}

QJsonObject FakeFault::nullNode(const QString& AResponseKey)
{
    return {{"nullNode", AResponseKey}};
}

QJsonObject FakeFault::missingNode(const QString& AResponseKey)
{
    return {{"missingNode", AResponseKey}};
}

QJsonObject FakeFault::delay(int AMs)
{
    return {{"delayMs", AMs}};
}

QJsonObject FakeFault::drop()
{
    return {{"drop", true}};
}

QJsonObject FakeFault::flood(qint64 ABytes)
{
    // Passed as a double, the number type JSON stores.
    return {{"floodBytes", double(ABytes)}};
}

QJsonObject FakeFault::hold(const QString& AId)
{
    return {{"hold", AId}};
}

// Attaches a root field to a fault. For example, on("products", drop()) gives
// {"drop":true,"rootField":"products"}.
QJsonObject FakeFault::on(const QString& ARootField, QJsonObject AFault)
{
    AFault.insert("rootField", ARootField);
    return AFault;
}

FakeStore::FakeStore()
    : FakeStore(Options {})
{
}

FakeStore::FakeStore(const Options& AOptions)
    : FOptions(AOptions)
{
    start();
}

FakeStore::~FakeStore()
{
    stop();
}

// The first call starts the store and registers stopSharedStore as a Qt post routine.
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
    // Port 0 asks for any free port; the store prints the one it got as its first line.
    QStringList arguments {QStringLiteral(CRATELINE_SOURCE_DIR "/tests/fakestore/fake_store"),
                           "--port", "0", "--store", FOptions.storeName, "--token", FOptions.token,
                           // The store ends with this process, also when a test crashes.
                           "--exit-on-stdin-close"};
    if (!FOptions.fixtureFile.isEmpty())
        arguments << "--fixture" << FOptions.fixtureFile;
    if (!FOptions.logFile.isEmpty())
        arguments << "--log" << FOptions.logFile;

    // Replacing FChild destroys any earlier Child, which stops its process.
    FChild = std::make_unique<Child>();
    // Its error output goes to the test's; it writes there only when it fails.
    FStartError = FChild->start(QStringLiteral("node"), arguments);
    if (!FStartError.isEmpty()) {
        FStartError = QStringLiteral("cannot start node: ") + FStartError;
        return;
    }

    const QByteArray line = FChild->readLine(StartTimeoutMs);
    if (line.isEmpty()) {
        // A store that fails closes its output before it has ended: give it
        // the time to end, so that its exit code is told.
        const QDeadlineTimer ending(StopTimeoutMs);
        while (FChild->isRunning() && !ending.hasExpired())
            QThread::msleep(PollIntervalMs);
        FStartError = FChild->isRunning()
            ? QStringLiteral("the fake store printed no port")
            : QStringLiteral("the fake store exited with code %1 (did scripts/setup "
                             "run npm ci in tests/fakestore?)")
                  .arg(FChild->exitCode());
        return;
    }
    bool ok = false;
    const uint port = line.toUInt(&ok);
    // For example, "8089" is accepted, while "0", "70000" or text is rejected.
    if (!ok || port == 0 || port > 65535) {
        FStartError = QStringLiteral("the fake store printed no port");
        return;
    }
    // Set only after a valid port, so a nonzero FPort means start succeeded.
    FPort = quint16(port);
}

void FakeStore::stop()
{
    if (FChild)
        FChild->stop(StopTimeoutMs);
}

bool FakeStore::isRunning() const
{
    return FPort != 0 && FChild && FChild->isRunning();
}

QString FakeStore::startError() const
{
    return FStartError;
}

QString FakeStore::domain() const
{
    return QStringLiteral("localhost:%1").arg(FPort);
}

QString FakeStore::apiUrl(const QString& AVersion) const
{
    return QStringLiteral("http://%1.%2/admin/api/%3/graphql.json")
        .arg(FOptions.storeName, domain(), AVersion);
}

QString FakeStore::cdnUrl(const QString& APath) const
{
    return QStringLiteral("http://127.0.0.1:%1/cdn/%2").arg(FPort).arg(APath);
}

TestHttpReply FakeStore::postGraphQL(const QString& AQuery, const QJsonObject& AVariables) const
{
    QJsonObject body {{"query", AQuery}};
    if (!AVariables.isEmpty())
        body.insert("variables", AVariables);
    return testHttpRequest(
        "POST", apiUrl(), QJsonDocument(body).toJson(QJsonDocument::Compact),
        {"Content-Type: application/json", "X-Shopify-Access-Token: " + FOptions.token.toUtf8()});
}

// Control routes live under /__control/ on the same port and use the 10 s bound.
TestHttpReply FakeStore::controlRequest(const QByteArray& AMethod, const QString& ARoute,
                                        const QByteArray& ABody)
{
    return testHttpRequest(
        AMethod, QStringLiteral("http://127.0.0.1:%1/__control/%2").arg(FPort).arg(ARoute), ABody,
        {"Content-Type: application/json"}, ControlTimeoutMs);
}

QJsonValue FakeStore::control(const QByteArray& AMethod, const QString& ARoute,
                              const QJsonValue& ABody)
{
    const TestHttpReply reply = controlRequest(AMethod, ARoute, compact(ABody));
    // A failure is non-fatal and gives an undefined value; callers that index it then read 0 or an
    // empty array.
    if (reply.status != 200) {
        ADD_FAILURE() << "fake store control " << AMethod.constData() << " " << ARoute.toStdString()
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

void FakeStore::advanceClock(qint64 AMs)
{
    control("POST", "clock", QJsonObject {{"advanceMs", double(AMs)}});
}

void FakeStore::setAvailablePoints(double APoints)
{
    control("POST", "throttle", QJsonObject {{"available", APoints}});
}

void FakeStore::throttleNext(int ACount)
{
    control("POST", "throttle", QJsonObject {{"throttleNext", ACount}});
}

void FakeStore::setOmitExtensions(bool AOmit)
{
    control("POST", "throttle", QJsonObject {{"omitExtensions", AOmit}});
}

QJsonObject FakeStore::throttleStatus()
{
    return control("GET", "throttle").toObject();
}

void FakeStore::queueFault(const QJsonObject& AFault)
{
    control("POST", "faults", AFault);
}

// do-while polls the hold list at least once, even with a zero timeout, then every 10 ms.
bool FakeStore::waitForHold(const QString& AId, int ATimeoutMs)
{
    const QDeadlineTimer deadline(ATimeoutMs);
    do {
        if (control("GET", "faults")["held"].toArray().contains(AId))
            return true;
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    return false;
}

int FakeStore::release(const QString& AId)
{
    // An empty id sends a body without an id field; the count comes from the answer's "released".
    const QJsonObject body = AId.isEmpty() ? QJsonObject {} : QJsonObject {{"id", AId}};
    return control("POST", "release", body)["released"].toInt();
}

void FakeStore::scriptUserErrors(const QString& AMutation, const QJsonArray& AUserErrors,
                                 bool AApply, int ATimes)
{
    control("POST", "user-errors",
            QJsonObject {{"mutation", AMutation},
                         {"userErrors", AUserErrors},
                         {"apply", AApply},
                         {"times", ATimes}});
}

void FakeStore::configureUploads(const QList<FakeUploadTarget>& ATargets, int AMaxTargets)
{
    QJsonArray list;
    for (const FakeUploadTarget& target : ATargets)
        list.append(QJsonObject {{"status", target.status}, {"emptyUrl", target.emptyUrl}});
    QJsonObject settings {{"targets", list}};
    // A negative AMaxTargets leaves maxTargets out of the settings.
    if (AMaxTargets >= 0)
        settings.insert("maxTargets", AMaxTargets);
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

void FakeStore::setFile(const QString& APath, int AStatus, int ADelayMs)
{
    control("POST", "files",
            QJsonObject {{"path", APath}, {"status", AStatus}, {"delayMs", ADelayMs}});
}

void FakeStore::holdFile(const QString& APath, const QString& AHoldId)
{
    control("POST", "files", QJsonObject {{"path", APath}, {"hold", AHoldId}});
}

int FakeStore::fileHits(const QString& APath)
{
    // A path the store has not served reads as 0.
    return control("GET", "files")["hits"][APath].toInt();
}

int FakeStore::maxFilesInFlight()
{
    return control("GET", "files")["maxInFlight"].toInt();
}

QList<QJsonObject> FakeStore::requestLog()
{
    // The log body holds one JSON object per line; blank lines are skipped, and a failed request
    // gives an empty list plus a failure.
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

bool FakeStore::waitForRequests(int ACount, int ATimeoutMs)
{
    const QDeadlineTimer deadline(ATimeoutMs);
    do {
        // Counts every logged request, whatever its path.
        if (requestLog().size() >= ACount)
            return true;
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    return false;
}

void FakeStoreTest::SetUp()
{
    // A store that did not start fails the test with the reason start recorded; the reset that
    // follows runs before each test.
    ASSERT_TRUE(store().isRunning()) << store().startError().toStdString();
    store().reset();
}
