#pragma once

// Values the application is configured with rather than built with: the
// domain that completes a store's admin host, the key and initialisation
// vector of the cipher that guards the access tokens in the settings file,
// and the time limits of the store's API requests.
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

    static constexpr int DefaultRequestTimeoutMs = 60000;
    static constexpr int DefaultConnectionTestTimeoutMs = 15000;

    // How long one API request may take as a whole, answer included, before
    // it fails as timed out: every post to the store but the connection test.
    static int RequestTimeoutMs();
    // The same for the connection test, which the user waits for.
    static int ConnectionTestTimeoutMs();
    // Raise EArgumentException for a limit that is not positive.
    static void SetRequestTimeoutMs(int AValue);
    static void SetConnectionTestTimeoutMs(int AValue);

    // Every value back to its default.
    static void Reset();
};
