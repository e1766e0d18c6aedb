/*
 * Builds the products view table, registers the products grid's thumbnail provider, queues the
 * products cache task and turns store answers into rows. PopulateFromResponse sends a "products"
 * connection to DoPopulateData, which writes rows and records the page, and a "nodes" answer to
 * PopulateNodesData, which writes rows only. Both pass each accepted product to WriteProduct,
 * which skips unchanged rows unless the data is being reloaded. The provider created in
 * DoInitialize is kept in FGridThumbs, and the destructor removes it from the manager after
 * AbandonWork.
 */
#include "Shopify.ViewModel.Products.h"

#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.SysUtils.h"
#include "Qz.Variants.h"
#include "Shopify.CacheManager.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Constants.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.Grid.Thumbs.Product.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.API.Product.h"
#include "Shopify.Model.CacheData.Product.h"
#include "Shopify.Model.Collection.Manual.h"
#include "Shopify.Model.Product.Data.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>

#include <exception>

namespace {

// The cache database; null when none is registered.
std::shared_ptr<IDataConnection> CacheDatabase()
{
    std::shared_ptr<IDataConnection> database;
    // The result is ignored: the pointer stays null when no connection service is registered.
    TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), database);
    return database;
}

std::shared_ptr<IGridThumbsManager> GridThumbsManager()
{
    // A null Core gives a null manager, and callers then skip registering or removing the
    // provider.
    return Core ? Core->GetGridThumbsManager() : nullptr;
}

} // namespace

TViewModelProducts::~TViewModelProducts()
{
    // The thumbnail provider's end waits for other threads, running the calls
    // waiting for the main thread, among them perhaps some for this view model.
    AbandonWork();
    // FGridThumbs is only set once DoInitialize has run, so a view model that was never
    // initialised removes nothing.
    if (FGridThumbs) {
        if (const std::shared_ptr<IGridThumbsManager> manager = GridThumbsManager())
            manager->RemoveItem(FGridThumbs);
    }
}

std::unique_ptr<TFDMemTable> TViewModelProducts::CreateViewData() const
{
    auto table = std::make_unique<TFDMemTable>();
    // The view table columns, in this order; "image" holds the product id that the thumbnail grid
    // reads.
    const struct
    {
        const char* Name;
        TFieldType Type;
        int Size;
    } fields[] = {
        {"image", TFieldType::WideString, 64},
        {"id", TFieldType::WideString, 64},
        {"handle", TFieldType::WideString, 128},
        {"status", TFieldType::WideString, 0},
        {"title", TFieldType::WideString, 255},
        {"productType", TFieldType::WideString, 32},
        {"vendor", TFieldType::WideString, 128},
        {"description", TFieldType::WideMemo, 0},
        {"descriptionHtml", TFieldType::WideMemo, 0},
        {"tracksInventory", TFieldType::Integer, 0},
        {"totalInventory", TFieldType::Integer, 0},
        {"totalVariants", TFieldType::Integer, 0},
        {"hasOnlyDefaultVariant", TFieldType::Integer, 0},
        {"hasOutOfStockVariants", TFieldType::Integer, 0},
        {"isGiftCard", TFieldType::Integer, 0},
        {"seo_title", TFieldType::WideString, 255},
        {"seo_description", TFieldType::WideMemo, 0},
        {"tags", TFieldType::WideMemo, 0},
        {"createdAt", TFieldType::DateTime, 0},
        {"updatedAt", TFieldType::DateTime, 0},
        {"publishedAt", TFieldType::DateTime, 0},
    };
    // The names are plain ASCII, so Latin-1 conversion gives them unchanged.
    for (const auto& field : fields)
        TQzDataSetHelper::HCreateField(*table, QString::fromLatin1(field.Name), field.Type,
                                       field.Size);
    return table;
}

void TViewModelProducts::DoInitialize()
{
    TViewModelChild::DoInitialize();
    // The shared product data and manual collection models are refreshed before the provider is
    // registered and the count is read.
    ModelFactory().GetModel<TModelProductData>(true)->Refresh();
    ModelFactory().GetModel<TModelCollectionManual>(true)->Refresh();

    // The provider is created for the grid named CGridName and kept so that the destructor can
    // take the same object out of the manager.
    FGridThumbs = TGridThumbsItem::Create<TProductGridThumbs>(CGridName);
    if (const std::shared_ptr<IGridThumbsManager> manager = GridThumbsManager())
        manager->AddItem(FGridThumbs);

    CountItemsWithNextRead(Ttn::Products);
}

void TViewModelProducts::DoActivateView()
{
    TViewModelChild::DoActivateView();
    std::shared_ptr<ICacheManager> manager;
    if (TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager))
        manager->SetActiveGroup(TCacheTaskGroups::Products);
}

void TViewModelProducts::InitCacheTask()
{
    TViewModelChild::InitCacheTask();
    std::shared_ptr<ICacheManager> manager;
    // Without a cache manager, no task is created and nothing is queued.
    if (!TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager))
        return;
    auto task = std::make_unique<TProductCacheTask>();
    // The task resumes at ResumeCursor, which is empty when the cache has no products or no
    // database is registered.
    task->SetArgs(QStringLiteral("cursor"), ResumeCursor());
    manager->AddTask(std::move(task), true);
}

void TViewModelProducts::EndRefresh()
{
    TViewModelChild::EndRefresh();
    // The view's key values and the reload flag go to the provider, which reads the images later.
    if (FGridThumbs)
        FGridThumbs->RefreshLater(GetKeyValues(), GetReloadData());
}

