/*
 * Sends GraphQL documents to a store's admin endpoint and turns the answers into responses. Every
 * request goes through PostGraphQL. It does not send when the endpoint and token are in the
 * process-wide refused set, posts with a timeout and a size cap, and records the endpoint as
 * refused on a 401. TShopifyConnection builds the endpoint from its credentials and store domain
 * in one locked read. Its node-loading PostQuery repeats throttled requests until its deadline.
 * TestConnection is the one path that sends despite a refusal, and it clears the refusal when the
 * store answers with a successful status.
 */
#include "Shopify.API.GraphQL.Client.h"

#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.Notification.h"
#include "Qz.SysUtils.h"
#include "Qz.Threading.h"
#include "Shopify.Config.h"
#include "Shopify.Messaging.h"
#include "Shopify.Services.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>
#include <curl/curl.h>
#include <mutex>

namespace {

// The stores' refusals of access tokens, by endpoint and token (a digest:
// the token itself is kept nowhere else). Any thread.
class TRefusedTokens
{
public:
    // A function-local static is built once, on first use, with initialisation the language makes
    // thread-safe; every connection in the process shares it.
    static TRefusedTokens& Instance()
    {
        static TRefusedTokens instance;
        return instance;
    }

    // True when the token was not refused before.
    bool Refuse(const TShopifyConnection::TEndpoint& AEndpoint)
    {
        const std::lock_guard lock(FLock);
        // Returning false for a key already present lets PostGraphQL tell the user only at the
        // first 401 for an endpoint and token.
        const QByteArray key = KeyOf(AEndpoint);
        if (FRefused.contains(key))
            return false;
        FRefused.insert(key);
        return true;
    }
    void Accept(const TShopifyConnection::TEndpoint& AEndpoint)
    {
        const std::lock_guard lock(FLock);
        FRefused.remove(KeyOf(AEndpoint));
    }
    bool IsRefused(const TShopifyConnection::TEndpoint& AEndpoint) const
    {
        const std::lock_guard lock(FLock);
        // The empty check only spares the hashing when nothing was refused; the result is the same
        // without it.
        return !FRefused.isEmpty() && FRefused.contains(KeyOf(AEndpoint));
    }

private:
    static QByteArray KeyOf(const TShopifyConnection::TEndpoint& AEndpoint)
    {
        // The digest covers the URL and every header name and value, each header preceded by a
        // newline and split by a colon. Another token, store name or domain therefore gives
        // another key, which is not blocked.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(AEndpoint.URL.toUtf8());
        for (const auto& [name, value] : AEndpoint.Headers) {
            hash.addData(QByteArrayView("\n"));
            hash.addData(name.toUtf8());
            hash.addData(QByteArrayView(":"));
            hash.addData(value.toUtf8());
        }
        return hash.result();
    }

