// The program: registers the classes of the layers and the main window, then
// hands the whole life of the application to the composition root.

#include "Shopify.API.Payload.Types.h"
#include "Shopify.Core.h"
#include "Shopify.Screens.h"
#include "Shopify.Shell.h"
#include "View.Main.h"

int main(int argc, char** argv)
{
    registerPayloads();
    registerShellClasses();
    registerStoreScreens();
    registerMainView();
    return TCore::Run(argc, argv);
}
