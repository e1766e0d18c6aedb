#pragma once

// The base of the cache tasks that copy a whole list of the store (products,
// collections) into its cache table, page by page.
//
// Each page asks for the next RecCount (100) nodes after the cursor of the
// last row received. Its rows are written in one transaction by upsert, so a
// row that is there already is updated in place and keeps its rowid (the
// stored order and the resume cursor rely on it). In a table whose rows are
// edited here (GetStampColumn), a row is left as it is when it is marked
// stale (an edit not yet taken by the store: the page may have been read
// before the store took it) or stamped later than the page's node (the page
// was read before a change that an answer of the store has written since):
// the page's values would take the cache back to what the store no longer
// holds. The transaction is
// committed also when a row's error ends the page, and then the table's new
// row count is announced, in the worker's thread: the count read once, at
// the first page, plus the rows each page inserted (the table is not counted
// again for every page). When the last page is written the task completes,
// and on the main thread the table is counted again (rows the lists wrote
// meanwhile included) and the count goes to the usage statistics as a
// count-range event.
//
// An answer without the list's member cannot be written: the task then ends
// as failed, so that the cache manager goes on with the next task. A page
// that says more follow but moves the cursor nowhere (no rows, or the last
// cursor again) counts as a failed request (EUnusableAnswer). An edge without
// a node and a node without an id are logged and skipped.
//
// A descendant names the list, the table and its columns, selects the node's
// fields and binds each row; it decides whether a row that cannot be written
// is skipped or ends the page.

#include "Qz.DB.h"
#include "Qz.Data.Query.h"
#include "Shopify.API.Types.h"
#include "Shopify.CacheManager.h"
#include "Shopify.Data.Connection.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class TGraphQLObject;

class TPagedCacheTask : public TCacheTask
{
public:
    // Sends a count-range event of the usage statistics: the count's name and
    // the count.
    using TCountRangeEventSender = std::function<void(const QString& ACountName, int AValue)>;

    // Where the completed tasks send their final counts: the application's
    // statistics tracker unless another sender is set; nothing is sent while
    // an empty one is set. Set it on the main thread before tasks run.
    static void SetCountRangeEventSender(TCountRangeEventSender ASender);

protected:
    // What one page told about the paging.
    struct TPageResult
    {
        bool HasNextPage = false;
        // The cursor of the last edge; empty for a page without edges.
        QString LastCursor;
    };

    // The store's list ("products") and the member of the answer holding it.
    virtual QString GetConnectionName() const = 0;
    virtual TTableName GetTableName() const = 0;
    // The table's columns, the key "id" first; each is bound as the statement
    // parameter of the same name.
    virtual QStringList GetColumns() const = 0;
    // The column, one of GetColumns, that holds the store's stamp of a row
    // (its updatedAt) and, Null, marks it stale (see TModelCacheData); empty
    // here, for a table whose rows are never edited.
    virtual QString GetStampColumn() const;
    // Adds the fields selected of each node.
    virtual void AddNodeFields(TGraphQLObject& ANode) const = 0;
    // Loads the list's page and runs ACommand once per row, its parameters
    // bound. An error that escapes ends the page: the rows written before it
    // are kept, and the error ends the task.
    virtual TPageResult WriteRows(const QJsonObject& AConnection, TFDCommand& ACommand) = 0;
    // Worker thread: announces the table's row count after a page.
    virtual void SendCountMessage(int ACount) const = 0;
    // The name of the final count in the usage statistics.
    virtual QString GetCountEventName() const = 0;

    // The page after the cursor.
    QString BuildQuery() override;
    bool DoUpdateCacheData(const QJsonObject& AData) override;
    // Sends the table's row count, when above 0, as a count-range event.
    void DoComplete() override;

    // The page's flags and last cursor.
    template <typename TNode>
    static TPageResult PageResultOf(const TShopifyConnectionObj<TNode>& APage)
    {
        TPageResult result;
        result.HasNextPage = APage.PageInfo() && APage.PageInfo()->FHasNextPage;
        if (APage.HasData() && APage.Edges().back())
            result.LastCursor = APage.Edges().back()->FCursor;
        return result;
    }
    // A date-time of the store as the cache stores it: local time, or NULL
    // for an empty or unreadable text.
    static QVariant DateTimeValue(const TShopifyDateTime& AValue);

private:
    // "INSERT INTO table (columns) VALUES (:columns) ON CONFLICT(id) DO UPDATE
    // SET column = :column, ..." for every column but the key; with a stamp
    // column, "WHERE table.stamp <= excluded.stamp", which a stale row (a
    // Null stamp) never meets.
    QString UpsertSQL() const;

    // The table's row count as far as this task knows it; -1 until its first
    // page. Worker thread.
    int FRowCount = -1;
};
