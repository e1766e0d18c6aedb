#pragma once

// TChildLocations, the store screen "Locations": the places where the shop
// stocks inventory, fulfils orders and sells, one page at a time, with the
// current location's details and address below the list. Nothing on it
// changes a location: the list and both tabs only show.
//
// Layout, top to bottom: the header with the title "Locations" and, at its
// right end, "Refresh" (80 x 32, the green button) and "Filter" (70 x 32);
// the line "Manage the places you stock inventory, fulfill orders, and sell
// products", 8 above the list; then, split by a horizontal splitter (no pane
// below 200), the list in a bordered panel (the grid DataG with, below it, the
// pagination strip lPagination, 45 high and shown only while there are pages
// to move between) and the tabs tcDetails (375 high at first, tabs 33 high
// with their icons): "Details" and "Address".
//
// The grid shows the view model's table through LinkGridToDataSource, its
// columns declared again on every show: "NAME" (250 wide; the user drags it
// between 20 and 800), "IS ACTIVE" (a check box, 80, fixed) and "ADDRESS"
// (the address on one line, 250, fixed), each padded 8 on both sides and none
// editable; a fixed column whose title needs more room in the header's font
// is as wide as its title. "Refresh" reads the page again from the store; "Filter" slides in
// the locations filter drawer from the right, which asks the view model for
// the list it describes.
//
// The tabs are detail frames made by name (a name without a registered class
// adds no tab) and bound to the screen's bind source, so they follow the
// current row. Every change of the view table's data (another row, the rows
// read again) clears the frames' shown mark (tag bit 1) and updates the
// active tab with "ID" = the current location's id; a tab that becomes
// active is updated once per change the same way. Nothing is updated while no
// row is current.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it. The screen owns its view model (through TChildView), the
// bind source and grid link, the drawer and its filter panel, and the tabs'
// frames (Qt children); the frames' dictionary does not own them.

#include "Child.List.h"

class QSplitter;
class TFrameFilterLocations;

class TChildLocations : public TChildListView
{
    Q_OBJECT

public:
    static constexpr int CDescriptionSpacing = 8;
    static constexpr int CDetailsHeight = 375;

    explicit TChildLocations(QWidget* AOwner = nullptr);

    QString GetImageName() const override;

    TFrameFilterLocations* Filter() const;

protected:
    // The tabs, and the view table's data changes followed.
    void InitControls() override;

    TViewModelChildClass GetViewModelClass() const override;
    TFrameFilter* CreateFilter(QWidget* ADrawer) const override;
    void DeclareColumns() override;
    // "ID" alone.
    TModelArgs DetailArgs(const QString& AID, const TFrameBase& AFrame) const override;

private:
    QSplitter* splDetails = nullptr;
};
