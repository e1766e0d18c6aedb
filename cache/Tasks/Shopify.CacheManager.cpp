#include "Shopify.CacheManager.h"

#include "Qz.Data.DataSet.h"
#include "Qz.FMX.Platform.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.Notification.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.Classes.h"

#include <QtCore/QScopeGuard>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

bool IsFinished(TQzTaskStatus AStatus)
{
    return AStatus == TQzTaskStatus::Complete || AStatus == TQzTaskStatus::Error;
}

// Execute becomes AStatus; a task that completed or failed meanwhile keeps
// its outcome.
void LeaveExecute(std::atomic<TQzTaskStatus>& AStatus, TQzTaskStatus ANewStatus)
{
    TQzTaskStatus executing = TQzTaskStatus::Execute;
    AStatus.compare_exchange_strong(executing, ANewStatus);
}

// Not one row of an answer could be written: the cache is at fault (a file
// or folder that cannot be written, a full disk), Cause() says how.
class ECacheWriteError : public EDatabaseError
{
public:
    ECacheWriteError(int ATried, const QString& ACause)
        : EDatabaseError(QStringLiteral("Not one row of the answer could be written (%1 tried): %2")
                             .arg(ATried)
                             .arg(ACause))
        , FCause(ACause)
    {
    }
    const QString& Cause() const { return FCause; }

private:
    QString FCause;
};

} // namespace

// --- TCacheTask -------------------------------------------------------------

TCacheTask::TCacheTask()
    : FCache(TStoreCache::Current())
    , FAlive(std::make_shared<std::atomic<bool>>(true))
{
    FFilter.SetRecCount(CPageRecCount);
}

TCacheTask::~TCacheTask()
{
    FAlive->store(false);
    StopWorker();
}

TCacheTask& TCacheTask::SetArgs(const QString& AArgs, const QVariant& AValue)
{
    if (AArgs == u"cursor")
        FFilter.SetCursor(AValue.toString());
    return *this;
}

void TCacheTask::Start()
{
    if (GetStatus() == TQzTaskStatus::Execute || IsWorking())
        return;
    ResetWaitEvent();
    FStatus.store(TQzTaskStatus::Execute);
    DoStart();
}

void TCacheTask::Stop()
{
    if (GetStatus() != TQzTaskStatus::Execute)
        return;
    DoStop();
    LeaveExecute(FStatus, TQzTaskStatus::Wait);
}

void TCacheTask::Cancel()
{
    FOnTerminate = nullptr;
    StopWorker();
    LeaveExecute(FStatus, TQzTaskStatus::Canceled);
}

bool TCacheTask::GetIsWaitEventSignaled() const
{
    if (!WaitForWaitEvent(CStopCheckMs))
        return false;
    Log::d(QStringLiteral("TCacheTask.GetIsWaitEventSignaled: IsSignaled"));
    return true;
}

bool TCacheTask::IsWorking() const
{
    return FWorker && !FWorker->Ended.load();
}

bool TCacheTask::DoRequestRefused(const TGraphQLResponse&)
{
    return false;
}

void TCacheTask::DoStart()
{
    if (IsWorking())
        return;
    auto worker = std::make_shared<TWorker>();
    FWorker = worker;
    (FThreadPool ? *FThreadPool : TQzThreadPool::Global()).Start([this, worker] {
        DoExecute();
        // The task may be freed as soon as this is set.
        worker->Ended.store(true);
        TMainThread::WakeWaiters();
    });
}

void TCacheTask::DoStop()
{
    StopWorker();
}

void TCacheTask::StopWorker()
{
    SetWaitEvent();
    // A copy: a call run while waiting may stop the task as well.
    if (const std::shared_ptr<TWorker> worker = FWorker)
        TMainThread::WaitFor([&worker] { return worker->Ended.load(); });
    FWorker.reset();
}

