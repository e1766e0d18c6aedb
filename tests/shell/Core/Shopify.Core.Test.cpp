// The composition root runs in a child process per case (the test host over
// stand-in windows), with its own home folder, settings file, configuration
// and log, against the fake store: the core and its services are process-wide,
// and exit codes and logs are then those of a real run.

#include "FakeStore.h"
#include "QtPrinters.h"
#include "Qz.Data.SQLite.h"
#include "TestAppFolder.h"
#include "TestHttpListener.h"
#include "TestPainting.h"
#include "TestSettingsFile.h"
#include "TestTempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the program's composition root in a child process for each case and checks what one run
// leaves behind: the exit code, the prefixed lines on standard output, standard error, the log
// file, the fake store's request log, the cache database and the files under the test home.
// THostProcess starts the test host (or the application) with HOME set to the fixture's temporary
// folder and a Qt platform chosen from the test's own. Its Finish gathers everything into a
// THostRun, whose Lines and LogLevel filter by prefix. CoreStartTest writes config.json and
// settings.dat before a run and reads the per-store SQLite cache after it. Cases that must act
// during a run pace the program with WaitForLine and Write, and every wait is bounded by this
// 60-second timeout.
constexpr int RunTimeoutMs = 60000;
// A token the fake store does not accept; the refused-token cases also check that it never reaches
// the log.
const QString WrongToken = QStringLiteral("shpat_not_the_store_token");
// Name of a second store in the settings. The fake store does not know it and answers its host
// with 404, and no cache database exists for it until it is activated.
const QString OtherStore = QStringLiteral("other-store");

// What one run of the program left behind.
struct THostRun
{
    // Set by Finish to the exit code of a normal exit, or to -1 when the process crashed or was
    // killed, so a kill can never pass as exit code 0.
    int ExitCode = -1;
    // False when the run outlived RunTimeoutMs and had to be killed; most tests assert it before
    // looking at anything else.
    bool Finished = false;
    // The stand-ins' lines on standard output.
    QStringList Out;
    // All of standard error as one string, read only once the process has ended.
    QString Errors;
    // The log file's lines without their time stamps ("[INFO ] - text"); an
    // empty entry is an empty line.
    QStringList Log;

    // The output lines that begin with APrefix, without it.
    QStringList Lines(const QString& APrefix) const
    {
        // Linear scan over Out; an empty prefix returns every line. Example: with Out holding
        // "NOTICE Error|x", Lines("NOTICE ") yields "Error|x".
        QStringList result;
        for (const QString& line : Out)
            if (line.startsWith(APrefix))
                result.append(line.mid(APrefix.size()));
        return result;
    }
    // Returns the lines of one level with the tag and the three characters of " - " stripped, so
    // LogLevel("[WARNG]") turns "[WARNG] - text" into "text". The tag must match exactly, padding
    // included, as in "[INFO ]".
    QStringList LogLevel(const QString& ATag) const
    {
        QStringList result;
        for (const QString& line : Log)
            if (line.startsWith(ATag + QStringLiteral(" - ")))
                result.append(line.mid(ATag.size() + 3));
        return result;
    }
    // Everything the run left, joined for SCOPED_TRACE so that any failing assertion prints the
    // whole output, errors and log.
    QString Trace() const
    {
        return QStringLiteral("output:\n%1\nerrors:\n%2\nlog:\n%3")
            .arg(Out.join(u'\n'), Errors, Log.join(u'\n'));
    }
};

