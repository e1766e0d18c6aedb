// The products cache filled by a program that is killed (SIGKILL) in the
// middle of a page and started again: the cache file stays whole, keeps the
// pages committed before the kill, and the next run goes on after the last of
// them, so that in the end the table holds the store's catalogue once, in the
// store's order. The writer is tests/cachewriter; it is killed where it says
// it is, never after a guessed time.

#include "FakeStore.h"
#include "Qz.Data.SQLite.h"
#include "StoreFaults.h"
#include "TestTempDir.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// One run of the cache writer, its home folder given.
class TWriterRun
{
public:
    TWriterRun(const QString& AHome, int AStopInPage)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), AHome);
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const FakeStore& store = FakeStore::shared();
        FProcess.start(QStringLiteral(CRATELINE_TEST_CACHE_WRITER),
                       {QStringLiteral("--domain"), store.domain(), QStringLiteral("--store"),
                        store.storeName(), QStringLiteral("--token"), store.token(),
                        QStringLiteral("--stop-in-page"), QString::number(AStopInPage)});
        FProcess.waitForStarted();
    }
    ~TWriterRun()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    TWriterRun(const TWriterRun&) = delete;
    TWriterRun& operator=(const TWriterRun&) = delete;

    // Reads lines until one starts with APrefix and gives the rest of it;
    // a null string when the writer ended first or nothing came for a minute.
    QString WaitForLine(const QString& APrefix)
    {
        for (;;) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                FLines.append(line);
                if (line.startsWith(APrefix))
                    return line.mid(APrefix.size()).trimmed();
            }
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(FaultWaitMs))
                return QString();
        }
    }

    void Kill()
    {
        FProcess.kill(); // SIGKILL
        FProcess.waitForFinished(FaultWaitMs);
    }
    // The exit code once the writer has ended by itself; -1 otherwise.
    int WaitForExit()
    {
        if (!FProcess.waitForFinished(FaultWaitMs) || FProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return FProcess.exitCode();
    }
    const QStringList& Lines() const { return FLines; }

private:
    QProcess FProcess;
    QStringList FLines;
};

// Where the writer is when it is killed; the fake store is prepared before
// it starts, and the test waits for the point before the kill.
struct TKillPoint
{
    const char* Name;
    int StopInPage; // the writer stops inside that page's transaction
    bool HoldSecondPage; // the store holds the answer to the second page
};

void PrintTo(const TKillPoint& APoint, std::ostream* AStream)
{
    *AStream << APoint.Name;
}

class KilledCacheWriterTest : public FakeStoreTest, public ::testing::WithParamInterface<TKillPoint>
{
protected:
    // The products table's ids in the order the rows were inserted.
    QStringList CachedIds()
    {
        TSQLiteConnection file;
        file.Open(FDatabaseFile);
        QStringList ids;
        for (const QVariantList& row : file.Query("SELECT id FROM products ORDER BY rowid").Rows)
            ids.append(row.first().toString());
        return ids;
    }
    QString IntegrityCheck()
    {
        TSQLiteConnection file;
        file.Open(FDatabaseFile);
        return file.Query("PRAGMA integrity_check").Rows.value(0).value(0).toString();
    }
    TestTempDir FHome;
    QString FDatabaseFile;
};

TEST_P(KilledCacheWriterTest, TheNextRunGoesOnAfterTheLastCommittedPage)
{
    const TKillPoint& point = GetParam();
    if (point.HoldSecondPage) {
        store().queueFault(FakeFault::delay(0));
        store().queueFault(FakeFault::hold(QStringLiteral("second page")));
    }
    {
        TWriterRun killed(FHome.path(), point.StopInPage);
        FDatabaseFile = killed.WaitForLine(QStringLiteral("FILE "));
        ASSERT_FALSE(FDatabaseFile.isEmpty()) << killed.Lines().join('\n').toStdString();
        EXPECT_EQ(killed.WaitForLine(QStringLiteral("RESUME ")), "-");
        if (point.HoldSecondPage)
            ASSERT_TRUE(store().waitForHold(QStringLiteral("second page"), FaultWaitMs));
        else
            ASSERT_EQ(killed.WaitForLine(QStringLiteral("INPAGE ")),
                      QString::number(point.StopInPage));
        killed.Kill();
    }
    store().release();

    // The file is whole and holds the first page, the second having never
    // been committed.
    EXPECT_EQ(IntegrityCheck(), "ok");
    EXPECT_EQ(CachedIds(), ProductIds(1001, 1100));

    TWriterRun resumed(FHome.path(), 0);
    EXPECT_EQ(resumed.WaitForLine(QStringLiteral("RESUME ")), CursorOf(1100));
    EXPECT_EQ(resumed.WaitForLine(QStringLiteral("DONE ")), "Complete");
    EXPECT_EQ(resumed.WaitForExit(), 0) << resumed.Lines().join('\n').toStdString();

    EXPECT_EQ(CachePagesAsked(store()),
              (QStringList {"", CursorOf(1100), CursorOf(1100), CursorOf(1200)}));
    // Every product of the store once, in the store's order, with its title.
    TSQLiteConnection file;
    file.Open(FDatabaseFile);
    ExpectTheStoresCatalogue(store(), file);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, KilledCacheWriterTest,
                         ::testing::Values(TKillPoint {"InsideTheSecondPagesTransaction", 2, false},
                                           TKillPoint {"WhileTheStoreHoldsTheSecondPage", 0, true}),
                         [](const ::testing::TestParamInfo<TKillPoint>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

} // namespace
