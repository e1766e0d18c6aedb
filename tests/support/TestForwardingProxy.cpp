/*
 * Runs a local forwarding proxy that takes HTTP (absolute URL or CONNECT) or SOCKS5 clients and
 * reaches only loopback targets. Each accepted connection goes to handle, which looks at the first
 * byte to pick the protocol, opens the target through open, then copies bytes both ways in relay.
 * open records every requested target in FTargets under FLock, whether or not it is then reached,
 * so targets() can show a test where its clients tried to go. Every blocking wait also polls the
 * server's wake handle, so a stopping server ends reads and relays at once.
 */
#include "TestForwardingProxy.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loops because send may take only part of the buffer; MSG_NOSIGNAL turns a write to a closed peer
// into a failure instead of SIGPIPE. False on any error or zero-length send.
bool SendAll(int AConnection, const char* AData, qsizetype ALength)
{
    while (ALength > 0) {
        const ssize_t sent = ::send(AConnection, AData, std::size_t(ALength), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        AData += sent;
        ALength -= sent;
    }
    return true;
}

bool SendAll(int AConnection, const QByteArray& AData)
{
    return SendAll(AConnection, AData.constData(), AData.size());
}

// "host:port", an IPv6 address in brackets.
QByteArray TargetText(const QByteArray& AHost, quint16 APort)
{
    // For example "::1" and 8080 give "[::1]:8080", and "localhost" and 443 give "localhost:443".
    return (AHost.contains(':') ? '[' + AHost + ']' : AHost) + ':' + QByteArray::number(APort);
}

} // namespace

TestForwardingProxy::TestForwardingProxy()
    : FServer("127.0.0.1", [this](int AConnection) { handle(AConnection); })
{
}

QByteArray TestForwardingProxy::url(const QByteArray& AScheme) const
{
    return AScheme + "://127.0.0.1:" + QByteArray::number(FServer.port());
}

QList<QByteArray> TestForwardingProxy::targets() const
{
    // Returns a copy taken under the lock, since connection handlers append from their own
    // threads.
    const std::lock_guard lock(FLock);
    return FTargets;
}

void TestForwardingProxy::handle(int AConnection)
{
    // A first byte of 5 is the SOCKS5 version; any other byte starts an HTTP request line.
    QByteArray forward = read(AConnection, 1);
    if (forward.isEmpty())
        return;
    const int target
        = forward[0] == '\x05' ? connectSocks5(AConnection) : connectHttp(AConnection, forward);
    if (target < 0)
        return;
    // For an absolute-URL HTTP request, forward still holds the whole request, which the target
    // must get before relaying; after a CONNECT it is empty. The target socket is closed here in
    // every case.
    if (SendAll(target, forward))
        relay(AConnection, target);
    ::close(target);
}

