/*
 * Gives the store layers shared helpers: a folder layout under the application data folder, a file
 * name taken from an image URL, exception logging under a qualified method name, SQL fragments and
 * string encryption. Each folder getter builds on GetAppDataDir and creates, through ForceDir, the
 * folder it returns.
 */
#include "Shopify.Classes.h"

#include "Qz.Crypt.h"
#include "Qz.Logs.h"
#include "Shopify.Config.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace {

// Whitespace-only text counts as blank, as well as empty text.
bool IsBlank(const QString& AValue)
{
    return TQzStringHelper::Trim(AValue).isEmpty();
}

// The folder with a trailing "/", created with its missing parents.
QString ForceDir(const QString& APath)
{
    QDir().mkpath(APath);
    return APath.endsWith(u'/') ? APath : APath + u'/';
}

// Rejects anything that could name a folder step or leave the folder: ".", "..", either slash,
// NUL, and their percent-encoded forms.
bool IsPlainFileName(const QString& AName)
{
    if (AName == u"." || AName == u"..")
        return false;
    if (AName.contains(u'/') || AName.contains(u'\\') || AName.contains(QChar()))
        return false;
    return !AName.contains(QStringLiteral("%2F"), Qt::CaseInsensitive)
        && !AName.contains(QStringLiteral("%5C"), Qt::CaseInsensitive)
        && !AName.contains(QStringLiteral("%00"));
}

} // namespace

TImageLoadInfo TImageLoadInfo::Create(const void* ASender, const TShopifyID& AId,
                                      const QString& AFileName, const QString& AUrl)
{
    return {ASender, AId, AFileName, AUrl};
}

// The sender is not checked, and an id, file name or URL that is only whitespace makes the info
// empty.
bool TImageLoadInfo::IsEmpty() const
{
    return IsBlank(FId) || IsBlank(FFileName) || IsBlank(FUrl);
}

QString TShopifyPath::GetAppDataDir()
{
    // The AppData folder under AppDir is used only when it already exists and is never created
    // here, unlike the home fallback.
    if (HasLocalAppData())
        return GetLocalAppDataDir();
    return ForceDir(QDir::homePath() + QStringLiteral("/Velmora/Crateline for Shopify/"));
}

bool TShopifyPath::HasLocalAppData()
{
    return QFileInfo(GetLocalAppDataDir()).isDir();
}

QString TShopifyPath::GetLocalAppDataDir()
{
    return AppDir() + QStringLiteral("AppData/");
}

QString TShopifyPath::GetDataDir(bool AInclPathDelim)
{
    const QString dir = ForceDir(GetAppDataDir() + QStringLiteral("Data"));
    // ForceDir's path always ends in "/", so chopped(1) drops just that delimiter.
    return AInclPathDelim ? dir : dir.chopped(1);
}

QString TShopifyPath::GetLogDir()
{
    return ForceDir(GetAppDataDir() + QStringLiteral("Logs"));
}

QString TShopifyPath::GetCacheDir(const QString& AStoreName)
{
    if (AStoreName.isEmpty())
        return ForceDir(GetAppDataDir() + QStringLiteral("Cache"));
    // An invalid store name throws before any folder is created.
    if (!TShopifyCredentials::IsValidStoreName(AStoreName))
        throw EArgumentException(QStringLiteral("Invalid store name \"%1\"").arg(AStoreName));
    return ForceDir(GetAppDataDir() + QStringLiteral("Cache/") + AStoreName);
}

QString TShopifyPath::GetCacheImageDir(const QString& AStoreName)
{
    return ForceDir(GetCacheDir(AStoreName) + QStringLiteral("Images"));
}

QString TShopifyPath::GetCacheThumbDir(const QString& AStoreName)
{
    return ForceDir(GetCacheDir(AStoreName) + QStringLiteral("Thumbs"));
}

QString TUtils::Url2FileName(const QString& AUrl)
{
    const QString url = TQzStringHelper::Trim(AUrl);
    if (url.isEmpty())
        return {};
    const QStringList pieces = QUrl(url).path(QUrl::PrettyDecoded).split(u'/');
    for (auto piece = pieces.crbegin(); piece != pieces.crend(); ++piece) {
        if (!IsBlank(*piece))
            return IsPlainFileName(*piece) ? *piece : QString();
    }
    // Nothing but separators and blanks: no file name.
    return {};
}

void TUtils::ExceptionLog(const std::exception& E, const QString& AMethodName)
{
    ExceptionLogAs(QStringLiteral("TUtils"), E, AMethodName);
}

QString TUtils::ExceptionMethodName(const QString& AClassName, const QString& AMethodName)
{
    // "TUtils" with "Foo" gives "TUtils.Foo", while "TUtils.Foo" stays as it is.
    if (AMethodName.startsWith(AClassName))
        return AMethodName;
    return AClassName + u'.' + AMethodName;
}

void TUtils::ExceptionLogAs(const QString& AClassName, const std::exception& E,
                            const QString& AMethodName)
{
    Log::Exception(E, ExceptionMethodName(AClassName, AMethodName));
}

TShopifySqlBuilderHelper& TShopifySqlBuilderHelper::TableWA(const QString& ATableName,
                                                            const QString& AAlias)
{
    Table(ATableName);
    // Emits the table, AS and the alias, then ends with a space so the next fragment can follow.
    As();
    Append(AAlias);
    return AppendSpace();
}

TShopifySqlBuilderHelper& TShopifySqlBuilderHelper::FromSelect(const QString& ASelect)
{
    return Append(QStringLiteral("FROM (\n") + ASelect + QStringLiteral("\n) "));
}

TShopifySqlBuilderHelper& TShopifySqlBuilderHelper::JoinCondition(const QString& AJoinTableField,
                                                                  const QString& AMainTableField)
{
    AppendSpace();
    // JoinCondition("p", "id", "v", "product_id") yields " (p.id=v.product_id) ", with a space on
    // both sides.
    Append(u'(' + AJoinTableField + u'=' + AMainTableField + u')');
    return AppendSpace();
}

TShopifySqlBuilderHelper& TShopifySqlBuilderHelper::JoinCondition(const QString& AJoinTableAlias,
                                                                  const QString& AJoinTableField,
                                                                  const QString& AMainTableAlias,
                                                                  const QString& AMainTableField)
{
    return JoinCondition(AJoinTableAlias + u'.' + AJoinTableField,
                         AMainTableAlias + u'.' + AMainTableField);
}

QString TShopifyCryptor::EncryptString(const QString& AStr)
{
    // Both directions use the same configured key and IV, so DecryptString reverses EncryptString.
    return TCrypt::Encrypt(AStr, TShopifyConfig::CryptorKey(), TShopifyConfig::CryptorIV());
}

QString TShopifyCryptor::DecryptString(const QString& AStr)
{
    return TCrypt::Decrypt(AStr, TShopifyConfig::CryptorKey(), TShopifyConfig::CryptorIV());
}

std::shared_ptr<TShopifyCryptor> TShopifyCryptor::Default()
{
    // Created once on the first call and shared by every caller after that.
    static const std::shared_ptr<TShopifyCryptor> instance = std::make_shared<TShopifyCryptor>();
    return instance;
}
