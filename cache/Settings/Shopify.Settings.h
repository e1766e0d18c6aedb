#pragma once

// The user's named store connections and the active one, kept in the settings
// file "settings.dat" in the application folder (TShopifyPath::GetAppDataDir).
//
// The file is one compact, plain-ASCII JSON object (every code unit below
// U+0020 or above U+007F written as \uXXXX):
//
//     {"ActiveConfig":"My shop","ConfigList":[{"ConfigName":"My shop",
//      "StoreName":"my-shop","ApiKey":"<enciphered>","ApiPass":"<enciphered>",
//      "ShowIDs":false}]}
//
// "ActiveConfig" is the active connection's name, the empty text when none is
// active (a name of blanks counts as none). ApiKey and ApiPass, the access
// token, are enciphered by the string cipher under TShopifyCryptor's key and
// vector. The file is written atomically (a temporary file renamed over it)
// with mode 0600, so that a failed save leaves the previous file whole;
// reading decodes it by its byte-order mark (UTF-8 without one). A settings
// file whose content is not what this application writes is renamed aside
// ("settings.dat.corrupt", then ".corrupt.1", ...) and logged, and the
// application starts without connections; nothing of it is overwritten; so
// is a file larger than 1 MB, far beyond any real one. A file that cannot be
// read at all (no permission, an I/O error, anything but a regular file, such
// as a FIFO or a link to a device) is left where it is and the error reported
// to the caller to show; until a load reads it, saving refuses to replace it,
// so that its connections are not lost.
//
// The cipher's key and vector, the store domain and the time and size limits
// of the store's API requests have built-in defaults (TShopifyConfig), as has the
// address usage statistics are posted to (TGoogleAnalyticsConfig); the
// statistics property id is empty unless configured, and then no statistics
// are sent. They can be overridden in "config.json" beside the settings file,
// a plain JSON object read once, when the application's settings are first
// used:
//
//     {"StoreDomain":"myshopify.com","CipherKey":"...","CipherIV":"...",
//      "SiteUrl":"https://...","UpdateUrl":"https://...?product_code=",
//      "TrackingId":"UA-12345678-01",
//      "StatisticsURL":"https://www.google-analytics.com/collect",
//      "RequestTimeout":60,"ConnectionTestTimeout":15,
//      "MaxAnswerSize":64,"MaxImageSize":50}
//
// StatisticsURL is an https address, or an http one on the loopback host; the
// time limits are in seconds, the size limits of an answer of the store's API
// and of a downloaded image in megabytes. Every member is optional; an empty,
// mistyped or invalid value is ignored with a warning in the log. Files
// enciphered under one key and vector read back only under the same. A
// config.json that is no regular file of at most 1 MB is ignored, logged.
//
// Used from the main thread only.

#include "Qz.JSON.Crypt.h"
#include "Qz.Messaging.h"
#include "Qz.Rest.JSON.h"
#include "Shopify.Classes.h"
#include "Shopify.Types.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

// The cipher attribute of the settings file's ApiKey and ApiPass.
class JSONCryptFieldInterceptorShopify : public JSONCryptFieldInterceptor
{
public:
    std::shared_ptr<ICryptor> GetCryptor() const override;
};

// One store connection. ApiKey and ApiPass are held in the clear in memory
// and enciphered only in the settings file.
class TConfigItem : public TQzObject, public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    TConfigItem() = default;
    TConfigItem(const TConfigItem&) = delete;
    TConfigItem& operator=(const TConfigItem&) = delete;

    // Copies the five fields when ASource is a TConfigItem; ignores anything else.
    virtual void Assign(const TQzObject& ASource);
    virtual std::unique_ptr<TConfigItem> Clone() const;

    // The names compared in lower case, untrimmed.
    bool GetEqualName(const QString& AConfigName) const;

    const QString& ConfigName() const { return FConfigName; }
    void SetConfigName(const QString& AValue) { FConfigName = AValue; }
    const QString& StoreName() const { return FStoreName; }
    // Empty, or a valid store name (TShopifyCredentials::IsValidStoreName);
    // anything else raises EArgumentException, since the name becomes a host
    // name and the names of the store's cache files.
    void SetStoreName(const QString& AValue);
    const QString& ApiKey() const { return FApiKey; }
    void SetApiKey(const QString& AValue) { FApiKey = AValue; }
    // The access token.
    const QString& ApiPass() const { return FApiPass; }
    void SetApiPass(const QString& AValue) { FApiPass = AValue; }
    bool ShowIDs() const { return FShowIDs; }
    void SetShowIDs(bool AValue) { FShowIDs = AValue; }

    // The text of EArgumentException for an invalid store name.
    static QString InvalidStoreNameMessage(const QString& AStoreName);

private:
    QString FConfigName;
    QString FStoreName;
    QString FApiKey;
    QString FApiPass;
    bool FShowIDs = false;
};

// The connection's store name, API key and access token; empty credentials
// for no connection.
TShopifyCredentials ConfigCredentials(const TConfigItem* AConfig);

// A connection was activated in the application's settings. The item belongs
// to the settings that sent the message.
class TMessageConfigActivate : public TValueMessage<const TConfigItem*>
{
public:
    using TValueMessage::TValueMessage;
};

class TAppSettings;

// Reads and writes a TAppSettings (not owned).
class TAppSettingsStorage
{
public:
    explicit TAppSettingsStorage(TAppSettings* AAppSettings);
    virtual ~TAppSettingsStorage() = default;
    TAppSettingsStorage(const TAppSettingsStorage&) = delete;
    TAppSettingsStorage& operator=(const TAppSettingsStorage&) = delete;

