/*
 * Exercises the daily file logger TQzLoggerFile and the Log facade. File tests create a logger on
 * a TestTempDir folder, usually with a TTestClock whose Now is moved by hand, then read back the
 * day's file named by LogName and compare its bytes, including the leading Bom. Sweep tests age
 * files with SetAge before the logger is created, because sweeping happens at creation and again
 * when the life period changes. Facade tests go through the process-wide service registry: one
 * reads the shared TTestLogRecorder, and the other runs in a child process so that registration
 * starts empty.
 */
#include "Qz.Logger.FileStream.h"
#include "Qz.Logs.h"
#include "Qz.Services.h"
#include "TestLogRecorder.h"
#include "TestTempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

// An object the facade describes by class name and address.
class TFacadeSubject
{
public:
    // The virtual destructor makes the class polymorphic.
    virtual ~TFacadeSubject() = default;
};

namespace {

// The mark that starts each day's file when the logger creates that file.
const QByteArray Bom("\xEF\xBB\xBF");

// Builds the executable's base name plus "_yyyy-MM-dd.log"; completeBaseName drops only the last
// suffix.
QString LogName(const QDate& ADay)
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
        + ADay.toString(u"_yyyy-MM-dd") + QStringLiteral(".log");
}

// A clock the test moves by hand.
struct TTestClock
{
    QDateTime Now;
    // The returned lambda captures this and reads Now on each call, so the clock must outlive the
    // logger and moving Now takes effect at once.
    TQzLoggerFile::TClock Clock()
    {
        return [this] {
            return Now;
        };
    }
};

// Sets a file's last-modification time to the given age.
void SetAge(const QString& APath, qint64 ASeconds)
{
    QFile file(APath);
    // The file is opened in append mode so its content is untouched, because setFileTime needs an
    // open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append)) << qPrintable(APath);
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ASeconds),
                                 QFileDevice::FileModificationTime));
}

constexpr qint64 Hour = 60 * 60;
constexpr qint64 Day = 24 * Hour;

} // namespace

TEST(LoggerFileTest, LineFormatOfEveryLevel)
{
    TestTempDir dir;
    // The millisecond value 31 is expected as ".031", so milliseconds are padded to three digits.
    TTestClock clock {QDateTime(QDate(2022, 3, 5), QTime(14, 7, 9, 31))};
    const auto logger = TQzLoggerFile::Create(dir.path(), clock.Clock());

    const struct
    {
        TLogLevel Level;
        QString Message;
        QString Expected;
    } cases[] = {
        {1, "debug", "05.03.2022 14:07:09.031 [DEBUG] - debug"},
        {2, "information", "05.03.2022 14:07:09.031 [INFO ] - information"},
        {3, "warning", "05.03.2022 14:07:09.031 [WARNG] - warning"},
        {4, "error", "05.03.2022 14:07:09.031 [ERROR] - error"},
        {5, "exception", "05.03.2022 14:07:09.031 [EXCEP] - exception"},
        {7, "level without a tag", "05.03.2022 14:07:09.031 - level without a tag"},
        {2, "", ""},
        {4, "first line\n  at continuation",
         "05.03.2022 14:07:09.031 [ERROR] - first line\n  at continuation"},
        {2, "Grüße, 50% ✓", "05.03.2022 14:07:09.031 [INFO ] - Grüße, 50% ✓"},
    };
    // Expected content accumulates line by line, and the comparison after each Log checks that the
    // file is flushed right away.
    QByteArray expected = Bom;
    for (const auto& c : cases) {
        logger->Log(c.Message, c.Level);
        expected += c.Expected.toUtf8() + '\n';
        // Each line is on disk when Log returns.
        EXPECT_EQ(dir.read(LogName(clock.Now.date())), expected) << qPrintable(c.Message);
    }
}

