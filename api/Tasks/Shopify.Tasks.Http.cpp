/*
 * Readies HTTP clients to download URLs taken from a store's answers, and runs the download task.
 * Execute sets the abort callback, PrepareClient adds the redirect, address and size limits, and
 * the GET fills the task's stream.
 */
#include "Shopify.Tasks.Http.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Net.Curl.h"
#include "Shopify.API.Connection.h"
#include "Shopify.Config.h"

#include <QtCore/QUrl>

void RestrictToPublicAndStoreAddresses(THTTPClient& AClient, const IShopifyConnection* AStore)
{
    QString host;
    try {
        if (AStore)
            host = QUrl(AStore->GetBaseURL()).host();
    } catch (const Exception&) {
        // A connection whose address cannot be formed has none.
    }
    AClient.RestrictToPublicAddresses(AClient.HostAddresses(host));
}

bool TTaskHttpDownload::Execute()
{
    THTTPClient client;
    // Set before PrepareClient, so that its host lookup already honours the stop signal.
    client.SetAbortCallback([this] { return IsStopSignaled(); });
    PrepareClient(client);
    const std::shared_ptr<THTTPResponse> response = client.Get(FUrl, GetStream());
    return response->GetStatusCode().IsSuccessful();
}

TTaskBase& TTaskHttpDownload::SetArg(const QString& AName, const QVariant& AValue)
{
    // The base applies its arguments first, so "id", "retry_count" and the handlers still work for
    // this task.
    TTaskStream::SetArg(AName, AValue);
    if (AName == u"url")
        FUrl = ArgAsString(AName, AValue);
    else if (AName == u"filename")
        FFileName = ArgAsString(AName, AValue);
    return *this;
}

void TTaskHttpDownload::PrepareClient(THTTPClient& AClient)
{
    std::shared_ptr<IShopifyConnection> store;
    // When no connection is registered, store stays null and only public addresses are allowed.
    TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), store);
    AClient.SetFollowRedirects(true, CMaxRedirects);
    RestrictToPublicAndStoreAddresses(AClient, store.get());
    AClient.SetMaxResponseSize(TShopifyConfig::MaxImageSize(), QStringLiteral("The image"));
}
