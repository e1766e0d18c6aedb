#pragma once

// A bounded first-in-first-out queue for handing items from thread to thread.
// A push waits while the queue is full and a pop while it is empty, each up
// to its time-out; shutting the queue down releases every waiter. On the main
// thread both wait through TMainThread::WaitFor, so a worker that the main
// thread is waiting on can still reach it with Synchronize.

#include "Qz.System.h"
#include "Qz.Threading.h"
#include "Qz.Types.h"

#include <chrono>
#include <concepts>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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