void TCacheTask::DoExecute()
{
    try {
        RequestPages();
    } catch (const EDatabaseError& E) {
        TUtils::ExceptionLog(*this, E, QStringLiteral("DoExecute"));
        const auto* writing = dynamic_cast<const ECacheWriteError*>(&E);
        FCacheFailure = writing ? writing->Cause() : E.Message();
        FStatus.store(TQzTaskStatus::Error);
    } catch (const std::exception& E) {
        // Whatever the descendant raised ends the task, so that the manager
        // goes on with the next one.
        TUtils::ExceptionLog(*this, E, QStringLiteral("DoExecute"));
        FStatus.store(TQzTaskStatus::Error);
    } catch (...) {
        TUtils::ExceptionLog(*this, Exception(QStringLiteral("Unknown exception")),
                             QStringLiteral("DoExecute"));
        FStatus.store(TQzTaskStatus::Error);
    }

    const TQzTaskStatus status = GetStatus();
    if (status == TQzTaskStatus::Complete) {
        try {
            TMainThread::Synchronize([this] {
                if (FCallbackGate)
                    FCallbackGate->RunCallback([this] { DoComplete(); });
                else
                    DoComplete();
            });
        } catch (const std::exception& E) {
            TUtils::ExceptionLog(*this, E, QStringLiteral("DoComplete"));
        }
    }
    if (IsFinished(status)) {
        TMainThread::Queue(FAlive, [this] {
            // The handler usually frees the task: call a copy, touch nothing after.
            if (const TCacheTaskNotifyEvent handler = FOnTerminate)
                handler(*this);
        });
    }
}

void TCacheTask::RequestPages()
{
    std::shared_ptr<IShopifyConnection> connection;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection))
        throw EInvalidOperation(QStringLiteral("No store connection is registered"));
    const std::unique_ptr<TGraphQlClient> client = TApiClient::Create<TGraphQlClient>(connection);
    TGraphQLResponse& response = client->GetResponse();
    // A stop interrupts a request in flight.
    const THTTPAbortScope abortOnStop([this] { return IsWaitEventSet(); });

    for (;;) {
        if (GetIsWaitEventSignaled()) {
            Log::d(QStringLiteral("TCacheTask.DoExecute_WaitFor1: IsSignaled"));
            return;
        }
        WaitForThrottle();
        WaitForToken(*connection);
        if (GetIsWaitEventSignaled()) {
            Log::d(QStringLiteral("TCacheTask.DoExecute_WaitFor2: IsSignaled"));
            return;
        }

        response.Clear();
        client->GetRequest().SetRequestBody(BuildQuery());
        client->GetRequest().SetRequestVariables(BuildQueryVariables());
        QString failure;
        bool tokenRefused = false;
        try {
            client->Execute();
            tokenRefused = int(response.GetStatusCode()) == 401;
            failure = RequestFailure(response);
            if (!failure.isEmpty() && response.HasErrors() && DoRequestRefused(response))
                continue;
        } catch (const ETokenRefused&) {
            tokenRefused = true;
        } catch (const ENetHTTPClientException& E) {
            // No answer; unless the transfer was stopped on purpose, it
            // counts as a failed request (status 0).
            if (IsWaitEventSet())
                return;
            failure = E.Message();
        } catch (const EJSONException& E) {
            // A 2xx answer that cannot be read is no better than none.
            failure = E.Message();
        }
        if (tokenRefused && connection->IsTokenRefused()) {
            // Nothing goes out with the token until the user tests the
            // connection or changes the token (WaitForToken); the same
            // request then goes again, not counted as failed.
            Log::w(QStringLiteral("%1.DoExecute: %2").arg(ClassName(), ETokenRefused().Message()));
            continue;
        }
        if (tokenRefused && failure.isEmpty())
            failure = ETokenRefused().Message();

        if (failure.isEmpty()) {
            if (GetIsWaitEventSignaled()) {
                Log::d(QStringLiteral("TCacheTask.DoExecute_WaitFor3: IsSignaled"));
                return;
            }
            const QJsonObject* data = response.GetData();
            if (!data && response.IsThrottled()) {
                // The same page is asked for again once the store's bucket
                // holds what it costs.
                WaitForWaitEvent(response.GetThrottleWaitMs());
                continue;
            }
            if (!data) {
                failure = QStringLiteral("The store's answer holds neither data nor errors");
            } else {
                try {
                    const bool more = DoUpdateCacheData(*data);
                    FRetryCount.store(0);
                    if (!more)
                        return;
                    continue;
                } catch (const EUnusableAnswer& E) {
                    failure = E.Message();
                }
            }
        }

        const int failed = ++FRetryCount;
        Log::w(QStringLiteral("%1.DoExecute: request failed (%2 of %3 in a row): %4")
                   .arg(ClassName())
                   .arg(failed)
                   .arg(CMaxFailedRequests)
                   .arg(failure));
        if (failed >= CMaxFailedRequests) {
            FStatus.store(TQzTaskStatus::Error);
            return;
        }
        // A blip of the network or the store passes: ask again later,
        // unless the task is stopped meanwhile (the loop then ends).
        WaitForWaitEvent(RetryDelayMs(failed));
    }
}

