#pragma once

// What the filter criteria of the list screens (products, collections,
// locations) share: the parts of the store's search text and the document
// of a list read through a fragment (the arguments and selection of a page
// come from TShopifyFilterCriteria). Stateless.

#include "Shopify.FilterCriteria.h"

#include <QtCore/QString>

#include <functional>

class TGraphQLObject;

class TFilterCriteriaLists
{
public:
    using TSelection = std::function<void(TGraphQLObject&)>;

    TFilterCriteriaLists() = delete;

    // The search part: ASearchTerms as entered, plus one blank when its
    // trimmed text is not empty (blanks alone are appended unchanged).
    static void AppendSearchPart(QString& AText, const QString& ASearchTerms);
    // `name:"value" ` when the value is not empty after trimming. The value
    // goes in as entered: untrimmed, quotes inside left as they are.
    static void AppendTerm(QString& AText, const QString& AName, const QString& AValue);

    // The document of a list whose rows are read through the fragment
    // "<ATypeName>Data": without node ids a page of AListField, with them
    // the query getNodeByIDs of those nodes; the fragment definition follows
    // after a line break.
    static QString BuildFragmentQuery(const TShopifyFilterCriteria& ACriteria,
                                      const QString& AListField, const QString& ATypeName,
                                      const TSelection& AFragmentFields);
};
