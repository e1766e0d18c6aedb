#pragma once

// The library's own service registry. Services are reached by interface, never
// by class: the registry maps an interface's GUID to the service registered
// under it and hands the service back cast to the interface asked for. It never
// creates services; it only holds a reference to what others created.

#include "Qz.System.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <concepts>
#include <memory>
#include <mutex>

// A type that names one interface identity through QZ_INTERFACE: an interface,
// or a class that implements exactly one interface. A class that implements
// several is registered by naming the interface, e.g. Add<IFoo>(IFoo::IID(), p).
template <class I>
concept QzInterfaceType = std::derived_from<I, IInterface> && requires
{
    {
        I::IID()
        } -> std::convertible_to<QUuid>;
};

class TQzServices
{
public:
    TQzServices() = default;
    ~TQzServices();
    Q_DISABLE_COPY_MOVE(TQzServices)

    // Process-wide registry, created on first Add or Supports.

    template <class I>
    static void Add(const QUuid& AServiceGUID, const std::shared_ptr<I>& AService)
    {
        // After finalization the process is ending: nothing is registered any more.
        if (TQzServices* services = Instance())
            services->AddService(AServiceGUID, AService);
    }

    // Does not create the registry when it does not exist yet.
    static void Remove(const QUuid& AServiceGUID);

    // False, with AService empty, when the identity is not registered, the
    // service does not implement I, or the registry has been finalized.
    template <class I> static bool Supports(const QUuid& AServiceGUID, std::shared_ptr<I>& AService)
    {
        AService.reset();
        const TQzServices* services = Instance();
        return services && services->SupportsService(AServiceGUID, AService);
    }

    // Frees the process-wide registry, releasing every service still registered;
    // it is never re-created afterwards. Runs at process exit.
    static void Finalize();

    // Whether the process-wide registry exists now.
    static bool Exists();

    // Operations of one registry.

    // Raises EListError when the identity is taken, EArgumentNilException for an
    // empty service, EArgumentException when the service lacks the interface.
    template <class I>
    void AddService(const QUuid& AServiceGUID, const std::shared_ptr<I>& AService)
    {
        static_assert(QzInterfaceType<I>,
                      "name the interface the service is registered as: AddService<IFoo>(...)");
        DoAddService(AServiceGUID, AService, AService && I::IID() == AServiceGUID);
    }

    // An identity that is not registered is ignored.
    void RemoveService(const QUuid& AServiceGUID);

    // The service cast to I, empty when it does not implement I. Raises
    // EListError when the identity is not registered.
    template <class I> std::shared_ptr<I> GetService(const QUuid& AServiceGUID) const
    {
        CheckQuery<I>(AServiceGUID);
        return std::dynamic_pointer_cast<I>(Find(AServiceGUID));
    }

    bool SupportsService(const QUuid& AServiceGUID) const;

    template <class I>
    bool SupportsService(const QUuid& AServiceGUID, std::shared_ptr<I>& AService) const
    {
        CheckQuery<I>(AServiceGUID);
        AService = std::dynamic_pointer_cast<I>(Lookup(AServiceGUID));
        return AService != nullptr;
    }

private:
    static TQzServices* Instance();

    // Asking for an interface under another interface's GUID is a programming error.
    template <class I> static void CheckQuery(const QUuid& AServiceGUID)
    {
        // The message is made only when it is raised: a look-up runs often.
        if constexpr (QzInterfaceType<I>) {
            if (I::IID() != AServiceGUID)
                throw EAssertionFailed(QStringLiteral("Service %1 asked for as %2")
                                           .arg(GUIDToString(AServiceGUID), I::InterfaceName()));
        }
    }

    void DoAddService(const QUuid& AServiceGUID, const std::shared_ptr<IInterface>& AService,
                      bool ASupportsInterface);
    std::shared_ptr<IInterface> Lookup(const QUuid& AServiceGUID) const;
    std::shared_ptr<IInterface> Find(const QUuid& AServiceGUID) const;

    // Registration happens on the main thread, but the log facade may look a
    // service up from any thread; the lock keeps the table consistent for it.
    mutable std::mutex FLock;
    QHash<QUuid, std::shared_ptr<IInterface>> FServices;
};
