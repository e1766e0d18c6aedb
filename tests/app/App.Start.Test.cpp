// The program's start and end as a person meets them: which screen the first
// run mode gives, what start-up does with a store that refuses it or a cache
// that cannot be opened, and a log that tells the whole run.

#include "App.Fixture.h"
#include "App.Widgets.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSize>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// The settings view opens in the layout of that size (pictured as APicture
// when one is named); the person closes the main window. (Without a main
// window the program ends by itself.)
void SeeSettingsAndClose(TAppScript& AScript, QSize ASize, bool AErrorShown,
                         const QString& APicture = QString())
{
    AScript.WaitFor(QStringLiteral("the settings view"), [ASize] {
        const QWidget* box = AppFind(QStringLiteral("lViewData"));
        return AppShown(box) && box->size() == ASize;
    });
    if (!APicture.isEmpty())
        AScript.Do(QStringLiteral("the picture"), [APicture] { AppShotMainWindow(APicture); });
    AScript.Do(QStringLiteral("every button shows its whole caption"), [] {
        QWidget* settings = AppFindShownClass("TViewSettings");
        ASSERT_TRUE(settings);
        for (const QPushButton* button : settings->findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            EXPECT_GE(button->width(), button->sizeHint().width())
                << button->objectName().toStdString();
        }
    });
    if (AErrorShown)
        AScript.WaitFor(QStringLiteral("an error toast"),
                        [] { return AppFindShownClass("TFormNotification") != nullptr; });
    AScript.Do(QStringLiteral("close the main window"), [] { AppMainWindow()->close(); });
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
    SeeSettingsAndClose(script, QSize(600, 400), false, QStringLiteral("app-first-run"));

    EXPECT_EQ(RunApplication(script), 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();

    EXPECT_EQ(RunMode(), TAppRunMode::FirstRun);
    EXPECT_TRUE(Store().requestLog().isEmpty());
    ExpectWholeRunLogged();
}

TEST_F(AppTest, SigtermWhileTheFirstScreenOpensEndsTheRunCleanly)
{
    WriteActiveStore();
    // The signal arrives as the main window opens the products screen.
    SetOnRunMode([] { ::kill(::getpid(), SIGTERM); });
    TAppScript script;

    EXPECT_EQ(RunApplication(script), 0);

    EXPECT_EQ(RunMode(), TAppRunMode::Data);
    ExpectWholeRunLogged();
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
    SeeSettingsAndClose(script, QSize(900, 600), true);
    EXPECT_EQ(RunApplication(script), 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();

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
