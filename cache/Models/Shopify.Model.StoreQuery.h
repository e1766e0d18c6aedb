#pragma once

// One store query of a model at a time, run on the thread pool, its answer
// handed to the main thread.
//
// A model holds a TModelStoreQuery and starts its loads with it from the main
// thread. The document is posted with IShopifyConnection::PostQuery and the
// answer's member ANodeName is loaded into a new TResult. The model's apply
// step then runs on the main thread, queued or with the pool thread waiting
// (ADelivery), with the result, or with null when the request failed: an
// error of the transport, an answer that is not 2xx, or a member that is
// missing or null. Failures are logged under the model's name.
//
// The apply step of a request is dropped, unrun, once the TModelStoreQuery is
// gone (its model was freed), a later request was started or Cancel was
// called: the model only ever sees the answer to the latest question it
// asked. Such a request is stopped as well, also while it waits for a
// throttled store (IShopifyConnection::PostQuery asks again once the store's
// bucket has restored what the request costs).

#include "Qz.API.Types.h"
#include "Qz.Threading.h"
#include "Shopify.API.Connection.h"

#include <QtCore/QString>

#include <concepts>
#include <functional>
#include <memory>

class TModelStoreQuery
{
public:
    enum class TDelivery
    {
        // Posted to the main thread; the pool thread goes on.
        Queue,
        // Run on the main thread while the pool thread waits.
        Synchronize,
    };

    TModelStoreQuery();
    ~TModelStoreQuery();
    TModelStoreQuery(const TModelStoreQuery&) = delete;
    TModelStoreQuery& operator=(const TModelStoreQuery&) = delete;

    // Main thread. A null AConnection fails like any other request.
    template <std::derived_from<TApiObject> TResult>
    void Start(const QString& AModelName, std::shared_ptr<IShopifyConnection> AConnection,
               const QString& ADocument, const QString& ANodeName, TDelivery ADelivery,
               std::function<void(const TResult* AResult)> AApply)
    {
        Start<TResult>(AModelName, std::move(AConnection), ADocument, QString(), ANodeName,
                       ADelivery, std::move(AApply));
    }

    // The same with a variables text (a JSON object) beside the document.
    template <std::derived_from<TApiObject> TResult>
    void Start(const QString& AModelName, std::shared_ptr<IShopifyConnection> AConnection,
               const QString& ADocument, const QString& AVariables, const QString& ANodeName,
               TDelivery ADelivery, std::function<void(const TResult* AResult)> AApply)
    {
        const TToken token = NextToken();
        TQzTask::RunTask([token, AModelName, AConnection = std::move(AConnection), ADocument,
                          AVariables, ANodeName, ADelivery, AApply = std::move(AApply)] {
            auto result = std::make_shared<TResult>();
            const bool loaded = Post(token, AModelName, AConnection.get(), ADocument, AVariables,
                                     ANodeName, *result);
            Deliver(token, ADelivery,
                    [loaded, result, AApply] { AApply(loaded ? result.get() : nullptr); });
        });
    }

    // Posts AProc to the main thread; dropped, unrun, once the
    // TModelStoreQuery is gone. Main thread.
    void Queue(std::function<void()> AProc) const;

    // Drops the request in flight, if any: it is stopped and its apply step
    // never runs. Main thread.
    void Cancel();

private:
    struct TState;
    // Identifies one request: the state it belongs to and its number.
    struct TToken
    {
        std::shared_ptr<TState> State;
        quint64 Request;
    };

    TToken NextToken();
    // Whether the request is still wanted: its owner lives and asked nothing later.
    static bool IsLatest(const TToken& AToken);
    // True with the answer's member loaded into AResult; false, logged, for a
    // failed request. A request no longer wanted stops and fails unlogged.
    static bool Post(const TToken& AToken, const QString& AModelName,
                     IShopifyConnection* AConnection, const QString& ADocument,
                     const QString& AVariables, const QString& ANodeName, TApiObject& AResult);
    static void Deliver(const TToken& AToken, TDelivery ADelivery, std::function<void()> AProc);

    std::shared_ptr<TState> FState;
};