void TCacheTask::WaitForToken(const IShopifyConnection& AConnection)
{
    if (!AConnection.IsTokenRefused())
        return;
    Log::i(QStringLiteral("%1.DoExecute: the store refuses the token; waiting until a connection "
                          "test passes with it or it is changed")
               .arg(ClassName()));
    FWaitingForToken.store(true);
    TMainThread::WakeWaiters();
    while (AConnection.IsTokenRefused()) {
        if (WaitForWaitEvent(CTokenRecheckMs))
            break;
    }
    FWaitingForToken.store(false);
}

void TCacheTask::WaitForThrottle() const
{
    std::shared_ptr<IThrottleManager> throttle;
    while (TPlatformServicesHelper::HSupportsPlatformService(IThrottleManager::IID(), throttle)
           && !throttle->IsAvailable()) {
        throttle.reset();
        if (WaitForWaitEvent(CThrottleRecheckMs))
            return;
    }
}

QString TCacheTask::RequestFailure(const TGraphQLResponse& AResponse)
{
    if (!AResponse.IsSuccessful())
        return QStringLiteral("StatusCode: %1; StatusText: %2")
            .arg(static_cast<qint32>(AResponse.GetStatusCode()))
            .arg(AResponse.GetStatusText());
    if (AResponse.HasErrors() && !AResponse.IsThrottled())
        return AResponse.GetErrorMessage();
    return QString();
}

void TCacheTask::TRowErrors::Failed(const std::exception& AError)
{
    ++FFailed;
    TUtils::ExceptionLog(FTask, AError, QStringLiteral("DoUpdateCacheData"));
    const auto* own = dynamic_cast<const Exception*>(&AError);
    FLastError = own ? own->Message() : QString::fromUtf8(AError.what());
}

void TCacheTask::TRowErrors::Check() const
{
    if (FFailed > 0 && FWritten == 0)
        throw ECacheWriteError(FFailed, FLastError);
}

std::shared_ptr<IDataConnection> TCacheTask::DataConnection()
{
    std::shared_ptr<IDataConnection> connection;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), connection))
        throw EInvalidOperation(QStringLiteral("No cache database is registered"));
    return connection;
}

void TCacheTask::CheckCacheOpen(const IDataConnection& ADatabase) const
{
    if (!FCache.IsOpenIn(ADatabase))
        throw EInvalidOperation(FCache.DropText());
}

bool TCacheTask::IsWritable(const TShopifyObjectID* ANode, qsizetype APosition,
                            const QString& AWhat) const
{
    return IsRowNode(ANode, APosition, AWhat, ClassName() + QStringLiteral(".DoUpdateCacheData"));
}

int TCacheTask::RetryDelayMs(int AFailed) const
{
    const qint64 delay = FRetryDelay.count() << std::clamp(AFailed - 1, 0, 16);
    return static_cast<int>(std::min<qint64>(delay, std::numeric_limits<int>::max()));
}

void TCacheTask::SetWaitEvent()
{
    {
        const std::lock_guard lock(FWaitLock);
        FWaitSignaled = true;
    }
    FWaitCondition.notify_all();
}

void TCacheTask::ResetWaitEvent()
{
    const std::lock_guard lock(FWaitLock);
    FWaitSignaled = false;
}

bool TCacheTask::WaitForWaitEvent(int ATimeoutMs) const
{
    std::unique_lock lock(FWaitLock);
    return FWaitCondition.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                                   [this] { return FWaitSignaled; });
}

bool TCacheTask::IsWaitEventSet() const
{
    const std::lock_guard lock(FWaitLock);
    return FWaitSignaled;
}

// --- TCacheManager ----------------------------------------------------------

TCacheManager::TCacheManager() = default;

TCacheManager::~TCacheManager()
{
    Clear();
    FThreadPool.WaitForDone();
}

void TCacheManager::AddTask(std::unique_ptr<TCacheTask> ATask, bool AStart)
{
    if (!ATask)
        return;
    // std::function needs a copyable closure, hence the holder.
    auto task = std::make_shared<std::unique_ptr<TCacheTask>>(std::move(ATask));
    FCallbacks.Run([this, task, AStart] { DoAddTask(std::move(*task), AStart); });
}

void TCacheManager::DoAddTask(std::unique_ptr<TCacheTask> ATask, bool AStart)
{
    ATask->SetThreadPool(&FThreadPool);
    ATask->SetCallbackGate(&FCallbacks);
    ATask->SetOnTerminate([this](TCacheTask&) { StartNextTask(); });
    const QString name = ATask->GetName();
    FItems.push_back(std::move(ATask));
    if (AStart)
        ActivateTask(name);
}

void TCacheManager::ActivateTask(const QString& AName)
{
    FCallbacks.Run([this, AName] { Serialize([this, AName] { DoActivateTask(AName); }); });
}

