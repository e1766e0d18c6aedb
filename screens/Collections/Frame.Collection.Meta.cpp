/*
 * Shows the collection's search-engine fields (page title, meta description and handle) in a keyed
 * property grid. Every editor is bound to the screen's current collection row. InitControls adds
 * the three rows, and the memo row for the description gets a fixed height. BindSource then binds
 * whatever rows the grid holds.
 */
#include "Frame.Collection.Meta.h"

#include "Qz.Data.Bind.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.StoreScreen.Helpers.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

TFrameCollectionMeta::TFrameCollectionMeta(QWidget* AOwner)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
{
    layout()->setContentsMargins(0, CTopMargin, 0, 0);
    vgData = new TQzKeyVerticalGrid(lClient);
    vgData->setObjectName(u"vgData"_s);
    vgData->SetShowDetails(true);
    // The minimum height holds for every row, while auto height lets longer content grow a row
    // past it.
    vgData->SetRowMinHeight(CRowMinHeight);
    vgData->SetRowAutoHeight(true);
    vgData->SetNamesColumnMinWidth(CNamesColumnMinWidth);
    lClient->layout()->addWidget(vgData);
}

QString TFrameCollectionMeta::GetTitle() const
{
    return tr("SEO");
}

QString TFrameCollectionMeta::GetImageName() const
{
    return u"seo"_s;
}

void TFrameCollectionMeta::InitControls()
{
    TFrameDetail::InitControls();
    const TPropertyRowDescription rows[] = {
        {.Key = u"seo_title"_s, .Caption = QT_TR_NOOP("Page title")},
        {.Key = u"seo_description"_s,
         .Caption = QT_TR_NOOP("Meta description"),
         .Editor = RowPropertiesClass<TVerticalGridRowMemoProperties>(),
         .Height = CDescriptionHeight},
        {.Key = u"handle"_s, .Caption = QT_TR_NOOP("URL & handle")},
    };
    // The class name is passed as the context under which the QT_TR_NOOP captions are marked.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}

void TFrameCollectionMeta::BindSource(TBindSourceDB& ABindSource)
{
    // The loop walks the grid's rows rather than a fixed key list, so each row present is bound to
    // the field its tag string names. Calling this before InitControls would bind nothing.
    for (const TQzVerticalGridRow* row : vgData->Rows())
        TBindingsListHelper::HCreateControlBind(BindingsList, row->TagString(),
                                                row->GetInlineEditor(), &ABindSource);
}
