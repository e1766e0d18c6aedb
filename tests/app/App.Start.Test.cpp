// The program's start and end as a person meets them: which screen the first
// run mode gives, what start-up does with a store that refuses it or a cache
// that cannot be opened, and a log that tells the whole run.

#include "App.Fixture.h"
#include "Shopify.Application.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace {

const QString CAppStartBanner = QString(49, u'*');

// The last step of a start test: the person closes the main window (once the
// program has one; without it the program ends by itself).
void CloseMainWindow(TAppScript& AScript)
{
    AScript.Do(QStringLiteral("close the main window"), [] {
        if (QWidget* window = TShopifyApplication::Instance().MainForm())
            window->close();
    });
}

// The log of one run: opened and closed by its banners, no exception in it.
void ExpectWholeRunLogged(const QStringList& ALines)
{
    ASSERT_GE(ALines.size(), 6);
    EXPECT_TRUE(ALines[1].endsWith(CAppStartBanner)) << ALines[1].toStdString();
    EXPECT_TRUE(ALines[2].contains(QStringLiteral("STARTING ["))) << ALines[2].toStdString();
    EXPECT_TRUE(ALines[ALines.size() - 3].endsWith(QStringLiteral(" finalizing...")))
        << ALines[ALines.size() - 3].toStdString();
    EXPECT_TRUE(ALines[ALines.size() - 2].endsWith(CAppStartBanner));
    for (const QString& line : ALines)
        EXPECT_FALSE(line.contains(QStringLiteral("[EXCEP]"))) << line.toStdString();
}

bool AppLogHas(const QStringList& ALines, const QString& AText)
{
    return std::any_of(ALines.cbegin(), ALines.cend(),
                       [&AText](const QString& ALine) { return ALine.contains(AText); });
}

} // namespace

TEST_F(AppTest, FirstStartAsksForAStoreAndAsksTheStoreNothing)
{
    TAppScript script;
    CloseMainWindow(script);

    EXPECT_EQ(RunApplication(script), 0);

    EXPECT_EQ(RunMode(), TAppRunMode::FirstRun);
    EXPECT_TRUE(Store().requestLog().isEmpty());
    ExpectWholeRunLogged(LogLines());
}

// A start whose active store cannot be used: the settings are shown, the
// cache stays as it was.
struct TAppStartCase
{
    const char* Name;
    std::function<void(AppTest&)> Prepare;
    QString Logged; // what the log says about it
};

void PrintTo(const TAppStartCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class AppStartTest : public AppTest, public ::testing::WithParamInterface<TAppStartCase>
{
};

TEST_P(AppStartTest, AStoreThatCannotBeUsedAtStartGivesTheSettings)
{
    QDir().mkpath(AppFile(QStringLiteral("Data")));
    GetParam().Prepare(*this);
    if (HasFatalFailure())
        return;
    const QByteArray cacheBefore = [this] {
        QFile file(CacheFile(Store().storeName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    TAppScript script;
    CloseMainWindow(script);
    EXPECT_EQ(RunApplication(script), 0);

    EXPECT_EQ(RunMode(), TAppRunMode::Settings);
    const QStringList log = LogLines();
    EXPECT_TRUE(AppLogHas(log, GetParam().Logged)) << log.join(u'\n').toStdString();
    // The cache was left as it was, not opened over.
    QFile cache(CacheFile(Store().storeName()));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), cacheBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Start, AppStartTest,
    ::testing::Values(
        TAppStartCase {"RefusedToken",
                       [](AppTest& AT) {
                           AT.WriteActiveStore(QStringLiteral("shpat_revoked_token"));
                           // The cache of an earlier run.
                           QFile(AT.CacheFile(AT.Store().storeName())).open(QIODevice::WriteOnly);
                       },
                       QStringLiteral("the store refused the connection test: StatusCode: 401")},
        TAppStartCase {"DamagedCache",
                       [](AppTest& AT) {
                           AT.WriteActiveStore();
                           QFile cache(AT.CacheFile(AT.Store().storeName()));
                           ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
                           cache.write(QByteArray(8192, 'x'));
                       },
                       QStringLiteral("TCore.ApplyConfig")}),
    [](const ::testing::TestParamInfo<TAppStartCase>& AInfo) {
        return std::string(AInfo.param.Name);
    });
