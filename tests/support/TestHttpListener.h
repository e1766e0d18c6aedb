#pragma once

// A small HTTP/1.1 listener on a loopback address (127.0.0.1 unless told,
// an ephemeral port) for tests of code that posts to a configurable address,
// such as the usage-statistics sender. It serves one connection at a time on
// its own thread, records every request in arrival order and answers each
// with the status set, the Location set (if any), an empty body and
// "Connection: close". While held, it records a request and keeps the
// connection open without answering until released or stopped.

#include "TestLoopbackServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <condition_variable>
#include <mutex>

// A loopback port that nothing listens on (bound, read and closed again), for
// tests of a store or address that refuses the connection.
quint16 ClosedPort();

class TestHttpListener
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;

        QByteArray header(const QByteArray& AName) const;
    };

    // AAddress: an IPv4 loopback address, "127.0.0.2" say.
    explicit TestHttpListener(const QByteArray& AAddress = "127.0.0.1");
    ~TestHttpListener();
    TestHttpListener(const TestHttpListener&) = delete;
    TestHttpListener& operator=(const TestHttpListener&) = delete;

    quint16 port() const { return FServer.port(); }
    // "http://<address>:<port><path>"
    QString url(const QString& APath = QStringLiteral("/collect")) const;

    // The status of the answers to requests that arrive from now on (200 at start).
    void setStatus(int AStatus);
    // Their Location header (none when empty, as at start): with a status
    // of 301, 302 or 307, a redirect.
    void setLocation(const QString& ALocation);
    // Their body (none, as at start).
    void setBody(const QByteArray& ABody);
    // Held: requests are recorded but not answered until release().
    void hold();
    void release();

    QList<Request> requests() const;
    int count() const;
    // Waits until at least `count` requests have arrived; false after the time-out.
    bool waitForRequests(int ACount, int ATimeoutMs = 10000) const;

private:
    void handle(int AConnection);

    QByteArray FAddress;
    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    QList<Request> FRequests;
    int FStatus = 200;
    QByteArray FLocation;
    QByteArray FBody;
    bool FHeld = false;
    // Set as the listener goes: a held request is then left unanswered.
    bool FClosing = false;
    // Last, so that its thread has ended before the state it serves goes.
    TestLoopbackServer FServer;
};