// The program in a child process, with HOME at the test's folder.
class THostProcess
{
public:
    // The test host, or AProgram.
    THostProcess(const QString& AHome, const QStringList& AArgs,
                 const QString& AProgram = QStringLiteral(CRATELINE_TEST_HOST))
    {
        // Starts from the test's own environment so that everything else the test has set carries
        // over. Only HOME changes, and the app folder that the helpers read is derived from that
        // same home.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), AHome);
        // On the test's own display when that is a real one (the run on an
        // X server), offscreen otherwise.
        const bool realDisplay = qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb";
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           realDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        FProcess.setProcessEnvironment(environment);
        // start returns at once; waitForStarted then blocks until the process is running.
        FProcess.start(AProgram, AArgs);
        FProcess.waitForStarted();
    }
    ~THostProcess()
    {
        // A test that returns early through a failed ASSERT leaves the child running, so it is
        // killed and reaped here. Leaving the scope is also how a test ends a program with SIGKILL
        // in the middle of its work.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    // Not copyable, because the object owns the running QProcess and the output read so far.
    THostProcess(const THostProcess&) = delete;
    THostProcess& operator=(const THostProcess&) = delete;

    // Waits until the program has written the line.
    bool WaitForLine(const QString& ALine)
    {
        // Matches the whole line, newline included, either at the very start of the output or
        // right after another newline, so "SAVED" does not match "UNSAVED" or "SAVED twice".
        // Output stays buffered in FOut for Finish, and a line seen by an earlier call is found
        // again at once.
        const QByteArray needle = ALine.toUtf8() + '\n';
        while (!FOut.startsWith(needle) && !FOut.contains('\n' + needle)) {
            // Returns false when no output arrives within RunTimeoutMs, including after the
            // program has ended. The timer restarts with each chunk of output, so a chatty program
            // can keep the loop going longer than one timeout.
            if (!FProcess.waitForReadyRead(RunTimeoutMs))
                return false;
            FOut += FProcess.readAllStandardOutput();
        }
        return true;
    }

    // On Unix this sends SIGTERM and returns without waiting; Finish then collects the orderly
    // shutdown.
    void Terminate() { FProcess.terminate(); }
    // Feeds standard input and blocks until the bytes are handed over; the tests send one
    // newline-ended command at a time, such as "switch\n".
    void Write(const QByteArray& AData)
    {
        FProcess.write(AData);
        FProcess.waitForBytesWritten(RunTimeoutMs);
    }

    // Waits up to RunTimeoutMs for the program to end on its own and kills it otherwise, then
    // gathers output, errors and the log under AAppFolder. Call it once, after any WaitForLine and
    // Write.
    THostRun Finish(const QString& AAppFolder)
    {
        THostRun run;
        run.Finished = FProcess.waitForFinished(RunTimeoutMs);
        if (!run.Finished) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
        // A crash or a kill gives CrashExit, which is reported as -1.
        run.ExitCode = FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
        // Adds what arrived after the last WaitForLine to what is already buffered. Empty lines
        // are dropped from Out, unlike from Log.
        FOut += FProcess.readAllStandardOutput();
        run.Out = QString::fromUtf8(FOut).split(u'\n', Qt::SkipEmptyParts);
        run.Errors = QString::fromUtf8(FProcess.readAllStandardError());
        // The log is read after the process has ended, so it holds the shutdown lines too.
        run.Log = ReadLog(AAppFolder);
        return run;
    }

    // The log file's lines so far, as THostRun keeps them.
    static QStringList ReadLog(const QString& AAppFolder)
    {
        // Only the first .log file in the directory listing is read; without a Logs folder or any
        // file the result is empty.
        const QStringList logs
            = QDir(AAppFolder + QStringLiteral("/Logs")).entryList({QStringLiteral("*.log")});
        if (logs.isEmpty())
            return {};
        QFile file(AAppFolder + QStringLiteral("/Logs/") + logs.first());
        file.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(file.readAll());
        // A leading byte-order mark would otherwise sit in front of the first time stamp and shift
        // its cut by one character.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QStringList lines = text.split(u'\n');
        lines.removeLast(); // after the last line break
        for (QString& line : lines)
            line = line.mid(24); // "dd.MM.yyyy HH:mm:ss.zzz "
        return lines;
    }

private:
    QProcess FProcess;
    // Standard output read so far, kept across WaitForLine calls and completed by Finish.
    QByteArray FOut;
};

// Fixture over the fake store, which FakeStoreTest supplies as store(), with a temporary home for
// each test in FHome. The helpers write the inputs a run reads and read back the cache it leaves.
class CoreStartTest : public FakeStoreTest
{
public:
    // The program's app folder inside FHome, as TestAppFolder derives it; AppFile joins a relative
    // path below it.
    QString AppFolder() const { return TestAppFolder(FHome.path()); }
    QString AppFile(const QString& ARelative) const { return AppFolder() + u'/' + ARelative; }

    // The configuration file points the store domain at ADomain (the fake
    // store's when empty).
    void WriteConfig(const QString& ADomain = QString()) const
    {
        // Writes only StoreDomain, and an empty ADomain gives the fake store's own domain. A
        // second call replaces the whole file, which is how a case points an otherwise usual store
        // at a closed port.
        const QJsonObject config {{"StoreDomain", ADomain.isEmpty() ? store().domain() : ADomain}};
        FHome.write(TestAppFolderInHome + QStringLiteral("/config.json"),
                    QJsonDocument(config).toJson());
    }

    void WriteSettings(const QList<TTestConnection>& AConnections, const QString& AActive) const
    {
        // Each connection is given as name, store name and token, and AActive names the active
        // one; an empty AActive leaves none active.
        WriteTestSettings(AppFile(QStringLiteral("settings.dat")), AConnections, AActive);
    }

    // The usual store: one active connection to the fake store.
    void WriteActiveStore(const QString& AToken = QString()) const
    {
        // Calls WriteConfig first. An empty AToken means the fake store's own token, so
        // WriteActiveStore(WrongToken) gives a connection the store refuses.
        WriteConfig();
        WriteSettings({{QStringLiteral("Shop"), store().storeName(),
                        AToken.isEmpty() ? store().token() : AToken}},
                      QStringLiteral("Shop"));
    }

    // For cases that only wait for the program to end; cases that must interact build a
    // THostProcess themselves.
    THostRun Run(const QStringList& AArgs = {}) const
    {
        THostProcess process(FHome.path(), AArgs);
        return process.Finish(AppFolder());
    }

    QString DatabaseFile(const QString& AStoreName) const
    {
        // The cache for each store is Data/<store name>.db in the app folder.
        return AppFile(QStringLiteral("Data/") + AStoreName + QStringLiteral(".db"));
    }

    // The schema version in the store's cache database; -1 without a file.
    int DatabaseVersion(const QString& AStoreName) const
    {
        // -1 comes from this check alone, before any connection is made.
        if (!QFileInfo::exists(DatabaseFile(AStoreName)))
            return -1;
        TSQLiteConnection database;
        database.Open(DatabaseFile(AStoreName));
        const TSQLiteResult result = database.Query(
            QStringLiteral("SELECT value FROM configuration WHERE name = 'version'"));
        // A missing version row gives 0, so the results stay apart: -1 means no file, 0 means no
        // version recorded, and anything else is the stored value (4 in the tests after a
        // successful open).
        return result.Rows.isEmpty() ? 0 : result.Rows.first().first().toInt();
    }

    // The requests of the store's API (control requests are not logged).
    QList<QJsonObject> ApiRequests() const { return store().requestLog(); }

    // Emptied and recreated before each table case; the child sees it as HOME.
    TestTempDir FHome;
};

} // namespace

