#include "Shopify.ViewModel.Product.Collections.h"

#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.FilterCriteria.h"
#include "Shopify.Model.API.Product.h"

#include <QtCore/QScopeGuard>

namespace {

const QString ProductNode = QStringLiteral("product");
const QString IdField = QStringLiteral("id");
const QString TitleField = QStringLiteral("title");

} // namespace

TViewModelProductCollections::TViewModelProductCollections()
    : FApiMutation(std::make_unique<TModelProductApiData>())
{
    // The tab showed a join or leave as made once it was recorded: when the
    // store did not take it, the tab shows again what the store holds.
    FApiMutation->SetOnEnd([this](const TShopifyID& AID, bool ATaken) {
        if (!ATaken && AID == FProductID)
            Refresh(TModelArgs {});
    });
}

TViewModelProductCollections::~TViewModelProductCollections() = default;

void TViewModelProductCollections::AddCollection(const QString& ACollectionID)
{
    AddPendingChange(QStringLiteral("collectionsToJoin"), ACollectionID);
}

void TViewModelProductCollections::RemoveCollection(const QString& ACollectionID)
{
    AddPendingChange(QStringLiteral("collectionsToLeave"), ACollectionID);
}

QString TViewModelProductCollections::GetCollectionsQuery(const TShopifyID& AProductID)
{
    return TGraphQLObject::Query(QString())
        .EnterField(ProductNode)
        .AddArgument(IdField, QString(AProductID))
        .AddField({IdField, TitleField})
        .EnterField(QStringLiteral("collections"))
        .AddArgument(QStringLiteral("first"), CCollectionCount)
        .Add([](TGraphQLObject& AList) {
            TShopifyFilterCriteria::AddPageSelection(AList, [](TGraphQLObject& ANode) {
                ANode.AddField({IdField, QStringLiteral("handle"), TitleField});
            });
        })
        .ToString();
}

void TViewModelProductCollections::DoRefresh(const TModelArgs& AArgs)
{
    const QString productID = TModelParams::ParseArgsValue(AArgs, TModelArgNames::ProductID);
    if (!productID.isEmpty())
        FProductID = productID;
    if (FProductID.IsEmpty())
        return;
    ClearViewData();
    // An answer to a query that is no longer the latest is not applied.
    FQuery.Cancel();
    // While a join or leave is on its way, the store would answer with the
    // collections of before it.
    FApiMutation->AfterMutations([this, productID = FProductID] { StartQuery(productID); });
}

void TViewModelProductCollections::StartQuery(const TShopifyID& AProductID)
{
    std::shared_ptr<IShopifyConnection> connection;
    TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection);
    FQuery.Start<TShopifyProduct>(ClassName(), std::move(connection),
                                  GetCollectionsQuery(AProductID), ProductNode,
                                  TModelStoreQuery::TDelivery::Synchronize,
                                  [this, AProductID](const TShopifyProduct* AProduct) {
                                      PopulateData(AProductID, AProduct);
                                      EndLoad();
                                  });
}

void TViewModelProductCollections::ClearRecord()
{
    FProductID = TShopifyID();
    FQuery.Cancel();
    FApiMutation->CancelAfterMutations();
    ClearViewData();
    EndLoad();
}

std::unique_ptr<TFDMemTable> TViewModelProductCollections::CreateViewData() const
{
    auto table = std::make_unique<TFDMemTable>();
    TQzDataSetHelper::HCreateField(*table, IdField, TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*table, TitleField, TFieldType::WideString, 255);
    return table;
}

bool TViewModelProductCollections::HasPendingChanges() const
{
    return !FPendingChanges.empty();
}

void TViewModelProductCollections::ApplyChanges(TEntityBase& AEntity)
{
    if (AEntity.IsModified())
        FApiMutation->Update(&AEntity);
    // A change leaves the list once it is queued: should queuing raise, the
    // changes not yet sent stay for the next save.
    while (!FPendingChanges.empty()) {
        FApiMutation->Update(FPendingChanges.front().get());
        FPendingChanges.erase(FPendingChanges.begin());
    }
}

void TViewModelProductCollections::DoCancel()
{
    TViewModelChanges::DoCancel();
    FPendingChanges.clear();
    Refresh();
}

void TViewModelProductCollections::ClearViewData()
{
    EmptyViewData();
}

void TViewModelProductCollections::EndLoad()
{
    OpenViewDataAtFirst();
    SendMessage(TViewModelMessages::CViewDataChanged);
}

void TViewModelProductCollections::AddPendingChange(const QString& AFieldName,
                                                    const QString& ACollectionID)
{
    if (TShopifyID(ACollectionID).IsEmpty())
        return;
    auto change = std::make_unique<TEntityBase>();
    change->CreateField(IdField).SetValue(QString(FProductID));
    change->CreateField(AFieldName).SetValue(ACollectionID);
    FPendingChanges.push_back(std::move(change));

    // An edit of the current row takes its snapshot and sends CEditBegan. An
    // empty table has no row to edit (editing would append a blank one), so
    // the message goes out directly.
    TFDMemTable& view = GetViewData();
    if (view.Active() && !view.IsEmpty()) {
        view.Edit();
        view.Post();
    } else {
        SendMessage(TViewModelMessages::CEditBegan);
    }
}

void TViewModelProductCollections::PopulateData(const TShopifyID& AProductID,
                                                const TShopifyProduct* AProduct)
{
    if (!AProduct || !FProductID.Equals(AProductID) || !AProduct->FCollections)
        return;
    TFDMemTable& view = GetViewData();
    if (!view.Active())
        view.Open();
    view.BeginBatch();
    const auto endBatch = qScopeGuard([&view] { view.EndBatch(); });
    for (const auto& edge : AProduct->FCollections->Edges()) {
        const TShopifyCollection* collection = edge ? edge->FNode.get() : nullptr;
        if (!collection)
            continue;
        view.Append();
        view.FieldByName(IdField).SetValue(QString(collection->FID));
        view.FieldByName(TitleField).SetValue(collection->FTitle);
        view.Post();
    }
}
