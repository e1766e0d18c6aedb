#pragma once

// TFrameInventoryLevelLocation, the stock of the inventory item at one
// location, one frame per level in the inventory tab: the location's name
// (grey) over a property grid with "Available" and "Incoming" (read-only;
// with the active store connection's ShowIDs also "Inventory Level ID" and
// "Location ID" first). The grid's keys are the frame's name followed by the
// row's ("...InventoryLevelID", "...LocationID", "...available",
// "...incoming"), so that they stay unique among the frames.
//
// The frame's tag string is its location's id, its name that id made a
// valid component name. RefreshLocationsControls fills it from the current
// row of the levels view table of the quantity frame that owns it.
//
// The arrow button in "Available" opens the adjust popup under the field (or
// above it where there is no room below; never over it), at the quantity
// shown. When it closes with Apply, the levels view model
// queues the adjustment of its level of the frame's location by the whole
// part of "Adjust by" (TViewModelInventoryLevels::AdjustAvailable); once the
// queue has taken it, "Available" shows the whole part of "New" and the
// button is disabled. The levels and the cache keep the store's quantity
// until it answers, which shows the levels anew; a frame made for a level
// whose adjustment still waits has its button disabled too. Any other close,
// and an adjustment by 0, sends nothing.
//
// Release takes the frame out of the tab when the levels are shown anew: an
// open popup closes as Cancel, the frame hides and is freed from the event
// loop (deleteLater), so that a frame is never freed under one of its own
// handlers; a frame gone while its mutation waits for room in the queue
// touches nothing afterwards.
//
// Main thread only. The Qt parent owns the frame; the frame its popup. The
// levels view model is the owner's.

#include "Frame.Base.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

class QLabel;
class TFrameInventoryAdjustQuantityPopup;
class TQzKeyVerticalGrid;
class TQzVerticalGridRow;
class TViewModelInventoryLevels;

class TFrameInventoryLevelLocation : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CNamesColumnWidth = 180;
    static constexpr int CNamesColumnMinWidth = 100;
    static constexpr int CRowMinHeight = 36;
    static constexpr quint32 CNameColor = 0xFF65767C;
    // Below the label and the grid.
    static constexpr int CBottomGap = 3;
    static constexpr int CAdjustButtonWidth = 28;

    // The levels view model is that of the frame AOwner lies in, when it has
    // one.
    explicit TFrameInventoryLevelLocation(QWidget* AOwner = nullptr);

    // The name, tag string and rows from the current row of the levels view
    // table; a row without location leaves the grid empty.
    void RefreshLocationsControls();
    // Out of the tab: see the top of this header.
    void Release();

    // "Location", "quantity".
    QString GetTitle() const override;
    QString GetImageName() const override;

    // A property grid of the inventory tab's look, AParent's child: names
    // CNamesColumnWidth wide (at least CNamesColumnMinWidth), details shown,
    // rows at least CRowMinHeight and as high as their texts need, no scroll
    // bars, as high as its rows.
    static TQzKeyVerticalGrid* CreateGrid(QWidget* AParent);

    // The row key of AKey: the frame's name followed by it.
    QString RowKey(const QString& AKey) const { return objectName() + AKey; }
    TViewModelInventoryLevels* LevelsViewModel() const { return FViewModel; }
    QLabel* NameLabel() const { return Label1; }
    TQzKeyVerticalGrid* Grid() const { return vgData; }
    // The arrow button of "Available"; null before the rows are made.
    QToolButton* AdjustButton() const { return FAdjustButton; }
    // Made on the first opening.
    TFrameInventoryAdjustQuantityPopup* AdjustPopup() const { return FAdjustQty; }

    // Opens the adjust popup at the quantity "Available" shows.
    void ShowAdjustPopup();

private:
    void AdjustPopupClosed();

    QLabel* Label1 = nullptr; // the location's name
    TQzKeyVerticalGrid* vgData = nullptr;
    TViewModelInventoryLevels* FViewModel = nullptr;
    QPointer<TQzVerticalGridRow> FRowAvailable;
    QPointer<TQzVerticalGridRow> FRowIncoming;
    QPointer<QToolButton> FAdjustButton;
    TFrameInventoryAdjustQuantityPopup* FAdjustQty = nullptr;
};