// Runs the host once for each start-up situation with no arguments, checks the sequence every
// start shares, then checks the case's own effects.
TEST_F(CoreStartTest, StartUpDecidesTheRunModeFromSettingsAndStore)
{
    // Prepare writes the inputs into the emptied home, RunMode is the single RUNMODE line
    // expected, and Check looks at requests, files and notices after the run.
    const struct TCase
    {
        const char* Name;
        std::function<void(CoreStartTest&)> Prepare;
        QString RunMode;
        std::function<void(const CoreStartTest&, const THostRun&)> Check;
    } cases[] = {
        {"no settings", [](CoreStartTest& AT) { AT.WriteConfig(); }, "FirstRun",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             // Without a settings file the store is never contacted and no cache database is made.
             EXPECT_TRUE(AT.ApiRequests().isEmpty());
             EXPECT_TRUE(QDir(AT.AppFile("Data")).entryList({"*.db"}).isEmpty());
             // The image cache was pointed nowhere.
             EXPECT_FALSE(QFileInfo::exists(AT.AppFile("Cache")));
             EXPECT_TRUE(ARun.Lines("NOTICE ").isEmpty());
         }},
        {"connections, none active",
         [](CoreStartTest& AT) {
             AT.WriteConfig();
             AT.WriteSettings({{"First", AT.store().storeName(), AT.store().token()},
                               {"Second", OtherStore, AT.store().token()}},
                              QString());
         },
         "Settings",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             // With connections but none active, the first one is activated and its cache opened
             // without a single request to the store, and the second store gets no database.
             EXPECT_EQ(ARun.Lines("ACTIVATE "), QStringList({"First"}));
             EXPECT_TRUE(AT.ApiRequests().isEmpty());
             EXPECT_EQ(AT.DatabaseVersion(AT.store().storeName()), 4);
             EXPECT_EQ(AT.DatabaseVersion(OtherStore), -1);
         }},
        {"active, token refused", [](CoreStartTest& AT) { AT.WriteActiveStore(WrongToken); },
         "Settings",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             // The only request is the connection test, refused with 401 while carrying the wrong
             // token. No cache database was opened, yet the store's image folder was made.
             const QList<QJsonObject> requests = AT.ApiRequests();
             ASSERT_EQ(requests.size(), 1);
             EXPECT_EQ(requests[0]["status"].toInt(), 401);
             EXPECT_EQ(requests[0]["headers"]["x-shopify-access-token"].toString(), WrongToken);
             EXPECT_EQ(AT.DatabaseVersion(AT.store().storeName()), -1);
             EXPECT_TRUE(
                 QFileInfo(AT.AppFile("Cache/" + AT.store().storeName() + "/Images")).isDir());
             // The user is told why, and so is the log; the token is in neither.
             const QString why = "StatusCode: 401; StatusText: Unauthorized; [API] Invalid API "
                                 "key or access token (unrecognized login or wrong password)";
             // The notice reads "Error|" plus the text, and the warning gives the same reason
             // after the TCore.ApplyConfig prefix.
             EXPECT_EQ(ARun.Lines("NOTICE "),
                       QStringList({"Error|The store refused the connection test: " + why}));
             EXPECT_EQ(
                 ARun.LogLevel("[WARNG]"),
                 QStringList({"TCore.ApplyConfig: the store refused the connection test: " + why}));
             EXPECT_FALSE(ARun.Log.join(u'\n').contains(WrongToken));
         }},
        {"active, refused otherwise",
         [](CoreStartTest& AT) {
             AT.WriteActiveStore();
             // A 500 answer to the connection test: the notice carries status code and status text
             // with no API message, and exactly one warning is logged.
             AT.store().queueFault(FakeFault::status(500));
         },
         "Settings",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             EXPECT_EQ(AT.DatabaseVersion(AT.store().storeName()), -1);
             EXPECT_EQ(ARun.Lines("NOTICE "),
                       QStringList({"Error|The store refused the connection test: StatusCode: "
                                    "500; StatusText: Internal Server Error"}));
             EXPECT_EQ(ARun.LogLevel("[WARNG]").size(), 1);
         }},
        {"active, answer without a shop",
         [](CoreStartTest& AT) {
             AT.WriteActiveStore();
             // An answer whose data lacks the shop node counts as a refusal too.
             AT.store().queueFault(FakeFault::missingNode("shop"));
         },
         "Settings",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             EXPECT_EQ(AT.DatabaseVersion(AT.store().storeName()), -1);
             EXPECT_EQ(ARun.Lines("NOTICE "),
                       QStringList({"Error|The store refused the connection test: Missing "
                                    "response data!"}));
             EXPECT_EQ(ARun.LogLevel("[WARNG]").size(), 1);
         }},
        {"active, store port closed",
         [](CoreStartTest& AT) {
             AT.WriteActiveStore();
             // This second WriteConfig overwrites the first and points the domain at a port
             // nothing listens on, so the failure comes at connecting rather than as an HTTP
             // status; only the notice's prefix is fixed.
             AT.WriteConfig(QStringLiteral("localhost:%1").arg(ClosedPort()));
         },
         "Settings",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             EXPECT_EQ(AT.DatabaseVersion(AT.store().storeName()), -1);
             // A store that cannot be reached is said so.
             const QStringList notices = ARun.Lines("NOTICE ");
             ASSERT_EQ(notices.size(), 1);
             EXPECT_TRUE(notices[0].startsWith("Error|The store cannot be reached: "))
                 << notices[0].toStdString();
         }},
        {"active, store answers", [](CoreStartTest& AT) { AT.WriteActiveStore(); }, "Data",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             // A store that answers gets exactly one request, whose only root field is shop; then
             // the cache is opened at version 4 and announced on a RECONNECT line.
             const QList<QJsonObject> requests = AT.ApiRequests();
             ASSERT_EQ(requests.size(), 1);
             EXPECT_EQ(requests[0]["rootFields"].toArray(), QJsonArray({"shop"}));
             EXPECT_EQ(AT.DatabaseVersion(AT.store().storeName()), 4);
             EXPECT_EQ(ARun.Lines("RECONNECT "), QStringList({AT.store().storeName()}));
         }},
        {"active, database unreadable",
         [](CoreStartTest& AT) {
             AT.WriteActiveStore();
             // 4096 bytes of 'x' are not an SQLite database. The connection test still goes out,
             // but the run falls back to Settings with a single cache-database notice.
             AT.FHome.write(TestAppFolderInHome + "/Data/" + AT.store().storeName() + ".db",
                            QByteArray(4096, 'x'));
         },
         "Settings",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             EXPECT_EQ(AT.ApiRequests().size(), 1);
             const QStringList notices = ARun.Lines("NOTICE ");
             ASSERT_EQ(notices.size(), 1);
             EXPECT_TRUE(notices[0].startsWith("Error|The cache database"))
                 << notices[0].toStdString();
             // The file is left as it was for the user to deal with.
             EXPECT_EQ(
                 AT.FHome.read(TestAppFolderInHome + "/Data/" + AT.store().storeName() + ".db"),
                 QByteArray(4096, 'x'));
         }},
        {"settings file unreadable",
         [](CoreStartTest& AT) {
             AT.WriteConfig();
             // A directory named settings.dat makes the settings file unreadable. Start-up treats
             // this like having no settings (FirstRun) and names the file in its notice.
             QDir().mkpath(AT.AppFile("settings.dat"));
         },
         "FirstRun",
         [](const CoreStartTest& AT, const THostRun& ARun) {
             EXPECT_TRUE(AT.ApiRequests().isEmpty());
             const QStringList notices = ARun.Lines("NOTICE ");
             ASSERT_EQ(notices.size(), 1);
             EXPECT_TRUE(notices[0].startsWith("Error|")) << notices[0].toStdString();
             EXPECT_TRUE(notices[0].contains("settings.dat")) << notices[0].toStdString();
             // Nothing was set aside or written in its place.
             EXPECT_TRUE(QFileInfo(AT.AppFile("settings.dat")).isDir());
             EXPECT_TRUE(QDir(AT.AppFolder()).entryList({"settings.dat.*"}).isEmpty());
         }},
    };
    // The cases share the fixture's store and home, so each one begins with the store reset and
    // the home emptied and recreated.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        QDir(FHome.path()).removeRecursively();
        QDir().mkpath(FHome.path());
        c.Prepare(*this);
        // Takes whatever read returns for the settings path before the run, even for a missing
        // file or a directory, so the check below can show that start-up leaves it untouched.
        const QByteArray settingsBefore = FHome.read(TestAppFolderInHome + "/settings.dat");

        const THostRun run = Run();
        // Added after the run so that every later failure in this case prints the whole output and
        // log.
        SCOPED_TRACE(run.Trace().toStdString());
        // Without a finished run the remaining checks would compare partial output, so the case
        // stops here.
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Lines("RUNMODE "), QStringList({c.RunMode}));
        // There is exactly one SERVICES ok line, whatever the run mode.
        EXPECT_EQ(run.Lines("SERVICES "), QStringList({"ok"}));
        // Before the forms exist the core has its task manager but no
        // connections yet; the styles module, made first, is there for the
        // main window's icons.
        EXPECT_EQ(run.Lines("CORE "), QStringList({"api=0 data=0 tasks=1 styles=1"}));
        // The splash shows from the start and is gone once the run mode is known.
        ASSERT_GE(run.Out.size(), 2);
        // The first lines come in a fixed order: show, then the initializing text, then the styles
        // text, all before the CORE line.
        EXPECT_EQ(run.Out.first(), "SPLASH show");
        EXPECT_EQ(run.Out.value(1), "SPLASH text Initializing...");
        // The styles module is made first among the forms.
        EXPECT_EQ(run.Out.value(2), "SPLASH text Creating styles...");
        EXPECT_LT(run.Out.indexOf("SPLASH text Creating styles..."),
                  run.Out.indexOf("CORE api=0 data=0 tasks=1 styles=1"));
        EXPECT_EQ(run.Lines("SPLASH hide").size(), 1);
        // The splash is hidden exactly once, and only after the run mode has been printed.
        EXPECT_GT(run.Out.indexOf("SPLASH hide"), run.Out.indexOf("RUNMODE " + c.RunMode));
        // Starting never writes the settings file.
        EXPECT_EQ(FHome.read(TestAppFolderInHome + "/settings.dat"), settingsBefore);
        // The case's own checks run last, after the ones every case shares.
        c.Check(*this, run);
    }
}

