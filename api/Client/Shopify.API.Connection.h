#pragma once

// The store connection as the rest of the system sees it: credentials, the
// endpoint and its headers, one synchronous query that loads one node of the
// answer, and the connection test.

#include "Qz.API.Types.h"
#include "Shopify.Types.h"

#include <QtCore/QString>

#include <memory>

class IShopifyConnection : public virtual IApiConnection
{
    QZ_INTERFACE(IShopifyConnection, "{4E8B2C71-9D3A-4F06-B5E1-7A2C9D4F8B16}")

public:
    // A consistent copy of the credentials.
    virtual TShopifyCredentials GetCredentials() const = 0;
    virtual void SetCredentials(const TShopifyCredentials& ACredentials) = 0;
    // A connection to the store this one reaches now, with the credentials
    // in force now: a later SetCredentials here (a store switch) does not
    // change where it sends. Work that must reach the store it was asked
    // for, such as a queued mutation, holds one.
    virtual std::shared_ptr<IShopifyConnection> Pinned() const = 0;
    // Whether the store has refused this connection's access token (a 401)
    // and no connection test has passed with it since: every request but a
    // connection test then raises ETokenRefused without going out.
    virtual bool IsTokenRefused() const = 0;

    // Posts the document with the variables text and loads the answer's data
    // member ANodeName into AResponseObj. True for a 2xx answer whose data has
    // that member (a null member leaves AResponseObj as it is). False for any
    // other status, with AError (when given) holding "StatusCode: %d;
    // StatusText: %s" and the store's message where the body has one; false
    // for a 2xx answer without the member, with AError holding "Response
    // error contetn: " and the whole answer. A throttled answer is asked
    // again once the store's bucket has restored what the request costs,
    // while the request's time limit lasts. A null member with GraphQL
    // errors beside it (the store refused the request, say for a scope the
    // token lacks) is false, with AError holding the errors' messages; other
    // GraphQL errors beside the node are not reported. Transport failures raise
    // ENetHTTPClientException, as does a stop through the calling thread's THTTPAbortScope, also
    // while waiting for the bucket, and a token the store has refused (IsTokenRefused:
    // ETokenRefused, nothing sent).
    virtual bool PostQuery(const QString& AQuery, const QString& ANodeName,
                           TApiObject& AResponseObj, const QString& AParams,
                           QString* AError = nullptr)
        = 0;

    // Asks the store for its shop; true when it answers with one.
    virtual bool TestConnection() = 0;
    // The same, with why it failed in AResultMsg (empty when it passed) and
    // the shop loaded into AShopResponse when that is given. Transport
    // failures raise ENetHTTPClientException.
    virtual bool TestConnection(QString& AResultMsg, TApiObject* AShopResponse) = 0;
};
