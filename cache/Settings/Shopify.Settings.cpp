/*
 * Connects TAppSettings, the user's list of store connections and the active one, to a JSON
 * settings file through TFileAppSettingsStorage. Loading clears the settings, then reads, decodes
 * and parses the file. A file whose content is unusable is renamed aside. A file that cannot be
 * read is left in place, and its error in FReadError blocks every later save until a load
 * succeeds. Instance builds one shared TAppSettings under GInstanceLock, using the folder set by
 * ResetInstance. It applies config.json through TAppConfigFile, which overrides TShopifyConfig and
 * TGoogleAnalyticsConfig values, and then loads the settings file.
 */
#include "Shopify.Settings.h"

#include "Qz.Analytics.Google.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Qz.SysUtils.h"
#include "Shopify.Config.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStringConverter>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <functional>
#include <mutex>

namespace {

// Instance joins both names to the same folder, so config.json always sits beside settings.dat.
const QString SettingsFileName = QStringLiteral("settings.dat");
const QString ConfigFileName = QStringLiteral("config.json");
// DoLoadSettings reads, and DoSaveSettings writes, the root object under exactly these two keys.
const QString KeyActiveConfig = QStringLiteral("ActiveConfig");
const QString KeyConfigList = QStringLiteral("ConfigList");

// The settings file keeps the fields' names as declared ("ConfigName") and
// writes empty texts, so that every connection has all five keys.
const TJsonMarshalOptions FileOptions {TJsonNameCase::AsDeclared, true};

// Derived from Exception, so the catch blocks in DoLoadSettings and TAppConfigFile::Load take it
// together with other Exception errors.
QZ_DECLARE_EXCEPTION(ESettingsFileError, Exception);

// The text of a file decoded by its byte-order mark; UTF-8 without one.
QString DecodeText(const QByteArray& ABytes)
{
    // encodingForData looks only at a byte-order mark and gives no value when there is none, which
    // selects UTF-8.
    const std::optional<QStringConverter::Encoding> encoding
        = QStringConverter::encodingForData(ABytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(ABytes);
    // Without this check, invalid sequences would silently turn into replacement characters;
    // raising makes the whole file count as unusable.
    if (decoder.hasError())
        throw ESettingsFileError(QStringLiteral("the text is not validly encoded"));
    return text;
}

// Far beyond any real settings or configuration file.
constexpr qint64 CMaxFileSize = 1024 * 1024;

// Why a settings or configuration file is not read: it is no regular file
// (a FIFO would block start-up for good, a link to a device never end), or
// it is larger than any such file. Empty when it may be read.
QString NotReadableReason(const QString& AFileName)
{
    // QFileInfo follows a symbolic link, so a link to a regular file passes this check, and a link
    // to a device fails it.
    const QFileInfo info(AFileName);
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    if (info.size() > CMaxFileSize)
        return QStringLiteral("it is larger than %1 KB").arg(CMaxFileSize / 1024);
    return QString();
}

// The file's content; an error text in AError when it cannot be read or is
// not what NotReadableReason lets through (checked again, as the file may
// have changed in between).
QByteArray ReadSmallFile(const QString& AFileName, QString& AError)
{
    AError = NotReadableReason(AFileName);
    if (!AError.isEmpty())
        return QByteArray();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = file.errorString();
        return QByteArray();
    }
    // At most one byte past the limit is read. This is enough to notice a file that grew after the
    // size check, without reading an unbounded amount: 1048577 bytes read means it is too large.
    const QByteArray bytes = file.read(CMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        AError = file.errorString();
    else if (bytes.size() > CMaxFileSize)
        AError = QStringLiteral("it is larger than %1 KB").arg(CMaxFileSize / 1024);
    // On error the bytes may be partial; each caller checks AError before using them.
    return bytes;
}

QString WithSlash(const QString& AFolder)
{
    // Instance appends file names directly, so "/data" becomes "/data/" and "/data/" stays as it
    // is.
    return AFolder.endsWith(u'/') ? AFolder : AFolder + u'/';
}

} // namespace

// ---------------------------------------------------------------------------

std::shared_ptr<ICryptor> JSONCryptFieldInterceptorShopify::GetCryptor() const
{
    // Both enciphered fields, ApiKey and ApiPass, go through the one cryptor that
    // TShopifyCryptor::Default returns.
    return TShopifyCryptor::Default();
}

// ---------------------------------------------------------------------------

QZ_JSON_FIELDS(TConfigItem, QZ_FIELD(FConfigName), QZ_FIELD(FStoreName),
               QZ_FIELD(FApiKey, JSONCryptAttribute<JSONCryptFieldInterceptorShopify>()),
               QZ_FIELD(FApiPass, JSONCryptAttribute<JSONCryptFieldInterceptorShopify>()),
               QZ_FIELD(FShowIDs))

void TConfigItem::Assign(const TQzObject& ASource)
{
    // The dynamic_cast yields null for any other TQzObject, which is then ignored; assigning to
    // itself is skipped as well.
    const auto* source = dynamic_cast<const TConfigItem*>(&ASource);
    if (!source || source == this)
        return;
    FConfigName = source->FConfigName;
    FStoreName = source->FStoreName;
    FApiKey = source->FApiKey;
    FApiPass = source->FApiPass;
    FShowIDs = source->FShowIDs;
}

// Copying goes through Assign, because the copy constructor is deleted.
std::unique_ptr<TConfigItem> TConfigItem::Clone() const
{
    auto clone = std::make_unique<TConfigItem>();
    clone->Assign(*this);
    return clone;
}

// Both sides are lowered the same way, so "My Shop" matches "my shop", but " my shop" does not.
bool TConfigItem::GetEqualName(const QString& AConfigName) const
{
    return TQzStringHelper::ToLowerInvariant(FConfigName)
        == TQzStringHelper::ToLowerInvariant(AConfigName);
}

void TConfigItem::SetStoreName(const QString& AValue)
{
    // An empty name passes, so a connection made by CreateItem is valid before its store is named.
    if (!AValue.isEmpty() && !TShopifyCredentials::IsValidStoreName(AValue))
        throw EArgumentException(InvalidStoreNameMessage(AValue));
    FStoreName = AValue;
}

QString TConfigItem::InvalidStoreNameMessage(const QString& AStoreName)
{
    return QStringLiteral("Invalid store name \"%1\": a store name is made of letters, digits "
                          "and hyphens and does not begin with a hyphen")
        .arg(AStoreName);
}

// A null connection gives default-constructed, empty credentials.
TShopifyCredentials ConfigCredentials(const TConfigItem* AConfig)
{
    if (!AConfig)
        return {};
    return TShopifyCredentials::Create(AConfig->StoreName(), AConfig->ApiKey(), AConfig->ApiPass());
}

// ---------------------------------------------------------------------------

TAppSettingsStorage::TAppSettingsStorage(TAppSettings* AAppSettings)
    : FAppSettings(AAppSettings)
{
}

TFileAppSettingsStorage::TFileAppSettingsStorage(TAppSettings* AAppSettings,
                                                 const QString& AFileName)
    : TAppSettingsStorage(AAppSettings)
    , FFileName(AFileName)
{
}

// The default path is worked out on each call, not kept from construction.
QString TFileAppSettingsStorage::FileName() const
{
    if (!FFileName.isEmpty())
        return FFileName;
    return TShopifyPath::GetAppDataDir() + SettingsFileName;
}

void TFileAppSettingsStorage::DoLoadSettings()
{
    // Clearing first means every exit below, throws included, leaves none of the previous
    // connections. Clearing FReadError lets a later save proceed unless this load fails to read.
    FAppSettings->Clear();
    FReadError.clear();
    const QString fileName = FileName();
    // A missing file is not an error: FReadError stays empty, so the next save creates the file.
    if (!QFileInfo::exists(fileName)) {
        Log::i(QStringLiteral("No settings file at %1: no store connections yet").arg(fileName));
        return;
    }

    // A regular file too large for a settings file is not one this
    // application wrote: it is set aside like any other unusable content.
    if (const QFileInfo info(fileName); info.isFile() && info.size() > CMaxFileSize) {
        SetCorruptFileAside(fileName, NotReadableReason(fileName));
        return;
    }
    // A file that cannot be read may well hold the user's connections: it
    // stays where it is, and the next start reads it once it can be read.
    // So does anything that is no regular file.
    QString readError;
    const QByteArray bytes = ReadSmallFile(fileName, readError);
    if (!readError.isEmpty()) {
        FReadError = readError;
        const QString message
            = QStringLiteral("The settings file %1 cannot be read: %2. It is left as it is, and "
                             "the application starts without its store connections.")
                  .arg(QDir::toNativeSeparators(fileName), FReadError);
        Log::e(message);
        // TAppSettings::LoadSettings catches this, keeps the message in FLoadError and rethrows
        // it.
        throw EInOutError(message);
    }

    QString activeConfig;
    QStringList skipped;
    try {
        // The text is decoded by its byte-order mark and re-encoded as UTF-8, so the parser sees
        // one encoding whatever the file used.
        const QJsonObject root = QzParseJsonObject(DecodeText(bytes).toUtf8());
        const QJsonValue list = root.value(KeyConfigList);
        // A missing ConfigList is accepted: toArray of an undefined value is an empty array, which
        // gives no connections.
        if (!list.isUndefined() && !list.isArray())
            throw ESettingsFileError(QStringLiteral("\"ConfigList\" is not an array"));
        const QJsonArray items = list.toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items[i].isObject())
                throw ESettingsFileError(
                    QStringLiteral("connection %1 of \"ConfigList\" is not an object").arg(i));
            auto item = std::make_unique<TConfigItem>();
            TJsonMarshaller::Load(*item, items[i].toObject(), FileOptions);
            // One unusable connection costs the user that connection, not all.
            if (!item->StoreName().isEmpty()
                && !TShopifyCredentials::IsValidStoreName(item->StoreName())) {
                skipped.append(QStringLiteral("\"%1\" (%2)")
                                   .arg(item->ConfigName(),
                                        TConfigItem::InvalidStoreNameMessage(item->StoreName())));
                continue;
            }
            // AddItem appends, so the connections keep the order of the file.
            FAppSettings->AddItem(std::move(item));
        }
        const QJsonValue active = root.value(KeyActiveConfig);
        // A missing ActiveConfig gives an empty text, and no connection is activated.
        if (!active.isUndefined() && !active.isString())
            throw ESettingsFileError(QStringLiteral("\"ActiveConfig\" is not a text"));
        activeConfig = active.toString();
    } catch (const Exception& e) {
        // Connections already added are discarded too. If the third entry is not an object, the
        // first two are dropped and the whole file is renamed aside.
        FAppSettings->Clear();
        SetCorruptFileAside(fileName, e.Message());
        return;
    }
    // Reached only when the whole file parsed, so a copy is kept only for a file that was
    // otherwise usable.
    if (!skipped.isEmpty())
        KeepCopyAside(fileName, bytes, skipped);

    // A name made only of blanks counts as none. An unknown name makes Activate log a warning and
    // leave no connection active.
    if (!TQzStringHelper::Trim(activeConfig).isEmpty())
        FAppSettings->Activate(activeConfig);
}

