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
// collections are shown, not changed in the store.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it. The screen owns its view model (through TChildView), the
// bind source and grid link, the drawer and its filter panel, and the tabs'
// frames (Qt children); the frames' dictionary does not own them.

#include "Frame.Base.h"
#include "Qz.FMX.Grid.Style.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "View.Child.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QPushButton;
class QSplitter;
class QTabWidget;
class TBindSourceDB;
class TDataSource;
class TField;
class TFrameFilterCollections;
class TLinkGridToDataSource;
class TQzMultiView;

class TChildCollections : public TChildView
{
    Q_OBJECT

public:
    static constexpr int CRefreshWidth = 80;
    static constexpr int CFilterWidth = 70;
    static constexpr int CButtonHeight = 32;
    static constexpr int CButtonSpacing = 5;
    static constexpr int CPaginationHeight = 45;
    static constexpr int CSplitterMinSize = 200;
    static constexpr int CDetailsHeight = 280;
    static constexpr int CTabHeight = 33;
    static constexpr int CDrawerWidth = TStoreScreenHelper::CDrawerWidth;
    static constexpr int CColumnPadding = 8;
    // Tag bit of a detail frame: it shows the current row already.
    static constexpr quint32 CShownFlag = TStoreScreenHelper::CShownFlag;

    explicit TChildCollections(QWidget* AOwner = nullptr);
    // The frames' dictionary, the filter panel and the drawer go first.
    ~TChildCollections() override;

    TStyledGrid* Grid() const { return CollectionsG; }
    TLinkGridToDataSource* GridLink() const { return LinkGridToDataSource; }
    TBindSourceDB* BindSource() const { return BindSourceDB; }
    QTabWidget* DetailsTabs() const { return tcDetails; }
    // The detail frame made from the class named AClassName; null when none was.
    TFrameBase* DetailFrame(const QString& AClassName) const;
    TQzMultiView* MultiView() const;
    TFrameFilterCollections* Filter() const;

protected:
    // The tabs, the drawer with its filter panel and the handlers, which need
    // the view model.
    void InitControls() override;
    // Then the view model reads its page again.
    void DoShow() override;
    // The grid's columns declared again; the bind source shows the view table.
    void BindControls() override;
    // The grid stops repainting until the update ends.
    void DoViewBeginUpdate() override;
    void DoViewEndUpdate() override;

    TFrameBase* CreatePaginationView() override;
    TViewModelChildClass GetViewModelClass() const override;

    // A tab for the detail frame registered as AClassName.
    void AddDetailFrame(const QString& AClassName);
    // Clears every detail frame's shown mark.
    void ResetShownFlags();
    // The active tab's frame, when it does not show the current row yet, is
    // updated with "CollectionID" and marked shown.
    void UpdateActiveFrame();

private:
    void btnRefreshClick();
    void tcDetailsChange();
    // A dragged width within the declared column's limits.
    void GridApplyStyleLookup();
    void LinkGridActivated();
    void ViewDataChange(TDataSource& ASender, TField* AField);

    QPushButton* btnRefresh = nullptr;
    QPushButton* btnFilter = nullptr;
    QSplitter* splDetails = nullptr;
    TStyledGrid* CollectionsG = nullptr;
    QWidget* lPagination = nullptr;
    QTabWidget* tcDetails = nullptr;
    TBindSourceDB* BindSourceDB = nullptr;
    TLinkGridToDataSource* LinkGridToDataSource = nullptr;

    std::unique_ptr<TDictionaryFrames> FDetailsTabs;
    QPointer<TQzMultiView> FMultiView;
    QPointer<TFrameFilterCollections> FFilter;
};
