#pragma once

// The cache task that copies every product of the store into the products
// table of the cache, 100 at a time (see TPagedCacheTask). A product whose
// row cannot be written is logged and skipped; the rest of its page is
// written and the paging goes on. A cached product that is marked stale or
// newer than the page's is left as it is (updatedAt is the stamp column).
// After each page the table's row count is
// announced with TMessageProductCountChange, in the worker's thread; at the
// end the count goes to the usage statistics as "Products in shop".

#include "Shopify.CacheTask.Paged.h"

class TProductCacheTask : public TPagedCacheTask
{
public:
    QString GetName() const override { return QStringLiteral("product_cache_task"); }
    TCacheTaskGroup GetGroup() const override { return TCacheTaskGroups::Products; }

protected:
    QString GetConnectionName() const override { return QStringLiteral("products"); }
    TTableName GetTableName() const override { return QStringLiteral("products"); }
    QStringList GetColumns() const override;
    // updatedAt: products are edited here.
    QString GetStampColumn() const override;
    void AddNodeFields(TGraphQLObject& ANode) const override;
    TPageResult WriteRows(const QJsonObject& AConnection, TFDCommand& ACommand) override;
    void SendCountMessage(int ACount) const override;
    QString GetCountEventName() const override { return QStringLiteral("Products in shop"); }
};