TEST_F(CoreStartTest, LogOpensAndClosesWithItsBannersAndShutsDownInOrder)
{
    // A usual run with an answering store; the test compares the first lines of the log and its
    // whole tail.
    WriteActiveStore();
    const THostRun run = Run();
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);

    // The banner is 49 asterisks, and host is the test host's file name as the log prints it.
    const QString banner(49, u'*');
    const QString host = QFileInfo(QStringLiteral(CRATELINE_TEST_HOST)).fileName();
    // Expected starts of the first log lines. An empty entry must be an empty line; the others
    // need only begin with their text, since OS, user and version vary from machine to machine.
    const QStringList start {
        "",
        "[INFO ] - " + banner,
        "[INFO ] - STARTING [" + QFileInfo(QStringLiteral(CRATELINE_TEST_HOST)).absoluteFilePath()
            + "] ",
        "[INFO ] - OS: ",
        "[INFO ] - CPU frequency: ",
        "[INFO ] - System memory: ",
        "[INFO ] - User: ",
        "[INFO ] - App ver.: [",
        "[INFO ] - " + host + " initializing...",
        "",
    };
    ASSERT_GE(run.Log.size(), start.size());
    for (int i = 0; i < start.size(); ++i)
        EXPECT_TRUE(start[i].isEmpty() ? run.Log[i].isEmpty() : run.Log[i].startsWith(start[i]))
            << i << ": " << run.Log[i].toStdString();
    // CPU frequency and memory must be whole numbers with their units, and the version line must
    // close its bracket.
    EXPECT_TRUE(
        QRegularExpression(R"(^\[INFO \] - CPU frequency: \d+ Mhz$)").match(run.Log[4]).hasMatch());
    EXPECT_TRUE(QRegularExpression(R"(^\[INFO \] - System memory: \d+ Mb, Available: \d+ Mb$)")
                    .match(run.Log[5])
                    .hasMatch());
    EXPECT_TRUE(run.Log[7].endsWith("]"));

    // The exact shutdown sequence from TCore.Finallize to the closing banner. The logging service
    // is unregistered last among the services, and the log ends with the finalizing line, the
    // banner and an empty line.
    const QStringList shutdown {
        "[INFO ] - TCore.Finallize",
        "[INFO ] - TCore.UnRegisterOnRunAppServices",
        "[INFO ] - \"TDataApp\" DataModuleDestroy",
        "[INFO ] - \"TDataApp\" DataModuleDestroy complete",
        "[INFO ] - TCore.UnRegisterAppServices",
        "[INFO ] - TCore.UnRegister ITaskManager",
        "[INFO ] - TCore.UnRegister IGridThumbsManager",
        "[INFO ] - TCore.UnRegister IQzNotificationCenter",
        "[INFO ] - TCore.UnRegister IFormSysCtrl",
        "[INFO ] - TCore.UnRegister ILoggingService",
        "[INFO ] - " + host + " finalizing...",
        "[INFO ] - " + banner,
        "",
    };
    // The tail from the first TCore.Finallize line must equal the list exactly, so nothing may be
    // logged after the closing banner.
    const int finallize = run.Log.indexOf(shutdown.first());
    ASSERT_GE(finallize, 0);
    EXPECT_EQ(run.Log.mid(finallize), shutdown);
    EXPECT_TRUE(run.LogLevel("[ERROR]").isEmpty());
    EXPECT_TRUE(run.LogLevel("[EXCEP]").isEmpty());
}

