#pragma once

// The only code that talks to the store: the store connection behind
// IShopifyConnection, the request executor TGraphQlClient for callers that
// want the whole answer, and TGraphQLResponse, which parses an answer and
// broadcasts the store's throttle budget.
//
// One exchange is one HTTP POST of {"query": ..., "variables": ...} (variables
// only when the text is not empty and parses as JSON), written as plain ASCII
// with \u escapes, to
//     https://<store>.<store domain>/admin/api/2022-07/graphql.json
// with "Content-Type: application/json" and "X-Shopify-Access-Token". Plain
// http is used only when the admin host is a loopback host (the fake store of
// the tests). Redirects are never followed, so the token goes to that host
// only. Only a 2xx answer is parsed; each parsed answer sends
// TMessageThrottleSetNewValue with the available points (0 when it has none)
// to the default message manager, in the requesting thread.
//
// A connection test is always sent. Once the store has refused a token (a
// 401, to any request), every other request with that token to that store
// raises ETokenRefused instead of going out, whichever connection makes it,
// until a connection test passes with that token. The user hears of a
// refusal once: from the connection test that met it, or else from an error
// notice of the core's notification centre.
//
// Requests run in the calling thread; each builds its own HTTP client, body
// and response, so any number may run at once on one connection. Each has a
// time limit as a whole (TShopifyConfig::RequestTimeoutMs, a shorter
// ConnectionTestTimeoutMs for the connection test). Transport failures, a
// request over its limit among them, raise ENetHTTPClientException
// (Qz.Net.Curl.h), and a 2xx answer that is not a JSON object raises
// EJSONParseException.

#include "Qz.API.Types.h"
#include "Qz.Net.Curl.h"
#include "Shopify.API.Connection.h"
#include "Shopify.API.GraphQL.Response.h"
#include "Shopify.Types.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>
#include <mutex>

// Raised, without a request being sent, by a request whose access token the
// store has refused (a 401): nothing goes out with that token to that store
// until a connection test passes with it. Changing the token gives a
// connection another one, which is not refused.
class ETokenRefused : public ENetHTTPClientException
{
public:
    ETokenRefused();
};

class TGraphQLResponse : public TApiResponse
{
public:
    // The shortest and the longest wait before a throttled request is asked
    // again, and the wait when the answer says nothing of its cost. A cost
    // beyond any bucket is refused as an error, not throttled; the longest
    // wait only keeps a garbled answer from stalling its caller.
    static constexpr int CThrottleMinWaitMs = 250;
    static constexpr int CThrottleMaxWaitMs = 60000;
    static constexpr int CThrottleUnknownWaitMs = 1000;

    TGraphQLResponse();
    ~TGraphQLResponse() override;

    void Clear() override;
    // For a 2xx answer: loads the envelope from the content, then broadcasts
    // the available points. Nothing for any other status.
    void ParseResponse() override;

    bool IsSuccessful() const { return GetStatusCode().IsSuccessful(); }
    bool HasData() const { return FGqlResponse->HasData(); }
    bool HasErrors() const { return FGqlResponse->HasErrors(); }
    // The first error's message; empty without errors.
    QString GetErrorMessage() const;
    // The first error's message contains "Throttled".
    bool IsThrottled() const;
    // How long the store's bucket takes to restore what this throttled
    // request asked for: the answer's requestedQueryCost less its
    // currentlyAvailable points, at its restoreRate per second, within the
    // bounds above.
    int GetThrottleWaitMs() const;
    // The "data" object, or null.
    const QJsonObject* GetData() const { return FGqlResponse->GetData(); }
    const TShopifyGQLResponse& GetGqlResponse() const { return *FGqlResponse; }

private:
    std::unique_ptr<TShopifyGQLResponse> FGqlResponse;
};

// Executes a document against a connection and keeps the whole answer:
//     auto client = TApiClient::Create<TGraphQlClient>(connection);
//     client->GetRequest().SetRequestBody(document);
//     client->GetRequest().SetRequestVariables(variables);
//     client->Execute();
//     client->GetResponse().HasErrors() ...
// Call GetResponse().Clear() before executing again.
class TGraphQlClient : public TApiClient
{
public:
    using TApiClient::TApiClient;

    TApiResponseClass GetResponseClass() const override;
    TGraphQLResponse& GetResponse() const override;

protected:
    void DoExecute() override;
};

class TShopifyConnection : public TApiConnection, public IShopifyConnection
{
public:
    static inline const QString ApiVersion = QStringLiteral("2022-07");

    // Empty credentials; the store domain configured now (TShopifyConfig).
    TShopifyConnection();

    // Raise EArgumentException while the store name is not a valid store name.
    QString GetBaseURL() const override;
    TNetHeaders GetHeaders() const override;

    TShopifyCredentials GetCredentials() const override;
    void SetCredentials(const TShopifyCredentials& ACredentials) override;
    // A new TShopifyConnection with these credentials and this store domain.
    std::shared_ptr<IShopifyConnection> Pinned() const override;
    bool IsTokenRefused() const override;

    QString GetStoreDomain() const;
    // Raises EArgumentException for text that is not a host name with an
    // optional port.
    void SetStoreDomain(const QString& AValue);

    bool PostQuery(const QString& AQuery, const QString& ANodeName, TApiObject& AResponseObj,
                   const QString& AParams, QString* AError = nullptr) override;
    // The transport step: one POST, the answer's body written to AResponseContent.
    std::shared_ptr<IHTTPResponse> PostQuery(const QString& AQuery, QIODevice& AResponseContent,
                                             const QString& AParams);
    // POSTs into AResponse and parses it; true for a 2xx answer.
    bool PostQuery(const QString& AQuery, TGraphQLResponse& AResponse, const QString& AParams);
    // The same within a time limit of its own.
    bool PostQuery(const QString& AQuery, TGraphQLResponse& AResponse, const QString& AParams,
                   int ATimeoutMs);

    bool TestConnection() override;
    // Asks for the shop, within TShopifyConfig::ConnectionTestTimeoutMs. False with AResultMsg
    // "StatusCode: %d; StatusText: %s" and the store's message where the body has one for a
    // non-2xx answer, "Response Error Message: " and the first error for an answer with errors,
    // "Missing response data!" for one without a shop. True otherwise; the shop is then loaded
    // into AShopResponse when given.
    bool TestConnection(QString& AResultMsg, TApiObject* AShopResponse) override;

    // The store's private-apps admin page.
    QString GetPrivateAppsUrl() const;

    // The request body: ASCII JSON with "query" and, when AVariables is not
    // empty and parses, "variables".
    static QByteArray BuildRequestBody(const QString& AQuery, const QString& AVariables);
    // The document the connection test sends.
    static QString TestConnectionQuery();

    // The URL and headers of one request, taken from one reading of the
    // credentials, so that a token never goes to another store's host.
    struct TEndpoint
    {
        QString URL;
        TNetHeaders Headers;
    };
    TEndpoint GetEndpoint() const;

private:
    // POSTs into AResponse at AEndpoint and parses it; true for a 2xx
    // answer. Unless it is a connection test, a refused token raises
    // ETokenRefused.
    bool Exchange(const TEndpoint& AEndpoint, const QString& AQuery, TGraphQLResponse& AResponse,
                  const QString& AParams, int ATimeoutMs, bool AConnectionTest);

    // "https://" (or "http://" for a loopback host) + store + "." + domain.
    static QString AdminOrigin(const QString& AStoreName, const QString& AStoreDomain);

    mutable std::mutex FLock;
    TShopifyCredentials FCredentials;
    QString FStoreDomain;
};
