#pragma once

// The download task: a GET of one URL into the task's in-memory stream, for
// the thumbnails of the grids. The handlers read the URL, the file name, the
// identifier and the downloaded bytes from the task they receive.

#include "Shopify.Tasks.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// Succeeds when the server answers 200 to 299; any other status ends in the
// error handler, as does a transfer that fails (connection refused, a URL
// that is neither http nor https) and an image larger than
// TShopifyConfig::MaxImageSize. Redirects are followed. Stopping the task
// interrupts a transfer in flight within about a second.
class TTaskHttpDownload : public TTaskStream
{
public:
    bool Execute() override;
    // Besides the base's arguments: "url" and "filename" (text).
    TTaskBase& SetArg(const QString& AName, const QVariant& AValue) override;

    QString GetUrl() const { return FUrl; }
    QString GetFileName() const { return FFileName; }

private:
    QString FUrl;
    QString FFileName;
};
