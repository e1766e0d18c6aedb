#include "Qz.Net.Curl.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>

namespace {

void EnsureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            throw ENetHTTPClientException(code, QString::fromUtf8(curl_easy_strerror(code)));
    });
}

thread_local THTTPAbortScope* GAbortScope = nullptr;

// How often a wait asks whether to stop: as often as a waiting transfer's
// progress callback is asked.
constexpr qint64 CAbortPollMs = 100;

// The end of a request's time; none for a time of 0 or less.
QDeadlineTimer DeadlineAfter(int ATimeoutMs)
{
    return QDeadlineTimer(ATimeoutMs > 0 ? ATimeoutMs : -1);
}

// What one transfer collects while it runs.
struct TTransfer
{
    QIODevice* Content = nullptr;
    const THTTPClient::TAbortCallback* Abort = nullptr;
    int StatusCode = 0;
    QString StatusText;
    TNetHeaders Headers;
    qint64 MaxBytes = 0;
    qint64 Received = 0;
    bool TooLarge = false;
    // Set where connections go to public addresses and those of
    // AllowedAddresses only.
    bool PublicOnly = false;
    const QStringList* AllowedAddresses = nullptr;
    // Set where the request goes through a proxy, to which every connection
    // is then made.
    bool ThroughProxy = false;
    // Set where redirects are followed; Redirected then tells that the
    // answer is one, whose body is not kept.
    bool FollowsRedirects = false;
    bool Redirected = false;
    // The first address a connection was not made to.
    QString Refused;
    // What a callback raised; the transfer stops and it is raised again.
    std::exception_ptr Error;

    bool MayConnectTo(const QString& AAddress) const
    {
        return !PublicOnly || THTTPClient::IsPublicAddress(AAddress)
            || (AllowedAddresses && AllowedAddresses->contains(AAddress));
    }
};

// Whether an answer of this status with a Location leads to another request,
// as libcurl reads it (CURLINFO_REDIRECT_URL): a 304 repeats no request.
bool IsRedirectStatus(int AStatusCode)
{
    return AStatusCode >= 300 && AStatusCode < 400 && AStatusCode != 304;
}

// Runs a callback's work so that nothing it raises crosses libcurl's C code:
// the exception is kept in the transfer and AFailed is returned, which stops
// the transfer.
template <typename TResult, typename TWork>
TResult Guarded(TTransfer& ATransfer, TResult AFailed, TWork&& AWork) noexcept
{
    try {
        return AWork();
    } catch (...) {
        ATransfer.Error = std::current_exception();
        return AFailed;
    }
}

size_t WriteBody(char* AData, size_t ASize, size_t ACount, void* ATransfer)
{
    auto* transfer = static_cast<TTransfer*>(ATransfer);
    return Guarded(*transfer, size_t(0), [&]() -> size_t {
        const qint64 length = qint64(ASize * ACount);
        if (length == 0)
            return 0;
        if (transfer->MaxBytes > 0 && transfer->Received + length > transfer->MaxBytes) {
            transfer->TooLarge = true;
            return 0;
        }
        if (transfer->Redirected) {
            transfer->Received += length;
            return size_t(length);
        }
        // A short count fails the transfer with CURLE_WRITE_ERROR.
        const qint64 written = transfer->Content->write(AData, length);
        transfer->Received += written;
        return written == length ? size_t(length) : 0;
    });
}

// One header line of the answer: a status line starts a new answer.
void ReadHeaderLine(TTransfer& ATransfer, const QByteArray& ALine)
{
    if (ALine.startsWith("HTTP/")) {
        // The status line of a new answer (after "100 Continue" or a redirect):
        // "HTTP/1.1 401 Unauthorized", "HTTP/2 200".
        ATransfer.Headers.clear();
        ATransfer.Redirected = false;
        const QList<QByteArray> parts = ALine.split(' ');
        ATransfer.StatusCode = parts.size() > 1 ? parts.at(1).toInt() : 0;
        const qsizetype reason = ALine.indexOf(' ', ALine.indexOf(' ') + 1);
        ATransfer.StatusText
            = reason > 0 ? QString::fromLatin1(ALine.mid(reason + 1)).trimmed() : QString();
        return;
    }
    if (ALine.isEmpty()) {
        // The end of the headers.
        ATransfer.Redirected = ATransfer.FollowsRedirects && IsRedirectStatus(ATransfer.StatusCode)
            && std::any_of(ATransfer.Headers.cbegin(), ATransfer.Headers.cend(),
                           [](const TNameValuePair& AHeader) {
                               return AHeader.first.compare(u"Location", Qt::CaseInsensitive) == 0
                                   && !AHeader.second.isEmpty();
                           });
        return;
    }
    const qsizetype colon = ALine.indexOf(':');
    if (colon > 0)
        ATransfer.Headers.append({QString::fromLatin1(ALine.left(colon).trimmed()),
                                  QString::fromLatin1(ALine.mid(colon + 1).trimmed())});
}

