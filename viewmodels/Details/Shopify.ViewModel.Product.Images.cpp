/*
 * Shows the images of one product in a view table, taken from the images cache model or, when that
 * holds none or a reload is asked for, from the store through FQuery. DoRefresh resets the view
 * and the cache model, then either copies the cached rows across or starts the store query. A
 * store answer is written into the cache by PopulateData and moved to the view by CopyCachedRows,
 * and EndLoad opens the view and announces the change. Adding and deleting go through
 * FApiMutation, whose completion callbacks force a reload from the store. FProductID is the state
 * every late callback checks before it touches the view.
 */
#include "Shopify.ViewModel.Product.Images.h"

#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Shopify.API.Types.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.Model.API.Product.Images.h"
#include "Shopify.Model.CacheData.Product.Images.h"

#include <QtCore/QScopeGuard>

namespace {

// The root field FQuery unpacks into a TShopifyProduct; GetImagesQuery enters the same name, so
// the answer and the parser stay in step.
const QString ImagesProductNode = QStringLiteral("product");

} // namespace

TViewModelProductImages::TViewModelProductImages()
    : FCacheData(std::make_unique<TModelCacheDataProductImages>())
    , FApiMutation(std::make_unique<TModelProductImagesApiData>())
{
    // After an append the list is fetched again with the reload flag, so the new images come from
    // the store and not from the cache, which does not hold them yet.
    FApiMutation->SetOnComlate([this](TShopifyProductAppendImagesPayload&) { ReloadFromStore(); });
    // The cache loses an image once the store has deleted it: a deletion
    // the store did not take leaves the image, whether or not the store can
    // then be read again.
    FApiMutation->SetOnImagesDeleted(
        [this](TShopifyMutation&, const QList<TShopifyID>& ADeletedIDs) {
            FCacheData->RemoveProductImages(ADeletedIDs);
            ReloadFromStore();
        });
}

TViewModelProductImages::~TViewModelProductImages() = default;

void TViewModelProductImages::AddProductImage(const QStringList& AFiles)
{
    // Targets FProductID as it stands, so a product must have been refreshed first; the list
    // reloads only through the completion callback set in the constructor.
    FApiMutation->AddImages(FProductID, AFiles);
}

void TViewModelProductImages::RemoveProductImages(const QList<TShopifyID>& AImageIDs)
{
    FApiMutation->RemoveImage(FProductID, AImageIDs);
}

QString TViewModelProductImages::GetImagesQuery()
{
    // Declared variables: productId, Count (the page size, filled from CImageCount), after (the
    // page cursor) and isCreating, which defaults to false and, when true, skips the whole product
    // field through the @skip directive.
    return TGraphQLObject::Query(QStringLiteral("ProductMedia"))
        .AddArgument(TGQLParam(QStringLiteral("productId")), QStringLiteral("ID!"))
        .AddArgument(TGQLParam(QStringLiteral("Count")), QStringLiteral("Int!"))
        .AddArgument(TGQLParam(QStringLiteral("after")), QStringLiteral("String"))
        .AddArgument(TGQLParam(QStringLiteral("isCreating")), QStringLiteral("Boolean"),
                     QStringLiteral("false"))
        .EnterField(ImagesProductNode)
        .AddArgument(QStringLiteral("id"), TGQLParam(QStringLiteral("productId")))
        .AddDirective(TGQLDirectiveName(QStringLiteral("skip")),
                      TGQLParam(QStringLiteral("isCreating")))
        .AddField(QStringLiteral("id"))
        .EnterField(QStringLiteral("images"))
        .AddArgument(QStringLiteral("first"), TGQLParam(QStringLiteral("Count")))
        .AddArgument(QStringLiteral("after"), TGQLParam(QStringLiteral("after")))
        .EnterField(QStringLiteral("pageInfo"))
        .AddField({QStringLiteral("hasPreviousPage"), QStringLiteral("hasNextPage")})
        .ExitField()
        .EnterField(QStringLiteral("edges"))
        .AddField(QStringLiteral("cursor"))
        .EnterField(QStringLiteral("node"))
        // The sized source as a leaf with its arguments written out: an
        // entered field without subfields would print a blank of its own.
        .AddField({QStringLiteral("id"), QStringLiteral("altText"), QStringLiteral("width"),
                   QStringLiteral("height"), QStringLiteral("originalSrc"),
                   QStringLiteral("transformedSrc(maxWidth: 300, maxHeight: 300)")})
        .ExitField()
        .ExitField()
        .ExitField()
        .AddField(QStringLiteral("mediaCount"))
        .ExitField()
        .ToString();
}

