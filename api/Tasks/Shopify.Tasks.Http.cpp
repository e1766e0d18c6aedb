#include "Shopify.Tasks.Http.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Net.Curl.h"
#include "Shopify.API.Connection.h"
#include "Shopify.Config.h"

#include <QtCore/QUrl>

namespace {

// The addresses of the active store connection's host, looked up as AClient
// waits to connect and stops; none without a connection or an address.
QStringList StoreAddresses(const THTTPClient& AClient)
{
    std::shared_ptr<IShopifyConnection> store;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), store))
        return {};
    QString host;
    try {
        host = QUrl(store->GetBaseURL()).host();
    } catch (const Exception&) {
        // A connection whose address cannot be formed has none.
        return {};
    }
    return AClient.HostAddresses(host);
}

} // namespace

bool TTaskHttpDownload::Execute()
{
    THTTPClient client;
    client.SetAbortCallback([this] { return IsStopSignaled(); });
    PrepareClient(client);
    const std::shared_ptr<THTTPResponse> response = client.Get(FUrl, GetStream());
    return response->GetStatusCode().IsSuccessful();
}

TTaskBase& TTaskHttpDownload::SetArg(const QString& AName, const QVariant& AValue)
{
    TTaskStream::SetArg(AName, AValue);
    if (AName == u"url")
        FUrl = ArgAsString(AName, AValue);
    else if (AName == u"filename")
        FFileName = ArgAsString(AName, AValue);
    return *this;
}

void TTaskHttpDownload::PrepareClient(THTTPClient& AClient)
{
    AClient.SetFollowRedirects(true, CMaxRedirects);
    AClient.RestrictToPublicAddresses(StoreAddresses(AClient));
    AClient.SetMaxResponseSize(TShopifyConfig::MaxImageSize(), QStringLiteral("The image"));
}