void TViewModelProducts::PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget)
{
    // A null "products" (the store refused the page) has no page to record.
    if (const QJsonValue products = AData.value(QStringLiteral("products")); products.isObject())
        DoPopulateData(products.toObject(), ATarget);
    else if (AData.contains(QStringLiteral("nodes")))
        PopulateNodesData(AData, ATarget);
}

TClassOf<TModelCacheData> TViewModelProducts::GetCacheDataClass() const
{
    return TClassOf<TModelCacheData>::Of<TModelCacheDataProducts>();
}

TClassOf<TModelApiMutation> TViewModelProducts::GetApiMutationClass() const
{
    return TClassOf<TModelApiMutation>::Of<TModelProductApiData>();
}

std::type_index TViewModelProducts::GetCountChangeMessageClass() const
{
    return typeid(TMessageProductCountChange);
}

std::type_index TViewModelProducts::GetDataRefreshMessageClass() const
{
    return typeid(TMessageProductsRefresh);
}

TClassOf<TShopifyFilterCriteria> TViewModelProducts::GetFilterCriteriaClass() const
{
    return TClassOf<TShopifyFilterCriteria>::Of<TFilterCriteriaProduct>();
}

QString TViewModelProducts::ResumeCursor() const
{
    const std::shared_ptr<IDataConnection> database = CacheDatabase();
    if (!database)
        return QString();
    // The id in the last row of the products table is turned into the store cursor by
    // ResumeCursorOf.
    return ResumeCursorOf(database->GetLastTableFieldValue(Ttn::Products, QStringLiteral("id")));
}

void TViewModelProducts::DoPopulateData(const QJsonObject& AConnection, TDataSet& ATarget)
{
    // A fresh buffer is made for each answer, so edges of a previous page are never carried over.
    FViewApiData = std::make_unique<TShopifyConnectionObj<TShopifyProduct>>();
    FViewApiData->LoadFromJson(AConnection);
    const QString methodName = QStringLiteral("TViewModelProducts.DoPopulateData");
    const auto& edges = FViewApiData->Edges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const TShopifyProduct* product = edges[i] ? edges[i]->FNode.get() : nullptr;
        // During a reload AKeepCurrent is false, so every product is written even when its
        // updatedAt is unchanged.
        if (IsRowNode(product, qsizetype(i) + 1, QStringLiteral("product"), methodName))
            WriteProduct(*product, ATarget, methodName, !IsReloadingData());
    }
    // The last edge's cursor also when its product was up to date: the next
    // page starts after it.
    const TShopifyPageInfo* pageInfo = FViewApiData->PageInfo();
    // The cursor is empty when the page has no edges or its last edge is null.
    const QString cursor = !edges.empty() && edges.back() ? edges.back()->FCursor : QString();
    AddPageRecord(TPaginationPage(pageInfo && pageInfo->FHasNextPage,
                                  pageInfo && pageInfo->FHasPreviousPage, cursor));
}

void TViewModelProducts::PopulateNodesData(const QJsonObject& AData, TDataSet& ATarget)
{
    TShopifyNodes<TShopifyProduct> nodes;
    nodes.LoadFromJson(AData);
    const QString methodName = QStringLiteral("TViewModelProducts.PopulateNodesData");
    const auto& products = nodes.Nodes();
    for (std::size_t i = 0; i < products.size(); ++i) {
        // An id the store no longer knows answers null; its row leaves the
        // cache (TViewModelChild::RemoveGoneRows).
        const TShopifyProduct* product = products[i].get();
        // Null entries are skipped before IsRowNode, so they are not logged as bad rows.
        if (product && IsRowNode(product, qsizetype(i) + 1, QStringLiteral("product"), methodName))
            WriteProduct(*product, ATarget, methodName, !IsReloadingData());
    }
}

void TViewModelProducts::WriteProduct(const TShopifyProduct& AProduct, TDataSet& ATarget,
                                      const QString& AMethodName, bool AKeepCurrent)
{
    try {
        const QString id = AProduct.FID;
        if (ATarget.Locate(QStringLiteral("id"), id)) {
            // The row is left unposted and untouched when its stored updatedAt equals the
            // product's local updatedAt. For example, a stored 10:00 against an answered 10:00
            // returns here, while an answered 10:05 edits the row.
            if (AKeepCurrent
                && ATarget.FieldByName(QStringLiteral("updatedAt")).AsDateTime()
                    == AProduct.FUpdatedAt.ToLocal())
                return;
            ATarget.Edit();
        } else {
            ATarget.Append();
        }
        // FindField returns null when the target has no "image" column, and then only the
        // RowValues fields are written.
        if (TField* image = ATarget.FindField(QStringLiteral("image")))
            image->SetValue(id);
        // Each key of RowValues must name a field of ATarget. FieldByName throws on an unknown
        // name, which lands in the catch below.
        const QHash<QString, QVariant> values = TModelProductApiData::RowValues(AProduct);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            ATarget.FieldByName(value.key()).SetValue(value.value());
        ATarget.Post();
    } catch (const std::exception& E) {
        // The error is logged under the caller's method name, and the loop goes on with the next
        // product.
        Log::Exception(E, AMethodName);
        // Never left half-written for the next product's look-up to post.
        if (ATarget.State() == TDataSetState::Edit || ATarget.State() == TDataSetState::Insert)
            ATarget.Cancel();
    }
}
