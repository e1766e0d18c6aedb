#include "Frame.Location.Details.h"

#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Shopify.Settings.h"
#include "Shopify.VerticalGrid.Properties.h"

using namespace Qt::StringLiterals;

TFrameLocationDetails::TFrameLocationDetails(QWidget* AOwner)
    : TFrameLocationRecord(AOwner, CNamesColumnWidth)
{
}

QString TFrameLocationDetails::GetTitle() const
{
    return tr("Details");
}

QString TFrameLocationDetails::GetImageName() const
{
    return u"details"_s;
}

void TFrameLocationDetails::InitRows()
{
    const auto edit = [this](const QString& AKey, const QString& ACaption) {
        vgData->AddRow(AKey, TVerticalGridRowParams::Default().SetCaption(ACaption));
    };
    const auto check = [this](const QString& AKey, const QString& ACaption,
                              const QString& ADetails = QString()) {
        vgData->AddRow(
            AKey,
            TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowCheckBoxProperties>())
                .SetCaption(ACaption)
                .SetDetails(ADetails));
    };

    vgData->BeginUpdate();
    const TConfigItem* config = AppSettings()->GetActiveConfig();
    if (config && config->ShowIDs())
        vgData->AddRow(u"id"_s, TVerticalGridRowIDEditProperties::DefaultParams());
    edit(u"name"_s, tr("Name"));
    check(u"isActive"_s, tr("Active"));
    check(u"fulfillsOnlineOrders"_s, tr("Fulfill online orders from this location"),
          tr("Inventory at this location is available for sale online."));
    check(u"addressVerified"_s, tr("Address verified"));
    check(u"activatable"_s, tr("Activatable"));
    check(u"deactivatable"_s, tr("Deactivatable"));
    check(u"deletable"_s, tr("Deletable"));
    edit(u"deactivatedAt"_s, tr("Deactivated at"));
    check(u"hasActiveInventory"_s, tr("Has active inventory"));
    check(u"hasUnfulfilledOrders"_s, tr("Has unfulfilled orders"));
    check(u"shipsInventory"_s, tr("Ships inventory"));
    edit(u"legacyResourceId"_s, tr("Legacy resource id"));
    vgData->EndUpdate();
}
