#include "Qz.Classes.h"

#include "Qz.SysUtils.Values.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>

#include <openssl/crypto.h>
#include <unistd.h>

namespace {

// Component state lives in a dynamic property, so that any QObject can carry it.
constexpr char StateProperty[] = "qzComponentState";

enum TComponentState : int
{
    csLoading = 1,
    csDestroying = 2,
};

bool HasState(const QObject* AComponent, TComponentState AState)
{
    return AComponent && (AComponent->property(StateProperty).toInt() & AState) != 0;
}

void SetState(QObject* AComponent, TComponentState AState, bool AOn)
{
    const int state = AComponent->property(StateProperty).toInt();
    AComponent->setProperty(StateProperty, AOn ? state | AState : state & ~AState);
}

const QObject* Owner(const QObject* AComponent)
{
    if (const QObject* parent = AComponent->parent())
        return parent;
    const QObject* application = QCoreApplication::instance();
    if (AComponent->isWidgetType() && AComponent != application)
        return application;
    return nullptr;
}

QString OwnPart(const QObject* AComponent)
{
    const QString name = AComponent->objectName();
    if (!name.isEmpty())
        return name;
    return u'(' + QString::fromLatin1(AComponent->metaObject()->className()) + u')';
}

bool IsNameCharacter(QChar AC)
{
    return (AC >= u'0' && AC <= u'9') || (AC >= u'A' && AC <= u'Z') || (AC >= u'a' && AC <= u'z')
        || AC == u'_';
}

} // namespace

void TQzObject::HLog(const QString& AMsg, const QString& AMethodName) const
{
    TraceOutput(TObjectHelper::TraceLine(ClassName(), AMethodName, AMsg));
}

bool TComponentHelper::HIsDesigningState(const QObject* AComponent)
{
    Q_UNUSED(AComponent)
    return false;
}

bool TComponentHelper::HIsLoadingState(const QObject* AComponent)
{
    return HasState(AComponent, csLoading);
}

bool TComponentHelper::HIsDestroyingState(const QObject* AComponent)
{
    return HasState(AComponent, csDestroying);
}

void TComponentHelper::HLoading(QObject* AComponent)
{
    SetState(AComponent, csLoading, true);
}

void TComponentHelper::HLoaded(QObject* AComponent)
{
    SetState(AComponent, csLoading, false);
}

void TComponentHelper::HDestroying(QObject* AComponent)
{
    if (HIsDestroyingState(AComponent))
        return;
    SetState(AComponent, csDestroying, true);
    for (QObject* child : AComponent->children())
        HDestroying(child);
}

QString TComponentHelper::HGetFullNamePath(const QObject* AComponent)
{
    if (!AComponent)
        return {};
    QStringList parts;
    for (const QObject* c = AComponent; c; c = Owner(c))
        parts.prepend(OwnPart(c));
    return parts.join(u'.');
}

QString TComponentNameHelper::Normalize(const QString& AName)
{
    if (AName.isEmpty())
        return QStringLiteral("_");
    QString name = AName;
    for (QChar& c : name) {
        if (!IsNameCharacter(c))
            c = u'_';
    }
    if (name.front().isDigit())
        name.prepend(u'_');
    return name;
}

std::unique_ptr<QIODevice> TResourceStreamHelper::CreateRCDATA(const QString& AResName)
{
    auto stream = std::make_unique<QFile>(QStringLiteral(":/RCDATA/") + AResName);
    if (!ExistsRCDATA(AResName) || !stream->open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(AResName));
    return stream;
}

bool TResourceStreamHelper::Exists(const QString& AResName, const QString& AResType)
{
    return !AResName.isEmpty()
        && QFileInfo(QStringLiteral(":/%1/%2").arg(AResType, AResName)).isFile();
}

bool TResourceStreamHelper::ExistsRCDATA(const QString& AResName)
{
    return Exists(AResName, QStringLiteral("RCDATA"));
}

qint64 TStreamHelper::HWriteRawByteString(QIODevice& AStream, const QByteArray& AStr)
{
    if (AStr.isEmpty())
        return 0;
    return AStream.write(AStr);
}

bool TFileStreamHelper::HFlush(QFileDevice& AFile)
{
    if (!AFile.isOpen() || !AFile.flush())
        return false;
    const int handle = AFile.handle();
    return handle >= 0 && ::fsync(handle) == 0;
}

