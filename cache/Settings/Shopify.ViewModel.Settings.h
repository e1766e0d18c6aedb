#pragma once

// What the settings view edits: a working copy of the application's store
// connections (AppSettings()), taken when the view model is made. Adding,
// renaming, deleting and choosing connections change the copy only, and
// choosing one in the copy announces nothing (its events are disabled).
// UpdateSettings puts the copy in place of the application's settings, which
// announces the copy's active connection (TMessageConfigActivate), and saves
// the settings file; RestoreSettings throws the edits away.
//
// TestConnection asks the store of the copy's active connection for its shop
// through a connection of its own, so that neither the application's
// connection nor its settings change, and shows the outcome as a toast of the
// notification centre registered as a platform service (IQzNotificationCenter),
// unless the silent mode keeps it quiet. A test without an active connection
// fails without a request; a store that cannot be reached fails the test
// with an error toast, as does any other error of the request.
//
// Main thread only. The settings view owns it (as its Qt parent, or
// directly); the connection items it hands out belong to the working copy
// and live until they are deleted from it or the copy is taken anew.

#include "Shopify.Classes.h"
#include "Shopify.Settings.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class TShopifyShop;

class TViewModelSettings : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TViewModelSettings& ASender)>;

    // The success toast, filled with the shop's name and e-mail address.
    static inline const QString CStoreInfoFormat = QStringLiteral("Store name: %s\r\nEmail: %s");
    // The failure of a test while the copy has no active connection.
    static inline const QString CNoActiveConfigMessage
        = QStringLiteral("No store connection is selected.");
    // Put before the transport's message when the store cannot be reached.
    static inline const QString CUnreachablePrefix
        = QStringLiteral("The store cannot be reached: ");
    // Why a connection name is refused.
    static inline const QString CEmptyConfigNameMessage
        = QStringLiteral("Connection name cannot be empty!");
    static inline const QString CConfigNameInUseFormat
        = QStringLiteral("Connection with name [%s] already exists!");

    // A copy of the application's settings; the mode is Normal.
    explicit TViewModelSettings(QObject* AParent = nullptr);
    ~TViewModelSettings() override;

    // The application's settings become the copy and announce its active
    // connection; then the settings file is saved. An error writing the
    // file reaches the caller.
    void UpdateSettings();
    // The copy is taken anew from the application's settings; the change
    // flag is cleared.
    void RestoreSettings();

    // Whether AConfigName may name a connection of the copy, as typed: true,
    // or false with the reason in AMessage: CEmptyConfigNameMessage for a
    // name of blanks (code units up to U+0020) only, CConfigNameInUseFormat
    // filled with the name for a name that a connection of the copy has,
    // ignoring letter case (the active connection's own included). Store
    // switches and the settings file find connections by that lookup, so
    // two connections must never share a name.
    bool CheckConfigName(const QString& AConfigName, QString& AMessage) const;

    // Appends an empty connection named AConfigName to the copy, hands it
    // out in AConfigItem and activates it. A name that CheckConfigName
    // refuses adds nothing: false, AConfigItem null.
    bool AddNewConfig(const QString& AConfigName, TConfigItem*& AConfigItem);
    // The same; a created connection sets the change flag.
    bool AddNewConfig(const QString& AConfigName);
    // Renames the active connection, untrimmed; sets the change flag. False
    // without an active one, and for a name that CheckConfigName refuses.
    bool RenameConfig(const QString& ANewConfigName);
    // Removes the active connection from the copy, which leaves none active.
    // False without an active one. The change flag stays as it is.
    bool DeleteConfig();
    // Activates the connection of that name (found ignoring letter case) and
    // sets the change flag, unless the active connection's name is exactly
    // AConfigName: then false and nothing changes. A name no connection has
    // leaves none active (false).
    bool ActivateConfig(const QString& AConfigName);
    // AList becomes the names of the copy's connections, in order; nothing
    // for a null list.
    void RefillConfigNames(QStringList* AList) const;

    // Calls OnControlsToSettings, so that the view writes its controls into
    // the copy, then tests the copy's active connection against its store.
    // True when the store answered with its shop. Shows the shop's name and
    // e-mail as a success toast, or the reason of the failure as an error
    // toast, unless ASilentMode is Silent, or SilentOnTrueResult and the
    // test passed, or SilentOnFalseResult and it failed. Sends one request
    // and waits for its answer.
    bool TestConnection(TAppSilentMode ASilentMode);

    // The working copy.
    TAppSettings& GetSettings() const { return *FSettings; }
    // The copy's active connection; null when none is active.
    TConfigItem* GetActiveConfig() const;
    // Its name; empty when none is active.
    QString GetActiveConfigName() const;
    int GetConfigCount() const;

    // Set by adding, renaming and choosing connections, and by the view's
    // pages; cleared by RestoreSettings.
    bool IsSettingsChange() const { return FIsSettingsChange; }
    void SetIsSettingsChange(bool AValue) { FIsSettingsChange = AValue; }

    TAppSettingsMode GetSettingsMode() const { return FSettingsMode; }
    // A different mode is stored and settingsModeChanged emitted; the same
    // mode changes nothing.
    void SetSettingsMode(TAppSettingsMode AValue);

    // Set by the view; the view model never calls it.
    const TNotifyEvent& OnSettingsToControls() const { return FOnSettingsToControls; }
    void SetOnSettingsToControls(TNotifyEvent AValue) { FOnSettingsToControls = std::move(AValue); }
    // Called at the start of a connection test.
    const TNotifyEvent& OnControlsToSettings() const { return FOnControlsToSettings; }
    void SetOnControlsToSettings(TNotifyEvent AValue) { FOnControlsToSettings = std::move(AValue); }

signals:
    // The settings mode has changed; GetSettingsMode tells the new one.
    void settingsModeChanged();

private:
    // The test itself: true with the shop, or false with the reason in AMessage.
    bool RunConnectionTest(QString& AMessage, TShopifyShop& AShop) const;
    // Whether the outcome of a test is shown in that mode.
    static bool ShowsResult(TAppSilentMode ASilentMode, bool AResult);
    static void ShowToast(bool ASuccess, const QString& AText);

    const std::unique_ptr<TAppSettings> FSettings;
    bool FIsSettingsChange = false;
    TNotifyEvent FOnSettingsToControls;
    TNotifyEvent FOnControlsToSettings;
    TAppSettingsMode FSettingsMode = TAppSettingsMode::Normal;
};
