#pragma once

// The platform-services registry: where every long-lived service of the
// application is registered (window chrome, managers, connections, ...) and
// where models, view models and windows look them up by interface. Beside the
// services it keeps a table of named Boolean flags under its own lock.
// TPlatformServicesHelper holds the operations the rest of the system calls.

#include "Qz.Services.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <mutex>
#include <type_traits>

class TPlatformServices
{
public:
    TPlatformServices() = default;
    Q_DISABLE_COPY_MOVE(TPlatformServices)

    // The process-wide registry, created on first use; nullptr once finalized.
    static TPlatformServices* Current();
    // Frees the registry and its services for good. Runs at process exit.
    static void Finalize();

    // Same checks and errors as TQzServices::AddService.
    template <class I>
    void AddPlatformService(const QUuid& AServiceGUID, const std::shared_ptr<I>& AService)
    {
        FServices.AddService(AServiceGUID, AService);
    }
    void RemovePlatformService(const QUuid& AServiceGUID);
    bool SupportsPlatformService(const QUuid& AServiceGUID) const;
    template <class I>
    bool SupportsPlatformService(const QUuid& AServiceGUID, std::shared_ptr<I>& AService) const
    {
        return FServices.SupportsService(AServiceGUID, AService);
    }
    template <class I> std::shared_ptr<I> GetPlatformService(const QUuid& AServiceGUID) const
    {
        return FServices.GetService<I>(AServiceGUID);
    }

    // The flag's value, or ADefault when the key is absent.
    bool GlobalFlag(const QString& AKey, bool ADefault) const;
    // Raises EListError when the key is present already.
    void AddGlobalFlag(const QString& AKey, bool AValue);

private:
    TQzServices FServices;
    mutable std::mutex FGlobalFlagsLock;
    QHash<QString, bool> FGlobalFlags;
};

class TPlatformServicesHelper
{
public:
    TPlatformServicesHelper() = delete;

    // Raises EAssertionFailed "Assertion failure" when there is no registry.
    template <class I>
    static void HAddPlatformService(const QUuid& AServiceGUID, const std::shared_ptr<I>& AService)
    {
        TPlatformServices* services = TPlatformServices::Current();
        QzAssert(services != nullptr);
        services->AddPlatformService(AServiceGUID, AService);
    }

    // Raises EAssertionFailed "TPlatformServices.Current is nil" when there is no registry.
    static void HRemovePlatformService(const QUuid& AServiceGUID);

    // Removes what is registered under the identity, then adds ANewService.
    template <class I>
    static void HReplacePlatformService(const QUuid& AServiceGUID,
                                        const std::shared_ptr<I>& ANewService)
    {
        if (HSupportsPlatformService(AServiceGUID))
            HRemovePlatformService(AServiceGUID);
        HAddPlatformService(AServiceGUID, ANewService);
    }

    // When ANewService implements the interface: AOldService receives the service
    // registered so far (empty if none), ANewService takes its place, result
    // true. Otherwise AOldService is empty, nothing changes, result false.
    template <class I>
    static bool HReplacePlatformService(const QUuid& AServiceGUID,
                                        const std::type_identity_t<std::shared_ptr<I>>& ANewService,
                                        std::shared_ptr<I>& AOldService)
    {
        static_assert(QzInterfaceType<I>, "the old service's type names the interface");
        AOldService.reset();
        if (!ANewService || I::IID() != AServiceGUID)
            return false;
        HSupportsPlatformService(AServiceGUID, AOldService);
        HReplacePlatformService(AServiceGUID, ANewService);
        return true;
    }

    static bool HSupportsPlatformService(const QUuid& AServiceGUID);

    template <class I>
    static bool HSupportsPlatformService(const QUuid& AServiceGUID, std::shared_ptr<I>& AService)
    {
        AService.reset();
        const TPlatformServices* services = TPlatformServices::Current();
        return services && services->SupportsPlatformService(AServiceGUID, AService);
    }

    static bool HIsValid();

    // ADefault when there is no registry or the key is absent.
    static bool HGlobalFlag(const QString& AKey, bool ADefault);
    // Raises EAssertionFailed "Assertion failure" when there is no registry and
    // EListError when the key is present already.
    static void HAddGlobalFlag(const QString& AKey, bool AValue);
};
