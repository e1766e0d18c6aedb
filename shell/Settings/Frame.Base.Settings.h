#pragma once

// TFrameBaseSettings, the base of a page of the settings view (TViewSettings):
// a frame that copies between one store connection of the view's working
// copy (TConfigItem) and its controls, and sets the copy's changed flag when
// the user edits them.
//
// The view makes a page through TViewFactory (a registered page class can be
// made by name), then hands it the view model with SetViewModel before it
// shows the page or asks it to copy; the construction hooks
// (InitStyleLookups, InitControls) run before and do not use it.
//
// What the pages share: their header (a title, a description and a line
// under them), "Exit" (ends the application) and "Connect && Apply" (tests
// the connection and, when it passes, saves the copy and hides the view),
// both shown only in the first-run layout, and the connection test, which
// turns a text no connection can hold into an error toast before any request
// is sent.
//
// Main thread only. The view model is the view's; a page never owns it.

#include "Frame.Base.h"
#include "Qz.Classes.h"
#include "Shopify.Classes.h"

#include <QtCore/QString>
#include <QtWidgets/QBoxLayout>

class QAction;
class QLabel;
class QPushButton;
class TConfigItem;
class TFrameBaseSettings;
class TViewModelSettings;

// A button of the settings, 32 high and AWidth wide (wider where its caption
// needs it), that shows AAction's caption and enabled state and runs AAction
// when clicked; AParent owns it.
QPushButton* HNewActionButton(const QString& AName, QAction* AAction, int AWidth, QWidget* AParent);

// A class that descends from TFrameBaseSettings, as the registry finds it.
using TFrameBaseSettingsClass = TViewClassOf<TFrameBaseSettings>;

class TFrameBaseSettings : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CPadding = 24;
    static constexpr int CRowHeight = 32;
    static constexpr int CRowGap = 16;
    // Between a row's label and its control.
    static constexpr int CLabelGap = 6;
    static constexpr QRgb CHeaderLineColor = 0xFFCCD6DE;

    explicit TFrameBaseSettings(QWidget* AOwner = nullptr);
    ~TFrameBaseSettings() override;

    TViewModelSettings* ViewModel() const { return FViewModel; }
    void SetViewModel(TViewModelSettings* AValue) { FViewModel = AValue; }

    // DoSettingsToControls and DoControlsToSettings; a null item is passed on,
    // and the pages do nothing with it. ControlsToSettings raises
    // EArgumentException for a text that AItem cannot hold (a store name that
    // is no host label); what came before it in the page is written.
    void SettingsToControls(TConfigItem* AItem);
    void ControlsToSettings(TConfigItem* AItem);

    // The view model's TestConnection in ASilentMode. A page text that the
    // active connection cannot take fails the test with that reason as an
    // error toast, and nothing is sent.
    static bool TestConnection(TViewModelSettings& AViewModel, TAppSilentMode ASilentMode);
    // The test, silent on success; when it passes, the copy replaces the
    // application's settings and is saved. False when the test fails or the
    // file cannot be written (an error toast says why).
    static bool TestAndSave(TViewModelSettings& AViewModel);
    // AText as an error toast of the notification centre, when there is one.
    static void ShowError(const QString& AText);

signals:
    // The user changed a control, and the copy's changed flag is set.
    void settingsChanged();

protected:
    virtual void DoSettingsToControls(TConfigItem* /*AItem*/) { }
    virtual void DoControlsToSettings(TConfigItem* /*AItem*/) { }
    // The looks of the shared parts: the panel, the header and btnOk.
    void InitStyleLookups() override;
    // Exit and Connect && Apply show exactly in the first-run layout.
    void DoUpdateView(const TModelArgs& AArgs) override;

    // A user's change: the copy's changed flag, unless FChangeSettings
    // suppresses it while the page fills its controls.
    void SettingsChange();

    // Builds pnlClient ("container.with.border", 24 inside) in lClient, with
    // the header: lblHeaderTitle, lblHeaderDescr and the line under them.
    void BuildClient(const QString& ATitle, const QString& ADescription);
    // A label or control of the page, named; AddRow places it.
    QLabel* NewLabel(const QString& AName, const QString& AText);
    template <class T> T* NewControl(const QString& AName)
    {
        auto* control = new T(this);
        control->setObjectName(AName);
        return control;
    }
    // Adds a row named AName to pnlClient holding ALabel, then AControl (32
    // high) below it (TopToBottom) or after it (LeftToRight, the rest of the
    // row empty). The row takes both over.
    QWidget* AddRow(const QString& AName, QLabel* ALabel, QWidget* AControl,
                    QBoxLayout::Direction ADirection);
    // Builds lButtons at the bottom of pnlClient: AFirst (or nothing), btnExit
    // and btnOk with aConnectAndApply, both hidden.
    void BuildButtons(QPushButton* AFirst);
    // TestAndSave; when it succeeds, the view the page is in (the nearest
    // enclosing frame) is hidden.
    void ConnectAndApply();
    // Closes the application's main form, which ends the application.
    static void ExitApplication();

    QWidget* pnlClient = nullptr;
    QWidget* lHeader = nullptr;
    QLabel* lblHeaderTitle = nullptr;
    QLabel* lblHeaderDescr = nullptr;
    QWidget* lButtons = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnOk = nullptr;
    QAction* aConnectAndApply = nullptr;
    TSkipChange FChangeSettings;

private:
    TViewModelSettings* FViewModel = nullptr;
};
