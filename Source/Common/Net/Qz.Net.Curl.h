#pragma once

// The HTTP transport: one libcurl easy handle per request, nothing shared
// between requests, so any number of clients may run on any threads at once.
//
// Every request: no signals (safe on worker threads); http and https only,
// also on redirects; TLS peer and host verification always on; a connect
// time-out and a low-speed limit, and an overall time limit only where the
// caller sets one (a long download that keeps moving is never cut);
// redirects not followed unless the caller asks, and then without the
// caller's credential headers to another server (SetFollowRedirects). A
// transfer that fails raises ENetHTTPClientException with libcurl's code and
// message; any answer that arrives, whatever its status, is returned.
//
// A proxy named in the environment is used as libcurl reads it (ProxyFor):
// "http_proxy" for http, "https_proxy" or "HTTPS_PROXY" for https, else
// "all_proxy" or "ALL_PROXY", none for a host that "no_proxy" (or
// "NO_PROXY") names, and never for a loopback host. Each request, each
// redirect too, is routed on its own.
//
// A client may be held to public addresses (RestrictToPublicAddresses), for
// addresses that come from elsewhere. Straight to a host, it is the address
// each connection is about to be made to that is checked, whatever name led
// to it, so that a name that stands for a private address is caught too, and
// one whose addresses change between lookups as well. Through a proxy, which
// the user chose and so may be on any address, the proxy makes the
// connection: the target host's addresses are looked up first, within the
// request's time limits and abort, and every one must pass before anything
// is sent to the proxy. The proxy is then given the first of them rather
// than the name, so that it cannot find another address by looking the name
// up again: an HTTP proxy through a CONNECT tunnel to it (which the proxy
// must allow for the port of plain http too), a SOCKS proxy (socks5h and
// socks4a included) as the address to connect to. The name stays in the
// Host header and in the checks of TLS.
//
// A running transfer can be stopped from outside: through the client's abort
// callback, or through an THTTPAbortScope that the calling thread holds (a
// background task sets one around its requests). Both are asked about once a
// second while the transfer waits, and more often while data moves.
//
// An answer may be given a size limit: past it the transfer stops and fails
// with the client's message (an answer that never ends would otherwise grow
// the process until memory runs out). No exception ever crosses libcurl:
// what the writing, the header reading or an abort callback raises stops the
// transfer and is raised again once libcurl has returned.

#include "Qz.Net.Types.h"
#include "Qz.System.h"

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

struct curl_slist;

class ENetHTTPClientException : public Exception
{
public:
    ENetHTTPClientException(int ACurlCode, const QString& AMessage);

    // libcurl's CURLcode.
    int CurlCode() const { return FCurlCode; }
    // Stopped by an abort callback or scope.
    bool IsAborted() const;

private:
    int FCurlCode;
};

class THTTPResponse : public IHTTPResponse
{
public:
    THTTPResponse(THTTPStatusCode AStatusCode, const QString& AStatusText, TNetHeaders AHeaders);

    THTTPStatusCode GetStatusCode() const override { return FStatusCode; }
    // The server's reason phrase, or the standard one where it sends none (HTTP/2).
    QString GetStatusText() const override { return FStatusText; }
    // Headers of the final answer, names as sent.
    const TNetHeaders& GetHeaders() const { return FHeaders; }
    // The first header of that name, compared without regard to case; empty when absent.
    QString GetHeaderValue(const QString& AName) const;

    // The standard reason phrase of a status code ("Unauthorized"); empty when unknown.
    static QString ReasonPhrase(int AStatusCode);

private:
    THTTPStatusCode FStatusCode;
    QString FStatusText;
    TNetHeaders FHeaders;
};

class THTTPClient
{
public:
    // True stops the transfer.
    using TAbortCallback = std::function<bool()>;

    static constexpr int CDefaultMaxRedirects = 5;

    THTTPClient() = default;
    THTTPClient(const THTTPClient&) = delete;
    THTTPClient& operator=(const THTTPClient&) = delete;

    // Headers of every request of this client, after those given to a call.
    // Names and values with line breaks or NUL are refused (EArgumentException)
    // when a request is made.
    void SetCustomHeader(const QString& AName, const QString& AValue);

    void SetConnectTimeout(int AMilliseconds) { FConnectTimeoutMs = AMilliseconds; }
    // The whole exchange fails (CURLE_OPERATION_TIMEDOUT) when it has not
    // ended after AMilliseconds; 0, the default, sets no limit.
    void SetTimeout(int AMilliseconds) { FTimeoutMs = AMilliseconds; }
    // The transfer fails when it moves fewer than ABytesPerSecond for ASeconds.
    void SetLowSpeedLimit(int ABytesPerSecond, int ASeconds);
    // Off by default; on, at most AMaximum redirects are followed (one more
    // fails the transfer, CURLE_TOO_MANY_REDIRECTS). A redirect to another
    // scheme, host or port than the first request's goes without the headers
    // that carry a credential, which were set for that server: Authorization,
    // Proxy-Authorization, Cookie, and those whose name ends in "-Token", as
    // an API's access token header does ("X-Auth-Token"). Other headers
    // follow.
    void SetFollowRedirects(bool AValue, int AMaximum = CDefaultMaxRedirects)
    {
        FFollowRedirects = AValue;
        FMaxRedirects = AMaximum;
    }
    // From now on, connections go to public addresses only (IsPublicAddress),
    // and to those of AAllowed (as text, "10.0.0.7", "::1"). A request left
    // without an address to connect to fails with ENetHTTPClientException
    // (CURLE_COULDNT_CONNECT) "Not connected to <address>: the address is
    // not public", nothing sent. Through a proxy, so does a request to a host
    // of which any address does not pass; one to a host without an address
    // fails with CURLE_COULDNT_RESOLVE_HOST.
    void RestrictToPublicAddresses(QStringList AAllowed = {});
    // An answer's body of more than AMaxBytes fails the transfer with
    // ENetHTTPClientException (CURLE_FILESIZE_EXCEEDED) and the message
    // "<AWhat> is larger than <the limit>", "The store's answer is larger
    // than 64 MB". 0, the default, sets no limit.
    void SetMaxResponseSize(qint64 AMaxBytes, const QString& AWhat);
    void SetAbortCallback(TAbortCallback ACallback) { FAbortCallback = std::move(ACallback); }

