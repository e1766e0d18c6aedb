/*
 * Registers two control classes in the kit's class registry.
 */
#include "Shopify.FMX.Classes.h"

#include "Qz.FMX.Kit.h"

void registerShellControls()
{
    TKitClassRegistry::Register<TQzListBoxItem>();
    TKitClassRegistry::Register<TQzMultiView>();
}
