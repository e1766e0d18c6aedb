#pragma once

// The filter of the locations list: free search terms and whether inactive
// and legacy locations are listed too. Turns them into the store's search
// text and into the document of one page. Only a list of active, current
// locations without search terms may be served from the cache, so a new
// filter (inactive locations included) never is. Main-thread data, owned by
// the locations list view model.

#include "Shopify.FilterCriteria.h"

#include <QtCore/QString>

class TFilterCriteriaLocations : public TShopifyFilterCriteria
{
public:
    TFilterCriteriaLocations() = default;

    QString GetSearchTerms() const { return FSearchTerms; }
    void SetSearchTerms(const QString& AValue) { FSearchTerms = AValue; }
    bool GetIncludeInactive() const { return FIncludeInactive; }
    void SetIncludeInactive(bool AValue) { FIncludeInactive = AValue; }
    bool GetIncludeLegacy() const { return FIncludeLegacy; }
    void SetIncludeLegacy(bool AValue) { FIncludeLegacy = AValue; }

    // True when neither flag is set and the search terms are empty (blanks
    // count as terms here).
    bool GetCanUseCache() const override;
    // The search part alone.
    QString GetQueryArgs() const override;

protected:
    // Always a page: node ids do not change the document (their variables
    // are sent all the same and go unused).
    QString DoBuildQuery() const override;

private:
    QString FSearchTerms;
    bool FIncludeInactive = true;
    bool FIncludeLegacy = false;
};
