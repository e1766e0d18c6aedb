// The settings view over a host window, against the fake store and real
// settings files: its two layouts, the connection list (adding, renaming,
// deleting, switching), saving, and the store names and errors the user is
// told about.

#include "Frame.Settings.View.h"
#include "QtPrinters.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Forms.h"
#include "SettingsTestSupport.h"
#include "Shopify.Core.h"
#include "Shopify.Dialogs.h"
#include "Shopify.FMX.Classes.h"
#include "Shopify.Shell.h"
#include "TestDialogAnswerer.h"
#include "TestHttpListener.h"
#include "TestShots.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Toasts are compared by prefix, since the store's refusal may carry more text after the status.
const QString Unauthorized = u"error: StatusCode: 401; StatusText: Unauthorized"_s;
// A token the fake store refuses; it is also searched for in the log at the end of the first-run
// test, so it must differ from the store's token.
const QString BadToken = u"shpat_not_the_right_token"_s;

// The settings file of the folder, read as the application reads it.
struct TSavedSettings
{
    // Loads at once from the file alone, independent of the application's instance from
    // AppSettings(), so the checks see only what was written to disk.
    explicit TSavedSettings(const QString& AFileName)
        : Settings(AFileName)
    {
        Settings.LoadSettings();
    }
    // The names in the order the file keeps them; the save test expects the order in which the
    // connections were added.
    QStringList Names() const
    {
        QStringList names;
        Settings.GetConfigNames(&names);
        return names;
    }
    TAppSettings Settings;
};

// The file's permission bits, with the type bits masked off by 0777; -1 when stat fails, so a file
// that was never written fails a comparison with 0600 (owner read and write only).
int FileMode(const QString& AFileName)
{
    // Empty braces zero the struct before stat fills it.
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(AFileName).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Types AName into the open input dialog and presses OK; a refused name leaves
// it open, and it is cancelled then.
TestDialogAnswerer::TAnswer EnterName(const QString& AName, bool* AStayedOpen = nullptr)
{
    // The name is captured by value because the answer runs later, while the dialog is up; the
    // flag's pointer must outlive that call.
    return [AName, AStayedOpen](QWidget& AModal) {
        auto* dialog = qobject_cast<TAppDialogs*>(&AModal);
        // An ASSERT in a lambda returning void leaves only the lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        dialog->SetValue(0, AName);
        dialog->findChild<QPushButton*>(u"btnOk"_s)->click();
        // Still modal after OK means the dialog refused the name; Cancel then ends its loop so the
        // triggering call returns.
        const bool open = dialog->IsModal();
        if (AStayedOpen)
            *AStayedOpen = open;
        if (open)
            dialog->findChild<QPushButton*>(u"btnCancel"_s)->click();
    };
}

// For the life of a scope: a modal dialog that opens fails the test and is
// closed, so that a dialog that should not come never holds the test up.
class TNoDialog
{
public:
    // Timer events arrive only while an event loop runs, such as a modal dialog's own loop, so a
    // stray dialog is found within about 100 ms of opening.
    TNoDialog()
    {
        FTimer.setInterval(100);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            if (QWidget* dialog = TestDialogAnswerer::OpenOverlay()) {
                ADD_FAILURE() << "a dialog opened";
                // Escape closes the dialog and so ends its loop; the test goes on and reports the
                // failure.
                TestDialogAnswerer::PressKey(*dialog, Qt::Key_Escape);
            }
        });
        FTimer.start();
    }

private:
    // Destroyed at scope end, which stops the polling.
    QTimer FTimer;
};

// A composition root with no store in use, whose applying of the active
// connection answers as the test says.
class TSettingsLeaveCore : public TCore
{
public:
    // Each call records whether a connection test was asked, so the test can count the calls; the
    // answer is whatever Result holds.
    bool ApplyConfig(bool ATestConnection) override
    {
        Applied.append(ATestConnection);
        return Result;
    }

    // False until a case sets it: applying fails.
    bool Result = false;
    QList<bool> Applied;
};

} // namespace

