/*
 * Implements the base API object's JSON loading and writing, the response that holds an HTTP
 * response and a buffered body, and the client that owns the connection, request and response.
 * Loading fills the fields and then runs AfterLoadFromJson; writing runs BeforeToJson first. A
 * client's response exists only once AfterConstruction has created it from GetResponseClass, so a
 * client built without TApiClient::Create has none.
 */
#include "Qz.API.Types.h"

#include "Qz.JSON.h"

QZ_JSON_FIELDS(TApiObject)

void TApiObject::Assign(const TApiObject& ASource) { }

void TApiObject::AfterLoadFromJson(const QJsonObject& AJsonObject) { }

void TApiObject::BeforeToJson() { }

void TApiObject::LoadFromJson(const QJsonObject& AJsonObject)
{
    ParseJson(*this, AJsonObject);
    AfterLoadFromJson(AJsonObject);
}

void TApiObject::LoadFromStream(QIODevice& AStream)
{
    QByteArray content;
    // A sequential device cannot seek, so only what is left from its current position is read.
    if (AStream.isSequential()) {
        content = AStream.readAll();
    } else {
        // The whole content, wherever the stream stands.
        const qint64 position = AStream.pos();
        AStream.seek(0);
        content = AStream.readAll();
        // Restoring the position leaves the caller's stream where it was.
        AStream.seek(position);
    }
    // A UTF-8 byte order mark is dropped before parsing.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    LoadFromJson(QzParseJsonObject(content));
}

void TApiObject::LoadFromString(const QString& AStr)
{
    LoadFromJson(QzParseJsonObject(AStr.toUtf8()));
}

void TApiObject::ParseJson(TApiObject& AObject, const QJsonObject& AJsonObject)
{
    TJsonMarshaller::Load(AObject, AJsonObject);
}

QString TApiObject::AsJson()
{
    BeforeToJson();
    return TJsonMarshaller::ToJson(*this).ToJsonString();
}

QString TApiObject::ToInputJson()
{
    BeforeToJson();
    return TQzJsonConverter::ObjectToJson(this);
}

TApiResponse::TApiResponse()
    : FContentStream(std::make_unique<QBuffer>())
{
    // Opened once for the object's whole life; Clear empties the buffer but never closes it.
    FContentStream->open(QIODevice::ReadWrite);
}

TApiResponse::~TApiResponse() = default;

void TApiResponse::AfterConstruction()
{
    Clear();
}

void TApiResponse::Clear()
{
    FHTTPResponse.reset();
    FContentStream->buffer().clear();
    // Emptying the buffer leaves the position where the last body ended, so without this seek the
    // next write would not start at the beginning.
    FContentStream->seek(0);
}

void TApiResponse::ParseResponse() { }

THTTPStatusCode TApiResponse::GetStatusCode() const
{
    return FHTTPResponse ? FHTTPResponse->GetStatusCode() : THTTPStatusCode();
}

QString TApiResponse::GetStatusText() const
{
    return FHTTPResponse ? FHTTPResponse->GetStatusText() : QString();
}

void TApiResponse::SetHTTPResponse(std::shared_ptr<IHTTPResponse> AResponse)
{
    FHTTPResponse = std::move(AResponse);
}

TApiClient::TApiClient(std::shared_ptr<IApiConnection> AConnection)
    : FConnection(std::move(AConnection))
    , FRequest(std::make_unique<TApiRequest>())
{
}

TApiClient::~TApiClient() = default;

void TApiClient::AfterConstruction()
{
    // Called here rather than in the constructor so that a derived client's GetResponseClass
    // override is reached.
    FResponse = GetResponseClass().Create();
}

TApiResponseClass TApiClient::GetResponseClass() const
{
    return TApiResponseClass::Of<TApiResponse>();
}

TApiResponse& TApiClient::GetResponse() const
{
    if (!FResponse)
        throw EInvalidOperation(
            QStringLiteral("%1 was not made by TApiClient::Create").arg(QzClassName(*this)));
    return *FResponse;
}

void TApiClient::Execute()
{
    DoExecute();
}
