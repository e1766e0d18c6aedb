/*
 * Tests THTTPClient, which runs requests through libcurl, against a local fake store, test
 * listeners and a forwarding proxy. The binary replaces getaddrinfo, so a name that a test
 * registers with TestResolvedName resolves to addresses the test chooses, one per lookup; the
 * client's own check and a proxy's later lookup can then see different addresses. Tests cover
 * statuses and bodies, curl error codes, header checks, aborts, size limits, exceptions raised in
 * callbacks, the public-address restriction, host classification, choosing a proxy from the
 * environment, and how redirects and proxies meet the address check and credentials.
 */
#include "FakeStore.h"
#include "Qz.Net.Curl.h"
#include "TestForwardingProxy.h"
#include "TestHttpListener.h"
#include "TestProxyEnvironment.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <curl/curl.h>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <new>
#include <thread>

namespace {

// The names this test binary answers itself, and what each lookup of one
// gives: the next address, the last one for good.
std::mutex GResolvedNamesLock;
// Maps each registered name to the addresses it has left. getaddrinfo takes the front one while
// more than one remains, so the last one answers every later lookup: with A then B, the first
// lookup gives A and every later one gives B.
QHash<QByteArray, QList<QByteArray>> GResolvedNames; // guarded by GResolvedNamesLock

// While it lives, getaddrinfo answers AName with AAddresses in turn, as a
// name server a test steers would: the lookup of the client's check and
// that of a proxy may then find different addresses.
class TestResolvedName
{
public:
    // Registers the name for as long as this object lives. A second object with the same name
    // replaces the list, because insert overwrites, and either destructor removes the entry.
    TestResolvedName(const QByteArray& AName, const QList<QByteArray>& AAddresses)
        : FName(AName)
    {
        const std::lock_guard lock(GResolvedNamesLock);
        GResolvedNames.insert(FName, AAddresses);
    }
    ~TestResolvedName()
    {
        const std::lock_guard lock(GResolvedNamesLock);
        GResolvedNames.remove(FName);
    }
    // Copies are refused because each copy's destructor would remove the same entry.
    TestResolvedName(const TestResolvedName&) = delete;
    TestResolvedName& operator=(const TestResolvedName&) = delete;

private:
    QByteArray FName;
};

} // namespace

// Stands in for the C library's in this binary: the application's lookups,
// libcurl's and the test proxy's all come here. A name a test answers is
// looked up as its next address; any other goes to the system's resolver.
extern "C" int getaddrinfo(const char* ANode, const char* AService, const addrinfo* AHints,
                           addrinfo** AResult)
{
    using TGetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // Found once with RTLD_NEXT, this is the getaddrinfo that follows this one in lookup order.
    // Unregistered names go to it, and so does the chosen address.
    static const auto systemLookup
        = reinterpret_cast<TGetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    QByteArray address;
    // A null node skips the table and goes straight to the system lookup.
    if (ANode) {
        const std::lock_guard lock(GResolvedNamesLock);
        const auto found = GResolvedNames.find(QByteArray(ANode));
        // An entry whose list is empty counts as unregistered.
        if (found != GResolvedNames.end() && !found->isEmpty())
            address = found->size() > 1 ? found->takeFirst() : found->first();
    }
    if (address.isEmpty())
        return systemLookup(ANode, AService, AHints, AResult);
    // Null hints become zeroed hints. AI_NUMERICHOST makes the system parse the chosen address as
    // a numeric literal instead of resolving it again.
    addrinfo hints = AHints ? *AHints : addrinfo {};
    hints.ai_flags |= AI_NUMERICHOST;
    return systemLookup(address.constData(), AService, &hints, AResult);
}

namespace {

// Fixture over the fake store; it supplies the token header and a shop query that the store
// answers.
class HttpClientTest : public FakeStoreTest
{
protected:
    // Without this header the store answers 401, as the status test shows.
    TNetHeaders TokenHeader() const
    {
        return {{QStringLiteral("X-Shopify-Access-Token"), store().token()}};
    }
    QByteArray ShopQuery() const { return R"({"query":"{ shop { name } }"})"; }
};

} // namespace