TEST_F(SettingsViewTest, FirstRunIsASmallBoxWithTheLogoThatConnectsAndSavesTheFirstStore)
{
    // The first Open creates the view in the host and shows the host; later calls reuse the same
    // view.
    Open(TAppSettingsMode::FirstRun);

    // The 600 x 400 box in the middle, the logo and the page alone.
    EXPECT_EQ(ViewData().size(), QSize(600, 400));
    // In the middle, to the pixel that an odd room leaves over.
    const QMargins around(
        ViewData().left() - ClientArea().left(), ViewData().top() - ClientArea().top(),
        ClientArea().right() - ViewData().right(), ClientArea().bottom() - ViewData().bottom());
    // An odd leftover cannot split evenly: with 701 spare pixels one side gets 350 and the other
    // 351, hence a tolerance of 1.
    EXPECT_LE(qAbs(around.left() - around.right()), 1);
    EXPECT_LE(qAbs(around.top() - around.bottom()), 1);
    EXPECT_TRUE(Child(u"lLogo"_s)->isVisible());
    EXPECT_EQ(Child(u"lLogo"_s)->height(), 70);
    for (const QString& hidden : {u"lHeader"_s, u"lMenu"_s, u"lConfigList"_s, u"lFooter"_s})
        EXPECT_TRUE(Child(hidden)->isHidden()) << hidden.toStdString();
    EXPECT_TRUE(Button(u"btnExit"_s)->isVisible());
    EXPECT_TRUE(Button(u"btnOk"_s)->isVisible());
    // In Qt a doubled ampersand in a button's text shows as one literal "&" instead of marking a
    // shortcut key.
    EXPECT_EQ(Button(u"btnOk"_s)->text(), u"Connect && Apply"_s);
    // The page fits the box whole.
    TFrameBaseSettings* page = FView->Pages().value(0);
    ASSERT_NE(page, nullptr);
    // The page's rectangle in the box's own coordinates, compared below with the box's rectangle
    // placed at the origin.
    const QRect pageArea(page->mapTo(Child(u"lViewData"_s), QPoint()), page->size());
    EXPECT_TRUE(QRect(QPoint(), ViewData().size()).contains(pageArea));
    // The first connection, chosen.
    EXPECT_EQ(FView->ViewModel().GetConfigCount(), 1);
    EXPECT_EQ(FView->ViewModel().GetActiveConfigName(), TViewSettings::CFirstConfigName);
    EXPECT_EQ(ComboItems(), QStringList {TViewSettings::CFirstConfigName});
    EXPECT_EQ(Combo()->currentText(), TViewSettings::CFirstConfigName);

    // Both buttons wait for a shop name and a token that are not blank.
    const struct
    {
        QString Shop;
        QString Token;
        bool Enabled;
    } inputs[] = {
        {QString(), QString(), false},       {store().storeName(), QString(), false},
        {QString(), store().token(), false}, {store().storeName(), u"    "_s, false},
        {u"   "_s, store().token(), false},  {store().storeName(), u" a "_s, true},
    };
    // Whitespace alone counts as blank for both edits, but the token " a " is enough: only the
    // last row has text in both, and so only it enables the buttons.
    for (const auto& input : inputs) {
        SCOPED_TRACE((input.Shop + u" / "_s + input.Token).toStdString());
        // Type clears the edit before typing, so a row never inherits the previous row's text.
        Type(StoreEdit(), input.Shop);
        Type(TokenEdit(), input.Token);
        EXPECT_EQ(Button(u"btnOk"_s)->isEnabled(), input.Enabled);
        EXPECT_EQ(Button(u"btnTestConnect"_s)->isEnabled(), input.Enabled);
    }
    // Taken after the loop, with the last row's inputs in the edits.
    const QImage shot = TestShots::Write(FHost, u"settings_first_run"_s);
    // The line under the page's header, and the green of Connect && Apply.
    const QWidget* line = page->findChild<QWidget*>(u"lineHeader"_s);
    ASSERT_NE(line, nullptr);
    // Sampled at the top pixel row of the line, halfway across.
    EXPECT_EQ(TestShots::ColorAt(shot, line->mapTo(&FHost, QPoint(line->width() / 2, 0))),
              TFrameBaseSettings::CHeaderLineColor);
    const QWidget* ok = Button(u"btnOk"_s);
    EXPECT_EQ(TestShots::ColorAt(shot, ok->mapTo(&FHost, QPoint(4, ok->height() / 2))),
              0xFF27AB63u);

    // A wrong token: the store's refusal, and the view stays.
    Type(TokenEdit(), BadToken);
    // The view saves nothing and stays until the connection succeeds, so the file must not exist
    // yet.
    Button(u"btnOk"_s)->click();
    ASSERT_EQ(Toasts().size(), 1);
    EXPECT_TRUE(Toasts()[0].startsWith(Unauthorized)) << Toasts()[0].toStdString();
    EXPECT_FALSE(FView->isHidden());
    EXPECT_FALSE(QFile::exists(FDir.filePath(u"settings.dat"_s)));

    // The right one: saved, active, and the view is gone, without a toast.
    FToasts->Notices.clear();
    Type(TokenEdit(), store().token());
    Button(u"btnOk"_s)->click();
    EXPECT_TRUE(Toasts().isEmpty());
    EXPECT_TRUE(FView->isHidden());
    const QString file = FDir.filePath(u"settings.dat"_s);
    // The saved file holds the token, and it is written readable by its owner only.
    EXPECT_EQ(FileMode(file), 0600);
    const TSavedSettings saved(file);
    EXPECT_EQ(saved.Names(), QStringList {TViewSettings::CFirstConfigName});
    EXPECT_EQ(saved.Settings.GetActiveConfigName(), TViewSettings::CFirstConfigName);
    EXPECT_EQ(saved.Settings.GetActiveStoreName(), store().storeName());
    EXPECT_EQ(saved.Settings.GetActiveApiPass(), store().token());
    // Beside the file, the application's live settings now have the first connection active.
    EXPECT_EQ(AppSettings()->GetActiveConfigName(), TViewSettings::CFirstConfigName);

    // The token reached neither a toast nor the log.
    for (const auto& [level, logged] : TTestLogRecorder::Shared()->Take()) {
        EXPECT_FALSE(logged.contains(store().token())) << logged.toStdString();
        EXPECT_FALSE(logged.contains(BadToken)) << logged.toStdString();
    }
}