size_t ReadHeader(char* AData, size_t ASize, size_t ACount, void* ATransfer)
{
    auto* transfer = static_cast<TTransfer*>(ATransfer);
    const size_t length = ASize * ACount;
    return Guarded(*transfer, size_t(0), [&] {
        ReadHeaderLine(*transfer, QByteArray(AData, qsizetype(length)).trimmed());
        return length;
    });
}

int Progress(void* ATransfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<TTransfer*>(ATransfer);
    return Guarded(*transfer, 1, [transfer] { return (*transfer->Abort)() ? 1 : 0; });
}

// The text of an IPv4 address in host order.
QString IPv4Text(quint32 AAddress)
{
    in_addr address {};
    address.s_addr = htonl(AAddress);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof(text));
    return QString::fromLatin1(text);
}

// The IPv4 address, in host order, in four bytes of an IPv6 address from AFirst.
quint32 EmbeddedIPv4(const in6_addr& AAddress, int AFirst)
{
    quint32 address = 0;
    std::memcpy(&address, &AAddress.s6_addr[AFirst], sizeof(address));
    return ntohl(address);
}

QString IPv6Text(const in6_addr& AAddress)
{
    if (IN6_IS_ADDR_V4MAPPED(&AAddress))
        return IPv4Text(EmbeddedIPv4(AAddress, 12));
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &AAddress, text, sizeof(text));
    return QString::fromLatin1(text);
}

// The address of a socket address as text; empty for another family.
QString SocketAddressText(const void* AAddress, std::size_t ALength)
{
    sockaddr_storage address {};
    std::memcpy(&address, AAddress, std::min(ALength, sizeof(address)));
    if (address.ss_family == AF_INET && ALength >= sizeof(sockaddr_in)) {
        sockaddr_in ipv4 {};
        std::memcpy(&ipv4, &address, sizeof(ipv4));
        return IPv4Text(ntohl(ipv4.sin_addr.s_addr));
    }
    if (address.ss_family == AF_INET6 && ALength >= sizeof(sockaddr_in6)) {
        sockaddr_in6 ipv6 {};
        std::memcpy(&ipv6, &address, sizeof(ipv6));
        return IPv6Text(ipv6.sin6_addr);
    }
    return QString();
}

bool IsPublicIPv4(quint32 AAddress)
{
    struct TRange
    {
        quint32 Network;
        int Bits;
    };
    static constexpr std::array<TRange, 11> NotPublic {{
        {0x00000000, 8}, // this network
        {0x0A000000, 8}, // private
        {0x64400000, 10}, // shared (carrier-grade NAT)
        {0x7F000000, 8}, // loopback
        {0xA9FE0000, 16}, // link-local
        {0xAC100000, 12}, // private
        {0xC0000000, 24}, // protocol assignments
        {0xC0A80000, 16}, // private
        {0xC6120000, 15}, // benchmarking
        {0xE0000000, 4}, // multicast
        {0xF0000000, 4}, // reserved, broadcast
    }};
    return std::none_of(NotPublic.cbegin(), NotPublic.cend(), [AAddress](const TRange& ARange) {
        const quint32 mask = ~quint32(0) << (32 - ARange.Bits);
        return (AAddress & mask) == ARange.Network;
    });
}

// The IPv4 address, in host order, that an IPv6 address carries where its
// form says where: mapped (::ffff:0:0/96), compatible (::/96, :: and ::1
// among them), NAT64 (64:ff9b::/96, and of the local-use 64:ff9b:1::/48 its
// /96 form, the one place an address of it can be read with certainty),
// 6to4 (2002::/16) and Teredo (2001::/32, the client's address, inverted).
std::optional<quint32> CarriedIPv4(const in6_addr& AAddress)
{
    const unsigned char* bytes = AAddress.s6_addr;
    const auto zeros = [bytes](int AFrom, int ATo) {
        return std::all_of(bytes + AFrom, bytes + ATo,
                           [](unsigned char AByte) { return AByte == 0; });
    };
    const auto ipv4At = [&AAddress](int AFirst) {
        return EmbeddedIPv4(AAddress, AFirst);
    };
    if (zeros(0, 10) && bytes[10] == 0xFF && bytes[11] == 0xFF)
        return ipv4At(12);
    if (zeros(0, 12))
        return ipv4At(12);
    const bool nat64 = bytes[0] == 0x00 && bytes[1] == 0x64 && bytes[2] == 0xFF && bytes[3] == 0x9B;
    if (nat64 && zeros(4, 12))
        return ipv4At(12);
    if (nat64 && bytes[4] == 0x00 && bytes[5] == 0x01 && zeros(6, 12))
        return ipv4At(12);
    if (bytes[0] == 0x20 && bytes[1] == 0x02)
        return ipv4At(2);
    if (bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x00 && bytes[3] == 0x00)
        return ~ipv4At(12);
    return std::nullopt;
}

