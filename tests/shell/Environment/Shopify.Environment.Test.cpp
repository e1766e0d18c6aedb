/*
 * Checks that the registered application environment is one shared instance with fixed product
 * values, and that its site address and tracking id come from TShopifyConfig: the defaults first,
 * then whatever is set later.
 */
#include "Kw.Environment.h"
#include "QtPrinters.h"
#include "Shopify.Config.h"
#include "Shopify.Environment.h"

#include <gtest/gtest.h>

namespace {

class EnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resetting before the registration makes every test start from the default site address
        // and an empty tracking id.
        TShopifyConfig::Reset();
        RegisterAppEnvironment<TShopifyEnvironment>();
    }
    // Resetting again keeps the values set during a test from reaching the next one.
    void TearDown() override { TShopifyConfig::Reset(); }
};

} // namespace

TEST_F(EnvironmentTest, ProductValuesAndConfiguredAddresses)
{
    const TAppEnvironment& environment = AppEnvironment();
    EXPECT_EQ(&environment, &AppEnvironment());
    EXPECT_EQ(environment.ProductName(), "Crateline for Shopify");
    EXPECT_EQ(environment.ProductCode(), "kw_shopify_mac");
    EXPECT_EQ(environment.ProductNumber(), 467);
    EXPECT_EQ(environment.CompanyName(), "Velmora");
    EXPECT_EQ(environment.SiteUrl(), TShopifyConfig::DefaultSiteUrl);
    EXPECT_EQ(environment.TrackingId(), "");

    // The environment was fetched before these calls, yet the test expects it to report the new
    // values, so it must read the config on each call.
    TShopifyConfig::SetSiteUrl(QStringLiteral("http://127.0.0.1:8089"));
    TShopifyConfig::SetTrackingId(QStringLiteral("UA-12345678-01"));
    EXPECT_EQ(environment.SiteUrl(), "http://127.0.0.1:8089");
    EXPECT_EQ(environment.TrackingId(), "UA-12345678-01");
}