    // The answer's body goes to AResponseContent from its current position;
    // a device that refuses to write fails the transfer.
    std::shared_ptr<THTTPResponse> Post(const QString& AURL, const QByteArray& ABody,
                                        QIODevice& AResponseContent,
                                        const TNetHeaders& AHeaders = {});
    std::shared_ptr<THTTPResponse> Get(const QString& AURL, QIODevice& AResponseContent,
                                       const TNetHeaders& AHeaders = {});
    // Any method; a body is sent when AMethod is not GET or HEAD.
    std::shared_ptr<THTTPResponse> Execute(const QByteArray& AMethod, const QString& AURL,
                                           const QByteArray& ABody, QIODevice& AResponseContent,
                                           const TNetHeaders& AHeaders);

    // "localhost", a name ending in ".localhost", or a loopback address.
    static bool IsLoopbackHost(const QString& AHost);
    // Whether the address (text, "93.184.216.34", "2606:4700::1111") is one of
    // the public network. Not public: loopback, private, shared (carrier-grade
    // NAT), link-local, "this network" (0.0.0.0/8), protocol assignments
    // (192.0.0.0/24), benchmarking (198.18.0.0/15), multicast, reserved and
    // broadcast IPv4 addresses; IPv6 addresses outside global unicast
    // (2000::/3), unique-local and site-local ones included; and a text that
    // is no address. An IPv6 address that carries an IPv4 address (mapped,
    // compatible, NAT64, 6to4, Teredo) is what that IPv4 address is.
    static bool IsPublicAddress(const QString& AAddress);
    // The proxy the environment names for the URL, as written there
    // ("http://proxy.example:3128"); empty when the URL goes straight to its
    // host. Read anew on every call.
    static QString ProxyFor(const QString& AURL);
    // The addresses, as text, that libcurl would connect to for the host: a
    // literal address itself (an IPv4 address mapped into IPv6 as IPv4),
    // "localhost" and the names ending in ".localhost" the loopback
    // addresses, any other name those of the system's resolver (none when
    // it does not know the name). The resolver is waited for at most as long
    // as this client waits to connect, or its time limit where that is
    // shorter (ENetHTTPClientException, CURLE_OPERATION_TIMEDOUT), and no
    // longer than its abort callback or the thread's abort scope lets it
    // (CURLE_ABORTED_BY_CALLBACK).
    QStringList HostAddresses(const QString& AHost) const;

private:
    // One request of an exchange; a redirect leads to the next.
    struct TRequest
    {
        QByteArray Method;
        QString URL;
        QByteArray Body;
    };

    // Sends ARequest, the exchange ending at ADeadline. ARedirect receives
    // the address of a redirect that is to be followed, empty when none.
    std::shared_ptr<THTTPResponse> Perform(const TRequest& ARequest, QIODevice& AResponseContent,
                                           curl_slist* AHeaders, const QDeadlineTimer& ADeadline,
                                           QString& ARedirect) const;
    // The client's abort callback, or else the calling thread's scope's; null for none.
    const TAbortCallback* AbortCallback() const;
    // When a lookup must have ended: as libcurl counts it, a lookup is part
    // of connecting, and ADeadline bounds the whole exchange.
    QDeadlineTimer LookupDeadline(const QDeadlineTimer& ADeadline) const;

    TNetHeaders FCustomHeaders;
    int FConnectTimeoutMs = 30000;
    int FTimeoutMs = 0;
    int FLowSpeedBytes = 1;
    int FLowSpeedSeconds = 120;
    bool FFollowRedirects = false;
    int FMaxRedirects = CDefaultMaxRedirects;
    bool FPublicAddressesOnly = false;
    QStringList FAllowedAddresses;
    qint64 FMaxResponseBytes = 0;
    QString FTooLargeMessage;
    TAbortCallback FAbortCallback;
};

// While an object of this class lives, the transfers its thread makes stop
// when the callback answers true. Scopes nest; the innermost one counts. A
// scope made with WaitsOnly stops only the waits between requests (Sleep):
// a request already sent gets its answer, and the next one is not sent.
class THTTPAbortScope
{
public:
    enum class TStops
    {
        TransfersAndWaits,
        WaitsOnly,
    };

    explicit THTTPAbortScope(THTTPClient::TAbortCallback ACallback,
                             TStops AStops = TStops::TransfersAndWaits);
    ~THTTPAbortScope();
    THTTPAbortScope(const THTTPAbortScope&) = delete;
    THTTPAbortScope& operator=(const THTTPAbortScope&) = delete;

    // The callback of the calling thread's innermost scope that stops
    // transfers, or null.
    static const THTTPClient::TAbortCallback* Current();
    // Waits AMilliseconds between requests (a throttled store, a retry),
    // stopped as a transfer is: when the calling thread's scope answers true
    // it raises the ENetHTTPClientException of an aborted transfer.
    static void Sleep(int AMilliseconds);

private:
    THTTPClient::TAbortCallback FCallback;
    TStops FStops;
    THTTPAbortScope* FOuter;
};
