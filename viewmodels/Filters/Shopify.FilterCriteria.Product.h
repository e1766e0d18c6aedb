#pragma once

// The filter of the products list: free search terms, status, vendor, tag and
// product type, as the products filter panel fills them. Turns them into the
// store's search text and into the document of one page (or of a reload by
// ids); a list without any filter may be served from the cache. Main-thread
// data, owned by the products list view model.

#include "Shopify.FilterCriteria.h"

#include <QtCore/QString>

class TFilterCriteriaProduct : public TShopifyFilterCriteria
{
public:
    TFilterCriteriaProduct() = default;

    QString GetSearchTerms() const { return FSearchTerms; }
    void SetSearchTerms(const QString& AValue) { FSearchTerms = AValue; }
    // Status names joined with "," ("ACTIVE,DRAFT").
    QString GetStatus() const { return FStatus; }
    void SetStatus(const QString& AValue) { FStatus = AValue; }
    QString GetVendor() const { return FVendor; }
    void SetVendor(const QString& AValue) { FVendor = AValue; }
    QString GetProductTag() const { return FProductTag; }
    void SetProductTag(const QString& AValue) { FProductTag = AValue; }
    QString GetProductType() const { return FProductType; }
    void SetProductType(const QString& AValue) { FProductType = AValue; }

    // True when every filter field is empty after trimming.
    bool GetCanUseCache() const override;
    // The search part, then the vendor, status, tag and product-type terms.
    QString GetQueryArgs() const override;

protected:
    QString DoBuildQuery() const override;

private:
    QString FSearchTerms;
    QString FStatus;
    QString FVendor;
    QString FProductTag;
    QString FProductType;
};
