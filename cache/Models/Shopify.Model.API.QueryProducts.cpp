/*
 * Runs a product search for a text and an optional collection. ParseArgs keeps the text and
 * collection id, and BuildQuery turns them into a products query of at most CMaxProducts nodes.
 * DoRefresh empties FItems and starts the query through FQuery. Its callback appends copies of the
 * found products and then queues the finished message.
 */
#include "Shopify.Model.API.QueryProducts.h"

#include "Qz.SysUtils.h"
#include "Shopify.FilterCriteria.h"

namespace {

using TProducts = TShopifyConnectionObj<TShopifyProduct>;

} // namespace

QString TModelQueryProducts::BuildQuery(const QString& AQueryArg, const TShopifyID& AColID)
{
    // Adds the fields of each product node. inCollection is asked, with the collection's id, only
    // when a collection is given. The featured image comes as a transformed source of at most 80
    // by 80.
    const auto productFields = [&AColID](TGraphQLObject& ANode) {
        ANode.AddField({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("status")});
        if (!AColID.isEmpty()) {
            ANode.EnterField(QStringLiteral("inCollection"))
                .AddArgument(QStringLiteral("id"), QString(AColID))
                .ExitField();
        }
        ANode.EnterField(QStringLiteral("featuredImage"))
            .AddField(QStringLiteral("id"))
            .EnterField(QStringLiteral("transformedSrc"))
            .AddArgument(QStringLiteral("maxWidth"), 80)
            .AddArgument(QStringLiteral("maxHeight"), 80);
    };
    // An unnamed query with products(first: 50, query: text); AddPageSelection places
    // productFields on each node of the page.
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("products"))
        .AddArgument(QStringLiteral("first"), CMaxProducts)
        .AddArgument(QStringLiteral("query"), AQueryArg)
        .Add([&productFields](TGraphQLObject& AList) {
            TShopifyFilterCriteria::AddPageSelection(AList, productFields);
        })
        .ToString();
}

void TModelQueryProducts::DoRefresh(const TModelArgs& AArgs)
{
    if (!ParseArgs(AArgs))
        return;
    FItems.clear();
    // The text is copied for the callback, so the answer is matched to the search that started it
    // even after FQueryArg changes.
    const QString queryArg = FQueryArg;
    FQuery.Start<TProducts>(ClassName(), GetApiConnection(), BuildQuery(),
                            QStringLiteral("products"), TModelStoreQuery::TDelivery::Synchronize,
                            [this, queryArg](const TProducts* AProducts) {
                                // A null answer adds nothing, so FItems stays empty, but the
                                // finished message is still queued.
                                if (AProducts)
                                    DoPopulateData(queryArg, *AProducts);
                                FQuery.Queue([this] { SendMessage(CMessageSearchFinished); });
                            });
}

bool TModelQueryProducts::ParseArgs(const TModelArgs& AArgs)
{
    const QString queryArg = TModelParams::ParseArgsValue(AArgs, QStringLiteral("QueryArgs"));
    // Only a text that is blank after trimming is refused. FQueryArg keeps the text as typed,
    // surrounding spaces included.
    if (TQzStringHelper::Trim(queryArg).isEmpty())
        return false;
    FQueryArg = queryArg;
    FColID = TModelParams::ParseArgsValue(AArgs, QStringLiteral("ColID"));
    return true;
}

QString TModelQueryProducts::BuildQuery() const
{
    return BuildQuery(FQueryArg, FColID);
}

void TModelQueryProducts::DoPopulateData(const QString& /*AQuery*/, const TApiObject& AData)
{
    const auto* products = dynamic_cast<const TProducts*>(&AData);
    if (!products)
        return;
    for (const auto& edge : products->Edges()) {
        // Edges with no edge object or no node are skipped, not counted.
        if (!edge || !edge->FNode)
            continue;
        // Each product is copied into a new object that FItems owns, so the items do not depend on
        // the answer object's lifetime.
        auto copy = std::make_unique<TShopifyProduct>();
        copy->Assign(*edge->FNode);
        FItems.push_back(std::move(copy));
    }
}