TEST_F(HttpClientTest, PostsAndReturnsStatusHeadersAndBody)
{
    THTTPClient client;
    client.SetCustomHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    QBuffer content;
    content.open(QIODevice::ReadWrite);
    const auto response = client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());

    EXPECT_EQ(int(response->GetStatusCode()), 200);
    EXPECT_EQ(response->GetStatusText(), QStringLiteral("OK"));
    EXPECT_TRUE(response->GetHeaderValue("content-type").startsWith("application/json"));
    EXPECT_EQ(QJsonDocument::fromJson(content.data())["data"]["shop"]["name"].toString(),
              QStringLiteral("Crateline Café"));

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]["method"].toString(), QStringLiteral("POST"));
    // The store logs header names in lower case, so the lookups use lower-case keys even though
    // the client set "Content-Type".
    EXPECT_EQ(log[0]["headers"]["content-type"].toString(), QStringLiteral("application/json"));
    EXPECT_FALSE(log[0]["headers"].toObject().contains("expect"));
}

TEST_F(HttpClientTest, AnyStatusIsAnAnswerWithItsReasonPhrase)
{
    THTTPClient client;
    QBuffer content;
    content.open(QIODevice::ReadWrite);
    // Without the token the store answers 401, and Post still returns that as a response; only
    // transfer failures raise.
    const auto unauthorized = client.Post(store().apiUrl(), ShopQuery(), content);
    EXPECT_EQ(int(unauthorized->GetStatusCode()), 401);
    EXPECT_EQ(unauthorized->GetStatusText(), QStringLiteral("Unauthorized"));

    // The queued fault makes the store answer the next request with 503.
    store().queueFault(FakeFault::status(503));
    const auto unavailable = client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
    EXPECT_EQ(int(unavailable->GetStatusCode()), 503);
    EXPECT_EQ(unavailable->GetStatusText(), QStringLiteral("Service Unavailable"));

    // HTTP/2 answers carry no reason phrase; the standard one stands in.
    EXPECT_EQ(THTTPResponse(401, QString(), {}).GetStatusText(), QStringLiteral("Unauthorized"));
    // A reason phrase that is given is kept as it is. A status with no standard phrase, such as
    // 299, and none given has empty text.
    EXPECT_EQ(THTTPResponse(200, QStringLiteral("Fine"), {}).GetStatusText(),
              QStringLiteral("Fine"));
    EXPECT_EQ(THTTPResponse(299, QString(), {}).GetStatusText(), QString());
}

TEST_F(HttpClientTest, TransferFailuresRaiseWithTheCurlCode)
{
    THTTPClient client;
    QBuffer content;
    content.open(QIODevice::ReadWrite);

    // A dropped connection raises with a nonzero curl code and a message, and it is not flagged as
    // aborted.
    store().queueFault(FakeFault::drop());
    try {
        client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
        FAIL() << "a dropped connection raises";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_NE(e.CurlCode(), CURLE_OK);
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.IsAborted());
    }

    // ftp and file URLs are refused with CURLE_UNSUPPORTED_PROTOCOL.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/hostname"}) {
        try {
            client.Get(QString::fromUtf8(url), content);
            FAIL() << url << " is refused";
        } catch (const ENetHTTPClientException& e) {
            EXPECT_EQ(e.CurlCode(), CURLE_UNSUPPORTED_PROTOCOL) << url;
        }
    }
}

TEST_F(HttpClientTest, HeadersThatWouldSplitTheRequestAreRefused)
{
    THTTPClient client;
    QBuffer content;
    content.open(QIODevice::ReadWrite);
    // A CR LF in a value would start a new header line. Such a value, or a name containing a
    // colon, raises EArgumentException before anything is sent, so the store logs no request.
    const TNetHeaders injected
        = {{QStringLiteral("X-Shopify-Access-Token"), store().token() + "\r\nX-Evil: 1"}};
    EXPECT_THROW(client.Post(store().apiUrl(), ShopQuery(), content, injected), EArgumentException);
    EXPECT_THROW(client.Post(store().apiUrl(), ShopQuery(), content, {{"Bad:Name", "x"}}),
                 EArgumentException);
    EXPECT_TRUE(store().requestLog().isEmpty());
}

