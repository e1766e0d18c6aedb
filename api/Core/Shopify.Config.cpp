#include "Shopify.Config.h"

#include "Qz.System.h"

#include <QtCore/QRegularExpression>

#include <mutex>

namespace {

struct TValues
{
    QString StoreDomain = TShopifyConfig::DefaultStoreDomain;
    QString CryptorKey = TShopifyConfig::DefaultCryptorKey;
    QString CryptorIV = TShopifyConfig::DefaultCryptorIV;
    int RequestTimeoutMs = TShopifyConfig::DefaultRequestTimeoutMs;
    int ConnectionTestTimeoutMs = TShopifyConfig::DefaultConnectionTestTimeoutMs;
};

void CheckTimeLimit(int AValue)
{
    if (AValue <= 0)
        throw EArgumentException(QStringLiteral("Invalid time limit %1 ms").arg(AValue));
}

std::mutex GLock;

TValues& Values()
{
    static TValues values;
    return values;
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

void TShopifyConfig::Reset()
{
    std::lock_guard lock(GLock);
    Values() = TValues();
}
