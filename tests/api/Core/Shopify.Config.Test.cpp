/*
 * Checks the rules TShopifyConfig applies to the site address, the update address and the tracking
 * id. Table-driven cases feed each value to the static validators and compare the verdict with the
 * expected one. The setters are exercised too: a refused value throws EArgumentException and
 * leaves the stored value unchanged, an accepted one reads back, and Reset restores the defaults.
 * The configuration is static state shared by every test, so the fixture resets it after each test
 * and one test's setter calls cannot reach the next.
 */
#include "QtPrinters.h"
#include "Qz.System.h"
#include "Shopify.Config.h"

#include <gtest/gtest.h>

namespace {

class ConfigTest : public ::testing::Test
{
protected:
    // TShopifyConfig holds process-wide values; without this Reset, an accepted SetUpdateUrl in
    // one test would change the starting values seen by later tests.
    void TearDown() override { TShopifyConfig::Reset(); }
};

} // namespace

TEST_F(ConfigTest, ProductAddressesAreHttpsOrLoopbackAndKeepTheirShape)
{
    const struct
    {
        QString Value;
        bool Site;
        bool Update;
    } cases[] = {
        {"https://www.velmora.com", true, false},
        {"https://www.velmora.com:8443", true, false},
        {"http://127.0.0.1:8089", true, false},
        {"http://crateline.localhost:8089", true, false},
        // Plain http elsewhere could have its release notes and links changed on the way.
        {"http://www.velmora.com", false, false},
        {"https://www.velmora.com/", false, false},
        {"https://user@www.velmora.com", false, false},
        {"ftp://www.velmora.com", false, false},
        {"www.velmora.com", false, false},
        // No update server: the update check asks nobody.
        {"", false, true},
        {"https://www.velmora.com/kw_update.php?product_code=", false, true},
        {"http://127.0.0.1:8090/update?a=1&product_code=", false, true},
        {"http://www.velmora.com/kw_update.php?product_code=", false, false},
        {"https://www.velmora.com/kw_update.php?product_code=x", false, false},
        {"https://www.velmora.com/kw_update.php#product_code=", false, false},
    };
    // SCOPED_TRACE adds the value to any failure in the loop, since the expectations alone don't
    // show which row failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(TShopifyConfig::IsValidSiteUrl(c.Value), c.Site);
        EXPECT_EQ(TShopifyConfig::IsValidUpdateUrl(c.Value), c.Update);
    }
    // The built-in defaults pass the same checks the setters apply.
    EXPECT_TRUE(TShopifyConfig::IsValidSiteUrl(TShopifyConfig::DefaultSiteUrl));
    EXPECT_TRUE(TShopifyConfig::IsValidUpdateUrl(TShopifyConfig::DefaultUpdateUrl));

    // A refused site address throws, and the next check shows the stored value stays at its
    // default.
    EXPECT_THROW(TShopifyConfig::SetSiteUrl(QStringLiteral("http://www.velmora.com")),
                 EArgumentException);
    EXPECT_EQ(TShopifyConfig::SiteUrl(), TShopifyConfig::DefaultSiteUrl);
    TShopifyConfig::SetUpdateUrl(QStringLiteral("http://127.0.0.1:8090/u?product_code="));
    EXPECT_EQ(TShopifyConfig::UpdateUrl(), "http://127.0.0.1:8090/u?product_code=");
    // Reset inside the test shows it restores the update address as well as the site address.
    TShopifyConfig::Reset();
    EXPECT_EQ(TShopifyConfig::UpdateUrl(), TShopifyConfig::DefaultUpdateUrl);
}

TEST_F(ConfigTest, TrackingIdIsEmptyOrOfThePropertyIdForm)
{
    // Valid ids are empty, or "UA-", eight digits, a dash and two digits; seven digits, a
    // one-digit suffix, a lowercase prefix or trailing query text all fail.
    const struct
    {
        QString Value;
        bool Valid;
    } cases[] = {
        {"", true},
        {"UA-12345678-01", true},
        {"UA-1234567-01", false},
        {"UA-12345678-1", false},
        {"ua-12345678-01", false},
        {"UA-12345678-01&t=event", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(TShopifyConfig::IsValidTrackingId(c.Value), c.Valid);
    }
    // With nothing set the tracking id is empty, which the table shows passes the validator.
    EXPECT_EQ(TShopifyConfig::TrackingId(), "");
    EXPECT_THROW(TShopifyConfig::SetTrackingId(QStringLiteral("UA-1")), EArgumentException);
}