TEST_F(HttpClientTest, AnAbortScopeStopsAWaitingTransfer)
{
    // The store holds the request labelled "abort" unanswered until release, so the transfer is
    // still waiting when stop is set.
    store().queueFault(FakeFault::hold("abort"));
    std::atomic_bool stop = false;
    int curlCode = CURLE_OK;
    bool aborted = false;
    std::thread worker([&] {
        // The scope belongs to the worker thread. Its predicate is checked while the transfer
        // waits, and once it returns true the transfer ends with CURLE_ABORTED_BY_CALLBACK.
        const THTTPAbortScope scope([&] { return stop.load(); });
        THTTPClient client;
        QBuffer content;
        content.open(QIODevice::ReadWrite);
        try {
            client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
        } catch (const ENetHTTPClientException& e) {
            curlCode = e.CurlCode();
            aborted = e.IsAborted();
        }
    });
    // stop is set only after the store reports the hold, so the abort lands mid-transfer and not
    // before the request is sent.
    const bool held = store().waitForHold("abort");
    stop = true;
    worker.join();
    store().release();

    EXPECT_TRUE(held);
    EXPECT_EQ(curlCode, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(aborted);
    // The main thread never opened a scope, so Current is null here.
    EXPECT_EQ(THTTPAbortScope::Current(), nullptr) << "the scope belonged to the worker";
}

TEST_F(HttpClientTest, AnAnswerPastItsSizeLimitFailsTheTransfer)
{
    // The cases straddle 64 KB: an endless body with no length, a declared length one byte over
    // the limit, and a body of exactly the limit, which passes.
    constexpr qint64 Limit = 64 * 1024;
    const struct
    {
        const char* Name;
        QJsonObject Fault;
        bool Fails;
    } cases[] = {
        {"a body without a length that goes on", FakeFault::flood(1024 * 1024), true},
        {"a body whose length is past the limit",
         FakeFault::status(200, QByteArray(Limit + 1, 'x')), true},
        {"a body of the limit", FakeFault::status(200, QByteArray(Limit, 'x')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().queueFault(c.Fault);
        THTTPClient client;
        // The label begins the error message, and the limit is shown in the largest whole unit: 64
        // * 1024 bytes reads "64 KB" and 64 * 1024 * 1024 reads "64 MB".
        client.SetMaxResponseSize(Limit, QStringLiteral("The store's answer"));
        QBuffer content;
        content.open(QIODevice::ReadWrite);
        try {
            client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
            EXPECT_FALSE(c.Fails);
            EXPECT_EQ(content.size(), Limit);
        } catch (const ENetHTTPClientException& e) {
            EXPECT_TRUE(c.Fails);
            EXPECT_EQ(e.CurlCode(), CURLE_FILESIZE_EXCEEDED);
            EXPECT_EQ(e.Message(), QStringLiteral("The store's answer is larger than 64 KB"));
            // A failed transfer may leave part of the body in content, but never more than the
            // limit.
            EXPECT_LE(content.size(), Limit);
        }
    }
    THTTPClient client;
    // A flood one megabyte past a 64 MB limit checks the MB form of the message.
    client.SetMaxResponseSize(64 * 1024 * 1024, QStringLiteral("The image"));
    store().queueFault(FakeFault::flood(65 * 1024 * 1024));
    QBuffer content;
    content.open(QIODevice::ReadWrite);
    try {
        client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
        ADD_FAILURE() << "the flood passed the limit";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The image is larger than 64 MB"));
    }
}

namespace {

// Raises on every write, as a buffer that cannot grow does.
class TFailingDevice : public QIODevice
{
protected:
    // Every read fails and every write throws std::bad_alloc, so the exception starts inside
    // libcurl's write callback.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { throw std::bad_alloc(); }
};

} // namespace

TEST_F(HttpClientTest, WhatACallbackRaisesIsRaisedAgainOnceLibcurlHasReturned)
{
    THTTPClient client;
    TFailingDevice device;
    device.open(QIODevice::WriteOnly);
    // The exception reaches the caller with its own type, raised again after libcurl has returned.
    EXPECT_THROW(client.Post(store().apiUrl(), ShopQuery(), device, TokenHeader()), std::bad_alloc);

    QBuffer content;
    content.open(QIODevice::ReadWrite);
    // An abort callback that throws takes the same path, and the Exception keeps its message.
    client.SetAbortCallback([]() -> bool { throw Exception(QStringLiteral("callback failed")); });
    try {
        client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
        ADD_FAILURE() << "the callback's exception is lost";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("callback failed"));
    }
}

TEST_F(HttpClientTest, AClientHeldToPublicAddressesConnectsToNoOther)
{
    store().reset();
    QBuffer content;
    content.open(QIODevice::ReadWrite);
    THTTPClient held;
    // With nothing allowed, the loopback address is refused both as a literal and through the name
    // localhost. The error is CURLE_COULDNT_CONNECT with a message ending in the reason, and the
    // file is never hit.
    held.RestrictToPublicAddresses();
    for (const QString& url :
         {store().cdnUrl("held/1.png"),
          "http://localhost:" + QString::number(store().port()) + "/cdn/held/1.png"}) {
        try {
            held.Get(url, content);
            ADD_FAILURE() << url.toStdString() << " is reached";
        } catch (const ENetHTTPClientException& e) {
            EXPECT_EQ(e.CurlCode(), CURLE_COULDNT_CONNECT);
            EXPECT_TRUE(e.Message().endsWith(": the address is not public")) << e.what();
        }
    }
    EXPECT_EQ(store().fileHits("held/1.png"), 0);

    THTTPClient allowed;
    // An address passed in is allowed even though it is not public, so the same download succeeds
    // and counts one hit.
    allowed.RestrictToPublicAddresses({QStringLiteral("127.0.0.1")});
    EXPECT_EQ(int(allowed.Get(store().cdnUrl("held/1.png"), content)->GetStatusCode()), 200);
    EXPECT_EQ(store().fileHits("held/1.png"), 1);
}

TEST(HttpClientHostTest, LoopbackHosts)
{
    // localhost in any case, localhost as the last label, 127 addresses and ::1 are loopback.
    // Names that only contain localhost or add labels after it are not, and neither are an empty
    // host or addresses outside 127.
    for (const char* host :
         {"localhost", "LOCALHOST", "shop.localhost", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(THTTPClient::IsLoopbackHost(QString::fromUtf8(host))) << host;
    for (const char* host : {"", "myshopify.com", "localhost.evil.com", "evil-localhost",
                             "128.0.0.1", "10.0.0.1", "127.0.0.1.evil.com"})
        EXPECT_FALSE(THTTPClient::IsLoopbackHost(QString::fromUtf8(host))) << host;
}

// No test reaches a private network: which addresses are not public is told here.
TEST(HttpClientHostTest, PublicAddresses)
{
    // Addresses just outside the reserved blocks are public. An IPv4 address carried inside an
    // IPv6 form is judged by the IPv4 address it carries.
    for (const char* address :
         {"93.184.216.34", "8.8.8.8", "172.32.0.1", "100.128.0.1", "192.0.1.1", "198.20.0.1",
          "2606:4700::1111",
          // 93.184.216.34 carried by each IPv6 form that carries one
          "::ffff:93.184.216.34", "::93.184.216.34", "64:ff9b::5db8:d822", "64:ff9b:1::5db8:d822",
          "2002:5db8:d822::1", "2001:0:4136:e378:8000:63bf:a247:27dd"})
        EXPECT_TRUE(THTTPClient::IsPublicAddress(QString::fromUtf8(address))) << address;
    // Unspecified, private, shared, loopback, link-local, benchmark, multicast, broadcast and
    // other reserved ranges are not public. The same ranges carried inside IPv6 are not public
    // either, and neither is anything that is not an address literal, including an empty string
    // and host names.
    for (const char* address :
         {"0.0.0.0", "0.1.2.3", "10.0.0.1", "100.64.0.1", "100.127.255.255", "127.0.0.1",
          "127.0.0.2", "169.254.169.254", "172.16.0.1", "172.31.255.255", "192.0.0.1",
          "192.0.0.255", "192.168.1.1", "198.18.0.1", "198.19.255.255", "224.0.0.1",
          "239.255.255.250", "240.0.0.1", "255.255.255.255", "::", "::1", "fc00::1", "fd12:3456::1",
          "fe80::1", "fec0::1", "ff02::1", "100::1", "4000::1",
          // private IPv4 addresses carried by each IPv6 form
          "::ffff:10.0.0.1", "::ffff:127.0.0.1", "::ffff:198.18.0.1", "::127.0.0.1", "::10.0.0.1",
          "64:ff9b::a00:1", "64:ff9b::7f00:1", "64:ff9b::c000:1", "64:ff9b:1::a00:1",
          "64:ff9b:1:ab00::5db8:d822", "2002:a00:1::1", "2002:c0a8:101::1",
          "2001:0:4136:e378:8000:63bf:f5ff:fffe", "", "localhost", "example.com"})
        EXPECT_FALSE(THTTPClient::IsPublicAddress(QString::fromUtf8(address))) << address;
}

TEST(HttpClientHostTest, HostAddressesAsLibcurlFindsThem)
{
    // A literal, bracketed or not and in any IPv6 spelling, gives itself in short form. An
    // IPv4-mapped literal gives the IPv4 address, localhost and .localhost names give both
    // loopback addresses, and an empty host gives none.
    const QStringList loopback {"127.0.0.1", "::1"};
    const struct
    {
        const char* Host;
        QStringList Addresses;
    } cases[] = {
        {"127.0.0.2", {"127.0.0.2"}},
        {"[::1]", {"::1"}},
        {"0:0:0:0:0:0:0:1", {"::1"}},
        {"::ffff:127.0.0.1", {"127.0.0.1"}},
        {"localhost", loopback},
        {"Shop.LocalHost", loopback},
        {"", {}},
    };
    const THTTPClient client;
    for (const auto& c : cases)
        EXPECT_EQ(client.HostAddresses(QString::fromUtf8(c.Host)), c.Addresses) << c.Host;
}

TEST(HttpClientHostTest, ALookupStopsWhenTheClientIsStopped)
{
    THTTPClient client;
    // A callback that is already true stops the name lookup, which raises as aborted; an address
    // literal needs no lookup, so it is still returned.
    client.SetAbortCallback([] { return true; });
    try {
        client.HostAddresses(QStringLiteral("images.example"));
        ADD_FAILURE() << "the lookup went on";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.IsAborted()) << e.what();
    }
    // An address needs no lookup.
    EXPECT_EQ(client.HostAddresses(QStringLiteral("10.0.0.1")), QStringList {"10.0.0.1"});
}

TEST(HttpClientHostTest, TheProxyIsTheOneLibcurlReadsFromTheEnvironment)
{
    using Values = TestProxyEnvironment::Values;
    const QByteArray proxy = "http://proxy.example:3128";
    const Values viaHttp {{"http_proxy", proxy}};
    // http_proxy is read only in lower case, while https_proxy and all_proxy are read in either
    // case with lower case first. The scheme's variable comes before all_proxy, and an empty
    // variable counts as unset. Loopback hosts and other schemes get no proxy, and no_proxy comes
    // before NO_PROXY.
    const struct
    {
        const char* Name;
        Values Environment;
        const char* Url;
        QByteArray Proxy;
    } cases[] = {
        {"http_proxy for http", viaHttp, "http://img.example/a.png", proxy},
        {"not for https", viaHttp, "https://img.example/a.png", {}},
        {"upper-case HTTP_PROXY is never read", {{"HTTP_PROXY", proxy}}, "http://img.example/", {}},
        {"https_proxy for https", {{"https_proxy", proxy}}, "https://img.example/", proxy},
        {"HTTPS_PROXY for https", {{"HTTPS_PROXY", proxy}}, "https://img.example/", proxy},
        {"lower case first",
         {{"https_proxy", proxy}, {"HTTPS_PROXY", "http://other:1"}},
         "https://img.example/",
         proxy},
        {"all_proxy for any",
         {{"all_proxy", "socks5h://s:1080"}},
         "https://img.example/",
         "socks5h://s:1080"},
        {"ALL_PROXY for any", {{"ALL_PROXY", proxy}}, "http://img.example/", proxy},
        {"the scheme's before all_proxy",
         {{"http_proxy", proxy}, {"all_proxy", "http://other:1"}},
         "http://img.example/",
         proxy},
        {"an empty one is not set",
         {{"http_proxy", ""}, {"all_proxy", proxy}},
         "http://img.example/",
         proxy},
        {"never for a loopback address", viaHttp, "http://127.0.0.1:8080/a.png", {}},
        {"never for a .localhost name", viaHttp, "http://shop.localhost/a.png", {}},
        {"nor for another scheme", {{"all_proxy", proxy}}, "ftp://img.example/a.png", {}},
        {"NO_PROXY when no_proxy is not set",
         {{"http_proxy", proxy}, {"NO_PROXY", "img.example"}},
         "http://img.example/",
         {}},
        {"no_proxy before NO_PROXY",
         {{"http_proxy", proxy}, {"no_proxy", "other.test"}, {"NO_PROXY", "img.example"}},
         "http://img.example/",
         proxy},
    };
    for (const auto& c : cases) {
        const TestProxyEnvironment environment(c.Environment);
        EXPECT_EQ(THTTPClient::ProxyFor(QString::fromUtf8(c.Url)), QString::fromUtf8(c.Proxy))
            << c.Name;
    }
}

TEST(HttpClientHostTest, NoProxyNamesHostsAsLibcurlReadsIt)
{
    // no_proxy entries are split on commas or whitespace, and empty entries are skipped. A name
    // matches itself or any subdomain regardless of case, with a leading dot in the entry and a
    // trailing dot in the URL ignored, but only at a label boundary. * matches everything, and
    // CIDR ranges match IPv4 and IPv6 literals.
    const struct
    {
        const char* NoProxy;
        const char* Url;
        bool Straight;
    } cases[] = {
        {"img.example", "http://IMG.example/", true},
        {"other.test, example", "http://img.example/", true},
        {"other.test example", "http://img.example/", true},
        {"other.test\texample", "http://img.example/", true},
        {"other.test , ,example", "http://img.example/", true},
        {"other.test example.net", "http://img.example/", false},
        {".example", "http://img.example./", true},
        {"example", "http://imgexample/", false},
        {"*", "http://img.example/", true},
        {"10.0.0.0/8", "http://10.1.2.3/", true},
        {"10.0.0.0/8", "http://11.0.0.1/", false},
        {"2001:db8::/32", "http://[2001:db8::1]/", true},
        {"2001:db8::/32", "http://[2001:db9::1]/", false},
    };
    for (const auto& c : cases) {
        const TestProxyEnvironment environment(
            {{"http_proxy", "http://proxy.example:3128"}, {"no_proxy", c.NoProxy}});
        EXPECT_EQ(THTTPClient::ProxyFor(QString::fromUtf8(c.Url)).isEmpty(), c.Straight)
            << c.NoProxy << " " << c.Url;
    }
}

TEST_F(HttpClientTest, ThroughAProxyATargetIsCheckedBeforeItIsHandedOver)
{
    // The proxy answers every request itself (200, or a redirect set below).
    TestHttpListener proxy;
    // http_proxy points at a listener that answers every request itself, so its count tells
    // whether a request was handed over.
    const TestProxyEnvironment environment({{"http_proxy", proxy.url({}).toUtf8()}});
    THTTPClient held;
    // Each target is checked before it goes to the proxy. A public one reaches the proxy with the
    // full URL as its path. A private one, including one carried in IPv6, is refused with its
    // address in the message, and the proxy's count does not move.
    held.RestrictToPublicAddresses();
    held.SetFollowRedirects(true);
    QBuffer content;
    content.open(QIODevice::ReadWrite);

    const struct
    {
        const char* Url;
        // The address refused; none when the proxy gets the request.
        const char* Refused;
    } cases[] = {
        {"http://93.184.216.34/a.png", nullptr},
        {"http://[2606:4700::1111]/a.png", nullptr},
        {"http://10.0.0.1/a.png", "10.0.0.1"},
        {"http://198.18.0.1/a.png", "198.18.0.1"},
        {"http://[64:ff9b::a00:1]/a.png", "64:ff9b::a00:1"},
        {"http://[::ffff:192.168.1.1]/a.png", "192.168.1.1"},
    };
    for (const auto& c : cases) {
        const int before = proxy.count();
        try {
            const auto response = held.Get(QString::fromUtf8(c.Url), content);
            EXPECT_EQ(c.Refused, nullptr) << c.Url;
            EXPECT_EQ(int(response->GetStatusCode()), 200) << c.Url;
            ASSERT_EQ(proxy.count(), before + 1) << c.Url;
            EXPECT_EQ(proxy.requests().last().path, QByteArray(c.Url));
        } catch (const ENetHTTPClientException& e) {
            ASSERT_NE(c.Refused, nullptr) << c.Url << ": " << e.what();
            EXPECT_EQ(e.CurlCode(), CURLE_COULDNT_CONNECT) << c.Url;
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Not connected to %1: the address is not public")
                          .arg(QString::fromUtf8(c.Refused)));
            EXPECT_EQ(proxy.count(), before) << c.Url;
        }
    }

    // A redirect through the proxy is checked as the first request was.
    proxy.setStatus(302);
    // The 302 itself reaches the client through the proxy, so the count rises once. The private
    // Location is then checked like a first request and refused.
    proxy.setLocation(QStringLiteral("http://192.168.1.1/b.png"));
    const int before = proxy.count();
    try {
        held.Get(QStringLiteral("http://93.184.216.34/a.png"), content);
        ADD_FAILURE() << "the redirect was followed";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Not connected to 192.168.1.1: the address is not public"));
    }
    EXPECT_EQ(proxy.count(), before + 1);

    // The store on this machine is reached straight, by any client.
    THTTPClient client;
    // A client without the restriction posts to the local store directly, since loopback is never
    // proxied, and the proxy's count stays the same.
    EXPECT_EQ(
        int(client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader())->GetStatusCode()),
        200);
    EXPECT_EQ(proxy.count(), before + 1);
}

// A redirect's own answer carries a body of its own (a "Moved" page): the
// content holds the body of the answer the redirects end at, and nothing of it.
TEST_F(HttpClientTest, AFollowedRedirectLeavesOnlyTheLastAnswersBody)
{
    TestHttpListener target;
    target.setBody("the picture");
    TestHttpListener moved;
    moved.setStatus(302);
    moved.setLocation(target.url(QStringLiteral("/b.png")));
    moved.setBody("<html>Moved</html>");
    THTTPClient client;
    client.SetFollowRedirects(true);
    QBuffer content;
    content.open(QIODevice::ReadWrite);

    // Only the 200's body ends up in content; the redirect's own body is dropped, and each
    // listener is hit once.
    const auto response = client.Get(moved.url(QStringLiteral("/a.png")), content);

    EXPECT_EQ(int(response->GetStatusCode()), 200);
    EXPECT_EQ(content.data(), QByteArray("the picture"));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(target.count(), 1);
}

// A credential was set for the server the request went to: a redirect to
// another host or port carries none of it, one to the same server all of it.
// Other headers follow every redirect.
TEST_F(HttpClientTest, ARedirectToAnotherServerCarriesNoCredential)
{
    TestHttpListener first;
    // A listener on a second loopback address gives another host; a third on the usual address
    // gives another port.
    TestHttpListener otherHost("127.0.0.2");
    TestHttpListener otherPort;
    first.setStatus(302);
    const QList<QByteArray> credentials {"authorization", "proxy-authorization", "cookie",
                                         "x-shopify-access-token"};
    const struct
    {
        const char* Name;
        TestHttpListener* Target;
        bool Credentials;
    } cases[] = {
        {"another host", &otherHost, false},
        {"another port", &otherPort, false},
        {"the same scheme, host and port", &first, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        first.setLocation(c.Target->url(QStringLiteral("/b.png")));
        THTTPClient client;
        // One redirect: the same server redirects again, which ends the exchange.
        client.SetFollowRedirects(true, 1);
        client.SetCustomHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer secret"));
        client.SetCustomHeader(QStringLiteral("Proxy-Authorization"),
                               QStringLiteral("Basic c2VjcmV0"));
        QBuffer content;
        content.open(QIODevice::ReadWrite);
        const int before = c.Target->count();
        try {
            client.Get(first.url(QStringLiteral("/a.png")), content,
                       {{QStringLiteral("Cookie"), QStringLiteral("session=secret")},
                        {QStringLiteral("X-Shopify-Access-Token"), store().token()},
                        {QStringLiteral("X-Request-Id"), QStringLiteral("7")}});
        } catch (const ENetHTTPClientException& e) {
            EXPECT_EQ(e.CurlCode(), CURLE_TOO_MANY_REDIRECTS) << e.what();
        }
        ASSERT_GT(c.Target->count(), before);
        const TestHttpListener::Request redirected = c.Target->requests().last();
        EXPECT_EQ(redirected.path, "/b.png");
        for (const QByteArray& name : credentials)
            EXPECT_EQ(!redirected.header(name).isEmpty(), c.Credentials) << name.constData();
        EXPECT_EQ(redirected.header("x-request-id"), "7");
    }
}

// Through a proxy, a name is looked up for the check, and the proxy, which
// would look it up again and might find another address, is given the
// address checked; the name stays the request's Host.
TEST_F(HttpClientTest, ThroughAProxyTheTargetIsTheAddressThatWasChecked)
{
    // The first lookup of the name serves the client's check and finds the first address; any
    // later lookup, such as the proxy's, would find the last. A name that is public at first and
    // loopback later is passed on as the checked public address, so the loopback service is never
    // reached. A name whose address is allowed is reached.
    const struct
    {
        const char* Name;
        QByteArray ProxyScheme;
        // What the lookups of "images.test" find, in turn.
        QList<QByteArray> Addresses;
        QStringList Allowed;
        bool Reached;
    } cases[] = {
        {"a name that turns to loopback, through an HTTP proxy",
         "http",
         {"93.184.216.34", "127.0.0.1"},
         {},
         false},
        {"a name that turns to loopback, through socks5h",
         "socks5h",
         {"93.184.216.34", "127.0.0.1"},
         {},
         false},
        {"the name of an address allowed, through an HTTP proxy",
         "http",
         {"127.0.0.1"},
         {"127.0.0.1"},
         true},
        {"the name of an address allowed, through socks5h",
         "socks5h",
         {"127.0.0.1"},
         {"127.0.0.1"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestHttpListener service;
        TestForwardingProxy proxy;
        // Through an HTTP proxy and through socks5h, which resolves names at the proxy, the
        // handover is checked the same way.
        const TestProxyEnvironment environment({{"http_proxy", proxy.url(c.ProxyScheme)}});
        const TestResolvedName name("images.test", c.Addresses);
        THTTPClient held;
        held.RestrictToPublicAddresses(c.Allowed);
        QBuffer content;
        content.open(QIODevice::ReadWrite);
        const QByteArray port = QByteArray::number(service.port());

        bool answered = false;
        try {
            answered
                = int(held.Get("http://images.test:" + port + "/a.png", content)->GetStatusCode())
                == 200;
        } catch (const ENetHTTPClientException& e) {
            EXPECT_FALSE(c.Reached) << e.what();
        }

        EXPECT_EQ(answered, c.Reached);
        // The proxy is asked only for the checked address and port, never for the name, so it
        // never resolves the name itself.
        EXPECT_EQ(proxy.targets(), QList<QByteArray> {c.Addresses.first() + ':' + port});
        EXPECT_EQ(service.count(), c.Reached ? 1 : 0);
        if (c.Reached && service.count() == 1) {
            // The service still receives the name and port as its Host header, not the address.
            EXPECT_EQ(service.requests().first().header("host"), "images.test:" + port);
        }
    }
}