QString TFileAppSettingsStorage::AsideName(const QString& AFileName,
                                           const std::function<bool(const QString&)>& AStopAt)
{
    QString aside = AFileName + QStringLiteral(".corrupt");
    for (int i = 1; QFileInfo::exists(aside) && !(AStopAt && AStopAt(aside)); ++i)
        aside = AFileName + QStringLiteral(".corrupt.%1").arg(i);
    return aside;
}

void TFileAppSettingsStorage::KeepCopyAside(const QString& AFileName, const QByteArray& AContent,
                                            const QStringList& ASkipped)
{
    // Every start reads the same file until a save rewrites it: one copy is
    // enough, so a copy with the same content is not made again.
    const QString aside = AsideName(AFileName, [&AContent](const QString& ACandidate) {
        QFile kept(ACandidate);
        return kept.open(QIODevice::ReadOnly) && kept.readAll() == AContent;
    });
    const QString skipped = ASkipped.join(QStringLiteral("; "));
    // The aside name exists only when AStopAt found an identical copy, so nothing new is copied.
    // Otherwise QFile::copy writes to a free name and does not overwrite anything.
    if (QFileInfo::exists(aside) || QFile::copy(AFileName, aside)) {
        Log::e(QStringLiteral("Settings file %1: connections left out: %2; the file as it was is "
                              "kept as %3")
                   .arg(AFileName, skipped, aside));
    } else {
        Log::e(QStringLiteral("Settings file %1: connections left out: %2; the file could not be "
                              "copied to %3 and the next save leaves them out")
                   .arg(AFileName, skipped, aside));
    }
}