TEST(LoggerFileTest, SecondOpeningOnTheSameDayKeepsOneBom)
{
    TestTempDir dir;
    TTestClock clock {QDateTime(QDate::currentDate(), QTime(9, 0))};
    const QString prefix
        = clock.Now.toString(u"dd.MM.yyyy") + QStringLiteral(" 09:00:00.000 [INFO ] - ");

    // Two loggers on the same day append to one file, and only the first writes the mark.
    TQzLoggerFile::Create(dir.path(), clock.Clock())->Log("first run", 2);
    TQzLoggerFile::Create(dir.path(), clock.Clock())->Log("second run", 2);

    const QByteArray content = dir.read(LogName(clock.Now.date()));
    EXPECT_EQ(content, Bom + (prefix + "first run\n" + prefix + "second run\n").toUtf8());
    EXPECT_EQ(content.count(Bom), 1);

    // A day's file that exists without the mark keeps its content as it is.
    clock.Now = clock.Now.addDays(-1);
    const QString handWritten = dir.write(LogName(clock.Now.date()), "written by hand\n");
    TQzLoggerFile::Create(dir.path(), clock.Clock())->Log("appended", 2);
    EXPECT_EQ(dir.read(LogName(clock.Now.date())),
              "written by hand\n"
                  + (clock.Now.toString(u"dd.MM.yyyy")
                     + QStringLiteral(" 09:00:00.000 [INFO ] - appended\n"))
                        .toUtf8());
}

TEST(LoggerFileTest, FirstLineAfterMidnightGoesToTheNewDaysFile)
{
    TestTempDir dir;
    const QDate day1 = QDate::currentDate().addDays(-1);
    const QDate day2 = QDate::currentDate();
    // The clock starts half a second before midnight, and each line goes to the file of the day it
    // is logged, not the day the logger was created.
    TTestClock clock {QDateTime(day1, QTime(23, 59, 59, 500))};
    const auto logger = TQzLoggerFile::Create(dir.path(), clock.Clock());

    logger->Log("late", 3);
    clock.Now = QDateTime(day2, QTime(0, 0, 0, 250));
    logger->Log("early", 3);
    logger->Log("later", 3);

    EXPECT_EQ(
        dir.read(LogName(day1)),
        Bom
            + (day1.toString(u"dd.MM.yyyy") + QStringLiteral(" 23:59:59.500 [WARNG] - late\n"))
                  .toUtf8());
    const QString prefix
        = day2.toString(u"dd.MM.yyyy") + QStringLiteral(" 00:00:00.250 [WARNG] - ");
    EXPECT_EQ(dir.read(LogName(day2)), Bom + (prefix + "early\n" + prefix + "later\n").toUtf8());
}

TEST(LoggerFileTest, OpeningSweepsLogsOlderThanTheLifePeriodInsideTheLogFolderOnly)
{
    TestTempDir dir;
    const QString logs = dir.filePath("Logs");
    const struct
    {
        QString Path;
        qint64 Age;
        bool Kept;
    } files[] = {
        {"Logs/old.log", 15 * Day + Hour, false},
        {"Logs/sub/deeper/old.log", 15 * Day + Hour, false},
        {"Logs/.hidden/old.log", 15 * Day + Hour, false},
        {"Logs/sub/recent.log", 14 * Day + 23 * Hour, true},
        {"Logs/old.txt", 30 * Day, true},
        {"Logs/old.log.bak", 30 * Day, true},
        {"Elsewhere/old.log", 30 * Day, true},
        {"Elsewhere/linked/old.log", 30 * Day, true},
    };
    for (const auto& f : files)
        SetAge(dir.write(f.Path, "line\n"), f.Age);
    // Links out of the log folder are neither followed nor deleted.
    ASSERT_TRUE(QFile::link(dir.filePath("Elsewhere/linked"), dir.filePath("Logs/linked")));
    ASSERT_TRUE(QFile::link(dir.filePath("Elsewhere/old.log"), dir.filePath("Logs/link.log")));

    // No clock is passed, so the sweep uses real file ages and the current day's file name.
    const auto logger = TQzLoggerFile::Create(logs);

    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(f.Path)), f.Kept) << qPrintable(f.Path);
    EXPECT_TRUE(QFileInfo(dir.filePath("Logs/link.log")).isSymLink());
    // Creation alone creates today's file, before any line is logged.
    EXPECT_TRUE(
        QFileInfo::exists(dir.filePath(QStringLiteral("Logs/") + LogName(QDate::currentDate()))));

    // A shorter life period sweeps at once: a whole day old goes, younger stays.
    SetAge(dir.write("Logs/yesterday.log", "line\n"), Day + Hour);
    SetAge(dir.write("Logs/sub/today.log", "line\n"), 23 * Hour);
    // A life period of 0 sweeps at once: the file a day and an hour old and the older "recent"
    // file go, while the file 23 hours old stays.
    logger->SetLogsLifePeriod(0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Logs/yesterday.log")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Logs/sub/recent.log")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Logs/sub/today.log")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Elsewhere/old.log")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Elsewhere/linked/old.log")));
}

