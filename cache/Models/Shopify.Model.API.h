#pragma once

// The base of the models that turn an edited cache row into a store
// mutation. A descendant builds the mutation's document and variables from
// the row's changed fields and queues it with the core's mutation controller,
// which sends it later in the background and reports its errors itself.
//
// Main thread only. Owned by its view model.

#include "Qz.Entity.h"
#include "Qz.GraphQL.h"
#include "Shopify.Model.h"
#include "Shopify.Types.h"

#include <QtCore/QString>

class TModelApiMutation : public TModelBase
{
public:
    // DoUpdate: queues the mutation of an edited row; false when nothing was
    // queued. Returns without waiting for the store (it may wait while the
    // controller's queue is full).
    bool Update(const TEntityBase* AEntity);

protected:
    // A mutation model loads nothing.
    void DoRefresh(const TModelArgs& Args) override;
    // Queues the row's mutation; nothing here.
    virtual bool DoUpdate(const TEntityBase* AEntity);

    // Hands a new item of the core's mutation controller the name, id,
    // document and variables, and queues it. False, with a warning in the
    // log, when there is no controller.
    static bool QueueMutation(const TMutationName& AName, const TShopifyID& AID,
                              const QString& ADocument, const QString& AVariables);
    // The id of the row; empty when the row has none.
    static TShopifyID EntityID(const TEntityBase& AEntity);
};
