/*
 * Fits the collections filter onto the shared list helpers. The search text is the free terms plus
 * a collection_type term, and the document reads collections through the Collection fragment,
 * whose fields the collections cache task adds.
 */
#include "Shopify.FilterCriteria.Collections.h"

#include "Qz.GraphQL.h"
#include "Qz.SysUtils.h"
#include "Shopify.CacheTask.Collections.h"
#include "Shopify.FilterCriteria.Lists.h"

namespace {

// The store's name for the kind the panel offers; empty for anything else.
QString CollectionType(const QString& AType)
{
    // For example, "  Automated " gives "smart" and "MANUAL" gives "custom"; any other text gives
    // an empty string, which AppendTerm then drops.
    const QString type = TQzStringHelper::LowerCase(TQzStringHelper::Trim(AType));
    if (type == QLatin1String("automated"))
        return QStringLiteral("smart");
    if (type == QLatin1String("manual"))
        return QStringLiteral("custom");
    return QString();
}

} // namespace

bool TFilterCriteriaCollections::GetCanUseCache() const
{
    // Tests the raw FType, not the mapped kind.
    return TQzStringHelper::IsEmptyWT(FSearchTerms) && TQzStringHelper::IsEmptyWT(FType);
}

QString TFilterCriteriaCollections::GetQueryArgs() const
{
    QString text;
    TFilterCriteriaLists::AppendSearchPart(text, FSearchTerms);
    TFilterCriteriaLists::AppendTerm(text, QStringLiteral("collection_type"),
                                     CollectionType(FType));
    return text;
}

QString TFilterCriteriaCollections::DoBuildQuery() const
{
    return TFilterCriteriaLists::BuildFragmentQuery(*this, QStringLiteral("collections"),
                                                    QStringLiteral("Collection"),
                                                    TCollectionCacheTask::AddCollectionFields);
}
