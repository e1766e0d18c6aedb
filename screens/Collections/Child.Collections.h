#pragma once

// TChildCollections, the store screen "Collections": the shop's collections,
// one page at a time, with the current collection's details, products and
// conditions, and SEO below the list.
//
// Layout, top to bottom: the header with the title "Collections" and, at its
// right end, "Refresh" (80 x 32, the green button) and "Filter" (70 x 32);
// then, split by a horizontal splitter (no pane below 200), the list in a
// bordered panel (the grid CollectionsG with, below it, the pagination strip
// lPagination, 45 high and shown only while there are pages to move between)
// and the tabs tcDetails (280 high at first, tabs 33 high with their icons):
// "Details", "Products & Conditions" and "SEO".
//
// The grid shows the view model's table through LinkGridToDataSource, its
// columns declared again on every show: the thumbnail (50, fixed), "TITLE"
// (250; the user drags it between 20 and 800), "IS MANUAL" (a check box, 80,
// fixed) and "LAST UPDATED" (145, between 20 and 800), each padded 8 on both
// sides. "Refresh" reads the page again from the store; "Filter" slides in
// the collections filter drawer from the right.
//
// The tabs are detail frames made by name (a name without a registered class
// adds no tab) and bound to the screen's bind source, so they follow the
// current row. Every change of the view table's data (another row, the rows
// read again, an edit within the row) clears the frames' shown mark (tag bit
// 1) and updates the active tab with "CollectionID" = the current
// collection's id; a tab that becomes active is updated once per change the
// same way. Nothing is updated while no row is current.
//
// The screen has no apply-or-discard bar, and leaving a row saves nothing:
// collections are shown, not changed in the store. What was typed into a row
// is dropped when the grid leaves it, and the row shows the cached values
// again.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it. The screen owns its view model (through TChildView), the
// bind source and grid link, the drawer and its filter panel, and the tabs'
// frames (Qt children); the frames' dictionary does not own them.

#include "Child.List.h"

class QSplitter;
class TFrameFilterCollections;

class TChildCollections : public TChildListView
{
    Q_OBJECT

public:
    static constexpr int CDetailsHeight = 280;

    explicit TChildCollections(QWidget* AOwner = nullptr);

    TFrameFilterCollections* Filter() const;

protected:
    // The tabs, and the view table's data changes followed.
    void InitControls() override;

    TViewModelChildClass GetViewModelClass() const override;
    TFrameFilter* CreateFilter(QWidget* ADrawer) const override;
    void DeclareColumns() override;
    // "CollectionID" alone.
    TModelArgs DetailArgs(const QString& AID, const TFrameBase& AFrame) const override;

private:
    QSplitter* splDetails = nullptr;
};
