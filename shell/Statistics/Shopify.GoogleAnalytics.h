#pragma once

// The application's usage-statistics tracker: the library's tracker with this
// product's property id (a setting, TShopifyConfig::TrackingId; nothing is
// sent while it is empty), product code and name, and an anonymous client id
// derived from the machine.
//
// The client id is the MD5 digest, as 32 lower-case hexadecimal digits, of
// the machine's serial number (on Linux the machine id) followed by the digest
// of a fixed text of the product: the same on every start on one machine,
// revealing neither the machine's id nor the user. It needs the
// system-information service (IQzSystemInfo) in the library's registry;
// without it the client id stays empty and hits go out without one.
//
// registerStatisticsTracker makes this class the one the global tracker
// (GoogleAnalyticTracker) is created from; the composition root calls it at
// start-up, after registering the system-information service.

#include "Qz.FMX.Analytics.Google.h"

#include <QtCore/QString>

class TShopifyGoogleAnalyticTracker : public TGoogleAnalyticTracker
{
public:
    static inline const QString ProductCode = QStringLiteral("kw_shopify_mac");
    static inline const QString ProductName = QStringLiteral("Crateline for Shopify");

    // Create through TGoogleAnalyticTracker::Create<TShopifyGoogleAnalyticTracker>().
    TShopifyGoogleAnalyticTracker() = default;

    // MD5 of ASerial's UTF-8 bytes followed by the fixed text's digest, in
    // lower-case hexadecimal.
    static QString ClientIDOf(const QString& ASerial);

protected:
    // The library's values, then the property id, the product code and name,
    // and the client id.
    void Init() override;
};

void registerStatisticsTracker();
