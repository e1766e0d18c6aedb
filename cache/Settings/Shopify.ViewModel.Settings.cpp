/*
 * Implements the settings view model: the constructor copies the application's settings into a
 * private working copy with its events disabled, every edit and choice goes to that copy, and
 * UpdateSettings copies it back and saves. FIsSettingsChange is the shared dirty flag, raised by
 * activation, renaming and adding, and cleared only by RestoreSettings. A connection test first
 * lets the view push its controls into the copy, then RunConnectionTest turns every failure into a
 * message instead of an exception. ShowsResult and ShowToast then decide whether and how the
 * outcome is shown.
 */
#include "Shopify.ViewModel.Settings.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.Notification.h"
#include "Qz.SysUtils.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.API.Types.h"

#include <exception>

namespace {

const QString TestConnectionMethod = QStringLiteral("TViewModelSettings.TestConnection");

// Prefers Message() of the library's Exception type, which is a QString; any other std::exception
// falls back to what(), read as UTF-8.
QString ExceptionMessage(const std::exception& AE)
{
    if (const auto* own = dynamic_cast<const Exception*>(&AE))
        return own->Message();
    return QString::fromUtf8(AE.what());
}

} // namespace

TViewModelSettings::TViewModelSettings(QObject* AParent)
    : QObject(AParent)
    , FSettings(std::make_unique<TAppSettings>())
{
    // Events are disabled before Assign, so copying the active connection into the copy already
    // runs with them off.
    FSettings->SetDisableEvents(true);
    FSettings->Assign(*AppSettings());
}

TViewModelSettings::~TViewModelSettings() = default;

void TViewModelSettings::UpdateSettings()
{
    const std::shared_ptr<TAppSettings> settings = AppSettings();
    // Assign comes before saving, so the saved file holds the edited copy rather than the old
    // settings.
    settings->Assign(*FSettings);
    settings->SaveSattings();
}

void TViewModelSettings::RestoreSettings()
{
    FSettings->Assign(*AppSettings());
    FIsSettingsChange = false;
}

bool TViewModelSettings::CheckConfigName(const QString& AConfigName, QString& AMessage) const
{
    AMessage.clear();
    // Trimming only decides emptiness: FindItem and the stored name get the name as typed.
    if (TQzStringHelper::Trim(AConfigName).isEmpty())
        AMessage = CEmptyConfigNameMessage;
    else if (FSettings->FindItem(AConfigName))
        AMessage = TQzStringHelper::HFormat(CConfigNameInUseFormat, AConfigName);
    // Each refusal fills AMessage, so an empty message is the only way to pass.
    return AMessage.isEmpty();
}

bool TViewModelSettings::AddNewConfig(const QString& AConfigName, TConfigItem*& AConfigItem)
{
    AConfigItem = nullptr;
    QString refused;
    if (!CheckConfigName(AConfigName, refused)) {
        Log::i(QStringLiteral("TViewModelSettings.AddNewConfig: ") + refused);
        return false;
    }
    AConfigItem = FSettings->CreateItem();
    AConfigItem->SetConfigName(AConfigName);
    // The name was just found unused, so it differs from the active one and ActivateConfig goes on
    // to activate the item; its result is ignored.
    ActivateConfig(AConfigName);
    return true;
}

bool TViewModelSettings::AddNewConfig(const QString& AConfigName)
{
    TConfigItem* item = nullptr;
    const bool created = AddNewConfig(AConfigName, item);
    if (created)
        FIsSettingsChange = true;
    return created;
}

bool TViewModelSettings::RenameConfig(const QString& ANewConfigName)
{
    TConfigItem* config = GetActiveConfig();
    if (!config)
        return false;
    QString refused;
    if (!CheckConfigName(ANewConfigName, refused)) {
        Log::i(QStringLiteral("TViewModelSettings.RenameConfig: ") + refused);
        return false;
    }
    config->SetConfigName(ANewConfigName);
    FIsSettingsChange = true;
    return true;
}

