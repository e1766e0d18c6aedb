#pragma once

// TModelApiMutation: the base of the models that turn an edited cache row
// into a store mutation. A descendant builds the mutation's document and
// variables from the row's changed fields and queues it with the core's
// mutation controller, which sends it later in the background and reports
// its errors itself. Queue is the one way every mutation of the program that
// is not an item class of its own reaches that controller.
//
// The model keeps count of the mutations it queued that have not ended, so
// that its view model can hold back a read of the store until they have: a
// read sent beside a change may reach the store first and bring back the
// values of before it.
//
// TModelApiData: the base of the models that ask the store a question built
// from their refresh arguments and keep the answer.
//
// Main thread only. Owned by their view models.

#include "Qz.API.Types.h"
#include "Qz.Entity.h"
#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Shopify.API.Types.h"
#include "Shopify.Model.h"
#include "Shopify.Mutations.h"
#include "Shopify.Types.h"

class TShopifyPayload;

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <utility>

class TModelApiMutation : public TModelBase
{
public:
    // How a mutation this model queued ended, told on the main thread: the
    // id of the row it belongs to, whether the store took the change (it raised no error
    // event and the answer holds no user error) and, when it did, the changed
    // object as the store's answer gives it (TakeAnswer), if any.
    using TEndEvent = std::function<void(const TShopifyID& AID, bool ATaken,
                                         const std::shared_ptr<const TShopifyObjectID>& AAnswer)>;

    // DoUpdate: queues the mutations of an edited row; the number queued,
    // 0 when nothing was. Returns without waiting for the store (it may wait
    // while the controller's queue is full).
    int Update(const TEntityBase* AEntity);

    // Every mutation queued from now on tells AValue how it ended, while
    // this model lives. A mutation the controller drops unsent at shutdown
    // tells nothing.
    void SetOnEnd(TEndEvent AValue) { FOnEnd = std::move(AValue); }

    // Whether a mutation this model queued has not ended yet: it waits in
    // the controller's queue or for the store's answer.
    bool IsSending() const { return FSending > 0; }
    // Runs AStep once no mutation of this model is on its way: at once when
    // none is, otherwise right after the end event of the last one. One step
    // waits at a time: a later one takes the place of a step still waiting.
    void AfterMutations(std::function<void()> AStep);
    // The step waiting for the mutations, if any, will not run.
    void CancelAfterMutations() { FAfterMutations = nullptr; }

    // Pieces of mutation documents, for Add on the mutation's field.
    // userErrors { field message }: the store's objections to the input.
    static void AddUserErrors(TGraphQLObject& AMutationField);
    // AResultField { ...AFragment } userErrors { field message }: the changed
    // object, through a fragment defined after the mutation, and the user
    // errors.
    static std::function<void(TGraphQLObject&)> PayloadSelection(const QString& AResultField,
                                                                 const QString& AFragment);

    // Hands a new item of the core's mutation controller the name, id,
    // document, variables, handlers and the record's name for the user (see
    // TShopifyMutation::Subject), and queues it; the call waits while the
    // controller's queue is full, running main-thread calls meanwhile.
    // False, with a warning in the log, when there is no controller, and
    // false when the controller refused the item.
    static bool Queue(const TMutationName& AName, const TShopifyID& AID, const QString& ADocument,
                      const QString& AVariables, TMutationFinishEvent AOnFinish = {},
                      TMutationErrorEvent AOnError = {}, const QString& ASubject = QString());

protected:
    // A mutation model loads nothing.
    void DoRefresh(const TModelArgs& AArgs) override;
    // Queues the row's mutations and gives their number; none here.
    virtual int DoUpdate(const TEntityBase* AEntity);
    // The changed object of APayload, the answer to a mutation of this model
    // without user errors, taken out of it; null here and when the answer
    // holds none.
    virtual std::shared_ptr<const TShopifyObjectID> TakeAnswer(TShopifyPayload& APayload) const;

    // Queue, counted as on its way until it ends; the end handler, when one
    // is set, is told how it ended under ARowID, the id of the edited row
    // the mutation belongs to, which is not always that of the object it
    // changes (AID).
    bool QueueMutation(const TShopifyID& ARowID, const TMutationName& AName, const TShopifyID& AID,
                       const QString& ADocument, const QString& AVariables,
                       const QString& ASubject = QString());
    // The id of the row; empty when the row has none.
    static TShopifyID EntityID(const TEntityBase& AEntity);
    // The input object of a mutation has no member but the id: it would
    // change nothing, and is not sent.
    static bool ChangesNothing(const TJsonValue& AInput);

private:
    // One mutation counted by QueueMutation is no longer on its way.
    void EndMutation();

    TEndEvent FOnEnd;
    // The mutations queued that have not ended.
    int FSending = 0;
    std::function<void()> FAfterMutations;
    // Gone with the model: a mutation that ends later tells nothing.
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};

class TModelApiData : public TModelBase
{
protected:
    // Takes what the question needs from the refresh arguments; false when
    // there is nothing to ask.
    virtual bool ParseArgs(const TModelArgs& AArgs) = 0;
    // The document of the question.
    virtual QString BuildQuery() const = 0;
    // Keeps what the store answered to the question AQuery.
    virtual void DoPopulateData(const QString& AQuery, const TApiObject& AData) = 0;
};
