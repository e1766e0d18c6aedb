/*
 * Tests a settings view model that edits a copy of the application's settings. The view model can
 * test a connection against a fake store over HTTP and reports outcomes through the notification
 * center registered as a platform service. Nothing reaches the application's settings, their file
 * or subscribers of TMessageConfigActivate until UpdateSettings. Each test gets a fresh copy by
 * constructing TViewModelSettings after SetUp has filled the application's settings with two
 * connections. A recording notification center and the shared log recorder let the tests check
 * what a user would see.
 */
#include "FakeStore.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Notification.h"
#include "Shopify.Config.h"
#include "Shopify.ViewModel.Settings.h"
#include "TestHttpListener.h"
#include "TestLogRecorder.h"
#include "TestTempDir.h"

#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The text a success toast must carry when the store accepts the token; the fake store is expected
// to answer with this info.
const QString GoodInfo = QStringLiteral("Store name: Crateline Caf\u00e9\r\n"
                                        "Email: owner@crateline-test.example.com");
// The text an error toast must carry when the store refuses the token with 401.
const QString Unauthorized
    = QStringLiteral("StatusCode: 401; StatusText: Unauthorized; [API] Invalid API key or access "
                     "token (unrecognized login or wrong password)");
const QString BadToken = QStringLiteral("shpat_not_the_right_token");

// Shows nothing: keeps each notice as "success: <text>" or "error: <text>".
class TRecordingNotificationCenter : public IQzNotificationCenter
{
public:
    // Entries in call order; tests clear it between cases so that each case compares only its own
    // notices.
    QStringList Shown;

    std::unique_ptr<TQzNotification> CreateNotification() const override
    {
        return std::make_unique<TQzNotification>();
    }
    // Only a marker is recorded here, not the notification's text, so a test that expects exact
    // texts would fail if the code used Show.
    void Show(TQzNotification*) override { Shown.append(QStringLiteral("notice")); }
    void Cancel(const QString&) override { }
    void CancelAll() override { }
    void ShowAlert(TMsgDlgType, const QString& AText, const QString&, const QString&,
                   const QString&, bool) override
    {
        Shown.append(QStringLiteral("alert: ") + AText);
    }
    void ShowError(const QString& AText, const QString&, const QString&, const QString&) override
    {
        Shown.append(QStringLiteral("error: ") + AText);
    }
    void ShowInfo(const QString& AText, const QString&, const QString&, const QString&) override
    {
        Shown.append(QStringLiteral("info: ") + AText);
    }
    void ShowWarning(const QString& AText, const QString&, const QString&, const QString&) override
    {
        Shown.append(QStringLiteral("warning: ") + AText);
    }
    void ShowSuccess(const QString& AText, const QString&, const QString&, const QString&) override
    {
        Shown.append(QStringLiteral("success: ") + AText);
    }
};

// Records the connections that TMessageConfigActivate announces, by name.
class TViewModelActivationRecorder
{
public:
    // Subscribes on construction and unsubscribes on destruction. The lambda captures this, so a
    // copied or moved recorder would still append to the original object's Names.
    TViewModelActivationRecorder()
        : FId(TMessageManager::DefaultManager().SubscribeToMessage<TMessageConfigActivate>(
            [this](const TMessageConfigActivate& AMessage) {
                Names.append(AMessage.Value()->ConfigName());
            }))
    {
    }
    ~TViewModelActivationRecorder()
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageConfigActivate>(FId);
    }

    QStringList Names;

private:
    TMessageManager::TSubscriptionID FId;
};

// Returns the connection names in the order the settings report them, so comparisons also check
// ordering.
QStringList Names(const TAppSettings& ASettings)
{
    QStringList names;
    ASettings.GetConfigNames(&names);
    return names;
}