TEST(LoggerFileTest, LogFolderIsCreatedAndOneThatCannotBeIsReportedOnlyAtCreation)
{
    TestTempDir dir;
    TTestClock clock {QDateTime::currentDateTime()};
    // Missing parent folders are created along the way.
    const auto logger = TQzLoggerFile::Create(dir.filePath("a/b/Logs"), clock.Clock());
    logger->Log("created", 2);
    EXPECT_TRUE(
        QFileInfo::exists(dir.filePath(QStringLiteral("a/b/Logs/") + LogName(clock.Now.date()))));

    const QString blocker = dir.write("blocker", "not a folder");
    try {
        // A log folder path inside an ordinary file cannot be created, and Create reports it with
        // an EAssertionFailed.
        TQzLoggerFile::Create(blocker + "/Logs");
        ADD_FAILURE() << "a log folder inside a file was accepted";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Assertion failure");
    }

    // Later, a folder that is gone for good drops lines instead of raising.
    ASSERT_TRUE(QDir(dir.filePath("a")).removeRecursively());
    // A file now blocks the folder, and moving the clock a day forces the logger to open a new
    // file, which fails without raising.
    dir.write("a", "not a folder either");
    clock.Now = clock.Now.addDays(1);
    EXPECT_NO_THROW(logger->Log("dropped", 2));

    // Without a folder nothing is written anywhere.
    TQzLoggerFile unplaced;
    EXPECT_NO_THROW(unplaced.Log("nowhere", 2));
    EXPECT_TRUE(unplaced.LogDir().isEmpty());
}

TEST(LoggerFileTest, ConcurrentWritersProduceWholeLines)
{
    TestTempDir dir;
    const auto logger = TQzLoggerFile::Create(dir.path());
    constexpr int Threads = 4;
    constexpr int Lines = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t)
        writers.emplace_back([&logger, t] {
            for (int n = 0; n < Lines; ++n)
                logger->Log(QStringLiteral("writer %1 line %2").arg(t).arg(n), 2);
        });
    for (std::thread& writer : writers)
        writer.join();

    QByteArray content = dir.read(LogName(QDate::currentDate()));
    ASSERT_TRUE(content.startsWith(Bom));
    // SkipEmptyParts drops the empty piece after the final newline, so the count equals the number
    // of Log calls.
    const QStringList lines
        = QString::fromUtf8(content.mid(Bom.size())).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Threads * Lines);
    const QRegularExpression whole(QStringLiteral(
        R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3} \[INFO \] - writer \d line \d+$)"));
    // Each line must match the full pattern, so any interleaving between threads inside a line
    // fails.
    for (const QString& line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << qPrintable(line);
}

namespace {

// Runs in a process of its own, so that nothing was registered before.
// Returns the number of failed checks.
int CheckFacadeLifecycleInFreshProcess()
{
    // Nothing is registered yet, so this line is dropped and is missing from the expected list.
    Log::i("before registration");
    const auto first = std::make_shared<TTestLogRecorder>();
    TQzServices::Add(ILoggingService::IID(), first);
    Log::i("registered");
    // Removing the service from the registry does not detach it from the facade, which keeps
    // writing to first.
    TQzServices::Remove(ILoggingService::IID());
    Log::w("after removal");
    const auto second = std::make_shared<TTestLogRecorder>();
    // The facade found its service once, so second never receives a line.
    TQzServices::Add(ILoggingService::IID(), second);
    Log::e("a later registration changes nothing");
    // Finalizing the registry still leaves the facade writing to first; only Log::Finalize stops
    // it.
    TQzServices::Finalize();
    Log::i("registry finalized");
    Log::Finalize();
    Log::i("facade finalized");

    const QList<TTestLogRecorder::TEntry> expected = {
        {2, "registered"},
        {3, "after removal"},
        {4, "a later registration changes nothing"},
        {2, "registry finalized"},
    };
    int failures = 0;
    const QList<TTestLogRecorder::TEntry> actual = first->Take();
    if (actual != expected) {
        ++failures;
        std::fprintf(stderr, "first service received:\n");
        for (const auto& [level, message] : actual)
            std::fprintf(stderr, "  %d %s\n", level, qPrintable(message));
    }
    if (!second->Take().isEmpty()) {
        ++failures;
        std::fprintf(stderr, "the second service received lines\n");
    }
    return failures;
}

} // namespace

