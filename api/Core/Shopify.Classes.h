#pragma once

// The application's small shared vocabulary above the transport: the run,
// settings and silent modes, the image-load record, the folders of the
// application's data, URL and exception helpers, the SQL builder's joins, the
// cipher of the settings file and the throttle manager.

#include "Qz.Classes.h"
#include "Qz.Messaging.h"
#include "Qz.SQL.h"
#include "Qz.SysUtils.Interfaces.h"
#include "Qz.SysUtils.Values.h"
#include "Shopify.Services.h"
#include "Shopify.Types.h"

#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>

enum class TAppRunMode
{
    FirstRun,
    Settings,
    Data
};

enum class TAppSettingsMode
{
    FirstRun,
    Normal
};

struct TAppSettingsModeHelper
{
    static bool IsFirstRun(TAppSettingsMode AMode) { return AMode == TAppSettingsMode::FirstRun; }
    static bool IsNormal(TAppSettingsMode AMode) { return AMode == TAppSettingsMode::Normal; }
};

// Whether an operation shows its result as a toast: never silent, always
// silent, silent when the result is true, silent when it is false.
enum class TAppSilentMode
{
    NonSilent,
    Silent,
    SilentOnTrueResult,
    SilentOnFalseResult
};

struct TAppSilentModeHelper
{
    static bool IsNonSilent(TAppSilentMode AMode) { return AMode == TAppSilentMode::NonSilent; }
    static bool IsSilent(TAppSilentMode AMode) { return AMode == TAppSilentMode::Silent; }
    static bool IsSilentOnTrueResult(TAppSilentMode AMode)
    {
        return AMode == TAppSilentMode::SilentOnTrueResult;
    }
    static bool IsSilentOnFalseResult(TAppSilentMode AMode)
    {
        return AMode == TAppSilentMode::SilentOnFalseResult;
    }
};

// What a thumbnail or image load is about. FSender is not owned.
struct TImageLoadInfo
{
    const void* FSender = nullptr;
    TShopifyID FId;
    QString FFileName;
    QString FUrl;

    static TImageLoadInfo Create(const void* ASender, const TShopifyID& AId,
                                 const QString& AFileName, const QString& AUrl);
    static TImageLoadInfo Create(const TImageLoadInfo& AInfo) { return AInfo; }
    void Assign(const TImageLoadInfo& ASource) { *this = ASource; }
    // True when the id, the file name or the URL is blank after trimming.
    bool IsEmpty() const;
};

// Base of the application's plain classes.
class TShopifyObj : public TQzObject
{
};

// The application's folders. Each operation creates the folder (and missing
// parents) when it does not exist, except where noted; folders end with "/"
// except GetDataDir(false). Nothing is cached: the folders are worked out anew
// on every call.
struct TShopifyPath : TQzPath
{
    static inline const QString CAppFolderName = QStringLiteral("Velmora/Crateline for Shopify");

    // "AppData" beside the executable when that folder exists; else
    // "Velmora/Crateline for Shopify" in the user's home folder when an
    // earlier build left it there; else that folder in the user's data
    // folder (GetUserDataDir).
    static QString GetAppDataDir();
    // The folder of the user's application data, with "/": on Linux
    // $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share;
    // elsewhere the home folder. Creates nothing.
    static QString GetUserDataDir();
    // Whether "AppData" exists beside the executable; creates nothing.
    static bool HasLocalAppData();
    // The executable's folder and "AppData"; creates nothing.
    static QString GetLocalAppDataDir();
    static QString GetDataDir(bool AInclPathDelim = true);
    static QString GetLogDir();
    // The store's folder in "Cache". An empty store name gives "Cache" itself;
    // a name that is not a valid store name raises EArgumentException, since
    // it would lead outside the folder.
    static QString GetCacheDir(const QString& AStoreName);
    static QString GetCacheImageDir(const QString& AStoreName);
    static QString GetCacheThumbDir(const QString& AStoreName);
};

class TUtils
{
public:
    TUtils() = delete;

    // The file name a URL's resource is stored under: the last segment of the
    // URL's path (no host, query or fragment) that is not blank after
    // trimming. Empty for a blank URL, and for a name that is no plain file
    // name ("." or "..", a backslash, an encoded "/" or "\"), so that nothing
    // taken from store data can lead outside the image folder.
    static QString Url2FileName(const QString& AUrl);

