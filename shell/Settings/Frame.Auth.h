#pragma once

// TFrameAuth, the store-connection page of the settings view: the store's
// name (with the store domain after it), the Admin API access token (hidden
// until revealed) and "Test Connection"; in the first-run layout also "Exit"
// and "Connect && Apply". The page copies the active connection's store
// name, API key and token into its edits and back, as typed (untrimmed); the
// API key row stays hidden.
//
// "Test Connection" and "Connect && Apply" are enabled exactly while the
// store name and the token, trimmed of code units up to U+0020, are both not
// empty. A store name that is no host label ([A-Za-z0-9][A-Za-z0-9-]*) fails
// either with an error toast and sends nothing. The token is never logged or
// shown in a toast.
//
// Made by TViewFactory (registered by name); main thread only.

#include "Frame.Base.Settings.h"

class QAction;
class QLabel;
class QPushButton;
class TEditWithSuffix;
class TPasswordEdit;
class TQzEdit;

class TFrameAuth : public TFrameBaseSettings
{
    Q_OBJECT

public:
    explicit TFrameAuth(QWidget* AOwner = nullptr);
    ~TFrameAuth() override;

    QString GetTitle() const override;

protected:
    void InitStyleLookups() override;
    void InitControls() override;
    void DoSettingsToControls(TConfigItem* AItem) override;
    void DoControlsToSettings(TConfigItem* AItem) override;

private:
    // Both actions follow the store name and the token.
    void UpdateActions();
    void TestConnect();

    QWidget* lStoreName;
    QLabel* lblStoreName;
    TEditWithSuffix* edtStore;
    QWidget* lApiKey;
    QLabel* lblApiKey;
    TQzEdit* edtApiKey;
    QWidget* lApiPass;
    QLabel* lblPassword;
    TPasswordEdit* edtPassword;
    QAction* aTestConect;
    QPushButton* btnTestConnect;
};