TEST_F(CoreStartTest, MutationErrorOnAWorkerIsLoggedOnceAndShownOnceAndANoticeClickIsAnnounced)
{
    WriteActiveStore();
    // The fake store answers productUpdate with one user error on title. The test expects that
    // error once as a notice and once as an [ERROR] line.
    store().scriptUserErrors(
        QStringLiteral("productUpdate"),
        QJsonArray {QJsonObject {{"field", QJsonArray {"title"}}, {"message", "Title is taken"}}});
    const THostRun run = Run({QStringLiteral("--script=mutation-error")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Lines("NOTICE "),
              QStringList({"Error|The change to gid://shopify/Product/1001 was not saved: Title "
                           "is taken"}));
    EXPECT_EQ(run.LogLevel("[ERROR]"), QStringList({"Mutation error: Title is taken"}));
    // A click on the notice is logged and announced.
    EXPECT_EQ(run.Lines("CLICKED "), QStringList({""}));
    EXPECT_TRUE(run.LogLevel("[INFO ]").contains("Notification click: "));
}

// The store refuses the token of an edit in the middle of a session: the
// user hears of the refusal once, and that the edit it kept from the store
// was not saved.
TEST_F(CoreStartTest, ATokenRefusedToAnEditIsToldOnceAndTheEditAsNotSaved)
{
    WriteActiveStore();
    const QString why = "StatusCode: 401; StatusText: Unauthorized; [API] Invalid API key or "
                        "access token (unrecognized login or wrong password)";
    // The empty fault lets the first request, the connection test, through; the second, the edit,
    // is answered with 401 and a JSON body holding the API message.
    store().queueFault(QJsonObject());
    store().queueFault(FakeFault::status(
        401, "{\"errors\":\"" + why.section("; ", 2).toUtf8() + "\"}", "application/json"));
    const THostRun run = Run({QStringLiteral("--script=mutation-error")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);
    // Two notices in this order: first the refusal of the token itself, then the edit that was not
    // saved; the log has only one error line.
    EXPECT_EQ(
        run.Lines("NOTICE "),
        QStringList({"Error|The store refused the access token (" + why
                         + "); nothing is sent with it until the connection is changed or "
                           "tested in the settings",
                     "Error|The change to gid://shopify/Product/1001 was not saved: " + why}));
    EXPECT_EQ(run.LogLevel("[ERROR]"), QStringList({"Mutation error: " + why}));
}

TEST_F(CoreStartTest, MutationQueuedAtCloseIsSentBeforeTheConnectionGoes)
{
    WriteActiveStore();
    // The first update is slow to answer, so that the second is still queued
    // when the window has closed and shutdown begins.
    store().queueFault(QJsonObject());
    store().queueFault(FakeFault::delay(1000));
    const THostRun run = Run({QStringLiteral("--script=mutation-at-close")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);
    const QList<QJsonObject> requests = ApiRequests();
    // Three requests: the connection test and the two updates, each answered 200. The second
    // update's title shows that the queued one was sent before shutdown.
    ASSERT_EQ(requests.size(), 3);
    for (const int i : {1, 2}) {
        EXPECT_EQ(requests[i]["rootFields"].toArray(), QJsonArray({"productUpdate"}));
        EXPECT_EQ(requests[i]["status"].toInt(), 200);
    }
    EXPECT_EQ(requests[2]["variables"]["input"]["title"].toString(), "Second");
    EXPECT_TRUE(run.LogLevel("[ERROR]").isEmpty());
    EXPECT_TRUE(run.LogLevel("[EXCEP]").isEmpty());
}

TEST_F(CoreStartTest, StoreSwitchStopsTheCacheTasksBeforeTheDatabaseIsReopened)
{
    WriteConfig();
    WriteSettings({{QStringLiteral("Shop"), store().storeName(), store().token()},
                   {QStringLiteral("Other"), OtherStore, store().token()}},
                  QStringLiteral("Shop"));
    // switch-store activates the second connection while cache tasks are running.
    const THostRun run = Run({QStringLiteral("--script=switch-store")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);
    const qsizetype freed = run.Out.indexOf("TASK freed");
    const qsizetype reopened = run.Out.indexOf("RECONNECT " + OtherStore);
    // A page task must have run at all, or the ordering checks below would prove nothing.
    ASSERT_GE(run.Out.indexOf("TASK page"), 0);
    ASSERT_GE(freed, 0);
    ASSERT_GE(reopened, 0);
    // The required order is ACTIVATE Other, then TASK freed, then the other store's RECONNECT.
    EXPECT_LT(run.Out.indexOf("ACTIVATE Other"), freed);
    EXPECT_LT(freed, reopened);
    // After the switch the other store's cache is at version 4 and its image folder exists.
    EXPECT_EQ(DatabaseVersion(OtherStore), 4);
    EXPECT_TRUE(QFileInfo(AppFile("Cache/" + OtherStore + "/Images")).isDir());
}

TEST_F(CoreStartTest, WorkUnderWayAtAStoreSwitchStaysWithItsStore)
{
    // The other store is unknown to the fake store, which answers its host 404.
    const QString otherToken = QStringLiteral("shpat_other_store_token");
    WriteConfig();
    WriteSettings({{QStringLiteral("Shop"), store().storeName(), store().token()},
                   {QStringLiteral("Other"), OtherStore, otherToken}},
                  QStringLiteral("Shop"));
    // A picture for the first store's download to fetch around the time of the switch.
    store().setFile(QStringLiteral("switch/thumb.png"), 200, 3000);
    // The lookups' answer waits until the switch is made.
    store().queueFault(QJsonObject());
    // The second request, the lookups, is held at the fake store under the name lookups until
    // released.
    store().queueFault(FakeFault::hold(QStringLiteral("lookups")));
    // Paced by hand: wait for LOADING and the held lookups, ask for the switch on standard input,
    // wait for SWITCHED, and only then let the lookups answer, so that their answer arrives after
    // the switch.
    THostProcess process(FHome.path(), {QStringLiteral("--script=switch-with-work")});
    ASSERT_TRUE(process.WaitForLine(QStringLiteral("LOADING")));
    ASSERT_TRUE(store().waitForHold(QStringLiteral("lookups"), RunTimeoutMs));
    process.Write("switch\n");
    ASSERT_TRUE(process.WaitForLine(QStringLiteral("SWITCHED")));
    store().release(QStringLiteral("lookups"));
    const THostRun run = process.Finish(AppFolder());
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_TRUE(run.Finished);
    ASSERT_EQ(run.ExitCode, 0);

    // No request carries one store's token to the other store's host, and
    // both edits reached the store they were made for.
    const QString shopHost
        = (store().storeName() + ".localhost:" + QString::number(store().port()));
    // Each store is a subdomain of localhost on the fake store's port; host headers are
    // lower-cased before they are compared.
    const QString otherHost = OtherStore + ".localhost:" + QString::number(store().port());
    QStringList edits;
    for (const QJsonObject& request : ApiRequests()) {
        const QString host = request["headers"]["host"].toString().toLower();
        const QString token = request["headers"]["x-shopify-access-token"].toString();
        // Requests without a token are not checked; every other one must pair a host with that
        // store's own token.
        if (token.isEmpty())
            continue;
        EXPECT_TRUE((host == shopHost && token == store().token())
                    || (host == otherHost && token == otherToken))
            << host.toStdString() << " " << token.toStdString();
        // The other store does not parse what it refuses: look at the body.
        if (request["body"].toString().contains("productUpdate")) {
            // Every edit goes to the first store and is accepted, First before Second, and the
            // host itself reports both edits.
            EXPECT_EQ(host, shopHost);
            EXPECT_EQ(request["status"].toInt(), 200);
            edits.append(request["variables"]["input"]["title"].toString());
        }
    }
    EXPECT_EQ(edits, QStringList({"First", "Second"}));
    EXPECT_EQ(run.Lines("EDIT "), QStringList({"First", "Second"}));
    EXPECT_TRUE(run.LogLevel("[ERROR]").isEmpty());
    // The first store's lookups, still loading at the switch, were dropped;
    // the other store's failed (404).
    EXPECT_EQ(run.Lines("LOOKUPS "), QStringList({"Empty 0"}));
    // The first store's download was stopped: its picture is in no store's folder.
    EXPECT_TRUE(run.Lines("DOWNLOAD written").isEmpty());
    // No thumb.png sits under the other store's images, where a download finished after the switch
    // could have landed.
    EXPECT_FALSE(QFileInfo::exists(AppFile("Cache/" + OtherStore + "/Images/thumb.png")));
}

// A title is applied while the store holds its mutation, and the program is
// killed (SIGKILL) before the store has answered: the store never took the
// title. The cached row carries the mark of a change the store may not hold,
// and the next run shows the store's title, in the grid and the cache,
// without a Refresh.
TEST_F(CoreStartTest, AnEditKilledOnItsWayIsNotShownAsSavedByTheNextRun)
{
    WriteActiveStore();
    const QString id = QStringLiteral("gid://shopify/Product/1001");
    // The title the store holds, read straight from the fake store before any run, is what the
    // next run must show.
    const QString storeTitle
        = store()
              .postGraphQL(QStringLiteral("{ product(id: \"%1\") { title } }").arg(id))
              .json()["data"]["product"]["title"]
              .toString();
    const QStringList realScreens {QStringLiteral("--real-main-view"),
                                   QStringLiteral("--real-screens")};
    {
        // A first run with the real main view and screens; it prints READY when the edit can be
        // made.
        THostProcess killed(FHome.path(), realScreens + QStringList {"--script=edit-title"});
        ASSERT_TRUE(killed.WaitForLine(QStringLiteral("READY")));
        // Held, and never run: the program is gone before the store answers.
        QJsonObject neverRun = FakeFault::hold(QStringLiteral("edit"));
        // With drop set, the held request is not applied when released, so the store keeps its
        // title.
        neverRun.insert("drop", true);
        // The lists the program fills meanwhile are not held.
        store().queueFault(FakeFault::on(QStringLiteral("productUpdate"), neverRun));
        killed.Write("edit\n");
        // SAVED comes once the program has kept the edit locally, before the store answers; the
        // store then confirms that it holds the request.
        ASSERT_TRUE(killed.WaitForLine(QStringLiteral("SAVED")));
        ASSERT_TRUE(store().waitForHold(QStringLiteral("edit"), RunTimeoutMs));
    } // The process goes with SIGKILL.
    // Releases the held request after the kill; with drop set it leaves the store's title as it
    // was.
    store().release();

    TSQLiteConnection cache;
    cache.Open(DatabaseFile(store().storeName()));
    // Reads one column of the cached product row; a missing row gives a null QVariant through
    // value(0).
    const auto cached = [&cache, &id](const char* AColumn) {
        return cache
            .Query(QStringLiteral("SELECT %1 FROM products WHERE id = '%2'")
                       .arg(QLatin1StringView(AColumn), id))
            .Rows.value(0)
            .value(0);
    };
    // The killed run left the edited title in the cache with updatedAt null.
    EXPECT_EQ(cached("title").toString(), "Killed on its way");
    EXPECT_TRUE(cached("updatedAt").isNull()) << "the row is marked stale";

    // A second run that shows the title: it must present the store's title and rewrite the cache
    // row with a non-null updatedAt.
    const THostRun run = Run(realScreens + QStringList {"--script=show-title"});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Lines("TITLE "), QStringList {storeTitle});
    EXPECT_EQ(cached("title").toString(), storeTitle);
    EXPECT_FALSE(cached("updatedAt").isNull());
}

TEST_F(CoreStartTest, TerminationSignalClosesTheMainWindowAndShutsDownInOrder)
{
    WriteActiveStore();
    THostProcess process(FHome.path(), {QStringLiteral("--script=stay")});
    // SERVICES ok marks start-up as done, and the stay script keeps the program running until the
    // signal.
    ASSERT_TRUE(process.WaitForLine(QStringLiteral("SERVICES ok")));
    process.Terminate();
    const THostRun run = process.Finish(AppFolder());
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LogLevel("[INFO ]").contains(
        "TCore: termination requested (SIGTERM); closing the main window"));
    // The log must end with the finalizing line, the banner and an empty line, the same tail as a
    // normal close.
    EXPECT_EQ(run.Log.mid(run.Log.size() - 3),
              QStringList({"[INFO ] - " + QFileInfo(QStringLiteral(CRATELINE_TEST_HOST)).fileName()
                               + " finalizing...",
                           "[INFO ] - " + QString(49, u'*'), ""}));
}

TEST_F(CoreStartTest, AToastOnScreenDoesNotKeepTheApplicationFromEnding)
{
    // The store cannot be reached: start-up shows an error toast of the real
    // toast display, which refuses every close but its own.
    WriteActiveStore();
    // Overrides the domain so that the connection test fails and an error toast comes up.
    WriteConfig(QStringLiteral("localhost:%1").arg(ClosedPort()));
    const struct
    {
        const char* Name;
        QStringList Args;
        bool Terminate;
    } cases[] = {
        {"SIGTERM", {"--real-toasts", "--script=stay"}, true},
        {"the main window closed", {"--real-toasts", "--script=close-with-toast"}, false},
        {"no main window", {"--real-toasts", "--no-main-view"}, false},
    };
    const QString host = QFileInfo(QStringLiteral(CRATELINE_TEST_HOST)).fileName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THostProcess process(FHome.path(), c.Args);
        // With no main view there is no TOAST up line to wait for, and the run ends by itself.
        if (!c.Args.contains("--no-main-view")) {
            ASSERT_TRUE(process.WaitForLine(QStringLiteral("TOAST up")));
        }
        // Only the SIGTERM case sends a signal; the others end through their script or through the
        // missing main view.
        if (c.Terminate)
            process.Terminate();
        const THostRun run = process.Finish(AppFolder());
        SCOPED_TRACE(run.Trace().toStdString());
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0);
        // Every way of ending must reach the same last three log lines while the toast is up.
        ASSERT_GE(run.Log.size(), 3);
        EXPECT_EQ(run.Log.mid(run.Log.size() - 3),
                  QStringList({"[INFO ] - " + host + " finalizing...",
                               "[INFO ] - " + QString(49, u'*'), ""}));
    }
}