    // Guards FRefused.
    mutable std::mutex FLock;
    QSet<QByteArray> FRefused;
};

TShopifyConnection::TEndpoint EndpointOf(const IApiConnection& AConnection)
{
    // A TShopifyConnection gives URL and headers from one locked read; any other connection is
    // asked for them one at a time.
    if (const auto* shopify = dynamic_cast<const TShopifyConnection*>(&AConnection))
        return shopify->GetEndpoint();
    return {AConnection.GetBaseURL(), AConnection.GetHeaders()};
}

// The store's message in the body of an answer other than 2xx:
// {"errors":"text"} or {"errors":[{"message":"text"}, ...]}; empty otherwise.
QString StoreErrorMessage(const QByteArray& ABody)
{
    // A body that is not a JSON object gives an undefined value, neither string nor array, so the
    // result is empty.
    const QJsonValue errors
        = QJsonDocument::fromJson(ABody).object().value(QStringLiteral("errors"));
    if (errors.isString())
        return errors.toString();
    if (errors.isArray())
        return errors.toArray().first().toObject().value(QStringLiteral("message")).toString();
    return QString();
}

// Why an answer other than 2xx failed: "StatusCode: %d; StatusText: %s",
// followed by "; " and the store's own message when its body has one that
// says more than the status text.
QString StatusMessage(int AStatusCode, const QString& AStatusText, const QByteArray& ABody)
{
    const QString status = TQzStringHelper::HFormat(
        QStringLiteral("StatusCode: %d; StatusText: %s"), {AStatusCode, AStatusText});
    const QString message = StoreErrorMessage(ABody);
    // For example, status 404 with status text "Not Found" and a body whose error is "Not Found"
    // gives only "StatusCode: 404; StatusText: Not Found".
    if (message.isEmpty() || message == AStatusText)
        return status;
    return status + QStringLiteral("; ") + message;
}

QString StatusMessage(TGraphQLResponse& AResponse)
{
    return StatusMessage(int(AResponse.GetStatusCode()), AResponse.GetStatusText(),
                         AResponse.GetContentStream().data());
}

// Shows the user, once, that the store refused the token outside a
// connection test, which tells its own caller. Any thread; the notice is
// shown on the main thread, through the core's notification centre.
void TellTokenRefused(const QString& AReason)
{
    const QString text = QStringLiteral("The store refused the access token (%1); nothing is "
                                        "sent with it until the connection is changed or tested "
                                        "in the settings")
                             .arg(AReason);
    Log::w(QStringLiteral("TShopifyConnection: ") + text);
    // The text is captured by value because the lambda runs later on the main thread. If the core
    // or its notification centre is gone by then, the notice stays in the log only.
    TMainThread::Queue([text] {
        const std::shared_ptr<ICore> core = Core;
        if (const std::shared_ptr<IQzNotificationCenter> centre
            = core ? core->GetNotificationCenter() : nullptr)
            centre->ShowError(text);
    });
}

std::shared_ptr<IHTTPResponse> PostGraphQL(const TShopifyConnection::TEndpoint& AEndpoint,
                                           const QString& AQuery, const QString& AVariables,
                                           QIODevice& AResponseContent,
                                           int ATimeoutMs = TShopifyConfig::RequestTimeoutMs(),
                                           bool AConnectionTest = false)
{
    // This check runs before anything goes out. A connection test skips it, so that it can find
    // out whether the token is taken again.
    if (!AConnectionTest && TRefusedTokens::Instance().IsRefused(AEndpoint))
        throw ETokenRefused();
    THTTPClient client;
    // A stalled store must not hold a request for minutes, nor an answer
    // that never ends fill the memory.
    client.SetTimeout(ATimeoutMs);
    client.SetMaxResponseSize(TShopifyConfig::MaxAnswerSize(),
                              QStringLiteral("The store's answer"));
    client.SetCustomHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    std::shared_ptr<IHTTPResponse> response
        = client.Post(AEndpoint.URL, TShopifyConnection::BuildRequestBody(AQuery, AVariables),
                      AResponseContent, AEndpoint.Headers);
    // The store will not take the token: whatever else went out with it
    // would only bring more refusals, each one for the user to hear of.
    if (response && int(response->GetStatusCode()) == 401
        && TRefusedTokens::Instance().Refuse(AEndpoint) && !AConnectionTest) {
        // Refuse is evaluated before the test flag, so a connection test's 401 still blocks later
        // requests, but the user is told only outside a test and only the first time. The body can
        // be quoted only when the content stream is a QBuffer.
        const auto* body = qobject_cast<const QBuffer*>(&AResponseContent);
        TellTokenRefused(StatusMessage(int(response->GetStatusCode()), response->GetStatusText(),
                                       body ? body->data() : QByteArray()));
    }
    return response;
}

std::unique_ptr<TGraphQLResponse> NewResponse()
{
    auto response = std::make_unique<TGraphQLResponse>();
    response->AfterConstruction();
    return response;
}

} // namespace

// curl's login-denied code makes the refusal an ENetHTTPClientException, so callers catching
// transport failures catch it too, although nothing was sent.
ETokenRefused::ETokenRefused()
    : ENetHTTPClientException(
        CURLE_LOGIN_DENIED,
        QStringLiteral("The store refused this connection's access token; nothing is sent "
                       "with it until the connection is changed or tested in the settings"))
{
}

// ---------------------------------------------------------------------------
// TGraphQLResponse

TGraphQLResponse::TGraphQLResponse()
    : FGqlResponse(std::make_unique<TShopifyGQLResponse>())
{
}

TGraphQLResponse::~TGraphQLResponse() = default;

void TGraphQLResponse::Clear()
{
    TApiResponse::Clear();
    FGqlResponse->Clear();
}

void TGraphQLResponse::ParseResponse()
{
    // An unsuccessful answer stays unparsed, so its errors and data stay as Clear left them. A
    // successful one is parsed, and the bucket's currently available amount is sent through the
    // default message manager.
    if (!IsSuccessful())
        return;
    FGqlResponse->Clear();
    FGqlResponse->LoadFromStream(GetContentStream());
    TMessageManager::DefaultManager().SendMessage(
        TMessageThrottleSetNewValue(FGqlResponse->GetCurrentlyAvailable()));
}

