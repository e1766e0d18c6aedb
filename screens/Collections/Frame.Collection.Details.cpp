#include "Frame.Collection.Details.h"

#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.FillLink.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.Settings.h"
#include "Shopify.VerticalGrid.Properties.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

namespace {

const QString CID = u"id"_s;
const QString CTitle = u"title"_s;
const QString CDescription = u"description"_s;
const QString CSortOrder = u"sortOrder"_s;
const QString CSortOrderTitle = u"sort_order_title"_s;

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
    const TQzVerticalGridRow* row = vgData->GetRow(CSortOrder);
    return row ? qobject_cast<QComboBox*>(row->GetInlineEditor()) : nullptr;
}

TLinkFillControlToField* TFrameCollectionDetails::HLinkSortOrder(TBindingsList* AList,
                                                                 QComboBox* ACombo,
                                                                 TBindSourceDB& ABindSource,
                                                                 TDataSource* ASortOrders)
{
    if (!ACombo || !ASortOrders)
        return nullptr;
    auto* link = new TLinkFillControlToField(ACombo, ABindSource.DataSource(), CSortOrder,
                                             ASortOrders, CSortOrder, CSortOrderTitle);
    if (AList)
        AList->Add(link);
    return link;
}

void TFrameCollectionDetails::InitControls()
{
    TFrameDetail::InitControls();
    InitRows();
}

void TFrameCollectionDetails::InitRows()
{
    vgData->BeginUpdate();
    const TConfigItem* config = AppSettings()->GetActiveConfig();
    if (config && config->ShowIDs())
        vgData->AddRow(CID, TVerticalGridRowIDEditProperties::DefaultParams());
    vgData->AddRow(CTitle, TVerticalGridRowParams::Default().SetCaption(tr("Title")));
    vgData
        ->AddRow(
            CDescription,
            TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowMemoProperties>())
                .SetCaption(tr("Description")))
        ->SetHeight(CDescriptionHeight);
    vgData->AddRow(
        CSortOrder,
        TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowComboBoxProperties>())
            .SetCaption(tr("Sort order")));
    vgData->EndUpdate();
}

void TFrameCollectionDetails::BindSource(TBindSourceDB& ABindSource)
{
    for (const QString& key : {CID, CTitle, CDescription}) {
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
    if (FSortOrderBound)
        return;
    FSortOrderBound = true;
    disconnect(vgData, &TQzKeyVerticalGrid::applyStyleLookup, this,
               &TFrameCollectionDetails::BindSortOrder);
    const auto* sortOrders = ModelFactory().GetModel<TModelCollectionSortOrder>(false);
    if (TBindSourceDB* bindSource = BindSourceDB(); bindSource && sortOrders)
        HLinkSortOrder(BindingsList, SortOrderCombo(), *bindSource, &sortOrders->GetBindSource());
}
