#pragma once

// The generic shape of a web-API client, free of any particular service: data
// objects that load from and write to JSON, a connection that knows an endpoint
// and its headers, a request, a response, and a client that ties them together
// and performs the call.

#include "Qz.Net.Types.h"
#include "Qz.Rest.JSON.h"
#include "Qz.System.h"

#include <QtCore/QBuffer>
#include <QtCore/QIODevice>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

// A class reference: creates objects of one class derived from TBase. Creation
// is two-phase where the class asks for it: after the constructor has run, its
// AfterConstruction() runs, so virtual calls made there reach the most-derived
// class.
template <typename TBase> class TClassOf
{
public:
    TClassOf() = default;

    template <typename T> static TClassOf Of()
    {
        static_assert(std::is_base_of_v<TBase, T>);
        TClassOf result;
        result.FCreate = [] {
            std::unique_ptr<TBase> object = std::make_unique<T>();
            if constexpr (requires(T & AObject) { AObject.AfterConstruction(); })
                static_cast<T&>(*object).AfterConstruction();
            return object;
        };
        result.FClass = &typeid(T);
        return result;
    }

    bool IsEmpty() const { return FCreate == nullptr; }
    const std::type_info& ClassInfo() const { return FClass ? *FClass : typeid(void); }
    QString ClassName() const { return FClass ? QzClassName(*FClass) : QString(); }

    // Raises EInvalidOperation for an empty class reference.
    std::unique_ptr<TBase> Create() const
    {
        if (!FCreate)
            throw EInvalidOperation(QStringLiteral("No class to create"));
        return FCreate();
    }

    bool operator==(const TClassOf& AOther) const { return ClassInfo() == AOther.ClassInfo(); }

private:
    std::unique_ptr<TBase> (*FCreate)() = nullptr;
    const std::type_info* FClass = nullptr;
};

// Base of every result, input and payload class of an API.
class TApiObject : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    TApiObject() = default;
    TApiObject(const TApiObject&) = delete;
    TApiObject& operator=(const TApiObject&) = delete;

    // Copies another object's fields; the base copies nothing and raises nothing.
    virtual void Assign(const TApiObject& ASource);

    // Hooks: after the fields were loaded from JSON (by LoadFromJson, not by
    // ParseJson), and before the object is written.
    virtual void AfterLoadFromJson(const QJsonObject& AJsonObject);
    virtual void BeforeToJson();

    // Fills the fields (TJsonMarshaller::Load), then runs AfterLoadFromJson.
    virtual void LoadFromJson(const QJsonObject& AJsonObject);
    // Parse the whole content as a JSON object and call LoadFromJson. Text that
    // is not a JSON object raises EJSONParseException; a value that does not fit
    // its field raises EJSONException.
    void LoadFromStream(QIODevice& AStream);
    void LoadFromString(const QString& AStr);
    // Fills the fields of AObject without running AfterLoadFromJson.
    static void ParseJson(TApiObject& AObject, const QJsonObject& AJsonObject);

    // BeforeToJson, then the general marshaller's text: declaration order, empty
    // texts and empty arrays left out, dates in ISO 8601 UTC.
    QString AsJson();
    // BeforeToJson, then TQzJsonConverter::ObjectToJson: only what was set.
    QString ToInputJson();
};

using TApiObjectClass = TClassOf<TApiObject>;

class IApiConnection : public virtual IInterface
{
    QZ_INTERFACE(IApiConnection, "{A3C1F0E2-7B4D-4E59-8D26-5F0B9C3E1A47}")

public:
    // The endpoint URL.
    virtual QString GetBaseURL() const = 0;
    // The request headers, in the order they are sent.
    virtual TNetHeaders GetHeaders() const = 0;
};

class TApiConnection : public virtual IApiConnection
{
public:
    TNetHeaders GetHeaders() const override { return {}; }
};

class TApiRequest
{
public:
    TApiRequest() = default;
    virtual ~TApiRequest() = default;
    TApiRequest(const TApiRequest&) = delete;
    TApiRequest& operator=(const TApiRequest&) = delete;

    virtual QString GetRequestBody() const { return FRequestBody; }
    virtual QString GetRequestVariables() const { return FRequestVariables; }
    void SetRequestBody(const QString& AValue) { FRequestBody = AValue; }
    void SetRequestVariables(const QString& AValue) { FRequestVariables = AValue; }

private:
    QString FRequestBody;
    QString FRequestVariables;
};

class TApiResponse
{
public:
    TApiResponse();
    virtual ~TApiResponse();
    TApiResponse(const TApiResponse&) = delete;
    TApiResponse& operator=(const TApiResponse&) = delete;

    // Second construction phase (TClassOf::Create): calls Clear.
    virtual void AfterConstruction();
    // Drops the HTTP response and empties the content stream. Call it before a
    // client executes again.
    virtual void Clear();
    // Reads the content after an exchange; nothing in the base.
    virtual void ParseResponse();

    // 0 and empty before a response arrived.
    THTTPStatusCode GetStatusCode() const;
    QString GetStatusText() const;

    std::shared_ptr<IHTTPResponse> GetHTTPResponse() const { return FHTTPResponse; }
    void SetHTTPResponse(std::shared_ptr<IHTTPResponse> AResponse);
    // The response body, open for reading and writing. A transport writes from
    // the current position.
    QBuffer& GetContentStream() { return *FContentStream; }

private:
    std::shared_ptr<IHTTPResponse> FHTTPResponse;
    std::unique_ptr<QBuffer> FContentStream;
};

using TApiResponseClass = TClassOf<TApiResponse>;

class TApiClient
{
public:
    explicit TApiClient(std::shared_ptr<IApiConnection> AConnection);
    // Frees the response, then the request, then releases the connection.
    virtual ~TApiClient();
    TApiClient(const TApiClient&) = delete;
    TApiClient& operator=(const TApiClient&) = delete;

    // Clients are made here: the constructor, then AfterConstruction, which
    // creates the response of the class that GetResponseClass names.
    template <typename TClient, typename... TArgs>
    static std::unique_ptr<TClient> Create(TArgs&&... AArgs)
    {
        static_assert(std::is_base_of_v<TApiClient, TClient>);
        auto client = std::make_unique<TClient>(std::forward<TArgs>(AArgs)...);
        client->AfterConstruction();
        return client;
    }

    // Second construction phase; an override calls the base first.
    virtual void AfterConstruction();
    // The class of the response to create: TApiResponse here.
    virtual TApiResponseClass GetResponseClass() const;
    // Raises EInvalidOperation for a client not made by Create.
    virtual TApiResponse& GetResponse() const;
    TApiRequest& GetRequest() const { return *FRequest; }
    std::shared_ptr<IApiConnection> GetConnection() const { return FConnection; }

    // Performs the call (DoExecute). Errors of the transport and of parsing
    // reach the caller.
    void Execute();

protected:
    // Builds the body from the request, sends it to the connection's BaseURL
    // with its Headers, stores the HTTP response and the body in the response
    // and calls its ParseResponse.
    virtual void DoExecute() = 0;

private:
    std::shared_ptr<IApiConnection> FConnection;
    std::unique_ptr<TApiRequest> FRequest;
    std::unique_ptr<TApiResponse> FResponse;
};
