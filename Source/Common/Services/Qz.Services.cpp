/*
 * Keeps the single process-wide registry in GInstance. It is created lazily under GInstanceLock,
 * and Finalize frees it, which a static object's destructor calls at exit. GFinalized stops it
 * from being created again. Each registry guards its table with FLock, and every service is
 * released only after that lock is let go.
 */
#include "Qz.Services.h"

#include <atomic>
#include <utility>

namespace {

// Process-wide instance: created on demand, freed at exit, never re-created.
std::mutex GInstanceLock;
std::atomic<TQzServices*> GInstance {nullptr};
std::atomic<bool> GFinalized {false};

struct TQzServicesFinalizer
{
    // A second Finalize finds GInstance already null and deletes nothing.
    ~TQzServicesFinalizer() { TQzServices::Finalize(); }
} GFinalizer;

} // namespace

TQzServices::~TQzServices()
{
    // Services may look the registry up while they are released, so the table
    // is emptied before any of them goes.
    QHash<QUuid, std::shared_ptr<IInterface>> services;
    {
        std::lock_guard lock(FLock);
        // The table is swapped out while the lock is held; the local copy, and with it the
        // services, is destroyed when the destructor returns, after the lock has been released.
        services.swap(FServices);
    }
}

TQzServices* TQzServices::Instance()
{
    // This fast path takes no lock; the acquire load pairs with the release store below.
    if (TQzServices* services = GInstance.load(std::memory_order_acquire))
        return services;
    std::lock_guard lock(GInstanceLock);
    // Once finalized, a service that looks the registry up while it is being released gets null
    // instead of a new registry.
    if (GFinalized.load())
        return nullptr;
    // Checking again under the lock keeps two threads that both missed the fast path from creating
    // two registries.
    if (!GInstance.load())
        GInstance.store(new TQzServices, std::memory_order_release);
    return GInstance.load();
}

void TQzServices::Remove(const QUuid& AServiceGUID)
{
    // This reads GInstance directly rather than calling Instance, so removing never creates the
    // registry.
    if (TQzServices* services = GInstance.load(std::memory_order_acquire))
        services->RemoveService(AServiceGUID);
}

void TQzServices::Finalize()
{
    TQzServices* services = nullptr;
    {
        std::lock_guard lock(GInstanceLock);
        GFinalized.store(true);
        services = GInstance.exchange(nullptr);
    }
    // The delete runs outside GInstanceLock, because the services being released may call
    // Instance.
    delete services;
}

bool TQzServices::Exists()
{
    return GInstance.load(std::memory_order_acquire) != nullptr;
}

void TQzServices::DoAddService(const QUuid& AServiceGUID,
                               const std::shared_ptr<IInterface>& AService, bool ASupportsInterface)
{
    std::lock_guard lock(FLock);
    // The duplicate check comes first, so even a null service under a taken GUID raises
    // EListError.
    if (FServices.contains(AServiceGUID))
        throw EListError(
            QStringLiteral("Service %1 already registered").arg(GUIDToString(AServiceGUID)));
    if (ASupportsInterface) {
        FServices.insert(AServiceGUID, AService);
        return;
    }
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Argument must not be nil"));
    throw EArgumentException(QStringLiteral("Class %1 does not support interface %2")
                                 .arg(QzClassName(*AService), GUIDToString(AServiceGUID)));
}

void TQzServices::RemoveService(const QUuid& AServiceGUID)
{
    // The service is released after the lock, in case it looks services up.
    std::shared_ptr<IInterface> removed;
    // Since removed is declared before the guard, the service is destroyed after the guard
    // unlocks.
    std::lock_guard lock(FLock);
    removed = FServices.take(AServiceGUID);
}

bool TQzServices::SupportsService(const QUuid& AServiceGUID) const
{
    std::lock_guard lock(FLock);
    return FServices.contains(AServiceGUID);
}

std::shared_ptr<IInterface> TQzServices::Lookup(const QUuid& AServiceGUID) const
{
    std::lock_guard lock(FLock);
    // An absent GUID gives an empty pointer here, whereas Find raises.
    return FServices.value(AServiceGUID);
}

std::shared_ptr<IInterface> TQzServices::Find(const QUuid& AServiceGUID) const
{
    std::lock_guard lock(FLock);
    const auto it = FServices.constFind(AServiceGUID);
    if (it == FServices.cend())
        throw EListError(QStringLiteral("Item not found"));
    return it.value();
}
