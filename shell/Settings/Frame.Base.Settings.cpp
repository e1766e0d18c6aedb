/*
 * Implements the machinery the settings pages share: a helper for action-bound buttons, the layout
 * builders, the copy hooks and the connection-test flow. A page's constructor must call
 * BuildClient first, because AddRow and BuildButtons append to pnlClient's layout. It then adds
 * its rows in order and ends with BuildButtons, so the buttons sit at the bottom. TestConnection
 * turns an EArgumentException into a logged warning and an error toast. TestAndSave chains the
 * test with UpdateSettings, and ConnectAndApply hides the enclosing frame when both succeed.
 */
#include "Frame.Base.Settings.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Forms.h"
#include "Qz.Logs.h"
#include "Qz.Notification.h"
#include "Qz.SysUtils.h"
#include "Shopify.ViewModel.Settings.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

QPushButton* HNewActionButton(const QString& AName, QAction* AAction, int AWidth, QWidget* AParent)
{
    auto* button = new QPushButton(AAction->text(), AParent);
    button->setObjectName(AName);
    // AWidth wide, or as wide as the caption needs in the font and padding
    // the style gives it, so that a caption is never clipped.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumWidth(AWidth);
    button->setFixedHeight(TFrameBaseSettings::CRowHeight);
    button->setCursor(Qt::PointingHandCursor);
    // The enabled state is copied once here; after that, the changed connection keeps the button's
    // text and enabled state in step with the action.
    button->setEnabled(AAction->isEnabled());
    // The button is the connection's context object, so the connection is dropped when the button
    // is destroyed.
    QObject::connect(AAction, &QAction::changed, button, [button, AAction] {
        button->setText(AAction->text());
        button->setEnabled(AAction->isEnabled());
    });
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    return button;
}

// ---------------------------------------------------------------------------
// TFrameBaseSettings

TFrameBaseSettings::TFrameBaseSettings(QWidget* AOwner)
    : TFrameBase(AOwner)
{
}

TFrameBaseSettings::~TFrameBaseSettings() = default;

void TFrameBaseSettings::SettingsToControls(TConfigItem* AItem)
{
    // Plain forwarding: the pages override only the Do hooks, and callers go through these
    // non-virtual entry points.
    DoSettingsToControls(AItem);
}

void TFrameBaseSettings::ControlsToSettings(TConfigItem* AItem)
{
    DoControlsToSettings(AItem);
}

bool TFrameBaseSettings::TestConnection(TViewModelSettings& AViewModel, TAppSilentMode ASilentMode)
{
    try {
        // Only EArgumentException is caught; any other exception from the test passes on to the
        // caller.
        return AViewModel.TestConnection(ASilentMode);
    } catch (const EArgumentException& E) {
        // Raised while the pages were copied into the connection, before the
        // request: the user's text is what is wrong.
        Log::w(u"TFrameBaseSettings.TestConnection: "_s + E.Message());
        ShowError(E.Message());
        return false;
    }
}

void TFrameBaseSettings::ShowError(const QString& AText)
{
    const std::shared_ptr<IQzNotificationCenter> centre = NotificationCenter();
    // With no notification centre, the message reaches only the log, and the user sees nothing.
    if (!centre) {
        Log::w(u"TFrameBaseSettings: no notification centre to show: "_s + AText);
        return;
    }
    centre->ShowError(AText);
}

void TFrameBaseSettings::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    // Each part is checked because a page that skips BuildClient or BuildButtons leaves these
    // members null.
    if (pnlClient)
        TControlHelper::HSetStyleLookup(pnlClient, u"container.with.border"_s);
    if (lblHeaderTitle)
        TControlHelper::HSetStyleLookup(lblHeaderTitle, u"label.header"_s);
    if (lblHeaderDescr)
        TControlHelper::HSetStyleLookup(lblHeaderDescr, u"label.descr"_s);
    if (btnOk)
        TControlHelper::HSetStyleLookup(btnOk, u"button.green"_s);
}

void TFrameBaseSettings::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // Without a view model the page counts as not first-run, so both buttons are hidden.
    const bool firstRun = FViewModel && FViewModel->GetSettingsMode() == TAppSettingsMode::FirstRun;
    if (btnExit)
        btnExit->setVisible(firstRun);
    if (btnOk)
        btnOk->setVisible(firstRun);
}

void TFrameBaseSettings::SettingsChange()
{
    // During a fill, the skip scope blocks the change; before SetViewModel, there is no copy to
    // flag.
    if (!FChangeSettings.CanUpdate() || !FViewModel)
        return;
    FViewModel->SetIsSettingsChange(true);
    emit settingsChanged();
}

