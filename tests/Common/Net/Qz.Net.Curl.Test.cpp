#include "FakeStore.h"
#include "Qz.Net.Curl.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <curl/curl.h>
#include <new>
#include <thread>

namespace {

class HttpClientTest : public FakeStoreTest
{
protected:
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
    EXPECT_EQ(log[0]["headers"]["content-type"].toString(), QStringLiteral("application/json"));
    EXPECT_FALSE(log[0]["headers"].toObject().contains("expect"));
}

TEST_F(HttpClientTest, AnyStatusIsAnAnswerWithItsReasonPhrase)
{
    THTTPClient client;
    QBuffer content;
    content.open(QIODevice::ReadWrite);
    const auto unauthorized = client.Post(store().apiUrl(), ShopQuery(), content);
    EXPECT_EQ(int(unauthorized->GetStatusCode()), 401);
    EXPECT_EQ(unauthorized->GetStatusText(), QStringLiteral("Unauthorized"));

    store().queueFault(FakeFault::status(503));
    const auto unavailable = client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
    EXPECT_EQ(int(unavailable->GetStatusCode()), 503);
    EXPECT_EQ(unavailable->GetStatusText(), QStringLiteral("Service Unavailable"));

    // HTTP/2 answers carry no reason phrase; the standard one stands in.
    EXPECT_EQ(THTTPResponse(401, QString(), {}).GetStatusText(), QStringLiteral("Unauthorized"));
    EXPECT_EQ(THTTPResponse(200, QStringLiteral("Fine"), {}).GetStatusText(),
              QStringLiteral("Fine"));
    EXPECT_EQ(THTTPResponse(299, QString(), {}).GetStatusText(), QString());
}

TEST_F(HttpClientTest, TransferFailuresRaiseWithTheCurlCode)
{
    THTTPClient client;
    QBuffer content;
    content.open(QIODevice::ReadWrite);

    store().queueFault(FakeFault::drop());
    try {
        client.Post(store().apiUrl(), ShopQuery(), content, TokenHeader());
        FAIL() << "a dropped connection raises";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_NE(e.CurlCode(), CURLE_OK);
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.IsAborted());
    }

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
    const TNetHeaders injected
        = {{QStringLiteral("X-Shopify-Access-Token"), store().token() + "\r\nX-Evil: 1"}};
    EXPECT_THROW(client.Post(store().apiUrl(), ShopQuery(), content, injected), EArgumentException);
    EXPECT_THROW(client.Post(store().apiUrl(), ShopQuery(), content, {{"Bad:Name", "x"}}),
                 EArgumentException);
    EXPECT_TRUE(store().requestLog().isEmpty());
}

TEST_F(HttpClientTest, AnAbortScopeStopsAWaitingTransfer)
{
    store().queueFault(FakeFault::hold("abort"));
    std::atomic_bool stop = false;
    int curlCode = CURLE_OK;
    bool aborted = false;
    std::thread worker([&] {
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
    const bool held = store().waitForHold("abort");
    stop = true;
    worker.join();
    store().release();

    EXPECT_TRUE(held);
    EXPECT_EQ(curlCode, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(THTTPAbortScope::Current(), nullptr) << "the scope belonged to the worker";
}

TEST_F(HttpClientTest, AnAnswerPastItsSizeLimitFailsTheTransfer)
{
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
            EXPECT_LE(content.size(), Limit);
        }
    }
    THTTPClient client;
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
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { throw std::bad_alloc(); }
};

} // namespace

TEST_F(HttpClientTest, WhatACallbackRaisesIsRaisedAgainOnceLibcurlHasReturned)
{
    THTTPClient client;
    TFailingDevice device;
    device.open(QIODevice::WriteOnly);
    EXPECT_THROW(client.Post(store().apiUrl(), ShopQuery(), device, TokenHeader()), std::bad_alloc);

    QBuffer content;
    content.open(QIODevice::ReadWrite);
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
    allowed.RestrictToPublicAddresses(
        [](const QString& AAddress) { return AAddress == u"127.0.0.1"; });
    EXPECT_EQ(int(allowed.Get(store().cdnUrl("held/1.png"), content)->GetStatusCode()), 200);
    EXPECT_EQ(store().fileHits("held/1.png"), 1);
}

TEST(HttpClientHostTest, LoopbackHosts)
{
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
    for (const char* address :
         {"93.184.216.34", "8.8.8.8", "172.32.0.1", "100.128.0.1", "192.0.1.1", "198.20.0.1",
          "2606:4700::1111",
          // 93.184.216.34 carried by each IPv6 form that carries one
          "::ffff:93.184.216.34", "::93.184.216.34", "64:ff9b::5db8:d822", "64:ff9b:1::5db8:d822",
          "2002:5db8:d822::1", "2001:0:4136:e378:8000:63bf:a247:27dd"})
        EXPECT_TRUE(THTTPClient::IsPublicAddress(QString::fromUtf8(address))) << address;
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
    for (const auto& c : cases)
        EXPECT_EQ(THTTPClient::HostAddresses(QString::fromUtf8(c.Host)), c.Addresses) << c.Host;
}