bool TViewModelSettings::DeleteConfig()
{
    TConfigItem* config = GetActiveConfig();
    if (!config)
        return false;
    return FSettings->RemoveItem(config);
}

bool TViewModelSettings::ActivateConfig(const QString& AConfigName)
{
    if (GetActiveConfigName() == AConfigName)
        return false;
    const bool activated = FSettings->Activate(AConfigName);
    // The flag is raised even when Activate fails, because a failed activation leaves the copy
    // with no active connection, which is a change too.
    FIsSettingsChange = true;
    return activated;
}

void TViewModelSettings::RefillConfigNames(QStringList* AList) const
{
    FSettings->GetConfigNames(AList);
}

bool TViewModelSettings::TestConnection(TAppSilentMode ASilentMode)
{
    // The view writes its controls into the copy first, so the test uses the values on screen, not
    // the last stored ones.
    if (FOnControlsToSettings)
        FOnControlsToSettings(*this);
    TShopifyShop shop;
    QString message;
    const bool result = RunConnectionTest(message, shop);
    // For example, with SilentOnTrueResult a passing test returns true without a toast, while a
    // failing one shows its message as an error.
    if (ShowsResult(ASilentMode, result)) {
        ShowToast(result,
                  result ? TQzStringHelper::HFormat(CStoreInfoFormat, {shop.FName, shop.FEmail})
                         : message);
    }
    return result;
}

TConfigItem* TViewModelSettings::GetActiveConfig() const
{
    return FSettings->GetActiveConfig();
}

QString TViewModelSettings::GetActiveConfigName() const
{
    return FSettings->GetActiveConfigName();
}

int TViewModelSettings::GetConfigCount() const
{
    return FSettings->GetCount();
}

void TViewModelSettings::SetSettingsMode(TAppSettingsMode AValue)
{
    if (AValue == FSettingsMode)
        return;
    FSettingsMode = AValue;
    emit settingsModeChanged();
}

bool TViewModelSettings::RunConnectionTest(QString& AMessage, TShopifyShop& AShop) const
{
    const TConfigItem* config = GetActiveConfig();
    if (!config) {
        AMessage = CNoActiveConfigMessage;
        return false;
    }
    TShopifyConnection connection;
    connection.SetCredentials(ConfigCredentials(config));
    try {
        return connection.TestConnection(AMessage, &AShop);
    } catch (const ENetHTTPClientException& E) {
        Log::Exception(E, TestConnectionMethod);
        AMessage = CUnreachablePrefix + E.Message();
    } catch (const std::exception& E) {
        // An unusable store name, an answer that is no JSON: the test has
        // failed all the same, and the user is told why.
        Log::Exception(E, TestConnectionMethod);
        AMessage = ExceptionMessage(E);
    }
    return false;
}

bool TViewModelSettings::ShowsResult(TAppSilentMode ASilentMode, bool AResult)
{
    switch (ASilentMode) {
    case TAppSilentMode::NonSilent:
        return true;
    case TAppSilentMode::Silent:
        return false;
    case TAppSilentMode::SilentOnTrueResult:
        return !AResult;
    case TAppSilentMode::SilentOnFalseResult:
        return AResult;
    }
    // Reached only for a value outside the four cases, and such a value shows the result.
    return true;
}

void TViewModelSettings::ShowToast(bool ASuccess, const QString& AText)
{
    std::shared_ptr<IQzNotificationCenter> centre;
    // Without a registered centre the outcome is only logged, and TestConnection's result is
    // unchanged.
    if (!TPlatformServicesHelper::HSupportsPlatformService(IQzNotificationCenter::IID(), centre)) {
        Log::w(QStringLiteral("TViewModelSettings: no notification centre to show: ") + AText);
        return;
    }
    try {
        if (ASuccess)
            centre->ShowSuccess(AText);
        else
            centre->ShowError(AText);
    } catch (const std::exception& E) {
        // The result stands; only its notice is lost.
        Log::Exception(E, TestConnectionMethod);
    }
}
