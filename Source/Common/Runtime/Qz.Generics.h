#pragma once

// Dictionaries beyond the standard containers: an owning dictionary that keeps
// its keys in the order they arrived, and a few small typed wrappers; and the
// bounded queue that hands items from thread to thread.

#include "Qz.System.h"
#include "Qz.Threading.h"
#include "Qz.Types.h"
#include "Qz.Variants.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

// A dictionary that owns its values and remembers the order in which its keys
// were added, so that entries can be read by position. Replacing the value of a
// key keeps the key where it is and frees the old value; removing or extracting
// a key takes it out of the order.
template <typename TKey, typename TValue> class TObjectDictionaryWithIndex
{
public:
    using TValuePtr = std::unique_ptr<TValue>;

    TObjectDictionaryWithIndex() = default;
    TObjectDictionaryWithIndex(const TObjectDictionaryWithIndex&) = delete;
    TObjectDictionaryWithIndex& operator=(const TObjectDictionaryWithIndex&) = delete;
    TObjectDictionaryWithIndex(TObjectDictionaryWithIndex&&) = default;
    TObjectDictionaryWithIndex& operator=(TObjectDictionaryWithIndex&&) = default;

    qsizetype Count() const { return FKeysByIndex.size(); }
    bool ContainsKey(const TKey& key) const { return FItems.contains(key); }

    // Adds a key that is not present yet; raises EListError otherwise.
    void Add(const TKey& key, TValuePtr value)
    {
        if (ContainsKey(key))
            throw EListError(QStringLiteral("Duplicates not allowed"));
        FItems.emplace(key, std::move(value));
        FKeysByIndex.append(key);
    }

    // Adds the key at the end, or replaces its value in place.
    void AddOrSetValue(const TKey& key, TValuePtr value)
    {
        const auto found = FItems.find(key);
        if (found == FItems.end()) {
            Add(key, std::move(value));
            return;
        }
        found->second = std::move(value);
    }

    // Removes the key and frees its value; nothing when the key is absent.
    void Remove(const TKey& key) { Extract(key); }

    // Removes the key and hands its value over; null when the key is absent.
    TValuePtr Extract(const TKey& key)
    {
        const auto found = FItems.find(key);
        if (found == FItems.end())
            return nullptr;
        TValuePtr value = std::move(found->second);
        FItems.erase(found);
        FKeysByIndex.removeOne(key);
        return value;
    }

    // The value of the key, null when absent. The dictionary keeps owning it.
    TValue* TryGetValue(const TKey& key) const
    {
        const auto found = FItems.find(key);
        return found == FItems.end() ? nullptr : found->second.get();
    }

    // Empties the key order, then the dictionary, freeing every value.
    void Clear()
    {
        FKeysByIndex.clear();
        FItems.clear();
    }

    // Sorts the key order by the key type's own order (ordinal for texts); the
    // entries themselves are untouched.
    void Sort() { std::sort(FKeysByIndex.begin(), FKeysByIndex.end()); }

    const QList<TKey>& Keys() const { return FKeysByIndex; }

    QList<std::pair<TKey, TValue*>> ToArrayByIndex() const
    {
        QList<std::pair<TKey, TValue*>> result;
        result.reserve(FKeysByIndex.size());
        for (const TKey& key : FKeysByIndex)
            result.append({key, TryGetValue(key)});
        return result;
    }

    // Raises EListError "Item not found" for a position outside the list.
    TKey GetKeyByIndex(qsizetype index) const
    {
        if (index < 0 || index >= FKeysByIndex.size())
            throw EListError(QStringLiteral("Item not found"));
        return FKeysByIndex.at(index);
    }

    // Null for a position outside the list.
    TValue* GetItemByIndex(qsizetype index) const
    {
        if (index < 0 || index >= FKeysByIndex.size())
            return nullptr;
        return TryGetValue(FKeysByIndex.at(index));
    }

private:
    std::unordered_map<TKey, TValuePtr> FItems;
    QList<TKey> FKeysByIndex;
};