// The application's settings in a temporary folder, holding "Main" (the
// fake store, active) and "Outlet"; stores are reached on the fake store's
// host; toasts go to a recorder.
class ViewModelSettingsTest : public FakeStoreTest
{
protected:
    // The store config is reset before the domain is set, so no earlier test's domain survives.
    // Settings are rooted in the temp folder so that settings.dat is written there. The final Take
    // drops setup's log lines, so later TakeLevel calls see only the test's own.
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        TShopifyConfig::Reset();
        TShopifyConfig::SetStoreDomain(store().domain());
        TAppSettings::ResetInstance(FDir.path());
        const std::shared_ptr<TAppSettings> settings = AppSettings();
        AddConnection(*settings, QStringLiteral("Main"), store().storeName(), store().token());
        AddConnection(*settings, QStringLiteral("Outlet"), QStringLiteral("outlet"),
                      QStringLiteral("shpat_outlet"));
        settings->Activate(QStringLiteral("Main"));
        TPlatformServicesHelper::HAddPlatformService<IQzNotificationCenter>(
            IQzNotificationCenter::IID(), FToasts);
        TTestLogRecorder::Shared()->Take();
    }
    // Unregisters the notification center and resets the singletons so the next test starts from
    // an empty state.
    void TearDown() override
    {
        TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
        TAppSettings::ResetInstance();
        TShopifyConfig::Reset();
    }

    // Every connection gets the same API key, and the token goes into ApiPass, the value the tests
    // later find in the request's access-token header.
    static TConfigItem* AddConnection(TAppSettings& ASettings, const QString& AName,
                                      const QString& AStoreName, const QString& AToken)
    {
        TConfigItem* item = ASettings.CreateItem();
        item->SetConfigName(AName);
        item->SetStoreName(AStoreName);
        item->SetApiKey(QStringLiteral("api-key"));
        item->SetApiPass(AToken);
        return item;
    }

    TestTempDir FDir;
    // Held by shared pointer because the platform services registry receives this same pointer,
    // and the tests read Shown through it.
    const std::shared_ptr<TRecordingNotificationCenter> FToasts
        = std::make_shared<TRecordingNotificationCenter>();
};

} // namespace

