/*
 * Tests the application's statistics tracker against a local HTTP listener that SetUp installs as
 * the collect URL, together with a fixed tracking id and the platform's system information
 * registered as a service. Each test drives the global tracker or one made directly and reads back
 * the bodies the listener received. TearDown finalizes and unregisters the global tracker, removes
 * the service and resets both configs, so that no tracker or setting carries into the next test.
 */
#include "Qz.Services.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.SystemInfo.h"
#include "Shopify.Config.h"
#include "Shopify.GoogleAnalytics.h"
#include "TestHttpListener.h"
#include "TestProbeTracker.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

class StatisticsTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TGoogleAnalyticsConfig::SetCollectURL(FListener.url());
        TShopifyConfig::SetTrackingId(QStringLiteral("UA-12345678-01"));
        FSystemInfo = TQzSystemInfo::CreatePlatformSystemInfo();
        TQzServices::Add(IQzSystemInfo::IID(), FSystemInfo);
        // Registration comes last, once the collect URL, tracking id and system information
        // service are in place.
        registerStatisticsTracker();
    }

    void TearDown() override
    {
        // Finalizing first and then registering nullptr leaves no global tracker behind for the
        // next test.
        FinalizeGoogleAnalyticTracker();
        RegisterGoogleAnalyticTracker(nullptr);
        TQzServices::Remove(IQzSystemInfo::IID());
        TShopifyConfig::Reset();
        TGoogleAnalyticsConfig::Reset();
    }

    // The body of the next hit the global tracker sends for a screen view.
    QString ScreenViewBody()
    {
        // The count is read before sending, so the body returned is this call's hit; for example,
        // with 3 requests already received, it waits for a 4th and returns the body at index 3.
        const int before = FListener.count();
        GoogleAnalyticTracker().SendScreen(QStringLiteral("TFrameProducts"));
        EXPECT_TRUE(FListener.waitForRequests(before + 1));
        return QString::fromUtf8(FListener.requests().value(before).body);
    }

    TestHttpListener FListener;
    std::shared_ptr<IQzSystemInfo> FSystemInfo;
};

} // namespace

TEST(ShopifyGoogleAnalyticTracker, ClientIdIsTheSaltedDigestOfTheSerial)
{
    // The expected ids are fixed values; the empty serial still maps to an id, and the non-ASCII
    // serial pins how the serial's characters are encoded before hashing.
    const struct
    {
        QString Serial;
        const char* ClientID;
    } cases[] = {
        {QStringLiteral("C02XL0GUJGH5"), "19cc7b3aab6dd7e18d9a329c58a4bff5"},
        {QString(), "aa3b85b5eed6d0fb57657c72733be31f"},
        {QStringLiteral(u"Gerät-7"), "a7cbd74bd897dfcb28c47486e968a931"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(TShopifyGoogleAnalyticTracker::ClientIDOf(test.Serial), test.ClientID)
            << test.Serial.toStdString();
}

TEST_F(StatisticsTrackerTest, HitsCarryTheProductAndAStableAnonymousClientId)
{
    // Anchored, so the whole body must match; the backreferences require uid and ds to equal cid,
    // ul is optional, and the version is escaped so that its dots match only dots.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("v=1&tid=UA-12345678-01&cid=([0-9a-f]{32})&uid=\\1&ds=\\1(&ul=[^&]+)?"
                       "&t=screenview&aid=kw_shopify_mac&an=Crateline\\+for\\+Shopify&av=%1"
                       "&cd=TFrameProducts")
            .arg(QRegularExpression::escape(TVersion::OfApp().ToString()))));

    const QString first = ScreenViewBody();
    const QRegularExpressionMatch match = pattern.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    const QString clientId = match.captured(1);
    // The registered tracker must be the Shopify subclass, not the base tracker.
    EXPECT_EQ(typeid(GoogleAnalyticTracker()), typeid(TShopifyGoogleAnalyticTracker));

    // The machine's own id never leaves it.
    const QString serial = FSystemInfo->DeviceSerialNumber();
    // The leak check below needs a real serial.
    ASSERT_FALSE(serial.isEmpty());
    EXPECT_FALSE(first.contains(serial, Qt::CaseInsensitive));
    EXPECT_EQ(clientId, TShopifyGoogleAnalyticTracker::ClientIDOf(serial));

    // A new tracker on the same machine has the same client id.
    FinalizeGoogleAnalyticTracker();
    const QString second = ScreenViewBody();
    EXPECT_TRUE(pattern.match(second).hasMatch()) << second.toStdString();
    EXPECT_EQ(pattern.match(second).captured(1), clientId);
}

TEST_F(StatisticsTrackerTest, WithoutSystemInformationHitsGoOutWithoutClientId)
{
    // The service is removed after SetUp registered it, yet the hit still starts with version and
    // tracking id.
    TQzServices::Remove(IQzSystemInfo::IID());
    const QString body = ScreenViewBody();
    EXPECT_TRUE(body.startsWith(u"v=1&tid=UA-12345678-01&")) << body.toStdString();
    EXPECT_FALSE(body.contains(u"cid=")) << body.toStdString();
    EXPECT_FALSE(body.contains(u"uid=")) << body.toStdString();
    EXPECT_FALSE(body.contains(u"ds=")) << body.toStdString();
}

TEST_F(StatisticsTrackerTest, WithoutPropertyIdNothingIsSent)
{
    // With an empty tracking id every kind of send is tried, and then the marker is posted behind
    // them; exactly one received body, the marker's, shows the five hits before it were dropped.
    TShopifyConfig::SetTrackingId(QString());
    const std::unique_ptr<TGoogleAnalyticTracker> tracker
        = TGoogleAnalyticTracker::Create<TProbeTracker>();
    tracker->SendEvent(QStringLiteral("StartApp"), QStringLiteral("Crateline for Shopify"));
    tracker->SendEvent(QStringLiteral("AppState"), QStringLiteral("Running"));
    tracker->SendScreenInfo();
    tracker->SendScreen(QStringLiteral("TFrameProducts"));
    tracker->SendCountEvent(QStringLiteral("Connections"), 2);
    static_cast<TProbeTracker&>(*tracker).PostMarker();

    ASSERT_TRUE(FListener.waitForRequests(1));
    const QList<TestHttpListener::Request> requests = FListener.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].body, "v=1&marker");
}
