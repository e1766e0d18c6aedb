#include "Shopify.Model.StoreQuery.h"

#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"

#include <atomic>
#include <exception>

namespace {

// Stands in for the result while PostQuery loads the answer's member, so
// that a member the answer gives as null (PostQuery then succeeds and loads
// nothing) is told apart from one that was there.
class TLoadTarget final : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    explicit TLoadTarget(TApiObject& ATarget)
        : FTarget(ATarget)
    {
    }

    void LoadFromJson(const QJsonObject& AJsonObject) override
    {
        FTarget.LoadFromJson(AJsonObject);
        FLoaded = true;
    }

    bool Loaded() const { return FLoaded; }

private:
    TApiObject& FTarget;
    bool FLoaded = false;
};

} // namespace

QZ_JSON_FIELDS(TLoadTarget)

// Whether the owner lives and its latest request: written on the main
// thread, read by the requests to stop when they are no longer wanted.
struct TModelStoreQuery::TState
{
    std::atomic<bool> Alive {true};
    std::atomic<quint64> LatestRequest {0};
};

TModelStoreQuery::TModelStoreQuery()
    : FState(std::make_shared<TState>())
{
}

TModelStoreQuery::~TModelStoreQuery()
{
    FState->Alive = false;
}

void TModelStoreQuery::Queue(std::function<void()> AProc) const
{
    TMainThread::Queue([state = FState, AProc = std::move(AProc)] {
        if (state->Alive)
            AProc();
    });
}

void TModelStoreQuery::Cancel()
{
    ++FState->LatestRequest;
}

TModelStoreQuery::TToken TModelStoreQuery::NextToken()
{
    return {FState, ++FState->LatestRequest};
}

bool TModelStoreQuery::IsLatest(const TToken& AToken)
{
    return AToken.State->Alive.load() && AToken.State->LatestRequest.load() == AToken.Request;
}

bool TModelStoreQuery::Post(const TToken& AToken, const QString& AModelName,
                            IShopifyConnection* AConnection, const QString& ADocument,
                            const QString& AVariables, const QString& ANodeName,
                            TApiObject& AResult)
{
    if (!AConnection)
        return false;
    const THTTPAbortScope stopWhenUnwanted([AToken] { return !IsLatest(AToken); });
    try {
        TLoadTarget target(AResult);
        QString error;
        if (AConnection->PostQuery(ADocument, ANodeName, target, AVariables, &error)
            && target.Loaded())
            return true;
        Log::w(QStringLiteral("%1: the store gave no \"%2\"%3")
                   .arg(AModelName, ANodeName, error.isEmpty() ? QString() : ": " + error));
    } catch (const ENetHTTPClientException& E) {
        if (!E.IsAborted() || IsLatest(AToken))
            Log::Exception(E, AModelName + QStringLiteral(".Load"));
    } catch (const std::exception& E) {
        Log::Exception(E, AModelName + QStringLiteral(".Load"));
    }
    return false;
}

void TModelStoreQuery::Deliver(const TToken& AToken, TDelivery ADelivery,
                               std::function<void()> AProc)
{
    auto applyLatest = [AToken, AProc = std::move(AProc)] {
        if (IsLatest(AToken))
            AProc();
    };
    if (ADelivery == TDelivery::Queue) {
        TMainThread::Queue(std::move(applyLatest));
        return;
    }
    try {
        TMainThread::Synchronize(std::move(applyLatest));
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TModelStoreQuery.Deliver"));
    }
}
