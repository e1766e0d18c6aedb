#include "Shopify.Model.API.InventoryLevels.h"

int TModelInventoryLevelsApiData::DoUpdate(const TEntityBase* /*AEntity*/)
{
    return 0;
}
