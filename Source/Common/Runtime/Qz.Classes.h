#pragma once

// Small base classes of the foundation library and the operations it adds to
// Qt types: the plain object base, the re-entrancy guard, component state and
// names over QObject, raw-data resources, raw byte writes, durable file
// flushes and string-list assignment; and the threads: TThreadHelper's
// operations on any QThread and TQzThread, the base of the application's own
// threads (terminate flag, interruptible sleeps, self-freeing).

#include "Qz.System.h"
#include "Qz.Threading.h"

#include <QtCore/QFileDevice>
#include <QtCore/QIODevice>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>

QZ_DECLARE_EXCEPTION(EResNotFound, Exception);

// Base of the library's and the application's plain classes.
class TQzObject
{
public:
    TQzObject() = default;
    virtual ~TQzObject() = default;

    // Most-derived, unqualified class name, as traces and logs print it.
    virtual QString ClassName() const { return QzClassName(*this); }

    static bool HAssigned(const TQzObject* AObject) { return AObject != nullptr; }
    // Silent trace point (see TObjectHelper::HLog).
    void HLog(const QString& AMsg, const QString& AMethodName = QString()) const;
};

// Re-entrancy guard: code that changes controls or data itself brackets the
// change with DisableUpdate/EnableUpdate, and change handlers ask CanUpdate.
struct TSkipChange
{
    int FSkipChange = 0;

    static TSkipChange Create() { return {}; }
    void DisableUpdate() { ++FSkipChange; }
    void EnableUpdate()
    {
        if (FSkipChange > 0)
            --FSkipChange;
    }
    bool CanUpdate() const { return FSkipChange == 0; }
};

// DisableUpdate for the life of a scope: the guard is released however the
// scope is left, an exception included.
class TSkipChangeScope
{
public:
    explicit TSkipChangeScope(TSkipChange& AGuard)
        : FGuard(AGuard)
    {
        FGuard.DisableUpdate();
    }
    ~TSkipChangeScope() { FGuard.EnableUpdate(); }
    TSkipChangeScope(const TSkipChangeScope&) = delete;
    TSkipChangeScope& operator=(const TSkipChangeScope&) = delete;

private:
    TSkipChange& FGuard;
};

// Component operations over QObject. A component's name is its objectName and
// its owner its parent. A top-level window (a widget without parent) counts as
// owned by the application object, as forms are, so its path starts with the
// application's part, "(QApplication)" for an unnamed application object.
struct TComponentHelper
{
    // There is no form designer at run time.
    static bool HIsDesigningState(const QObject* AComponent);
    // Between HLoading and HLoaded: the component is being built from its
    // stored description and its handlers should not react yet.
    static bool HIsLoadingState(const QObject* AComponent);
    // After HDestroying: the component is being torn down.
    static bool HIsDestroyingState(const QObject* AComponent);

    static void HLoading(QObject* AComponent);
    static void HLoaded(QObject* AComponent);
    // Marks the component and everything it owns as being destroyed; the
    // owner's destructor calls it first, before its parts go away.
    static void HDestroying(QObject* AComponent);

    // "(TApplication).FrameEdit.btnOk": the owner's path, ".", and the name,
    // or "(" + class name + ")" for a component without name.
    static QString HGetFullNamePath(const QObject* AComponent);
};

struct TComponentNameHelper
{
    static bool IsEmpty(const QString& AName) { return AName.isEmpty(); }
    // A valid component name: "" becomes "_", characters other than [0-9A-Za-z_]
    // become "_", and a leading digit gets a "_" in front.
    static QString Normalize(const QString& AName);
};

// Raw-data resources are Qt resources: a resource named N of type T is the
// file ":/T/N", so the raw-data resource "path_settings" is
// ":/RCDATA/path_settings".
struct TResourceStreamHelper
{
    // Opened for reading; raises EResNotFound when there is no such resource.
    static std::unique_ptr<QIODevice> CreateRCDATA(const QString& AResName);
    static bool Exists(const QString& AResName, const QString& AResType);
    static bool ExistsRCDATA(const QString& AResName);
};

