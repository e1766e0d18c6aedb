#include "Shopify.Model.API.h"

#include "Qz.Logs.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Constants.h"
#include "Shopify.MutationController.h"
#include "Shopify.Services.h"

#include <algorithm>
#include <atomic>
#include <utility>

int TModelApiMutation::Update(const TEntityBase* AEntity)
{
    return DoUpdate(AEntity);
}

void TModelApiMutation::AddUserErrors(TGraphQLObject& AMutationField)
{
    AMutationField.EnterField(QStringLiteral("userErrors"))
        .AddField({QStringLiteral("field"), QStringLiteral("message")});
}

std::function<void(TGraphQLObject&)>
TModelApiMutation::PayloadSelection(const QString& AResultField, const QString& AFragment)
{
    return [AResultField, AFragment](TGraphQLObject& AMutationField) {
        AMutationField.EnterField(AResultField).AddFragment(AFragment);
        AddUserErrors(AMutationField);
    };
}

void TModelApiMutation::DoRefresh(const TModelArgs& /*Args*/) { }

int TModelApiMutation::DoUpdate(const TEntityBase* /*AEntity*/)
{
    return 0;
}

std::shared_ptr<const TShopifyObjectID>
TModelApiMutation::TakeAnswer(TShopifyPayload& /*APayload*/) const
{
    return nullptr;
}

bool TModelApiMutation::Queue(const TMutationName& AName, const TShopifyID& AID,
                              const QString& ADocument, const QString& AVariables,
                              TMutationFinishEvent AOnFinish, TMutationErrorEvent AOnError,
                              const QString& ASubject)
{
    const std::shared_ptr<IMutationController> controller
        = Core ? Core->GetMutationController() : nullptr;
    if (!controller) {
        Log::w(QStringLiteral("TModelApiMutation: no mutation controller, %1 of %2 not sent")
                   .arg(AName, AID));
        return false;
    }
    std::unique_ptr<TMutationItem> item = controller->CreateMutation();
    item->SetMutationName(AName);
    item->SetID(AID);
    item->SetInputQuery(ADocument);
    item->SetInputVariable(AVariables);
    item->SetOnFinish(std::move(AOnFinish));
    item->SetOnError(std::move(AOnError));
    item->SetSubject(ASubject);
    return controller->AddMutation(std::move(item));
}

bool TModelApiMutation::QueueMutation(const TShopifyID& ARowID, const TMutationName& AName,
                                      const TShopifyID& AID, const QString& ADocument,
                                      const QString& AVariables, const QString& ASubject)
{
    // Every way a sent mutation ends (answered, refused, failed) runs the
    // finish event, on the main thread; a failure has raised an error event
    // before it, on the thread that sent it.
    const auto failed = std::make_shared<std::atomic<bool>>(false);
    TMutationErrorEvent onError = [failed](TShopifyMutation&, const QString&) {
        failed->store(true);
    };
    TMutationFinishEvent onFinish = [this, alive = std::weak_ptr<char>(FAlive), failed,
                                     ARowID](TShopifyMutation&, TShopifyPayload& APayload) {
        if (alive.expired())
            return;
        // Ended also when the handler raises: a read waiting for the
        // mutations would wait for ever.
        try {
            const bool taken = !failed->load() && !APayload.HasUserErrors();
            if (FOnEnd)
                FOnEnd(ARowID, taken, taken ? TakeAnswer(APayload) : nullptr);
        } catch (...) {
            EndMutation();
            throw;
        }
        EndMutation();
    };
    // Counted before it is queued: the wait for room in a full queue lets
    // ended mutations report.
    ++FSending;
    bool queued = false;
    try {
        queued = Queue(AName, AID, ADocument, AVariables, std::move(onFinish), std::move(onError),
                       ASubject);
    } catch (...) {
        EndMutation();
        throw;
    }
    if (!queued)
        EndMutation();
    return queued;
}

void TModelApiMutation::AfterMutations(std::function<void()> AStep)
{
    if (IsSending())
        FAfterMutations = std::move(AStep);
    else
        AStep();
}

void TModelApiMutation::EndMutation()
{
    if (--FSending > 0 || !FAfterMutations)
        return;
    const std::function<void()> step = std::exchange(FAfterMutations, nullptr);
    step();
}

TShopifyID TModelApiMutation::EntityID(const TEntityBase& AEntity)
{
    return AEntity.GetValueAsString(Tfn::Id);
}

bool TModelApiMutation::ChangesNothing(const TJsonValue& AInput)
{
    const std::vector<TJsonValue::TMember>& members = AInput.Members();
    return std::all_of(members.cbegin(), members.cend(),
                       [](const TJsonValue::TMember& AMember) { return AMember.first == Tfn::Id; });
}