void TFrameBaseSettings::BuildClient(const QString& ATitle, const QString& ADescription)
{
    // pnlClient's layout is what AddRow and BuildButtons later append to, so this must run before
    // either of them.
    pnlClient = new QWidget(lClient);
    pnlClient->setObjectName(u"pnlClient"_s);
    pnlClient->setAttribute(Qt::WA_StyledBackground);
    lClient->layout()->addWidget(pnlClient);
    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(CPadding, CPadding, CPadding, CPadding);
    clientLayout->setSpacing(CRowGap);

    lHeader = new QWidget(pnlClient);
    lHeader->setObjectName(u"lHeader"_s);
    auto* headerLayout = new QVBoxLayout(lHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(4);
    lblHeaderTitle = new QLabel(ATitle, lHeader);
    lblHeaderTitle->setObjectName(u"lblHeaderTitle"_s);
    headerLayout->addWidget(lblHeaderTitle);
    lblHeaderDescr = new QLabel(ADescription, lHeader);
    lblHeaderDescr->setObjectName(u"lblHeaderDescr"_s);
    lblHeaderDescr->setWordWrap(true);
    headerLayout->addWidget(lblHeaderDescr);
    headerLayout->addSpacing(CRowGap - 4);
    auto* line = new QFrame(lHeader);
    line->setObjectName(u"lineHeader"_s);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(CHeaderLineColor));
    line->setPalette(palette);
    headerLayout->addWidget(line);
    clientLayout->addWidget(lHeader);
}

QLabel* TFrameBaseSettings::NewLabel(const QString& AName, const QString& AText)
{
    auto* label = new QLabel(AText, this);
    label->setObjectName(AName);
    return label;
}

QWidget* TFrameBaseSettings::AddRow(const QString& AName, QLabel* ALabel, QWidget* AControl,
                                    QBoxLayout::Direction ADirection)
{
    auto* row = new QWidget(pnlClient);
    row->setObjectName(AName);
    auto* layout = new QBoxLayout(ADirection, row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Rows with the label above the control keep 6 between them; rows with the two side by side
    // keep 16.
    layout->setSpacing(ADirection == QBoxLayout::TopToBottom ? CLabelGap : CRowGap);
    ALabel->setParent(row);
    layout->addWidget(ALabel);
    AControl->setParent(row);
    // Every row control is fixed at 32 high, the same height as the action buttons.
    AControl->setFixedHeight(CRowHeight);
    layout->addWidget(AControl);
    // The trailing stretch keeps a side-by-side control at its own width instead of spreading it
    // across the row.
    if (ADirection == QBoxLayout::LeftToRight)
        layout->addStretch();
    pnlClient->layout()->addWidget(row);
    return row;
}

void TFrameBaseSettings::BuildButtons(QPushButton* AFirst)
{
    // The action is owned by the frame; btnOk follows its caption and enabled state through
    // HNewActionButton.
    aConnectAndApply = new QAction(u"Connect && Apply"_s, this);
    aConnectAndApply->setObjectName(u"aConnectAndApply"_s);
    connect(aConnectAndApply, &QAction::triggered, this, &TFrameBaseSettings::ConnectAndApply);

    lButtons = new QWidget(pnlClient);
    lButtons->setObjectName(u"lButtons"_s);
    lButtons->setFixedHeight(CRowHeight);
    auto* layout = new QHBoxLayout(lButtons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // When given, AFirst sits at the left, and the stretch pushes Exit and btnOk to the right.
    if (AFirst) {
        AFirst->setParent(lButtons);
        layout->addWidget(AFirst);
    }
    layout->addStretch();
    btnExit = new QPushButton(u"Exit"_s, lButtons);
    btnExit->setObjectName(u"btnExit"_s);
    btnExit->setFixedSize(80, CRowHeight);
    btnExit->setCursor(Qt::PointingHandCursor);
    // Both buttons start hidden; DoUpdateView shows them only in the first-run layout.
    btnExit->hide();
    connect(btnExit, &QPushButton::clicked, this, &TFrameBaseSettings::ExitApplication);
    layout->addWidget(btnExit);
    btnOk = HNewActionButton(u"btnOk"_s, aConnectAndApply, 140, lButtons);
    btnOk->hide();
    layout->addWidget(btnOk);
    pnlClient->layout()->addWidget(lButtons);
}

bool TFrameBaseSettings::TestAndSave(TViewModelSettings& AViewModel)
{
    // The test runs in the mode that stays quiet when it passes, and a failure stops here before
    // anything is saved.
    if (!TestConnection(AViewModel, TAppSilentMode::SilentOnTrueResult))
        return false;
    try {
        // Reached only after a passing test, so a copy that fails to connect is never written.
        AViewModel.UpdateSettings();
    } catch (const Exception& E) {
        // The settings file could not be written: the copy is applied, but
        // the user must know that it was not kept.
        Log::Exception(E, u"TFrameBaseSettings.TestAndSave"_s);
        ShowError(E.Message());
        return false;
    }
    return true;
}

void TFrameBaseSettings::ConnectAndApply()
{
    if (!FViewModel || !TestAndSave(*FViewModel))
        return;
    // Starts from the parent, so the page itself is skipped, and hides the nearest enclosing
    // TFrameBase; if there is none, nothing is hidden.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<TFrameBase*>(parent)) {
            frame->Hide();
            return;
        }
    }
}

void TFrameBaseSettings::ExitApplication()
{
    // Without a main form, nothing happens.
    if (QWidget* form = TApplicationHelper::HMainForm())
        form->close();
}
