/*
 * Sets up the collection's "Details" property grid and binds its editors to the screen's bind
 * source. The constructor puts an empty keyed grid in the client area, and InitControls then adds
 * the rows. BindSource binds the plain editors at once. The sort-order drop-down is bound later,
 * through BindSortOrder, because the fill link needs the grid's inline combo, and the code waits
 * for the grid's style to reach the applied state before using it. A flag makes that binding run
 * at most once per frame.
 */
#include "Frame.Collection.Details.h"

#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.FillLink.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.StoreScreen.Helpers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

namespace {

// Each key names both a grid row and the field of the collection row it edits. "sortOrder" is also
// the value field read from the sort-order source, and "sort_order_title" is the text the
// drop-down shows.
const QString CCollectionDetailsID = u"id"_s;
const QString CCollectionDetailsTitle = u"title"_s;
const QString CCollectionDetailsDescription = u"description"_s;
const QString CCollectionDetailsSortOrder = u"sortOrder"_s;
const QString CCollectionDetailsSortOrderTitle = u"sort_order_title"_s;

} // namespace

TFrameCollectionDetails::TFrameCollectionDetails(QWidget* AOwner)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
{
    layout()->setContentsMargins(0, CTopMargin, 0, 0);
    vgData = new TQzKeyVerticalGrid(lClient);
    vgData->setObjectName(u"vgData"_s);
    vgData->SetShowDetails(true);
    vgData->SetRowAutoHeight(true);
    vgData->SetRowMinHeight(CRowMinHeight);
    vgData->SetNamesColumnMinWidth(CNamesColumnMinWidth);
    vgData->SetNamesColumnWidth(CNamesColumnWidth);
    lClient->layout()->addWidget(vgData);
}

QString TFrameCollectionDetails::GetTitle() const
{
    return tr("Details");
}

QString TFrameCollectionDetails::GetImageName() const
{
    return u"details"_s;
}

QComboBox* TFrameCollectionDetails::SortOrderCombo() const
{
    // Null when no "sortOrder" row has been added yet, or when that row's inline editor is not a
    // QComboBox.
    const TQzVerticalGridRow* row = vgData->GetRow(CCollectionDetailsSortOrder);
    return row ? qobject_cast<QComboBox*>(row->GetInlineEditor()) : nullptr;
}

TLinkFillControlToField* TFrameCollectionDetails::HLinkSortOrder(TBindingsList* AList,
                                                                 QComboBox* ACombo,
                                                                 TBindSourceDB& ABindSource,
                                                                 TDataSource* ASortOrders)
{
    // A null combo also returns null with no link made. A null AList still makes the link, but no
    // list holds it.
    if (!ACombo || !ASortOrders)
        return nullptr;
    auto* link = new TLinkFillControlToField(
        ACombo, ABindSource.DataSource(), CCollectionDetailsSortOrder, ASortOrders,
        CCollectionDetailsSortOrder, CCollectionDetailsSortOrderTitle);
    if (AList)
        AList->Add(link);
    return link;
}

void TFrameCollectionDetails::InitControls()
{
    TFrameDetail::InitControls();
    // The inherited setup runs first, and the four rows are added after it.
    InitRows();
}

void TFrameCollectionDetails::InitRows()
{
    using enum TPropertyRowDescription::TFlag;
    const TPropertyRowDescription rows[] = {
        {.Key = CCollectionDetailsID, .Flags = StoreID},
        {.Key = CCollectionDetailsTitle, .Caption = QT_TR_NOOP("Title")},
        {.Key = CCollectionDetailsDescription,
         .Caption = QT_TR_NOOP("Description"),
         .Editor = RowPropertiesClass<TVerticalGridRowMemoProperties>(),
         .Height = CDescriptionHeight},
        {.Key = CCollectionDetailsSortOrder,
         .Caption = QT_TR_NOOP("Sort order"),
         .Editor = RowPropertiesClass<TVerticalGridRowComboBoxProperties>()},
    };
    // The class name goes with the rows, matching the context under which QT_TR_NOOP marks the
    // captions.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}

void TFrameCollectionDetails::BindSource(TBindSourceDB& ABindSource)
{
    for (const QString& key :
         {CCollectionDetailsID, CCollectionDetailsTitle, CCollectionDetailsDescription}) {
        // A key whose row was not added, as can happen with the id row, is skipped with no bind.
        if (const TQzVerticalGridRow* row = vgData->GetRow(key))
            TBindingsListHelper::HCreateControlBind(BindingsList, key, row->GetInlineEditor(),
                                                    &ABindSource);
    }
    // The grid's style may have been applied before the bind source came.
    if (vgData->StyleState() == TStyleState::Applied)
        BindSortOrder();
    else
        connect(vgData, &TQzKeyVerticalGrid::applyStyleLookup, this,
                &TFrameCollectionDetails::BindSortOrder);
}

void TFrameCollectionDetails::BindSortOrder()
{
    // The flag is set before any work, so a later style signal, or this call racing the direct
    // call in BindSource, does nothing. It stays set even when the model or bind source is
    // missing, so there is never a second try.
    if (FSortOrderBound)
        return;
    FSortOrderBound = true;
    disconnect(vgData, &TQzKeyVerticalGrid::applyStyleLookup, this,
               &TFrameCollectionDetails::BindSortOrder);
    const auto* sortOrders = ModelFactory().GetModel<TModelCollectionSortOrder>(false);
    // Nothing is bound unless both the frame's bind source and the shared sort-order model exist.
    if (TBindSourceDB* bindSource = BindSourceDB(); bindSource && sortOrders)
        HLinkSortOrder(BindingsList, SortOrderCombo(), *bindSource, &sortOrders->GetBindSource());
}