void TStringsHelper::AssignFromList(QStringList& AStrings, const QStringList& AList)
{
    AStrings = AList;
}

// --- Threads ----------------------------------------------------------------

namespace {

constexpr int CSleepSliceMs = 100;

// A thread that runs one closure; the threads of HCreateLoop and HExecuteSyncronized.
class TQzAnonymousThread final : public TQzThread
{
public:
    explicit TQzAnonymousThread(std::function<void()> AProc)
        : FProc(std::move(AProc))
    {
    }

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

} // namespace

// --- TThreadHelper ----------------------------------------------------------

bool TThreadHelper::IsWorking(const QThread* AThread)
{
    if (const auto* thread = qobject_cast<const TQzThread*>(AThread))
        return thread->IsWorking();
    return AThread && !AThread->isFinished();
}

bool TThreadHelper::HIsMainThread(const QThread* AThread)
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && AThread && AThread == app->thread();
}

bool TThreadHelper::HIsTerminated(const QThread* AThread)
{
    if (!AThread)
        return true;
    if (const auto* thread = qobject_cast<const TQzThread*>(AThread))
        return thread->IsTerminated();
    return AThread->isInterruptionRequested();
}

void TThreadHelper::SetHIsTerminated(QThread* AThread, bool AValue)
{
    if (!AValue || !AThread || HIsMainThread(AThread))
        return;
    if (auto* thread = qobject_cast<TQzThread*>(AThread)) {
        thread->Terminate();
        return;
    }
    AThread->requestInterruption();
    TMainThread::WakeWaiters();
}

void TThreadHelper::HSynchronize(std::function<void()> AThreadProc)
{
    TMainThread::Synchronize(std::move(AThreadProc));
}

bool TThreadHelper::HWait(const std::function<bool()>& ABreakFunc)
{
    return WaitSlices(QThread::currentThread(), ABreakFunc);
}

bool TThreadHelper::HSleep(int ATimeout)
{
    return SleepSlices(QThread::currentThread(), ATimeout);
}

TQzThread* TThreadHelper::HCreateLoop(const QString& ADebugThreadName,
                                      std::function<void()> ALoopProc,
                                      std::atomic<TQzThread*>* ASelfPointer)
{
    QzAssert(static_cast<bool>(ALoopProc));
    auto* thread = new TQzAnonymousThread([loopProc = std::move(ALoopProc), ASelfPointer] {
        const auto clearSelf = qScopeGuard([ASelfPointer] {
            if (ASelfPointer)
                ASelfPointer->store(nullptr);
        });
        const QThread* self = QThread::currentThread();
        while (!HIsTerminated(self)) {
            try {
                loopProc();
            } catch (...) {
                // The loop outlives every failing pass; its owner ends it by terminating.
            }
            QThread::yieldCurrentThread();
        }
    });
    thread->setObjectName(ADebugThreadName);
    thread->SetFreeOnTerminate(true);
    if (ASelfPointer)
        ASelfPointer->store(thread);
    thread->start();
    return thread;
}

bool TThreadHelper::HWaitLoopEnd(std::atomic<TQzThread*>& ASelfPointer, int ATimeoutMs)
{
    // The thread is freed on the main thread only (where its deleteLater
    // runs), so only there can it be watched without a race.
    QPointer<TQzThread> thread;
    if (HIsMainThread(QThread::currentThread()))
        thread = ASelfPointer.load();
    if (!TMainThread::WaitFor([&ASelfPointer] { return ASelfPointer.load() == nullptr; },
                              ATimeoutMs))
        return false;
    if (thread) {
        // Once joined, its finished signal has been sent; the deleteLater
        // that signal queued goes with the object.
        thread->WaitFor();
        delete thread.data();
    }
    return true;
}

