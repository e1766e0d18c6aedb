#pragma once

// TFrameSettingView, a settings page of view options: "Show IDs", whether the
// detail frames show the records' ids, for the active connection. Its class
// is registered for making by name; the settings view does not add it.
// Exit and "Connect && Apply" show only in the first-run layout and are
// always enabled; a hidden "API Key" row counts as a change when edited.
//
// Made by TViewFactory; main thread only.

#include "Frame.Base.Settings.h"

class QLabel;
class TQzCheckBox;
class TQzEdit;

class TFrameSettingView : public TFrameBaseSettings
{
    Q_OBJECT

public:
    explicit TFrameSettingView(QWidget* AOwner = nullptr);
    ~TFrameSettingView() override;

    QString GetTitle() const override;

protected:
    void DoSettingsToControls(TConfigItem* AItem) override;
    void DoControlsToSettings(TConfigItem* AItem) override;

private:
    QWidget* lShowIDs;
    QLabel* LabelShowIDs;
    TQzCheckBox* CheckBoxShowIDs;
    QWidget* lApiKey;
    QLabel* lblApiKey;
    TQzEdit* edtApiKey;
};
