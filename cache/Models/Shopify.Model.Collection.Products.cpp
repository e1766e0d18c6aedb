/*
 * Shows the products of one collection in an in-memory table with the fields id, title, status and
 * featuredImage. BuildQuery asks for the collection and its first CMaxProducts products, each with
 * an 80x80 transformed image source. DoRefresh records the collection id and starts the request
 * with Synchronize delivery. Its callback fills the table only when an answer arrived, and queues
 * CMessageProductsLoaded in either case. ClearRecord cancels the request, empties the table and
 * sends the message at once.
 */
#include "Shopify.Model.Collection.Products.h"

#include "Qz.DB.h"
#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.FilterCriteria.h"

namespace {

const QString IdField = QStringLiteral("id");
const QString TitleField = QStringLiteral("title");
const QString StatusField = QStringLiteral("status");
const QString FeaturedImageField = QStringLiteral("featuredImage");

} // namespace

TModelCollectionProducts::TModelCollectionProducts()
    : FViewData(std::make_unique<TFDMemTable>())
{
    // The sizes are the fields' maximum string lengths: 64 for ids, 255 for titles, 20 for status
    // and 512 for the image value.
    TQzDataSetHelper::HCreateField(*FViewData, IdField, TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*FViewData, TitleField, TFieldType::WideString, 255);
    TQzDataSetHelper::HCreateField(*FViewData, StatusField, TFieldType::WideString, 20);
    TQzDataSetHelper::HCreateField(*FViewData, FeaturedImageField, TFieldType::WideString, 512);
    FViewData->Open();
}

TModelCollectionProducts::~TModelCollectionProducts() = default;

QString TModelCollectionProducts::BuildQuery(const TShopifyID& ACollectionID)
{
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("collection"))
        .AddArgument(QStringLiteral("id"), QString(ACollectionID))
        .AddField({IdField, TitleField, QStringLiteral("productsCount")})
        .EnterField(QStringLiteral("products"))
        .AddArgument(QStringLiteral("first"), CMaxProducts)
        .Add([](TGraphQLObject& AList) {
            TShopifyFilterCriteria::AddPageSelection(AList, [](TGraphQLObject& ANode) {
                ANode.AddField({IdField, TitleField, StatusField})
                    .EnterField(FeaturedImageField)
                    .AddField(
                        {IdField, QStringLiteral("transformedSrc(maxWidth: 80, maxHeight: 80)")});
            });
        })
        .ToString();
}

void TModelCollectionProducts::DoRefresh(const TModelArgs& AArgs)
{
    const QString collectionID
        = TModelParams::ParseArgsValue(AArgs, QStringLiteral("CollectionID"));
    // An empty or missing id leaves the current collection, the table and any running request
    // unchanged.
    if (collectionID.isEmpty())
        return;
    // The id is stored before the answer arrives, so GetCollectionID reports the requested
    // collection while the load is still running.
    FCollectionID = collectionID;
    FQuery.Start<TShopifyCollection>(
        ClassName(), GetApiConnection(), BuildQuery(FCollectionID), QStringLiteral("collection"),
        TModelStoreQuery::TDelivery::Synchronize, [this](const TShopifyCollection* ACollection) {
            if (ACollection)
                Fill(*ACollection);
            // The message is queued through FQuery rather than sent inside the callback. It goes
            // even when ACollection is null, and the table then keeps its old rows.
            FQuery.Queue([this] { SendMessage(CMessageProductsLoaded); });
        });
}

void TModelCollectionProducts::ClearRecord()
{
    FCollectionID = TShopifyID();
    // Cancelling before Fill means a late answer for the old collection cannot refill the table.
    FQuery.Cancel();
    // A default-constructed collection has no product list, so Fill leaves the table empty.
    Fill(TShopifyCollection());
    SendMessage(CMessageProductsLoaded);
}

void TModelCollectionProducts::Fill(const TShopifyCollection& ACollection)
{
    // EndBatch is called on both the normal and the exception path, so the batch is always closed
    // before an error propagates.
    FViewData->BeginBatch();
    try {
        // Closing and reopening the table drops its rows, so each fill starts from an empty table.
        FViewData->Close();
        FViewData->Open();
        // When the product list is null, the table stays empty.
        if (ACollection.FProducts) {
            for (const auto& edge : ACollection.FProducts->Edges()) {
                // Null edges or nodes are skipped and produce no row.
                if (!edge || !edge->FNode)
                    continue;
                const TShopifyCollectionProduct& product = *edge->FNode;
                FViewData->Append();
                FViewData->FieldByName(IdField).SetValue(QString(product.FID));
                FViewData->FieldByName(TitleField).SetValue(product.FTitle);
                FViewData->FieldByName(StatusField).SetValue(product.FStatus);
                FViewData->FieldByName(FeaturedImageField)
                    .SetValue(product.FeaturedImageFileName());
                FViewData->Post();
            }
        }
    } catch (...) {
        FViewData->EndBatch();
        throw;
    }
    FViewData->EndBatch();
}
