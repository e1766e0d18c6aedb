/*
 * Fills in the collections list view model's hooks for the shared list machinery: its view table
 * columns, its cache data, filter and message classes, and its set-up on initialize and
 * activation. Store answers reach PopulateFromResponse, which writes each collection into the
 * target as an insert or an update keyed by id and, for paged answers, records the page flags and
 * last cursor. The thumbnail item made in DoInitialize is refreshed at each EndRefresh and removed
 * in the destructor.
 */
#include "Shopify.ViewModel.Collections.h"

#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.SysUtils.h"
#include "Qz.Variants.h"
#include "Shopify.API.Types.h"
#include "Shopify.CacheTask.Collections.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.FilterCriteria.Collections.h"
#include "Shopify.Grid.Thumbs.Collection.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.CacheData.Collection.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.Services.h"

#include <QtCore/QByteArray>

#include <exception>

namespace {

const QString CollectionsTable = QStringLiteral("collections");

// Empty when the platform offers no data connection service; callers check before use.
std::shared_ptr<IDataConnection> CacheConnection()
{
    std::shared_ptr<IDataConnection> connection;
    TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), connection);
    return connection;
}

std::shared_ptr<IGridThumbsManager> ThumbsManager()
{
    // Empty while Core is not set, and then the grid item is neither added nor removed.
    return Core ? Core->GetGridThumbsManager() : nullptr;
}

} // namespace

TViewModelCollections::~TViewModelCollections()
{
    // The thumbnail provider's end waits for other threads, running the calls
    // waiting for the main thread, among them perhaps some for this view model.
    AbandonWork();
    // FGridThumbs is set only in DoInitialize, so a view model that never initialized has nothing
    // to remove.
    if (!FGridThumbs)
        return;
    if (const std::shared_ptr<IGridThumbsManager> manager = ThumbsManager())
        manager->RemoveItem(FGridThumbs);
}

std::unique_ptr<TFDMemTable> TViewModelCollections::CreateViewData() const
{
    auto table = std::make_unique<TFDMemTable>();
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("image"), TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("id"), TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("handle"), TFieldType::WideString, 128);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("title"), TFieldType::WideString, 255);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("description"), TFieldType::WideMemo);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("descriptionHtml"), TFieldType::WideMemo);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("seo_title"), TFieldType::WideString,
                                   255);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("seo_description"), TFieldType::WideMemo);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("sortOrder"), TFieldType::WideString, 20);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("productsCount"), TFieldType::Integer);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("isCustom"), TFieldType::Boolean);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("ruleSet"), TFieldType::WideMemo);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("updatedAt"), TFieldType::DateTime);
    return table;
}

TClassOf<TModelCacheData> TViewModelCollections::GetCacheDataClass() const
{
    return TClassOf<TModelCacheData>::Of<TModelCacheDataCollections>();
}

std::type_index TViewModelCollections::GetCountChangeMessageClass() const
{
    return typeid(TMessageCollectionCountChange);
}

std::type_index TViewModelCollections::GetDataRefreshMessageClass() const
{
    return typeid(TMessageCollectionsRefresh);
}

TClassOf<TShopifyFilterCriteria> TViewModelCollections::GetFilterCriteriaClass() const
{
    return TClassOf<TShopifyFilterCriteria>::Of<TFilterCriteriaCollections>();
}

// After the inherited set-up, the sort order model is refreshed, the thumbnail item is registered,
// and the item count starts at the number of rows the cache table already holds.
void TViewModelCollections::DoInitialize()
{
    TViewModelChild::DoInitialize();
    ModelFactory().GetModel<TModelCollectionSortOrder>(true)->Refresh();
    FGridThumbs = TGridThumbsItem::Create<TCollectionGridThumbs>(QStringLiteral("CollectionsG"));
    if (const std::shared_ptr<IGridThumbsManager> manager = ThumbsManager())
        manager->AddItem(FGridThumbs);
    if (const std::shared_ptr<IDataConnection> connection = CacheConnection())
        SetItemsCount(connection->GetCountTableRows(CollectionsTable));
}

// Makes collections the cache manager's active group while this view is shown; without a cache
// manager nothing happens.
void TViewModelCollections::DoActivateView()
{
    TViewModelChild::DoActivateView();
    std::shared_ptr<ICacheManager> manager;
    if (TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager))
        manager->SetActiveGroup(TCacheTaskGroups::Collections);
}

// Queues a collections cache task after the inherited step, with its cursor taken from the last
// cached id; without a cache manager only the inherited step runs.
void TViewModelCollections::InitCacheTask()
{
    TViewModelChild::InitCacheTask();
    std::shared_ptr<ICacheManager> manager;
    if (!TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager))
        return;
    auto task = std::make_unique<TCollectionCacheTask>();
    task->SetArgs(QStringLiteral("cursor"), ResumeCursor());
    manager->AddTask(std::move(task), true);
}

void TViewModelCollections::EndRefresh()
{
    TViewModelChild::EndRefresh();
    // Asks the thumbnails to reload for the keys now in the view, passing on this refresh's reload
    // flag.
    FGridThumbs->RefreshLater(GetKeyValues(), GetReloadData());
}

// Handles two answer shapes: a paged connection under "collections" and a "nodes" list fetched by
// id; any other answer leaves ATarget unchanged.
void TViewModelCollections::PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget)
{
    if (AData.contains(QStringLiteral("collections")))
        PopulateCollectionsData(AData[QStringLiteral("collections")].toObject(), ATarget);
    else if (AData.contains(QStringLiteral("nodes")))
        PopulateNodesData(AData, ATarget);
}

