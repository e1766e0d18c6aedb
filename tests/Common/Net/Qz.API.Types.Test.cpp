/*
 * Exercises the API base types with sample subclasses: a connection with a fixed base URL, an
 * object with one JSON field and counting hooks, a response that parses its content stream into
 * that object, and a client whose DoExecute writes a JSON body, sets a 200 HTTP response and
 * parses. TApiClient::Create builds the response class the client names, and Execute fills status
 * and content through DoExecute. Clear must run before a second exchange. The remaining tests
 * check that a client gives back its connection reference, how the load and write hooks run, and
 * how class references create and compare.
 */
#include "Qz.API.Types.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

namespace {

class TSampleConnection : public TApiConnection
{
public:
    QString GetBaseURL() const override { return QStringLiteral("http://127.0.0.1:1/graphql"); }
};

class TSampleShop : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FName;
    int FLoads = 0;
    int FWrites = 0;

    // Counts each load and appends the member count of the whole JSON object, so loading
    // {"name":"Shop","other":1} gives "Shop (2 members)": the hook also sees members that no field
    // takes.
    void AfterLoadFromJson(const QJsonObject& AJsonObject) override
    {
        ++FLoads;
        FName += QStringLiteral(" (%1 members)").arg(AJsonObject.size());
    }
    void BeforeToJson() override { ++FWrites; }
};

// Only FName is mapped; the tests show it is read and written under the key "name".
QZ_JSON_FIELDS(TSampleShop, QZ_FIELD(FName))

class TSampleHTTPResponse : public IHTTPResponse
{
public:
    THTTPStatusCode GetStatusCode() const override { return 200; }
    QString GetStatusText() const override { return QStringLiteral("OK"); }
};

// A response of its own class, which the client must create.
class TSampleResponse : public TApiResponse
{
public:
    int FClears = 0;
    TSampleShop FShop;

    void Clear() override
    {
        TApiResponse::Clear();
        ++FClears;
    }
    // Loads FShop only on a successful status, reading the same content stream that DoExecute
    // wrote into.
    void ParseResponse() override
    {
        if (GetStatusCode().IsSuccessful())
            FShop.LoadFromStream(GetContentStream());
    }
};

// Plays the transport: answers every request with a fixed body.
class TSampleClient : public TApiClient
{
public:
    using TApiClient::TApiClient;

    TApiResponseClass GetResponseClass() const override
    {
        return TApiResponseClass::Of<TSampleResponse>();
    }
    TSampleResponse& GetResponse() const override
    {
        return static_cast<TSampleResponse&>(TApiClient::GetResponse());
    }

protected:
    // The body is the base URL, a space and the request body, wrapped as the name field. Content
    // is written and the status set before ParseResponse, because ParseResponse reads both; a
    // request body of "query" then parses to the URL, " query" and the hook's " (1 members)".
    void DoExecute() override
    {
        const QString body = GetConnection()->GetBaseURL() + u' ' + GetRequest().GetRequestBody();
        GetResponse().GetContentStream().write(
            QStringLiteral("{\"name\":\"%1\"}").arg(body).toUtf8());
        GetResponse().SetHTTPResponse(std::make_shared<TSampleHTTPResponse>());
        GetResponse().ParseResponse();
    }
};

} // namespace

TEST(ApiTypesTest, ClientCreatesTheResponseClassItNames)
{
    auto connection = std::make_shared<TSampleConnection>();
    std::unique_ptr<TSampleClient> client = TApiClient::Create<TSampleClient>(connection);

    // Goes through the base class's GetResponse, so the check is on the object's dynamic type and
    // not on the override's cast.
    TApiResponse& response = static_cast<TApiClient&>(*client).GetResponse();
    ASSERT_NE(dynamic_cast<TSampleResponse*>(&response), nullptr);
    // Its own Clear ran once, after construction.
    EXPECT_EQ(client->GetResponse().FClears, 1);
    // Before any exchange the status is 0, the text is empty and the connection carries no
    // headers.
    EXPECT_EQ(response.GetStatusCode(), 0);
    EXPECT_TRUE(response.GetStatusText().isEmpty());
    EXPECT_TRUE(client->GetConnection()->GetHeaders().isEmpty());

    client->GetRequest().SetRequestBody(QStringLiteral("query"));
    client->Execute();
    EXPECT_EQ(response.GetStatusCode(), 200);
    EXPECT_EQ(response.GetStatusText(), QStringLiteral("OK"));
    EXPECT_EQ(client->GetResponse().FShop.FName,
              QStringLiteral("http://127.0.0.1:1/graphql query (1 members)"));

    // A second exchange needs the response cleared first.
    response.Clear();
    // Clear puts the status back to 0 and the content stream back to size 0, so the next parse
    // reads only the "again" body.
    EXPECT_EQ(response.GetStatusCode(), 0);
    EXPECT_EQ(response.GetContentStream().size(), 0);
    client->GetRequest().SetRequestBody(QStringLiteral("again"));
    client->Execute();
    EXPECT_EQ(client->GetResponse().FShop.FName,
              QStringLiteral("http://127.0.0.1:1/graphql again (1 members)"));
}

