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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef CRATELINE_TEST_GUI
    // Widget tests run headless, also when ctest lists them (which it does
    // without the tests' environment), unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