QString TViewModelProductImages::GetImagesVariables(const TShopifyID& AProductID)
{
    // Writes the variables as JSON text by hand, with the id going through JsonQuote. For example,
    // an id X gives {"productId": "X","isCreating": false, "Count": 11, "after": null }, which
    // asks for the first page.
    return QStringLiteral("{\"productId\": ") + JsonQuote(AProductID)
        + QStringLiteral(",\"isCreating\": false, \"Count\": %1, \"after\": null }")
              .arg(CImageCount);
}

void TViewModelProductImages::DoRefresh(const TModelArgs& AArgs)
{
    const TShopifyID productID = TModelParams::ParseArgsValue(AArgs, TModelArgNames::ProductID);
    // Args without a product id leave the current product, the view and the cache model untouched.
    if (productID.IsEmpty())
        return;
    FProductID = productID;
    // The view is emptied first so the old product's rows are never shown. The cache model is then
    // cleared and refreshed for this product, so HasData covers only this product's images.
    ClearViewData();
    FCacheData->Clear();
    FCacheData->Refresh({{TModelArgNames::ProductID, QString(FProductID)}});

    bool reloadData = false;
    // reloadData starts false, so a product with cached images is served from the cache unless the
    // args ask for a reload.
    TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
    if (FCacheData->HasData() && !reloadData) {
        CopyCachedRows();
        EndLoad();
        return;
    }

    std::shared_ptr<IShopifyConnection> connection;
    TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection);
    // The images the store gives belong to the cache of the store asked now.
    const TStoreCache cache = TStoreCache::Current();
    // The callback captures productID and cache by value, so a late answer is checked against the
    // product and the store that were current when it was asked. A null product falls back to the
    // cached images.
    FQuery.Start<TShopifyProduct>(ClassName(), std::move(connection), GetImagesQuery(),
                                  GetImagesVariables(productID), ImagesProductNode,
                                  TModelStoreQuery::TDelivery::Synchronize,
                                  [this, productID, cache](const TShopifyProduct* AProduct) {
                                      if (AProduct)
                                          PopulateData(productID, AProduct, cache);
                                      else
                                          ShowCachedImages(productID);
                                      // EndLoad is queued on both paths, after the rows are in, so
                                      // CViewDataChanged also follows a failed query.
                                      FQuery.Queue([this] { EndLoad(); });
                                  });
}

void TViewModelProductImages::ClearRecord()
{
    FProductID = TShopifyID();
    // The emptied FProductID also makes PopulateData and ShowCachedImages drop any answer for the
    // old product, because that answer's non-empty id no longer equals it.
    FQuery.Cancel();
    ClearViewData();
    EndLoad();
}

std::unique_ptr<TFDMemTable> TViewModelProductImages::CreateViewData() const
{
    // The columns mirror the node fields asked for in GetImagesQuery, plus position. The id holds
    // 64 characters, and alt text and URLs hold 512.
    auto table = std::make_unique<TFDMemTable>();
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("id"), TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("altText"), TFieldType::WideString, 512);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("width"), TFieldType::Integer);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("height"), TFieldType::Integer);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("originalSrc"), TFieldType::WideString,
                                   512);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("transformedSrc"), TFieldType::WideString,
                                   512);
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("position"), TFieldType::Integer);
    return table;
}

