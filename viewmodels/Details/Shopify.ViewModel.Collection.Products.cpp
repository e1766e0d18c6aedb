/*
 * Drives the detail view of a collection's products. A refresh loads the rule set from the parent
 * record's ruleSet field, then refreshes the collection-products model, and a search refreshes the
 * query-products model. Missing product images are downloaded on a pool task and announced with
 * CImageLoaded on the main thread. Both models' messages are forwarded through DoSendMessage,
 * subscribed in the constructor and unsubscribed in the destructor. FAlive is a shared flag that
 * each image task copies, so a task still running after destruction reads false and sends nothing.
 */
#include "Shopify.ViewModel.Collection.Products.h"

#include "Qz.Data.Model.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.Threading.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Model.API.QueryProducts.h"
#include "Shopify.Model.Collection.Products.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.Tasks.Http.h"

#include <QtCore/QBuffer>

#include <exception>

namespace {

const QString RuleSetField = QStringLiteral("ruleSet");
const QString RefreshImageMethod = QStringLiteral("TViewModelCollectionProducts.RefreshImage");

constexpr int CStatusOK = 200;

} // namespace

TViewModelCollectionProducts::TViewModelCollectionProducts()
    : FModel(std::make_unique<TModelCollectionProducts>())
    , FModelQueryProducts(std::make_unique<TModelQueryProducts>())
    , FRuleSet(std::make_unique<TShopifyRuleSet>())
    , FAlive(std::make_shared<bool>(true))
{
    FModel->Subscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
    FModelQueryProducts->Subscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
}

// FAlive is cleared first; the tasks hold their own copy of the pointer, so the flag outlives this
// object.
TViewModelCollectionProducts::~TViewModelCollectionProducts()
{
    *FAlive = false;
    FModelQueryProducts->UnSubscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
    FModel->UnSubscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
}

void TViewModelCollectionProducts::SetParentDataSet(TBindSourceDB* AValue)
{
    FBindSourceDB = AValue;
}

TFDMemTable& TViewModelCollectionProducts::GetProductsDS() const
{
    return FModel->GetViewData();
}

TModelCollectionSortOrder* TViewModelCollectionProducts::GetSortOrderModel() const
{
    return ModelFactory().GetModel<TModelCollectionSortOrder>(false);
}

TDataSource* TViewModelCollectionProducts::GetSortOrderBindSource() const
{
    TModelCollectionSortOrder* model = GetSortOrderModel();
    // Null when the factory holds no sort-order model, so callers must check it.
    return model ? &model->GetBindSource() : nullptr;
}

const std::vector<std::unique_ptr<TShopifyProduct>>&
TViewModelCollectionProducts::GetQueryProducts() const
{
    return FModelQueryProducts->Items();
}

void TViewModelCollectionProducts::SearchProducts(const QString& AID, const QString& ASearchText)
{
    // The search text and the collection id travel as model arguments; the products found are read
    // back through GetQueryProducts.
    FModelQueryProducts->Refresh(
        {{TModelArgNames::QueryArgs, ASearchText}, {TModelArgNames::ColID, AID}});
}

void TViewModelCollectionProducts::RefreshImage(const TImageLoadInfo& AInfo)
{
    // Nothing is fetched for empty info, for a file name the image cache rejects, or for an image
    // already cached.
    if (AInfo.IsEmpty() || !TImageCache::IsValidFileName(AInfo.FFileName)
        || ImageCache().GetExists(AInfo.FFileName))
        return;
    const TImageLoadInfo info = TImageLoadInfo::Create(AInfo);
    TQzTask::RunTask([this, alive = FAlive, info] {
        if (!Download(info))
            return;
        try {
            // alive is read on the main thread, where the destructor clears it, so no message is
            // sent once this view model is gone.
            TMainThread::Synchronize([this, &alive, &info] {
                if (*alive)
                    SendMessage(TViewModelMessages::CImageLoaded,
                                std::make_unique<TValueMessage<TImageLoadInfo>>(info));
            });
        } catch (const std::exception& E) {
            Log::Exception(E, RefreshImageMethod);
        }
    });
}

void TViewModelCollectionProducts::DoRefresh(const TModelArgs& AArgs)
{
    // The rule set is loaded before the model refresh, so it matches the parent row the products
    // are loaded for.
    LoadRuleSet();
    FModel->Refresh(AArgs);
}

void TViewModelCollectionProducts::ClearRecord()
{
    // The rule set is emptied together with the model's record.
    FRuleSet->Assign(TShopifyRuleSet());
    FModel->ClearRecord();
}

void TViewModelCollectionProducts::LoadRuleSet()
{
    // Emptied first, and loaded aside, so that a text that does not parse
    // leaves the rule set empty rather than stale or half filled.
    TShopifyRuleSet loaded;
    FRuleSet->Assign(loaded);
    // Without a parent bind source or a data set, the rule set stays empty.
    TDataSet* dataSet = FBindSourceDB ? FBindSourceDB->DataSet() : nullptr;
    if (!dataSet)
        return;
    const QString text = dataSet->FieldByName(RuleSetField).AsString();
    // An empty field, or the text null in any case, means there are no rules.
    if (text.isEmpty() || text.toLower() == u"null")
        return;
    loaded.LoadFromString(text);
    FRuleSet->Assign(loaded);
}

bool TViewModelCollectionProducts::Download(const TImageLoadInfo& AInfo)
{
    try {
        THTTPClient client;
        TTaskHttpDownload::PrepareClient(client);
        QBuffer content;
        content.open(QIODevice::WriteOnly);
        const std::shared_ptr<THTTPResponse> response = client.Get(AInfo.FUrl, content);
        // Any status other than 200 counts as a failed download, and nothing is cached.
        if (response->GetStatusCode() != CStatusOK)
            return false;
        // Add also answers true when it could not make the folder.
        return ImageCache().Add(AInfo.FFileName, content.data(), false)
            && ImageCache().GetExists(AInfo.FFileName);
    } catch (const std::exception& E) {
        // Errors of the request or the cache are logged under RefreshImage's name and answered
        // false, so the task sends no message.
        Log::Exception(E, RefreshImageMethod);
        return false;
    }
}
