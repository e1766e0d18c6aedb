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
class TFrameFilterLocations;
class TLinkGridToDataSource;
class TQzMultiView;

class TChildLocations : public TChildView
{
    Q_OBJECT

public:
    static constexpr int CRefreshWidth = 80;
    static constexpr int CFilterWidth = 70;
    static constexpr int CButtonHeight = 32;
    static constexpr int CButtonSpacing = 5;
    static constexpr int CDescriptionSpacing = 8;
    static constexpr int CPaginationHeight = 45;
    static constexpr int CSplitterMinSize = 200;
    static constexpr int CDetailsHeight = 375;
    static constexpr int CTabHeight = 33;
    static constexpr int CDrawerWidth = TStoreScreenHelper::CDrawerWidth;
    static constexpr int CColumnPadding = 8;
    // Tag bit of a detail frame: it shows the current row already.
    static constexpr quint32 CShownFlag = TStoreScreenHelper::CShownFlag;

    explicit TChildLocations(QWidget* AOwner = nullptr);
    // The frames' dictionary, the filter panel and the drawer go first.
    ~TChildLocations() override;

    QString GetImageName() const override;

    TStyledGrid* Grid() const { return DataG; }
    TLinkGridToDataSource* GridLink() const { return LinkGridToDataSource; }
    TBindSourceDB* BindSource() const { return BindSourceDB; }
    QTabWidget* DetailsTabs() const { return tcDetails; }
    // The detail frame made from the class named AClassName; null when none was.
    TFrameBase* DetailFrame(const QString& AClassName) const;
    TQzMultiView* MultiView() const;
    TFrameFilterLocations* Filter() const;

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
    // updated with "ID" and marked shown.
    void UpdateActiveFrame();

private:
    void btnRefreshClick();
    void tcDetailsChange();
    void GridApplyStyleLookup();
    void LinkGridActivated();
    void ViewDataChange(TDataSource& ASender, TField* AField);

    QPushButton* btnRefresh = nullptr;
    QPushButton* btnFilter = nullptr;
    QSplitter* splDetails = nullptr;
    TStyledGrid* DataG = nullptr;
    QWidget* lPagination = nullptr;
    QTabWidget* tcDetails = nullptr;
    TBindSourceDB* BindSourceDB = nullptr;
    TLinkGridToDataSource* LinkGridToDataSource = nullptr;

    std::unique_ptr<TDictionaryFrames> FDetailsTabs;
    QPointer<TQzMultiView> FMultiView;
    QPointer<TFrameFilterLocations> FFilter;
};
