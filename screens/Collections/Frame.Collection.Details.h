#pragma once

// TFrameCollectionDetails, the "Details" tab of the collections screen: a
// keyed property grid whose editors are bound to the current collection row
// of the screen's bind source. Rows, in order: "ID" (read-only, only while
// the active store connection shows ids), "Title", "Description" (a memo, 90
// high) and "Sort order", a drop-down of the sort orders' titles that writes
// the chosen order's key ("BEST_SELLING") into the row's "sortOrder".
//
// The sort-order list comes from the shared sort-order model of the model
// factory, which the collections list fills; it is bound once, when the
// grid's style is first applied with the bind source given. Without the
// shared model then, the drop-down stays empty and unbound for the life of
// the frame.
//
// Made by TFrameDetail::Create with the screen's bind source; the grid
// follows the bind source's current row, so the frame has no update of its
// own. Main thread only; the Qt parent owns the frame.

#include "Frame.Detail.h"

class QComboBox;
class TBindingsList;
class TDataSource;
class TLinkFillControlToField;
class TQzKeyVerticalGrid;

class TFrameCollectionDetails : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr int CTopMargin = 10;
    static constexpr int CNamesColumnWidth = 150;
    static constexpr int CNamesColumnMinWidth = 100;
    static constexpr int CRowMinHeight = 36;
    static constexpr int CDescriptionHeight = 90;

    explicit TFrameCollectionDetails(QWidget* AOwner = nullptr);

    // "Details", "details".
    QString GetTitle() const override;
    QString GetImageName() const override;

    TQzKeyVerticalGrid* Grid() const { return vgData; }
    // The sort-order row's drop-down.
    QComboBox* SortOrderCombo() const;

    // The link of ACombo to the "sortOrder" of ABindSource's current row,
    // listing the "sort_order_title" of every sort order of ASortOrders (the
    // shared sort-order model's data source); held by AList. Null, and
    // nothing bound, without ASortOrders.
    static TLinkFillControlToField* HLinkSortOrder(TBindingsList* AList, QComboBox* ACombo,
                                                   TBindSourceDB& ABindSource,
                                                   TDataSource* ASortOrders);

protected:
    // The rows.
    void InitControls() override;
    // Binds id (when that row exists), title and description; the sort order
    // once the grid's style is applied.
    void BindSource(TBindSourceDB& ABindSource) override;

private:
    void InitRows();
    // Runs once, when the grid's style is first applied with the bind
    // source given.
    void BindSortOrder();

    TQzKeyVerticalGrid* vgData = nullptr;
    TBindingsList* BindingsList = nullptr;
    bool FSortOrderBound = false;
};
