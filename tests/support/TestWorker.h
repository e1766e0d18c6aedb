#pragma once

#include "Qz.Threading.h"

#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>

// Runs a procedure on a new thread. Join (and the destructor) waits for it
// while running main-thread calls, so the procedure may use Synchronize.
class TWorker
{
public:
    explicit TWorker(std::function<void()> AProc)
        : FThread(QThread::create([this, proc = std::move(AProc)] {
            proc();
            FDone = true;
            TMainThread::WakeWaiters();
        }))
    {
        FThread->start();
    }
    ~TWorker() { Join(); }

    bool Join(int ATimeoutMs = 30000)
    {
        if (!TMainThread::WaitFor([this] { return FDone.load(); }, ATimeoutMs))
            return false;
        FThread->wait();
        return true;
    }

private:
    std::atomic<bool> FDone {false};
    std::unique_ptr<QThread> FThread;
};