void TFileAppSettingsStorage::SetCorruptFileAside(const QString& AFileName, const QString& AReason)
{
    const QString aside = AsideName(AFileName);
    // When the rename fails, the file stays where it is; the settings were already cleared by the
    // caller.
    if (QFile::rename(AFileName, aside)) {
        Log::e(QStringLiteral("Settings file %1 cannot be used (%2); it was kept as %3 and the "
                              "application starts without store connections")
                   .arg(AFileName, AReason, aside));
    } else {
        Log::e(QStringLiteral("Settings file %1 cannot be used (%2) nor renamed to %3; the "
                              "application starts without store connections")
                   .arg(AFileName, AReason, aside));
    }
}

void TFileAppSettingsStorage::DoSaveSettings()
{
    const QString fileName = FileName();
    // Checked first, so nothing is written while a file the last load could not read may still
    // hold connections.
    if (!FReadError.isEmpty())
        throw EInOutError(QStringLiteral("The settings file %1 could not be read (%2) and is not "
                                         "replaced, so that its store connections are not lost")
                              .arg(QDir::toNativeSeparators(fileName), FReadError));
    TJsonValue root = TJsonValue::Object();
    root.Add(KeyActiveConfig, FAppSettings->GetActiveConfigName());
    TJsonValue list = TJsonValue::Array();
    // Connections are written in their list order, which is the order the next load adds them.
    for (int i = 0; i < FAppSettings->GetCount(); ++i)
        list.Append(TJsonMarshaller::ToJson(*FAppSettings->GetItem(i), FileOptions));
    root.Add(KeyConfigList, std::move(list));
    // Plain ASCII by construction.
    const QByteArray bytes = root.ToJsonString().toLatin1();

    // mkpath creates the folder on the first save, when no settings file exists yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile writes to a temporary file and renames it over the target only on commit.
    QSaveFile file(fileName);
    // The temporary file is made private before the tokens reach it; the
    // rename then gives the settings file the same mode. The buffer is
    // flushed before the commit: commit does not see an error of the writes
    // it makes itself, and would put a cut-off file in place of the old one.
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!written) {
        const QString reason = file.errorString();
        // Discards the temporary file when a step before commit failed, so the old settings file
        // stays whole; the reason is taken first.
        file.cancelWriting();
        throw EInOutError(
            QStringLiteral("Cannot write the settings file %1: %2").arg(fileName, reason));
    }
}

