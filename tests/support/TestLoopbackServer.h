#pragma once

// What the tests' small servers share (TestHttpListener, TestForwardingProxy):
// a socket listening on an IPv4 loopback address and an ephemeral port, whose
// connections are served one at a time on a thread of its own, and a stop
// that wakes the waits of a connection being served.

#include <QtCore/QByteArray>

#include <atomic>
#include <functional>
#include <thread>

class TestLoopbackServer
{
public:
    // Serves one connection on the server's thread; the connection is closed
    // once it returns.
    using Handler = std::function<void(int AConnection)>;

    // AAddress: an IPv4 loopback address, "127.0.0.2" say. Serves from now on.
    TestLoopbackServer(const QByteArray& AAddress, Handler AHandler);
    // Stops: the waits of the connection being served end, and the thread is joined.
    ~TestLoopbackServer();
    TestLoopbackServer(const TestLoopbackServer&) = delete;
    TestLoopbackServer& operator=(const TestLoopbackServer&) = delete;

    quint16 port() const { return FPort; }
    bool stopping() const { return FStop; }
    // Readable once the server stops: a handler polls it beside its connections.
    int wakeHandle() const { return FWakePipe[0]; }

private:
    void serve();

    Handler FHandler;
    int FSocket = -1;
    int FWakePipe[2] = {-1, -1};
    quint16 FPort = 0;
    std::atomic<bool> FStop {false};
    std::thread FThread;
};
