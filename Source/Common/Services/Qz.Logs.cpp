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
bool GFinalized = false;

struct TLogFinalizer
{
    ~TLogFinalizer() { Log::Finalize(); }
} GFinalizer;

std::shared_ptr<ILoggingService> LoggingService()
{
    {
        std::lock_guard lock(GServiceLock);
        if (GFinalized)
            return {};
        if (GService)
            return *GService;
    }
    std::shared_ptr<ILoggingService> found;
    if (!TQzServices::Supports(ILoggingService::IID(), found))
        return {};
    std::lock_guard lock(GServiceLock);
    if (GFinalized)
        return {};
    if (!GService)
        GService = new std::shared_ptr<ILoggingService>(std::move(found));
    return *GService;
}

QString Formatted(const QString& Fmt, const QVariantList& Args)
{
    if (Args.isEmpty())
        return Fmt;
    // A log line must never raise: a pattern that does not fit its arguments
    // is written as it stands, with the reason.
    try {
        return TQzStringHelper::HFormat(Fmt, Args);
    } catch (const Exception& e) {
        return Fmt + QStringLiteral(" [") + e.Message() + u']';
    }
}

constexpr TLogLevel LevelDebug = 1;
constexpr TLogLevel LevelInfo = 2;
constexpr TLogLevel LevelWarning = 3;
constexpr TLogLevel LevelError = 4;
constexpr TLogLevel LevelException = 5;

} // namespace

void Log::Write(const QString& AMessage, TLogLevel ALevel)
{
    if (const std::shared_ptr<ILoggingService> service = LoggingService())
        service->Log(AMessage, ALevel);
}

void Log::d(const QString& Msg)
{
    Write(Msg, LevelDebug);
}

void Log::i(const QString& Msg)
{
    Write(Msg, LevelInfo);
}

void Log::w(const QString& Msg)
{
    Write(Msg, LevelWarning);
}

void Log::e(const QString& Msg)
{
    Write(Msg, LevelError);
}

void Log::d(const QString& Fmt, const QVariantList& Args)
{
    Write(Formatted(Fmt, Args), LevelDebug);
}

void Log::i(const QString& Fmt, const QVariantList& Args)
{
    Write(Formatted(Fmt, Args), LevelInfo);
}

void Log::w(const QString& Fmt, const QVariantList& Args)
{
    Write(Formatted(Fmt, Args), LevelWarning);
}

void Log::e(const QString& Fmt, const QVariantList& Args)
{
    Write(Formatted(Fmt, Args), LevelError);
}

void Log::WriteTagged(const QString& Tag, const QString& Instance, const QString& Method,
                      const QString& Msg)
{
    if (Method.isEmpty())
        Write(QStringLiteral("%1 (%2): %3").arg(Tag, Instance, Msg), LevelDebug);
    else
        Write(QStringLiteral("%1 (%2.%3): %4").arg(Tag, Instance, Method, Msg), LevelDebug);
}

void Log::TimeStamp(const QString& Msg)
{
    const QTime now = QTime::currentTime();
    Write(QStringLiteral("%1:%2:%3 %4")
              .arg(QString::number(now.minute()), QString::number(now.second()),
                   QString::number(now.msec()), Msg),
          LevelDebug);
}

QString Log::ObjToString(std::nullptr_t)
{
    return QStringLiteral("Nil");
}

QString Log::FormatObject(const QString& AClassName, const void* AAddress)
{
    const QString address
        = QString::number(reinterpret_cast<quintptr>(AAddress), 16).toUpper().rightJustified(8);
    return QStringLiteral("%1@%2)").arg(AClassName, address);
}

void Log::Exception(const std::exception& E, const QString& AMethodName)
{
    const auto* own = dynamic_cast<const ::Exception*>(&E);
    const QString className = own ? own->ClassName() : QzClassName(E);
    const QString message = own ? own->Message() : QString::fromUtf8(E.what());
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
        GFinalized = true;
        std::swap(service, GService);
    }
    delete service;
}