TEST(ApiTypesTest, BaseClientCreatesAPlainResponse)
{
    class TPlainClient : public TApiClient
    {
    public:
        using TApiClient::TApiClient;

    protected:
        void DoExecute() override { }
    };
    auto client = TApiClient::Create<TPlainClient>(std::make_shared<TSampleConnection>());
    // A client that leaves GetResponseClass alone gets a plain TApiResponse from Create.
    EXPECT_EQ(typeid(client->GetResponse()), typeid(TApiResponse));

    // Built with its constructor and not through Create, the client has no response, and
    // GetResponse raises EInvalidOperation.
    TPlainClient unfinished(std::make_shared<TSampleConnection>());
    EXPECT_THROW(unfinished.GetResponse(), EInvalidOperation);
}

TEST(ApiTypesTest, ClientReleasesItsConnectionLast)
{
    auto connection = std::make_shared<TSampleConnection>();
    {
        auto client = TApiClient::Create<TSampleClient>(connection);
        // While it lives, the client holds one reference of its own. Destroying it gives that
        // back, which leaves only the local reference.
        EXPECT_EQ(connection.use_count(), 2);
    }
    EXPECT_EQ(connection.use_count(), 1);
}

TEST(ApiTypesTest, HooksRunAroundLoadingAndWriting)
{
    TSampleShop shop;
    // Loading from a string fills FName first and then runs the hook once.
    shop.LoadFromString(QStringLiteral(R"({"name":"Shop","other":1})"));
    EXPECT_EQ(shop.FName, QStringLiteral("Shop (2 members)"));
    EXPECT_EQ(shop.FLoads, 1);

    // ParseJson fills the fields without the hook.
    TApiObject::ParseJson(shop, QzParseJsonObject(R"({"name":"Plain"})"));
    // ParseJson sets FName directly, so no suffix is added and FLoads stays at 1.
    EXPECT_EQ(shop.FName, QStringLiteral("Plain"));
    EXPECT_EQ(shop.FLoads, 1);

    // AsJson and ToInputJson each run BeforeToJson once, which makes FWrites 2, and both write
    // only the mapped field.
    EXPECT_EQ(shop.AsJson(), QStringLiteral(R"({"name":"Plain"})"));
    EXPECT_EQ(shop.ToInputJson(), QStringLiteral(R"({"name":"Plain"})"));
    EXPECT_EQ(shop.FWrites, 2);
}

TEST(ApiTypesTest, LoadFromStreamReadsTheWholeContent)
{
    QBuffer stream;
    // The buffer is seeked to 5 before loading, yet the whole name is parsed and the position is 5
    // again afterwards.
    stream.setData("\xEF\xBB\xBF{\"name\":\"Caf\xC3\xA9\"}");
    stream.open(QIODevice::ReadOnly);
    stream.seek(5);
    TSampleShop shop;
    shop.LoadFromStream(stream);
    EXPECT_EQ(shop.FName, QStringLiteral("Caf\u00E9 (1 members)"));
    EXPECT_EQ(stream.pos(), 5);

    QBuffer broken;
    // Truncated JSON makes LoadFromStream raise EJSONParseException.
    broken.setData("{\"name\":");
    broken.open(QIODevice::ReadOnly);
    EXPECT_THROW(shop.LoadFromStream(broken), EJSONParseException);
}

TEST(ApiTypesTest, ClassReferences)
{
    // Of<T> gives a reference that creates a T through the base type and equals another reference
    // only when both name the same T.
    const TApiObjectClass shopClass = TApiObjectClass::Of<TSampleShop>();
    std::unique_ptr<TApiObject> created = shopClass.Create();
    EXPECT_NE(dynamic_cast<TSampleShop*>(created.get()), nullptr);
    EXPECT_EQ(shopClass, TApiObjectClass::Of<TSampleShop>());
    EXPECT_FALSE(shopClass == TApiObjectClass::Of<TApiObject>());
    // A default reference is empty, and Create on it raises EInvalidOperation.
    EXPECT_TRUE(TApiObjectClass().IsEmpty());
    EXPECT_THROW(TApiObjectClass().Create(), EInvalidOperation);
    // Only the end of ClassName is checked, so any namespace prefix passes.
    EXPECT_TRUE(shopClass.ClassName().endsWith(u"TSampleShop"));

    // The base object copies nothing and raises nothing.
    TSampleShop source;
    source.FName = QStringLiteral("s");
    // TSampleShop does not override Assign, so the base Assign runs and FName stays empty.
    created->Assign(source);
    EXPECT_TRUE(static_cast<TSampleShop&>(*created).FName.isEmpty());
}