// SetUp made the host the main form, so Exit's closing of the main form hides the host.
TEST_F(SettingsViewTest, ExitClosesTheMainForm)
{
    Open(TAppSettingsMode::FirstRun);
    ASSERT_TRUE(FHost.isVisible());
    Button(u"btnExit"_s)->click();
    EXPECT_FALSE(FHost.isVisible());
}

TEST_F(SettingsViewTest, NormalLayoutShowsTheActiveConnectionAndSaveWaitsForAChange)
{
    // Added to the live settings only; nothing is written until Save.
    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AddConnection(u"Outlet"_s, u"outlet"_s, u"shpat_outlet"_s);
    AppSettings()->Activate(u"Shop"_s);
    Open(TAppSettingsMode::Normal);

    // The 900 x 600 box at the top, centred across.
    EXPECT_EQ(ViewData().size(), QSize(900, 600));
    // Top-aligned in the client area and centred only across.
    EXPECT_EQ(ViewData().top(), ClientArea().top());
    EXPECT_EQ(ViewData().center().x(), ClientArea().center().x());
    EXPECT_TRUE(Child(u"lLogo"_s)->isHidden());
    EXPECT_EQ(Child(u"lHeader"_s)->height(), 32);
    EXPECT_EQ(Button(u"btnBack"_s)->width(), 150);
    EXPECT_EQ(Child(u"lMenu"_s)->width(), 200);
    EXPECT_EQ(Child(u"lConfigList"_s)->height(), 32);
    EXPECT_EQ(Child(u"lFooter"_s)->height(), 80);
    EXPECT_EQ(Button(u"btnApply"_s)->width(), 120);
    EXPECT_EQ(Button(u"btnApply"_s)->text(), u"Save && Connect"_s);
    EXPECT_EQ(Button(u"btnCancel"_s)->width(), 70);
    EXPECT_EQ(Button(u"btnNewConnection"_s)->width(), 150);
    EXPECT_EQ(Button(u"btnMore"_s)->size(), QSize(32, 32));
    EXPECT_TRUE(Button(u"btnExit"_s)->isHidden());
    EXPECT_TRUE(Button(u"btnOk"_s)->isHidden());
    auto* menu = Child<QListWidget>(u"lbMenu"_s);
    ASSERT_EQ(menu->count(), 1);
    auto* item = qobject_cast<TQzListBoxItem*>(menu->itemWidget(menu->item(0)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Text(), u"Store connection"_s);
    EXPECT_EQ(item->ImagePathName(), u"path_store_connection"_s);
    EXPECT_EQ(menu->visualItemRect(menu->item(0)).height(), 33);
    EXPECT_EQ(FView->Pages().value(0)->GetTitle(), u"Store connection"_s);

    // The active connection in the list and the page.
    EXPECT_EQ(ComboItems(), (QStringList {u"Shop"_s, u"Outlet"_s}));
    EXPECT_EQ(Combo()->currentText(), u"Shop"_s);
    EXPECT_EQ(StoreEdit()->text(), store().storeName());
    // The suffix is a dot and the store domain set in SetUp, shown after the shop name.
    EXPECT_EQ(StoreEdit()->Suffix(), u"."_s + store().domain());
    EXPECT_EQ(TokenEdit()->text(), store().token());
    EXPECT_EQ(TokenEdit()->echoMode(), QLineEdit::Password);
    // The suffix ends the text's room, inside the frame.
    const auto* suffix = StoreEdit()->findChild<QLabel*>(u"suffix"_s);
    ASSERT_NE(suffix, nullptr);
    EXPECT_TRUE(suffix->isVisible());
    EXPECT_TRUE(StoreEdit()->rect().contains(suffix->geometry()));
    // The right text margin equals the label's width, so typed text stops where the suffix starts.
    EXPECT_EQ(StoreEdit()->textMargins().right(), suffix->width());

    // Revealing the token is no change; the first keystroke is.
    EXPECT_FALSE(Button(u"btnApply"_s)->isEnabled());
    auto* reveal = TokenEdit()->findChild<QAbstractButton*>(u"btnReveal"_s);
    ASSERT_NE(reveal, nullptr);
    // With no focus policy, clicking the eye leaves focus in the token edit.
    EXPECT_EQ(reveal->focusPolicy(), Qt::NoFocus);
    reveal->click();
    EXPECT_EQ(TokenEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(TokenEdit()->text(), store().token());
    EXPECT_FALSE(Button(u"btnApply"_s)->isEnabled());
    TestShots::Write(FHost, u"settings_normal"_s);
    // Moving the cursor changes no text, so Save stays off.
    QTest::keyClick(TokenEdit(), Qt::Key_End);
    EXPECT_FALSE(Button(u"btnApply"_s)->isEnabled());
    QTest::keyClick(TokenEdit(), Qt::Key_X);
    EXPECT_TRUE(Button(u"btnApply"_s)->isEnabled());
    // Removes the X again, so the token matches the store's before the test connection.
    QTest::keyClick(TokenEdit(), Qt::Key_Backspace);

    // The test with the right token tells the shop; nothing is saved.
    Button(u"btnTestConnect"_s)->click();
    ASSERT_EQ(Toasts().size(), 1);
    EXPECT_TRUE(Toasts()[0].startsWith(u"success: Store name: "_s)) << Toasts()[0].toStdString();
    // Testing the connection does not save.
    EXPECT_FALSE(QFile::exists(FDir.filePath(u"settings.dat"_s)));

    // Cancel drops the copy; the next show starts from the saved settings.
    Type(TokenEdit(), BadToken);
    Button(u"btnCancel"_s)->click();
    EXPECT_TRUE(FView->isHidden());
    // FView already exists, so Open only sets the mode and shows the view again, which reloads it.
    Open(TAppSettingsMode::Normal);
    EXPECT_EQ(TokenEdit()->text(), store().token());
    EXPECT_FALSE(Button(u"btnApply"_s)->isEnabled());
    // Back hides the view as Cancel does.
    Button(u"btnBack"_s)->click();
    EXPECT_TRUE(FView->isHidden());
}

TEST_F(SettingsViewTest, NamesInUseOrBlankAreRefusedByTheDialogs)
{
    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AppSettings()->Activate(u"Shop"_s);
    Open(TAppSettingsMode::Normal);

    // Each case: the object name of the action that opens the name dialog, the name typed, and the
    // warning expected.
    const struct
    {
        const char* Action;
        QString Name;
        QString Warning;
    } cases[] = {
        {"aAddNew", u"shop"_s, u"Connection with name [shop] already exists!"_s},
        {"aAddNew", u" \t "_s, u"Connection name cannot be empty!"_s},
        {"aRename", u"Shop"_s, u"Connection with name [Shop] already exists!"_s},
        {"aRename", u"SHOP"_s, u"Connection with name [SHOP] already exists!"_s},
        {"aRename", QString(), u"Connection name cannot be empty!"_s},
    };
    // The cases show that names compare without regard to case, that whitespace alone is empty,
    // and that renaming to the connection's own name is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        FToasts->Notices.clear();
        bool stayedOpen = false;
        // The answerer lives for this round only and answers the dialog that the trigger below
        // opens.
        TestDialogAnswerer answerer(EnterName(c.Name, &stayedOpen));
        FView->findChild<QAction*>(QString::fromLatin1(c.Action))->trigger();
        // Answered() confirms a dialog came, so the checks below do not pass on a dialog that
        // never opened.
        EXPECT_TRUE(answerer.Answered());
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Toasts(), QStringList {u"warning: "_s + c.Warning});
        EXPECT_EQ(ComboItems(), QStringList {u"Shop"_s});
        // A refused name leaves no pending change behind.
        EXPECT_FALSE(FView->ViewModel().IsSettingsChange());
    }

    // A name with leading blanks is taken as it is, and chosen with an
    // empty page.
    TestDialogAnswerer add([&](QWidget& AModal) {
        auto* dialog = qobject_cast<TAppDialogs*>(&AModal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), u"New connection name"_s);
        // A new connection's dialog starts empty.
        EXPECT_EQ(dialog->GetValue(0), QString());
        dialog->SetValue(0, u"  Pop-up"_s);
        TestShots::Write(FHost, u"settings_dialog"_s);
        dialog->findChild<QPushButton*>(u"btnOk"_s)->click();
    });
    // The New connection button opens the same name dialog, answered by add.
    Button(u"btnNewConnection"_s)->click();
    EXPECT_EQ(ComboItems(), (QStringList {u"Shop"_s, u"  Pop-up"_s}));
    EXPECT_EQ(Combo()->currentText(), u"  Pop-up"_s);
    EXPECT_EQ(FView->ViewModel().GetActiveConfigName(), u"  Pop-up"_s);
    // The new connection starts blank, and the added connection alone enables Save.
    EXPECT_EQ(StoreEdit()->text(), QString());
    EXPECT_EQ(TokenEdit()->text(), QString());
    EXPECT_TRUE(Button(u"btnApply"_s)->isEnabled());

    // Renaming offers the name it has, and the list follows.
    TestDialogAnswerer rename([&](QWidget& AModal) {
        auto* dialog = qobject_cast<TAppDialogs*>(&AModal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), u"Rename connection"_s);
        EXPECT_EQ(dialog->GetValue(0), u"  Pop-up"_s);
        // The same typing and OK as in the refused cases, here with a free name.
        EnterName(u"Kiosk"_s)(AModal);
    });
    FView->findChild<QAction*>(u"aRename"_s)->trigger();
    EXPECT_EQ(ComboItems(), (QStringList {u"Shop"_s, u"Kiosk"_s}));
    EXPECT_EQ(Combo()->currentText(), u"Kiosk"_s);
    EXPECT_EQ(FView->ViewModel().GetActiveConfigName(), u"Kiosk"_s);
}

