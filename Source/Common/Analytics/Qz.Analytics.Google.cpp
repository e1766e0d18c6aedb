/*
 * Keeps one process-wide collection address behind a mutex, builds hit texts by appending encoded
 * name=value pairs, and runs a low-priority thread that drains a bounded queue of those texts and
 * posts each one. A caller composes a hit with THitBuilder, takes its text with GetURLAndFree and
 * passes it to AddData. The sender's thread pops the hit in Step and calls SendHit until an
 * attempt gets 200 or the attempts run out. Stopping works through TerminatedSet, which shuts the
 * queue down, and through the HTTP client's abort callback, which reads the same terminated flag.
 */
#include "Qz.Analytics.Google.h"

#include "Qz.SysUtils.Values.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>

#include <mutex>

// --- TGoogleAnalyticsConfig -------------------------------------------------

namespace {

// CollectURL, SetCollectURL and Reset each hold this lock while they read or write the stored
// QString, because one QString instance must not be written while another thread copies it.
std::mutex GConfigLock;

// A function-local static is first initialised on its first use, from DefaultCollectURL, and not
// at some point during program start-up.
QString& CollectURLValue()
{
    static QString value = TGoogleAnalyticsConfig::DefaultCollectURL;
    return value;
}

} // namespace

// Returns a copy taken under the lock, so the caller keeps its value even if SetCollectURL runs
// right afterwards.
QString TGoogleAnalyticsConfig::CollectURL()
{
    const std::lock_guard lock(GConfigLock);
    return CollectURLValue();
}

void TGoogleAnalyticsConfig::SetCollectURL(const QString& AValue)
{
    // Validation runs before the lock is taken because it reads only AValue; a refused address
    // leaves the stored one unchanged.
    if (!IsValidCollectURL(AValue))
        throw EArgumentException(
            QStringLiteral("Invalid statistics collection address \"%1\"").arg(AValue));
    const std::lock_guard lock(GConfigLock);
    CollectURLValue() = AValue;
}

bool TGoogleAnalyticsConfig::IsValidCollectURL(const QString& AValue)
{
    const QUrl url(AValue, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasFragment())
        return false;
    // The scheme is compared in lower case, so letter case in the scheme never decides the result.
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && THTTPClient::IsLoopbackHost(url.host()));
}

void TGoogleAnalyticsConfig::Reset()
{
    const std::lock_guard lock(GConfigLock);
    CollectURLValue() = DefaultCollectURL;
}

// --- THitBuilder ------------------------------------------------------------

THitBuilder::THitBuilder(const QString& ATrackingID, const QString& AClientID,
                         const QString& AUserLanguage)
{
    // "v=1" is appended raw and first, so the text never starts with "&". Example: tid "UA-1",
    // client "c 1" and an empty language give "v=1&tid=UA-1&cid=c+1&uid=c+1&ds=c+1".
    Append(QStringLiteral("v=1"));
    Append(QStringLiteral("tid"), ATrackingID);
    Append(QStringLiteral("cid"), AClientID);
    Append(QStringLiteral("uid"), AClientID);
    Append(QStringLiteral("ds"), AClientID);
    Append(QStringLiteral("ul"), AUserLanguage);
}

THitBuilder& THitBuilder::Append(const QString& AText)
{
    FText += AText;
    return *this;
}

THitBuilder& THitBuilder::Append(const QString& AName, const QString& AValue)
{
    // An empty value drops the whole pair, name included. Only the value is encoded; the name goes
    // in as given.
    if (!AValue.isEmpty())
        FText += u'&' + AName + u'=' + Encode(AValue);
    return *this;
}

THitBuilder& THitBuilder::AppendHitType(const QString& AType)
{
    return Append(QStringLiteral("t"), AType);
}

THitBuilder& THitBuilder::AppendAppInfo(const QString& AAppID, const QString& AAppName,
                                        const QString& AAppVersion)
{
    return Append(QStringLiteral("aid"), AAppID)
        .Append(QStringLiteral("an"), AAppName)
        .Append(QStringLiteral("av"), AAppVersion);
}

THitBuilder& THitBuilder::AppendSessionControl(bool AStart)
{
    return Append(QStringLiteral("sc"), AStart ? QStringLiteral("start") : QStringLiteral("end"));
}

THitBuilder& THitBuilder::AppendException(const QString& ADescription, bool AFatal)
{
    return Append(QStringLiteral("exd"), ADescription)
        .Append(QStringLiteral("exf"), AFatal ? QStringLiteral("1") : QStringLiteral("0"));
}

THitBuilder& THitBuilder::AppendEvent(const QString& ACategory, const QString& AAction,
                                      const QString& ALabel, int AValue)
{
    Append(QStringLiteral("ec"), ACategory)
        .Append(QStringLiteral("ea"), AAction)
        .Append(QStringLiteral("el"), ALabel);
    // A negative value means no "ev": AppendEvent("Menu", "Open", "", -1) gives
    // "&ec=Menu&ea=Open". Zero is still sent, as "ev=0".
    if (AValue >= 0)
        AppendEventValue(QString::number(AValue));
    return *this;
}

