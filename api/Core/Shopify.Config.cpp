/*
 * Keeps the configured values in one shared TValues record guarded by GLock, so any thread may
 * read or change them. Each getter copies its field while holding the lock. Each checked setter
 * validates first, outside the lock, and throws EArgumentException before anything is stored, so a
 * rejected value leaves the old one in place. Get and Set take a pointer to a TValues field, so
 * the address and id accessors share one locking path. Reset puts back every default at once.
 */
#include "Shopify.Config.h"

#include "Qz.Net.Curl.h"
#include "Qz.System.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <mutex>

namespace {

// The current values, starting at the header's defaults; Reset overwrites the whole record with a
// fresh one.
struct TValues
{
    QString StoreDomain = TShopifyConfig::DefaultStoreDomain;
    QString CryptorKey = TShopifyConfig::DefaultCryptorKey;
    QString CryptorIV = TShopifyConfig::DefaultCryptorIV;
    QString SiteUrl = TShopifyConfig::DefaultSiteUrl;
    QString UpdateUrl = TShopifyConfig::DefaultUpdateUrl;
    QString TrackingId = TShopifyConfig::DefaultTrackingId;
    int RequestTimeoutMs = TShopifyConfig::DefaultRequestTimeoutMs;
    int ConnectionTestTimeoutMs = TShopifyConfig::DefaultConnectionTestTimeoutMs;
    qint64 MaxAnswerSize = TShopifyConfig::DefaultMaxAnswerSize;
    qint64 MaxImageSize = TShopifyConfig::DefaultMaxImageSize;
};

// Only zero and negative sizes are rejected; there is no upper bound.
void CheckSizeLimit(qint64 AValue)
{
    if (AValue <= 0)
        throw EArgumentException(QStringLiteral("Invalid size limit %1 bytes").arg(AValue));
}

// Only zero and negative times are rejected; any positive number of milliseconds is kept.
void CheckTimeLimit(int AValue)
{
    if (AValue <= 0)
        throw EArgumentException(QStringLiteral("Invalid time limit %1 ms").arg(AValue));
}

// Held only for the copy or the assignment, never during validation or while an exception is
// built.
std::mutex GLock;

// A function-local static, created on the first call; every access goes through here under GLock.
TValues& Values()
{
    static TValues values;
    return values;
}

// An absolute http or https address with a host and nothing a caller could
// not have meant (user part, fragment); plain http only for a loopback host.
bool IsProductUrl(const QUrl& AUrl)
{
    if (!AUrl.isValid() || AUrl.host().isEmpty() || !AUrl.userInfo().isEmpty()
        || AUrl.hasFragment())
        return false;
    if (AUrl.scheme() == u"https")
        return true;
    // Any scheme other than https or http gives false; http passes only when IsLoopbackHost
    // accepts the host.
    return AUrl.scheme() == u"http" && THTTPClient::IsLoopbackHost(AUrl.host());
}

// The copy is made while the lock is held and returned after it is released.
QString Get(QString TValues::*AField)
{
    std::lock_guard lock(GLock);
    return Values().*AField;
}

// The caller works out AValid before the call, so validation runs without the lock; the message
// quotes the rejected text.
void Set(QString TValues::*AField, bool AValid, const QString& AWhat, const QString& AValue)
{
    if (!AValid)
        throw EArgumentException(QStringLiteral("Invalid %1 \"%2\"").arg(AWhat, AValue));
    std::lock_guard lock(GLock);
    Values().*AField = AValue;
}

} // namespace

QString TShopifyConfig::StoreDomain()
{
    std::lock_guard lock(GLock);
    return Values().StoreDomain;
}

void TShopifyConfig::SetStoreDomain(const QString& AValue)
{
    if (!IsValidStoreDomain(AValue))
        throw EArgumentException(QStringLiteral("Invalid store domain \"%1\"").arg(AValue));
    std::lock_guard lock(GLock);
    Values().StoreDomain = AValue;
}

bool TShopifyConfig::IsValidStoreDomain(const QString& AValue)
{
    // Labels of letters, digits and hyphens joined by full stops, then an
    // optional port: nothing that could change the URL's path or user part.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?")));
    return pattern.match(AValue).hasMatch();
}