TEST_F(SettingsViewTest, EveryConnectionKeepsItsEditsWhileTheUserMovesBetweenThem)
{
    AddConnection(u"A"_s, u"store-a"_s, u"token-a"_s);
    AddConnection(u"B"_s, u"store-b"_s, u"token-b"_s);
    AppSettings()->Activate(u"A"_s);
    Open(TAppSettingsMode::Normal);

    // A's edits stay in the view while B is shown; only switching back proves they were kept.
    Type(StoreEdit(), u"store-a2"_s);
    Type(TokenEdit(), u" token a2 "_s);
    // Index 1 is B, since the list follows the order in which the connections were added.
    Combo()->setCurrentIndex(1);
    EXPECT_EQ(FView->ViewModel().GetActiveConfigName(), u"B"_s);
    EXPECT_EQ(StoreEdit()->text(), u"store-b"_s);
    EXPECT_EQ(TokenEdit()->text(), u"token-b"_s);
    Type(TokenEdit(), u"token-b2"_s);
    Combo()->setCurrentIndex(0);
    EXPECT_EQ(StoreEdit()->text(), u"store-a2"_s);
    EXPECT_EQ(TokenEdit()->text(), u" token a2 "_s) << "the token is kept untrimmed";

    // Adding a connection keeps what was typed for the one active before.
    Type(TokenEdit(), u"token-a3"_s);
    TestDialogAnswerer add(EnterName(u"C"_s));
    FView->findChild<QAction*>(u"aAddNew"_s)->trigger();
    // The index switches below assume C was added after A and B.
    ASSERT_EQ(FView->ViewModel().GetActiveConfigName(), u"C"_s);
    Combo()->setCurrentIndex(0);
    EXPECT_EQ(TokenEdit()->text(), u"token-a3"_s);
    Combo()->setCurrentIndex(1);
    EXPECT_EQ(TokenEdit()->text(), u"token-b2"_s);
    // Switching and adding checked these store names and found nothing to report.
    EXPECT_TRUE(Toasts().isEmpty());
}

