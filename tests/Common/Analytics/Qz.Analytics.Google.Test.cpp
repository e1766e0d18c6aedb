#include "Qz.Analytics.Google.h"
#include "TestHttpListener.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString Prefix = QStringLiteral("v=1&tid=UA-12345678-01&cid=c1d&uid=c1d&ds=c1d");

THitBuilder NewBuilder(const QString& ALanguage = QString())
{
    return THitBuilder(QStringLiteral("UA-12345678-01"), QStringLiteral("c1d"), ALanguage);
}

} // namespace

TEST(HitBuilder, StartsWithVersionPropertyAndClientIdThrice)
{
    EXPECT_EQ(NewBuilder().GetURLAndFree(), Prefix);
    EXPECT_EQ(NewBuilder(QStringLiteral("de-de")).GetURLAndFree(), Prefix + "&ul=de-de");
    // Empty values leave their names out as well.
    EXPECT_EQ(THitBuilder(QStringLiteral("UA-1"), QString(), QString()).GetURLAndFree(),
              "v=1&tid=UA-1");

    THitBuilder builder = NewBuilder();
    EXPECT_EQ(builder.GetURLAndFree(), Prefix);
    EXPECT_EQ(builder.GetURLAndFree(), "");
}

TEST(HitBuilder, OperationsAppendTheirParametersInOrder)
{
    struct TCase
    {
        const char* Name;
        std::function<void(THitBuilder&)> Build;
        QString Appended;
    };
    const TCase cases[] = {
        {"hit type", [](THitBuilder& AH) { AH.AppendHitType(QStringLiteral("event")); },
         "&t=event"},
        {"application",
         [](THitBuilder& AH) {
             AH.AppendAppInfo(QStringLiteral("kw_app"), QStringLiteral("Crateline for Shopify"),
                              QStringLiteral("1.0"));
         },
         "&aid=kw_app&an=Crateline+for+Shopify&av=1.0"},
        {"session start", [](THitBuilder& AH) { AH.AppendSessionControl(true); }, "&sc=start"},
        {"session end", [](THitBuilder& AH) { AH.AppendSessionControl(false); }, "&sc=end"},
        {"fatal exception",
         [](THitBuilder& AH) { AH.AppendException(QStringLiteral("Access violation"), true); },
         "&exd=Access+violation&exf=1"},
        {"exception", [](THitBuilder& AH) { AH.AppendException(QStringLiteral("E"), false); },
         "&exd=E&exf=0"},
        {"event without label and value",
         [](THitBuilder& AH) {
             AH.AppendEvent(QStringLiteral("NavMenu"), QStringLiteral("Open"), QString(), -1);
         },
         "&ec=NavMenu&ea=Open"},
        {"event with the value 0",
         [](THitBuilder& AH) {
             AH.AppendEvent(QStringLiteral("NavMenu"), QStringLiteral("Open"), QString(), 0);
         },
         "&ec=NavMenu&ea=Open&ev=0"},
        {"full event",
         [](THitBuilder& AH) {
             AH.AppendEvent(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 42);
         },
         "&ec=c&ea=a&el=l&ev=42"},
        {"event value", [](THitBuilder& AH) { AH.AppendEventValue(QStringLiteral("7")); }, "&ev=7"},
        {"empty event value", [](THitBuilder& AH) { AH.AppendEventValue(QString()); }, ""},
        {"screen view",
         [](THitBuilder& AH) { AH.AppendScreenView(QStringLiteral("TFrameProducts")); },
         "&cd=TFrameProducts"},
        {"screen resolution", [](THitBuilder& AH) { AH.AppendScreenResolution(1920, 1080); },
         "&sr=1920x1080"},
        {"viewport", [](THitBuilder& AH) { AH.AppendViewportSize(1280, -1); }, "&vp=1280x-1"},
        {"chained",
         [](THitBuilder& AH) {
             AH.AppendHitType(QStringLiteral("screenview"))
                 .AppendScreenView(QStringLiteral("S"))
                 .AppendSessionControl(true);
         },
         "&t=screenview&cd=S&sc=start"},
        {"raw text", [](THitBuilder& AH) { AH.Append(QStringLiteral("&x=a b")); }, "&x=a b"},
        {"blank, ampersand and equals sign",
         [](THitBuilder& AH) { AH.Append(QStringLiteral("el"), QStringLiteral("a b&c=d")); },
         "&el=a+b%26c%3Dd"},
        {"UTF-8 and reserved characters",
         [](THitBuilder& AH) {
             AH.Append(QStringLiteral("el"), QStringLiteral(u"Größe/€ *-._~+%"));
         },
         "&el=Gr%C3%B6%C3%9Fe%2F%E2%82%AC+*-._%7E%2B%25"},
    };
    for (const TCase& test : cases) {
        THitBuilder builder = NewBuilder();
        test.Build(builder);
        EXPECT_EQ(builder.GetURLAndFree(), Prefix + test.Appended) << test.Name;
    }
}

