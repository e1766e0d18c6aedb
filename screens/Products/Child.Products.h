#pragma once

// TChildProducts, the store screen "Products": one page of the shop's
// products, the current product's detail tabs below the list and its
// variants on the right, and the bar that offers to save or discard pending
// edits. What every list screen builds and does is TChildListView's; here is
// what this one adds.
//
// Layout: below the header, a vertical splitter (neither side below 350)
// between the left side and the right side (386 wide at first), which holds
// the variants frame (TFrameProductVariants, made by name). On the left, the
// list above the detail tabs (300 high at first, 8 below the tab bar):
// Details, Options, Collections, Media, SEO & Tags.
//
// The grid's columns: the thumbnail, "PRODUCT TITLE" (230; 100 to 800),
// "STATUS" (68, fixed) and "PRODUCT TYPE" and "VENDOR" (120; 90 to 300),
// each sized to its title and content by the grid auto-width service; a
// dragged column keeps the declarations in the grid's order.
//
// Rows and tabs. A user's move to another row saves the pending edits of the
// row being left first, while it is still the current one. The tabs follow
// the current product, not every change of the view table's data: a change
// of product sends the variants frame "ProductID" and updates the active tab
// as the base does. Refresh, and any page read from the store, sets the
// reload mark (tag bit 2) on every tab and on the variants frame: from then
// on, while the screen lives, each of their updates asks the store. A
// refresh that reads the page from the store asks once for its current
// product: when the frames asked the store for it as the page came in, the
// end of the refresh does not ask again. The
// variants' and the collections tab's view models are saved and cancelled
// with the screen's.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it. Besides what TChildListView owns, the screen owns the
// variants frame (a Qt child).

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
    static constexpr int CRightSideWidth = 400;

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
    // A refresh begins: its product is yet to be shown.
    void DoViewBeginUpdate() override;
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
    // The tabs' frames and the variants frame.
    QList<TFrameBase*> ReloadableFrames() const;

    QSplitter* splVariants = nullptr;
    QSplitter* splProdDetails = nullptr;
    QWidget* lRightSide = nullptr;

    // The product whose details are shown; empty until one is.
    QString FActiveViewID;
    // Since the refresh under way began, the frames were updated for it
    // with the reload mark: they asked the store.
    bool FActiveAskedStore = false;
    QPointer<TFrameBase> FVariantsFrame;
};
