#pragma once

// Values the application is configured with rather than built with: the
// domain that completes a store's admin host, the key and initialisation
// vector of the cipher that guards the access tokens in the settings file,
// the product's addresses (its web site and the update server's action
// address) and usage-statistics property id, and the time and size limits of
// the store's API requests, of image uploads and of image downloads. Each
// has a built-in default that existing installations rely on (settings files
// written with the default cipher values must still read); whoever loads the
// application's configuration sets them before the first request or
// settings load. Read and changed from any thread.
//
// The addresses are https, or plain http for a loopback host only (the local
// stand-ins of the tests), so that neither release notes nor a download link
// can be changed on their way.

#include <QtCore/QString>

class TShopifyConfig
{
public:
    TShopifyConfig() = delete;

    static inline const QString DefaultStoreDomain = QStringLiteral("myshopify.com");
    static inline const QString DefaultCryptorKey = QStringLiteral("Vlm8Crt4");
    static inline const QString DefaultCryptorIV = QStringLiteral("Crateline4Shopfy");
    static inline const QString DefaultSiteUrl = QStringLiteral("https://www.velmora.com");
    // Empty: the application asks no update server until one is configured.
    static inline const QString DefaultUpdateUrl;
    // Empty: no usage statistics are sent until a property id is configured.
    static inline const QString DefaultTrackingId;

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

    // The product's web site: scheme and host (with an optional port), no
    // path and no trailing "/" ("https://www.velmora.com").
    static QString SiteUrl();
    // Raises EArgumentException for text that is not such an address.
    static void SetSiteUrl(const QString& AValue);
    static bool IsValidSiteUrl(const QString& AValue);

    // The update server's action address, whose query ends with
    // "product_code=" so that the product code can follow; empty when there
    // is no update server.
    static QString UpdateUrl();
    // Raises EArgumentException for text that is neither such an address nor empty.
    static void SetUpdateUrl(const QString& AValue);
    static bool IsValidUpdateUrl(const QString& AValue);

    // The usage-statistics property id: a prefix of capital letters, a
    // hyphen, 8 digits, a hyphen and 2 digits ("UA-12345678-01"), or empty.
    static QString TrackingId();
    // Raises EArgumentException for text of another form.
    static void SetTrackingId(const QString& AValue);
    static bool IsValidTrackingId(const QString& AValue);
    static constexpr int DefaultRequestTimeoutMs = 60000;
    static constexpr int DefaultConnectionTestTimeoutMs = 15000;

    // How long one API request may take as a whole, answer included, before
    // it fails as timed out: every post to the store but the connection test,
    // and every upload of an image to the target the store gave for it.
    static int RequestTimeoutMs();
    // The same for the connection test, which the user waits for.
    static int ConnectionTestTimeoutMs();
    // Raise EArgumentException for a limit that is not positive.
    static void SetRequestTimeoutMs(int AValue);
    static void SetConnectionTestTimeoutMs(int AValue);

    static constexpr qint64 DefaultMaxAnswerSize = 64 * 1024 * 1024;
    static constexpr qint64 DefaultMaxImageSize = 50 * 1024 * 1024;

    // The most bytes one answer of the store's API, or of an image upload's
    // target, may hold; a larger one fails the request ("The store's answer
    // is larger than 64 MB").
    static qint64 MaxAnswerSize();
    // The same for one downloaded image.
    static qint64 MaxImageSize();
    // Raise EArgumentException for a size that is not positive.
    static void SetMaxAnswerSize(qint64 AValue);
    static void SetMaxImageSize(qint64 AValue);

    // Every value back to its default.
    static void Reset();
};
