#include "Shopify.Shell.h"

#include "Shopify.Core.h"
#include "Shopify.Data.App.h"
#include "Shopify.Environment.h"

void registerShellClasses()
{
    RegisterAppEnvironment<TShopifyEnvironment>();
    TCore::RegisterDataApp<TDataApp>();
}
