/*
 * Builds the locations list's search text and its one-page GraphQL document from
 * TFilterCriteriaLocations's fields. GetQueryArgs carries only the free search terms. The
 * includeInactive and includeLegacy flags are not part of the search text; they travel as
 * arguments of the locations field. DoBuildQuery wraps the page arguments and the page selection
 * around the location fields.
 */
#include "Shopify.FilterCriteria.Locations.h"

#include "Qz.GraphQL.h"
#include "Shopify.FilterCriteria.Lists.h"

namespace {

// The location's own scalar fields come first, then the chain enters address and selects its
// parts. It ends inside address, so nothing more is added at the location level.
void LocationFields(TGraphQLObject& ANode)
{
    ANode
        .AddField({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("isActive"),
                   QStringLiteral("fulfillsOnlineOrders"), QStringLiteral("activatable"),
                   QStringLiteral("addressVerified"), QStringLiteral("deactivatable"),
                   QStringLiteral("deactivatedAt"), QStringLiteral("deletable"),
                   QStringLiteral("hasActiveInventory"), QStringLiteral("hasUnfulfilledOrders"),
                   QStringLiteral("legacyResourceId"), QStringLiteral("shipsInventory")})
        .EnterField(QStringLiteral("address"))
        .AddField({QStringLiteral("address1"), QStringLiteral("address2"), QStringLiteral("city"),
                   QStringLiteral("country"), QStringLiteral("countryCode"),
                   QStringLiteral("formatted"), QStringLiteral("latitude"),
                   QStringLiteral("longitude"), QStringLiteral("phone"), QStringLiteral("province"),
                   QStringLiteral("provinceCode"), QStringLiteral("zip")});
}

} // namespace

bool TFilterCriteriaLocations::GetCanUseCache() const
{
    // The search terms are tested raw with isEmpty. The product filter trims first, so the same
    // blank input can give the two filters different answers.
    return !FIncludeInactive && FSearchTerms.isEmpty() && !FIncludeLegacy;
}

QString TFilterCriteriaLocations::GetQueryArgs() const
{
    QString text;
    // The two flags never reach this text; they are sent only as field arguments in DoBuildQuery.
    TFilterCriteriaLists::AppendSearchPart(text, FSearchTerms);
    return text;
}

QString TFilterCriteriaLocations::DoBuildQuery() const
{
    // An unnamed query with a single locations field; the lambda fills that field's arguments and
    // selection in place.
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("locations"))
        .Add([this](TGraphQLObject& AList) {
            // The page arguments come before the flag arguments.
            AddPageArguments(AList);
            // A false flag is left out rather than sent as false.
            if (FIncludeInactive)
                AList.AddArgument(QStringLiteral("includeInactive"), true);
            if (FIncludeLegacy)
                AList.AddArgument(QStringLiteral("includeLegacy"), true);
            // The page selection is added after every argument, with LocationFields as the
            // per-node selection.
            AddPageSelection(AList, LocationFields);
        })
        .ToString();
}