bool IsPublicIPv6(const in6_addr& AAddress)
{
    if (const std::optional<quint32> ipv4 = CarriedIPv4(AAddress))
        return IsPublicIPv4(*ipv4);
    // Global unicast, 2000::/3. Outside it lie the unspecified and loopback
    // addresses, the unique-local, link-local and site-local ones, multicast,
    // and what is not assigned.
    return (AAddress.s6_addr[0] & 0xE0) == 0x20;
}

// Opens the socket of a connection libcurl is about to make, unless the
// client is held to public addresses and this one may not be connected to:
// libcurl then tries the host's next address, or fails. A connection to a
// proxy is made: the target was checked before it was handed over.
curl_socket_t OpenSocket(void* ATransfer, curlsocktype, curl_sockaddr* AAddress)
{
    auto* transfer = static_cast<TTransfer*>(ATransfer);
    return Guarded(*transfer, CURL_SOCKET_BAD, [&]() -> curl_socket_t {
        if (!transfer->ThroughProxy) {
            const QString address = SocketAddressText(&AAddress->addr, AAddress->addrlen);
            if (!transfer->MayConnectTo(address)) {
                if (transfer->Refused.isEmpty())
                    transfer->Refused = address;
                return CURL_SOCKET_BAD;
            }
        }
        return ::socket(AAddress->family, AAddress->socktype | SOCK_CLOEXEC, AAddress->protocol);
    });
}

[[noreturn]] void RaiseNotPublic(const QString& AAddress)
{
    throw ENetHTTPClientException(
        CURLE_COULDNT_CONNECT,
        QStringLiteral("Not connected to %1: the address is not public").arg(AAddress));
}

[[noreturn]] void RaiseAborted()
{
    throw ENetHTTPClientException(CURLE_ABORTED_BY_CALLBACK,
                                  QString::fromUtf8(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)));
}

// ---------------------------------------------------------------------------
// Looking up a host

// A host as a URL gives it, without the brackets of an IPv6 address.
QString BareHost(const QString& AHost)
{
    if (AHost.startsWith(u'[') && AHost.endsWith(u']'))
        return AHost.mid(1, AHost.size() - 2);
    return AHost;
}

// The addresses of a host that need no lookup: an address literal, and the
// loopback addresses for the names libcurl answers itself; none for any
// other name.
std::optional<QStringList> KnownAddresses(const QString& AHost)
{
    const QByteArray text = AHost.toLatin1();
    in_addr ipv4 {};
    if (inet_pton(AF_INET, text.constData(), &ipv4) == 1)
        return QStringList {IPv4Text(ntohl(ipv4.s_addr))};
    in6_addr ipv6 {};
    if (inet_pton(AF_INET6, text.constData(), &ipv6) == 1)
        return QStringList {IPv6Text(ipv6)};
    const QString lower = AHost.toLower();
    if (lower == u"localhost" || lower.endsWith(QStringLiteral(".localhost")))
        return QStringList {QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    if (AHost.isEmpty())
        return QStringList();
    return std::nullopt;
}

// The addresses the system's resolver knows for a name, each once.
QStringList ResolverAddresses(const QByteArray& AName)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (AName.isEmpty() || getaddrinfo(AName.constData(), nullptr, &hints, &found) != 0)
        return {};
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
    QStringList addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        const QString address = SocketAddressText(entry->ai_addr, entry->ai_addrlen);
        if (!address.isEmpty() && !addresses.contains(address))
            addresses.append(address);
    }
    return addresses;
}

// One lookup by the system's resolver, on a thread of its own. The resolver
// cannot be interrupted: a caller that stops waiting leaves the thread to
// end on its own, and the answer is dropped with the state they share.
struct THostLookup
{
    // Guards Done and Addresses, which the lookup's thread writes once.
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    QStringList Addresses;
};