// ---------------------------------------------------------------------------

namespace {

// Guards both GInstance and GInstanceFolder, which Instance and ResetInstance read and change.
std::mutex GInstanceLock;
std::shared_ptr<TAppSettings> GInstance;
QString GInstanceFolder;

} // namespace

// The storage points back at this object. Nothing is read here; Instance calls LoadSettings
// itself.
TAppSettings::TAppSettings(const QString& AFileName)
    : FSettingsStorage(std::make_unique<TFileAppSettingsStorage>(this, AFileName))
{
}

TAppSettings::~TAppSettings() = default;

std::shared_ptr<TAppSettings> TAppSettings::Instance()
{
    std::shared_ptr<TAppSettings> created;
    QString folder;
    {
        // The lock is held only while creating. Loading runs outside it, because std::mutex is not
        // recursive and an activation subscriber calling Instance would otherwise deadlock.
        std::lock_guard lock(GInstanceLock);
        if (GInstance)
            return GInstance;
        folder = WithSlash(GInstanceFolder.isEmpty() ? TShopifyPath::GetAppDataDir()
                                                     : GInstanceFolder);
        created = std::make_shared<TAppSettings>(folder + SettingsFileName);
        // Stored before loading, so that a subscriber of the activation
        // message that asks for the settings gets these and no second load.
        GInstance = created;
    }
    // config.json is applied before the settings file is read, so its CipherKey and CipherIV are
    // already set when the connections are loaded.
    TAppConfigFile::Load(folder + ConfigFileName);
    try {
        // Only EInOutError is swallowed, with its text already in FLoadError; any other exception
        // reaches the caller.
        created->LoadSettings();
    } catch (const EInOutError&) {
        // Kept in LoadError for the start-up to show.
    }
    return created;
}

