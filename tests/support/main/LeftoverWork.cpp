// Work that a test leaves running on the shared thread pool (a store query
// that a later one superseded, say) ends before the binary's application
// object goes. What such work handed to the main thread's event queue is
// otherwise freed when the application object goes, beside a worker that
// nothing has waited for: under ThreadSanitizer that is a report whose
// hand-over, made inside Qt, it cannot see, and in any build it is work
// still running while the test's objects are destroyed.

#include "Qz.Threading.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A store request's whole time limit: work still running after it is stuck,
// and the binary ends without waiting longer.
constexpr int CLeftoverWorkBoundMs = 60000;

class TLeftoverWorkEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // As the application does at its end: the main thread runs no more
        // calls, so that work waiting for it ends rather than runs a call
        // whose test objects have gone.
        TMainThread::ShutDown();
        if (!TQzThreadPool::Global().WaitForDone(CLeftoverWorkBoundMs))
            std::fprintf(stderr,
                         "Work on the shared thread pool was still running %d s after the "
                         "last test ended\n",
                         CLeftoverWorkBoundMs / 1000);
    }
};

// Registered before main runs: GoogleTest tears its environments down after
// the last test, while the application object still exists.
[[maybe_unused]] ::testing::Environment* const LeftoverWorkEnvironment
    = ::testing::AddGlobalTestEnvironment(new TLeftoverWorkEnvironment);

} // namespace