TEST_F(CoreStartTest, ExceptionsThatReachTheEventLoopAreLoggedAndTheApplicationGoesOn)
{
    // Only the configuration is written, with no settings; the raise script throws from an event
    // handler and from a queued call.
    WriteConfig();
    const THostRun run = Run({QStringLiteral("--script=raise")});
    SCOPED_TRACE(run.Trace().toStdString());
    EXPECT_EQ(run.ExitCode, 0);
    // Both exceptions are logged as [EXCEP] in this order, the queued one with an empty name after
    // the handler, and neither becomes a notice; the exit code is still 0.
    EXPECT_EQ(run.LogLevel("[EXCEP]"),
              QStringList({"Exception EAbort message: stand-in failure in an event handler (in "
                           "TCore.OnAppException TStandInMainView)",
                           "Exception EAbort message: stand-in failure in a queued call (in "
                           "TCore.OnAppException )"}));
    EXPECT_TRUE(run.Lines("NOTICE ").isEmpty());
}

TEST_F(CoreStartTest, WorkerStillCallingTheMainThreadAtShutdownIsReleased)
{
    WriteConfig();
    const THostRun run = Run({QStringLiteral("--script=late-sync")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    // The worker's blocked call to the main thread must be released exactly once, and the line
    // after the prefix must name one of the two exception classes.
    const QStringList released = run.Lines("SYNC released ");
    ASSERT_EQ(released.size(), 1);
    EXPECT_TRUE(released[0] == "EAbort" || released[0] == "EInvalidOperation")
        << released[0].toStdString();
}

TEST_F(CoreStartTest, WithoutAMainViewTheApplicationEndsAfterStartUp)
{
    // With --no-main-view start-up still runs in full: one request, an opened cache and a single
    // splash hide, besides the warning and the message on standard error.
    WriteActiveStore();
    const THostRun run = Run({QStringLiteral("--no-main-view")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.LogLevel("[WARNG]"),
              QStringList({"TCore: no main view is registered; the application ends after "
                           "start-up"}));
    EXPECT_TRUE(run.Errors.contains("has no main window in this build"));
    // Start-up ran all the same: the store was tested and its cache opened.
    EXPECT_EQ(ApiRequests().size(), 1);
    EXPECT_EQ(DatabaseVersion(store().storeName()), 4);
    EXPECT_EQ(run.Lines("SPLASH hide").size(), 1);
}

TEST_F(CoreStartTest, TheProgramOpensItsMainWindowAndEndsOnTerminationWithBothBanners)
{
    // The program paints its window.
    SKIP_PAINTING_UNDER_THREAD_SANITIZER();
    WriteConfig();
    // The real application rather than the test host, with only a configuration. The test judges
    // readiness from the log file, polled while the program runs, until TMainView reports FormShow
    // complete.
    THostProcess process(FHome.path(), {}, QStringLiteral(CRATELINE_APP));
    const QString shown = QStringLiteral("[INFO ] - \"TMainView\" FormShow complete");
    // This is an EXPECT, so a window that never shows still lets the test terminate the program
    // and check its shutdown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return THostProcess::ReadLog(AppFolder()).contains(shown); },
                                RunTimeoutMs));
    process.Terminate();
    const THostRun run = process.Finish(AppFolder());
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    const QString program = QFileInfo(QStringLiteral(CRATELINE_APP)).fileName();
    const QString banner = QStringLiteral("[INFO ] - ") + QString(49, u'*');
    ASSERT_GE(run.Log.size(), 3);
    // Log[0] is the empty line that opens each run's entry, so the opening banner is Log[1].
    EXPECT_EQ(run.Log[1], banner);
    EXPECT_TRUE(run.Log.contains(QStringLiteral("[INFO ] - ") + program + " initializing..."));
    EXPECT_TRUE(run.Log.contains("[INFO ] - \"TMainView\" FormClose complete"));
    EXPECT_EQ(run.Log.mid(run.Log.size() - 3),
              QStringList({"[INFO ] - " + program + " finalizing...", banner, ""}));
    EXPECT_TRUE(run.LogLevel("[EXCEP]").isEmpty());
}

TEST_F(CoreStartTest, CancelAfterARefusedTokenOpensTheDatabaseBeforeTheScreenShows)
{
    // The main window paints.
    SKIP_PAINTING_UNDER_THREAD_SANITIZER();
    // A refused token sends start-up to Settings, and the cancel-settings script cancels the
    // settings form.
    WriteActiveStore(WrongToken);
    const THostRun run
        = Run({QStringLiteral("--real-main-view"), QStringLiteral("--script=cancel-settings")});
    SCOPED_TRACE(run.Trace().toStdString());
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Lines("RUNMODE "), QStringList {"Settings"});
    // Keeps only the RECONNECT and SCREEN lines, in order: the cache must be reopened before the
    // products screen shows, and end at version 4.
    const QStringList steps = run.Out.filter(QRegularExpression("^(RECONNECT|SCREEN) "));
    EXPECT_EQ(steps, QStringList({"RECONNECT " + store().storeName(), "SCREEN TChildProducts"}));
    EXPECT_EQ(DatabaseVersion(store().storeName()), 4);
    EXPECT_TRUE(run.LogLevel("[EXCEP]").isEmpty());
}
