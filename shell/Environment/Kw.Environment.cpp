/*
 * Keeps the registered environment class and the one instance made from it in function-local
 * statics, both guarded by a single mutex, so registration and the first AppEnvironment call never
 * interleave. TUrlManager builds server action addresses from that instance and the configured
 * update address.
 */
#include "Kw.Environment.h"

#include "Shopify.Config.h"

#include <memory>
#include <mutex>

namespace {

std::mutex GLock;

TAppEnvironmentClass& RegisteredClass()
{
    static TAppEnvironmentClass registered;
    return registered;
}

std::unique_ptr<TAppEnvironment>& Instance()
{
    static std::unique_ptr<TAppEnvironment> instance;
    return instance;
}

} // namespace

QString TAppEnvironment::CompanyName() const
{
    return QStringLiteral("Velmora");
}

void RegisterAppEnvironment(const TAppEnvironmentClass& AClass)
{
    const std::lock_guard lock(GLock);
    RegisteredClass() = AClass;
}

TAppEnvironment& AppEnvironment()
{
    const std::lock_guard lock(GLock);
    std::unique_ptr<TAppEnvironment>& instance = Instance();
    // The instance is made on the first call only; registering another class afterwards does not
    // replace it.
    if (!instance) {
        if (RegisteredClass().IsEmpty())
            throw EInvalidOperation(QStringLiteral("No application environment is registered"));
        instance = RegisteredClass().Create();
    }
    return *instance;
}

QString TUrlManager::GetBuildUrl(const TUrlAction& AAction)
{
    // Read before the action is checked, so this raises EInvalidOperation too while no class is
    // registered.
    const TAppEnvironment& environment = AppEnvironment();
    const bool updateServer
        = AAction == QStringLiteral("check_new_version") || AAction == QStringLiteral("get_update");
    const QString base = updateServer
        ? TShopifyConfig::UpdateUrl()
        : environment.SiteUrl() + QStringLiteral("/kw_redirector.php?product_code=");
    // Only an empty update address can empty the base, since the redirector path is appended to
    // SiteUrl otherwise.
    if (base.isEmpty())
        return {};
    return base + environment.ProductCode() + QStringLiteral("&action=") + AAction;
}

QString TUrlManager::GetBuildUrlWithTag(const TUrlAction& AAction, const QString& ATag)
{
    const QString url = GetBuildUrl(AAction);
    return url.isEmpty() ? url : url + QStringLiteral("&tag=") + ATag;
}