// Silent shows nothing, SilentOnTrueResult hides only success, and SilentOnFalseResult hides only
// failure. For example, SilentOnTrueResult with BadToken returns false and shows exactly one error
// toast carrying Unauthorized.
TEST_F(ViewModelSettingsTest, TheTestShowsItsOutcomeUnlessTheSilentModeKeepsItQuiet)
{
    const QString success = QStringLiteral("success: ") + GoodInfo;
    const QString failure = QStringLiteral("error: ") + Unauthorized;
    const struct
    {
        const char* Name;
        TAppSilentMode Mode;
        QString Token;
        bool Result;
        QStringList Shown;
    } cases[] = {
        {"non-silent, good token", TAppSilentMode::NonSilent, store().token(), true, {success}},
        {"non-silent, bad token", TAppSilentMode::NonSilent, BadToken, false, {failure}},
        {"silent, good token", TAppSilentMode::Silent, store().token(), true, {}},
        {"silent, bad token", TAppSilentMode::Silent, BadToken, false, {}},
        {"silent on true, good token",
         TAppSilentMode::SilentOnTrueResult,
         store().token(),
         true,
         {}},
        {"silent on true, bad token",
         TAppSilentMode::SilentOnTrueResult,
         BadToken,
         false,
         {failure}},
        {"silent on false, good token",
         TAppSilentMode::SilentOnFalseResult,
         store().token(),
         true,
         {success}},
        {"silent on false, bad token", TAppSilentMode::SilentOnFalseResult, BadToken, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the request log so that the size check below counts only this case's request.
        store().reset();
        FToasts->Shown.clear();
        TViewModelSettings viewModel;
        // The view writes its controls into the copy before the test.
        int written = 0;
        // The view model must call this exactly once, before the request, passing itself. Here it
        // puts the case's token into the copy's active connection.
        viewModel.SetOnControlsToSettings([&](TViewModelSettings& ASender) {
            EXPECT_EQ(&ASender, &viewModel);
            ++written;
            ASender.GetActiveConfig()->SetApiPass(c.Token);
        });

        EXPECT_EQ(viewModel.TestConnection(c.Mode), c.Result);
        EXPECT_EQ(written, 1);
        EXPECT_EQ(FToasts->Shown, c.Shown);
        const QList<QJsonObject> requests = store().requestLog();
        ASSERT_EQ(requests.size(), 1);
        // Proves that the request used the token the callback wrote into the copy, not the
        // application's token.
        EXPECT_EQ(requests[0]["headers"].toObject()["x-shopify-access-token"].toString(), c.Token);
        // Only the copy was changed.
        EXPECT_EQ(AppSettings()->GetActiveApiPass(), store().token());
        // Writing the controls into the copy during a test does not count as a settings change.
        EXPECT_FALSE(viewModel.IsSettingsChange());
    }
}

TEST_F(ViewModelSettingsTest, ATestWithNoActiveConnectionFailsWithoutARequest)
{
    TViewModelSettings viewModel;
    // Deleting the active connection leaves the copy with no active connection.
    ASSERT_TRUE(viewModel.DeleteConfig());
    ASSERT_EQ(viewModel.GetActiveConfig(), nullptr);

    // A missing connection is reported as an error even in SilentOnTrueResult, and no request is
    // sent.
    EXPECT_FALSE(viewModel.TestConnection(TAppSilentMode::SilentOnTrueResult));
    EXPECT_EQ(FToasts->Shown, QStringList {"error: " + TViewModelSettings::CNoActiveConfigMessage});
    EXPECT_TRUE(store().requestLog().isEmpty());
}

TEST_F(ViewModelSettingsTest, AStoreThatCannotBeReachedShowsAnErrorToast)
{
    const struct
    {
        const char* Name;
        std::function<void()> Break;
    } cases[] = {
        {"closed port",
         [] {
             // Points the store at a localhost port from ClosedPort(), so the connection attempt
             // fails.
             TShopifyConfig::SetStoreDomain(QStringLiteral("localhost:%1").arg(ClosedPort()));
         }},
        {"dropped connection",
         [] {
             store().queueFault(FakeFault::drop());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        FToasts->Shown.clear();
        // Restores the fake store's domain on every pass, because the first case changes it and
        // the second relies on the fake store.
        TShopifyConfig::SetStoreDomain(store().domain());
        // Breaks the store before the view model is built, so its copy and its test both see the
        // broken setup.
        c.Break();
        TViewModelSettings viewModel;

        EXPECT_FALSE(viewModel.TestConnection(TAppSilentMode::SilentOnTrueResult));
        ASSERT_EQ(FToasts->Shown.size(), 1);
        const QString toast = FToasts->Shown[0];
        EXPECT_TRUE(toast.startsWith("error: " + TViewModelSettings::CUnreachablePrefix))
            << toast.toStdString();
        // Being longer than the prefix means some detail of the failure follows it.
        EXPECT_GT(toast.size(), QString("error: " + TViewModelSettings::CUnreachablePrefix).size());
        // The token must not leak into the toast or into the single exception logged for the
        // failure.
        EXPECT_FALSE(toast.contains(store().token()));
        const QStringList logged
            = TTestLogRecorder::Shared()->TakeLevel(TTestLogRecorder::Exception);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_FALSE(logged[0].contains(store().token()));
    }
}

// Trace: adding "Pop-up" activates it and sets the change flag. The rename keeps the trailing
// space, and "outlet" finds "Outlet" regardless of case. Deleting removes Outlet and leaves
// nothing active, and "Pop-up store " is then activated again.
TEST_F(ViewModelSettingsTest, EditsStayInTheCopyUntilTheyAreSavedAndAnnounced)
{
    TViewModelActivationRecorder activations;
    TViewModelSettings viewModel;
    EXPECT_EQ(viewModel.GetActiveConfigName(), "Main");

    TConfigItem* added = nullptr;
    EXPECT_TRUE(viewModel.AddNewConfig(QStringLiteral("Pop-up"), added));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(viewModel.GetActiveConfig(), added);
    EXPECT_TRUE(viewModel.IsSettingsChange()) << "choosing the new connection changed the copy";
    added->SetStoreName(QStringLiteral("pop-up"));
    EXPECT_TRUE(viewModel.RenameConfig(QStringLiteral("Pop-up store ")));
    EXPECT_TRUE(viewModel.ActivateConfig(QStringLiteral("outlet")));
    EXPECT_EQ(viewModel.GetActiveConfigName(), "Outlet");
    ASSERT_TRUE(viewModel.DeleteConfig());
    EXPECT_EQ(viewModel.GetActiveConfig(), nullptr);
    EXPECT_TRUE(viewModel.ActivateConfig(QStringLiteral("Pop-up store ")));

    // Starts non-empty to show that RefillConfigNames replaces the list rather than appending to
    // it.
    QStringList names {"stale"};
    viewModel.RefillConfigNames(&names);
    EXPECT_EQ(names, (QStringList {"Main", "Pop-up store "}));
    EXPECT_EQ(viewModel.GetConfigCount(), 2);
    // The application's settings and file know nothing of it yet.
    EXPECT_TRUE(activations.Names.isEmpty());
    EXPECT_EQ(Names(*AppSettings()), (QStringList {"Main", "Outlet"}));
    EXPECT_EQ(AppSettings()->GetActiveConfigName(), "Main");
    EXPECT_FALSE(QFile::exists(FDir.filePath("settings.dat")));

    // Saving copies the edits into the application's settings, announces the active connection
    // once and writes settings.dat.
    viewModel.UpdateSettings();
    EXPECT_EQ(activations.Names, QStringList {"Pop-up store "});
    EXPECT_EQ(Names(*AppSettings()), (QStringList {"Main", "Pop-up store "}));
    // After saving, the application and the view model still hold separate items.
    EXPECT_NE(AppSettings()->GetActiveConfig(), viewModel.GetActiveConfig()) << "copies apart";
    // Reloading from the file checks what was written, not the in-memory settings.
    TAppSettings saved(FDir.filePath("settings.dat"));
    saved.LoadSettings();
    EXPECT_EQ(Names(saved), (QStringList {"Main", "Pop-up store "}));
    EXPECT_EQ(saved.GetActiveConfigName(), "Pop-up store ");
    EXPECT_EQ(saved.GetActiveStoreName(), "pop-up");
}

TEST_F(ViewModelSettingsTest, RestoreThrowsTheEditsAway)
{
    TViewModelSettings viewModel;
    TConfigItem* main = viewModel.GetActiveConfig();
    main->SetApiPass(BadToken);
    ASSERT_TRUE(viewModel.AddNewConfig(QStringLiteral("Pop-up")));
    ASSERT_TRUE(viewModel.IsSettingsChange());

    // Restoring reloads the copy from the application's settings and clears the change flag.
    viewModel.RestoreSettings();
    EXPECT_FALSE(viewModel.IsSettingsChange());
    EXPECT_EQ(Names(viewModel.GetSettings()), (QStringList {"Main", "Outlet"}));
    EXPECT_EQ(viewModel.GetActiveConfigName(), "Main");
    EXPECT_EQ(viewModel.GetSettings().GetActiveApiPass(), store().token());
    EXPECT_EQ(viewModel.GetSettings().GetActiveStoreName(), store().storeName());
    // A restored copy is tested with what the application has.
    EXPECT_TRUE(viewModel.TestConnection(TAppSilentMode::NonSilent));
    EXPECT_EQ(FToasts->Shown, QStringList {"success: " + GoodInfo});
}

TEST_F(ViewModelSettingsTest, ChoosingAndNamingFollowTheCopysLookup)
{
    TViewModelSettings viewModel;
    // The active name exactly: nothing happens.
    EXPECT_FALSE(viewModel.ActivateConfig(QStringLiteral("Main")));
    EXPECT_FALSE(viewModel.IsSettingsChange());
    // The same name in other letter case activates it again.
    EXPECT_TRUE(viewModel.ActivateConfig(QStringLiteral("MAIN")));
    EXPECT_TRUE(viewModel.IsSettingsChange());
    EXPECT_EQ(viewModel.GetActiveConfigName(), "Main");

    // Clears the flag so the next activation can be seen setting it again.
    viewModel.SetIsSettingsChange(false);
    ASSERT_TRUE(viewModel.ActivateConfig(QStringLiteral("Outlet")));
    EXPECT_TRUE(viewModel.IsSettingsChange());

    // A name no connection has leaves none active.
    EXPECT_FALSE(viewModel.ActivateConfig(QStringLiteral("Outlet ")));
    EXPECT_EQ(viewModel.GetActiveConfig(), nullptr);
    EXPECT_FALSE(viewModel.RenameConfig(QStringLiteral("Any")));
    EXPECT_FALSE(viewModel.DeleteConfig());

    // Saving then writes no active connection.
    viewModel.UpdateSettings();
    TAppSettings saved(FDir.filePath("settings.dat"));
    saved.LoadSettings();
    EXPECT_EQ(saved.GetCount(), 2);
    EXPECT_EQ(saved.GetActiveConfig(), nullptr);
}

// Blank names are refused whether empty or all whitespace. Names in use are matched regardless of
// case, and the message quotes the name as given. " Outlet" is accepted, so leading blanks are not
// trimmed before the lookup.
TEST_F(ViewModelSettingsTest, ANameInUseOrOfBlanksIsRefusedForAddingAndRenaming)
{
    const QString inUse = QStringLiteral("Connection with name [%1] already exists!");
    const QString empty = QStringLiteral("Connection name cannot be empty!");
    const struct
    {
        QString Name;
        QString Message;
    } cases[] = {
        {"", empty},
        {" \t ", empty},
        {"Main", inUse.arg("Main")},
        {"OUTLET", inUse.arg("OUTLET")},
        {"outlet", inUse.arg("outlet")},
        {" Outlet", QString()},
        {"Pop-up", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const bool accepted = c.Message.isEmpty();
        // Starts non-empty to show that an accepted name leaves the message empty.
        QString message = QStringLiteral("stale");
        {
            TViewModelSettings viewModel;
            EXPECT_EQ(viewModel.CheckConfigName(c.Name, message), accepted);
            EXPECT_EQ(message, c.Message);
            TConfigItem stale;
            // Starts non-null to show that a refused name writes nullptr into the out parameter.
            TConfigItem* added = &stale;
            EXPECT_EQ(viewModel.AddNewConfig(c.Name, added), accepted);
            EXPECT_EQ(added != nullptr, accepted);
            // Two connections come from SetUp, so an accepted name makes three.
            EXPECT_EQ(viewModel.GetConfigCount(), accepted ? 3 : 2);
            EXPECT_EQ(viewModel.GetActiveConfigName(), accepted ? c.Name : QString("Main"));
            EXPECT_EQ(viewModel.IsSettingsChange(), accepted);
        }
        {
            // The active connection is renamed; its own name counts as taken.
            TViewModelSettings viewModel;
            TConfigItem* main = viewModel.GetActiveConfig();
            EXPECT_EQ(viewModel.RenameConfig(c.Name), accepted);
            EXPECT_EQ(main->ConfigName(), accepted ? c.Name : QString("Main"));
            EXPECT_EQ(Names(viewModel.GetSettings()),
                      (QStringList {accepted ? c.Name : QString("Main"), "Outlet"}));
            EXPECT_EQ(viewModel.IsSettingsChange(), accepted);
        }
    }
}

TEST_F(ViewModelSettingsTest, OnlyAChangeOfModeIsSignalled)
{
    TViewModelSettings viewModel;
    // Counts emissions, to show that setting the current mode emits nothing.
    QSignalSpy changes(&viewModel, &TViewModelSettings::settingsModeChanged);
    EXPECT_EQ(viewModel.GetSettingsMode(), TAppSettingsMode::Normal);

    viewModel.SetSettingsMode(TAppSettingsMode::Normal);
    EXPECT_EQ(changes.count(), 0);
    viewModel.SetSettingsMode(TAppSettingsMode::FirstRun);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(viewModel.GetSettingsMode(), TAppSettingsMode::FirstRun);
    viewModel.SetSettingsMode(TAppSettingsMode::FirstRun);
    EXPECT_EQ(changes.count(), 1);
}
