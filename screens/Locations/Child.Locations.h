#pragma once

// TChildLocations, the store screen "Locations": the places where the shop
// stocks inventory, fulfils orders and sells, one page at a time, with the
// current location's tabs "Details" and "Address" below the list (375 high
// at first). Nothing on it changes a location: the list and both tabs only
// show. What every list screen builds and does is TChildListView's; here is
// what this one adds.
//
// Under the header, the line "Manage the places you stock inventory, fulfill
// orders, and sell products", 8 above the list. The grid (DataG) shows
// "NAME" (250), "IS ACTIVE" (a check box, 80, fixed) and "ADDRESS" (the
// address on one line, 250, fixed), without thumbnails. The tabs are updated
// with "ID" = the current location's id, following every change of the view
// table's data.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it; what it owns is TChildListView's.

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
