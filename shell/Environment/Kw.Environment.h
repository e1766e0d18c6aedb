#pragma once

// The product-specific facts that shared code must not hard-wire: company
// and product names, the product's web site, its code and number, the
// usage-statistics property id, and the addresses of the maker's server
// actions (update check, update download, site redirector).
//
// A product registers its environment class once at start-up, before anything
// reads the environment (registerShellClasses does it for this product);
// AppEnvironment() creates the one instance on first use and keeps it until
// the process ends. Both may be called from any thread.

#include "Qz.API.Types.h"

#include <QtCore/QString>

class TAppEnvironment
{
public:
    TAppEnvironment() = default;
    virtual ~TAppEnvironment() = default;
    TAppEnvironment(const TAppEnvironment&) = delete;
    TAppEnvironment& operator=(const TAppEnvironment&) = delete;

    virtual QString ProductName() const = 0;
    // Scheme and host, no trailing "/".
    virtual QString SiteUrl() const = 0;
    virtual QString ProductCode() const = 0;
    virtual int ProductNumber() const = 0;
    // The usage-statistics property id; empty when none is configured.
    virtual QString TrackingId() const = 0;
    // "Velmora".
    virtual QString CompanyName() const;
};

using TAppEnvironmentClass = TClassOf<TAppEnvironment>;

// Stores the class the environment is created from.
void RegisterAppEnvironment(const TAppEnvironmentClass& AClass);
template <class T> void RegisterAppEnvironment()
{
    RegisterAppEnvironment(TAppEnvironmentClass::Of<T>());
}

// The process-wide environment, created on the first call from the registered
// class. Raises EInvalidOperation when no class is registered: a program that
// reads its environment before registering one is wrong.
TAppEnvironment& AppEnvironment();

// The name of a server action: "check_new_version" and "get_update" are the
// update server's, any other name goes through the site's redirector.
using TUrlAction = QString;

class TUrlManager
{
public:
    TUrlManager() = delete;

    // The base address of the action, the product code, "&action=" and the
    // action. The base is the update server's action address (a setting
    // whose query ends with "product_code=") for the update server's
    // actions, else the site address and "/kw_redirector.php?product_code=".
    // The action is not encoded: callers pass plain identifiers. Empty for
    // an update server's action while no update server is configured.
    static QString GetBuildUrl(const TUrlAction& AAction);
    // GetBuildUrl, then "&tag=" and the tag, not encoded either; empty
    // where GetBuildUrl is.
    static QString GetBuildUrlWithTag(const TUrlAction& AAction, const QString& ATag);
};
