/*
 * Loads the store's custom collections (query filter collection_type:custom), sorted by title, and
 * keeps their titles by id so callers can find an id by title or get a sorted list of titles.
 * DoRefresh starts a request only when none is running, tracked through FState. The callback
 * handles the answer. A null answer sets the state to need a refresh and leaves the map as it was.
 * A real answer replaces the whole map, marks the state refreshed and sends
 * TMessageCollectionsManualRefresh. DoClear empties the map and DoCancelLoads cancels the request.
 */
#include "Shopify.Model.Collection.Manual.h"

#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.FilterCriteria.h"
#include "Shopify.Messaging.h"

#include <algorithm>

namespace {

using TCollections = TShopifyConnectionObj<TShopifyCollection>;

// NodeName serves twice: as the first name given to the collections field in the query, and as the
// node that Start reads the answer from. The two uses share this one constant.
const QString NodeName = QStringLiteral("customCollections");

} // namespace

// Scans the whole hash. When several collections share a title, the id returned depends on the
// hash's iteration order. An empty TShopifyID means there is no match.
TShopifyID TModelCollectionManual::GetManualColectionID(const QString& ATitle) const
{
    for (auto it = FManualCollections.cbegin(); it != FManualCollections.cend(); ++it) {
        if (it.value() == ATitle)
            return it.key();
    }
    return TShopifyID();
}

QStringList TModelCollectionManual::GetTitles() const
{
    QStringList titles = FManualCollections.values();
    // QString's operator< compares UTF-16 code units, so the sort is case-sensitive: "Zebra" comes
    // before "apple".
    std::sort(titles.begin(), titles.end());
    return titles;
}

QString TModelCollectionManual::BuildQuery()
{
    const TGQLParam first(QStringLiteral("first"));
    const TGQLParam after(QStringLiteral("after"));
    const TGQLParam sortKey(QStringLiteral("sortKey"));
    // The defaults are first 100, after null and sortKey TITLE. One request therefore returns the
    // first page of up to 100 custom collections by title. No later pages are requested here.
    return TGraphQLObject::Query(QStringLiteral("CollectionsFind"))
        .AddArgument(first, QStringLiteral("Int"), QStringLiteral("100"))
        .AddArgument(after, QStringLiteral("String"), QStringLiteral("null"))
        .AddArgument(sortKey, QStringLiteral("CollectionSortKeys"), QStringLiteral("TITLE"))
        .EnterField(NodeName, QStringLiteral("collections"))
        .AddArgument(QStringLiteral("first"), first)
        .AddArgument(QStringLiteral("query"), QStringLiteral("collection_type:custom"))
        .AddArgument(QStringLiteral("after"), after)
        .AddArgument(QStringLiteral("sortKey"), sortKey)
        .AddFragment(QStringLiteral("CollectionFragment"))
        .ExitField()
        .EnterFragmentDefinition(QStringLiteral("CollectionFragment"),
                                 QStringLiteral("CollectionConnection"))
        .Add([](TGraphQLObject& AConnection) {
            // Each node asks for id, handle and title; the callback keeps only id and title.
            TShopifyFilterCriteria::AddPageSelection(AConnection, [](TGraphQLObject& ANode) {
                ANode.AddField(
                    {QStringLiteral("id"), QStringLiteral("handle"), QStringLiteral("title")});
            });
        })
        .ExitFragmentDefinition()
        .ToString();
}

void TModelCollectionManual::DoRefresh(const TModelArgs& /*Args*/)
{
    // A second refresh while a load is running does nothing, so answers never overlap.
    if (TModelStateHelper::IsWorking(FState))
        return;
    TModelStateHelper::SetIsWorking(FState);
    FQuery.Start<TCollections>(
        ClassName(), GetApiConnection(), BuildQuery(), NodeName, TModelStoreQuery::TDelivery::Queue,
        [this](const TCollections* ACollections) {
            // A failed load keeps the old collections; the need-refresh state lets the next
            // refresh ask again.
            if (!ACollections) {
                TModelStateHelper::SetNeedRefresh(FState);
                return;
            }
            // Clearing before refilling drops collections the store no longer returns.
            FManualCollections.clear();
            for (const auto& edge : ACollections->Edges()) {
                // Null edges or nodes are skipped. A repeated id replaces the earlier title.
                if (edge && edge->FNode)
                    FManualCollections.insert(edge->FNode->FID, edge->FNode->FTitle);
            }
            TModelStateHelper::SetRefreshed(FState);
            // The state is set before the message, so receivers already see the model as
            // refreshed.
            TMessageManager::DefaultManager().SendMessage(TMessageCollectionsManualRefresh());
        });
}

void TModelCollectionManual::DoClear()
{
    FManualCollections.clear();
}

void TModelCollectionManual::DoCancelLoads()
{
    FQuery.Cancel();
}
