/*
 * Shows one location's stock level and lets its "Available" quantity be adjusted. The constructor
 * takes the levels view model from the nearest TFrameBase that encloses its owner, then builds the
 * name label and the grid. RefreshLocationsControls fills the label, the tag string and the rows
 * from the current row of that view model's data, and puts an arrow button inside the read-only
 * "Available" editor. The button opens the adjust popup, which is made once; its queued closed()
 * reaches AdjustPopupClosed, which queues the adjustment through the view model and shows the new
 * quantity. The rows and the button are held by QPointer, which turns null once the object they
 * point to is deleted.
 */
#include "Frame.Inventory.LevelLocation.h"

#include "Frame.Inventory.AdjustQuantity.h"
#include "Qz.DB.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Qz.Logs.h"
#include "Shopify.Settings.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "Shopify.ViewModel.InventoryLevels.h"

#include <QtCore/QLocale>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString CLocationID = u"location_id"_s;
const QString CAvailable = u"available"_s;

// An ID row with its default params, given a caption and a value.
TVerticalGridRowParams IDRow(const QString& ACaption, const QVariant& AValue)
{
    return TVerticalGridRowIDEditProperties::DefaultParams().SetCaption(ACaption).SetValue(AValue);
}

TVerticalGridRowParams QuantityRow(const QString& ACaption, const QVariant& AValue)
{
    return TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowIntEditProperties>())
        .SetCaption(ACaption)
        .SetValue(AValue);
}

// Null for a null row, and for a row whose inline editor is not a QLineEdit, since qobject_cast
// gives null in both cases.
QLineEdit* EditOf(const TQzVerticalGridRow* ARow)
{
    return ARow ? qobject_cast<QLineEdit*>(ARow->GetInlineEditor()) : nullptr;
}

} // namespace

TFrameInventoryLevelLocation::TFrameInventoryLevelLocation(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    // AOwner itself is tried first. The search stops at the first TFrameBase found, so FViewModel
    // stays whatever its cast gives; when it is null, RefreshLocationsControls does nothing.
    for (QWidget* owner = AOwner; owner; owner = owner->parentWidget()) {
        if (const auto* frame = qobject_cast<TFrameBase*>(owner)) {
            FViewModel = frame->CastViewModelAs<TViewModelInventoryLevels>();
            break;
        }
    }
    // A fixed vertical policy keeps the frame at its size hint, the height of the label and the
    // auto-height grid, inside its owner's layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* clientLayout = qobject_cast<QBoxLayout*>(lClient->layout());
    clientLayout->setContentsMargins(0, 0, 0, CBottomGap);

    Label1 = new QLabel(lClient);
    Label1->setObjectName(u"Label1"_s);
    Label1->setContentsMargins(1, 2, 0, 2);
    clientLayout->addWidget(Label1);

    vgData = CreateGrid(lClient);
    clientLayout->addWidget(vgData);
}

TQzKeyVerticalGrid* TFrameInventoryLevelLocation::CreateGrid(QWidget* AParent)
{
    auto* grid = new TQzKeyVerticalGrid(AParent);
    grid->setObjectName(u"vgData"_s);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->SetShowDetails(true);
    grid->SetRowAutoHeight(true);
    grid->SetRowMinHeight(CRowMinHeight);
    grid->SetNamesColumnMinWidth(CNamesColumnMinWidth);
    grid->SetNamesColumnWidth(CNamesColumnWidth);
    grid->SetAutoHeigth(true);
    return grid;
}

QString TFrameInventoryLevelLocation::GetTitle() const
{
    return tr("Location");
}

QString TFrameInventoryLevelLocation::GetImageName() const
{
    return u"quantity"_s;
}

