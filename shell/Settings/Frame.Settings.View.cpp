#include "Frame.Settings.View.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.Settings.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

TFrameSettingView::TFrameSettingView(QWidget* AOwner)
    : TFrameBaseSettings(AOwner)
{
    BuildClient(u"View"_s, u"Setting views and additional options"_s);

    lShowIDs = new QWidget(pnlClient);
    lShowIDs->setObjectName(u"lShowIDs"_s);
    lShowIDs->setFixedHeight(CRowHeight);
    auto* showLayout = new QHBoxLayout(lShowIDs);
    showLayout->setContentsMargins(0, 0, 0, 0);
    LabelShowIDs = new QLabel(u"Show IDs"_s, lShowIDs);
    LabelShowIDs->setObjectName(u"LabelShowIDs"_s);
    showLayout->addWidget(LabelShowIDs);
    CheckBoxShowIDs = new TQzCheckBox(lShowIDs);
    CheckBoxShowIDs->setObjectName(u"CheckBoxShowIDs"_s);
    showLayout->addWidget(CheckBoxShowIDs);
    showLayout->addStretch();
    pnlClient->layout()->addWidget(lShowIDs);

    lApiKey = new QWidget(pnlClient);
    lApiKey->setObjectName(u"lApiKey"_s);
    auto* keyLayout = new QHBoxLayout(lApiKey);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    lblApiKey = new QLabel(u"API Key"_s, lApiKey);
    lblApiKey->setObjectName(u"lblApiKey"_s);
    keyLayout->addWidget(lblApiKey);
    edtApiKey = new TQzEdit(lApiKey);
    edtApiKey->setObjectName(u"edtApiKey"_s);
    keyLayout->addWidget(edtApiKey);
    lApiKey->hide();
    pnlClient->layout()->addWidget(lApiKey);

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
    if (AItem)
        AItem->SetShowIDs(CheckBoxShowIDs->isChecked());
}
