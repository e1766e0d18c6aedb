/*
 * Checks for a newer release on a thread-pool task. Run starts Execute once per instance. Execute
 * first waits 5 to 7 seconds in 100 ms slices on a manual-reset event, then makes one GET and
 * parses the JSON answer under FLock. When the answer names a newer version, it sends
 * TMessageIsNewVersion on the main thread. StopTask sets the event and then waits for the task;
 * this ends a waiting task within about one slice and makes the HTTP client's abort callback
 * abandon a request that is under way. Instance lazily creates a process-wide object that is
 * stopped on aboutToQuit.
 */
#include "Shopify.CheckNewVersion.h"

#include "Kw.Environment.h"
#include "Qz.Logs.h"
#include "Qz.Messaging.h"
#include "Qz.Net.Curl.h"
#include "Shopify.Messaging.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <chrono>

namespace {

// The check waits CWaitSlices + CWaitSlicesStep x (0, 1 or 2) slices of
// CWaitSliceMs: 5, 6 or 7 seconds, so that it does not compete with the
// start of the application.
constexpr int CWaitSlices = 50;
// QRandomGenerator's bounded(3) yields 0, 1 or 2, giving 50, 60 or 70 slices.
constexpr int CWaitSlicesStep = 10;
// The slice length bounds how long StopTask waits for a task that is still waiting: about 100 ms.
constexpr int CWaitSliceMs = 100;
// The last look before asking.
constexpr int CLastLookMs = 10;
// Nobody waits for the answer; a server that hangs must not keep the task.
constexpr int CConnectTimeoutMs = 15000;
constexpr int CRequestTimeoutMs = 30000;

// Holds the process-wide instance; it is shared by Instance, FinalizeInstance and the quit
// handler.
std::unique_ptr<TCheckNewVersion>& GInstance()
{
    static std::unique_ptr<TCheckNewVersion> instance;
    return instance;
}

} // namespace

// ---------------------------------------------------------------------------
// TCheckNewVersion::TWaitEvent

void TCheckNewVersion::TWaitEvent::Set()
{
    {
        // The flag is written under the lock, so a waiter checking its predicate cannot miss it
        // between its check and its wait.
        const std::lock_guard lock(FLock);
        FSet = true;
    }
    // Notifies after the lock is released, waking every WaitFor at once.
    FSignal.notify_all();
}

void TCheckNewVersion::TWaitEvent::Reset()
{
    const std::lock_guard lock(FLock);
    FSet = false;
}

bool TCheckNewVersion::TWaitEvent::IsSet() const
{
    const std::lock_guard lock(FLock);
    return FSet;
}

// In the predicate form, a wait on an event that is already set returns true immediately, and
// spurious wakeups are ignored; at the timeout the predicate is read once more.
bool TCheckNewVersion::TWaitEvent::WaitFor(int AMs)
{
    std::unique_lock lock(FLock);
    return FSignal.wait_for(lock, std::chrono::milliseconds(AMs), [this] { return FSet; });
}

// ---------------------------------------------------------------------------
// TCheckNewVersion

TCheckNewVersion::TCheckNewVersion() = default;

TCheckNewVersion::~TCheckNewVersion()
{
    // The task's lambda captures this, so the task must end before the members are destroyed.
    StopTask();
}

TCheckNewVersion& TCheckNewVersion::Instance()
{
    std::unique_ptr<TCheckNewVersion>& instance = GInstance();
    if (!instance) {
        instance = std::make_unique<TCheckNewVersion>();
        // Stopped while the application still runs: at exit the threads and
        // services the task uses may already be gone.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // A static connection, so only one exists per process, even after FinalizeInstance and
            // re-creation. The lambda looks GInstance up at quit time, so it stops whichever
            // instance is current then.
            static QMetaObject::Connection connection;
            if (!connection)
                connection = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                    if (const std::unique_ptr<TCheckNewVersion>& current = GInstance())
                        current->StopTask();
                });
        }
    }
    return *instance;
}

void TCheckNewVersion::FinalizeInstance()
{
    // Resetting runs the destructor, which stops the task before freeing.
    GInstance().reset();
}

