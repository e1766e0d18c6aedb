/*
 * The base of the location tabs. The constructor lays out the keyed grid, InitControls asks the
 * descendant for rows and disables their editors, and BindSource binds each editor to the field
 * named by its row's tag. InitRows must have run before BindSource, or there is nothing to bind.
 */
#include "Frame.Location.Record.h"

#include "Qz.Data.Bind.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.VerticalGrid.h"

#include <QtWidgets/QLayout>

TFrameLocationRecord::TFrameLocationRecord(QWidget* AOwner, int ANamesColumnWidth)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
{
    layout()->setContentsMargins(0, CTopMargin, 0, 0);
    vgData = new TQzKeyVerticalGrid(lClient);
    vgData->setObjectName(QStringLiteral("vgData"));
    vgData->SetShowDetails(true);
    vgData->SetRowAutoHeight(true);
    vgData->SetRowMinHeight(CRowMinHeight);
    vgData->SetNamesColumnMinWidth(CNamesColumnMinWidth);
    // Each descendant passes its own width; the minimum is 100.
    vgData->SetNamesColumnWidth(ANamesColumnWidth);
    lClient->layout()->addWidget(vgData);
}

void TFrameLocationRecord::InitControls()
{
    TFrameDetail::InitControls();
    InitRows();
    // The loop runs after InitRows, so every row added there is covered; rows added later are not.
    for (const TQzVerticalGridRow* row : vgData->Rows()) {
        if (QWidget* editor = row->GetInlineEditor())
            editor->setEnabled(false);
    }
}

void TFrameLocationRecord::BindSource(TBindSourceDB& ABindSource)
{
    for (const TQzVerticalGridRow* row : vgData->Rows()) {
        // Rows without an inline editor get no binding. The field name is the row's tag, that is,
        // its key.
        if (QWidget* editor = row->GetInlineEditor())
            TBindingsListHelper::HCreateControlBind(BindingsList, row->TagString(), editor,
                                                    &ABindSource);
    }
}
