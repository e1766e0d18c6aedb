/*
 * Keeps one lazily created TPlatformServices per process and forwards the helper calls to it.
 * Current creates the registry under GCurrentLock on first use. Finalize, run by
 * GPlatformFinalizer's destructor at static destruction, detaches and deletes it and sets
 * GPlatformFinalized so no later call creates another. When the registry is missing, the query
 * helpers answer false or the default, while the helpers that change it fail an assertion.
 */
#include "Qz.FMX.Platform.h"

#include <atomic>

namespace {

// Process-wide instance: created on demand, freed at exit, never re-created.
std::mutex GCurrentLock;
std::atomic<TPlatformServices*> GCurrent {nullptr};
std::atomic<bool> GPlatformFinalized {false};

struct TPlatformServicesFinalizer
{
    ~TPlatformServicesFinalizer() { TPlatformServices::Finalize(); }
} GPlatformFinalizer;

} // namespace

TPlatformServices* TPlatformServices::Current()
{
    // The acquire load lets calls after creation skip the lock, pairing with the release store
    // that publishes the new object.
    if (TPlatformServices* services = GCurrent.load(std::memory_order_acquire))
        return services;
    std::lock_guard lock(GCurrentLock);
    // Checked under the lock once the fast path misses, so a call after Finalize returns nullptr
    // rather than creating a registry no one would free.
    if (GPlatformFinalized.load())
        return nullptr;
    if (!GCurrent.load())
        GCurrent.store(new TPlatformServices, std::memory_order_release);
    return GCurrent.load();
}

void TPlatformServices::Finalize()
{
    TPlatformServices* services = nullptr;
    {
        std::lock_guard lock(GCurrentLock);
        GPlatformFinalized.store(true);
        // The pointer is taken out under the lock and deleted after the lock is released, so the
        // registry's and its services' destructors run without GCurrentLock held.
        services = GCurrent.exchange(nullptr);
    }
    delete services;
}

void TPlatformServices::RemovePlatformService(const QUuid& AServiceGUID)
{
    FServices.RemoveService(AServiceGUID);
}

bool TPlatformServices::SupportsPlatformService(const QUuid& AServiceGUID) const
{
    return FServices.SupportsService(AServiceGUID);
}

bool TPlatformServices::GlobalFlag(const QString& AKey, bool ADefault) const
{
    std::lock_guard lock(FGlobalFlagsLock);
    return FGlobalFlags.value(AKey, ADefault);
}

void TPlatformServices::AddGlobalFlag(const QString& AKey, bool AValue)
{
    // Taken although readers are the only ones that need it: an insert racing
    // a locked read could still corrupt the table.
    std::lock_guard lock(FGlobalFlagsLock);
    if (FGlobalFlags.contains(AKey))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    FGlobalFlags.insert(AKey, AValue);
}

void TPlatformServicesHelper::HRemovePlatformService(const QUuid& AServiceGUID)
{
    TPlatformServices* services = TPlatformServices::Current();
    QzAssert(services != nullptr, QStringLiteral("TPlatformServices.Current is nil"));
    services->RemovePlatformService(AServiceGUID);
}

bool TPlatformServicesHelper::HSupportsPlatformService(const QUuid& AServiceGUID)
{
    const TPlatformServices* services = TPlatformServices::Current();
    return services && services->SupportsPlatformService(AServiceGUID);
}

bool TPlatformServicesHelper::HIsValid()
{
    return TPlatformServices::Current() != nullptr;
}

bool TPlatformServicesHelper::HGlobalFlag(const QString& AKey, bool ADefault)
{
    const TPlatformServices* services = TPlatformServices::Current();
    return services ? services->GlobalFlag(AKey, ADefault) : ADefault;
}

void TPlatformServicesHelper::HAddGlobalFlag(const QString& AKey, bool AValue)
{
    TPlatformServices* services = TPlatformServices::Current();
    QzAssert(services != nullptr);
    services->AddGlobalFlag(AKey, AValue);
}