void TViewModelProductImages::ApplyChanges(TEntityBase& /*AEntity*/) { }

void TViewModelProductImages::ClearViewData()
{
    EmptyViewData();
}

void TViewModelProductImages::EndLoad()
{
    OpenViewDataAtFirst();
    SendMessage(TViewModelMessages::CViewDataChanged);
}

void TViewModelProductImages::PopulateData(const TShopifyID& AProductID,
                                           const TShopifyProduct* AProduct,
                                           const TStoreCache& ACache)
{
    // A product that changed meanwhile, or an answer without an images connection, leaves the view
    // as DoRefresh emptied it until EndLoad runs.
    if (!AProduct || !FProductID.Equals(AProductID) || !AProduct->FImages)
        return;
    // Asked before a store switch, the images belong to the other store's
    // cache.
    if (!ACache.Writable(ClassName() + QStringLiteral(".PopulateData")))
        return;
    // The product's old rows go before the append, so the cache holds exactly the answer's images.
    FCacheData->RemoveProductImages();
    TFDQuery& cache = FCacheData->GetCachedData();
    // If the cache dataset is not open after the removal, nothing is appended and nothing is
    // shown.
    if (!cache.Active())
        return;
    int position = 0;
    for (const auto& edge : AProduct->FImages->Edges()) {
        // position is counted before the null check, so it is the 1-based index of the edge in the
        // answer. For edges [A, null, B], A gets 1 and B gets 3.
        ++position;
        const TShopifyImage* image = edge ? edge->FNode.get() : nullptr;
        if (!image)
            continue;
        cache.Append();
        cache.FieldByName(QStringLiteral("id")).SetValue(QString(image->FID));
        // id_parent ties the row to FProductID, the product the cache model was refreshed with in
        // DoRefresh.
        cache.FieldByName(QStringLiteral("id_parent")).SetValue(QString(FProductID));
        cache.FieldByName(QStringLiteral("altText")).SetValue(image->FAltText);
        cache.FieldByName(QStringLiteral("width")).SetValue(image->FWidth);
        cache.FieldByName(QStringLiteral("height")).SetValue(image->FHeight);
        cache.FieldByName(QStringLiteral("originalSrc")).SetValue(image->FOriginalSrc);
        cache.FieldByName(QStringLiteral("transformedSrc")).SetValue(image->FTransformedSrc);
        cache.FieldByName(QStringLiteral("position")).SetValue(position);
        cache.Post();
    }
    CopyCachedRows();
}

void TViewModelProductImages::CopyCachedRows()
{
    TFDMemTable& view = GetViewData();
    view.BeginBatch();
    // The guard ends the batch even when the copy throws, so the view table is never left inside a
    // batch.
    const auto endBatch = qScopeGuard([&view] { view.EndBatch(); });
    FCacheData->CopyDataSetTo(view);
    // The cache model is cleared once its rows are in the view; DoRefresh and ShowCachedImages
    // refresh it again before they read from it.
    FCacheData->Clear();
}

void TViewModelProductImages::ShowCachedImages(const TShopifyID& AProductID)
{
    // The same guard as in PopulateData: a failed answer for a product no longer shown changes
    // nothing.
    if (!FProductID.Equals(AProductID))
        return;
    FCacheData->Clear();
    // The cached rows are read again as they are now, which can differ from what DoRefresh read,
    // for example after RemoveProductImages took deleted images out.
    FCacheData->Refresh({{TModelArgNames::ProductID, QString(FProductID)}});
    CopyCachedRows();
}

void TViewModelProductImages::ReloadFromStore()
{
    // ReloadData is always true here, so the refresh skips the cache shortcut in DoRefresh and
    // asks the store again.
    Refresh(
        {{TModelArgNames::ProductID, QString(FProductID)}, TModelParamsHelper::ReloadData(true)});
}
