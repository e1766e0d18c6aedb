/*
 * Formats the message when arguments are given, then forwards it with its level to the logging
 * service from the service registry. The service is looked up on first use and cached in a heap
 * shared_ptr guarded by GServiceLock. Messages are dropped while no service is registered and
 * after Finalize. Finalize runs from the destructor of the static GFinalizer and clears the cache,
 * so later log calls are harmless.
 */
#include "Qz.Logs.h"

#include "Qz.Services.h"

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
// Null until the first successful look-up, and set back to null only by Finalize.
std::shared_ptr<ILoggingService>* GService = nullptr;
// Once set, LoggingService returns an empty pointer for the rest of the process.
bool GFinalized = false;

struct TLogFinalizer
{
    // Runs when static objects are destroyed at process end.
    ~TLogFinalizer() { Log::Finalize(); }
} GFinalizer;

std::shared_ptr<ILoggingService> LoggingService()
{
    {
        // Fast path: the cached service or the finalized state is read under the lock.
        std::lock_guard lock(GServiceLock);
        if (GFinalized)
            return {};
        if (GService)
            return *GService;
    }
    std::shared_ptr<ILoggingService> found;
    // The registry is queried without holding GServiceLock. A failed look-up is not cached, so the
    // next log call tries again.
    if (!TQzServices::Supports(ILoggingService::IID(), found))
        return {};
    std::lock_guard lock(GServiceLock);
    // Checked again because Finalize may have run during the look-up.
    if (GFinalized)
        return {};
    // If another thread cached a service first, its service is kept and this one is discarded.
    if (!GService)
        GService = new std::shared_ptr<ILoggingService>(std::move(found));
    return *GService;
}

// Fills "%s", "%d", "%x" and "%f" (each optionally "%<index>:", with width and
// precision) from Args and turns "%%" into "%". A placeholder without a value
// is left as it stands.
QString FormatMessage(const QString& Fmt, const QVariantList& Args)
{
    QString result;
    // The argument index for the next placeholder without an explicit index; after "%2:" it moves
    // on to 3.
    qsizetype next = 0;
    for (qsizetype i = 0; i < Fmt.size(); ++i) {
        // A '%' at the very end of the format is copied as a literal.
        if (Fmt[i] != u'%' || i + 1 >= Fmt.size()) {
            result += Fmt[i];
            continue;
        }
        if (Fmt[i + 1] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        qsizetype p = i + 1;
        // Gives -1 when no digit follows, so a missing number can be told from an explicit 0.
        auto number = [&Fmt, &p]() {
            int value = -1;
            while (p < Fmt.size() && Fmt[p].isDigit())
                value = qMax(value, 0) * 10 + Fmt[p++].digitValue();
            return value;
        };
        qsizetype index = next;
        const qsizetype start = p;
        const int leading = number();
        // In "%1:d" the digits select Args[1]. Digits not followed by ':' are rewound so they are
        // read again as the width.
        if (p < Fmt.size() && Fmt[p] == u':' && leading >= 0) {
            index = leading;
            ++p;
        } else {
            p = start;
        }
        const bool left = p < Fmt.size() && Fmt[p] == u'-';
        if (left)
            ++p;
        // A missing width reads as 0, meaning no padding; "%-5s" left-aligns in five columns.
        const int width = qMax(number(), 0);
        int precision = -1;
        if (p < Fmt.size() && Fmt[p] == u'.') {
            ++p;
            precision = number();
        }
        // When the format ends before a type letter, or the index has no argument, the placeholder
        // text so far is copied as it stands. i = p - 1 lets the loop's ++i resume at p.
        if (p >= Fmt.size() || index >= Args.size()) {
            result += Fmt.mid(i, p - i);
            i = p - 1;
            continue;
        }
        const QVariant& arg = Args[index];
        const QLocale c = QLocale::c();
        QString text;
        switch (Fmt[p].toLower().unicode()) {
        case u's':
            text = arg.toString();
            if (precision >= 0)
                text.truncate(precision);
            break;
        case u'd':
            // The sign is added after zero padding: -42 with "%.5d" gives "00042" and then
            // "-00042".
            text = QString::number(qAbs(arg.toLongLong())).rightJustified(qMax(precision, 0), u'0');
            if (arg.toLongLong() < 0)
                text.prepend(u'-');
            break;
        case u'x':
            text = QString::number(arg.toULongLong(), 16)
                       .toUpper()
                       .rightJustified(qMax(precision, 0), u'0');
            break;
        case u'f':
            // The C locale always uses '.' as the decimal point, and the default precision is two,
            // so 3.14159 becomes "3.14".
            text = c.toString(arg.toDouble(), 'f', precision >= 0 ? precision : 2);
            break;
        default:
            // An unknown type letter leaves the whole placeholder, letter included, as it stands,
            // and does not advance next.
            result += Fmt.mid(i, p - i + 1);
            i = p;
            continue;
        }
        // Pads with spaces up to the width; longer text is not cut.
        result += left ? text.leftJustified(width) : text.rightJustified(width);
        next = index + 1;
        i = p;
    }
    return result;
}

QString Formatted(const QString& Fmt, const QVariantList& Args)
{
    // Without arguments the text goes through unchanged, so "100%%" stays as written.
    return Args.isEmpty() ? Fmt : FormatMessage(Fmt, Args);
}

// Levels rise with severity and are passed to the service unchanged.
constexpr TLogLevel LevelDebug = 1;
constexpr TLogLevel LevelInfo = 2;
constexpr TLogLevel LevelWarning = 3;
constexpr TLogLevel LevelError = 4;
constexpr TLogLevel LevelException = 5;

} // namespace

void Log::Write(const QString& AMessage, TLogLevel ALevel)
{
    // With no service the message is silently dropped.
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
    // Tag "Net", Instance "client", Method "Post" and Msg "done" give "Net (client.Post): done".
    if (Method.isEmpty())
        Write(QStringLiteral("%1 (%2): %3").arg(Tag, Instance, Msg), LevelDebug);
    else
        Write(QStringLiteral("%1 (%2.%3): %4").arg(Tag, Instance, Method, Msg), LevelDebug);
}

void Log::TimeStamp(const QString& Msg)
{
    const QTime now = QTime::currentTime();
    // Minutes, seconds and milliseconds without zero padding, for example "7:5:42 msg".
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
    // The library's own Exception supplies its class name and message; any other exception uses
    // its demangled type name and what().
    const auto* own = dynamic_cast<const ::Exception*>(&E);
    const QString className = own ? own->ClassName() : QzClassName(E);
    const QString message = own ? own->Message() : QString::fromUtf8(E.what());
    Write(QStringLiteral("Exception %1 message: %2").arg(className, message), LevelException);
}

void Log::Finalize()
{
    std::shared_ptr<ILoggingService>* service = nullptr;
    {
        std::lock_guard lock(GServiceLock);
        GFinalized = true;
        // The cached pointer is swapped out under the lock and deleted outside it, so the
        // service's release never runs while the lock is held. A second call swaps out null and
        // deletes nothing, and copies held by running Write calls keep the service alive.
        std::swap(service, GService);
    }
    delete service;
}