int TestForwardingProxy::connectHttp(int AConnection, QByteArray& AForward)
{
    // Reads one byte at a time so that nothing after the header's blank line is consumed before
    // the target is known.
    while (!AForward.endsWith("\r\n\r\n")) {
        const QByteArray next = read(AConnection, 1);
        if (next.isEmpty())
            return -1;
        AForward += next;
    }
    // "CONNECT host:port HTTP/1.1", or "GET http://host:port/path HTTP/1.1".
    const QList<QByteArray> start = AForward.left(AForward.indexOf("\r\n")).split(' ');
    const bool tunnel = start.value(0) == "CONNECT";
    QByteArray authority = start.value(1);
    if (!tunnel) {
        authority = authority.mid(authority.indexOf("//") + 2);
        authority = authority.left(authority.indexOf('/'));
    }
    const qsizetype colon = authority.lastIndexOf(':');
    // A colon counts as the port separator only after any closing bracket: "[::1]:8080" has a
    // port, "[::1]" does not and falls back to 80.
    const bool hasPort = colon > authority.lastIndexOf(']');
    QByteArray host = hasPort ? authority.left(colon) : authority;
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    const int target = open(host, hasPort ? authority.mid(colon + 1).toUShort() : 80);
    if (target < 0) {
        SendAll(AConnection,
                "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
        return -1;
    }
    if (tunnel) {
        // The CONNECT request is for the proxy alone, so nothing of it is sent to the target.
        AForward.clear();
        if (!SendAll(AConnection, "HTTP/1.1 200 Connection established\r\n\r\n")) {
            ::close(target);
            return -1;
        }
    }
    return target;
}

int TestForwardingProxy::connectSocks5(int AConnection)
{
    // The greeting's methods: "no authentication" is chosen whatever they are.
    const QByteArray methods = read(AConnection, 1);
    // Fails unless the method count byte and that many method bytes arrive and the reply choosing
    // method 0 is sent.
    if (methods.isEmpty() || read(AConnection, quint8(methods[0])).size() != quint8(methods[0])
        || !SendAll(AConnection, QByteArray("\x05\x00", 2)))
        return -1;
    // Version, command, reserved, address type; then the address and the port.
    const QByteArray request = read(AConnection, 4);
    if (request.size() != 4)
        return -1;
    QByteArray host;
    // Address type 3 is a domain name with a length byte, 1 is four IPv4 bytes, 4 is sixteen IPv6
    // bytes; any other type leaves host empty and fails.
    if (request[3] == '\x03') {
        const QByteArray length = read(AConnection, 1);
        host = length.isEmpty() ? QByteArray() : read(AConnection, quint8(length[0]));
    } else if (request[3] == '\x01' || request[3] == '\x04') {
        const int family = request[3] == '\x01' ? AF_INET : AF_INET6;
        const QByteArray address = read(AConnection, family == AF_INET ? 4 : 16);
        char text[INET6_ADDRSTRLEN] = {};
        if (!address.isEmpty())
            host = ::inet_ntop(family, address.constData(), text, sizeof(text));
    }
    const QByteArray port = read(AConnection, 2);
    if (host.isEmpty() || port.size() != 2)
        return -1;
    // The port is big-endian: bytes 0x1F 0x90 give 8080.
    const int target = open(host, quint16((quint8(port[0]) << 8) | quint8(port[1])));
    // Succeeded, or "not allowed by the rule set"; the bound address is not told.
    const char reply[] = {5, target < 0 ? '\x02' : '\x00', 0, 1, 0, 0, 0, 0, 0, 0};
    if (!SendAll(AConnection, reply, sizeof(reply)) && target >= 0) {
        ::close(target);
        return -1;
    }
    return target;
}

int TestForwardingProxy::open(const QByteArray& AHost, quint16 APort)
{
    {
        const std::lock_guard lock(FLock);
        FTargets.append(TargetText(AHost, APort));
    }
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(AHost.constData(), nullptr, &hints, &found) != 0)
        return -1;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
    sockaddr_storage address {};
    // Only the first address getaddrinfo returns is tried; its port is then overwritten with
    // APort.
    std::memcpy(&address, found->ai_addr,
                std::min<std::size_t>(found->ai_addrlen, sizeof(address)));
    bool loopback = false;
    if (address.ss_family == AF_INET) {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
        ipv4->sin_port = htons(APort);
        loopback = (ntohl(ipv4->sin_addr.s_addr) >> 24) == 127;
    } else if (address.ss_family == AF_INET6) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
        ipv6->sin6_port = htons(APort);
        loopback = IN6_IS_ADDR_LOOPBACK(&ipv6->sin6_addr);
    }
    if (!loopback)
        return -1;
    const int target = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (target >= 0
        && ::connect(target, reinterpret_cast<const sockaddr*>(&address), found->ai_addrlen) == 0)
        return target;
    if (target >= 0)
        ::close(target);
    return -1;
}

QByteArray TestForwardingProxy::read(int AConnection, qsizetype ACount)
{
    QByteArray data(ACount, Qt::Uninitialized);
    qsizetype received = 0;
    while (received < ACount && !FServer.stopping()) {
        // Also waiting on the wake handle lets a stopping server interrupt a read that would
        // otherwise block forever.
        pollfd waits[2] = {{AConnection, POLLIN, 0}, {FServer.wakeHandle(), POLLIN, 0}};
        if (::poll(waits, 2, -1) <= 0 || FServer.stopping())
            break;
        const ssize_t part
            = ::recv(AConnection, data.data() + received, std::size_t(ACount - received), 0);
        if (part <= 0)
            break;
        received += part;
    }
    // A short read, from a closed peer, an error or a stop, returns an empty array rather than a
    // partial one.
    return received == ACount ? data : QByteArray();
}

void TestForwardingProxy::relay(int AClient, int ATarget)
{
    char buffer[16384];
    while (!FServer.stopping()) {
        pollfd waits[3]
            = {{AClient, POLLIN, 0}, {ATarget, POLLIN, 0}, {FServer.wakeHandle(), POLLIN, 0}};
        if (::poll(waits, 3, -1) <= 0 || FServer.stopping())
            return;
        for (int side = 0; side < 2; ++side) {
            // POLLHUP and POLLERR also lead to recv, whose zero or negative result ends the relay.
            if ((waits[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t received = ::recv(waits[side].fd, buffer, sizeof(buffer), 0);
            if (received <= 0 || !SendAll(waits[1 - side].fd, buffer, received))
                return;
        }
    }
}
