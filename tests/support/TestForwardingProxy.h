#pragma once

// A forwarding proxy on 127.0.0.1 (an ephemeral port) for tests of what a
// client hands a proxy. It speaks HTTP (a request in absolute form, or a
// CONNECT tunnel) and SOCKS5, looks the target's name up itself as a proxy
// does (through getaddrinfo, so a test binary that answers names of its
// own steers it), and forwards to loopback addresses only: nothing a test
// sends through it leaves the machine, and any other target is refused
// (502, or SOCKS5's "not allowed"). It serves one connection at a time on
// its own thread and records every target as it was given, before the
// lookup.

#include "TestLoopbackServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <mutex>

class TestForwardingProxy
{
public:
    TestForwardingProxy();

    // "<scheme>://127.0.0.1:<port>", for a proxy variable of the environment.
    QByteArray url(const QByteArray& AScheme = "http") const;
    // The targets given, "host:port" as the client wrote them
    // ("images.test:80", "93.184.216.34:443", "[2606:4700::1111]:80").
    QList<QByteArray> targets() const;

private:
    void handle(int AConnection);
    // The connection to the target, or -1 once the client has been told it is refused.
    int connectHttp(int AConnection, QByteArray& AForward);
    int connectSocks5(int AConnection);
    // Reads exactly ACount bytes; empty when the connection ends first or the proxy stops.
    QByteArray read(int AConnection, qsizetype ACount);
    // Copies what either side sends to the other until one of them closes.
    void relay(int AClient, int ATarget);
    // Records the target, looks its host up and connects to its first
    // address when that is a loopback one; -1 otherwise.
    int open(const QByteArray& AHost, quint16 APort);

    mutable std::mutex FLock;
    QList<QByteArray> FTargets; // guarded by FLock
    // Last, so that its thread has ended before the state it serves goes.
    TestLoopbackServer FServer;
};
