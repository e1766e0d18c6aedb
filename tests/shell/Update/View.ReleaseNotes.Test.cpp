/*
 * Tests the release-notes view placed in a plain window so that it fills the content area. Its
 * notes come from a real update check answered by the fake store. Addresses open through TShell's
 * opener, which SetUp swaps for a shell script that writes each address it gets to its own file in
 * a temp directory. One test shows the view twice, checking that the browser stays hidden until
 * the notes load and that Download hands the update address to the opener. The other checks which
 * clicked links reach the opener and that a local picture is not loaded.
 */
#include "FakeStore.h"
#include "Frame.Factory.h"
#include "QtPrinters.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.Messaging.h"
#include "Qz.Shell.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Threading.h"
#include "Shopify.CheckNewVersion.h"
#include "Shopify.Config.h"
#include "Shopify.Environment.h"
#include "Shopify.Messaging.h"
#include "TestApplicationSheet.h"
#include "TestShots.h"
#include "TestTempDir.h"
#include "View.ReleaseNotes.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The view over a window's content area, the update check's result from the
// fake store, and the desktop's opener replaced by a script that records
// each address it is given in a file of its own.
class ReleaseNotesTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        RegisterAppEnvironment<TShopifyEnvironment>();
        TShopifyConfig::SetUpdateUrl(
            u"http://127.0.0.1:%1/update-check?product_code="_s.arg(store().port()));
        FOpened = FTemp.filePath(u"opened"_s);
        QDir().mkpath(FOpened);
        const QString script
            = FTemp.write(u"opener.sh"_s,
                          u"#!/bin/sh\nprintf '%s' \"$1\" > '%1'/url-$$\n"_s.arg(FOpened).toUtf8());
        // The script must be executable by the owner to serve as the opener.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Kept so TearDown can put the real opener back.
        FSavedOpener = TShell::Opener();
        TShell::SetOpener(script);

        FWindow.resize(1000, 700);
        auto* layout = new QVBoxLayout(&FWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        FView = TViewFactory::Create<TViewReleaseNotes>(&FWindow);
        layout->addWidget(FView);
        FWindow.show();
        // Show and the screenshot need the window on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    }

    void TearDown() override
    {
        TShell::SetOpener(FSavedOpener);
        // The first test makes the shared instance through Instance().
        TCheckNewVersion::FinalizeInstance();
        // The screen views and menu events of the test made a tracker.
        FinalizeGoogleAnalyticTracker();
        TShopifyConfig::Reset();
    }

    // The addresses the opener was given, after a wait for AAtLeast of them
    // and room for one that should not come.
    QStringList Opened(int AAtLeast) const
    {
        const QDir dir(FOpened);
        // Waits for AAtLeast files, then 300 ms more, so an address that should not have come has
        // time to show up in the count.
        TMainThread::WaitFor([&] { return dir.entryList(QDir::Files).size() >= AAtLeast; }, 10000);
        QTest::qWait(300);
        QStringList urls;
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            urls << QString::fromUtf8(file.readAll());
        }
        return urls;
    }

    // The notes browser is found by its object name.
    QTextBrowser* Browser() const { return FView->findChild<QTextBrowser*>(u"WebBrowser"_s); }

    TestApplicationSheet FSheet;
    TestTempDir FTemp;
    QString FOpened;
    QString FSavedOpener;
    QWidget FWindow;
    TViewReleaseNotes* FView = nullptr;
};

} // namespace

TEST_F(ReleaseNotesTest, EachShowLoadsTheNotesAfterTheViewHasAppearedAndDownloadOpensTheUpdate)
{
    store().control("POST", "update",
                    QJsonObject {{"version", "99.0.0.0"},
                                 {"notes",
                                  "<h3>Crateline 99</h3><ul><li>Faster grids</li>"
                                  "<li>Bulk price edits</li></ul>"}});
    bool announced = false;
    const int subscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageIsNewVersion>(
            [&](const TMessageIsNewVersion&) { announced = true; });
    // The shared instance is run, since the view is given no check of its own and must find notes
    // there.
    TCheckNewVersion::Instance().Run();
    ASSERT_TRUE(TMainThread::WaitFor([&] { return announced; }, 15000));
    // The handler captures a local by reference, so it is dropped while that local still lives.
    TMessageManager::DefaultManager().Unsubscribe<TMessageIsNewVersion>(subscription);

    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        QElapsedTimer clock;
        clock.start();
        FView->Show();
        // Right after Show the browser is hidden; it must appear within 5 s but no sooner than 300
        // ms.
        EXPECT_TRUE(Browser()->isHidden());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Browser()->isHidden(); }, 5000));
        EXPECT_GE(clock.elapsed(), 300);
        EXPECT_TRUE(Browser()->toPlainText().contains(u"Bulk price edits"_s));
        if (show == 0)
            TestShots::Write(FWindow, u"release-notes"_s);
        FView->findChild<QPushButton*>(u"btnCancel"_s)->click();
        EXPECT_TRUE(FView->isHidden());
        // Cleared so that the second round proves the notes are loaded again on each Show.
        Browser()->clear();
    }

    FView->Show();
    FView->findChild<QPushButton*>(u"btnDownload"_s)->click();
    const QStringList opened = Opened(1);
    ASSERT_EQ(opened.size(), 1);
    const QUrl url(opened[0]);
    // The download address is the update URL without its query, plus the get_update action and the
    // running app's version.
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), TShopifyConfig::UpdateUrl().section(u'?', 0, 0));
    EXPECT_TRUE(opened[0].contains(u"action=get_update&version="_s + TVersion::OfApp().ToString()));
}

TEST_F(ReleaseNotesTest, OnlyWebLinksOpenAndNothingIsLoaded)
{
    const struct
    {
        const char* Link;
        bool Opens;
    } links[] = {
        {"https://www.velmora.com/crateline/changes", true},
        {"http://127.0.0.1:8089/notes", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"mailto:sales@velmora.com", false},
        {"ftp://www.velmora.com/crateline.tar", false},
    };
    int expected = 0;
    for (const auto& l : links) {
        SCOPED_TRACE(l.Link);
        // The signal is emitted directly, as a user's click on the link would emit it.
        emit Browser()->anchorClicked(QUrl(QString::fromUtf8(l.Link)));
        expected += l.Opens ? 1 : 0;
    }
    // Only the two http and https links in the table may reach the opener.
    EXPECT_EQ(Opened(expected).size(), expected);

    // A picture on the disk that the notes name stays unloaded.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString file = FTemp.filePath(u"local.png"_s);
    ASSERT_TRUE(picture.save(file));
    const QUrl source = QUrl::fromLocalFile(file);
    Browser()->setHtml(u"<p>Notes</p><img src=\"%1\">"_s.arg(source.toString()));
    // An empty resource means the document did not load the file it names.
    EXPECT_TRUE(Browser()
                    ->document()
                    ->resource(QTextDocument::ImageResource, source)
                    .toByteArray()
                    .isEmpty());
}