TEST(LogFacadeTest, EachOperationWritesItsTextAtItsLevel)
{
    // Take empties the recorder, so lines left over from earlier tests are not counted.
    const auto recorder = TTestLogRecorder::Shared();
    recorder->Take();
    // The probe checks that this recorder is the service the facade writes to before relying on
    // it.
    Log::i("probe");
    ASSERT_EQ(recorder->Take(), (QList<TTestLogRecorder::TEntry> {{2, "probe"}}))
        << "the facade keeps a logging service registered by another test of this process";

    const EConvertError convertError("'x' is not a valid integer value");
    const TFacadeSubject subject;
    // In the expected texts, <address> stands for an object's address as
    // ObjToString writes it and <n> for a number.
    const struct
    {
        const char* Name;
        std::function<void()> Write;
        TLogLevel Level;
        QString Expected;
    } cases[] = {
        {"debug", [] { Log::d("plain 100%"); }, 1, "plain 100%"},
        {"information", [] { Log::i("plain"); }, 2, "plain"},
        {"warning", [] { Log::w("plain"); }, 3, "plain"},
        {"error", [] { Log::e("plain"); }, 4, "plain"},
        {"empty arguments leave the pattern as it is",
         [] { Log::i("100% done, %s", QVariantList()); }, 2, "100% done, %s"},
        {"arguments fill the pattern",
         [] {
             // With arguments, "%%" becomes a single "%".
             Log::w("%s has %d items, 50%% done", {"cart", 3});
         },
         3, "cart has 3 items, 50% done"},
        {"indexed and padded arguments",
         [] {
             // "%1:s" picks an argument by index, so "b" comes before "a", and ".2d" pads 7 to
             // "07".
             Log::e("%1:s after %0:s, %2:.2d", {"a", "b", 7});
         },
         4, "b after a, 07"},
        {"tag, instance and method", [&] { Log::d("Grid", &subject, "Refresh", "rows 5"); }, 1,
         "Grid (TFacadeSubject@<address>).Refresh): rows 5"},
        {"tag and instance, empty method", [&] { Log::d("Grid", &subject, "", "rows 5"); }, 1,
         "Grid (TFacadeSubject@<address>)): rows 5"},
        {"tag and instance of a class that names itself",
         [&] { Log::d("Grid", &convertError, "rows 5"); }, 1,
         "Grid (EConvertError@<address>)): rows 5"},
        {"nil instance", [] { Log::d("Grid", static_cast<TFacadeSubject*>(nullptr), "rows 5"); }, 1,
         "Grid (Nil): rows 5"},
        {"time stamp", [] { Log::TimeStamp("tick"); }, 1, "<n>:<n>:<n> tick"},
        {"own exception", [&] { Log::Exception(convertError, "TCore.OnAppException TForm"); }, 5,
         "Exception EConvertError message: 'x' is not a valid integer value (in "
         "TCore.OnAppException TForm)"},
        {"standard exception", [] { Log::Exception(std::runtime_error("disk full"), "T.Run"); }, 5,
         "Exception runtime_error message: disk full (in T.Run)"},
        {"no method name", [] { Log::Exception(std::runtime_error("disk full")); }, 5,
         "Exception runtime_error message: disk full"},
    };
    for (const auto& c : cases) {
        c.Write();
        const QList<TTestLogRecorder::TEntry> entries = recorder->Take();
        ASSERT_EQ(entries.size(), 1) << c.Name;
        EXPECT_EQ(entries[0].first, c.Level) << c.Name;
        // The expected text is escaped first, then the escaped placeholders are replaced with
        // patterns: an address is eight or more hex digits or spaces, a number one to three
        // digits.
        const QString pattern
            = QRegularExpression::escape(c.Expected)
                  .replace(QRegularExpression::escape("<address>"), "[ 0-9A-F]{8,}")
                  .replace(QRegularExpression::escape("<n>"), "\\d{1,3}");
        // The anchored pattern makes the whole logged text match, not just a part of it.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                        .match(entries[0].second)
                        .hasMatch())
            << c.Name << ": " << qPrintable(entries[0].second);
    }
}

TEST(LogFacadeTest, KeepsTheServiceFoundFirstUntilFinalized)
{
    // The threadsafe style runs the test again in a freshly started copy of the test binary, so
    // the child's registry and facade have not been touched by other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 means the child counted no failures; the empty pattern accepts any stderr
    // output.
    EXPECT_EXIT(std::exit(CheckFacadeLifecycleInFreshProcess()), ::testing::ExitedWithCode(0), "");
}
