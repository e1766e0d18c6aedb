#pragma once

// Values the application is configured with rather than built with: the
// domain that completes a store's admin host, the key and initialisation
// vector of the cipher that guards the access tokens in the settings file,
// and the usage-statistics property id (empty: no statistics are sent).
// Each has a built-in default that existing installations rely on (settings
// files written with the default cipher values must still read); whoever
// loads the application's configuration sets them before the first request
// or settings load. Read and changed from any thread.

#include <QtCore/QString>

class TShopifyConfig
{
public:
    TShopifyConfig() = delete;

    static inline const QString DefaultStoreDomain = QStringLiteral("myshopify.com");
    static inline const QString DefaultCryptorKey = QStringLiteral("Vlm8Crt4");
    static inline const QString DefaultCryptorIV = QStringLiteral("Crateline4Shopfy");

    // What follows the store name and a full stop in the admin host: a host
    // name with an optional port ("myshopify.com", "localhost:8080").
    static QString StoreDomain();
    // Raises EArgumentException for text that is not a host name with an
    // optional port.
    static void SetStoreDomain(const QString& AValue);
    static bool IsValidStoreDomain(const QString& AValue);

    static QString CryptorKey();
    static void SetCryptorKey(const QString& AValue);
    static QString CryptorIV();
    static void SetCryptorIV(const QString& AValue);

    // The analytics property the usage statistics go to.
    static QString TrackingId();
    static void SetTrackingId(const QString& AValue);

    // Every value back to its default.
    static void Reset();
};
