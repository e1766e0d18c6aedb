#include "Shopify.Classes.h"

#include "Qz.Classes.h"
#include "Qz.Crypt.h"
#include "Qz.Logs.h"
#include "Qz.Threading.h"
#include "Shopify.Config.h"
#include "Shopify.Messaging.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <algorithm>
#include <condition_variable>

namespace {

// The folder with a trailing "/", created with its missing parents.
QString AppPathWithSlash(const QString& APath)
{
    return APath.endsWith(u'/') ? APath : APath + u'/';
}

QString ForceDir(const QString& APath)
{
    QDir().mkpath(APath);
    return AppPathWithSlash(APath);
}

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

bool TImageLoadInfo::IsEmpty() const
{
    return TQzStringHelper::IsNullOrWhiteSpace(FId)
        || TQzStringHelper::IsNullOrWhiteSpace(FFileName)
        || TQzStringHelper::IsNullOrWhiteSpace(FUrl);
}

QString TShopifyPath::GetAppDataDir()
{
    if (HasLocalAppData())
        return GetLocalAppDataDir();
    // Earlier builds kept the folder in the home folder: while it is there,
    // its settings and cache stay in use.
    const QString homeFolder = QDir::homePath() + u'/' + CAppFolderName;
    if (QFileInfo(homeFolder).isDir())
        return AppPathWithSlash(homeFolder);
    return ForceDir(GetUserDataDir() + CAppFolderName);
}

QString TShopifyPath::GetUserDataDir()
{
#ifdef Q_OS_LINUX
    // The base-directory convention of freedesktop.org: a relative path in
    // the variable is to be ignored.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return AppPathWithSlash(dataHome);
    return QDir::homePath() + QStringLiteral("/.local/share/");
#else
    return QDir::homePath() + u'/';
#endif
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
        if (!TQzStringHelper::IsNullOrWhiteSpace(*piece))
            return IsPlainFileName(*piece) ? *piece : QString();
    }
    // Nothing but separators and blanks: no file name.
    return {};
}

void TUtils::ExceptionLog(const std::exception& AE, const QString& AMethodName)
{
    ExceptionLogAs(QStringLiteral("TUtils"), AE, AMethodName);
}

QString TUtils::ExceptionMethodName(const QString& AClassName, const QString& AMethodName)
{
    if (AMethodName.startsWith(AClassName))
        return AMethodName;
    return AClassName + u'.' + AMethodName;
}

void TUtils::ExceptionLogAs(const QString& AClassName, const std::exception& AE,
                            const QString& AMethodName)
{
    Log::Exception(AE, ExceptionMethodName(AClassName, AMethodName));
}

TShopifySqlBuilderHelper& TShopifySqlBuilderHelper::TableWA(const QString& ATableName,
                                                            const QString& AAlias)
{
    Table(ATableName);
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
    return TCrypt::Encrypt(AStr, TShopifyConfig::CryptorKey(), TShopifyConfig::CryptorIV());
}

QString TShopifyCryptor::DecryptString(const QString& AStr)
{
    return TCrypt::Decrypt(AStr, TShopifyConfig::CryptorKey(), TShopifyConfig::CryptorIV());
}

std::shared_ptr<TShopifyCryptor> TShopifyCryptor::Default()
{
    static const std::shared_ptr<TShopifyCryptor> instance = std::make_shared<TShopifyCryptor>();
    return instance;
}

// --- TThrottleManager -------------------------------------------------------

// What the reports change: the points and the refill loop. Held by the
// manager and by every report being handled, so that a report running further
// up the stack of the thread that frees the manager still has it to finish
// with; once closed, reports change nothing.
class TThrottleManager::TBudget
{
public:
    explicit TBudget(std::chrono::milliseconds ARefillInterval)
        : FRefillInterval(ARefillInterval)
    {
    }
    ~TBudget() { Close(); }
    TBudget(const TBudget&) = delete;
    TBudget& operator=(const TBudget&) = delete;

    int Points() const { return FAvailPoints.load(); }
    std::chrono::milliseconds RefillInterval() const { return FRefillInterval; }

    void SetNewValue(int AValue);
    // One refill step; false once the maximum is reached.
    bool Refill();
    // Stops the refill loop and waits for it to end; later reports change nothing.
    void Close();

private:
    void SetAvailPoints(int AValue);
    void StopRefill();
    void Notify(int APoints);

