/*
 * Builds the store-connection settings page: the header, three rows with the label above the edit
 * (store name, API key, token) and a button row that starts with Test Connection. Typing in any
 * edit marks the working copy changed through SettingsChange. Typing in the store name or the
 * token also re-evaluates whether both actions are enabled. Filling the edits from a connection
 * runs inside a skip scope, so loading values does not count as a user's change.
 */
#include "Frame.Auth.h"

#include "Qz.FMX.Controls.h"
#include "Qz.SysUtils.h"
#include "Shopify.Config.h"
#include "Shopify.FMX.CredentialEdits.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.Settings.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

TFrameAuth::TFrameAuth(QWidget* AOwner)
    : TFrameBaseSettings(AOwner)
{
    BuildClient(u"Connect to Shopify"_s,
                u"Specify your private app credentials to start working with your Shopify "
                u"store."_s);

    lblStoreName = NewLabel(u"lblStoreName"_s, u"Shop name"_s);
    edtStore = NewControl<TEditWithSuffix>(u"edtStore"_s);
    lStoreName = AddRow(u"lStoreName"_s, lblStoreName, edtStore, QBoxLayout::TopToBottom);

    lblApiKey = NewLabel(u"lblApiKey"_s, u"API Key"_s);
    edtApiKey = NewControl<TQzEdit>(u"edtApiKey"_s);
    lApiKey = AddRow(u"lApiKey"_s, lblApiKey, edtApiKey, QBoxLayout::TopToBottom);
    // The API key row is built and wired like the others, so its text still copies to and from the
    // connection, but it is never shown.
    lApiKey->hide();

    lblPassword = NewLabel(u"lblPassword"_s, u"API Password"_s);
    edtPassword = NewControl<TPasswordEdit>(u"edtPassword"_s);
    lApiPass = AddRow(u"lApiPass"_s, lblPassword, edtPassword, QBoxLayout::TopToBottom);

    aTestConect = new QAction(u"Test Connection"_s, this);
    aTestConect->setObjectName(u"aTestConect"_s);
    btnTestConnect = HNewActionButton(u"btnTestConnect"_s, aTestConect, 140, this);
    // BuildButtons creates aConnectAndApply, which UpdateActions dereferences, so the button row
    // must exist before UpdateActions first runs; it also moves btnTestConnect into that row.
    BuildButtons(btnTestConnect);

    for (TQzEdit* edit :
         {static_cast<TQzEdit*>(edtStore), edtApiKey, static_cast<TQzEdit*>(edtPassword)})
        connect(edit, &QLineEdit::textChanged, this, &TFrameAuth::SettingsChange);
    // The API key is left out here because it plays no part in enabling the actions.
    for (TQzEdit* edit : {static_cast<TQzEdit*>(edtStore), static_cast<TQzEdit*>(edtPassword)})
        connect(edit, &QLineEdit::textChanged, this, &TFrameAuth::UpdateActions);
    connect(aTestConect, &QAction::triggered, this, &TFrameAuth::TestConnect);
}

TFrameAuth::~TFrameAuth() = default;

QString TFrameAuth::GetTitle() const
{
    return u"Store connection"_s;
}

void TFrameAuth::InitStyleLookups()
{
    TFrameBaseSettings::InitStyleLookups();
    TControlHelper::HSetStyleLookup(edtStore, u"edit.with.suffix"_s);
}

void TFrameAuth::InitControls()
{
    TFrameBaseSettings::InitControls();
    // The label keeps its object name from construction but shows this caption once the controls
    // are set up.
    lblPassword->setText(u"Admin API access token"_s);
    // The host the connection is made to: the store name, a full stop and
    // the store domain.
    edtStore->SetSuffix(u"."_s + TShopifyConfig::StoreDomain());
    // Sets the actions' starting state for whatever the edits already hold, since textChanged only
    // covers later edits.
    UpdateActions();
}

void TFrameAuth::DoSettingsToControls(TConfigItem* AItem)
{
    if (!AItem)
        return;
    // While this scope lives, the textChanged signals raised by setText still reach
    // SettingsChange, but they neither set the changed flag nor emit settingsChanged.
    const TSkipChangeScope suppressed(FChangeSettings);
    edtStore->setText(AItem->StoreName());
    edtApiKey->setText(AItem->ApiKey());
    edtPassword->setText(AItem->ApiPass());
}

void TFrameAuth::DoControlsToSettings(TConfigItem* AItem)
{
    if (!AItem)
        return;
    AItem->SetStoreName(edtStore->text());
    AItem->SetApiKey(edtApiKey->text());
    AItem->SetApiPass(edtPassword->text());
}

void TFrameAuth::UpdateActions()
{
    // Example: a store name of only spaces trims to empty, so both actions stay disabled even when
    // a token is filled in.
    const bool enabled = !TQzStringHelper::Trim(edtStore->text()).isEmpty()
        && !TQzStringHelper::Trim(edtPassword->text()).isEmpty();
    aTestConect->setEnabled(enabled);
    aConnectAndApply->setEnabled(enabled);
}

void TFrameAuth::TestConnect()
{
    // Without a view model the click does nothing; the returned result is not used here.
    if (TViewModelSettings* viewModel = ViewModel())
        TestConnection(*viewModel, TAppSilentMode::NonSilent);
}