// Empty without a cache connection; otherwise ResumeCursorOf turns the id in the cache table's
// last row into the task's cursor argument.
QString TViewModelCollections::ResumeCursor() const
{
    const std::shared_ptr<IDataConnection> connection = CacheConnection();
    if (!connection)
        return QString();
    return ResumeCursorOf(
        connection->GetLastTableFieldValue(CollectionsTable, QStringLiteral("id")));
}

void TViewModelCollections::PopulateCollectionsData(const QJsonObject& AConnection,
                                                    TDataSet& ATarget)
{
    TShopifyConnectionObj<TShopifyCollection> page;
    page.LoadFromJson(AConnection);
    const QString methodName = QStringLiteral("TViewModelCollections.PopulateCollectionsData");
    const auto& edges = page.Edges();
    // Row numbers start at 1, so the third edge is reported as row 3.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        TShopifyCollection* collection = edges[i] ? edges[i]->FNode.get() : nullptr;
        if (IsRowNode(collection, qsizetype(i) + 1, QStringLiteral("collection"), methodName))
            PopulateCollection(ATarget, *collection, methodName);
    }
    const TShopifyPageInfo* pageInfo = page.PageInfo();
    // Only the last edge's cursor is kept; it is empty when the page holds no data or that edge is
    // null.
    const QString lastCursor
        = page.HasData() && page.Edges().back() ? page.Edges().back()->FCursor : QString();
    // A missing page info counts as having no next and no previous page.
    AddPageRecord(TPaginationPage(pageInfo && pageInfo->FHasNextPage,
                                  pageInfo && pageInfo->FHasPreviousPage, lastCursor));
}

void TViewModelCollections::PopulateNodesData(const QJsonObject& AData, TDataSet& ATarget)
{
    TShopifyNodes<TShopifyCollection> nodes;
    nodes.LoadFromJson(AData);
    const QString methodName = QStringLiteral("TViewModelCollections.PopulateNodesData");
    const auto& collections = nodes.Nodes();
    for (std::size_t i = 0; i < collections.size(); ++i) {
        // Ids the store no longer knows come back as null nodes.
        TShopifyCollection* collection = collections[i].get();
        // Null nodes are skipped here before IsRowNode sees them.
        if (collection
            && IsRowNode(collection, qsizetype(i) + 1, QStringLiteral("collection"), methodName))
            PopulateCollection(ATarget, *collection, methodName);
    }
}

// Inserts the collection, or updates the row with its id unless that row's updatedAt already
// equals the node's. An error while writing is logged and the row is cancelled, so one bad
// collection does not stop the rest.
void TViewModelCollections::PopulateCollection(TDataSet& ATarget, TShopifyCollection& ANode,
                                               const QString& AMethodName)
{
    try {
        const QString id = ANode.FID;
        // Converted to local time so that it matches the value this method stores in the row.
        const QDateTime updatedAt = ANode.FUpdatedAt.ToLocal();
        const bool found = ATarget.Locate(QStringLiteral("id"), id);
        if (found) {
            const TField& cachedUpdatedAt = ATarget.FieldByName(QStringLiteral("updatedAt"));
            // A row cached with the same time is left as it is; a null cached time always leads to
            // a rewrite.
            if (!cachedUpdatedAt.IsNull() && cachedUpdatedAt.AsDateTime() == updatedAt)
                return;
            ATarget.Edit();
        } else {
            ATarget.Append();
        }
        // FindField rather than FieldByName, so a target without an image column is still filled;
        // where the column exists, it gets the id.
        if (TField* image = ATarget.FindField(QStringLiteral("image")))
            image->SetValue(id);
        const TShopifySeo* seo = ANode.FSeo.get();
        ATarget.FieldByName(QStringLiteral("id")).SetValue(id);
        ATarget.FieldByName(QStringLiteral("title")).SetValue(ANode.FTitle);
        ATarget.FieldByName(QStringLiteral("description")).SetValue(ANode.FDescription);
        ATarget.FieldByName(QStringLiteral("descriptionHtml")).SetValue(ANode.FDescriptionHtml);
        ATarget.FieldByName(QStringLiteral("handle")).SetValue(ANode.FHandle);
        // A collection without SEO data gets an empty SEO title and description.
        ATarget.FieldByName(QStringLiteral("seo_title")).SetValue(seo ? seo->FTitle : QString());
        ATarget.FieldByName(QStringLiteral("seo_description"))
            .SetValue(seo ? seo->FDescription : QString());
        // The view shows a check box; the cache table keeps 1 or 0.
        TField& isCustom = ATarget.FieldByName(QStringLiteral("isCustom"));
        if (isCustom.DataType() == TFieldType::Boolean)
            isCustom.SetValue(ANode.IsCustom());
        else
            isCustom.SetValue(ANode.IsCustom() ? 1 : 0);
        // Only non-custom collections keep a rule set, stored as JSON text; custom ones get empty
        // text.
        ATarget.FieldByName(QStringLiteral("ruleSet"))
            .SetValue(ANode.IsCustom() ? QString() : ANode.FRuleSet->AsJson());
        ATarget.FieldByName(QStringLiteral("sortOrder")).SetValue(ANode.FSortOrder);
        ATarget.FieldByName(QStringLiteral("productsCount")).SetValue(ANode.FProductsCount);
        // An invalid date is stored as null, so the check above rewrites this row next time.
        ATarget.FieldByName(QStringLiteral("updatedAt"))
            .SetValue(updatedAt.isValid() ? QVariant(updatedAt) : VarNull());
        ATarget.Post();
    } catch (const std::exception& E) {
        // The half-written row is dropped, so that the next collection starts
        // from a browsing target.
        ATarget.Cancel();
        Log::Exception(E, AMethodName);
    }
}
