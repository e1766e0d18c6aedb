#include "Shopify.MutationController.h"

#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Shopify.API.Connection.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Classes.h"

#include <QtCore/QThread>

#include <exception>
#include <utility>

namespace {

// Logs what is being handled now under the object's class name and AMethodName.
template <typename T> void LogCurrentException(const T& AObject, const QString& AMethodName)
{
    try {
        throw;
    } catch (const std::exception& E) {
        TUtils::ExceptionLog(AObject, E, AMethodName);
    } catch (...) {
        TUtils::ExceptionLog(AObject, Exception(QStringLiteral("Unknown exception")), AMethodName);
    }
}

// The message of what is being handled now.
QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace

// --- TMutationItem ------------------------------------------------------------

// The pool work of a started item, shared by the item and the work.
struct TMutationItem::TTask
{
    std::atomic<bool> Finished {false};
    // What escaped DoExecute; written before Finished turns true.
    std::exception_ptr Error;
};

TMutationItem::TMutationItem() = default;

TMutationItem::~TMutationItem()
{
    if (const std::shared_ptr<TTask> task = FTask)
        TMainThread::WaitFor([&task] { return task->Finished.load(); });
}

void TMutationItem::Execute(TMutationController& AController)
{
    if (FTask)
        return;
    FController = &AController;
    FTask = std::make_shared<TTask>();
    AController.FThreadPool.Start([this, task = FTask, controller = &AController] {
        try {
            // Once the shutdown wait has run out, a request the store is slow
            // to answer must not hold the controller's destruction.
            const THTTPAbortScope abortOnShutdown(
                [controller] { return controller->FAbortRunning.load(); });
            DoExecute();
        } catch (...) {
            task->Error = std::current_exception();
        }
        // The item may be freed from here on.
        task->Finished.store(true);
        TMainThread::WakeWaiters();
    });
}

void TMutationItem::WaitFor()
{
    if (!FTask)
        return;
    TMainThread::WaitFor([this] { return FTask->Finished.load(); });
    if (std::exception_ptr error = std::exchange(FTask->Error, nullptr))
        std::rethrow_exception(error);
}

void TMutationItem::DoError(const QString& AMessage)
{
    RunHandler([this, &AMessage] { TShopifyMutation::DoError(AMessage); });
    if (!FController)
        return;
    if (const TMutationErrorEvent handler = FController->OnError())
        RunHandler([this, &handler, &AMessage] { handler(*this, AMessage); });
}

void TMutationItem::RunHandler(const std::function<void()>& AHandler)
{
    if (FController)
        FController->FHandlers.RunCallback(AHandler);
    else
        AHandler();
}

void TMutationItem::DoExecute()
{
    const TShopifyPayloadClass payloadClass = TShopifyPayload::GetPayloadClass(MutationName());
    if (payloadClass.IsEmpty()) {
        Log::d(QStringLiteral("No payload registered for mutation ") + MutationName());
        return;
    }
    const std::unique_ptr<TShopifyPayload> payload = payloadClass.Create();
    // Set before the error events run: one that raises is not told again.
    bool reported = false;
    try {
        const std::shared_ptr<IShopifyConnection>& connection = Connection();
        if (!connection)
            throw EInvalidOperation(
                QStringLiteral("No store connection to send mutation %1 (id %2)")
                    .arg(MutationName(), ID()));
        QString error;
        const bool answered
            = connection->PostQuery(FInputQuery, MutationName(), *payload, FInputVariable, &error);
        if (!answered || payload->HasUserErrors()) {
            reported = true;
            DoError(answered ? payload->GetUserErrorsText() : error);
        }
        PostTerminate();
    } catch (...) {
        // An item stopped by shutdown counts as not sent and raises none.
        if (!FController || !FController->IsShutdownAbort()) {
            if (!reported)
                ReportFailure();
            // The finish event runs all the same, with the payload as far
            // as it got.
            CallOnFinish(*payload);
        }
        throw;
    }
    CallOnFinish(*payload);
}

void TMutationItem::ReportFailure()
{
    // No answer could be read, or the request could not even be made: the
    // change is not known to have reached the store, and the user hears of
    // it as of a refused one. What the error events raise is logged: the
    // finish event must still run.
    try {
        DoError(CurrentExceptionMessage());
    } catch (...) {
        LogCurrentException(*this, QStringLiteral("DoError"));
    }
}

void TMutationItem::CallOnFinish(TShopifyPayload& APayload)
{
    if (FOnFinish)
        TMainThread::Synchronize(
            [this, &APayload] { RunHandler([this, &APayload] { FOnFinish(*this, APayload); }); });
}

void TMutationItem::PostTerminate()
{
    try {
        if (!FOnTerminate)
            return;
        // The call keeps the item alive: the executor may be done with it first.
        TMainThread::Queue(
            [self = shared_from_this()] { static_cast<TMutationItem&>(*self).DoTerminate(); });
    } catch (...) {
        LogCurrentException(*this, QStringLiteral("RunTask"));
    }
}

void TMutationItem::DoTerminate()
{
    if (const TMutationNotifyEvent handler = FOnTerminate)
        handler(*this);
}

// --- TMutationController ------------------------------------------------------

TMutationController::TMutationController(int AShutdownWaitMs)
    : FShutdownWaitMs(AShutdownWaitMs)
{
    TThreadHelper::HCreateLoop(
        QStringLiteral("TMutationController.ExecProc"), [this] { ExecProc(); }, &FExecThread);
}

TMutationController::~TMutationController()
{
    // Nothing more is queued; what was queued before is still handed out.
    FQueue.DoShutDown();
    if (!TThreadHelper::HWaitLoopEnd(FExecThread, FShutdownWaitMs)) {
        // The items behind the running one are not sent. The running one's
        // request is aborted, which ends it within about a second; this wait
        // still serves the main-thread calls of an item ending on its own.
        FAbortRunning.store(true);
        if (TQzThread* thread = FExecThread.load())
            thread->Terminate();
        TThreadHelper::HWaitLoopEnd(FExecThread);
    }
    std::unique_ptr<TShopifyMutation> left;
    while (FQueue.PopItem(left) == TWaitResult::wrSignaled) {
        LogDropped(*left, QStringLiteral("was not sent before shutdown"));
        left.reset();
    }
}

std::unique_ptr<TMutationItem>
TMutationController::CreateMutation(const TMutationItemClass& AClass) const
{
    if (AClass.IsEmpty())
        return std::make_unique<TMutationItem>();
    return AClass.Create();
}

bool TMutationController::AddMutation(std::unique_ptr<TShopifyMutation> AMutation)
{
    if (!AMutation)
        return false;
    // The store active now is the one the change was made for; a store
    // switch before the item is sent must not redirect it.
    if (!AMutation->Connection()) {
        if (const std::shared_ptr<IShopifyConnection> connection
            = Core ? Core->GetApiConnection() : nullptr)
            AMutation->SetConnection(connection->Pinned());
    }
    // The item moves into the queue only when it was queued. From inside an
    // item's handler it is taken past the bound: the executor waits for the
    // handler, so no room would ever come.
    const TWaitResult queued = FHandlers.IsInCallback() ? FQueue.ForcePushItem(std::move(AMutation))
                                                        : FQueue.PushItem(std::move(AMutation));
    if (queued == TWaitResult::wrSignaled)
        return true;
    LogDropped(*AMutation, QStringLiteral("was not queued: the mutation queue is shut down"));
    return false;
}

TMutationErrorEvent TMutationController::OnError() const
{
    const std::lock_guard lock(FOnErrorLock);
    return FOnError;
}

void TMutationController::SetOnError(TMutationErrorEvent AValue)
{
    const std::lock_guard lock(FOnErrorLock);
    FOnError = std::move(AValue);
}

void TMutationController::ExecProc()
{
    std::unique_ptr<TShopifyMutation> next;
    if (FQueue.PopItem(next) != TWaitResult::wrSignaled) {
        // Shut down and empty: nothing more will come.
        TThreadHelper::SetHIsTerminated(QThread::currentThread(), true);
        return;
    }
    {
        // Shared, so that a terminate notice still on its way keeps it alive.
        const std::shared_ptr<TShopifyMutation> item(std::move(next));
        try {
            item->Execute(*this);
            item->WaitFor();
        } catch (...) {
            if (IsShutdownAbort())
                // The request may have reached the store before it was stopped.
                LogDropped(*item,
                           QStringLiteral("was stopped at shutdown without an answer; the "
                                          "store may or may not have applied it"));
            else
                LogCurrentException(*this, QStringLiteral("ExecProc.LItem.Execute"));
        }
    }
    TThreadHelper::HSleep(CPauseMs);
}

bool TMutationController::IsShutdownAbort() const
{
    if (!FAbortRunning.load())
        return false;
    try {
        throw;
    } catch (const ENetHTTPClientException& E) {
        return E.IsAborted();
    } catch (...) {
        return false;
    }
}

void TMutationController::LogDropped(const TShopifyMutation& AMutation, const QString& AReason)
{
    Log::e(QStringLiteral("Mutation %1 (id %2) %3")
               .arg(AMutation.MutationName(), AMutation.ID(), AReason));
}