// A dictionary from key to a value of any kind, with typed readers and writers.
// A reader gives its default when the key is absent or its value is Empty or
// Null; a value of another kind is converted as QVariant converts it, and a
// conversion that fails raises EConvertError.
template <typename TKey> class TKeyValueDic
{
public:
    const QHash<TKey, QVariant>& Items() const { return FItems; }

    void SetValue(const TKey& key, const QVariant& value) { FItems.insert(key, value); }
    // The stored value, Empty when the key is absent.
    QVariant GetValue(const TKey& key) const { return FItems.value(key); }

    int GetValueAsIntegerDef(const TKey& key, int defaultValue) const
    {
        return Read(key, defaultValue);
    }
    qint64 GetValueAsInt64Def(const TKey& key, qint64 defaultValue) const
    {
        return Read(key, defaultValue);
    }
    QString GetValueAsStringDef(const TKey& key, const QString& defaultValue) const
    {
        return Read(key, defaultValue);
    }
    bool GetValueAsBooleanDef(const TKey& key, bool defaultValue) const
    {
        return Read(key, defaultValue);
    }
    double GetValueAsExtendedDef(const TKey& key, double defaultValue) const
    {
        return Read(key, defaultValue);
    }

    int GetValueAsInteger(const TKey& key) const { return GetValueAsIntegerDef(key, 0); }
    qint64 GetValueAsInt64(const TKey& key) const { return GetValueAsInt64Def(key, 0); }
    QString GetValueAsString(const TKey& key) const { return GetValueAsStringDef(key, QString()); }
    bool GetValueAsBoolean(const TKey& key) const { return GetValueAsBooleanDef(key, false); }
    double GetValueAsExtended(const TKey& key) const { return GetValueAsExtendedDef(key, 0.0); }
    // The stored object, null when absent; the dictionary never owns it.
    QObject* GetValueAsObject(const TKey& key) const
    {
        return qvariant_cast<QObject*>(FItems.value(key));
    }

    void SetValueAsInteger(const TKey& key, int value) { SetValue(key, QVariant(value)); }
    void SetValueAsInt64(const TKey& key, qint64 value) { SetValue(key, QVariant(value)); }
    void SetValueAsString(const TKey& key, const QString& value) { SetValue(key, QVariant(value)); }
    void SetValueAsBoolean(const TKey& key, bool value) { SetValue(key, QVariant(value)); }
    void SetValueAsExtended(const TKey& key, double value) { SetValue(key, QVariant(value)); }
    void SetValueAsObject(const TKey& key, QObject* value)
    {
        SetValue(key, QVariant::fromValue(value));
    }

    // Clears, then adds every pair of the other dictionary.
    void Assign(const TKeyValueDic& other) { FItems = other.FItems; }
    void Remove(const TKey& key) { FItems.remove(key); }
    void Clear() { FItems.clear(); }
    bool GetIsKeyExist(const TKey& key) const { return FItems.contains(key); }

private:
    template <typename T> T Read(const TKey& key, const T& defaultValue) const
    {
        const auto found = FItems.constFind(key);
        if (found == FItems.cend() || VarIsEmpty(*found) || VarIsNull(*found))
            return defaultValue;
        QVariant converted = *found;
        if (!converted.convert(QMetaType::fromType<T>()))
            throw EConvertError(QStringLiteral("Cannot convert a value of type %1 to %2")
                                    .arg(QString::fromLatin1(found->metaType().name()),
                                         QString::fromLatin1(QMetaType::fromType<T>().name())));
        return converted.value<T>();
    }

    QHash<TKey, QVariant> FItems;
};

using TQzStrValues = TKeyValueDic<QString>;