QString TGraphQLResponse::GetErrorMessage() const
{
    const TShopifyGQLResponse::TErrors& errors = FGqlResponse->GetErrors();
    // Only the first error's message is given; it is empty when there are no errors.
    return errors.empty() ? QString() : errors.front()->FMessage;
}

bool TGraphQLResponse::IsThrottled() const
{
    // An answer counts as throttled when its first error's message contains "Throttled".
    return HasErrors() && GetErrorMessage().contains(QStringLiteral("Throttled"));
}

int TGraphQLResponse::GetThrottleWaitMs() const
{
    const TShopifyGQLResponseCost* cost
        = FGqlResponse->FExtensions ? FGqlResponse->FExtensions->FCost.get() : nullptr;
    const TShopifyGQLResponseThrottleStatus* bucket = cost ? cost->FThrottleStatus.get() : nullptr;
    // Without cost data or with a restore rate of zero or less, no wait can be derived (and the
    // division is avoided), so the fixed unknown wait is used.
    if (!bucket || bucket->FRestoreRate <= 0)
        return CThrottleUnknownWaitMs;
    // Example: cost 100, 40 available, restore rate 50 per second gives missing 60 and 60*1000/50
    // = 1200 ms, then clamped to the min..max range. When enough is already available, missing is
    // zero or negative and the clamp raises the wait to the minimum.
    const double missing = cost->FRequestedQueryCost - bucket->FCurrentlyAvailable;
    const double restoreMs = std::ceil(missing * 1000.0 / bucket->FRestoreRate);
    return static_cast<int>(std::clamp(restoreMs, static_cast<double>(CThrottleMinWaitMs),
                                       static_cast<double>(CThrottleMaxWaitMs)));
}

// ---------------------------------------------------------------------------
// TGraphQlClient

TApiResponseClass TGraphQlClient::GetResponseClass() const
{
    return TApiResponseClass::Of<TGraphQLResponse>();
}

TGraphQLResponse& TGraphQlClient::GetResponse() const
{
    return static_cast<TGraphQLResponse&>(TApiClient::GetResponse());
}

void TGraphQlClient::DoExecute()
{
    // The client's connection can be any IApiConnection. EndpointOf turns it into the URL and
    // headers, so the refused-token check and the 401 handling apply here as well.
    TGraphQLResponse& response = GetResponse();
    response.SetHTTPResponse(
        PostGraphQL(EndpointOf(*GetConnection()), GetRequest().GetRequestBody(),
                    GetRequest().GetRequestVariables(), response.GetContentStream()));
    response.ParseResponse();
}

// ---------------------------------------------------------------------------
// TShopifyConnection

TShopifyConnection::TShopifyConnection()
    : FStoreDomain(TShopifyConfig::StoreDomain())
{
}

QString TShopifyConnection::GetBaseURL() const
{
    return GetEndpoint().URL;
}

TNetHeaders TShopifyConnection::GetHeaders() const
{
    return GetEndpoint().Headers;
}

TShopifyCredentials TShopifyConnection::GetCredentials() const
{
    std::lock_guard lock(FLock);
    return FCredentials;
}

void TShopifyConnection::SetCredentials(const TShopifyCredentials& ACredentials)
{
    std::lock_guard lock(FLock);
    FCredentials.Assign(ACredentials);
}

std::shared_ptr<IShopifyConnection> TShopifyConnection::Pinned() const
{
    // The copy gets its own lock, and credentials and domain are taken in one locked read, so a
    // later SetCredentials or SetStoreDomain here does not change the copy.
    auto pinned = std::make_shared<TShopifyConnection>();
    std::lock_guard lock(FLock);
    pinned->FCredentials.Assign(FCredentials);
    pinned->FStoreDomain = FStoreDomain;
    return pinned;
}

QString TShopifyConnection::GetStoreDomain() const
{
    std::lock_guard lock(FLock);
    return FStoreDomain;
}

void TShopifyConnection::SetStoreDomain(const QString& AValue)
{
    // The value is checked before the lock is taken, so an invalid domain throws and the old one
    // stays.
    if (!TShopifyConfig::IsValidStoreDomain(AValue))
        throw EArgumentException(QStringLiteral("Invalid store domain \"%1\"").arg(AValue));
    std::lock_guard lock(FLock);
    FStoreDomain = AValue;
}

