/*
 * Routes the Log calls to the ILoggingService registered in TQzServices, formatting the message
 * and fixing the level for each call. LoggingService looks the service up and caches it in
 * GService until Finalize, which GLogFinalizer's destructor runs at exit; from then on every call
 * is dropped. While no service is registered nothing is cached, so each call repeats the look-up.
 */
#include "Qz.Logs.h"

#include "Qz.Services.h"
#include "Qz.SysUtils.h"

#include <QtCore/QLocale>
#include <QtCore/QTime>

#include <memory>
#include <mutex>
#include <utility>

namespace {

// The service found in the registry, kept from the first successful look-up
// until the process ends. Held on the heap so that it outlives other statics
// that may still log while the process shuts down.
std::mutex GServiceLock;
std::shared_ptr<ILoggingService>* GService = nullptr;
bool GLogFinalized = false;

struct TLogFinalizer
{
    ~TLogFinalizer() { Log::Finalize(); }
} GLogFinalizer;

std::shared_ptr<ILoggingService> LoggingService()
{
    {
        std::lock_guard lock(GServiceLock);
        if (GLogFinalized)
            return {};
        if (GService)
            return *GService;
    }
    // The look-up runs outside GServiceLock, then the lock is retaken and the state rechecked: a
    // Finalize in between still wins, and when two threads both found the service only the first
    // result is cached.
    std::shared_ptr<ILoggingService> found;
    if (!TQzServices::Supports(ILoggingService::IID(), found))
        return {};
    std::lock_guard lock(GServiceLock);
    if (GLogFinalized)
        return {};
    if (!GService)
        GService = new std::shared_ptr<ILoggingService>(std::move(found));
    return *GService;
}

QString Formatted(const QString& AFmt, const QVariantList& AArgs)
{
    // With no arguments the text goes out as it stands, never through HFormat.
    if (AArgs.isEmpty())
        return AFmt;
    // A log line must never raise: a pattern that does not fit its arguments
    // is written as it stands, with the reason.
    try {
        return TQzStringHelper::HFormat(AFmt, AArgs);
    } catch (const Exception& e) {
        return AFmt + QStringLiteral(" [") + e.Message() + u']';
    }
}

// The level numbers the file logger turns into its DEBUG, INFO, WARNG, ERROR and EXCEP tags.
constexpr TLogLevel LevelDebug = 1;
constexpr TLogLevel LevelInfo = 2;
constexpr TLogLevel LevelWarning = 3;
constexpr TLogLevel LevelError = 4;
constexpr TLogLevel LevelException = 5;

} // namespace

void Log::Write(const QString& AMessage, TLogLevel ALevel)
{
    // A message with no service to take it is dropped without error.
    if (const std::shared_ptr<ILoggingService> service = LoggingService())
        service->Log(AMessage, ALevel);
}

void Log::d(const QString& AMsg)
{
    Write(AMsg, LevelDebug);
}

void Log::i(const QString& AMsg)
{
    Write(AMsg, LevelInfo);
}

void Log::w(const QString& AMsg)
{
    Write(AMsg, LevelWarning);
}

void Log::e(const QString& AMsg)
{
    Write(AMsg, LevelError);
}

void Log::d(const QString& AFmt, const QVariantList& AArgs)
{
    Write(Formatted(AFmt, AArgs), LevelDebug);
}

void Log::i(const QString& AFmt, const QVariantList& AArgs)
{
    Write(Formatted(AFmt, AArgs), LevelInfo);
}

void Log::w(const QString& AFmt, const QVariantList& AArgs)
{
    Write(Formatted(AFmt, AArgs), LevelWarning);
}

void Log::e(const QString& AFmt, const QVariantList& AArgs)
{
    Write(Formatted(AFmt, AArgs), LevelError);
}

void Log::WriteTagged(const QString& ATag, const QString& AInstance, const QString& AMethod,
                      const QString& AMsg)
{
    // Always at debug level, e.g. "Grid (main.Load): done", or "Grid (main): done" when the method
    // is empty.
    if (AMethod.isEmpty())
        Write(QStringLiteral("%1 (%2): %3").arg(ATag, AInstance, AMsg), LevelDebug);
    else
        Write(QStringLiteral("%1 (%2.%3): %4").arg(ATag, AInstance, AMethod, AMsg), LevelDebug);
}

void Log::TimeStamp(const QString& AMsg)
{
    const QTime now = QTime::currentTime();
    // No hour and no zero padding: 5 minutes, 7 seconds and 42 milliseconds give "5:7:42 msg".
    Write(QStringLiteral("%1:%2:%3 %4")
              .arg(QString::number(now.minute()), QString::number(now.second()),
                   QString::number(now.msec()), AMsg),
          LevelDebug);
}

QString Log::ObjToString(std::nullptr_t)
{
    return QStringLiteral("Nil");
}

QString Log::FormatObject(const QString& AClassName, const void* AAddress)
{
    // Upper-case hex, padded on the left with spaces to at least eight characters: 0xabc gives "
    // ABC".
    const QString address
        = QString::number(reinterpret_cast<quintptr>(AAddress), 16).toUpper().rightJustified(8);
    return QStringLiteral("%1@%2)").arg(AClassName, address);
}

void Log::Exception(const std::exception& AE, const QString& AMethodName)
{
    // Exceptions of the own ::Exception hierarchy report ClassName and Message. Any other
    // std::exception reports QzClassName and what() read as UTF-8.
    const auto* own = dynamic_cast<const ::Exception*>(&AE);
    const QString className = own ? own->ClassName() : QzClassName(AE);
    const QString message = own ? own->Message() : QString::fromUtf8(AE.what());
    QString entry = QStringLiteral("Exception %1 message: %2").arg(className, message);
    if (!AMethodName.isEmpty())
        entry += QStringLiteral(" (in %1)").arg(AMethodName);
    Write(entry, LevelException);
}

void Log::Finalize()
{
    std::shared_ptr<ILoggingService>* service = nullptr;
    {
        std::lock_guard lock(GServiceLock);
        GLogFinalized = true;
        // The cached service is taken out under the lock and deleted after it is released, so the
        // service's release runs without GServiceLock held.
        std::swap(service, GService);
    }
    delete service;
}