void TCheckNewVersion::Run()
{
    // FTask stays set after the task ends and after StopTask, so one instance asks at most once.
    if (FTask)
        return;
    // Clears a Set left by a StopTask made before Run; otherwise the new task would end at once.
    FWaitEvent.Reset();
    FTask = TQzTask::RunTask([this] { Execute(); });
}

void TCheckNewVersion::StopTask()
{
    // Set even when there is no task; then the wait below is skipped.
    FWaitEvent.Set();
    if (!FTask)
        return;
    try {
        FTask->Wait();
    } catch (const std::exception& E) {
        HLog(QString::fromUtf8(E.what()), QStringLiteral("StopTask"));
    }
}

TVersion TCheckNewVersion::NewVersion() const
{
    const std::lock_guard lock(FLock);
    return FNewVersion;
}

bool TCheckNewVersion::IsNewVersion() const
{
    const std::lock_guard lock(FLock);
    return FIsNewVersion;
}

QString TCheckNewVersion::ReleaseNotes() const
{
    const std::lock_guard lock(FLock);
    return FReleaseNotes;
}

void TCheckNewVersion::Execute()
{
    // False when StopTask came during the wait; nothing is asked then.
    if (!WaitBeforeAsking())
        return;
    const QString action = TUrlManager::GetBuildUrl(QStringLiteral("check_new_version"));
    // Empty while no update server is configured.
    if (action.isEmpty())
        return;
    try {
        THTTPClient client;
        client.SetConnectTimeout(CConnectTimeoutMs);
        client.SetTimeout(CRequestTimeoutMs);
        // Stopping abandons the request: the application may be closing.
        client.SetAbortCallback([this] { return FWaitEvent.IsSet(); });
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        const std::shared_ptr<THTTPResponse> response
            = client.Get(action + QStringLiteral("&version=") + TVersion::OfApp().ToString(), body);
        // Short-circuits: only a 200 body is parsed, and IsNewVersion reads the result ReadAnswer
        // has just stored.
        if (response->GetStatusCode() != 200 || !ReadAnswer(body.data()) || !IsNewVersion())
            return;
        // The message goes out after the result is written under FLock, so its handlers read the
        // new version and notes.
        TMainThread::Synchronize(
            [] { TMessageManager::DefaultManager().SendMessage(TMessageIsNewVersion()); });
    } catch (const ENetHTTPClientException& E) {
        // No connection, or stopped: there is no newer version to tell of.
        HLog(E.Message(), QStringLiteral("Execute"));
    } catch (const EAbort& E) {
        // The main thread took no more calls: the application is ending.
        HLog(E.Message(), QStringLiteral("Execute"));
    } catch (const std::exception& E) {
        // Anything else is logged with its context; the check is not retried.
        Log::Exception(E, QStringLiteral("TCheckNewVersion.Execute"));
    }
}

bool TCheckNewVersion::WaitBeforeAsking()
{
    // For example, bounded(3) returning 1 gives 60 slices: 6 seconds when nothing stops the wait.
    int slices = CWaitSlices + CWaitSlicesStep * QRandomGenerator::global()->bounded(3);
    bool stopped = false;
    do {
        --slices;
        stopped = FWaitEvent.WaitFor(CWaitSliceMs);
    } while (!stopped && slices > 0);
    // A Set arriving just after the last slice is still seen.
    return !stopped && !FWaitEvent.WaitFor(CLastLookMs);
}

bool TCheckNewVersion::ReadAnswer(const QByteArray& ABody)
{
    // Invalid JSON gives a null document, whose object() is empty; "version" is then undefined and
    // the check below fails.
    const QJsonDocument document = QJsonDocument::fromJson(ABody);
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    if (!document.isObject() || !version.isString())
        return false;
    // Version and notes are stored even when the answer is not newer; IsNewVersion then stays
    // false.
    const TVersion newest(version.toString());
    const std::lock_guard lock(FLock);
    FNewVersion = newest;
    FIsNewVersion = newest > TVersion::OfApp();
    // A missing "notes" member gives an empty string.
    FReleaseNotes = document.object().value(QStringLiteral("notes")).toString();
    return true;
}
