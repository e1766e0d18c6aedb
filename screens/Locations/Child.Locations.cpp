/*
 * Builds the Locations list screen on TChildListView: the title, a description line, and the
 * base's grid panel placed above a splitter holding the detail tabs. It declares three read-only
 * columns, adds the Details and Address tabs, and passes each tab only the current location's id.
 */
#include "Child.Locations.h"

#include "Frame.Filter.Locations.h"
#include "Frame.Location.Address.h"
#include "Frame.Location.Details.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Shopify.ViewModel.Locations.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

using namespace Qt::StringLiterals;

TChildLocations::TChildLocations(QWidget* AOwner)
    : TChildListView(AOwner, u"pnlContainer"_s, u"DataG"_s)
{
    LabelTitle->setText(u"Locations"_s);

    // The static_cast requires lClient's layout to be a QBoxLayout; addSpacing below needs it.
    auto* clientLayout = static_cast<QBoxLayout*>(lClient->layout());
    auto* description = new QLabel(
        u"Manage the places you stock inventory, fulfill orders, and sell products"_s, lClient);
    description->setObjectName(u"Label1"_s);
    TControlHelper::HSetStyleLookup(description, u"listboxitemdetaillabel"_s);
    clientLayout->addWidget(description);
    clientLayout->addSpacing(CDescriptionSpacing);

    QWidget* leftSide = TStoreScreenHelper::HNewLayout(u"LLeftSide"_s);
    // The base's grid panel moves into the left side, which becomes the splitter's upper part
    // above details 375 high.
    leftSide->layout()->addWidget(pnlGrid);
    splDetails = NewDetailsSplitter(u"splDetails"_s, leftSide, CDetailsHeight, lClient);
    // Stretch 1 gives the splitter all of lClient's remaining height.
    clientLayout->addWidget(splDetails, 1);
}

QString TChildLocations::GetImageName() const
{
    return u"location"_s;
}

TFrameFilterLocations* TChildLocations::Filter() const
{
    // Relies on CreateFilter having made a TFrameFilterLocations.
    return static_cast<TFrameFilterLocations*>(FilterPanel());
}

void TChildLocations::InitControls()
{
    TChildListView::InitControls();
    // The tabs are added before FollowViewData, so they exist when view-table changes start to be
    // followed.
    AddDetailFrames<TFrameLocationDetails, TFrameLocationAddress>();
    FollowViewData();
}

TViewModelChildClass TChildLocations::GetViewModelClass() const
{
    return TViewModelChildClass::Of<TViewModelLocations>();
}

TFrameFilter* TChildLocations::CreateFilter(QWidget* ADrawer) const
{
    return TViewFactory::Create<TFrameFilterLocations>(ADrawer);
}

void TChildLocations::DeclareColumns()
{
    using enum TColumnDescription::TStyle;
    using enum TColumnDescription::TFlag;
    // Field, header, width, minimum, maximum, style, flags. The name is a
    // proper name's header, not translated.
    static constexpr TColumnDescription columns[] = {
        {u"name", "Name", 250, 20, 800, String, ReadOnly | Verbatim},
        {u"isActive", QT_TR_NOOP("Is Active"), 80, 80, 80, Check, ReadOnly},
        {u"formatted", QT_TR_NOOP("Address"), 250, 250, 250, String, ReadOnly},
    };
    // The class name is passed as the context the headers were marked in with QT_TR_NOOP.
    TStoreScreenHelper::HDeclareColumns(LinkGridToDataSource, columns,
                                        staticMetaObject.className());
}

TModelArgs TChildLocations::DetailArgs(const QString& AID, const TFrameBase& /*AFrame*/) const
{
    // AFrame is ignored, so both tabs get the same arguments and never a reload flag.
    return {{TModelArgNames::ID, AID}};
}