    void LoadSettings() { DoLoadSettings(); }
    void SaveSettings() { DoSaveSettings(); }

protected:
    virtual void DoLoadSettings() = 0;
    virtual void DoSaveSettings() = 0;

    TAppSettings* FAppSettings;
};

// The settings file.
class TFileAppSettingsStorage : public TAppSettingsStorage
{
public:
    // AFileName empty: "settings.dat" in the application folder, worked out
    // when the file is read or written.
    TFileAppSettingsStorage(TAppSettings* AAppSettings, const QString& AFileName);

    QString FileName() const;
    // Why the last load could not read the file; empty when it was read or missing.
    const QString& ReadError() const { return FReadError; }

protected:
    // Replaces the connections with those of the file and activates its
    // active one. A missing file leaves no connections; a file that cannot be
    // parsed is set aside and logged, leaving no connections. A connection
    // whose store name is unusable is left out and logged, and a copy of the
    // file is kept aside. A file that exists but cannot be read is left where
    // it is: no connections, and EInOutError naming the file and the cause.
    void DoLoadSettings() override;
    // Raises EInOutError when the file cannot be written, and when the last
    // load could not read it; the previous file is then left as it was.
    void DoSaveSettings() override;

private:
    void SetCorruptFileAside(const QString& AFileName, const QString& AReason);
    // Keeps the file as it was beside it when connections were left out of
    // loading, since the next save writes the file without them.
    void KeepCopyAside(const QString& AFileName, const QByteArray& AContent,
                       const QStringList& ASkipped);
    // The first free name of the form <file>.corrupt, <file>.corrupt.1, ...,
    // or the first existing one for which AStopAt is true.
    static QString AsideName(const QString& AFileName,
                             const std::function<bool(const QString&)>& AStopAt = {});

    QString FFileName;
    QString FReadError;
};

class IAppSettings : public virtual IInterface
{
    QZ_INTERFACE(IAppSettings, "{6F3B2C1E-8D4A-4E71-9B5C-2A7D0E9F4C13}")

public:
    virtual void Clear() = 0;
};

// The store connections, in the order they were added, and the active one.
class TAppSettings : public TQzObject, public IAppSettings
{
public:
    // No connections; does not read the file. AFileName empty: the settings
    // file of the application folder.
    explicit TAppSettings(const QString& AFileName = QString());
    ~TAppSettings() override;
    TAppSettings(const TAppSettings&) = delete;
    TAppSettings& operator=(const TAppSettings&) = delete;

    // The application's settings: created on first use, which reads
    // "config.json" and then the settings file. A settings file that cannot
    // be read leaves them empty and its error in LoadError, to be shown.
    // Main thread.
    static std::shared_ptr<TAppSettings> Instance();
    // Drops the application's settings; the next Instance() creates them anew
    // from the files in AFolder (the application folder when empty). Tests
    // point the application's settings at a temporary folder this way.
    static void ResetInstance(const QString& AFolder = QString());

    // Raises EInOutError, leaving no connections, when the settings file
    // exists but cannot be read.
    void LoadSettings();
    // Raises EInOutError when the file cannot be written, or could not be
    // read by the last load.
    void SaveSattings();
    // The error of the last load that could not read the settings file, as
    // LoadSettings raised it; empty when the file was read or is missing.
    const QString& LoadError() const { return FLoadError; }

    // Removes every connection; none is active afterwards.
    void Clear() override;
    // Clear, then a copy of each of ASource's connections; the copy of
    // ASource's active connection is activated (announced unless events are
    // disabled here). DisableEvents is not copied.
    void Assign(const TAppSettings& ASource);

    // Appends a new empty connection.
    TConfigItem* CreateItem();
    // Appends AItem and returns it.
    TConfigItem* AddItem(std::unique_ptr<TConfigItem> AItem);
    // The first connection whose name equals AConfigName ignoring letter case.
    TConfigItem* FindItem(const QString& AConfigName) const;
    // The active connection becomes FindItem(AConfigName), also when that is
    // none. A match sends TMessageConfigActivate unless events are disabled;
    // no match logs a warning. Returns whether a connection matched.
    bool Activate(const QString& AConfigName);
    // Nothing for a null list; otherwise the list becomes the names, in order.
    void GetConfigNames(QStringList* AList) const;
    // Removes AItem (forgetting it when active) and frees it; false when it
    // is not one of these connections.
    bool RemoveItem(TConfigItem* AItem);
    // Null when AIndex is out of range.
    TConfigItem* GetItem(int AIndex) const;
    int GetCount() const { return int(FItems.size()); }

    TConfigItem* GetActiveConfig() const { return FActiveConfig; }
    // The active connection's field, the empty text when none is active.
    QString GetActiveConfigName() const;
    QString GetActiveStoreName() const;
    QString GetActiveApiKey() const;
    QString GetActiveApiPass() const;

    bool DisableEvents() const { return FDisableEvents; }
    void SetDisableEvents(bool AValue) { FDisableEvents = AValue; }

private:
    // AItem, one of these connections, becomes the active one and is announced.
    void DoActivate(TConfigItem* AItem);

    TConfigItem* FActiveConfig = nullptr;
    std::unique_ptr<TAppSettingsStorage> FSettingsStorage;
    std::vector<std::unique_ptr<TConfigItem>> FItems;
    QString FLoadError;
    bool FDisableEvents = false;
};

// TAppSettings::Instance().
std::shared_ptr<TAppSettings> AppSettings();

// The application's configuration file ("config.json", see above).
class TAppConfigFile
{
public:
    TAppConfigFile() = delete;

    // Applies the file's values to TShopifyConfig and TGoogleAnalyticsConfig;
    // a missing file changes nothing, an unreadable one is logged and changes
    // nothing.
    static void Load(const QString& AFileName);
};
