#include "Shopify.Model.API.InventoryLevels.h"

bool TModelInventoryLevelsApiData::DoUpdate(const TEntityBase* /*AEntity*/)
{
    return false;
}