struct TStreamHelper
{
    // Writes the bytes as they are; the number written, 0 for none, -1 on error.
    static qint64 HWriteRawByteString(QIODevice& AStream, const QByteArray& AStr);
};

struct TFileStreamHelper
{
    // Flushes Qt's buffer and has the system write the file's data to the
    // storage device; true on success.
    static bool HFlush(QFileDevice& AFile);
};

struct TStringsHelper
{
    static void AssignFromList(QStringList& AStrings, const QStringList& AList);
};

// --- Threads ----------------------------------------------------------------

class TQzThread;

// Operations on any thread (the calling one unless a thread is given).
class TThreadHelper
{
public:
    TThreadHelper() = delete;

    // True until AThread has finished.
    static bool IsWorking(const QThread* AThread);
    static bool HIsMainThread(const QThread* AThread = QThread::currentThread());
    // Whether AThread has been asked to terminate; true when there is no thread.
    static bool HIsTerminated(const QThread* AThread = QThread::currentThread());
    // True asks AThread to terminate; false, or no thread, does nothing.
    static void SetHIsTerminated(QThread* AThread, bool AValue);

    static void HSynchronize(std::function<void()> AThreadProc);

    // Posts AProc(*AObject) to the main thread; AObject is freed there after
    // the call, also when the call raises or is dropped because AThread (a
    // TQzThread) has ended meanwhile.
    template <typename T>
    static void HQueueObject(const QThread* AThread, std::unique_ptr<T> AObject,
                             std::function<void(T&)> AProc);

    // Waits until ABreakFunc returns true (true) or the calling thread is asked
    // to terminate (false), looking every 100 ms. A missing function gives false.
    static bool HWait(const std::function<bool()>& ABreakFunc);
    // Sleeps ATimeout ms in 100 ms slices; false at once when ATimeout <= 0,
    // false when the calling thread is asked to terminate meanwhile.
    static bool HSleep(int ATimeout);

    // Starts a self-freeing thread that calls ALoopProc over and over until it is
    // asked to terminate; exceptions of ALoopProc are dropped. The thread is
    // stored through ASelfPointer before it starts and cleared there as the
    // thread's last act; the owner waits for that before freeing what the loop
    // uses. Raises EAssertionFailed when ALoopProc is missing.
    static TQzThread* HCreateLoop(const QString& ADebugThreadName, std::function<void()> ALoopProc,
                                  std::atomic<TQzThread*>* ASelfPointer = nullptr);
    // Waits (running pending main-thread calls) until the loop thread stored
    // through ASelfPointer has ended, at most ATimeoutMs (-1: without a
    // bound); false when the time ran out, the thread running on. Called on
    // the main thread, it also frees the ended thread at once: its own
    // deleteLater needs the main thread's event loop, which at shutdown may
    // not turn again.
    static bool HWaitLoopEnd(std::atomic<TQzThread*>& ASelfPointer, int ATimeoutMs = -1);

    // Runs AProc on the main thread from a new one-shot thread. With AWait the
    // caller waits (running pending main-thread calls) and gets null; otherwise
    // the running, self-freeing thread is returned, and AProc runs once the
    // main thread gets to it. ASelfPointer as in HCreateLoop. An exception of
    // AProc is reported, not passed on. Nothing starts when AProc is missing.
    static TQzThread* HExecuteSyncronized(const QString& ADebugThreadName,
                                          std::function<void()> AProc,
                                          std::atomic<TQzThread*>* ASelfPointer = nullptr,
                                          bool AWait = false);

private:
    static TQzAliveFlag AliveFlagOf(const QThread* AThread);
    static bool SleepSlices(const QThread* AThread, int ATimeout);
    static bool WaitSlices(const QThread* AThread, const std::function<bool()>& ABreakFunc);

