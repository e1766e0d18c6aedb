#pragma once

// This product's environment: its names, code and number, and its web site
// and usage-statistics property id as configured (TShopifyConfig, which the
// configuration file can override). registerShellClasses registers it.

#include "Kw.Environment.h"

class TShopifyEnvironment : public TAppEnvironment
{
public:
    // "Crateline for Shopify".
    QString ProductName() const override;
    // TShopifyConfig::SiteUrl(), read at each call.
    QString SiteUrl() const override;
    // "kw_shopify_mac".
    QString ProductCode() const override;
    // 467.
    int ProductNumber() const override;
    // TShopifyConfig::TrackingId(), read at each call.
    QString TrackingId() const override;
};