    // Logs the exception under "TUtils." and the method name.
    static void ExceptionLog(const std::exception& AE, const QString& AMethodName);

    // Logs the exception under the object's class name, "." and the method
    // name (unless the method name begins with the class name already).
    template <typename T>
    requires std::is_class_v<T>
    static void ExceptionLog(const T& AObject, const std::exception& AE, const QString& AMethodName)
    {
        if constexpr (requires { AObject.ClassName(); })
            ExceptionLogAs(AObject.ClassName(), AE, AMethodName);
        else
            ExceptionLogAs(QzClassName(AObject), AE, AMethodName);
    }

    // The name an exception is logged under.
    static QString ExceptionMethodName(const QString& AClassName, const QString& AMethodName);

private:
    static void ExceptionLogAs(const QString& AClassName, const std::exception& AE,
                               const QString& AMethodName);
};

// The SQL builder with the joins and sub-selects of the cache queries.
class TShopifySqlBuilderHelper : public TSQLBuilderBase<TShopifySqlBuilderHelper>
{
public:
    static TShopifySqlBuilderHelper New() { return TShopifySqlBuilderHelper(); }

    // "name AS alias "
    TShopifySqlBuilderHelper& TableWA(const QString& ATableName, const QString& AAlias);
    // "FROM (", a line break, the sub-select, a line break, ") "
    TShopifySqlBuilderHelper& FromSelect(const QString& ASelect);
    // " (joinField=mainField) "
    TShopifySqlBuilderHelper& JoinCondition(const QString& AJoinTableField,
                                            const QString& AMainTableField);
    // " (joinAlias.joinField=mainAlias.mainField) "
    TShopifySqlBuilderHelper& JoinCondition(const QString& AJoinTableAlias,
                                            const QString& AJoinTableField,
                                            const QString& AMainTableAlias,
                                            const QString& AMainTableField);
};

// The cipher of the settings file's API keys and access tokens: the string
// cipher under the configured key and vector (TShopifyConfig), read at each
// call. Texts written under one key and vector read back only under the same.
class TShopifyCryptor : public ICryptor
{
public:
    TShopifyCryptor() = default;

    QString EncryptString(const QString& AStr) override;
    QString DecryptString(const QString& AStr) override;

    // One process-wide instance, created on first use.
    static std::shared_ptr<TShopifyCryptor> Default();
};

// The application's view of the store's cost budget. Every value the store
// reports (TMessageThrottleSetNewValue) is taken as it is; between reports a
// refill loop adds 50 points per tick (1000 ms) up to the maximum of 1000.
// Each change is announced with TMessageThrottleChanged, delivered in the
// thread that made it (a reporting thread or the refill thread), so its
// subscribers touch no user-interface object there and never wait for the
// main thread.
//
// A report stops the running refill loop and waits for it to end, sets the
// value and starts a new loop, so the clock starts anew with every report.
// Reports arrive on any thread and are handled one at a time: only one refill
// loop ever runs. A report handled on the main thread may wait for another
// one, running pending main-thread calls meanwhile; should one of those free
// the manager, that report finishes on the budget it holds and changes nothing.
class TThrottleManager : public IThrottleManager
{
public:
    static constexpr int CMaxPoints = 1000;
    static constexpr int CRefillPoints = 50;
    static constexpr std::chrono::milliseconds CRefillInterval {1000};
    static constexpr int CUsablePoints = CMaxPoints / 4;

    // Starts with the full budget and listens for reports. ARefillInterval is
    // the refill tick.
    explicit TThrottleManager(std::chrono::milliseconds ARefillInterval = CRefillInterval);
    // Stops listening, then stops the refill loop and waits for it to end.
    ~TThrottleManager() override;
    Q_DISABLE_COPY_MOVE(TThrottleManager)

    int GetAvailPoints() const override;
    bool IsAvailable() const override { return GetAvailPoints() >= CUsablePoints; }

private:
    class TBudget;
    class TRefillThread;

    // Shared with the reports being handled.
    std::shared_ptr<TBudget> FBudget;
    TMessageManager::TSubscriptionID FSubscription = 0;
};
