#pragma once

// TChildCollections, the store screen "Collections": the shop's collections,
// one page at a time, with the current collection's tabs below the list:
// "Details", "Products & Conditions" and "SEO" (280 high at first). What
// every list screen builds and does is TChildListView's; here is what this
// one adds.
//
// The grid (CollectionsG) shows the thumbnail, "TITLE" (250), "IS MANUAL" (a
// check box, 80, fixed) and "LAST UPDATED" (145). The tabs are updated with
// "CollectionID" = the current collection's id, following every change of
// the view table's data.
//
// Collections are shown, not changed in the store: the screen has no
// apply-or-discard bar, and leaving a row saves nothing. What was typed into
// a row is dropped when the grid leaves it, and the row shows the cached
// values again.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it; what it owns is TChildListView's.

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
