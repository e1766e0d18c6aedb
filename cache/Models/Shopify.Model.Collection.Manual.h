#pragma once

// The store's manual (hand-picked) collections by title: the first 100,
// sorted by title, for adding a product to a collection. Shared through the
// model factory.
//
// A refresh asks the store on the thread pool unless a load is running
// already; the collections change on the main thread, then the state is Done
// and TMessageCollectionsManualRefresh goes to the default message manager.
// A failed load leaves the collections as they were and the state Empty, so
// that the next refresh asks again. Main thread only.

#include "Shopify.Model.StoreQuery.h"
#include "Shopify.Model.h"
#include "Shopify.Types.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

class TModelCollectionManual : public TModelBase
{
public:
    // Titles by collection id.
    const QHash<TShopifyID, QString>& ManualCollections() const { return FManualCollections; }

    // The id of a manual collection titled ATitle, letter case included (any
    // one of several); empty when there is none.
    TShopifyID GetManualColectionID(const QString& ATitle) const;
    // Every manual collection's title, in code-unit order.
    QStringList GetTitles() const;

    static QString BuildQuery();

protected:
    // Arguments are ignored.
    void DoRefresh(const TModelArgs& AArgs) override;
    // Forgets every collection.
    void DoClear() override;
    void DoCancelLoads() override;

private:
    QHash<TShopifyID, QString> FManualCollections;
    TModelStoreQuery FQuery;
};