void TAppSettings::ResetInstance(const QString& AFolder)
{
    // Declared before the lock, so it is destroyed after the lock is released: the old settings
    // are freed outside the mutex. Other holders of the shared pointer keep the old instance
    // alive.
    std::shared_ptr<TAppSettings> released;
    std::lock_guard lock(GInstanceLock);
    released = std::exchange(GInstance, nullptr);
    GInstanceFolder = AFolder;
}

std::shared_ptr<TAppSettings> AppSettings()
{
    return TAppSettings::Instance();
}

void TAppSettings::LoadSettings()
{
    // Cleared before each attempt, so LoadError reports only the latest load.
    FLoadError.clear();
    try {
        FSettingsStorage->LoadSettings();
    } catch (const EInOutError& E) {
        FLoadError = E.Message();
        throw;
    }
}

void TAppSettings::SaveSattings()
{
    FSettingsStorage->SaveSettings();
}

void TAppSettings::Clear()
{
    // FActiveConfig is reset before the items are freed, so it never points at a freed connection.
    FActiveConfig = nullptr;
    FItems.clear();
}

void TAppSettings::Assign(const TAppSettings& ASource)
{
    if (&ASource == this)
        return;
    Clear();
    TConfigItem* active = nullptr;
    for (const auto& item : ASource.FItems) {
        TConfigItem* clone = FItems.emplace_back(item->Clone()).get();
        // By identity: another connection may carry the same name in other
        // letter case, and a lookup by name would activate that one.
        if (item.get() == ASource.FActiveConfig)
            active = clone;
    }
    // DoActivate also sends TMessageConfigActivate unless events are disabled on this object.
    if (active)
        DoActivate(active);
}

TConfigItem* TAppSettings::CreateItem()
{
    return AddItem(std::make_unique<TConfigItem>());
}

TConfigItem* TAppSettings::AddItem(std::unique_ptr<TConfigItem> AItem)
{
    QzAssert(AItem != nullptr, QStringLiteral("TAppSettings.AddItem: no item"));
    // The returned pointer stays valid until RemoveItem or Clear frees the item.
    return FItems.emplace_back(std::move(AItem)).get();
}

TConfigItem* TAppSettings::FindItem(const QString& AConfigName) const
{
    // A linear search in list order: of two names differing only in letter case, the first added
    // wins.
    const auto found = std::find_if(FItems.begin(), FItems.end(), [&](const auto& AItem) {
        return AItem->GetEqualName(AConfigName);
    });
    return found == FItems.end() ? nullptr : found->get();
}

