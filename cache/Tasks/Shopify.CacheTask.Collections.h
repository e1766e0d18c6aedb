#pragma once

// The cache task that copies every collection of the store into the
// collections table of the cache, 100 at a time (see TPagedCacheTask). A
// hand-picked collection is stored with isCustom 1 and an empty ruleSet, a
// rule-based one with isCustom 0 and its rule set as JSON. A collection whose
// row cannot be written ends the page: the rows before it are kept, and the
// task ends as failed. After each page the table's row count is announced
// with TMessageCollectionCountChange, in the worker's thread; at the end the
// count goes to the usage statistics as "Collections in shop".

#include "Shopify.CacheTask.Paged.h"

class TCollectionCacheTask : public TPagedCacheTask
{
public:
    QString GetName() const override { return QStringLiteral("collection_cache_task"); }
    TCacheTaskGroup GetGroup() const override { return TCacheTaskGroups::Collections; }

    // The fields asked of the store for each collection: what a row of the
    // collections table holds. The collections list asks for the same, since
    // its unfiltered pages are written into that table.
    static void AddCollectionFields(TGraphQLObject& ANode);

protected:
    QString GetConnectionName() const override { return QStringLiteral("collections"); }
    TTableName GetTableName() const override { return QStringLiteral("collections"); }
    QStringList GetColumns() const override;
    void AddNodeFields(TGraphQLObject& ANode) const override;
    TPageResult WriteRows(const QJsonObject& AConnection, TFDCommand& ACommand) override;
    void SendCountMessage(int ACount) const override;
    QString GetCountEventName() const override { return QStringLiteral("Collections in shop"); }
};