TEST_F(SettingsViewTest, DeletingChoosesTheFirstConnectionLeftAndTheMenuSitsUnderItsButton)
{
    AddConnection(u"A"_s, u"store-a"_s, u"token-a"_s);
    AddConnection(u"B"_s, u"store-b"_s, u"token-b"_s);
    AddConnection(u"C"_s, u"store-c"_s, u"token-c"_s);
    AppSettings()->Activate(u"B"_s);
    Open(TAppSettingsMode::Normal);
    // Found once; the menu's actions are compared with these same objects below.
    auto* rename = FView->findChild<QAction*>(u"aRename"_s);
    auto* remove = FView->findChild<QAction*>(u"aDelete"_s);

    // The menu: its two items, 32 high, at the button's left edge 5 below it.
    Button(u"btnMore"_s)->click();
    auto* actions = Child<QMenu>(u"pmActions"_s);
    // The menu is a popup window, so the test waits for it to appear before reading its place.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(actions));
    const QWidget* more = Button(u"btnMore"_s);
    // The popup's top-left is the button's bottom-left corner, 5 pixels lower, in screen
    // coordinates.
    EXPECT_EQ(actions->pos(), more->mapToGlobal(QPoint(0, more->height() + 5)));
    ASSERT_EQ(actions->actions(), (QList<QAction*> {rename, remove}));
    EXPECT_EQ(rename->text(), u"Rename selected connection"_s);
    EXPECT_EQ(remove->text(), u"Delete selected connection"_s);
    EXPECT_EQ(actions->actionGeometry(rename).height(), 32);
    EXPECT_EQ(actions->actionGeometry(remove).height(), 32);
    TestShots::Write(*actions, u"settings_actions_menu"_s);
    // Closed before the next steps so that the open popup takes no further input.
    actions->close();

    Combo()->setCurrentIndex(2);
    ASSERT_EQ(FView->ViewModel().GetActiveConfigName(), u"C"_s);
    // C was last; the first left is A, not B, its neighbour in the list.
    remove->trigger();
    EXPECT_EQ(ComboItems(), (QStringList {u"A"_s, u"B"_s}));
    EXPECT_EQ(Combo()->currentText(), u"A"_s);
    EXPECT_EQ(FView->ViewModel().GetActiveConfigName(), u"A"_s);
    EXPECT_EQ(StoreEdit()->text(), u"store-a"_s);
    EXPECT_EQ(TokenEdit()->text(), u"token-a"_s);
    EXPECT_TRUE(remove->isEnabled());
    // The deletion is a change waiting to be saved.
    EXPECT_TRUE(Button(u"btnApply"_s)->isEnabled());

    // Deleting A, now active, leaves only B, which becomes active.
    remove->trigger();
    EXPECT_EQ(ComboItems(), QStringList {u"B"_s});
    EXPECT_EQ(StoreEdit()->text(), u"store-b"_s);
    EXPECT_FALSE(remove->isEnabled()) << "the last connection stays";
    EXPECT_TRUE(rename->isEnabled());
}

