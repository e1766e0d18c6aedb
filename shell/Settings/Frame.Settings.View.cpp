/*
 * Builds the view-options page: a Show IDs check box row and a hidden API key row, each with its
 * label beside the control, plus a button row that holds only the shared Exit and Connect &&
 * Apply. Toggling the box or editing the key flags the working copy as changed. Only Show IDs is
 * copied to and from the connection, and filling it runs under the skip scope.
 */
#include "Frame.Settings.View.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.Settings.h"

#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

TFrameSettingView::TFrameSettingView(QWidget* AOwner)
    : TFrameBaseSettings(AOwner)
{
    BuildClient(u"View"_s, u"Setting views and additional options"_s);

    LabelShowIDs = NewLabel(u"LabelShowIDs"_s, u"Show IDs"_s);
    CheckBoxShowIDs = NewControl<TQzCheckBox>(u"CheckBoxShowIDs"_s);
    lShowIDs = AddRow(u"lShowIDs"_s, LabelShowIDs, CheckBoxShowIDs, QBoxLayout::LeftToRight);

    lblApiKey = NewLabel(u"lblApiKey"_s, u"API Key"_s);
    edtApiKey = NewControl<TQzEdit>(u"edtApiKey"_s);
    lApiKey = AddRow(u"lApiKey"_s, lblApiKey, edtApiKey, QBoxLayout::LeftToRight);
    // The key row is wired to change tracking but is never shown or copied.
    lApiKey->hide();

    BuildButtons(nullptr);

    connect(CheckBoxShowIDs, &QCheckBox::toggled, this, &TFrameSettingView::SettingsChange);
    connect(edtApiKey, &QLineEdit::textChanged, this, &TFrameSettingView::SettingsChange);
}

TFrameSettingView::~TFrameSettingView() = default;

QString TFrameSettingView::GetTitle() const
{
    return u"View settings"_s;
}

void TFrameSettingView::DoSettingsToControls(TConfigItem* AItem)
{
    if (!AItem)
        return;
    const TSkipChangeScope suppressed(FChangeSettings);
    CheckBoxShowIDs->setChecked(AItem->ShowIDs());
}

void TFrameSettingView::DoControlsToSettings(TConfigItem* AItem)
{
    // A null item leaves the connection untouched; otherwise the box's current state is written as
    // it is.
    if (AItem)
        AItem->SetShowIDs(CheckBoxShowIDs->isChecked());
}
