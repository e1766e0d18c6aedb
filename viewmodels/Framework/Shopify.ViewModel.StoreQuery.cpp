/*
 * Runs store queries on pool tasks that hold their own copy of the shared state, so a task
 * outliving its view model can still read Alive and Latest. Start and StartCurrent differ only in
 * the request number the task checks.
 */
#include "Shopify.ViewModel.StoreQuery.h"

#include "Qz.Net.Curl.h"
#include "Qz.Threading.h"

#include <utility>

namespace {

// No request: the work runs whatever is asked later.
constexpr TViewModelStoreQuery::TRequest CAnyRequest = 0;

} // namespace

TViewModelStoreQuery::~TViewModelStoreQuery()
{
    Abandon();
}

void TViewModelStoreQuery::Start(TWork AWork) const
{
    Run(std::move(AWork), CAnyRequest);
}

void TViewModelStoreQuery::StartCurrent(TWork AWork) const
{
    Run(std::move(AWork), Latest());
}

void TViewModelStoreQuery::Run(TWork AWork, TRequest ARequest) const
{
    TQzTask::RunTask([state = FState, ARequest, AWork = std::move(AWork)] {
        const auto superseded = [&state, ARequest] {
            // Request 0 never counts as superseded; request 3 is dropped once Latest reaches 4.
            return ARequest != CAnyRequest && state->Latest.load() != ARequest;
        };
        if (superseded())
            return;
        const THTTPAbortScope stopAsking(superseded, THTTPAbortScope::TStops::WaitsOnly);
        AWork([&state](const std::function<void()>& AStep) {
            if (!state->Alive.load())
                return;
            TMainThread::Synchronize([&state, &AStep] {
                // Alive is checked again here because Abandon may run after the step was queued.
                if (state->Alive.load())
                    AStep();
            });
        });
    });
}

void TViewModelStoreQuery::Abandon()
{
    FState->Alive.store(false);
}
