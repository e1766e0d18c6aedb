#pragma once

// TControlRegistry keeps what a process-wide service (the grid auto-width,
// the list hot-track) holds for each control it serves: one item per
// control, by the control's address. Removing an item, or clearing the
// registry, lets the item undo what it did to its control
// (Release(true)); when the control is destroyed its item is dropped with
// Release(false), which must leave the dying control alone.
//
// TServiceInstance gives such a service's single instance: made on first use,
// owned by the application object, made again should that one be gone.
//
// Main thread only. The registry belongs to its service, which is the
// context of the connections it makes.

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <map>
#include <memory>

template <class TItem> class TControlRegistry
{
public:
    explicit TControlRegistry(QObject& AService)
        : FService(AService)
    {
    }
    ~TControlRegistry() { Clear(); }
    TControlRegistry(const TControlRegistry&) = delete;
    TControlRegistry& operator=(const TControlRegistry&) = delete;

    bool Contains(const QObject* AControl) const { return FEntries.contains(AControl); }

    // AItem for AControl, which has none yet.
    void Add(QObject* AControl, std::unique_ptr<TItem> AItem)
    {
        TEntry& entry = FEntries[AControl];
        entry.Item = std::move(AItem);
        entry.Destroyed = QObject::connect(AControl, &QObject::destroyed, &FService,
                                           [this](QObject* ADying) { Drop(ADying, false); });
    }

    void Remove(const QObject* AControl) { Drop(AControl, true); }

    void Clear()
    {
        while (!FEntries.empty())
            Drop(FEntries.begin()->first, true);
    }

    // The first item for which APredicate holds, or null.
    template <class TPredicate> TItem* Find(TPredicate APredicate) const
    {
        for (const auto& [control, entry] : FEntries) {
            if (APredicate(*entry.Item))
                return entry.Item.get();
        }
        return nullptr;
    }

private:
    struct TEntry
    {
        std::unique_ptr<TItem> Item;
        QMetaObject::Connection Destroyed;
    };

    void Drop(const QObject* AControl, bool AControlAlive)
    {
        const auto found = FEntries.find(AControl);
        if (found == FEntries.end())
            return;
        // Off the list first: releasing may send events to the service.
        TEntry entry = std::move(found->second);
        FEntries.erase(found);
        QObject::disconnect(entry.Destroyed);
        entry.Item->Release(AControlAlive);
    }

    QObject& FService;
    std::map<const QObject*, TEntry> FEntries;
};

template <class TService> TService& TServiceInstance()
{
    static QPointer<TService> instance;
    if (!instance)
        instance = new TService(QCoreApplication::instance());
    return *instance;
}
