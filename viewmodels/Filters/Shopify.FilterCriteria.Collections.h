#pragma once

// The filter of the collections list: free search terms and the kind of
// collection ("Automated", "Manual" or empty, as the collections filter panel
// writes it). Turns them into the store's search text and into the document
// of one page (or of a reload by ids); a list without any filter may be
// served from the cache. Main-thread data, owned by the collections list
// view model.

#include "Shopify.FilterCriteria.h"

#include <QtCore/QString>

class TFilterCriteriaCollections : public TShopifyFilterCriteria
{
public:
    TFilterCriteriaCollections() = default;

    QString GetSearchTerms() const { return FSearchTerms; }
    void SetSearchTerms(const QString& AValue) { FSearchTerms = AValue; }
    QString GetType() const { return FType; }
    void SetType(const QString& AValue) { FType = AValue; }

    // True when the search terms and the type are empty after trimming. A
    // type that names no kind adds no term but still keeps the cache out.
    bool GetCanUseCache() const override;
    // The search part, then the collection-type term: "automated" asks for
    // smart collections, "manual" for custom ones (trimmed, any letter case).
    QString GetQueryArgs() const override;

protected:
    QString DoBuildQuery() const override;

private:
    QString FSearchTerms;
    QString FType;
};
