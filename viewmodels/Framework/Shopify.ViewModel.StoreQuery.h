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
// shutting down.
//
// Threads: the main thread, except the work handed to Start. Owned by its
// view model, which abandons it first thing in its destructor.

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
    TRequest NewRequest() { return ++FLatest; }
    // The number of the latest request; 0 before the first.
    TRequest Latest() const { return FLatest; }
    bool IsCurrent(TRequest ARequest) const { return ARequest == FLatest; }

    // Runs AWork on a pool task. AWork catches what it raises.
    void Start(TWork AWork) const;
    // From now on no step of a running query reaches the main thread.
    void Abandon();

private:
    TRequest FLatest = 0;
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
};