void TFrameInventoryLevelLocation::RefreshLocationsControls()
{
    if (!FViewModel)
        return;
    const TDataSet& levels = FViewModel->GetViewData();
    // Every path after BeginUpdate must reach EndUpdate, the early return below included.
    vgData->BeginUpdate();
    vgData->Clear();
    Label1->setText(levels.FieldByName(u"location_name"_s).AsString());
    // The tag string is the location id that IsAdjusting and AdjustAvailable are keyed by.
    SetTagString(levels.FieldByName(CLocationID).AsString());
    if (TagString().isEmpty()) {
        vgData->EndUpdate();
        return;
    }
    // The ID rows come only when there is an active config and it asks for IDs.
    const TConfigItem* config = AppSettings()->GetActiveConfig();
    if (config && config->ShowIDs()) {
        vgData->AddRow(RowKey(u"InventoryLevelID"_s),
                       IDRow(tr("Inventory Level ID"), levels.FieldByName(u"id"_s).Value()));
        vgData->AddRow(RowKey(u"LocationID"_s),
                       IDRow(tr("Location ID"), levels.FieldByName(CLocationID).Value()));
    }
    FRowAvailable = vgData->AddRow(
        RowKey(CAvailable), QuantityRow(tr("Available"), levels.FieldByName(CAvailable).Value()));
    FRowIncoming
        = vgData->AddRow(RowKey(u"incoming"_s),
                         QuantityRow(tr("Incoming"), levels.FieldByName(u"incoming"_s).Value()));
    vgData->EndUpdate();

    // The editors are looked up only once the rows are in place and the update has ended.
    if (QLineEdit* incoming = EditOf(FRowIncoming))
        incoming->setReadOnly(true);
    QLineEdit* available = EditOf(FRowAvailable);
    if (!available)
        return;
    available->setReadOnly(true);
    // The button is a child of the line edit. A stretch in the edit's own layout pushes it to the
    // right edge, and a right text margin of CAdjustButtonWidth (28) keeps the text from running
    // under it.
    FAdjustButton = new QToolButton(available);
    FAdjustButton->setObjectName(u"AdjustButton"_s);
    FAdjustButton->setCursor(Qt::ArrowCursor);
    FAdjustButton->setFocusPolicy(Qt::NoFocus);
    FAdjustButton->setFixedWidth(CAdjustButtonWidth);
    FAdjustButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    TControlHelper::HSetStyleLookup(FAdjustButton, u"arrowdowntoolbutton"_s);
    auto* buttonLayout = new QHBoxLayout(available);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch();
    buttonLayout->addWidget(FAdjustButton);
    available->setTextMargins(0, 0, CAdjustButtonWidth, 0);
    // A level whose adjustment waits for the store has no confirmed
    // quantity to go from.
    FAdjustButton->setEnabled(!FViewModel->IsAdjusting(TagString()));
    // Each refresh makes a new button, so each button gets exactly one connection.
    connect(FAdjustButton, &QToolButton::clicked, this,
            &TFrameInventoryLevelLocation::ShowAdjustPopup);
}

void TFrameInventoryLevelLocation::Release()
{
    // Closing as mrCancel means AdjustPopupClosed, which ignores any result that is not positive,
    // sends nothing for a frame on its way out.
    if (FAdjustQty && FAdjustQty->IsOpen())
        FAdjustQty->CloseWith(mrCancel);
    hide();
    deleteLater();
}

void TFrameInventoryLevelLocation::ShowAdjustPopup()
{
    // There is no row yet, for example when the current level row has no location.
    if (!FRowAvailable || !FAdjustButton)
        return;
    if (!FAdjustQty) {
        FAdjustQty = new TFrameInventoryAdjustQuantityPopup(this);
        // Under the field it adjusts, or above it, never over it.
        FAdjustQty->SetPlacement(TQzPopup::TPlacement::Bottom);
        // Queued, so that what the close leads to runs after the popup's own
        // handlers have returned.
        connect(FAdjustQty, &TQzPopup::closed, this,
                &TFrameInventoryLevelLocation::AdjustPopupClosed, Qt::QueuedConnection);
    }
    // The target is set on every opening, because a refresh may have made a new editor.
    FAdjustQty->SetPlacementTarget(EditOf(FRowAvailable));
    FAdjustQty->Frame()->Init(QLocale().toDouble(FRowAvailable->GetValue().toString()));
    FAdjustQty->Open();
}

void TFrameInventoryLevelLocation::AdjustPopupClosed()
{
    // Only a result IsPositive accepts goes on, such as mrOk from "Apply". Escape or a click
    // outside leaves mrNone, and Cancel gives mrCancel.
    if (!FAdjustQty || !FRowAvailable || !FViewModel
        || !TModalResultHelper::IsPositive(FAdjustQty->ModalResult()))
        return;
    try {
        const TFrameInventoryAdjustQuantity* frame = FAdjustQty->Frame();
        // std::trunc cuts toward zero, so 2.7 gives 2 and -2.7 gives -2.
        const int delta = int(std::trunc(frame->AdjustBy()->value()));
        const int newValue = int(std::trunc(frame->NewQuantity()->value()));
        // No change of the quantity to send.
        if (delta == 0)
            return;
        // Queuing may wait for room, running main-thread calls that show the
        // levels anew and so release this frame.
        const QPointer<TFrameInventoryLevelLocation> alive(this);
        // After AdjustAvailable returns, alive is checked before any member is touched, and
        // FRowAvailable again because the rows may have been rebuilt.
        if (!FViewModel->AdjustAvailable(TagString(), delta) || !alive || !FRowAvailable)
            return;
        vgData->SetRowValue(RowKey(CAvailable), newValue);
        // With the button disabled, no second adjustment can start from an unconfirmed quantity.
        if (FAdjustButton)
            FAdjustButton->setEnabled(false);
    } catch (const std::exception& E) {
        // The exception is logged here rather than leaving the slot.
        Log::Exception(E, u"TFrameInventoryLevelLocation.AdjustPopupClosed"_s);
    }
}
