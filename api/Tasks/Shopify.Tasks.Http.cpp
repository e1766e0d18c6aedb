#include "Shopify.Tasks.Http.h"

#include "Qz.Net.Curl.h"
#include "Shopify.Config.h"

bool TTaskHttpDownload::Execute()
{
    THTTPClient client;
    client.SetFollowRedirects(true);
    client.SetAbortCallback([this] { return IsStopSignaled(); });
    client.SetMaxResponseSize(TShopifyConfig::MaxImageSize(), QStringLiteral("The image"));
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
