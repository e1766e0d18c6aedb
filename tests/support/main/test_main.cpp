// Entry point of every test binary: GoogleTest under a Qt application object,
// so that event loops, timers and queued calls behave as in the application.
#ifdef CRATELINE_TEST_GUI
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's defaults for every test binary, however it is started:
// the suppressions of reports inside Qt (tests/tsan.supp). TSAN_OPTIONS
// given at run time come on top.
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" CRATELINE_SOURCE_DIR "/tests/tsan.supp";
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
