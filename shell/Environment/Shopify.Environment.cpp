/*
 * Answers the environment's queries for this product: names, code and number are fixed in code,
 * while the site address and tracking id are read from TShopifyConfig on each call.
 */
#include "Shopify.Environment.h"

#include "Shopify.Config.h"

QString TShopifyEnvironment::ProductName() const
{
    return QStringLiteral("Crateline for Shopify");
}

QString TShopifyEnvironment::SiteUrl() const
{
    return TShopifyConfig::SiteUrl();
}

QString TShopifyEnvironment::ProductCode() const
{
    return QStringLiteral("kw_shopify_mac");
}

int TShopifyEnvironment::ProductNumber() const
{
    return 467;
}

QString TShopifyEnvironment::TrackingId() const
{
    return TShopifyConfig::TrackingId();
}
