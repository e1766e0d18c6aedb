#include "Shopify.Shell.h"

#include "Qz.FMX.Kit.h"
#include "Qz.Notification.Internal.h"
#include "Shopify.Core.h"
#include "Shopify.Data.App.h"
#include "Shopify.Environment.h"
#include "Shopify.GoogleAnalytics.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.MainViewCtrls.h"

void registerShellClasses()
{
    registerKitClasses();
    RegisterAppEnvironment<TShopifyEnvironment>();
    registerStatisticsTracker();
    TCore::RegisterDataApp<TDataApp>();
    TCore::RegisterNotificationCenter(
        TServiceClass<IQzNotificationCenter>::Of<TQzNotificationCenterInternal>());
    TCore::RegisterGridThumbsManager(TServiceClass<IGridThumbsManager>::Of<TGridThumbsManager>());
    TCore::RegisterMainViewCtrls(TServiceClass<IMainViewCtrls>::Of<TMainViewCtrls>());
}
