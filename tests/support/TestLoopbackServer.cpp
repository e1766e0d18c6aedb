/*
 * Listens on an IPv4 loopback address from the constructor on and serves connections one at a time
 * on FThread: serve polls the listening socket beside the wake pipe, accepts, hands each
 * connection to the handler and closes it afterwards. The destructor sets FStop and writes to the
 * pipe, ending both serve's poll and a handler's, then joins before closing the descriptors.
 */
#include "TestLoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

TestLoopbackServer::TestLoopbackServer(const QByteArray& AAddress, Handler AHandler)
    : FHandler(std::move(AHandler))
{
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    socklen_t length = sizeof(address);
    // Only 127.x.x.x is accepted; the port left at 0 makes bind pick one, which getsockname reads
    // back.
    if (::inet_pton(AF_INET, AAddress.constData(), &address.sin_addr) != 1
        || (ntohl(address.sin_addr.s_addr) >> 24) != 127
        || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(FSocket, 16) != 0
        || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(FWakePipe, O_CLOEXEC) != 0)
        throw std::runtime_error("a test server cannot listen on " + AAddress.toStdString());
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { serve(); });
}

TestLoopbackServer::~TestLoopbackServer()
{
    FStop = true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(FWakePipe[1], &wake, 1);
    FThread.join();
    ::close(FSocket);
    ::close(FWakePipe[0]);
    ::close(FWakePipe[1]);
}

void TestLoopbackServer::serve()
{
    while (!FStop) {
        pollfd waits[2] = {{FSocket, POLLIN, 0}, {FWakePipe[0], POLLIN, 0}};
        // The wake byte is never read, so once stopped every poll returns at once and the loop
        // ends on FStop.
        if (::poll(waits, 2, -1) <= 0 || FStop)
            continue;
        const int connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        FHandler(connection);
        ::close(connection);
    }
}