TEST(GoogleAnalyticsConfig, CollectionAddressIsHttpsOrLoopback)
{
    const struct
    {
        const char* Url;
        bool Valid;
    } cases[] = {
        {"https://www.google-analytics.com/collect", true},
        {"http://127.0.0.1:8080/collect", true},
        {"http://localhost/collect", true},
        {"http://example.com/collect", false},
        {"https://user:secret@example.com/collect", false},
        {"https://example.com/collect#part", false},
        {"ftp://127.0.0.1/collect", false},
        {"file:///etc/passwd", false},
        {"https:///collect", false},
        {"", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(TGoogleAnalyticsConfig::IsValidCollectURL(QString::fromUtf8(test.Url)),
                  test.Valid)
            << test.Url;

    TGoogleAnalyticsConfig::Reset();
    EXPECT_THROW(TGoogleAnalyticsConfig::SetCollectURL(QStringLiteral("http://example.com/c")),
                 EArgumentException);
    EXPECT_EQ(TGoogleAnalyticsConfig::CollectURL(), TGoogleAnalyticsConfig::DefaultCollectURL);
    TGoogleAnalyticsConfig::SetCollectURL(QStringLiteral("http://127.0.0.1:9/collect"));
    EXPECT_EQ(TGoogleAnalyticsConfig::CollectURL(), "http://127.0.0.1:9/collect");
    TGoogleAnalyticsConfig::Reset();
    EXPECT_EQ(TGoogleAnalyticsConfig::CollectURL(), TGoogleAnalyticsConfig::DefaultCollectURL);
}

TEST(GoogleAnalyticsSender, PostsEachHitOnceInQueueOrder)
{
    TestHttpListener listener;
    auto sender = std::make_unique<TGoogleAnalyticsSender>(listener.url(), 0);
    QStringList hits;
    for (int i = 1; i <= 20; ++i) {
        hits.append(QStringLiteral("v=1&t=event&ev=%1").arg(i));
        sender->AddData(hits.last());
        if (i == 10)
            sender->AddData(QString()); // empty hits are skipped
    }
    ASSERT_TRUE(listener.waitForRequests(20));
    sender.reset();

    const QList<TestHttpListener::Request> requests = listener.requests();
    ASSERT_EQ(requests.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, "/collect");
        EXPECT_EQ(QString::fromUtf8(requests[i].body), hits[i]);
        EXPECT_EQ(requests[i].header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(QString::fromUtf8(requests[i].header("user-agent")), TUserAgentHelper::Default());
    }
}

TEST(GoogleAnalyticsSender, AnythingButStatus200IsTriedFiveTimesThenDropped)
{
    for (const int status : {500, 204, 404, 302}) {
        TestHttpListener listener;
        listener.setStatus(status);
        TGoogleAnalyticsSender sender(listener.url(), 0);
        sender.AddData(QStringLiteral("v=1&n=refused"));
        ASSERT_TRUE(listener.waitForRequests(TGoogleAnalyticsSender::CMaxAttempts)) << status;

        // The next hit goes out once the first is given up.
        listener.setStatus(200);
        sender.AddData(QStringLiteral("v=1&n=next"));
        ASSERT_TRUE(listener.waitForRequests(TGoogleAnalyticsSender::CMaxAttempts + 1)) << status;
        // Nothing more arrives: the next hit was answered 200.
        sender.AddData(QStringLiteral("v=1&n=last"));
        ASSERT_TRUE(listener.waitForRequests(TGoogleAnalyticsSender::CMaxAttempts + 2)) << status;

        QList<QByteArray> bodies;
        for (const TestHttpListener::Request& request : listener.requests())
            bodies.append(request.body);
        QList<QByteArray> expected(TGoogleAnalyticsSender::CMaxAttempts, "v=1&n=refused");
        expected << "v=1&n=next"
                 << "v=1&n=last";
        EXPECT_EQ(bodies, expected) << status;
    }
}

TEST(GoogleAnalyticsSender, StoppingMidRetryEndsWithoutFurtherAttempts)
{
    // A pause far longer than any stop may take.
    const int retryDelay = 120000;
    for (const bool answerHeld : {false, true}) {
        TestHttpListener listener;
        listener.setStatus(500);
        if (answerHeld)
            listener.hold();
        auto sender = std::make_unique<TGoogleAnalyticsSender>(listener.url(), retryDelay);
        sender->AddData(QStringLiteral("v=1&n=failing"));
        sender->AddData(QStringLiteral("v=1&n=queued"));
        ASSERT_TRUE(listener.waitForRequests(1));

        QElapsedTimer stopping;
        stopping.start();
        sender.reset();
        EXPECT_LT(stopping.elapsed(), retryDelay) << "held: " << answerHeld;
        EXPECT_EQ(listener.count(), 1) << "held: " << answerHeld;
    }
}