QString TShopifyConfig::CryptorKey()
{
    std::lock_guard lock(GLock);
    return Values().CryptorKey;
}

// Neither the key nor the vector is checked: any string, the empty one included, is stored as it
// is.
void TShopifyConfig::SetCryptorKey(const QString& AValue)
{
    std::lock_guard lock(GLock);
    Values().CryptorKey = AValue;
}

QString TShopifyConfig::CryptorIV()
{
    std::lock_guard lock(GLock);
    return Values().CryptorIV;
}

void TShopifyConfig::SetCryptorIV(const QString& AValue)
{
    std::lock_guard lock(GLock);
    Values().CryptorIV = AValue;
}

QString TShopifyConfig::SiteUrl()
{
    return Get(&TValues::SiteUrl);
}

void TShopifyConfig::SetSiteUrl(const QString& AValue)
{
    Set(&TValues::SiteUrl, IsValidSiteUrl(AValue), QStringLiteral("site address"), AValue);
}

bool TShopifyConfig::IsValidSiteUrl(const QString& AValue)
{
    const QUrl url(AValue, QUrl::StrictMode);
    return IsProductUrl(url) && url.path().isEmpty() && !url.hasQuery();
}

QString TShopifyConfig::UpdateUrl()
{
    return Get(&TValues::UpdateUrl);
}

void TShopifyConfig::SetUpdateUrl(const QString& AValue)
{
    Set(&TValues::UpdateUrl, IsValidUpdateUrl(AValue), QStringLiteral("update address"), AValue);
}

bool TShopifyConfig::IsValidUpdateUrl(const QString& AValue)
{
    // Empty is valid and means that there is no update server.
    if (AValue.isEmpty())
        return true;
    const QUrl url(AValue, QUrl::StrictMode);
    // The check on the raw text keeps "product_code=" at the very end; the check on the query
    // makes sure it sits in the query and not in the path.
    return IsProductUrl(url) && AValue.endsWith(QStringLiteral("product_code="))
        && url.query().endsWith(QStringLiteral("product_code="));
}

QString TShopifyConfig::TrackingId()
{
    return Get(&TValues::TrackingId);
}

void TShopifyConfig::SetTrackingId(const QString& AValue)
{
    Set(&TValues::TrackingId, IsValidTrackingId(AValue), QStringLiteral("property id"), AValue);
}

bool TShopifyConfig::IsValidTrackingId(const QString& AValue)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]+-[0-9]{8}-[0-9]{2}")));
    // Empty passes. "UA-12345678-01" matches, but a lowercase prefix or 7 digits fails.
    return AValue.isEmpty() || pattern.match(AValue).hasMatch();
}

int TShopifyConfig::RequestTimeoutMs()
{
    std::lock_guard lock(GLock);
    return Values().RequestTimeoutMs;
}

int TShopifyConfig::ConnectionTestTimeoutMs()
{
    std::lock_guard lock(GLock);
    return Values().ConnectionTestTimeoutMs;
}

void TShopifyConfig::SetRequestTimeoutMs(int AValue)
{
    CheckTimeLimit(AValue);
    std::lock_guard lock(GLock);
    Values().RequestTimeoutMs = AValue;
}

void TShopifyConfig::SetConnectionTestTimeoutMs(int AValue)
{
    CheckTimeLimit(AValue);
    std::lock_guard lock(GLock);
    Values().ConnectionTestTimeoutMs = AValue;
}

qint64 TShopifyConfig::MaxAnswerSize()
{
    std::lock_guard lock(GLock);
    return Values().MaxAnswerSize;
}

qint64 TShopifyConfig::MaxImageSize()
{
    std::lock_guard lock(GLock);
    return Values().MaxImageSize;
}

void TShopifyConfig::SetMaxAnswerSize(qint64 AValue)
{
    CheckSizeLimit(AValue);
    std::lock_guard lock(GLock);
    Values().MaxAnswerSize = AValue;
}

void TShopifyConfig::SetMaxImageSize(qint64 AValue)
{
    CheckSizeLimit(AValue);
    std::lock_guard lock(GLock);
    Values().MaxImageSize = AValue;
}

// This restores the cipher key and vector too, not only the addresses and limits.
void TShopifyConfig::Reset()
{
    std::lock_guard lock(GLock);
    Values() = TValues();
}