THitBuilder& THitBuilder::AppendEventValue(const QString& AValue)
{
    return Append(QStringLiteral("ev"), AValue);
}

THitBuilder& THitBuilder::AppendScreenView(const QString& AScreenName)
{
    return Append(QStringLiteral("cd"), AScreenName);
}

THitBuilder& THitBuilder::AppendScreenResolution(int AWidth, int AHeight)
{
    return Append(QStringLiteral("sr"), QStringLiteral("%1x%2").arg(AWidth).arg(AHeight));
}

THitBuilder& THitBuilder::AppendViewportSize(int AWidth, int AHeight)
{
    return Append(QStringLiteral("vp"), QStringLiteral("%1x%2").arg(AWidth).arg(AHeight));
}

QString THitBuilder::GetURLAndFree()
{
    // A second call returns an empty string, which Step skips and SendHit counts as sent.
    return std::exchange(FText, QString());
}

QString THitBuilder::Encode(const QString& AValue)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    // The value is encoded as UTF-8 bytes, so one non-ASCII character can become several escapes.
    const QByteArray bytes = AValue.toUtf8();
    QString result;
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // The cast keeps bytes of 0x80 and above positive, so byte >> 4 stays an index from 0 to
        // 15 into Hex.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.'
            || byte == '_') {
            result += QLatin1Char(c);
        } else if (byte == ' ') {
            result += u'+';
        } else {
            // Example: "&" is byte 0x26; 0x26 >> 4 is 2 and 0x26 & 0x0F is 6, which gives "%26".
            result += u'%';
            result += QLatin1Char(Hex[byte >> 4]);
            result += QLatin1Char(Hex[byte & 0x0F]);
        }
    }
    return result;
}

// --- TGoogleAnalyticsSender -------------------------------------------------

TGoogleAnalyticsSender::TGoogleAnalyticsSender(const QString& ACollectURL, int ARetryDelayMs)
    : FURL(ACollectURL)
    , FRetryDelay(ARetryDelayMs)
    , FQueue(CQueueDepth, CPushTimeout, CPopTimeout)
{
    setObjectName(QStringLiteral("TGoogleAnalyticsSender"));
    FHTTP.SetCustomHeader(QStringLiteral("User-Agent"), TUserAgentHelper::Default());
    // The client gets the terminated flag as its abort test, so a post in progress can be broken
    // off once Terminate has been called.
    FHTTP.SetAbortCallback([this] { return IsTerminated(); });
    // start comes last, so Execute never runs before the header and abort callback are set.
    start(QThread::LowPriority);
}

TGoogleAnalyticsSender::~TGoogleAnalyticsSender()
{
    // Terminate must come before WaitFor, or Execute's loop would never see the stop. The queue
    // size is read after the thread has ended, so it counts hits that will get no attempt.
    Terminate();
    WaitFor();
    if (const int left = FQueue.QueueSize(); left > 0)
        TObjectHelper::HLog(
            *this, QString(),
            QStringLiteral("Application activity records remains in queue: %1").arg(left));
}

void TGoogleAnalyticsSender::AddData(const QString& AHit)
{
    QString hit = AHit;
    FQueue.PushItem(std::move(hit));
}

void TGoogleAnalyticsSender::TerminatedSet()
{
    FQueue.DoShutDown();
}

void TGoogleAnalyticsSender::Execute()
{
    // The queue was built with a pop timeout of CPopTimeout (100 ms), so an idle loop comes back
    // to the stop check about that often.
    while (!IsTerminated()) {
        try {
            Step();
        } catch (...) {
            // The hit in hand is lost; the next one is taken.
        }
        QThread::yieldCurrentThread();
    }
}

void TGoogleAnalyticsSender::Step()
{
    QString hit;
    // A timed-out or shut-down pop ends the step; a hit popped after the stop was set is dropped
    // without an attempt.
    if (FQueue.PopItem(hit) != TWaitResult::wrSignaled || hit.isEmpty() || IsTerminated())
        return;
    // With 5 attempts and the default 5000 ms pause after each failure, a hit that always fails
    // holds the thread for about 25 s, and every hit queued behind it waits that long.
    for (int attempt = 1; attempt <= CMaxAttempts; ++attempt) {
        if (SendHit(hit))
            return;
        HSleep(FRetryDelay);
        // Stopping gives the hit up: further attempts would hold the
        // application's exit for as long as the endpoint keeps failing.
        if (IsTerminated())
            break;
    }
    TObjectHelper::HLog(*this, QStringLiteral("Step"),
                        QStringLiteral("Cant send application activity to Google Analytics: ")
                            + hit);
}

bool TGoogleAnalyticsSender::SendHit(const QString& AHit)
{
    if (AHit.isEmpty())
        return true;
    QBuffer answer;
    answer.open(QIODevice::WriteOnly);
    try {
        // Any status other than 200, including other 2xx codes, counts as a failure. The response
        // body goes into a buffer that is then discarded.
        return FHTTP.Post(FURL, AHit.toUtf8(), answer)->GetStatusCode() == 200;
    } catch (const ENetHTTPClientException&) {
        // No network, a refused connection or a stop: a failed attempt.
        return false;
    }
}
