#include "Frame.Location.Address.h"

#include "Qz.FMX.VerticalGrid.Properties.h"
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
    const auto edit = [this](const QString& AKey, const QString& ACaption, bool AReadOnly = false) {
        TVerticalGridRowParams params = TVerticalGridRowParams::Default().SetCaption(ACaption);
        if (AReadOnly)
            params.SetReadOnly();
        vgData->AddRow(AKey, params);
    };

    vgData->BeginUpdate();
    vgData->AddRow(
        u"countryCode"_s,
        TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowCountryEditProperties>())
            .SetCaption(tr("Country/region")));
    edit(u"address1"_s, tr("Address"));
    edit(u"address2"_s, tr("Apartment, suite, etc."));
    edit(u"city"_s, tr("City"));
    edit(u"zip"_s, tr("Postal code"));
    edit(u"phone"_s, tr("Phone"));
    edit(u"latitude"_s, tr("Latitude"), true);
    edit(u"longitude"_s, tr("Longitude"), true);
    edit(u"province"_s, tr("Provience"));
    edit(u"provinceCode"_s, tr("Provience code"));
    vgData->EndUpdate();
}