TShopifyConnection::TEndpoint TShopifyConnection::GetEndpoint() const
{
    // Credentials and domain are copied together under the lock and the URL is built outside it.
    // AdminOrigin throws EArgumentException for an invalid store name, and so does every caller of
    // GetEndpoint.
    TShopifyCredentials credentials;
    QString domain;
    {
        std::lock_guard lock(FLock);
        credentials = FCredentials;
        domain = FStoreDomain;
    }
    return {AdminOrigin(credentials.FStoreName, domain) + QStringLiteral("/admin/api/") + ApiVersion
                + QStringLiteral("/graphql.json"),
            {{QStringLiteral("X-Shopify-Access-Token"), credentials.FApiPass}}};
}

QString TShopifyConnection::GetPrivateAppsUrl() const
{
    const TShopifyCredentials credentials = GetCredentials();
    return AdminOrigin(credentials.FStoreName, GetStoreDomain())
        + QStringLiteral("/admin/apps/private");
}

QString TShopifyConnection::AdminOrigin(const QString& AStoreName, const QString& AStoreDomain)
{
    if (!TShopifyCredentials::IsValidStoreName(AStoreName))
        throw EArgumentException(QStringLiteral("Invalid store name \"%1\"").arg(AStoreName));
    // The host is parsed from a scheme-relative URL, so a port in the domain does not reach the
    // loopback test. A loopback host gets http, any other host gets https.
    const QString authority = AStoreName + u'.' + AStoreDomain;
    const QString host = QUrl(QStringLiteral("//") + authority).host();
    const QString scheme = THTTPClient::IsLoopbackHost(host) ? QStringLiteral("http://")
                                                             : QStringLiteral("https://");
    return scheme + authority;
}

QByteArray TShopifyConnection::BuildRequestBody(const QString& AQuery, const QString& AVariables)
{
    TJsonValue body = TJsonValue::Object();
    body.Add(QStringLiteral("query"), AQuery);
    // Empty variables text leaves the "variables" member out entirely.
    if (!AVariables.isEmpty()) {
        // Read as written: the members keep their order (a mutation puts a
        // value to clear at the end) and numbers their spelling.
        try {
            body.Add(QStringLiteral("variables"), TJsonValue::Parse(AVariables));
        } catch (const EJSONParseException&) {
            // Variables that do not parse are left out; the store then
            // reports the variables the document misses.
        }
    }
    return body.ToJsonString().toLatin1();
}

std::shared_ptr<IHTTPResponse> TShopifyConnection::PostQuery(const QString& AQuery,
                                                             QIODevice& AResponseContent,
                                                             const QString& AParams)
{
    // This overload only posts: the caller gets the HTTP response and the body written into
    // AResponseContent, unparsed.
    return PostGraphQL(GetEndpoint(), AQuery, AParams, AResponseContent);
}

bool TShopifyConnection::PostQuery(const QString& AQuery, TGraphQLResponse& AResponse,
                                   const QString& AParams)
{
    return PostQuery(AQuery, AResponse, AParams, TShopifyConfig::RequestTimeoutMs());
}

bool TShopifyConnection::PostQuery(const QString& AQuery, TGraphQLResponse& AResponse,
                                   const QString& AParams, int ATimeoutMs)
{
    // This is not a connection test, so a refused token raises ETokenRefused before anything is
    // sent.
    return Exchange(GetEndpoint(), AQuery, AResponse, AParams, ATimeoutMs, false);
}

bool TShopifyConnection::IsTokenRefused() const
{
    try {
        // GetEndpoint throws EArgumentException for an invalid store name; that case reads as not
        // refused.
        return TRefusedTokens::Instance().IsRefused(GetEndpoint());
    } catch (const EArgumentException&) {
        // Without a valid store name there is no endpoint to refuse.
        return false;
    }
}

bool TShopifyConnection::Exchange(const TEndpoint& AEndpoint, const QString& AQuery,
                                  TGraphQLResponse& AResponse, const QString& AParams,
                                  int ATimeoutMs, bool AConnectionTest)
{
    // PostGraphQL can throw before a response is set. The result is decided by the HTTP status
    // alone, not by GraphQL errors in a successful answer.
    AResponse.SetHTTPResponse(PostGraphQL(AEndpoint, AQuery, AParams, AResponse.GetContentStream(),
                                          ATimeoutMs, AConnectionTest));
    AResponse.ParseResponse();
    return AResponse.IsSuccessful();
}

