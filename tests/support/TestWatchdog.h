#pragma once

// Header-only. Ends the test binary with a message when the scope it guards
// has not been left in time: for tests of calls that could deadlock, so that
// such a fault fails its test promptly instead of hanging the run until
// ctest's time-out. A separate thread watches, so it fires whatever the
// guarded thread is stuck in. Before it ends the binary it writes every
// thread's stack to standard error (through gdb, when the machine has it), so
// that a hang seen once on a busy machine shows where it hung.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#include <unistd.h>
#endif

class TTestWatchdog
{
public:
    TTestWatchdog(std::string AWhat, std::chrono::milliseconds ATimeout)
        : FThread([this, what = std::move(AWhat), ATimeout] {
            std::unique_lock lock(FLock);
            if (!FLeft.wait_for(lock, ATimeout, [this] { return FDone; })) {
                std::fprintf(stderr, "Deadlock: %s did not end within %lld ms\n", what.c_str(),
                             static_cast<long long>(ATimeout.count()));
                PrintThreadStacks();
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

    // Writes the stack of every thread of this process to standard error,
    // through gdb attached for the moment; does nothing where gdb is missing.
    // Bounded: a gdb that cannot attach or read gives up within 40 s. Makes
    // nothing in memory (the shell that runs gdb is this process's child and
    // names it as its parent), so that a crash's signal handler may call it.
    static void PrintThreadStacks()
    {
#ifdef __linux__
        // Where ptrace is limited to ancestors, let the debugger attach.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        static constexpr char CHeading[] = "The stacks of every thread:\n";
        [[maybe_unused]] const auto written = write(STDERR_FILENO, CHeading, sizeof(CHeading) - 1);
        if (std::system("command -v gdb >/dev/null 2>&1 && timeout 40 gdb -nx -batch -p $PPID"
                        " -ex 'set pagination off' -ex 'thread apply all bt' </dev/null 1>&2")
            != 0) {
            static constexpr char CNone[] = "(no stacks: gdb is missing or could not attach)\n";
            [[maybe_unused]] const auto none = write(STDERR_FILENO, CNone, sizeof(CNone) - 1);
        }
#endif
    }

private:
    std::mutex FLock;
    std::condition_variable FLeft;
    bool FDone = false;
    std::thread FThread;
};
