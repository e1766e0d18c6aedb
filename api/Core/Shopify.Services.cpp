/*
 * Defines the global core pointer and the parameterless CreateMutation overload.
 */
#include "Shopify.Services.h"

#include "Shopify.MutationController.h"

std::shared_ptr<ICore> Core;

std::unique_ptr<TMutationItem> IMutationController::CreateMutation() const
{
    // An empty class makes the controller build a plain TMutationItem.
    return CreateMutation(TMutationItemClass());
}