TEST_F(SettingsViewTest, AStoreNameThatIsNoHostLabelIsAnErrorAndNothingIsSent)
{
    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AddConnection(u"Outlet"_s, u"outlet"_s, u"shpat_outlet"_s);
    AppSettings()->Activate(u"Shop"_s);
    Open(TAppSettingsMode::Normal);
    store().reset();
    // Built with the same message function the code uses, from the typed name.
    const QString refused = u"error: "_s + TConfigItem::InvalidStoreNameMessage(u"my shop"_s);

    // A host label holds letters, digits and hyphens, so the space makes the name invalid.
    Type(StoreEdit(), u"my shop"_s);
    // Test, save, add and switch: each refused with the reason.
    const TNoDialog noDialog;
    Button(u"btnTestConnect"_s)->click();
    Button(u"btnApply"_s)->click();
    FView->findChild<QAction*>(u"aAddNew"_s)->trigger();
    // The switch is refused as well, so Shop stays active with the text as typed.
    Combo()->setCurrentIndex(1);
    // One toast for each of the four actions, all with the same text.
    EXPECT_EQ(Toasts(), QStringList(4, refused));
    EXPECT_TRUE(refused.contains(u"\"my shop\""_s));
    // No request reached the store for any of the four refusals.
    EXPECT_TRUE(store().requestLog().isEmpty());
    EXPECT_FALSE(FView->isHidden());
    EXPECT_FALSE(QFile::exists(FDir.filePath(u"settings.dat"_s)));
    EXPECT_EQ(FView->ViewModel().GetActiveConfigName(), u"Shop"_s);
    EXPECT_EQ(Combo()->currentText(), u"Shop"_s);
    EXPECT_EQ(StoreEdit()->text(), u"my shop"_s) << "what was typed stays to be mended";
    // Refused adding made no connection.
    EXPECT_EQ(FView->ViewModel().GetConfigCount(), 2);

    // Mended, it connects.
    FToasts->Notices.clear();
    // The store's own name is a valid host label.
    Type(StoreEdit(), store().storeName());
    Button(u"btnTestConnect"_s)->click();
    ASSERT_EQ(Toasts().size(), 1);
    EXPECT_TRUE(Toasts()[0].startsWith(u"success: "_s));
}