TQzThread* TThreadHelper::HExecuteSyncronized(const QString& ADebugThreadName,
                                              std::function<void()> AProc,
                                              std::atomic<TQzThread*>* ASelfPointer, bool AWait)
{
    if (!AProc)
        return nullptr;
    auto* thread
        = new TQzAnonymousThread([proc = std::move(AProc), ASelfPointer, ADebugThreadName] {
              try {
                  TMainThread::Synchronize(proc);
              } catch (...) {
                  TMainThread::ReportException(std::current_exception(), ADebugThreadName);
              }
              if (ASelfPointer)
                  ASelfPointer->store(nullptr);
          });
    thread->setObjectName(ADebugThreadName);
    thread->SetFreeOnTerminate(!AWait);
    if (ASelfPointer)
        ASelfPointer->store(thread);
    thread->start();
    if (!AWait)
        return thread;
    thread->WaitFor();
    delete thread;
    return nullptr;
}

TQzAliveFlag TThreadHelper::AliveFlagOf(const QThread* AThread)
{
    if (const auto* thread = qobject_cast<const TQzThread*>(AThread))
        return thread->AliveFlag();
    return nullptr;
}

bool TThreadHelper::SleepSlices(const QThread* AThread, int ATimeout)
{
    if (ATimeout <= 0)
        return false;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (HIsTerminated(AThread))
            return false;
        // A slice ends early only when termination is asked for.
        TMainThread::WaitFor([AThread] { return HIsTerminated(AThread); }, CSleepSliceMs);
        if (elapsed.elapsed() >= ATimeout)
            break;
    }
    return !HIsTerminated(AThread);
}

bool TThreadHelper::WaitSlices(const QThread* AThread, const std::function<bool()>& ABreakFunc)
{
    if (!ABreakFunc)
        return false;
    for (;;) {
        if (ABreakFunc())
            return true;
        if (HIsTerminated(AThread))
            return false;
        TMainThread::WaitFor([AThread] { return HIsTerminated(AThread); }, CSleepSliceMs);
    }
}

// --- TQzThread --------------------------------------------------------------

TQzThread::TQzThread(QObject* AParent)
    : QThread(AParent)
    , FAlive(std::make_shared<std::atomic<bool>>(true))
{
}

TQzThread::~TQzThread()
{
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
}

void TQzThread::Terminate()
{
    FTerminated.store(true);
    TerminatedSet();
    TMainThread::WakeWaiters();
}

bool TQzThread::WaitFor(int ATimeoutMs)
{
    if (!TMainThread::WaitFor([this] { return FEnded.load() || !isRunning(); }, ATimeoutMs))
        return false;
    // Execute has returned; what is left of the thread ends without further ado.
    wait();
    // Qt's join is made of its own locks; reading what run() stored last
    // makes everything the thread did visibly happen before what follows
    // (the thread's object freed, for one). A thread never started stored
    // nothing, and had nothing to hand over. A self-freeing thread stores
    // last after run(), as its finished signal queues its deleteLater, which
    // a wait at shutdown frees with the object.
    static_cast<void>(FEnded.load(std::memory_order_acquire));
    static_cast<void>(FFreeQueued.load(std::memory_order_acquire));
    return true;
}

void TQzThread::SetFreeOnTerminate(bool AValue)
{
    if (AValue == FFreeOnTerminate)
        return;
    FFreeOnTerminate = AValue;
    if (AValue) {
        // deleteLater runs in the object's thread; the main thread's loop outlives any creator.
        if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
            moveToThread(app->thread());
        FFreeConnection = connect(this, &QThread::finished, this, &QObject::deleteLater);
        // Slots run in the order they were connected: this one after the
        // deleteLater is queued.
        FFreeQueuedConnection = connect(
            this, &QThread::finished, this,
            [this] { FFreeQueued.store(true, std::memory_order_release); }, Qt::DirectConnection);
    } else {
        disconnect(FFreeConnection);
        disconnect(FFreeQueuedConnection);
    }
}

void TQzThread::run()
{
    try {
        Execute();
    } catch (...) {
        TMainThread::ReportException(std::current_exception(),
                                     QzClassName(*this) + QStringLiteral(".Execute"));
    }
    // OpenSSL keeps state for each thread that used it (libcurl's TLS: the
    // error queue, the random generator) and frees it as the system thread
    // exits. Qt's threads are detached, so WaitFor returns before that exit;
    // a process that ends meanwhile runs OpenSSL's exit cleanup first, which
    // lets go of the thread's state for good. Given back here, it is gone
    // before anyone learns that the thread has ended.
    OPENSSL_thread_stop();
    FAlive->store(false);
    FEnded.store(true);
    TMainThread::WakeWaiters();
}