// The addresses of AHost (KnownAddresses, else the resolver's), waiting for
// the resolver until ADeadline and while AAbort (if any) answers false.
QStringList LookUpHost(const QString& AHost, const THTTPClient::TAbortCallback* AAbort,
                       const QDeadlineTimer& ADeadline)
{
    const QString host = BareHost(AHost);
    if (std::optional<QStringList> known = KnownAddresses(host))
        return *known;
    if (AAbort && (*AAbort)())
        RaiseAborted();

    QElapsedTimer waited;
    waited.start();
    auto lookup = std::make_shared<THostLookup>();
    std::thread([lookup, name = QUrl::toAce(host)] {
        QStringList addresses = ResolverAddresses(name);
        const std::lock_guard lock(lookup->Lock);
        lookup->Addresses = std::move(addresses);
        lookup->Done = true;
        lookup->Finished.notify_all();
    }).detach();

    for (;;) {
        {
            std::unique_lock lock(lookup->Lock);
            const qint64 wait = ADeadline.isForever()
                ? CAbortPollMs
                : std::min(ADeadline.remainingTime(), CAbortPollMs);
            if (lookup->Finished.wait_for(lock,
                                          std::chrono::milliseconds(std::max<qint64>(wait, 0)),
                                          [&lookup] { return lookup->Done; }))
                return lookup->Addresses;
        }
        if (AAbort && (*AAbort)())
            RaiseAborted();
        if (ADeadline.hasExpired())
            throw ENetHTTPClientException(
                CURLE_OPERATION_TIMEDOUT,
                QStringLiteral("Resolving timed out after %1 milliseconds").arg(waited.elapsed()));
    }
}

// ---------------------------------------------------------------------------
// Choosing the proxy, as libcurl reads the environment

