#pragma once

// The rule every view model keeps for the queries it sends to the store: the
// screen shows the answer to the latest question asked, whatever order the
// answers come back in.
//
// Each refresh that may ask the store takes a new request number
// (NewRequest). A query belongs to the request that started it and stays
// current until a later request is made; only the answer of a current query
// is applied. The list view models run one query at a time and keep a
// refresh asked for meanwhile until it ends; the detail view models let
// queries overlap. Either way an older answer never replaces a newer one.
//
// Start runs a query's work on a pool task (TQzTask). The work hands each of
// its main-thread steps to the TSynchronize it is given: the step runs on the
// main thread while the pool thread waits, and is skipped, not waited for,
// once the TViewModelStoreQuery is gone (its view model was freed while the
// query ran), so that a late answer never waits for a main thread that may be
// shutting down. StartCurrent runs the work only while its request is
// current: a query that a later request has superseded before its pool task
// began is never sent, and one superseded while it waits to ask a throttled
// store again is not asked again (the answer of a request already sent still
// arrives, and is not applied).
//
// Threads: the main thread, except the work handed to Start and IsCurrent,
// which any thread may call. Owned by its view model, which abandons it
// first thing in its destructor.

#include <QtCore/QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class TViewModelStoreQuery
{
public:
    using TRequest = quint64;
    // Runs AStep on the main thread, the calling pool thread waiting, while
    // the owner lives; an exception of AStep reaches the caller.
    using TSynchronize = std::function<void(const std::function<void()>& AStep)>;
    using TWork = std::function<void(const TSynchronize& ASynchronize)>;

    TViewModelStoreQuery() = default;
    ~TViewModelStoreQuery();
    TViewModelStoreQuery(const TViewModelStoreQuery&) = delete;
    TViewModelStoreQuery& operator=(const TViewModelStoreQuery&) = delete;

    // A refresh has been asked for: the queries started before it are no
    // longer current. Its number.
    TRequest NewRequest() { return ++FState->Latest; }
    // The number of the latest request; 0 before the first.
    TRequest Latest() const { return FState->Latest.load(); }
    bool IsCurrent(TRequest ARequest) const { return ARequest == FState->Latest.load(); }

    // Runs AWork on a pool task. AWork catches what it raises.
    void Start(TWork AWork) const;
    // The same for the latest request: AWork does not run once a later
    // request has been made, and a wait between its requests (a throttled
    // store) ends, raising as an aborted transfer does, when one is made.
    void StartCurrent(TWork AWork) const;
    // From now on no step of a running query reaches the main thread.
    void Abandon();

private:
    // Shared with the pool tasks, which read it.
    struct TState
    {
        std::atomic<bool> Alive {true};
        std::atomic<TRequest> Latest {0};
    };

    void Run(TWork AWork, TRequest ARequest) const;

    std::shared_ptr<TState> FState = std::make_shared<TState>();
};
