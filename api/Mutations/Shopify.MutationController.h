#pragma once

// The mutation queue: every change travels to the store as one mutation, one
// after another, in the order queued, away from the main thread.
//
// A model asks the controller for an item, fills it in and hands it back:
//
//     std::unique_ptr<TMutationItem> item = controller->CreateMutation();
//     item->SetMutationName(QStringLiteral("productUpdate"));
//     item->SetID(id);
//     item->SetInputQuery(document);
//     item->SetInputVariable(variables);
//     item->SetOnFinish([alive](TShopifyMutation&, TShopifyPayload& APayload) { ... });
//     controller->AddMutation(std::move(item));
//
// AddMutation pins the core's store connection (IShopifyConnection::Pinned)
// to an item that has none, so that a store switch while it waits does not
// send it to the other store with that store's token. The controller's
// executor thread takes the items from a queue of ten and runs each on the
// controller's own thread pool, waiting for it, with a pause of 100 ms after
// each. An item posts its document through that connection (an item queued
// without one, when no store connection was registered, fails with an error
// that is reported and logged), reads the answer into the payload class
// registered for its name (Shopify.API.Payload.Types.h) and reports:
//   - errors through its OnError and then the controller's OnError, both on
//     the pool thread: "StatusCode: %d; StatusText: %s" and the store's
//     message for an answer that is not 2xx,
//     "Response error contetn: " and the answer for a 2xx answer without the
//     mutation's node, the user errors joined by CR LF, and the transport's
//     message when no answer could be read (the connection failed or was
//     dropped, a 2xx answer was no JSON, the request could not be made),
//     so that the user hears of every change that did not reach the store;
//   - OnTerminate posted to the main thread (not waited for);
//   - then OnFinish with the payload on the main thread, the pool thread
//     waiting; the payload is freed after it, also when something raised.
// A name without a registered payload class is logged at the debug level and
// raises no event. What a transport failure or a handler raises is also
// logged under "TMutationController.ExecProc.LItem.Execute" and the queue
// goes on.
//
// AddMutation waits while ten items are queued; on the main thread the wait
// runs pending main-thread calls, so the running item still delivers its
// finish event. An item added from inside an event handler of the running
// item (OnFinish, OnError, the controller's OnError) is queued at once, past
// the ten: the executor waits for that handler and would never make room.
// Destruction sends what is still queued within a bounded wait (also running
// main-thread calls). When that wait runs out, the running item's request is
// aborted (within about a second) and the item raises no further event; it
// and the items left in the queue are logged by name and id, and dropped.

#include "Qz.API.Types.h"
#include "Qz.Classes.h"
#include "Qz.Generics.h"
#include "Qz.Threading.h"
#include "Shopify.Mutations.h"
#include "Shopify.Services.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TMutationItem;
class TShopifyPayload;

// The item's terminate notice, on the main thread.
using TMutationNotifyEvent = std::function<void(TMutationItem& ASender)>;

class TMutationItem : public TShopifyMutation
{
public:
    TMutationItem();
    // Waits for work that was started and has not ended, running pending
    // main-thread calls meanwhile. A descendant's members are gone by then:
    // free a started item only once its work has ended, as the controller does.
    ~TMutationItem() override;

    const TMutationNotifyEvent& OnTerminate() const { return FOnTerminate; }
    void SetOnTerminate(TMutationNotifyEvent AValue) { FOnTerminate = std::move(AValue); }

    // Starts DoExecute on the controller's pool; nothing when it was started before.
    void Execute(TMutationController& AController) override;
    // Returns when the work has ended (at once when it was never started) and
    // raises again, once, what escaped DoExecute.
    void WaitFor() override;
    // The item's own handler, then the handler of the controller that runs it.
    void DoError(const QString& AMessage) override;

protected:
    // The work, on a pool thread: post the document and report (see the top
    // of this header).
    virtual void DoExecute();
    // OnFinish with the item and the payload, run on the main thread while
    // the calling thread waits; nothing when OnFinish is not set. What the
    // handler raises reaches the caller.
    void CallOnFinish(TShopifyPayload& APayload);
    // Posts DoTerminate to the main thread when OnTerminate is set; the item
    // lives until that call has run. What this raises is logged under the
    // class name and ".RunTask" and goes no further.
    void PostTerminate();
    // OnTerminate with the item, when it is still set.
    void DoTerminate();
    // Runs AHandler as an event handler of the controller that runs the item.
    void RunHandler(const std::function<void()>& AHandler);
    // Called while an exception that ended the work before the store's
    // answer was read and reported is handled (no connection, a dropped one,
    // a 2xx that is no JSON, a request that could not be built): the error
    // events with its message.
    void ReportFailure();

private:
    struct TTask;

    std::shared_ptr<TTask> FTask;
    // The controller that runs the item, from Execute on; it outlives the run.
    TMutationController* FController = nullptr;
    TMutationNotifyEvent FOnTerminate;
};

class TMutationController : public IMutationController
{
public:
    static constexpr int CQueueDepth = 10;
    static constexpr int CPauseMs = 100;
    // How long destruction waits for the queued items to be sent.
    static constexpr int CShutdownWaitMs = 10000;

    // Starts the executor thread.
    explicit TMutationController(int AShutdownWaitMs = CShutdownWaitMs);
    // Refuses further items, sends the queued ones within the shutdown wait,
    // then aborts the running one's request, logs and frees what is left.
    ~TMutationController() override;
    Q_DISABLE_COPY_MOVE(TMutationController)

    using IMutationController::CreateMutation;
    std::unique_ptr<TMutationItem> CreateMutation(const TMutationItemClass& AClass) const override;
    bool AddMutation(std::unique_ptr<TShopifyMutation> AMutation) override;

    // The controller-wide error handler, called on the pool thread after the
    // item's own; the composition root shows the error to the user.
    TMutationErrorEvent OnError() const;
    void SetOnError(TMutationErrorEvent AValue);

private:
    friend class TMutationItem;

    // One pass of the executor thread.
    void ExecProc();
    // Whether the exception being handled (call it in a handler only) is a
    // request that shutdown aborted.
    bool IsShutdownAbort() const;
    static void LogDropped(const TShopifyMutation& AMutation, const QString& AReason);

    const int FShutdownWaitMs;
    // One item runs at a time; a pool of its own keeps it from waiting
    // behind other background work.
    TQzThreadPool FThreadPool {1};
    TQzThreadedQueue<std::unique_ptr<TShopifyMutation>> FQueue {CQueueDepth};
    mutable std::mutex FOnErrorLock;
    TMutationErrorEvent FOnError;
    // The executor; it clears this itself as its last act.
    std::atomic<TQzThread*> FExecThread {nullptr};
    // Set once the shutdown wait has run out: the running item's transfer stops.
    std::atomic<bool> FAbortRunning {false};
    // The item event handlers being run, on whichever thread runs them.
    TQzCallbackGate FHandlers;
};