TEST_F(SettingsViewTest, SavingSwitchesTheApplicationOrSaysWhyItCouldNot)
{
    AddConnection(u"Shop"_s, u"old-shop"_s, u"shpat_old"_s);
    AddConnection(u"Outlet"_s, u"outlet"_s, u"shpat_outlet"_s);
    AppSettings()->Activate(u"Shop"_s);
    Open(TAppSettingsMode::Normal);

    // A store that cannot be reached is an error; the view stays.
    TShopifyConfig::SetStoreDomain(u"localhost:%1"_s.arg(ClosedPort()));
    // The edits below go to Outlet, which becomes the connection being saved.
    Combo()->setCurrentIndex(1);
    Type(StoreEdit(), store().storeName());
    Type(TokenEdit(), store().token());
    Button(u"btnApply"_s)->click();
    ASSERT_EQ(Toasts().size(), 1);
    EXPECT_TRUE(Toasts()[0].startsWith(u"error: "_s + TViewModelSettings::CUnreachablePrefix));
    EXPECT_FALSE(FView->isHidden());
    // Restored so that the later saves can reach the store.
    TShopifyConfig::SetStoreDomain(store().domain());

    // A settings file that cannot be written is an error; the view stays.
    FToasts->Notices.clear();
    const QString file = FDir.filePath(u"settings.dat"_s);
    // A folder in place of the settings file makes writing it fail after the connection succeeds.
    ASSERT_TRUE(QDir().mkpath(file));
    Button(u"btnApply"_s)->click();
    ASSERT_EQ(Toasts().size(), 1);
    EXPECT_TRUE(Toasts()[0].startsWith(u"error: "_s)) << Toasts()[0].toStdString();
    EXPECT_FALSE(FView->isHidden());
    // Removed so the last save can write the file.
    ASSERT_TRUE(QDir(file).removeRecursively());

    // Saved: the application works with Outlet, and the view is gone.
    QStringList announced;
    // Records which connection each activation message names, to show the application is told of
    // the switch.
    const auto subscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageConfigActivate>(
            [&](const TMessageConfigActivate& AMessage) {
                announced.append(AMessage.Value()->ConfigName());
            });
    FToasts->Notices.clear();
    Button(u"btnApply"_s)->click();
    // Unsubscribed at once, since the handler writes to a local list that goes out of scope with
    // the test.
    TMessageManager::DefaultManager().Unsubscribe<TMessageConfigActivate>(subscription);
    EXPECT_TRUE(Toasts().isEmpty());
    EXPECT_TRUE(FView->isHidden());
    // Exactly one activation, for Outlet only.
    EXPECT_EQ(announced, QStringList {u"Outlet"_s});
    EXPECT_EQ(AppSettings()->GetActiveStoreName(), store().storeName());
    const TSavedSettings saved(file);
    EXPECT_EQ(saved.Names(), (QStringList {u"Shop"_s, u"Outlet"_s}));
    EXPECT_EQ(saved.Settings.GetActiveConfigName(), u"Outlet"_s);
    EXPECT_EQ(saved.Settings.GetActiveApiPass(), store().token());
    // Shop was not edited, so it keeps its first store name in the file.
    EXPECT_EQ(saved.Settings.FindItem(u"Shop"_s)->StoreName(), u"old-shop"_s);
}

