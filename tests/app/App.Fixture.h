#pragma once

// Base of the end-to-end tests: the whole program over the fake store. Each
// test has a fake store of its own (its requests logged to a file), a home
// folder of its own (HOME points into a temporary folder, so the
// application folder, its settings, cache and log are the test's),
// and a "config.json" that aims the store domain and the update check at the
// fake store. RunApplication runs the program's own main in this process:
// the registrations of every layer, then TCore::Run, which makes the
// application object; the test's script drives the real windows from the
// moment the run mode is broadcast until the application ends. A program
// that lacks its main window or one of the store screens fails the test.
// The program runs once per process, as it does on a desktop: a test that
// starts it again over the same home (RunNextStart) runs itself once more in
// a child process.
//
// Main thread only. The fake store and the temporary folder live as long as
// the test.

#include "App.Script.h"
#include "FakeStore.h"
#include "Shopify.Classes.h"
#include "TestSettingsFile.h"
#include "TestTempDir.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A store connection written into the settings file before a run, as an
// earlier run would have saved it.
class AppTest : public ::testing::Test
{
public:
    // The longest a whole run may take before the binary ends with a
    // message: below ctest's time-out, far above a run on a busy machine.
    static constexpr std::chrono::seconds CRunBound {240};

    // None in the next start (IsNextStart).
    FakeStore& Store() const { return *FStore; }

    // The application folder inside the test's home, with a trailing "/".
    QString AppFolder() const;
    QString AppFile(const QString& ARelative) const { return AppFolder() + ARelative; }

    // config.json: the fake store's domain and update check, and AExtra's
    // members on top. SetUp writes it with nothing extra.
    void WriteConfig(const QJsonObject& AExtra = {}) const;
    // settings.dat with AConnections, AActive the active one (none when empty).
    void WriteSettings(const QList<TTestConnection>& AConnections, const QString& AActive) const;
    // The fake store's connection under the name "Shop", active.
    void WriteActiveStore(const QString& AToken = QString()) const;
    // Fills the fake store's cache with its products as an earlier run of the
    // program would have (the cache writer, run as a child process).
    void FillCacheAsAnEarlierRun() const;
    // The cache database file of the store AStoreName.
    QString CacheFile(const QString& AStoreName) const;

    // The store screens the program registers, by class name.
    static const QStringList CStoreScreens;

    // Runs the program; AScript starts when the run mode is broadcast. A
    // program without its main window or one of CStoreScreens is a failure:
    // the script does not start and the main window, if any, is closed at
    // once. Returns the exit code. Once per process: the log facade keeps
    // the first run's logger, and once the program has ended its main
    // thread takes no more calls from its threads (TMainThread::ShutDown).
    int RunApplication(TAppScript& AScript);
    // AHandler runs when the run mode is broadcast, before the main window
    // has handled it.
    void SetOnRunMode(std::function<void()> AHandler) { FOnRunMode = std::move(AHandler); }
    // The run mode the last run broadcast; none when it broadcast none.
    std::optional<TAppRunMode> RunMode() const { return FRunMode; }

    // Starts the program again over this test's home, whose config.json
    // aims at this test's fake store: the test binary runs this test once
    // more in a child process, where IsNextStart holds and the test takes
    // its branch for that start. Whether the test passed there; its output
    // is this process's. At most CRunBound.
    bool RunNextStart() const;
    // This process is the next start of a test's program (RunNextStart): its
    // home is the run before's, and it has no fake store of its own.
    static bool IsNextStart();

    // The lines of the application's log files, oldest file first.
    QStringList LogLines() const;
    // The log tells one whole run: it opens and closes with the banners and
    // holds no exception.
    void ExpectWholeRunLogged() const;

protected:
    void SetUp() override;
    void TearDown() override;

private:
    TestTempDir FHome;
    // FHome's, or in the next start the home of the run before.
    QString FHomePath;
    std::unique_ptr<FakeStore> FStore;
    std::optional<TAppRunMode> FRunMode;
    std::function<void()> FOnRunMode;
    QByteArray FSavedHome;
};
