/*
 * Finds the primary display through the screen service and looks that service up among the
 * platform services.
 */
#include "Qz.Screen.h"

#include "Qz.FMX.Platform.h"

TDisplay TScreenServiceHelper::HPrimaryDisplay(const IQzScreenService& AScreens)
{
    const int count = AScreens.GetDisplayCount();
    for (int index = 0; index < count; ++index) {
        TDisplay display = AScreens.GetDisplay(index);
        if (display.Primary)
            return display;
    }
    return {};
}

std::shared_ptr<IQzScreenService> TScreenServiceHelper::HScreenService()
{
    std::shared_ptr<IQzScreenService> service;
    // If no screen service is registered, the pointer stays null.
    TPlatformServicesHelper::HSupportsPlatformService(IQzScreenService::IID(), service);
    return service;
}