    friend class TQzThread;
};

// Base of the application's threads. A descendant implements Execute, which
// runs until IsTerminated turns true; an exception leaving Execute is reported
// and ends the thread. What OpenSSL keeps for the thread is given back when
// Execute has returned, before the thread counts as ended, so that nothing of
// it is left when the process ends right after WaitFor. A descendant that
// overrides TerminatedSet calls Terminate and WaitFor in its own destructor,
// since the base destructor can no longer reach the override.
class TQzThread : public QThread
{
    Q_OBJECT

public:
    explicit TQzThread(QObject* AParent = nullptr);
    // Asks a running thread to terminate and waits for it to end.
    ~TQzThread() override;

    // Sets the terminate flag (also before the thread starts) and calls TerminatedSet.
    void Terminate();
    bool IsTerminated() const { return FTerminated.load(); }
    // True until the thread has finished.
    bool IsWorking() const { return !FEnded.load(); }
    // Waits until the thread has ended or was never started (true), running
    // pending main-thread calls when called on the main thread.
    bool WaitFor(int ATimeoutMs = -1);

    // When set, the thread object deletes itself on the main thread after it
    // has ended; set it before start().
    void SetFreeOnTerminate(bool AValue);
    bool FreeOnTerminate() const { return FFreeOnTerminate; }

    // Turns false when Execute has returned.
    TQzAliveFlag AliveFlag() const { return FAlive; }

    bool HSleep(int ATimeout) const { return TThreadHelper::SleepSlices(this, ATimeout); }
    bool HWait(const std::function<bool()>& ABreakFunc) const
    {
        return TThreadHelper::WaitSlices(this, ABreakFunc);
    }
    static void HSynchronize(std::function<void()> AThreadProc)
    {
        TMainThread::Synchronize(std::move(AThreadProc));
    }
    template <typename T>
    void HQueueObject(std::unique_ptr<T> AObject, std::function<void(T&)> AProc) const
    {
        TThreadHelper::HQueueObject(this, std::move(AObject), std::move(AProc));
    }
    static TQzThread* HCreateLoop(const QString& ADebugThreadName, std::function<void()> ALoopProc,
                                  std::atomic<TQzThread*>* ASelfPointer = nullptr)
    {
        return TThreadHelper::HCreateLoop(ADebugThreadName, std::move(ALoopProc), ASelfPointer);
    }
    static TQzThread* HExecuteSyncronized(const QString& ADebugThreadName,
                                          std::function<void()> AProc,
                                          std::atomic<TQzThread*>* ASelfPointer = nullptr,
                                          bool AWait = false)
    {
        return TThreadHelper::HExecuteSyncronized(ADebugThreadName, std::move(AProc), ASelfPointer,
                                                  AWait);
    }

protected:
    virtual void Execute() = 0;
    // Called by Terminate on the terminating thread, e.g. to release a blocking wait.
    virtual void TerminatedSet() { }

private:
    void run() final;

    std::atomic<bool> FTerminated {false};
    std::atomic<bool> FEnded {false};
    std::shared_ptr<std::atomic<bool>> FAlive;
    bool FFreeOnTerminate = false;
    // Set on the thread by its finished signal once that has queued its
    // deleteLater: the last the thread stores.
    std::atomic<bool> FFreeQueued {false};
    QMetaObject::Connection FFreeConnection;
    QMetaObject::Connection FFreeQueuedConnection;
};

template <typename T>
void TThreadHelper::HQueueObject(const QThread* AThread, std::unique_ptr<T> AObject,
                                 std::function<void(T&)> AProc)
{
    std::shared_ptr<T> object(std::move(AObject));
    TMainThread::Queue(AliveFlagOf(AThread), [object, proc = std::move(AProc)] {
        if (object && proc)
            proc(*object);
    });
}