TEST_F(SettingsViewTest, PagesAreAddedWithTheirMenuItemsAndChosenFromIt)
{
    // Registered so that FindClass finds the frames by their class names.
    registerShellClasses();
    const TFrameBaseSettingsClass viewPage
        = TFrameBaseSettingsClass::From(TViewFactory::FindClass(u"TFrameSettingView"_s));
    ASSERT_FALSE(viewPage.IsEmpty());
    // The auth frame is a settings page class too.
    EXPECT_FALSE(TFrameBaseSettingsClass::From(TViewFactory::FindClass(u"TFrameAuth"_s)).IsEmpty());

    AddConnection(u"Shop"_s, store().storeName(), store().token());
    // Set on the item beforehand so the page's check box should start checked.
    AppSettings()->GetItem(0)->SetShowIDs(true);
    AppSettings()->Activate(u"Shop"_s);
    Open(TAppSettingsMode::Normal);
    FView->AddPage(u"View"_s, u"path_view"_s, viewPage);
    // A page with an empty class gets a menu item and a tab with no frame, and is not counted in
    // Pages().
    FView->AddPage(u"Empty"_s, QString(), TFrameBaseSettingsClass());
    auto* menu = Child<QListWidget>(u"lbMenu"_s);
    auto* tabs = Child<QTabWidget>(u"tcPages"_s);
    ASSERT_EQ(menu->count(), 3);
    ASSERT_EQ(tabs->count(), 3);
    // Three menu items and tabs, but two pages: the store connection page and the view page.
    ASSERT_EQ(FView->Pages().size(), 2);
    EXPECT_EQ(tabs->tabText(1), u"View"_s);
    EXPECT_TRUE(tabs->widget(2)->findChildren<TFrameBase*>().isEmpty());

    // Choosing a menu row shows the tab at the same index.
    menu->setCurrentRow(1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    TFrameBaseSettings* page = FView->Pages()[1];
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->GetTitle(), u"View settings"_s);
    auto* showIDs = page->findChild<TQzCheckBox*>(u"CheckBoxShowIDs"_s);
    ASSERT_NE(showIDs, nullptr);
    // Loads the active connection's values into every page's controls.
    FView->SettingsToControls();
    EXPECT_TRUE(showIDs->isChecked());
    TestShots::Write(FHost, u"settings_view_page"_s);
    EXPECT_FALSE(Button(u"btnApply"_s)->isEnabled());
    // Unchecking is a change, so Save turns on.
    showIDs->click();
    EXPECT_TRUE(Button(u"btnApply"_s)->isEnabled());
    // Writes the controls back into the active connection, now without the IDs shown.
    FView->ControlsToSettings();
    EXPECT_FALSE(FView->ViewModel().GetActiveConfig()->ShowIDs());
    EXPECT_TRUE(page->findChild<QWidget*>(u"lApiKey"_s)->isHidden());

    // The first-run layout shows Exit and Connect && Apply on every page.
    FView->ViewModel().SetSettingsMode(TAppSettingsMode::FirstRun);
    EXPECT_FALSE(page->findChild<QWidget*>(u"btnOk"_s)->isHidden());
    EXPECT_FALSE(page->findChild<QWidget*>(u"btnExit"_s)->isHidden());
    EXPECT_EQ(ViewData().size(), QSize(600, 400));
    FView->ViewModel().SetSettingsMode(TAppSettingsMode::Normal);
    EXPECT_TRUE(page->findChild<QWidget*>(u"btnOk"_s)->isHidden());
    EXPECT_EQ(ViewData().size(), QSize(900, 600));
}

TEST_F(SettingsViewTest, LeavingWithoutAStoreInUseAppliesTheActiveConnectionFirst)
{
    // The test's core takes the place of the shared Core; the guard clears it at test end, even
    // when an assertion returns early.
    const auto core = std::make_shared<TSettingsLeaveCore>();
    Core = core;
    const auto restore = qScopeGuard([] { Core.reset(); });
    AddConnection(u"Shop"_s, store().storeName(), store().token());
    AppSettings()->Activate(u"Shop"_s);

    // Each case: the button pressed, what ApplyConfig returns, and whether the view then hides.
    const struct
    {
        const char* Button;
        bool Applies;
        bool Hides;
    } cases[] = {
        {"btnBack", false, false},
        {"btnCancel", false, false},
        {"btnBack", true, true},
        {"btnCancel", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        // Opened every round, since a successful case hides the view.
        Open(TAppSettingsMode::Normal);
        core->Result = c.Applies;
        core->Applied.clear();
        FToasts->Notices.clear();
        Button(QString::fromLatin1(c.Button))->click();
        // Both Back and Cancel apply the connection once and without testing it, whatever the
        // answer.
        EXPECT_EQ(core->Applied, QList<bool> {false}) << "applied once, without a test";
        EXPECT_EQ(FView->isHidden(), c.Hides);
        // On failure the view adds no toast of its own.
        EXPECT_TRUE(Toasts().isEmpty()) << "the core tells why it failed";
    }

    // Without an active connection there is nothing to apply: the view stays.
    AppSettings()->Activate(QString());
    ASSERT_EQ(AppSettings()->GetActiveConfig(), nullptr);
    Open(TAppSettingsMode::Normal);
    core->Applied.clear();
    Button(u"btnCancel"_s)->click();
    // No active connection means ApplyConfig is not called; the view reports that instead.
    EXPECT_TRUE(core->Applied.isEmpty());
    EXPECT_FALSE(FView->isHidden());
    EXPECT_EQ(Toasts(), QStringList {u"error: "_s + TViewSettings::CNoActiveConfigMessage});
}