TCacheTask* TCacheManager::FindTask(const QString& AName) const
{
    return FindTaskRef(AName).get();
}

void TCacheManager::Clear()
{
    FCallbacks.Run([this] { DoClear(); });
}

void TCacheManager::DoClear()
{
    // Calls that arrive while the workers are waited for are dropped below;
    // a Clear inside another operation leaves it to that one to go on.
    const bool nested = std::exchange(FInOperation, true);
    const auto restore = qScopeGuard([this, nested] {
        FDeferred.clear();
        FInOperation = nested;
    });
    FActiveTask.reset();
    FCacheFailureTold = false;
    // Tasks added while the workers are waited for are cleared as well.
    while (!FItems.empty()) {
        const std::vector<TTaskRef> cleared = std::exchange(FItems, {});
        for (const TTaskRef& task : cleared)
            task->Cancel();
    }
}

void TCacheManager::StartNextTask()
{
    FCallbacks.Run([this] { Serialize([this] { DoStartNextTask(); }); });
}

void TCacheManager::DoActivateTask(const QString& AName)
{
    // Dropping a finished active task drops its end notice too, which would
    // have started the next task: when no task is activated, start it here.
    const bool hadActive = FActiveTask != nullptr;
    DropFinished();
    const bool activeEnded = hadActive && !FActiveTask;
    const QString activeName = FActiveTask ? FActiveTask->GetName() : QString();
    if (activeName == AName)
        return;
    if (const TTaskRef active = FActiveTask;
        active && active->GetStatus() == TQzTaskStatus::Execute)
        active->Stop();
    FActiveTask = FindTaskRef(AName);
    if (FActiveTask)
        FActiveTask->Start();
    else if (activeEnded)
        DoStartNextTask();
}

void TCacheManager::DoStartNextTask()
{
    if (FActiveTask && FActiveTask->GetStatus() == TQzTaskStatus::Execute)
        return; // another task was started meanwhile
    DropFinished();
    FActiveTask.reset();
    const auto preferred
        = std::find_if(FItems.cbegin(), FItems.cend(),
                       [this](const TTaskRef& ATask) { return ATask->GetGroup() == FActiveGroup; });
    if (preferred != FItems.cend())
        FActiveTask = *preferred;
    else if (!FItems.empty())
        FActiveTask = FItems.front();
    if (FActiveTask)
        FActiveTask->Start();
}

void TCacheManager::DropFinished()
{
    // Each status is read once: the running task's worker may change it.
    std::vector<TTaskRef> kept;
    std::vector<TTaskRef> finished;
    for (TTaskRef& task : FItems)
        (IsFinished(task->GetStatus()) ? finished : kept).push_back(std::move(task));
    FItems = std::move(kept);
    if (std::find(finished.cbegin(), finished.cend(), FActiveTask) != finished.cend())
        FActiveTask.reset();
    // Their workers are at their very end; Cancel waits for that.
    for (const TTaskRef& task : finished) {
        task->Cancel();
        TellCacheFailure(*task);
    }
}

void TCacheManager::TellCacheFailure(const TCacheTask& ATask)
{
    const QString failure = ATask.GetCacheFailure();
    if (failure.isEmpty() || std::exchange(FCacheFailureTold, true))
        return;
    const std::shared_ptr<IQzNotificationCenter> centre
        = Core ? Core->GetNotificationCenter() : nullptr;
    if (!centre)
        return;
    try {
        centre->ShowError(QStringLiteral("The cache database cannot be written: ") + failure);
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TCacheManager.TellCacheFailure"));
    }
}

TCacheManager::TTaskRef TCacheManager::FindTaskRef(const QString& AName) const
{
    if (AName.isEmpty())
        return nullptr;
    // A task that has ended waits only to be dropped: work for its name goes
    // to the next one, or to a new one, never to a second task beside it.
    const auto found
        = std::find_if(FItems.cbegin(), FItems.cend(), [&AName](const TTaskRef& ATask) {
              return ATask->GetName() == AName && !IsFinished(ATask->GetStatus());
          });
    return found == FItems.cend() ? nullptr : *found;
}

void TCacheManager::Serialize(std::function<void()> AOperation)
{
    if (FInOperation) {
        FDeferred.push_back(std::move(AOperation));
        return;
    }
    FInOperation = true;
    const auto done = qScopeGuard([this] { FInOperation = false; });
    AOperation();
    while (!FDeferred.empty()) {
        const std::function<void()> next = std::move(FDeferred.front());
        FDeferred.pop_front();
        next();
    }
}
