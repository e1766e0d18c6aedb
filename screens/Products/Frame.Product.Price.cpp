#include "Frame.Product.Price.h"

#include "Frame.Product.Details.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

TFrameProductPrice::TFrameProductPrice(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    vgData = new TQzKeyVerticalGrid(lClient);
    vgData->setObjectName(u"vgData"_s);
    // Rows as high as the details tab's, names as wide as the variant
    // details' (which hold the same captions).
    vgData->SetRowMinHeight(TFrameProductDetails::CRowMinHeight);
    vgData->SetNamesColumnWidth(CNamesColumnWidth);
    lClient->layout()->addWidget(vgData);
    const auto price = RowPropertiesClass<TVerticalGridRowFloatEditProperties>();
    vgData->BeginUpdate();
    vgData->AddRow(u"price"_s,
                   TVerticalGridRowParams::Create(price).SetCaption(tr("Price")).SetValue(0));
    vgData->AddRow(
        u"compareAtPrice"_s,
        TVerticalGridRowParams::Create(price).SetCaption(tr("Compare at price")).SetValue(0));
    vgData->AddRow(
        u"unitCost"_s,
        TVerticalGridRowParams::Create(price).SetCaption(tr("Cost per item")).SetValue(0));
    vgData->AddRow(
        u"taxable"_s,
        TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowCheckBoxProperties>())
            .SetCaption(tr("Charge tax on this variant"))
            .SetValue(true));
    vgData->EndUpdate();
}

QString TFrameProductPrice::GetTitle() const
{
    return tr("Pricing");
}
