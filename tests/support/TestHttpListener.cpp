/*
 * Answers HTTP requests for tests: the loopback server calls handle on its thread for each
 * connection, and handle reads the headers and any Content-Length body, parses a Request, then
 * under FLock copies the current answer, records the request and wakes waitForRequests. The
 * setters, hold and release share that state with the server thread through FLock and FChanged. A
 * held request waits on FChanged until release or the destructor's FClosing ends the wait.
 */
#include "TestHttpListener.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Binding port 0 makes the system pick a free port, getsockname reads which one it was, and
// closing the socket leaves that port with no listener.
quint16 ClosedPort()
{
    const int socketId = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socketId);
    return ntohs(address.sin_port);
}

// Stored names are lower case, so lowering AName makes the lookup case-insensitive: "Content-Type"
// finds "content-type". The first match wins, and a missing header gives an empty array.
QByteArray TestHttpListener::Request::header(const QByteArray& AName) const
{
    const QByteArray lower = AName.toLower();
    for (const auto& [key, value] : headers) {
        if (key == lower)
            return value;
    }
    return {};
}

TestHttpListener::TestHttpListener(const QByteArray& AAddress)
    : FAddress(AAddress)
    , FServer(AAddress, [this](int AConnection) { handle(AConnection); })
{
}

// A held handle waits on FChanged rather than polling the wake handle, so FClosing must be set and
// signalled here, before FServer's destructor joins its thread, or that join would never return.
TestHttpListener::~TestHttpListener()
{
    {
        const std::lock_guard lock(FLock);
        FClosing = true;
    }
    FChanged.notify_all();
}

QString TestHttpListener::url(const QString& APath) const
{
    return QStringLiteral("http://%1:%2%3")
        .arg(QString::fromLatin1(FAddress))
        .arg(port())
        .arg(APath);
}

void TestHttpListener::setLocation(const QString& ALocation)
{
    const std::lock_guard lock(FLock);
    FLocation = ALocation.toUtf8();
}

void TestHttpListener::setBody(const QByteArray& ABody)
{
    const std::lock_guard lock(FLock);
    FBody = ABody;
}

void TestHttpListener::setStatus(int AStatus)
{
    const std::lock_guard lock(FLock);
    FStatus = AStatus;
}

void TestHttpListener::hold()
{
    const std::lock_guard lock(FLock);
    FHeld = true;
}

void TestHttpListener::release()
{
    {
        const std::lock_guard lock(FLock);
        FHeld = false;
    }
    FChanged.notify_all();
}

QList<TestHttpListener::Request> TestHttpListener::requests() const
{
    const std::lock_guard lock(FLock);
    return FRequests;
}

int TestHttpListener::count() const
{
    const std::lock_guard lock(FLock);
    return int(FRequests.size());
}

bool TestHttpListener::waitForRequests(int ACount, int ATimeoutMs) const
{
    std::unique_lock lock(FLock);
    // Returns at once when enough requests are already recorded; otherwise the predicate is
    // checked again on each notify from handle.
    return FChanged.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                             [&] { return FRequests.size() >= ACount; });
}

void TestHttpListener::handle(int AConnection)
{
    // Reads up to the end of the headers, then Content-Length bytes of body.
    QByteArray data;
    qsizetype headerEnd = -1;
    qsizetype bodyLength = 0;
    char buffer[4096];
    while (!FServer.stopping()) {
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                for (const QByteArray& line : data.left(headerEnd).split('\n')) {
                    // Matched in lower case; mid(15) skips the 15 characters of "content-length:",
                    // and a value that is not a number gives 0.
                    if (line.toLower().startsWith("content-length:"))
                        bodyLength = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        // Complete once the data holds the headers, the four-byte blank line and the body: with
        // headerEnd 100 and Content-Length 5, that is 109 bytes.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + bodyLength)
            break;
        // The wake handle makes poll return when the server stops, so a client that never finishes
        // its request cannot hold up the join.
        pollfd waits[2] = {{AConnection, POLLIN, 0}, {FServer.wakeHandle(), POLLIN, 0}};
        if (::poll(waits, 2, -1) <= 0 || FServer.stopping())
            return;
        const ssize_t received = ::recv(AConnection, buffer, sizeof(buffer), 0);
        if (received <= 0)
            return;
        data.append(buffer, received);
    }
    if (FServer.stopping())
        return;

    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    // Lines were split on '\n', so trimming drops the '\r'; "POST /collect HTTP/1.1" gives method
    // POST and path /collect.
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    request.body = data.mid(headerEnd + 4, bodyLength);

    int status = 200;
    QByteArray location;
    QByteArray body;
    {
        // The answer is taken on arrival, so a test that changes it after
        // seeing a request changes the answers of later ones only.
        std::unique_lock lock(FLock);
        status = FStatus;
        location = FLocation;
        body = FBody;
        FRequests.append(request);
        FChanged.notify_all();
        // The request is recorded and signalled before this wait, so waitForRequests sees it while
        // it stays unanswered.
        FChanged.wait(lock, [this] { return !FHeld || FClosing; });
        if (FClosing)
            return;
    }
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Test\r\n"
        + (location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n")
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body;
    // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE; the server closes
    // the connection once handle returns.
    [[maybe_unused]] const auto sent
        = ::send(AConnection, answer.constData(), answer.size(), MSG_NOSIGNAL);
}
