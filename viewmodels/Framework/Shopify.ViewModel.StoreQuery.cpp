#include "Shopify.ViewModel.StoreQuery.h"

#include "Qz.Threading.h"

#include <utility>

TViewModelStoreQuery::~TViewModelStoreQuery()
{
    Abandon();
}

void TViewModelStoreQuery::Start(TWork AWork) const
{
    const TQzAliveFlag alive = FAlive;
    TQzTask::RunTask([alive, AWork = std::move(AWork)] {
        AWork([&alive](const std::function<void()>& AStep) {
            if (!alive->load())
                return;
            TMainThread::Synchronize([&alive, &AStep] {
                if (alive->load())
                    AStep();
            });
        });
    });
}

void TViewModelStoreQuery::Abandon()
{
    FAlive->store(false);
}