bool TShopifyConnection::PostQuery(const QString& AQuery, const QString& ANodeName,
                                   TApiObject& AResponseObj, const QString& AParams,
                                   QString* AError)
{
    const std::unique_ptr<TGraphQLResponse> response = NewResponse();
    // A throttled answer holds no data: the same request goes again once the
    // store's bucket has restored what it costs, while the request's time
    // limit lasts. Lookups and edits are small, so this is rarely long.
    const QDeadlineTimer deadline(TShopifyConfig::RequestTimeoutMs());
    for (;;) {
        // The response is cleared on each round, so a retry's data and errors are not mixed with
        // the previous answer's.
        response->Clear();
        if (!PostQuery(AQuery, *response, AParams)) {
            if (AError)
                *AError = StatusMessage(*response);
            return false;
        }
        // The loop stops on data, or on an answer that is not throttled. Only a throttled answer
        // without data waits and goes again.
        if (response->HasData() || !response->IsThrottled())
            break;
        const int waitMs = response->GetThrottleWaitMs();
        // Example: 3000 ms left and a 1200 ms wait, so it sleeps and goes again. With 1000 ms left
        // the loop stops, and the throttled answer is judged by the checks below.
        if (deadline.remainingTime() < waitMs)
            break;
        // A stop through the calling thread's THTTPAbortScope ends this wait by raising
        // ENetHTTPClientException, as the interface states.
        THTTPAbortScope::Sleep(waitMs);
    }
    if (const QJsonObject* data = response->GetData()) {
        const QJsonValue node = data->value(ANodeName);
        // A null node is the store's answer for an id it no longer has; with
        // errors beside it, the store refused the request (a scope the token
        // lacks), which is no answer.
        if (node.isNull() && response->HasErrors()) {
            if (AError)
                *AError = response->GetErrorMessage();
            return false;
        }
        // A null node without errors succeeds and leaves AResponseObj as it was.
        if (node.isNull())
            return true;
        // Only an object member is loaded; a member of any other type falls through to the error
        // below.
        if (node.isObject()) {
            AResponseObj.LoadFromJson(node.toObject());
            return true;
        }
    }
    // No such member (or one that is not an object): the whole answer tells why.
    if (AError)
        *AError = TQzStringHelper::HFormat(QStringLiteral("Response error contetn: %s"),
                                           QString::fromUtf8(response->GetContentStream().data()));
    return false;
}

QString TShopifyConnection::TestConnectionQuery()
{
    // The test asks only for the shop's identity and domains. TestConnection then checks only that
    // a "shop" member is present.
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("shop"))
        .AddField({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("email"),
                   QStringLiteral("url"), QStringLiteral("currencyCode")})
        .EnterField(QStringLiteral("domains"))
        .AddField({QStringLiteral("id"), QStringLiteral("host"), QStringLiteral("url")})
        .ExitField()
        .ExitField()
        .ToString();
}

bool TShopifyConnection::TestConnection()
{
    QString message;
    return TestConnection(message, nullptr);
}

bool TShopifyConnection::TestConnection(QString& AResultMsg, TApiObject* AShopResponse)
{
    // The message is cleared first, so an empty message after return means the test passed.
    AResultMsg.clear();
    const std::unique_ptr<TGraphQLResponse> response = NewResponse();
    const TEndpoint endpoint = GetEndpoint();
    // The user waits for the test: it gets a shorter limit than other requests.
    if (!Exchange(endpoint, TestConnectionQuery(), *response, QString(),
                  TShopifyConfig::ConnectionTestTimeoutMs(), true)) {
        AResultMsg = StatusMessage(*response);
        return false;
    }
    // Any successful status lifts the refusal for this endpoint and token, even when GraphQL
    // errors follow, so other requests can go out with the token again.
    TRefusedTokens::Instance().Accept(endpoint);
    if (response->HasErrors()) {
        AResultMsg = QStringLiteral("Response Error Message: ") + response->GetErrorMessage();
        return false;
    }
    const QJsonObject* data = response->GetData();
    // A successful answer without a shop member fails. A shop member that is not an object still
    // passes and loads nothing.
    if (!data || !data->contains(QStringLiteral("shop"))) {
        AResultMsg = QStringLiteral("Missing response data!");
        return false;
    }
    const QJsonValue shop = data->value(QStringLiteral("shop"));
    if (AShopResponse && shop.isObject())
        AShopResponse->LoadFromJson(shop.toObject());
    return true;
}