bool TAppSettings::Activate(const QString& AConfigName)
{
    TConfigItem* found = FindItem(AConfigName);
    if (!found) {
        // A miss also clears the previous active connection rather than keeping it.
        FActiveConfig = nullptr;
        Log::w(QStringLiteral("TAppSettings.Activate: ConfigName [") + AConfigName
               + QStringLiteral("] is missing!!!"));
        return false;
    }
    DoActivate(found);
    return true;
}

void TAppSettings::DoActivate(TConfigItem* AItem)
{
    FActiveConfig = AItem;
    // The message carries a raw pointer to an item this object owns; it is valid only while the
    // item is in FItems.
    if (!FDisableEvents)
        TMessageManager::DefaultManager().SendMessage(TMessageConfigActivate(FActiveConfig));
}

void TAppSettings::GetConfigNames(QStringList* AList) const
{
    if (!AList)
        return;
    AList->clear();
    for (const auto& item : FItems)
        AList->append(item->ConfigName());
}

bool TAppSettings::RemoveItem(TConfigItem* AItem)
{
    // Matched by identity; a pointer not owned here returns false and is left untouched. After
    // true, the caller's pointer is freed.
    const auto found = std::find_if(FItems.begin(), FItems.end(),
                                    [&](const auto& AOwned) { return AOwned.get() == AItem; });
    if (found == FItems.end())
        return false;
    if (FActiveConfig == AItem)
        FActiveConfig = nullptr;
    FItems.erase(found);
    return true;
}

TConfigItem* TAppSettings::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= GetCount())
        return nullptr;
    // The cast is sound because the range check above rules out negative and too-large indexes.
    return FItems[std::size_t(AIndex)].get();
}

QString TAppSettings::GetActiveConfigName() const
{
    // Each active-field getter returns an empty text when no connection is active.
    return FActiveConfig ? FActiveConfig->ConfigName() : QString();
}

QString TAppSettings::GetActiveStoreName() const
{
    return FActiveConfig ? FActiveConfig->StoreName() : QString();
}

QString TAppSettings::GetActiveApiKey() const
{
    return FActiveConfig ? FActiveConfig->ApiKey() : QString();
}

QString TAppSettings::GetActiveApiPass() const
{
    return FActiveConfig ? FActiveConfig->ApiPass() : QString();
}

// ---------------------------------------------------------------------------

