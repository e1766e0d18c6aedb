/*
 * Registers the shell layer's classes in one call: the kit and shell controls first, then the
 * environment, tracker and styles, then the service classes handed to TCore, and last the views
 * made by name.
 */
#include "Shopify.Shell.h"

#include "Frame.Auth.h"
#include "Frame.Settings.View.h"
#include "Qz.FMX.Kit.h"
#include "Qz.Notification.Internal.h"
#include "Shopify.Core.h"
#include "Shopify.Data.App.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Environment.h"
#include "Shopify.FMX.Classes.h"
#include "Shopify.GoogleAnalytics.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.MainViewCtrls.h"
#include "View.Splash.h"

void registerShellClasses()
{
    registerKitClasses();
    registerShellControls();
    RegisterAppEnvironment<TShopifyEnvironment>();
    registerStatisticsTracker();
    // After the kit, whose font service starts with no default font.
    registerDataStyles();
    TCore::RegisterSplash(TServiceClass<ISplash>::Of<TViewSplash>());
    TCore::RegisterDataApp<TDataApp>();
    TCore::RegisterNotificationCenter(
        TServiceClass<IQzNotificationCenter>::Of<TQzNotificationCenterInternal>());
    TCore::RegisterGridThumbsManager(TServiceClass<IGridThumbsManager>::Of<TGridThumbsManager>());
    // Only the class is registered here; the service object is created from it later.
    TCore::RegisterMainViewCtrls(TServiceClass<IMainViewCtrls>::Of<TMainViewCtrls>());
    // The settings pages, made by name.
    TViewFactory::Register<TFrameAuth>();
    TViewFactory::Register<TFrameSettingView>();
}