// The first of the variables that is set and not empty.
QString FirstSetVariable(std::initializer_list<const char*> ANames)
{
    for (const char* name : ANames) {
        QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Whether AAddress lies in the network AEntry names ("10.0.0.0/8"; an
// address alone names itself); both of the family AFamily.
bool InNetwork(int AFamily, const QString& AAddress, QStringView AEntry)
{
    const qsizetype slash = AEntry.indexOf(u'/');
    const QByteArray network = (slash >= 0 ? AEntry.left(slash) : AEntry).toLatin1();
    const int size = AFamily == AF_INET ? 4 : 16;
    int bits = size * 8;
    if (slash >= 0) {
        bool ok = false;
        const int given = AEntry.mid(slash + 1).toInt(&ok);
        if (ok && given > bits)
            return false;
        if (ok && given > 0)
            bits = given;
    }
    std::array<unsigned char, 16> address {};
    std::array<unsigned char, 16> check {};
    if (inet_pton(AFamily, AAddress.toLatin1().constData(), address.data()) != 1
        || inet_pton(AFamily, network.constData(), check.data()) != 1)
        return false;
    const int whole = bits / 8;
    if (!std::equal(address.cbegin(), address.cbegin() + whole, check.cbegin()))
        return false;
    const int rest = bits % 8;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
    return rest == 0 || ((address[std::size_t(whole)] ^ check[std::size_t(whole)]) & mask) == 0;
}

// Whether "no_proxy" names the host: "*" alone names every host; otherwise
// entries apart by commas or blanks (any run of them, as libcurl reads the
// list; other programs read commas only), a name matching the host or a domain
// it is in (a leading and a trailing dot do not count, nor letter case), an
// address or network (with "/bits") matching an address.
bool NoProxyNames(const QString& AHost, const QString& ANoProxy)
{
    if (ANoProxy == u"*")
        return true;
    const QByteArray latin = AHost.toLatin1();
    in_addr ipv4 {};
    in6_addr ipv6 {};
    const int family = inet_pton(AF_INET, latin.constData(), &ipv4) == 1 ? AF_INET
        : inet_pton(AF_INET6, latin.constData(), &ipv6) == 1             ? AF_INET6
                                                                         : AF_UNSPEC;
    QStringView host(AHost);
    if (family == AF_UNSPEC && host.endsWith(u'.'))
        host.chop(1);

    const auto isSeparator = [](QChar AChar) {
        return AChar == u',' || AChar == u' ' || AChar == u'\t';
    };
    const QStringView list(ANoProxy);
    for (qsizetype at = 0; at < list.size(); ++at) {
        const qsizetype start = at;
        while (at < list.size() && !isSeparator(list[at]))
            ++at;
        QStringView entry = list.mid(start, at - start);
        if (family != AF_UNSPEC) {
            if (!entry.isEmpty() && InNetwork(family, AHost, entry))
                return true;
        } else {
            if (entry.endsWith(u'.'))
                entry.chop(1);
            if (entry.startsWith(u'.'))
                entry = entry.mid(1);
            if (!entry.isEmpty()
                && (host.compare(entry, Qt::CaseInsensitive) == 0
                    || (host.size() > entry.size() && host.endsWith(entry, Qt::CaseInsensitive)
                        && host[host.size() - entry.size() - 1] == u'.')))
                return true;
        }
    }
    return false;
}

// The proxy the environment names for the URL; empty for none.
QString ProxyOf(const QUrl& AURL)
{
    const QString scheme = AURL.scheme().toLower();
    const QString host = AURL.host(QUrl::EncodeUnicode);
    if ((scheme != u"http" && scheme != u"https") || host.isEmpty()
        || THTTPClient::IsLoopbackHost(host)
        || NoProxyNames(host, FirstSetVariable({"no_proxy", "NO_PROXY"})))
        return {};
    // "HTTP_PROXY" is never read: a web server hands a client's "Proxy:"
    // header to the programs it starts under that name.
    if (scheme == u"http")
        return FirstSetVariable({"http_proxy", "all_proxy", "ALL_PROXY"});
    return FirstSetVariable({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
}

// "64 MB", or "100 KB" for a limit below a megabyte.
QString SizeText(qint64 ABytes)
{
    constexpr qint64 CKilobyte = 1024;
    constexpr qint64 CMegabyte = CKilobyte * CKilobyte;
    if (ABytes >= CMegabyte)
        return QStringLiteral("%1 MB").arg((ABytes + CMegabyte - 1) / CMegabyte);
    return QStringLiteral("%1 KB").arg((ABytes + CKilobyte - 1) / CKilobyte);
}

bool IsSafeHeaderText(const QString& AText)
{
    return !AText.contains(u'\r') && !AText.contains(u'\n') && !AText.contains(QChar());
}

// "Name: value"; "Name;" sends a header with an empty value (libcurl would
// drop "Name:" altogether).
QByteArray HeaderLine(const TNameValuePair& AHeader)
{
    if (AHeader.first.isEmpty() || AHeader.first.contains(u':') || !IsSafeHeaderText(AHeader.first)
        || !IsSafeHeaderText(AHeader.second))
        throw EArgumentException(QStringLiteral("Invalid HTTP header \"%1\"").arg(AHeader.first));
    if (AHeader.second.isEmpty())
        return AHeader.first.toUtf8() + ';';
    return AHeader.first.toUtf8() + ": " + AHeader.second.toUtf8();
}

using TCurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using TCurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Whether a header carries a credential: the standard ones, and those whose
// name says they hold a token, as an API's own access token header does.
bool IsCredentialHeader(const QString& AName)
{
    for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie"}) {
        if (AName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return AName.endsWith(QStringLiteral("-Token"), Qt::CaseInsensitive);
}

// The header lines of a request, those that carry a credential only where
// AWithCredentials is set. Every header is checked either way.
TCurlList HeaderList(std::initializer_list<const TNetHeaders*> AHeaders, bool AWithCredentials)
{
    // "Expect:" keeps libcurl from waiting for "100 Continue" before large bodies.
    TCurlList list(curl_slist_append(nullptr, "Expect:"), curl_slist_free_all);
    if (!list)
        throw ENetHTTPClientException(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
    for (const TNetHeaders* headers : AHeaders) {
        for (const TNameValuePair& header : *headers) {
            const QByteArray line = HeaderLine(header);
            if ((AWithCredentials || !IsCredentialHeader(header.first))
                && !curl_slist_append(list.get(), line.constData()))
                throw ENetHTTPClientException(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
        }
    }
    return list;
}

// The port a URL reaches, its scheme's where it names none.
int PortOf(const QUrl& AURL)
{
    return AURL.port(AURL.scheme().toLower() == u"https" ? 443 : 80);
}

// Whether two URLs reach the same server: scheme, host and port alike.
bool SameServer(const QUrl& AFirst, const QUrl& ASecond)
{
    return AFirst.scheme().compare(ASecond.scheme(), Qt::CaseInsensitive) == 0
        && AFirst.host().compare(ASecond.host(), Qt::CaseInsensitive) == 0
        && PortOf(AFirst) == PortOf(ASecond);
}

// Whether libcurl speaks SOCKS to the proxy at AProxy (as written in the
// environment), rather than HTTP.
bool IsSocksProxy(const QByteArray& AProxy)
{
    return AProxy.toLower().startsWith("socks");
}

// Readies AHandle to reach AURL straight or through the proxy the
// environment names for it. Through a proxy, a transfer held to public
// addresses has the target's addresses looked up first, until
// ALookupDeadline, and every one must pass: the proxy makes the connection,
// where no check of ours sees it. The proxy is then given the first of them
// in place of the name, which it would look up again and might find at
// another address: an HTTP proxy through a tunnel to it (CONNECT, also for
// plain http), a SOCKS proxy as the address to connect to. The name stays
// the one the request's Host header and TLS's checks carry. The list
// returned holds that address and must outlive the transfer.
TCurlList Route(CURL* AHandle, const QUrl& AURL, TTransfer& ATransfer,
                const QDeadlineTimer& ALookupDeadline)
{
    const QByteArray proxy = ProxyOf(AURL).toUtf8();
    // Told outright, so that libcurl uses the proxy chosen and checked here
    // and reads no variable itself.
    curl_easy_setopt(AHandle, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(AHandle, CURLOPT_NOPROXY, "");
    ATransfer.ThroughProxy = !proxy.isEmpty();
    TCurlList connectTo(nullptr, curl_slist_free_all);
    if (!ATransfer.ThroughProxy || !ATransfer.PublicOnly)
        return connectTo;

    const QString host = AURL.host(QUrl::EncodeUnicode);
    const QStringList addresses = LookUpHost(host, ATransfer.Abort, ALookupDeadline);
    if (addresses.isEmpty())
        throw ENetHTTPClientException(CURLE_COULDNT_RESOLVE_HOST,
                                      QStringLiteral("Could not resolve host: %1").arg(host));
    for (const QString& address : addresses) {
        if (!ATransfer.MayConnectTo(address))
            RaiseNotPublic(address);
    }
    // An address is handed over as it is: there is nothing to look up again.
    if (KnownAddresses(host))
        return connectTo;
    const QString& address = addresses.first();
    const QString port = QString::number(PortOf(AURL));
    const QByteArray entry
        = (host + u':' + port + u':' + (address.contains(u':') ? u'[' + address + u']' : address)
           + u':' + port)
              .toUtf8();
    connectTo.reset(curl_slist_append(nullptr, entry.constData()));
    if (!connectTo)
        throw ENetHTTPClientException(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
    curl_easy_setopt(AHandle, CURLOPT_CONNECT_TO, connectTo.get());
    if (!IsSocksProxy(proxy))
        curl_easy_setopt(AHandle, CURLOPT_HTTPPROXYTUNNEL, 1L);
    return connectTo;
}

} // namespace

ENetHTTPClientException::ENetHTTPClientException(int ACurlCode, const QString& AMessage)
    : Exception(AMessage)
    , FCurlCode(ACurlCode)
{
}

bool ENetHTTPClientException::IsAborted() const
{
    return FCurlCode == CURLE_ABORTED_BY_CALLBACK;
}

THTTPResponse::THTTPResponse(THTTPStatusCode AStatusCode, const QString& AStatusText,
                             TNetHeaders AHeaders)
    : FStatusCode(AStatusCode)
    , FStatusText(AStatusText.isEmpty() ? ReasonPhrase(AStatusCode) : AStatusText)
    , FHeaders(std::move(AHeaders))
{
}

QString THTTPResponse::GetHeaderValue(const QString& AName) const
{
    for (const TNameValuePair& header : FHeaders) {
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString THTTPResponse::ReasonPhrase(int AStatusCode)
{
    static const QHash<int, QString> phrases = {
        {100, QStringLiteral("Continue")},
        {101, QStringLiteral("Switching Protocols")},
        {200, QStringLiteral("OK")},
        {201, QStringLiteral("Created")},
        {202, QStringLiteral("Accepted")},
        {203, QStringLiteral("Non-Authoritative Information")},
        {204, QStringLiteral("No Content")},
        {205, QStringLiteral("Reset Content")},
        {206, QStringLiteral("Partial Content")},
        {300, QStringLiteral("Multiple Choices")},
        {301, QStringLiteral("Moved Permanently")},
        {302, QStringLiteral("Found")},
        {303, QStringLiteral("See Other")},
        {304, QStringLiteral("Not Modified")},
        {307, QStringLiteral("Temporary Redirect")},
        {308, QStringLiteral("Permanent Redirect")},
        {400, QStringLiteral("Bad Request")},
        {401, QStringLiteral("Unauthorized")},
        {402, QStringLiteral("Payment Required")},
        {403, QStringLiteral("Forbidden")},
        {404, QStringLiteral("Not Found")},
        {405, QStringLiteral("Method Not Allowed")},
        {406, QStringLiteral("Not Acceptable")},
        {408, QStringLiteral("Request Timeout")},
        {409, QStringLiteral("Conflict")},
        {410, QStringLiteral("Gone")},
        {411, QStringLiteral("Length Required")},
        {413, QStringLiteral("Content Too Large")},
        {414, QStringLiteral("URI Too Long")},
        {415, QStringLiteral("Unsupported Media Type")},
        {422, QStringLiteral("Unprocessable Content")},
        {423, QStringLiteral("Locked")},
        {429, QStringLiteral("Too Many Requests")},
        {500, QStringLiteral("Internal Server Error")},
        {501, QStringLiteral("Not Implemented")},
        {502, QStringLiteral("Bad Gateway")},
        {503, QStringLiteral("Service Unavailable")},
        {504, QStringLiteral("Gateway Timeout")},
        {505, QStringLiteral("HTTP Version Not Supported")},
    };
    return phrases.value(AStatusCode);
}

void THTTPClient::SetCustomHeader(const QString& AName, const QString& AValue)
{
    for (TNameValuePair& header : FCustomHeaders) {
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0) {
            header.second = AValue;
            return;
        }
    }
    FCustomHeaders.append({AName, AValue});
}

void THTTPClient::SetMaxResponseSize(qint64 AMaxBytes, const QString& AWhat)
{
    FMaxResponseBytes = std::max<qint64>(AMaxBytes, 0);
    FTooLargeMessage = QStringLiteral("%1 is larger than %2").arg(AWhat, SizeText(AMaxBytes));
}

void THTTPClient::RestrictToPublicAddresses(QStringList AAllowed)
{
    FPublicAddressesOnly = true;
    FAllowedAddresses = std::move(AAllowed);
}

void THTTPClient::SetLowSpeedLimit(int ABytesPerSecond, int ASeconds)
{
    FLowSpeedBytes = ABytesPerSecond;
    FLowSpeedSeconds = ASeconds;
}

std::shared_ptr<THTTPResponse> THTTPClient::Post(const QString& AURL, const QByteArray& ABody,
                                                 QIODevice& AResponseContent,
                                                 const TNetHeaders& AHeaders)
{
    return Execute("POST", AURL, ABody, AResponseContent, AHeaders);
}

std::shared_ptr<THTTPResponse> THTTPClient::Get(const QString& AURL, QIODevice& AResponseContent,
                                                const TNetHeaders& AHeaders)
{
    return Execute("GET", AURL, {}, AResponseContent, AHeaders);
}

std::shared_ptr<THTTPResponse> THTTPClient::Execute(const QByteArray& AMethod, const QString& AURL,
                                                    const QByteArray& ABody,
                                                    QIODevice& AResponseContent,
                                                    const TNetHeaders& AHeaders)
{
    EnsureCurlInitialised();

    // A credential was set for the server of the first request: a redirect
    // to another goes without it.
    const std::initializer_list<const TNetHeaders*> headers {&AHeaders, &FCustomHeaders};
    const TCurlList allHeaders = HeaderList(headers, true);
    const TCurlList plainHeaders = HeaderList(headers, false);
    const QUrl firstURL(AURL);

    const QDeadlineTimer deadline = DeadlineAfter(FTimeoutMs);
    // Redirects are followed here rather than by libcurl, so that each is
    // routed and checked as the first request was.
    TRequest request {AMethod, AURL, ABody};
    for (int redirects = 0;; ++redirects) {
        QString redirect;
        curl_slist* headerList
            = SameServer(firstURL, QUrl(request.URL)) ? allHeaders.get() : plainHeaders.get();
        std::shared_ptr<THTTPResponse> response
            = Perform(request, AResponseContent, headerList, deadline, redirect);
        if (redirect.isEmpty())
            return response;
        if (redirects == FMaxRedirects)
            throw ENetHTTPClientException(
                CURLE_TOO_MANY_REDIRECTS,
                QStringLiteral("Maximum (%1) redirects followed").arg(FMaxRedirects));
        // As libcurl follows them: a 303 asks for a GET, a 301 or 302 turns
        // a POST into one, a 307 or 308 repeats the request as it was.
        const int status = int(response->GetStatusCode());
        if ((status == 303 && request.Method != "HEAD")
            || ((status == 301 || status == 302) && request.Method == "POST")) {
            request.Method = "GET";
            request.Body.clear();
        }
        request.URL = redirect;
    }
}

std::shared_ptr<THTTPResponse>
THTTPClient::Perform(const TRequest& ARequest, QIODevice& AResponseContent, curl_slist* AHeaders,
                     const QDeadlineTimer& ADeadline, QString& ARedirect) const
{
    const TCurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw ENetHTTPClientException(CURLE_FAILED_INIT,
                                      QStringLiteral("The HTTP client could not start"));
    CURL* handle = curl.get();

    TTransfer transfer;
    transfer.Content = &AResponseContent;
    transfer.Abort = AbortCallback();
    transfer.MaxBytes = FMaxResponseBytes;
    transfer.PublicOnly = FPublicAddressesOnly;
    transfer.AllowedAddresses = &FAllowedAddresses;
    transfer.FollowsRedirects = FFollowRedirects;

    const QUrl url(ARequest.URL);
    const QByteArray encoded = url.toEncoded();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(FConnectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, long(FLowSpeedBytes));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(FLowSpeedSeconds));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    // An announced length past the limit fails before the body comes.
    if (FMaxResponseBytes > 0)
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(FMaxResponseBytes));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, AHeaders);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    if (transfer.Abort) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }

    if (ARequest.Method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (ARequest.Method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(ARequest.Body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, ARequest.Body.constData());
        if (ARequest.Method != "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, ARequest.Method.constData());
    }

    const TCurlList connectTo = Route(handle, url, transfer, LookupDeadline(ADeadline));
    // The transfer gets what the lookup left of the request's time.
    if (!ADeadline.isForever()) {
        const qint64 left = ADeadline.remainingTime();
        if (left <= 0)
            throw ENetHTTPClientException(
                CURLE_OPERATION_TIMEDOUT,
                QStringLiteral("Operation timed out after %1 milliseconds").arg(FTimeoutMs));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(left));
    }
    const CURLcode code = curl_easy_perform(handle);
    if (transfer.Error)
        std::rethrow_exception(transfer.Error);
    if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw ENetHTTPClientException(CURLE_FILESIZE_EXCEEDED, FTooLargeMessage);
    if (code == CURLE_COULDNT_CONNECT && !transfer.Refused.isEmpty())
        RaiseNotPublic(transfer.Refused);
    if (code != CURLE_OK)
        throw ENetHTTPClientException(
            code, QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code)));

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (transfer.Redirected
        && curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        ARedirect = QString::fromUtf8(location);
    return std::make_shared<THTTPResponse>(THTTPStatusCode(qint32(status)), transfer.StatusText,
                                           std::move(transfer.Headers));
}

const THTTPClient::TAbortCallback* THTTPClient::AbortCallback() const
{
    return FAbortCallback ? &FAbortCallback : THTTPAbortScope::Current();
}

QDeadlineTimer THTTPClient::LookupDeadline(const QDeadlineTimer& ADeadline) const
{
    // libcurl's own wait to connect, where the client sets none.
    constexpr int CCurlConnectTimeoutMs = 300000;
    return std::min(
        QDeadlineTimer(FConnectTimeoutMs > 0 ? FConnectTimeoutMs : CCurlConnectTimeoutMs),
        ADeadline);
}

bool THTTPClient::IsLoopbackHost(const QString& AHost)
{
    const QString host = AHost.toLower();
    if (host == u"localhost" || host.endsWith(QStringLiteral(".localhost")))
        return true;
    static const QRegularExpression ipv4Loopback(
        QRegularExpression::anchoredPattern(QStringLiteral("127(\\.[0-9]{1,3}){3}")));
    return host == u"::1" || host == u"[::1]" || ipv4Loopback.match(host).hasMatch();
}

bool THTTPClient::IsPublicAddress(const QString& AAddress)
{
    const QByteArray text = AAddress.toLatin1();
    in_addr ipv4 {};
    if (inet_pton(AF_INET, text.constData(), &ipv4) == 1)
        return IsPublicIPv4(ntohl(ipv4.s_addr));
    in6_addr ipv6 {};
    return inet_pton(AF_INET6, text.constData(), &ipv6) == 1 && IsPublicIPv6(ipv6);
}

QString THTTPClient::ProxyFor(const QString& AURL)
{
    return ProxyOf(QUrl(AURL));
}

QStringList THTTPClient::HostAddresses(const QString& AHost) const
{
    return LookUpHost(AHost, AbortCallback(), LookupDeadline(DeadlineAfter(FTimeoutMs)));
}

THTTPAbortScope::THTTPAbortScope(THTTPClient::TAbortCallback ACallback, TStops AStops)
    : FCallback(std::move(ACallback))
    , FStops(AStops)
    , FOuter(GAbortScope)
{
    GAbortScope = this;
}

THTTPAbortScope::~THTTPAbortScope()
{
    GAbortScope = FOuter;
}

const THTTPClient::TAbortCallback* THTTPAbortScope::Current()
{
    const THTTPAbortScope* scope = GAbortScope;
    while (scope && scope->FStops == TStops::WaitsOnly)
        scope = scope->FOuter;
    return scope && scope->FCallback ? &scope->FCallback : nullptr;
}

void THTTPAbortScope::Sleep(int AMilliseconds)
{
    QDeadlineTimer deadline(std::max(AMilliseconds, 0));
    for (;;) {
        if (GAbortScope && GAbortScope->FCallback && GAbortScope->FCallback())
            RaiseAborted();
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(std::min(left, CAbortPollMs)));
    }
}