// A dictionary from text to a 32-bit integer.
class TStrIntDic
{
public:
    // Adds or replaces.
    void Add(const QString& key, int value);
    void Remove(const QString& key);
    void Clear();
    bool Contains(const QString& key) const;
    // True when some key maps to the value.
    bool ContainsValue(int value) const;
    // True and the value, or false and -1.
    bool TryGetValue(const QString& key, int& value) const;

private:
    QHash<QString, int> FItems;
};

// A dictionary from a key to a list of values of the key's type.
template <typename TKey> class TDictionaryWithListValue
{
public:
    const QHash<TKey, QList<TKey>>& Items() const { return FItems; }
    qsizetype Count() const { return FItems.size(); }

    // Adds, or replaces the former list.
    void Add(const TKey& key, const QList<TKey>& list) { FItems.insert(key, list); }
    // Appends the item to the key's list (made when the key is absent) unless
    // the list already holds it.
    void AddValueItem(const TKey& key, const TKey& item)
    {
        QList<TKey>& list = FItems[key];
        if (!list.contains(item))
            list.append(item);
    }
    void Remove(const TKey& key) { FItems.remove(key); }
    void Clear() { FItems.clear(); }
    // The key's list, null when absent; valid until the dictionary changes.
    const QList<TKey>* GetListForKey(const TKey& key) const
    {
        const auto found = FItems.constFind(key);
        return found == FItems.cend() ? nullptr : &found.value();
    }
    bool GetIsKeyExist(const TKey& key) const { return FItems.contains(key); }

private:
    QHash<TKey, QList<TKey>> FItems;
};

using TIntListOfIntDic = TDictionaryWithListValue<int>;
using TStrDictionaryWithListValue = TDictionaryWithListValue<QString>;