    std::atomic<int> FAvailPoints {CMaxPoints};
    const std::chrono::milliseconds FRefillInterval;
    // Held by the report being handled. Recursive, because a report handled on
    // the main thread runs pending main-thread calls while it waits for the
    // old loop, and one of them may report again.
    std::recursive_mutex FReportLock;
    std::unique_ptr<TRefillThread> FRefillThread; // guarded by FReportLock
    bool FClosed = false; // guarded by FReportLock
};

// One refill loop: a tick, a refill step, until the maximum is reached or the
// loop is asked to stop.
class TThrottleManager::TRefillThread final : public TQzThread
{
public:
    explicit TRefillThread(TBudget& ABudget)
        : FBudget(ABudget)
    {
    }

    ~TRefillThread() override
    {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        for (;;) {
            {
                std::unique_lock lock(FStopLock);
                if (FStopCondition.wait_for(lock, FBudget.RefillInterval(),
                                            [this] { return IsTerminated(); }))
                    return;
            }
            if (!FBudget.Refill())
                return;
        }
    }

    void TerminatedSet() override
    {
        {
            // The flag is already set; taking the lock keeps the wake-up from
            // falling between the loop's test and its wait.
            const std::lock_guard lock(FStopLock);
        }
        FStopCondition.notify_all();
    }

private:
    TBudget& FBudget;
    std::mutex FStopLock;
    std::condition_variable FStopCondition;
};

void TThrottleManager::TBudget::SetNewValue(int AValue)
{
    std::unique_lock lock(FReportLock, std::defer_lock);
    // The main thread keeps running pending calls while another thread's
    // report is being handled.
    if (TMainThread::IsMainThread())
        TMainThread::WaitFor([&lock] { return lock.try_lock(); });
    else
        lock.lock();
    if (FClosed)
        return;
    StopRefill();
    // The wait for the old loop ran pending calls too: the manager may be gone.
    if (FClosed)
        return;
    SetAvailPoints(AValue);
    FRefillThread = std::make_unique<TRefillThread>(*this);
    FRefillThread->start();
    lock.unlock();
    TMainThread::WakeWaiters();
}

void TThrottleManager::TBudget::Close()
{
    const std::lock_guard lock(FReportLock);
    FClosed = true;
    StopRefill();
}

void TThrottleManager::TBudget::SetAvailPoints(int AValue)
{
    if (FAvailPoints.exchange(AValue) != AValue)
        Notify(AValue);
}

bool TThrottleManager::TBudget::Refill()
{
    int points = FAvailPoints.load();
    int refilled = points;
    do {
        refilled = std::min(points + CRefillPoints, CMaxPoints);
    } while (!FAvailPoints.compare_exchange_weak(points, refilled));
    if (refilled != points)
        Notify(refilled);
    return refilled < CMaxPoints;
}

void TThrottleManager::TBudget::StopRefill()
{
    // While this waits on the main thread, a report among the pending calls
    // run meanwhile may have started a loop of its own: stop that one too.
    while (std::unique_ptr<TRefillThread> thread = std::move(FRefillThread)) {
        thread->Terminate();
        thread->WaitFor();
    }
}

void TThrottleManager::TBudget::Notify(int APoints)
{
    // A failing subscriber must not leave the budget without its refill loop.
    try {
        TMessageManager::DefaultManager().SendMessage(TMessageThrottleChanged(APoints));
    } catch (const std::exception& E) {
        TUtils::ExceptionLog(E, QStringLiteral("TThrottleManager.Notify"));
    }
}

TThrottleManager::TThrottleManager(std::chrono::milliseconds ARefillInterval)
    : FBudget(std::make_shared<TBudget>(ARefillInterval))
{
    FSubscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageThrottleSetNewValue>(
            FBudget, [budget = FBudget.get()](const TMessageThrottleSetNewValue& AMessage) {
                budget->SetNewValue(AMessage.Value());
            });
}

TThrottleManager::~TThrottleManager()
{
    // Returns once no report is being handled in another thread; one further
    // up this thread's stack holds the budget and finds it closed.
    TMessageManager::DefaultManager().Unsubscribe<TMessageThrottleSetNewValue>(FSubscription);
    FBudget->Close();
}

int TThrottleManager::GetAvailPoints() const
{
    return FBudget->Points();
}
