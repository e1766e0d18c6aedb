#include "App.Fixture.h"

#include "Frame.Factory.h"
#include "Qz.Messaging.h"
#include "Shopify.Application.h"
#include "Shopify.Messaging.h"
#include "TestAppFolder.h"
#include "TestWatchdog.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>
#include <QtWidgets/QWidget>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// The cache writer's own bound on its task is two minutes.
constexpr qint64 CCacheWriterBoundMs = 150000;

// Set in the environment of the child process that runs a test's next start.
constexpr char CNextStartVariable[] = "CRATELINE_APP_NEXT_START";

// Runs the program AArguments[0] with AArguments as a child process, with
// this process's environment and AExtraEnvironment ("NAME=value") on top, and
// waits for it at most ABoundMs; one that runs longer is killed. Whether it
// ended with exit code 0; AWhat names it in the failure otherwise.
bool AppRunChild(const char* AWhat, const QList<QByteArray>& AArguments,
                 const QList<QByteArray>& AExtraEnvironment, qint64 ABoundMs)
{
    std::vector<char*> argv;
    for (const QByteArray& argument : AArguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    for (const QByteArray& variable : AExtraEnvironment)
        environment.push_back(const_cast<char*>(variable.constData()));
    environment.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environment.data()) != 0) {
        ADD_FAILURE() << AWhat << " could not be started";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (clock.elapsed() > ABoundMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << AWhat << " did not end within " << ABoundMs << " ms";
            return false;
        }
        QThread::msleep(20);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    ADD_FAILURE() << AWhat << " failed";
    return false;
}

} // namespace

// The program's main (app/crateline.cpp, compiled into this binary under
// this name).
int cratelineMain(int argc, char** argv);

const QStringList AppTest::CStoreScreens {
    QStringLiteral("TChildProducts"), QStringLiteral("TChildCollections"),
    QStringLiteral("TChildLocations"), QStringLiteral("TChildGraphQL")};

bool AppTest::IsNextStart()
{
    return qEnvironmentVariableIsSet(CNextStartVariable);
}

void AppTest::SetUp()
{
    FSavedHome = qgetenv("HOME");
    if (IsNextStart()) {
        // The home, and with it the config.json that aims at the fake store,
        // are those of the run before.
        FHomePath = QString::fromLocal8Bit(FSavedHome);
        return;
    }
    FHomePath = FHome.path();
    ASSERT_TRUE(QDir(FHomePath).exists());
    // The application folder and everything in it land in the test's home
    // (the binary's main has unset XDG_DATA_HOME).
    qputenv("HOME", FHomePath.toUtf8());

    FakeStore::Options options;
    options.logFile = FHome.filePath(QStringLiteral("fakestore.jsonl"));
    FStore = std::make_unique<FakeStore>(options);
    ASSERT_TRUE(FStore->isRunning()) << FStore->startError().toStdString();
    WriteConfig();
}

void AppTest::TearDown()
{
    FStore.reset();
    qputenv("HOME", FSavedHome);
}

QString AppTest::AppFolder() const
{
    return TestAppFolder(FHomePath) + u'/';
}

void AppTest::WriteConfig(const QJsonObject& AExtra) const
{
    QJsonObject config {
        {"StoreDomain", FStore->domain()},
        {"UpdateUrl",
         QStringLiteral("http://127.0.0.1:%1/update-check?product_code=").arg(FStore->port())},
    };
    for (auto it = AExtra.begin(); it != AExtra.end(); ++it)
        config.insert(it.key(), it.value());
    QDir().mkpath(AppFolder());
    QFile file(AppFile(QStringLiteral("config.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(config).toJson());
}

void AppTest::WriteSettings(const QList<TTestConnection>& AConnections,
                            const QString& AActive) const
{
    WriteTestSettings(AppFile(QStringLiteral("settings.dat")), AConnections, AActive);
}

void AppTest::WriteActiveStore(const QString& AToken) const
{
    WriteSettings({{QStringLiteral("Shop"), FStore->storeName(),
                    AToken.isEmpty() ? FStore->token() : AToken}},
                  QStringLiteral("Shop"));
}

void AppTest::FillCacheAsAnEarlierRun() const
{
    const QList<QByteArray> arguments {
        CRATELINE_TEST_CACHE_WRITER,  "--domain", FStore->domain().toUtf8(), "--store",
        FStore->storeName().toUtf8(), "--token",  FStore->token().toUtf8(),
    };
    // The writer finds the cache below $HOME, which points into the test's home.
    ASSERT_TRUE(AppRunChild("the cache writer", arguments, {}, CCacheWriterBoundMs));
}

bool AppTest::RunNextStart() const
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QList<QByteArray> arguments {
        "/proc/self/exe",
        QByteArray("--gtest_filter=") + test->test_suite_name() + '.' + test->name(),
    };
    // $HOME points into this test's home.
    return AppRunChild("the next start", arguments, {QByteArray(CNextStartVariable) + "=1"},
                       std::chrono::milliseconds(CRunBound).count());
}

QString AppTest::CacheFile(const QString& AStoreName) const
{
    return AppFile(QStringLiteral("Data/") + AStoreName + QStringLiteral(".db"));
}

int AppTest::RunApplication(TAppScript& AScript)
{
    // The log facade keeps the first run's logger, and with it that run's
    // log file, for the life of the process; ctest runs each test alone.
    static bool GAppTestHasRun = false;
    if (std::exchange(GAppTestHasRun, true)) {
        ADD_FAILURE() << "The application runs once per process: run one test at a time "
                         "(ctest does), e.g. --gtest_filter=AppTest.FirstStart*";
        return -1;
    }

    TMessageManager& messages = TMessageManager::DefaultManager();
    const TMessageManager::TSubscriptionID runAppID = messages.SubscribeToMessage<TMessageRunApp>(
        [this, &AScript](const TMessageRunApp& AMessage) {
            FRunMode = AMessage.Value();
            if (FOnRunMode)
                FOnRunMode();
            // The program's main registers every layer; one that has lost a
            // registration must not pass for whole. A script would only wait
            // out its bounds for windows that never come.
            QWidget* window = TShopifyApplication::Instance().MainForm();
            QStringList missing;
            if (!window)
                missing.append(QStringLiteral("the main window"));
            for (const QString& screen : CStoreScreens) {
                if (TViewFactory::FindClass(screen).IsEmpty())
                    missing.append(screen);
            }
            if (missing.isEmpty()) {
                AScript.Start();
                return;
            }
            ADD_FAILURE() << "The program does not register "
                          << missing.join(QStringLiteral(", ")).toStdString();
            if (window)
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        });

    char program[] = "crateline";
    char* argv[] = {program, nullptr};
    int exitCode = -1;
    {
        const TTestWatchdog watchdog("the application's run", CRunBound);
        exitCode = cratelineMain(1, argv);
    }
    messages.Unsubscribe<TMessageRunApp>(runAppID);
    return exitCode;
}

QStringList AppTest::LogLines() const
{
    QDir logs(AppFile(QStringLiteral("Logs")));
    QStringList lines;
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(u'\n');
    }
    // The last line ends with a line break.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void AppTest::ExpectWholeRunLogged() const
{
    const QString banner(49, u'*');
    const QStringList lines = LogLines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[1].endsWith(banner)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("STARTING ["))) << lines[2].toStdString();
    EXPECT_TRUE(lines[lines.size() - 3].endsWith(QStringLiteral(" finalizing...")))
        << lines[lines.size() - 3].toStdString();
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(banner));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("[EXCEP]"))) << line.toStdString();
}