// A bounded first-in-first-out queue for handing items from thread to thread.
// A push waits while the queue is full and a pop while it is empty, each up
// to its time-out; shutting the queue down releases every waiter. On the main
// thread both wait through TMainThread::WaitFor, so a worker that the main
// thread is waiting on can still reach it with Synchronize.
template <typename T> class TQzThreadedQueue
{
public:
    // Time-outs in milliseconds; a negative one waits without limit.
    explicit TQzThreadedQueue(int AQueueDepth = 10, int APushTimeout = -1, int APopTimeout = -1)
        : FQueueDepth(AQueueDepth)
        , FPushTimeout(APushTimeout)
        , FPopTimeout(APopTimeout)
    {
        QzAssert(AQueueDepth > 0);
    }

    TQzThreadedQueue(const TQzThreadedQueue&) = delete;
    TQzThreadedQueue& operator=(const TQzThreadedQueue&) = delete;

    // Adds AItem at the tail: wrSignaled, wrTimeout or wrAbandoned (shut down).
    // AItem is moved from only on wrSignaled; otherwise it stays with the caller.
    TWaitResult PushItem(T&& AItem)
    {
        std::unique_lock lock(FMutex);
        const bool ready = WaitUntil(lock, FNotFull, FPushTimeout,
                                     [this] { return FShutDown || FItems.size() < Depth(); });
        if (FShutDown)
            return TWaitResult::wrAbandoned;
        if (!ready)
            return TWaitResult::wrTimeout;
        FItems.push_back(std::move(AItem));
        Changed(FNotEmpty);
        return TWaitResult::wrSignaled;
    }

    // Adds AItem at the tail without waiting for room, so that the queue may
    // hold more than its depth: for a producer that the consumer is waiting
    // for, which would otherwise never get room. wrSignaled, or wrAbandoned
    // (shut down; AItem then stays with the caller).
    TWaitResult ForcePushItem(T&& AItem)
    {
        const std::lock_guard lock(FMutex);
        if (FShutDown)
            return TWaitResult::wrAbandoned;
        FItems.push_back(std::move(AItem));
        Changed(FNotEmpty);
        return TWaitResult::wrSignaled;
    }

    // Takes the item at the head. Items pushed before a shut-down are still
    // handed out; once the queue is shut down and empty the result is wrAbandoned.
    TWaitResult PopItem(T& AItem)
    {
        std::unique_lock lock(FMutex);
        const bool ready = WaitUntil(lock, FNotEmpty, FPopTimeout,
                                     [this] { return FShutDown || !FItems.empty(); });
        if (FItems.empty())
            return ready ? TWaitResult::wrAbandoned : TWaitResult::wrTimeout;
        AItem = std::move(FItems.front());
        FItems.pop_front();
        Changed(FNotFull);
        return TWaitResult::wrSignaled;
    }

    // Pushes or raises EAssertionFailed ("Assertion failure"); the item then
    // stays with the caller.
    void HPushItem(T&& AItem) { QzAssert(PushItem(std::move(AItem)) == TWaitResult::wrSignaled); }
    void HPushItem(const T& AItem) requires std::copy_constructible<T>
    {
        T item(AItem);
        HPushItem(std::move(item));
    }

    // True with the item, false after a time-out; a shut-down queue raises
    // EAssertionFailed.
    bool HPopItem(T& AItem)
    {
        switch (PopItem(AItem)) {
        case TWaitResult::wrSignaled:
            return true;
        case TWaitResult::wrTimeout:
        case TWaitResult::wrIOCompletion:
            return false;
        case TWaitResult::wrAbandoned:
            throw EAssertionFailed(QStringLiteral("PopItem = TWaitResult.wrAbandoned"));
        case TWaitResult::wrError:
            break;
        }
        throw EAssertionFailed(QStringLiteral("PopItem = TWaitResult.wrError"));
    }

    // Releases every waiting push and pop; later pushes are refused.
    void DoShutDown()
    {
        const std::lock_guard lock(FMutex);
        FShutDown = true;
        FNotFull.notify_all();
        Changed(FNotEmpty);
    }

    bool ShutDown() const
    {
        const std::lock_guard lock(FMutex);
        return FShutDown;
    }

    int QueueSize() const
    {
        const std::lock_guard lock(FMutex);
        return static_cast<int>(FItems.size());
    }

private:
    size_t Depth() const { return static_cast<size_t>(FQueueDepth); }

    template <typename TPredicate>
    bool WaitUntil(std::unique_lock<std::mutex>& ALock, std::condition_variable& ACondition,
                   int ATimeout, TPredicate APredicate)
    {
        using TClock = std::chrono::steady_clock;
        std::optional<TClock::time_point> deadline;
        if (ATimeout >= 0)
            deadline = TClock::now() + std::chrono::milliseconds(ATimeout);
        if (!TMainThread::IsMainThread()) {
            if (!deadline) {
                ACondition.wait(ALock, APredicate);
                return true;
            }
            return ACondition.wait_until(ALock, *deadline, APredicate);
        }
        // The main thread waits without the lock, running pending calls meanwhile.
        while (!APredicate()) {
            int remaining = -1;
            if (deadline) {
                const auto left
                    = std::chrono::ceil<std::chrono::milliseconds>(*deadline - TClock::now());
                if (left.count() <= 0)
                    return false;
                remaining = static_cast<int>(left.count());
            }
            ++FMainThreadWaiting;
            ALock.unlock();
            TMainThread::WaitFor(
                [this, &APredicate] {
                    const std::lock_guard lock(FMutex);
                    return APredicate();
                },
                remaining);
            ALock.lock();
            --FMainThreadWaiting;
        }
        return true;
    }

    // Wakes the threads waiting on ACondition, and the main thread when it waits here.
    void Changed(std::condition_variable& ACondition)
    {
        ACondition.notify_all();
        if (FMainThreadWaiting > 0)
            TMainThread::WakeWaiters();
    }

    const int FQueueDepth;
    const int FPushTimeout;
    const int FPopTimeout;

    mutable std::mutex FMutex;
    std::condition_variable FNotEmpty;
    std::condition_variable FNotFull;
    std::deque<T> FItems;
    bool FShutDown = false;
    int FMainThreadWaiting = 0;
};
