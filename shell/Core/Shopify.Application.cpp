/*
 * Implements the application object as a QApplication that sends event-handler exceptions to a
 * hook or the log, quits once the main form accepts a close, runs a quit handler on the Quit
 * event, and turns SIGTERM into a main-thread call through a self-pipe. The signal handler writes
 * one byte to the write end kept in GSignalWriteFd. A QSocketNotifier on the read end drains the
 * pipe and then calls the termination handler from the event loop. TSignalPipe is made by the
 * first SetOnTerminateRequest and puts back the previous SIGTERM action when it goes.
 */
#include "Shopify.Application.h"

#include "Qz.FMX.Forms.h"
#include "Qz.Logs.h"
#include "Qz.System.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QSocketNotifier>
#include <QtWidgets/QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the self-pipe, read by the signal handler; -1 while no
// pipe exists.
volatile sig_atomic_t GSignalWriteFd = -1;

extern "C" void OnTerminateSignal(int)
{
    // write may change errno, and the interrupted code may still depend on it, so it is restored
    // afterwards.
    const int savedErrno = errno;
    // The descriptor is read once, so the test and the write use the same value.
    const int fd = GSignalWriteFd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

// The pipe from the signal handler to the event loop, and the handler it
// replaced, put back when the pipe goes.
class TShopifyApplication::TSignalPipe
{
public:
    explicit TSignalPipe(std::function<void()> AOnSignal)
    {
        // O_NONBLOCK matters at both ends: a write to a full pipe fails instead of hanging inside
        // the handler, and Drain's loop stops on an empty pipe instead of blocking.
        if (::pipe2(FFds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw EOSError(QStringLiteral("The termination signal pipe cannot be made: %1")
                               .arg(QString::fromLocal8Bit(::strerror(errno))));
        // It is published before sigaction installs the handler, so the first signal already finds
        // the pipe.
        GSignalWriteFd = FFds[1];
        FNotifier = std::make_unique<QSocketNotifier>(FFds[0], QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                         [this, AOnSignal = std::move(AOnSignal)] {
                             // Draining first means several signals that arrive before the loop
                             // gets here lead to one call, not one per byte.
                             Drain();
                             AOnSignal();
                         });
        struct sigaction action
        {
        };
        action.sa_handler = OnTerminateSignal;
        sigemptyset(&action.sa_mask);
        // With SA_RESTART, system calls interrupted by SIGTERM resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &FPrevious);
    }

    ~TSignalPipe()
    {
        ::sigaction(SIGTERM, &FPrevious, nullptr);
        // This is cleared after the old handler is back and before the descriptors close, so the
        // handler never writes to a closed or reused descriptor.
        GSignalWriteFd = -1;
        // The notifier goes before the descriptor it watches is closed.
        FNotifier.reset();
        ::close(FFds[0]);
        ::close(FFds[1]);
    }

    TSignalPipe(const TSignalPipe&) = delete;
    TSignalPipe& operator=(const TSignalPipe&) = delete;

private:
    void Drain() const
    {
        char buffer[64];
        while (::read(FFds[0], buffer, sizeof buffer) > 0) { }
    }

    int FFds[2] = {-1, -1};
    struct sigaction FPrevious
    {
    };
    std::unique_ptr<QSocketNotifier> FNotifier;
};

TShopifyApplication::TShopifyApplication(int& AArgc, char** AArgv)
    : QApplication(AArgc, AArgv)
{
}

TShopifyApplication::~TShopifyApplication() = default;

TShopifyApplication& TShopifyApplication::Instance()
{
    // qobject_cast yields null when no application object exists or it is of another class.
    auto* app = qobject_cast<TShopifyApplication*>(QCoreApplication::instance());
    if (!app)
        throw EInvalidOperation(QStringLiteral("The application object is no TShopifyApplication"));
    return *app;
}

bool TShopifyApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        const bool handled = QApplication::notify(AReceiver, AEvent);
        // Another visible window (a toast) would keep the application from
        // quitting when its last window closes.
        if (AEvent->type() == QEvent::Close && AEvent->isAccepted() && FMainForm
            && AReceiver == FMainForm)
            QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
        return handled;
    } catch (const std::exception& E) {
        HandleException(AReceiver, E);
    } catch (...) {
        HandleException(AReceiver, Exception(QStringLiteral("Unknown exception")));
    }
    // This is reached only after a caught exception, and the event counts as unhandled.
    return false;
}

bool TShopifyApplication::event(QEvent* AEvent)
{
    // FOnQuit runs before QApplication handles Quit, which is when windows are asked to close.
    if (AEvent->type() == QEvent::Quit && FOnQuit) {
        try {
            FOnQuit();
        } catch (const std::exception& E) {
            HandleException(this, E);
        }
    }
    return QApplication::event(AEvent);
}

void TShopifyApplication::SetExceptionHook(TExceptionHook AHook)
{
    FExceptionHook = std::move(AHook);
}

void TShopifyApplication::HandleException(QObject* AReceiver, const std::exception& AE) const
{
    // A report that fails itself has nowhere left to go; it must not raise here.
    try {
        if (FExceptionHook)
            FExceptionHook(AReceiver, AE);
        else
            Log::Exception(AE, QStringLiteral("TShopifyApplication.notify"));
    } catch (...) {
    }
}

void TShopifyApplication::SetMainForm(QWidget* AForm)
{
    FMainForm = AForm;
    TApplicationHelper::HSetMainForm(AForm);
}

int TShopifyApplication::Run()
{
    // Queued, so this runs only after exec has started the loop, and the message's subscribers run
    // inside it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FMainForm)
                FMainForm->show();
            TMessageManager::DefaultManager().SendMessage(TFormsCreatedMessage());
        },
        Qt::QueuedConnection);
    return exec();
}

void TShopifyApplication::SetOnTerminateRequest(std::function<void()> AHandler)
{
    FOnTerminateRequest = std::move(AHandler);
    // Only the first call makes the pipe. Later calls replace the handler, which the lambda reads
    // on every signal. An empty handler leaves the pipe in place, so the signal is swallowed.
    if (!FSignalPipe)
        FSignalPipe = std::make_unique<TSignalPipe>([this] {
            if (FOnTerminateRequest)
                FOnTerminateRequest();
        });
}
