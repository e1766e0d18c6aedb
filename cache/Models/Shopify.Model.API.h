#pragma once

// TModelApiMutation: the base of the models that turn an edited cache row
// into a store mutation. A descendant builds the mutation's document and
// variables from the row's changed fields and queues it with the core's
// mutation controller, which sends it later in the background and reports
// its errors itself. Queue is the one way every mutation of the program that
// is not an item class of its own reaches that controller.
//
// Given the cache model of the table its rows are kept in (SetRowCache), the
// model settles each mutation it queues in that table, in the cache of the
// store the mutation goes to, once the store has answered, whether or not
// the model still lives then (TRowChanges): the fields the mutation writes,
// with their values before and after the edit, are recorded when it is
// queued, and the store's answer is read for the row's fields.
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
#include "Shopify.Model.RowChanges.h"
#include "Shopify.Model.h"
#include "Shopify.Mutations.h"
#include "Shopify.Types.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TModelCacheData;
class TShopifyPayload;

class TModelApiMutation : public TModelBase
{
public:
    // How a mutation this model queued ended, told on the main thread while
    // the model lives: the id of the row it belongs to, and whether the store
    // took the change (it raised no error event and the answer holds no user
    // error).
    using TEndEvent = std::function<void(const TShopifyID& AID, bool ATaken)>;

    // DoUpdate: queues the mutations of an edited row (AEntity, its changed
    // fields marked; ABefore, the row before the edit, when known); the
    // number queued, 0 when nothing was. Returns without waiting for the
    // store (it may wait while the controller's queue is full).
    int Update(const TEntityBase* AEntity, const TEntityBase* ABefore = nullptr);

    // The cache model of the table the edited rows are kept in: every
    // mutation queued from now on is settled there (see the top of this
    // header). None: the mutations change no cache row.
    void SetRowCache(std::shared_ptr<const TModelCacheData> AValue)
    {
        FRowCache = std::move(AValue);
    }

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

    // Reads the store's answer to a taken mutation as the fields of its row;
    // none when the answer holds none. Runs whether or not the model lives.
    using TAnswerReader = std::function<std::optional<TRowChanges::TAnswer>(TShopifyPayload&)>;
    // What a mutation changes of its row: the row's id (not always that of
    // the object the mutation changes), the fields it writes with their
    // values before and after, and how its answer reads. HoldsReads: it
    // counts among the mutations on their way (IsSending, AfterMutations);
    // one whose answer a view model reconciles with its reads itself need
    // not hold them back.
    struct TRowMutation
    {
        TShopifyID RowID;
        QHash<QString, TRowChanges::TFieldChange> Fields;
        TAnswerReader ReadAnswer;
        bool HoldsReads = true;
    };

protected:
    // A mutation model loads nothing.
    void DoRefresh(const TModelArgs& AArgs) override;
    // Queues the row's mutations and gives their number; none here.
    virtual int DoUpdate(const TEntityBase* AEntity);

    // Queue, counted as on its way until it ends (unless ARow.HoldsReads is
    // false), and settled in the row cache (SetRowCache) as ARow says; the
    // end handler, when one is set, is told how it ended under ARow.RowID.
    bool QueueMutation(const TRowMutation& ARow, const TMutationName& AName, const TShopifyID& AID,
                       const QString& ADocument, const QString& AVariables,
                       const QString& ASubject = QString());
    // While DoUpdate runs: the fields AFields of the row, with their values
    // before the edit (null where not known) and after it.
    QHash<QString, TRowChanges::TFieldChange> EditedFields(const QStringList& AFields) const;
    // While DoUpdate runs: the names of the fields the edit changed, id left out.
    QStringList ChangedFieldNames() const;
    // The id of the row; empty when the row has none.
    static TShopifyID EntityID(const TEntityBase& AEntity);
    // The input object of a mutation has no member but the id: it would
    // change nothing, and is not sent.
    static bool ChangesNothing(const TJsonValue& AInput);

private:
    // One mutation counted by QueueMutation is no longer on its way.
    void EndMutation();

    TEndEvent FOnEnd;
    std::shared_ptr<const TModelCacheData> FRowCache;
    // The row being updated and the row before the edit, while DoUpdate runs.
    const TEntityBase* FUpdating = nullptr;
    const TEntityBase* FUpdatingBefore = nullptr;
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
