/*
 * Sets up the application's analytics tracker. Init fills in the tracking id and the product's
 * code and name. When the system-info service is available, it also sets a client id derived from
 * the device's serial number. registerStatisticsTracker registers the class.
 */
#include "Shopify.GoogleAnalytics.h"

#include "Qz.Services.h"
#include "Qz.SysUtils.h"
#include "Qz.SystemInfo.h"
#include "Shopify.Config.h"

#include <QtCore/QCryptographicHash>

namespace {

// Salts the machine's id, so that the client id cannot be matched with the
// same id hashed elsewhere. Exactly 14 characters.
const QString ClientIDSalt = QStringLiteral("Crateline-Stat");

QString Md5Hex(const QByteArray& AData)
{
    return QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Md5).toHex());
}

} // namespace

QString TShopifyGoogleAnalyticTracker::ClientIDOf(const QString& ASerial)
{
    // The id is the MD5 hex of the serial's UTF-8 bytes followed by the MD5 hex of the trimmed,
    // lower-cased salt. The same serial always gives the same 32-character id.
    const QString salt = TQzStringHelper::LowerCase(TQzStringHelper::Trim(ClientIDSalt));
    const QString saltDigest = Md5Hex(salt.toUtf8());
    return Md5Hex(ASerial.toUtf8() + saltDigest.toLatin1());
}

void TShopifyGoogleAnalyticTracker::Init()
{
    TGoogleAnalyticTracker::Init();
    FTrackID = TShopifyConfig::TrackingId();
    FAppID = ProductCode;
    FAppName = ProductName;
    std::shared_ptr<IQzSystemInfo> systemInfo;
    if (TQzServices::Supports(IQzSystemInfo::IID(), systemInfo))
        FClientID = ClientIDOf(systemInfo->DeviceSerialNumber());
}

void registerStatisticsTracker()
{
    RegisterGoogleAnalyticTracker<TShopifyGoogleAnalyticTracker>();
}
