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

} // namespace

// The program's main (app/crateline.cpp, compiled into this binary under
// this name).
int cratelineMain(int argc, char** argv);

const QStringList AppTest::CStoreScreens {
    QStringLiteral("TChildProducts"), QStringLiteral("TChildCollections"),
    QStringLiteral("TChildLocations"), QStringLiteral("TChildGraphQL")};

void AppTest::SetUp()
{
    ASSERT_TRUE(QDir(FHome.path()).exists());
    // The application folder and everything in it land in the test's home
    // (the binary's main has unset XDG_DATA_HOME).
    FSavedHome = qgetenv("HOME");
    qputenv("HOME", FHome.path().toUtf8());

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
    return TestAppFolder(FHome.path()) + u'/';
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
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    // The writer finds the cache below $HOME, which points into the test's home.
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (clock.elapsed() > CCacheWriterBoundMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the cache writer did not end within " << CCacheWriterBoundMs << " ms";
        }
        QThread::msleep(20);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cache writer failed";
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
