#pragma once

// TChildProducts, the store screen "Products": one page of the shop's
// products in a grid, the current product's detail tabs below it and its
// variants on the right, with a filter drawer, a pagination strip and a bar
// that offers to save or discard pending edits.
//
// Layout: the header with the title "Products" and, at its right end,
// "Refresh" (80 x 32, the green button) and "Filter" (70 x 32), 5 apart.
// Below, split by a vertical splitter (neither side below 350), the left
// side and the right side (386 wide at first) with the variants frame
// (TFrameProductVariants, made by name). The left side is split by a
// horizontal splitter (no pane below 200): the grid in a bordered panel with
// the pagination strip under it (45 high, a light line on top, shown while
// there are pages to move between), and the detail tabs (300 high, tabs 33
// high with icons) in the order Details, Options, Collections, Media, SEO &
// Tags, each a frame made by name (a name without a registered class adds no
// tab) with the screen's bind source.
//
// The grid's columns are declared again on every show: the thumbnail (50,
// fixed), "PRODUCT TITLE" (230; 100 to 800), "STATUS" (68, fixed), "PRODUCT
// TYPE" and "VENDOR" (120; 90 to 300), each padded 8 on both sides, sized to
// its title and content by the grid auto-width service; a dragged
// width stays within its column's limits, and a dragged column keeps the
// declarations in the grid's order. Nothing is edited in the grid.
//
// Rows and tabs. A user's move to another row saves the pending edits of the
// row being left first, while it is still the current one. Every change of
// the current product sends the variants frame "ProductID" and clears the
// tabs' shown marks (tag bit 1); the active tab is then updated once per
// product, and so is any other tab when it becomes active. Refresh reads the
// page again from the store, and sets the reload mark (tag bit 2) on every
// tab and on the variants frame, as does any page read from the store: from
// then on, while the screen lives, each of their updates asks the store.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it. The screen owns its view model (through TChildView), the
// bind source and grid link, the drawer and its filter panel, the variants
// frame and the tabs' frames (Qt children); the frames' dictionary does not
// own them.

#include "Child.List.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class QSplitter;
class TFrameFilterProducts;

class TChildProducts : public TChildListView
{
    Q_OBJECT

public:
    static constexpr int CDetailsHeight = 300;
    static constexpr int CDetailsTopMargin = 8;
    static constexpr int CVariantsSplitterMinSize = 350;
    // At the window's default size both grids show their titles and the
    // sample store's values whole.
    static constexpr int CRightSideWidth = 386;

    explicit TChildProducts(QWidget* AOwner = nullptr);
    // Takes the variants' and collections' view models off the screen's,
    // then frees the variants frame.
    ~TChildProducts() override;

    TFrameBase* VariantsFrame() const { return FVariantsFrame; }
    TFrameFilterProducts* Filter() const;

protected:
    // The variants frame, the tabs, and the variants' and collections' view
    // models as children of the screen's.
    void InitControls() override;
    // With "ReloadData" = true: no product counts as shown, and every tab and
    // the variants frame get the reload mark. Then the pagination; the first
    // time, the bind source's data changes start being followed.
    void DoUpdateView(const TModelArgs& AArgs) override;
    void resizeEvent(QResizeEvent* AEvent) override;

    TFrameBase* CreateApplyChangesView() override;
    TViewModelChildClass GetViewModelClass() const override;
    TFrameFilter* CreateFilter(QWidget* ADrawer) const override;
    void DeclareColumns() override;
    // "ProductID" and the frame's reload mark.
    TModelArgs DetailArgs(const QString& AID, const TFrameBase& AFrame) const override;
    // Only when the current product is another one than shown: no tab shows
    // it yet, the active tab and the variants frame are updated.
    void ViewDataChange() override;

private:
    void ProductGSelectCell(TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect);
    void ProductGColumnMoved(int AFromIndex, int AToIndex);
    // The right side is never wider than the screen less the left side's
    // least width.
    void FrameResize();

    QSplitter* splVariants = nullptr;
    QSplitter* splProdDetails = nullptr;
    QWidget* lRightSide = nullptr;

    // The product whose details are shown; empty until one is.
    QString FActiveViewID;
    QPointer<TFrameBase> FVariantsFrame;
};
