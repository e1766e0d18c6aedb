#pragma once

// What one list query against the store asks for: the page size, the cursor
// after which the page starts and, optionally, the ids the query is limited
// to. The cache tasks page with it; the list screens use descendants that add
// their filter fields and build the query document from them.

#include "Qz.Classes.h"
#include "Shopify.Types.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class TGraphQLObject;

class TShopifyFilterCriteria : public TQzObject
{
public:
    static constexpr int CDefaultRecCount = 50;

    TShopifyFilterCriteria() = default;

    // Rows per page.
    int GetRecCount() const { return FRecCount; }
    void SetRecCount(int AValue) { FRecCount = AValue; }
    // The store's opaque cursor after which the next page starts.
    QString GetCursor() const { return FCursor; }
    void SetCursor(const QString& AValue) { FCursor = AValue; }
    // Ids that restrict the query to those records, in the order given.
    const QList<TShopifyID>& GetNodeIDs() const { return FNodeIDs; }
    QList<TShopifyID>& GetNodeIDs() { return FNodeIDs; }

    QString BuildQuery() const { return DoBuildQuery(); }
    QString BuildQueryVariables() const { return DoBuildQueryVariables(); }
    void Reset() { DoReset(); }
    // A cursor is set; a cursor of blanks counts.
    bool HasCursor() const { return !FCursor.isEmpty(); }

    // The arguments of a page, in this order: first (the page size), after
    // (the cursor, only when there is one) and query (GetQueryArgs,
    // untrimmed, only when its trimmed text is not empty).
    void AddPageArguments(TGraphQLObject& AList) const;
    // The selection of a page of a list:
    // pageInfo { hasNextPage hasPreviousPage } edges { cursor node { ANode } }
    static void AddPageSelection(TGraphQLObject& AList,
                                 const std::function<void(TGraphQLObject&)>& ANode);

    // The list may be served from the cache table: no filter field is set.
    virtual bool GetCanUseCache() const { return true; }
    // The store's search text (the query argument) made of the set filter
    // fields; none here.
    virtual QString GetQueryArgs() const { return QString(); }

protected:
    // The GraphQL document; none here.
    virtual QString DoBuildQuery() const { return QString(); }
    // {"ids":[...]} (compact, plain ASCII) when ids are set; otherwise empty,
    // and no variables are sent.
    virtual QString DoBuildQueryVariables() const;
    // Clears the cursor and the ids; filter fields keep their values.
    virtual void DoReset();

private:
    int FRecCount = CDefaultRecCount;
    QString FCursor;
    QList<TShopifyID> FNodeIDs;
};
