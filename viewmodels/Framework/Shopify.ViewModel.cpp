/*
 * Implements the base view model's refresh and message forwarding, and checks at compile time that
 * the numbers the collection products and product search models send match the shared message
 * table.
 */
#include "Shopify.ViewModel.h"

#include "Shopify.Model.API.QueryProducts.h"
#include "Shopify.Model.Collection.Products.h"

// The models below this layer send these numbers themselves.
static_assert(TViewModelMessages::CCollectionProductsLoaded
              == TModelCollectionProducts::CMessageProductsLoaded);
static_assert(TViewModelMessages::CProductSearchFinished
              == TModelQueryProducts::CMessageSearchFinished);

TModelArg TModelParamsHelper::ReloadData(bool AValue)
{
    return {TModelArgNames::ReloadData, QVariant(AValue)};
}

bool TModelParamsHelper::ParseArgsReloadData(const TModelArgs& AArgs, bool& AValue)
{
    return ParseArgsValue(AArgs, TModelArgNames::ReloadData, AValue);
}

void TViewModel::Refresh()
{
    TModelAbstract::Refresh();
}

void TViewModel::Refresh(const TModelArgs& AArgs)
{
    DoRefresh(AArgs);
    // Starts false so that arguments without a Boolean "ReloadData" pair send false.
    bool reloadData = false;
    TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
    SendMessage(TViewModelMessages::CRefreshRequested,
                std::make_unique<TValueMessage<bool>>(reloadData));
}

void TViewModel::DoSendMessage(TQzMessageID AMsgID, const TMessageBase* AData)
{
    // The false argument leaves AData owned by its sender.
    SendMessage(AMsgID, AData, false);
}
