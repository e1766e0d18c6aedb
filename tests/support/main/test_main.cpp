// Entry point of every test binary: GoogleTest under a Qt application object,
// so that event loops, timers and queued calls behave as in the application.
// Widget binaries run on the offscreen platform unless QT_QPA_PLATFORM names
// another (also when ctest lists their tests, where its environment is not
// set), on the screen their binary declares (CRATELINE_TEST_PLATFORM), with
// the application's widget style, Fusion, so that their pictures look as the
// application does on every desktop. A binary whose tests make the
// application object themselves (CRATELINE_TEST_OWN_APPLICATION) gets none.
// Every test runs under a watchdog that, shortly before ctest's time-out
// would end a hung test silently, writes every thread's stack and ends the
// binary; a test that crashes writes them too before it ends as it would
// have (where no sanitizer writes its own report).
#ifdef CRATELINE_TEST_GUI
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>
using TestApplication = QApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define CRATELINE_TEST_CRASH_STACKS

// The name of the last test to start, kept where the crash handler can read
// it without making anything.
char GLastTestStarted[512];

void WriteStacksOfACrash(int ASignal)
{
    static constexpr char CHeading[] = "Crash: a fatal signal; the last test to start was ";
    [[maybe_unused]] auto written = write(STDERR_FILENO, CHeading, sizeof(CHeading) - 1);
    written = write(STDERR_FILENO, GLastTestStarted, std::strlen(GLastTestStarted));
    written = write(STDERR_FILENO, "\n", 1);
    TTestWatchdog::PrintThreadStacks();
    // The handler was reset on entry: the signal now ends the binary as it
    // would have, so that ctest reports it as before.
    std::raise(ASignal);
}

void WriteStacksOnCrash()
{
    struct sigaction action = {};
    action.sa_handler = WriteStacksOfACrash;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(fatal, &action, nullptr);
}
#endif

// Below ctest's time-out of 300 s by enough for gdb to write the stacks.
constexpr std::chrono::seconds CTestHangBound {255};

class TestHangWatch : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& ATest) override
    {
        const std::string name = std::string(ATest.test_suite_name()) + "." + ATest.name();
#ifdef CRATELINE_TEST_CRASH_STACKS
        std::strncpy(GLastTestStarted, name.c_str(), sizeof(GLastTestStarted) - 1);
#endif
        FWatchdog = std::make_unique<TTestWatchdog>("the test " + name, CTestHangBound);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        FWatchdog.reset();
    }

private:
    std::unique_ptr<TTestWatchdog> FWatchdog;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestHangWatch);
#ifdef CRATELINE_TEST_CRASH_STACKS
    WriteStacksOnCrash();
#endif
    // Tests move HOME to folders of their own; the application's folder
    // follows it only while the user's data folder is not set elsewhere, and
    // a test never touches the person's own data.
    qunsetenv("XDG_DATA_HOME");
#ifdef CRATELINE_TEST_GUI
    // Widget tests run without a display: ctest sets the platform for the
    // tests, but not for listing them, nor does a person running one by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", CRATELINE_TEST_PLATFORM);
#endif
#ifdef CRATELINE_TEST_OWN_APPLICATION
    return RUN_ALL_TESTS();
#else
    TestApplication app(argc, argv);
#ifdef CRATELINE_TEST_GUI
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
#endif
    return RUN_ALL_TESTS();
#endif
}
