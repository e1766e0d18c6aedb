/*
 * Implements the steps every paged cache task shares. BuildQuery asks for the page of
 * GetConnectionName that follows the filter's cursor. DoUpdateCacheData writes that page in one
 * transaction, using the descendant's WriteRows and the statement from UpsertSQL, then announces
 * the row count and moves the cursor on. DoComplete counts the table again and hands the count to
 * the count-range sender, which SetCountRangeEventSender may replace; both sides go through one
 * shared lock.
 */
#include "Shopify.CacheTask.Paged.h"

#include "Qz.FMX.Analytics.Google.h"
#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.Variants.h"

#include <exception>
#include <mutex>
#include <utility>

namespace {

// A function-local static, so the lock exists before its first use whatever the order of static
// initialisation.
std::mutex& SenderLock()
{
    static std::mutex lock;
    return lock;
}

// Starts as the analytics tracker's count-range event; every read and write of it goes through
// SenderLock.
TPagedCacheTask::TCountRangeEventSender& Sender()
{
    static TPagedCacheTask::TCountRangeEventSender sender
        = [](const QString& ACountName, int AValue) {
              GoogleAnalyticTracker().SendCountRangeEvent(ACountName, AValue);
          };
    return sender;
}

} // namespace

void TPagedCacheTask::SetCountRangeEventSender(TCountRangeEventSender ASender)
{
    // Replaced under the lock, so a DoComplete copying the sender on the worker sees either the
    // old or the new function, never one half assigned.
    const std::lock_guard lock(SenderLock());
    Sender() = std::move(ASender);
}

QString TPagedCacheTask::BuildQuery()
{
    return TGraphQLObject::Query(QString())
        .EnterField(GetConnectionName())
        .Add([this](TGraphQLObject& AList) {
            GetFilter().AddPageArguments(AList);
            TShopifyFilterCriteria::AddPageSelection(
                AList, [this](TGraphQLObject& ANode) { AddNodeFields(ANode); });
        })
        .ToString();
}

bool TPagedCacheTask::DoUpdateCacheData(const QJsonObject& AData)
{
    // Returns whether more pages follow; an answer without the list's object throws, which ends
    // the task as failed.
    const QJsonValue connection = AData.value(GetConnectionName());
    if (!connection.isObject())
        throw EJSONException(
            QStringLiteral("The answer holds no \"%1\" to write").arg(GetConnectionName()));

    const std::shared_ptr<IDataConnection> database = DataConnection();
    TFDCommand command;
    // The command is attached to the database before its text is set, and one prepared upsert
    // serves every row of the page.
    database->AttachDataSet(&command);
    command.SetCommandText(UpsertSQL());

    TPageResult page;
    std::exception_ptr failure;
    {
        TDataTransaction transaction(*database);
        CheckCacheOpen(*database);
        // The table is counted only at the first page, inside the transaction; later pages add
        // their own inserts to this number.
        if (FRowCount < 0)
            FRowCount = database->GetCountTableRows(GetTableName());
        try {
            page = WriteRows(connection.toObject(), command);
        } catch (...) {
            // The rows written before the error are kept.
            failure = std::current_exception();
        }
        // Committed before any error is rethrown, so the rows written ahead of a failing row stay
        // in the cache.
        transaction.Commit();
    }
    // For example, 250 rows counted at the first page and 40 inserted by this page announce 290;
    // the count is sent even when the page failed.
    FRowCount += command.InsertedRows();
    SendCountMessage(FRowCount);
    if (failure)
        std::rethrow_exception(failure);

    // Asked again, such a page would come again, for good.
    if (page.HasNextPage
        && (page.LastCursor.isEmpty() || page.LastCursor == GetFilter().GetCursor()))
        throw EUnusableAnswer(QStringLiteral("The store's page of \"%1\" says more follow but "
                                             "moves the cursor nowhere")
                                  .arg(GetConnectionName()));
    // The status is set before the cursor moves; a last page thus completes the task and returns
    // false.
    if (!page.HasNextPage)
        SetStatus(TQzTaskStatus::Complete);
    // A page without edges keeps the old cursor, so an empty last page leaves the cursor on the
    // last row written.
    if (!page.LastCursor.isEmpty())
        Filter().SetCursor(page.LastCursor);
    return page.HasNextPage;
}

void TPagedCacheTask::DoComplete()
{
    // Counted again: the lists write rows they read from the store beside
    // the task, which its own inserts do not tell.
    const int count = DataConnection()->GetCountTableRows(GetTableName());
    // A count of 0, or below, sends nothing.
    if (count <= 0)
        return;
    // The sender is copied under the lock and called outside it, so a slow tracker doesn't hold
    // the lock.
    TCountRangeEventSender sender;
    {
        const std::lock_guard lock(SenderLock());
        sender = Sender();
    }
    if (sender)
        sender(GetCountEventName(), count);
}

QString TPagedCacheTask::GetStampColumn() const
{
    return QString();
}

QVariant TPagedCacheTask::DateTimeValue(const TShopifyDateTime& AValue)
{
    const QDateTime value = AValue.ToLocal();
    return value.isValid() ? QVariant(value) : VarNull();
}

QString TPagedCacheTask::UpsertSQL() const
{
    const QStringList columns = GetColumns();
    QStringList parameters;
    QStringList updates;
    for (const QString& column : columns) {
        // Each parameter has its column's name, which is the name the descendants bind with
        // ParamByName.
        parameters.append(u':' + column);
        // Every column but the first, the conflict key, is updated.
        if (column != columns.first())
            updates.append(column + QStringLiteral(" = :") + column);
    }
    // For columns id, title, updatedAt of products this reads INSERT INTO products (id, title,
    // updatedAt) VALUES (:id, :title, :updatedAt) ON CONFLICT(id) DO UPDATE SET title = :title,
    // updatedAt = :updatedAt, with the stamp clause appended after it.
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(%4) DO UPDATE SET %5")
                      .arg(GetTableName(), columns.join(QStringLiteral(", ")),
                           parameters.join(QStringLiteral(", ")), columns.first(),
                           updates.join(QStringLiteral(", ")));
    // The cache's date-times are texts that sort as they follow each other.
    if (const QString stamp = GetStampColumn(); !stamp.isEmpty())
        sql += QStringLiteral(" WHERE %1.%2 <= excluded.%2").arg(GetTableName(), stamp);
    return sql;
}
