/*
 * Supplies the Address tab's title, icon name and ten rows keyed by view-table fields. The base
 * builds the grid, disables the editors and binds them.
 */
#include "Frame.Location.Address.h"

#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.VerticalGrid.Properties.h"

using namespace Qt::StringLiterals;

TFrameLocationAddress::TFrameLocationAddress(QWidget* AOwner)
    : TFrameLocationRecord(AOwner, CNamesColumnWidth)
{
}

QString TFrameLocationAddress::GetTitle() const
{
    return tr("Address");
}

QString TFrameLocationAddress::GetImageName() const
{
    return u"address"_s;
}

void TFrameLocationAddress::InitRows()
{
    using enum TPropertyRowDescription::TFlag;
    // Array order is display order. Rows without an Editor take the grid's default editor, and the
    // country row takes the country editor instead.
    const TPropertyRowDescription rows[] = {
        {.Key = u"countryCode"_s,
         .Caption = QT_TR_NOOP("Country/region"),
         .Editor = RowPropertiesClass<TVerticalGridRowCountryEditProperties>()},
        {.Key = u"address1"_s, .Caption = QT_TR_NOOP("Address")},
        {.Key = u"address2"_s, .Caption = QT_TR_NOOP("Apartment, suite, etc.")},
        {.Key = u"city"_s, .Caption = QT_TR_NOOP("City")},
        {.Key = u"zip"_s, .Caption = QT_TR_NOOP("Postal code")},
        {.Key = u"phone"_s, .Caption = QT_TR_NOOP("Phone")},
        {.Key = u"latitude"_s, .Caption = QT_TR_NOOP("Latitude"), .Flags = ReadOnly},
        {.Key = u"longitude"_s, .Caption = QT_TR_NOOP("Longitude"), .Flags = ReadOnly},
        {.Key = u"province"_s, .Caption = QT_TR_NOOP("Provience")},
        {.Key = u"provinceCode"_s, .Caption = QT_TR_NOOP("Provience code")},
    };
    // Captions are marked with QT_TR_NOOP and are translated here under the class name's context.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}
