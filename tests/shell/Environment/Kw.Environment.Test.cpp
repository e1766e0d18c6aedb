/*
 * Checks the URLs that TUrlManager builds for actions once TShopifyEnvironment is registered.
 * get_update and check_new_version go to the configured update address, with the action appended.
 * Other actions go through the site's redirector script, with an optional tag. With no update
 * address, those two actions give an empty string, while site actions use a built-in site address.
 * Each test starts and ends with TShopifyConfig::Reset, so settings set in one test do not reach
 * the next.
 */
#include "Kw.Environment.h"
#include "QtPrinters.h"
#include "Shopify.Config.h"
#include "Shopify.Environment.h"

#include <gtest/gtest.h>

namespace {

class UrlManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TShopifyConfig::Reset();
        RegisterAppEnvironment<TShopifyEnvironment>();
    }
    void TearDown() override { TShopifyConfig::Reset(); }
};

} // namespace

TEST_F(UrlManagerTest, ActionUrlsGoToTheUpdateServerOrThroughTheSiteRedirector)
{
    TShopifyConfig::SetSiteUrl(QStringLiteral("http://localhost:8089"));
    TShopifyConfig::SetUpdateUrl(QStringLiteral("http://127.0.0.1:8090/update?product_code="));
    const struct
    {
        QString Action;
        QString Tag; // empty: GetBuildUrl
        QString Expected;
    } cases[] = {
        {"get_update", "",
         "http://127.0.0.1:8090/update?product_code=kw_shopify_mac&action=get_update"},
        {"check_new_version", "",
         "http://127.0.0.1:8090/update?product_code=kw_shopify_mac&action=check_new_version"},
        // The comparison is exact: another spelling is a site action.
        {"Get_Update", "",
         "http://localhost:8089/kw_redirector.php?product_code=kw_shopify_mac&action=Get_Update"},
        {"product_page", "",
         "http://localhost:8089/kw_redirector.php?product_code=kw_shopify_mac&action=product_page"},
        {"product_page", "menu",
         "http://localhost:8089/kw_redirector.php?product_code=kw_shopify_mac&action=product_page"
         "&tag=menu"},
    };
    // An empty Tag selects GetBuildUrl. Otherwise GetBuildUrlWithTag is called, and the expected
    // URL ends in "&tag=" followed by the tag.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Action + u'/' + c.Tag).toStdString());
        EXPECT_EQ(c.Tag.isEmpty() ? TUrlManager::GetBuildUrl(c.Action)
                                  : TUrlManager::GetBuildUrlWithTag(c.Action, c.Tag),
                  c.Expected);
    }
}

TEST_F(UrlManagerTest, UpdateActionsHaveNoAddressWithoutAnUpdateServer)
{
    // Reset leaves the update URL empty until SetUpdateUrl is called.
    ASSERT_TRUE(TShopifyConfig::UpdateUrl().isEmpty());
    EXPECT_EQ(TUrlManager::GetBuildUrl(QStringLiteral("check_new_version")), QString());
    EXPECT_EQ(TUrlManager::GetBuildUrlWithTag(QStringLiteral("get_update"), QStringLiteral("menu")),
              QString());
    // A site action still resolves without an update server, to the built-in site address.
    EXPECT_EQ(TUrlManager::GetBuildUrl(QStringLiteral("product_page")),
              "https://www.velmora.com/kw_redirector.php?product_code=kw_shopify_mac"
              "&action=product_page");
}
