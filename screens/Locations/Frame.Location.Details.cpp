/*
 * Supplies the Details tab's title, icon name and thirteen rows keyed by view-table fields. Flag
 * fields use a shared check-box editor, and the other fields use the grid's default editor. The
 * base disables and binds them all.
 */
#include "Frame.Location.Details.h"

#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Shopify.StoreScreen.Helpers.h"

using namespace Qt::StringLiterals;

// Names column 155 wide.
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
    using enum TPropertyRowDescription::TFlag;
    // One editor class value is reused for every boolean row.
    const auto check = RowPropertiesClass<TVerticalGridRowCheckBoxProperties>();
    const TPropertyRowDescription rows[] = {
        {.Key = u"id"_s, .Flags = StoreID},
        {.Key = u"name"_s, .Caption = QT_TR_NOOP("Name")},
        {.Key = u"isActive"_s, .Caption = QT_TR_NOOP("Active"), .Editor = check},
        {.Key = u"fulfillsOnlineOrders"_s,
         .Caption = QT_TR_NOOP("Fulfill online orders from this location"),
         .Details = QT_TR_NOOP("Inventory at this location is available for sale online."),
         .Editor = check},
        {.Key = u"addressVerified"_s, .Caption = QT_TR_NOOP("Address verified"), .Editor = check},
        {.Key = u"activatable"_s, .Caption = QT_TR_NOOP("Activatable"), .Editor = check},
        {.Key = u"deactivatable"_s, .Caption = QT_TR_NOOP("Deactivatable"), .Editor = check},
        {.Key = u"deletable"_s, .Caption = QT_TR_NOOP("Deletable"), .Editor = check},
        {.Key = u"deactivatedAt"_s, .Caption = QT_TR_NOOP("Deactivated at")},
        {.Key = u"hasActiveInventory"_s,
         .Caption = QT_TR_NOOP("Has active inventory"),
         .Editor = check},
        {.Key = u"hasUnfulfilledOrders"_s,
         .Caption = QT_TR_NOOP("Has unfulfilled orders"),
         .Editor = check},
        {.Key = u"shipsInventory"_s, .Caption = QT_TR_NOOP("Ships inventory"), .Editor = check},
        {.Key = u"legacyResourceId"_s, .Caption = QT_TR_NOOP("Legacy resource id")},
    };
    // Captions are marked with QT_TR_NOOP and are translated here under the class name's context.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}
