/*
 * Loads three shop-wide lists in a single request: product vendors, product tags and product
 * types, up to CMaxValues of each. DoRefresh starts a request only when none is running, tracked
 * through FState. A null answer sets the state to need a refresh and keeps the old lists. A real
 * answer replaces all three lists, marks the state refreshed and sends TMessageProductDataRefresh.
 * DoClear empties the lists and DoCancelLoads cancels the request.
 */
#include "Shopify.Model.Product.Data.h"

#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.Messaging.h"

#include <algorithm>

namespace {

// The first values of a list; none when the answer gave the list as null.
QStringList Nodes(const TShopifyStringConnection* AConnection)
{
    QStringList values;
    if (!AConnection)
        return values;
    // The count is capped, so a list reporting 300 entries yields only 250 values.
    const qsizetype count
        = std::min<qsizetype>(AConnection->Count(), TModelProductData::CMaxValues);
    for (qsizetype i = 0; i < count; ++i)
        values.append(AConnection->GetEdgeNode(i));
    return values;
}

} // namespace

QString TModelProductData::BuildQuery()
{
    auto query = TGraphQLObject::Query(QString());
    query.EnterField(QStringLiteral("shop"));
    // Each list becomes shop { <name>(first: 250) { edges { node } } }; the nodes are plain
    // strings.
    for (const char* list : {"productVendors", "productTags", "productTypes"}) {
        query.EnterField(QString::fromLatin1(list))
            .AddArgument(QStringLiteral("first"), CMaxValues)
            .EnterField(QStringLiteral("edges"))
            .AddField(QStringLiteral("node"))
            .ExitField()
            .ExitField();
    }
    // The shop field is closed before the text is produced.
    return std::move(query).ExitField().ToString();
}

void TModelProductData::DoRefresh(const TModelArgs& /*Args*/)
{
    // While a load runs, further refreshes do nothing.
    if (TModelStateHelper::IsWorking(FState))
        return;
    TModelStateHelper::SetIsWorking(FState);
    FQuery.Start<TShopifyShop>(
        ClassName(), GetApiConnection(), BuildQuery(), QStringLiteral("shop"),
        TModelStoreQuery::TDelivery::Queue, [this](const TShopifyShop* AShop) {
            // A failed load keeps the previous lists, and the next refresh asks again.
            if (!AShop) {
                TModelStateHelper::SetNeedRefresh(FState);
                return;
            }
            // A list given as null becomes empty, and the other two lists are still set.
            FVendors = Nodes(AShop->FProductVendors.get());
            FProductTags = Nodes(AShop->FProductTags.get());
            FProductTypes = Nodes(AShop->FProductTypes.get());
            TModelStateHelper::SetRefreshed(FState);
            TMessageManager::DefaultManager().SendMessage(TMessageProductDataRefresh());
        });
}

void TModelProductData::DoClear()
{
    FVendors.clear();
    FProductTags.clear();
    FProductTypes.clear();
}

void TModelProductData::DoCancelLoads()
{
    FQuery.Cancel();
}
