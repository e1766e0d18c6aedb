#pragma once

// A mutation as the mutation controller sends it: the mutation's name (also
// the name of the answer's node and the key of the payload registry), the id
// of the object it changes and its name for the user, the document and
// variables texts, the store connection it goes through, and the handlers
// that hear how it went.
// TMutationItem (Shopify.MutationController.h) is what the program queues.

#include "Qz.GraphQL.h"
#include "Shopify.Types.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class IShopifyConnection;
class TMutationController;
class TShopifyMutation;
class TShopifyPayload;

// A failure of the mutation: the reason (the status of an answer that was not
// 2xx, the whole answer, the joined user errors, the transport's message).
using TMutationErrorEvent = std::function<void(TShopifyMutation& ASender, const QString& AMessage)>;
// The answer, read into the payload class registered for the mutation's
// name. The payload is freed when the handler returns: copy what you keep.
using TMutationFinishEvent
    = std::function<void(TShopifyMutation& ASender, TShopifyPayload& APayload)>;

// Handlers may run after whoever set them is gone (a mutation is sent later,
// in the background): a handler that reaches an object holds a QPointer or an
// alive flag of it and does nothing once the object has died.
class TShopifyMutation : public TGraphQLMutation,
                         public std::enable_shared_from_this<TShopifyMutation>
{
public:
    TShopifyMutation() = default;
    ~TShopifyMutation() override;
    Q_DISABLE_COPY_MOVE(TShopifyMutation)

    const TShopifyID& ID() const { return FID; }
    void SetID(const TShopifyID& AValue) { FID = AValue; }
    // The GraphQL document, compact text.
    const QString& InputQuery() const { return FInputQuery; }
    void SetInputQuery(const QString& AValue) { FInputQuery = AValue; }
    // The variables, a JSON object as text.
    const QString& InputVariable() const { return FInputVariable; }
    void SetInputVariable(const QString& AValue) { FInputVariable = AValue; }
    // The record the mutation changes as the user knows it (product "Oak
    // Crate"), for telling the user that its change was not saved; empty
    // when the record has no such name.
    const QString& Subject() const { return FSubject; }
    void SetSubject(const QString& AValue) { FSubject = AValue; }
    // The store it goes to. Unless set before, the controller pins the
    // core's store connection when the mutation is queued, so that an edit
    // reaches the store it was made for, whatever store is active when it
    // is sent. Set before the mutation is queued.
    const std::shared_ptr<IShopifyConnection>& Connection() const { return FConnection; }
    void SetConnection(std::shared_ptr<IShopifyConnection> AValue)
    {
        FConnection = std::move(AValue);
    }

    // Set these before the mutation is queued.
    const TMutationErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TMutationErrorEvent AValue) { FOnError = std::move(AValue); }
    const TMutationFinishEvent& OnFinish() const { return FOnFinish; }
    void SetOnFinish(TMutationFinishEvent AValue) { FOnFinish = std::move(AValue); }

    // Starts the mutation on the thread pool of the controller that runs it.
    virtual void Execute(TMutationController& AController) = 0;
    // Waits until the started mutation has finished, and raises again what
    // escaped its work.
    virtual void WaitFor() = 0;
    // Calls OnError with the mutation and the message when it is set.
    virtual void DoError(const QString& AMessage);

protected:
    TShopifyID FID;
    QString FInputQuery;
    QString FInputVariable;
    QString FSubject;
    std::shared_ptr<IShopifyConnection> FConnection;
    TMutationErrorEvent FOnError;
    TMutationFinishEvent FOnFinish;
};
