#pragma once

// The download task: a GET of one URL into the task's in-memory stream, for
// the thumbnails of the grids. The handlers read the URL, the file name, the
// identifier and the downloaded bytes from the task they receive.

#include "Shopify.Tasks.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class IShopifyConnection;
class THTTPClient;

// Holds AClient to the addresses that a URL from a store's answer may lead
// to (an image's, a staged upload's target, and every redirect from them):
// public addresses, and those of AStore's own host (a store on this machine
// or a private network serves its files and takes its uploads there too);
// public ones only where AStore is null or its address cannot be formed. A
// request to any other address fails with nothing sent to it, also through
// a proxy. Any thread. Looks AStore's host up within AClient's time limits
// and abort callback (set them first): ENetHTTPClientException when they
// end it.
void RestrictToPublicAndStoreAddresses(THTTPClient& AClient, const IShopifyConnection* AStore);

// Succeeds when the server answers 200 to 299; any other status ends in the
// error handler, as does a transfer that fails (connection refused, a URL
// that is neither http nor https) and an image larger than
// TShopifyConfig::MaxImageSize. Stopping the task interrupts a transfer in
// flight within about a second.
//
// The URL comes from a store's answer, so it is not followed anywhere: at
// most three redirects, and connections only to public addresses or to
// those of the active store connection's own host
// (RestrictToPublicAndStoreAddresses). Any other address, of the URL or of a
// redirect, ends in the error handler with nothing sent to it. The store's
// host is looked up once, before any request, and stopping the task stops
// that lookup too.
class TTaskHttpDownload : public TTaskStream
{
public:
    static constexpr int CMaxRedirects = 3;

    bool Execute() override;
    // Besides the base's arguments: "url" and "filename" (text).
    TTaskBase& SetArg(const QString& AName, const QVariant& AValue) override;

    QString GetUrl() const { return FUrl; }
    QString GetFileName() const { return FFileName; }

    // Readies a client, as the task readies its own, to download an image
    // whose URL came in a store's answer: the redirects, addresses and size
    // above. Any thread. Looks up the store's host, within the client's time
    // limits and its abort callback (set them first): ENetHTTPClientException
    // when they end it.
    static void PrepareClient(THTTPClient& AClient);

private:
    QString FUrl;
    QString FFileName;
};
