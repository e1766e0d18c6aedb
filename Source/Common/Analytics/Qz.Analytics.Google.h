#pragma once

// Usage statistics on the wire, in the Measurement Protocol (version 1):
// THitBuilder composes one hit, a text of form-encoded name=value pairs, and
// TGoogleAnalyticsSender is the thread that posts hits one at a time, in the
// order they were queued, to the collection endpoint, trying each up to five
// times.
//
// The endpoint is a setting (TGoogleAnalyticsConfig): the protocol's public
// collection address by default; tests and trial runs point it at a listener
// on the loopback interface.
//
// Threads: a THitBuilder belongs to the thread that builds it. AddData may be
// called from any thread; everything else of the sender runs on its own
// thread. The sender's owner creates and destroys it on one thread, which
// waits in the destructor until the sender's thread has ended.

#include "Qz.Classes.h"
#include "Qz.Generics.h"
#include "Qz.Net.Curl.h"

#include <QtCore/QString>

// Where hits are posted. Read and changed from any thread; a sender reads it
// once, when it is created.
class TGoogleAnalyticsConfig
{
public:
    TGoogleAnalyticsConfig() = delete;

    static inline const QString DefaultCollectURL
        = QStringLiteral("https://www.google-analytics.com/collect");

    static QString CollectURL();
    // Raises EArgumentException for an address IsValidCollectURL refuses.
    static void SetCollectURL(const QString& AValue);
    // An https address with a host, or an http address of a loopback host;
    // without user name, password or fragment. Hits carry the client id, so
    // plain http is never used across a network.
    static bool IsValidCollectURL(const QString& AValue);

    static void Reset();
};

// One hit: "v=1", then "&name=value" for each parameter with a non-empty
// value, in the order appended. Every operation returns the builder, so
// calls chain.
class THitBuilder
{
public:
    // "v=1", "tid", then the client id as "cid", "uid" and "ds", then "ul"
    // when AUserLanguage is not empty.
    THitBuilder(const QString& ATrackingID, const QString& AClientID, const QString& AUserLanguage);

    // Appends AText unchanged.
    THitBuilder& Append(const QString& AText);
    // "&" + AName + "=" + AValue form-encoded; nothing when AValue is empty.
    THitBuilder& Append(const QString& AName, const QString& AValue);

    // "t": "event", "screenview", "exception".
    THitBuilder& AppendHitType(const QString& AType);
    // "aid", "an", "av".
    THitBuilder& AppendAppInfo(const QString& AAppID, const QString& AAppName,
                               const QString& AAppVersion);
    // "sc": "start" or "end".
    THitBuilder& AppendSessionControl(bool AStart);
    // "exd", then "exf": "1" or "0".
    THitBuilder& AppendException(const QString& ADescription, bool AFatal);
    // "ec", "ea", "el", then "ev" only when AValue >= 0.
    THitBuilder& AppendEvent(const QString& ACategory, const QString& AAction,
                             const QString& ALabel, int AValue);
    // "ev".
    THitBuilder& AppendEventValue(const QString& AValue);
    // "cd".
    THitBuilder& AppendScreenView(const QString& AScreenName);
    // "sr": "<width>x<height>".
    THitBuilder& AppendScreenResolution(int AWidth, int AHeight);
    // "vp": "<width>x<height>".
    THitBuilder& AppendViewportSize(int AWidth, int AHeight);

    // Hands the hit's text over; the builder is empty afterwards.
    QString GetURLAndFree();

    // AValue as an application/x-www-form-urlencoded value of its UTF-8
    // bytes: letters, digits and "*-._" stay, a blank becomes "+", every other
    // byte "%XX".
    static QString Encode(const QString& AValue);

private:
    QString FText;
};

// The thread that posts hits. It starts when created. A hit is posted as the
// body of one POST; only the status 200 counts as sent. A hit that is not
// sent is tried again after a pause, five attempts in all, then dropped.
// Nothing of this reaches the user or the log.
//
// Asked to stop (by the destructor), the thread ends at once: a running post
// is interrupted, no further attempt is made, and the hits still queued are
// dropped.
class TGoogleAnalyticsSender : public TQzThread
{
    Q_OBJECT

public:
    static constexpr int CQueueDepth = 500;
    static constexpr int CPushTimeout = 3000;
    static constexpr int CPopTimeout = 100;
    static constexpr int CMaxAttempts = 5;
    static constexpr int CRetryDelay = 5000;

    // Posts to ACollectURL and pauses ARetryDelayMs after a failed attempt.
    explicit TGoogleAnalyticsSender(const QString& ACollectURL
                                    = TGoogleAnalyticsConfig::CollectURL(),
                                    int ARetryDelayMs = CRetryDelay);
    ~TGoogleAnalyticsSender() override;

    // Queues AHit. While 500 hits wait, the caller waits up to 3000 ms for a
    // free place; after that, or once the sender is stopping, the hit is
    // dropped without notice.
    void AddData(const QString& AHit);

protected:
    void Execute() override;
    // Shuts the queue down, so that a waiting pop returns at once.
    void TerminatedSet() override;

private:
    // Takes one hit and makes its attempts.
    void Step();
    // True when the endpoint answered 200; an empty hit counts as sent.
    bool SendHit(const QString& AHit);

    const QString FURL;
    const int FRetryDelay;
    THTTPClient FHTTP;
    TQzThreadedQueue<QString> FQueue;
};
