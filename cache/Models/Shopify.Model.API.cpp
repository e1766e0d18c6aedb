#include "Shopify.Model.API.h"

#include "Qz.Logs.h"
#include "Qz.Variants.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Constants.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.MutationController.h"
#include "Shopify.Services.h"

#include <QtCore/QScopeGuard>

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

int TModelApiMutation::Update(const TEntityBase* AEntity, const TEntityBase* ABefore)
{
    FUpdating = AEntity;
    FUpdatingBefore = ABefore;
    const auto done = qScopeGuard([this] {
        FUpdating = nullptr;
        FUpdatingBefore = nullptr;
    });
    return DoUpdate(AEntity);
}

QHash<QString, TRowChanges::TFieldChange>
TModelApiMutation::EditedFields(const QStringList& AFields) const
{
    QHash<QString, TRowChanges::TFieldChange> fields;
    if (!FUpdating)
        return fields;
    for (const QString& name : AFields) {
        const TEntityField* after = FUpdating->FieldValue(name);
        const TEntityField* before = FUpdatingBefore ? FUpdatingBefore->FieldValue(name) : nullptr;
        fields.insert(name,
                      {before ? before->Value() : VarNull(), after ? after->Value() : VarNull()});
    }
    return fields;
}

QStringList TModelApiMutation::ChangedFieldNames() const
{
    QStringList names;
    if (!FUpdating)
        return names;
    for (const QString& name : FUpdating->Fields().Keys()) {
        if (name != Tfn::Id && FUpdating->FieldValue(name)->IsModified())
            names.append(name);
    }
    return names;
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

bool TModelApiMutation::QueueMutation(const TRowMutation& ARow, const TMutationName& AName,
                                      const TShopifyID& AID, const QString& ADocument,
                                      const QString& AVariables, const QString& ASubject)
{
    // Recorded before it is queued: a wait for room in a full queue lets
    // ended mutations report, and this one's row may be among theirs.
    const std::optional<TRowChanges::TChangeID> change = FRowCache
        ? std::optional(
            RowChanges().Begin(TStoreCache::Current(), FRowCache, ARow.RowID, ARow.Fields))
        : std::nullopt;
    // Every way a sent mutation ends (answered, refused, failed) runs the
    // finish event, on the main thread; a failure has raised an error event
    // before it, on the thread that sent it.
    const auto failed = std::make_shared<std::atomic<bool>>(false);
    TMutationErrorEvent onError = [failed](TShopifyMutation&, const QString&) {
        failed->store(true);
    };
    const bool counted = ARow.HoldsReads;
    TMutationFinishEvent onFinish = [this, alive = std::weak_ptr<char>(FAlive), failed, change,
                                     counted, readAnswer = ARow.ReadAnswer, rowID = ARow.RowID](
                                        TShopifyMutation&, TShopifyPayload& APayload) {
        const bool taken = !failed->load() && !APayload.HasUserErrors();
        // The row is settled whether or not this model still lives: its
        // screen may be gone, the change is still the user's.
        if (change) {
            try {
                RowChanges().Settle(*change, taken,
                                    taken && readAnswer ? readAnswer(APayload) : std::nullopt);
            } catch (const std::exception& E) {
                Log::Exception(E, QStringLiteral("TModelApiMutation.Settle"));
            }
        }
        if (alive.expired())
            return;
        // Ended also when the handler raises: a read waiting for the
        // mutations would wait for ever.
        const auto end = qScopeGuard([this, counted] {
            if (counted)
                EndMutation();
        });
        if (FOnEnd)
            FOnEnd(rowID, taken);
    };
    // Counted before it is queued: the wait for room in a full queue lets
    // ended mutations report.
    if (counted)
        ++FSending;
    const auto notQueued = [this, &change, counted] {
        // Written to the cache, never to be sent: the row takes back its
        // values of before.
        if (change)
            RowChanges().Settle(*change, false, std::nullopt);
        if (counted)
            EndMutation();
    };
    bool queued = false;
    try {
        queued = Queue(AName, AID, ADocument, AVariables, std::move(onFinish), std::move(onError),
                       ASubject);
    } catch (...) {
        notQueued();
        throw;
    }
    if (!queued)
        notQueued();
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
