/*
 * Builds one vertical property grid in the frame's client area and fills it from a table of row
 * descriptions: a key, a caption, an editor class and a starting value. The constructor does all
 * of the setup, and GetTitle supplies the tab caption.
 */
#include "Frame.Product.Price.h"

#include "Frame.Product.Details.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.StoreScreen.Helpers.h"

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
    // The three money rows share this one float-edit editor descriptor.
    const auto price = RowPropertiesClass<TVerticalGridRowFloatEditProperties>();
    const TPropertyRowDescription rows[] = {
        {.Key = u"price"_s, .Caption = QT_TR_NOOP("Price"), .Editor = price, .Value = 0},
        {.Key = u"compareAtPrice"_s,
         .Caption = QT_TR_NOOP("Compare at price"),
         .Editor = price,
         .Value = 0},
        {.Key = u"unitCost"_s, .Caption = QT_TR_NOOP("Cost per item"), .Editor = price, .Value = 0},
        {.Key = u"taxable"_s,
         .Caption = QT_TR_NOOP("Charge tax on this variant"),
         .Editor = RowPropertiesClass<TVerticalGridRowCheckBoxProperties>(),
         .Value = true},
    };
    // The class name is passed so that the helper can look up the QT_TR_NOOP captions in this
    // class's translation context.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}

QString TFrameProductPrice::GetTitle() const
{
    return tr("Pricing");
}
