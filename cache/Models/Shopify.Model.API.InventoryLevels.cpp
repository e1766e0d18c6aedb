/*
 * Queues an inventory adjustment as a mutation that belongs to the level's row and queues nothing
 * for ordinary row edits. Adjust records the row's available value as going from AAvailable to
 * Null and sends inventoryAdjustQuantity; its reader puts the store's answered quantity back into
 * the row.
 */
#include "Shopify.Model.API.InventoryLevels.h"

#include "Qz.Variants.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.Model.API.Inventory.h"

namespace {

const QString AvailableField = QStringLiteral("available");

} // namespace

bool TModelInventoryLevelsApiData::Adjust(const TShopifyID& ALevelID, int ADelta,
                                          const QVariant& AAvailable, const QString& ASubject)
{
    // The reader accepts only an adjust payload for this same level, so an answer about another
    // level leaves the row untouched; its answer carries the store's available value and true as
    // its second member.
    const TRowMutation row {
        ALevelID,
        {{AvailableField, {AAvailable, VarNull()}}},
        [ALevelID](TShopifyPayload& APayload) -> std::optional<TRowChanges::TAnswer> {
            const auto* answer
                = dynamic_cast<const TShopifyInventoryAdjustQuantityPayload*>(&APayload);
            if (!answer || !answer->FInventoryLevel || answer->FInventoryLevel->FID != ALevelID)
                return std::nullopt;
            return TRowChanges::TAnswer {{{AvailableField, answer->FInventoryLevel->FAvailable}},
                                         true};
        },
        false};
    return QueueMutation(row, TInventoryMutations::CAdjustQuantity, ALevelID,
                         TInventoryMutations::AdjustQuantityDocument(),
                         TInventoryMutations::AdjustQuantityVariables(ADelta, ALevelID), ASubject);
}

// Returning 0 reports that no row was queued; level quantities change only through Adjust.
int TModelInventoryLevelsApiData::DoUpdate(const TEntityBase* /*AEntity*/)
{
    return 0;
}
