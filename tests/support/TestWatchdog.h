#pragma once

// Header-only. Ends the test binary with a message when the scope it guards
// has not been left in time: for tests of calls that could deadlock, so that
// such a fault fails its test promptly instead of hanging the run until
// ctest's time-out. A separate thread watches, so it fires whatever the
// guarded thread is stuck in.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class TTestWatchdog
{
public:
    TTestWatchdog(std::string AWhat, std::chrono::milliseconds ATimeout)
        : FThread([this, what = std::move(AWhat), ATimeout] {
            std::unique_lock lock(FLock);
            if (!FLeft.wait_for(lock, ATimeout, [this] { return FDone; })) {
                std::fprintf(stderr, "Deadlock: %s did not end within %lld ms\n", what.c_str(),
                             static_cast<long long>(ATimeout.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        })
    {
    }

    ~TTestWatchdog()
    {
        {
            const std::lock_guard lock(FLock);
            FDone = true;
        }
        FLeft.notify_all();
        FThread.join();
    }

    TTestWatchdog(const TTestWatchdog&) = delete;
    TTestWatchdog& operator=(const TTestWatchdog&) = delete;

private:
    std::mutex FLock;
    std::condition_variable FLeft;
    bool FDone = false;
    std::thread FThread;
};