void TAppConfigFile::Load(const QString& AFileName)
{
    // A missing file changes nothing and logs nothing.
    if (!QFileInfo::exists(AFileName))
        return;
    QJsonObject root;
    try {
        QString readError;
        const QByteArray bytes = ReadSmallFile(AFileName, readError);
        if (!readError.isEmpty())
            throw ESettingsFileError(readError);
        root = QzParseJsonObject(DecodeText(bytes).toUtf8());
    } catch (const Exception& e) {
        Log::w(QStringLiteral("Configuration file %1 is ignored: %2").arg(AFileName, e.Message()));
        return;
    }

    // The log names the members, never their values: the cipher's are secrets.
    QStringList applied;
    // A missing key is silent. A non-string, empty or rejected value is logged by key only. An
    // accepted one adds its key to applied; for example, "CipherKey": 5 is logged and ignored.
    const auto apply = [&](const QString& AKey, const std::function<bool(const QString&)>& ASet) {
        const QJsonValue value = root.value(AKey);
        if (value.isUndefined())
            return;
        if (value.isString() && !value.toString().isEmpty() && ASet(value.toString()))
            applied.append(AKey);
        else
            Log::w(QStringLiteral("Configuration file %1: the value of \"%2\" is not usable and "
                                  "is ignored")
                       .arg(AFileName, AKey));
    };
    apply(QStringLiteral("StoreDomain"), [](const QString& AValue) {
        if (!TShopifyConfig::IsValidStoreDomain(AValue))
            return false;
        TShopifyConfig::SetStoreDomain(AValue);
        return true;
    });
    // The cipher key and vector have no check: any non-empty text is taken.
    apply(QStringLiteral("CipherKey"), [](const QString& AValue) {
        TShopifyConfig::SetCryptorKey(AValue);
        return true;
    });
    apply(QStringLiteral("CipherIV"), [](const QString& AValue) {
        TShopifyConfig::SetCryptorIV(AValue);
        return true;
    });
    // The product's addresses and property id: each is checked by its own rule.
    const auto applyChecked
        = [&](const QString& AKey, bool (*AIsValid)(const QString&), void (*ASet)(const QString&)) {
              // Pairs a validator with a setter; the setter runs only when the validator accepts
              // the value.
              apply(AKey, [AIsValid, ASet](const QString& AValue) {
                  if (!AIsValid(AValue))
                      return false;
                  ASet(AValue);
                  return true;
              });
          };
    applyChecked(QStringLiteral("SiteUrl"), &TShopifyConfig::IsValidSiteUrl,
                 &TShopifyConfig::SetSiteUrl);
    applyChecked(QStringLiteral("UpdateUrl"), &TShopifyConfig::IsValidUpdateUrl,
                 &TShopifyConfig::SetUpdateUrl);
    applyChecked(QStringLiteral("TrackingId"), &TShopifyConfig::IsValidTrackingId,
                 &TShopifyConfig::SetTrackingId);
    apply(QStringLiteral("StatisticsURL"), [](const QString& AValue) {
        if (!TGoogleAnalyticsConfig::IsValidCollectURL(AValue))
            return false;
        TGoogleAnalyticsConfig::SetCollectURL(AValue);
        return true;
    });
    // Limits: a positive number up to AMax.
    const auto applyLimit
        = [&](const QString& AKey, double AMax, const std::function<void(double)>& ASet) {
              const QJsonValue value = root.value(AKey);
              if (value.isUndefined())
                  return;
              const double number = value.toDouble();
              // The value must be a JSON number: "60" as a text, 0 and negatives are all rejected.
              // AMax is inclusive.
              if (value.isDouble() && number > 0 && number <= AMax) {
                  ASet(number);
                  applied.append(AKey);
              } else {
                  Log::w(QStringLiteral("Configuration file %1: the value of \"%2\" is not "
                                        "usable and is ignored")
                             .arg(AFileName, AKey));
              }
          };
    // Time limits in seconds, up to a day.
    const auto seconds = [](void (*ASet)(int)) {
        return [ASet](double ASeconds) {
            // Seconds become milliseconds, rounded with a floor of 1: 0.0004 s gives 0.4 ms, which
            // rounds to 0 and becomes 1. The largest value, 86400, gives 86400000, which fits an
            // int.
            ASet(qMax(1, qRound(ASeconds * 1000)));
        };
    };
    applyLimit(QStringLiteral("RequestTimeout"), 86400,
               seconds(&TShopifyConfig::SetRequestTimeoutMs));
    applyLimit(QStringLiteral("ConnectionTestTimeout"), 86400,
               seconds(&TShopifyConfig::SetConnectionTestTimeoutMs));
    // Size limits in megabytes, up to 4 GB.
    const auto megabytes = [](void (*ASet)(qint64)) {
        return [ASet](double AMegabytes) {
            // Megabytes become bytes: 64 gives 67108864, and the largest, 4096, gives 4294967296,
            // which needs qint64.
            ASet(qMax<qint64>(1, qRound64(AMegabytes * 1024 * 1024)));
        };
    };
    applyLimit(QStringLiteral("MaxAnswerSize"), 4096, megabytes(&TShopifyConfig::SetMaxAnswerSize));
    applyLimit(QStringLiteral("MaxImageSize"), 4096, megabytes(&TShopifyConfig::SetMaxImageSize));
    if (!applied.isEmpty())
        Log::i(QStringLiteral("Configuration file %1 sets %2").arg(AFileName, applied.join(u", ")));
}
