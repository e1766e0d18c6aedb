#pragma once

// TChildListView, the base of the store screens that list one kind of the
// shop's records a page at a time (products, collections, locations): what
// they build and do alike, so that each screen keeps only its own columns,
// tabs, filter panel and layout around the list.
//
// Made here: in the header, at its right end, "Refresh" (80 x 32, the green
// button) and "Filter" (70 x 32), 5 apart; the grid in a bordered panel with
// the pagination strip under it (45 high, a one-pixel line on top, shown
// while there are pages to move between); the details holder lDetails with
// the tabs tcDetails (tabs 33 high with their icons); the bind source that
// shows the view model's table and the grid's link to it. The screen places
// the panel and lDetails (usually with NewDetailsSplitter: no pane below
// 200, the tabs keeping their height), names its view model, declares its
// columns and adds its tabs.
//
// Behaviour: the grid's columns are declared again on every show, padded 8
// on both sides, none editable, and sized to their titles and content by the
// grid auto-width service (the last one taking the room left); a dragged
// width is kept within its column's limits (20 to 800 unless the screen
// declares others). Each show reads the page again, and "Refresh" reads it from
// the store; "Filter" opens the screen's filter panel in a drawer from the
// right. A detail frame made by name gets a tab (a name without a registered
// class adds none) and is bound to the screen's bind source, so that it
// follows the current record. Once the screen follows the view table's data
// (FollowViewData), every change of it (another row, the rows read again, an
// edit within the row) clears the frames' shown marks (tag bit 1) and
// updates the active tab's frame with the screen's arguments for the current
// record (DetailArgs); a tab that becomes active is updated the same way,
// once per change; with no current record it is updated with the record's
// argument blank, and shows nothing. While the view model updates, the grid
// does not repaint.
//
// Main thread only. The screen owns its view model (through TChildView), the
// bind source and grid link, the drawer and its filter panel, and the tabs'
// frames (Qt children); the frames' dictionary does not own them.

#include "Frame.Base.h"
#include "Qz.FMX.Grid.Style.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "View.Child.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QPushButton;
class QSplitter;
class QTabWidget;
class TBindSourceDB;
class TFrameFilter;
class TLinkGridToDataSource;
class TQzMultiView;

class TChildListView : public TChildView
{
    Q_OBJECT

public:
    static constexpr int CRefreshWidth = 80;
    static constexpr int CFilterWidth = 70;
    static constexpr int CButtonHeight = 32;
    static constexpr int CButtonSpacing = 5;
    static constexpr int CPaginationHeight = 45;
    static constexpr int CSplitterMinSize = 200;
    static constexpr int CTabHeight = 33;
    static constexpr int CDrawerWidth = TStoreScreenHelper::CDrawerWidth;
    static constexpr int CColumnPadding = 6;
    // Tag bit of a detail frame: it shows the current record already.
    static constexpr quint32 CShownFlag = TStoreScreenHelper::CShownFlag;

    // The frames' dictionary, the filter panel and the drawer go first.
    ~TChildListView() override;

    TStyledGrid* Grid() const { return FGrid; }
    TLinkGridToDataSource* GridLink() const { return LinkGridToDataSource; }
    TBindSourceDB* BindSource() const { return BindSourceDB; }
    QTabWidget* DetailsTabs() const { return tcDetails; }
    // The detail frame made from the class named AClassName; null when none was.
    TFrameBase* DetailFrame(const QString& AClassName) const;
    // The detail frame made from the class registered under T's name.
    template <class T> T* DetailFrame() const
    {
        return qobject_cast<T*>(DetailFrame(TStoreScreenHelper::HClassName<T>()));
    }
    TQzMultiView* MultiView() const;

protected:
    // The grid is named AGridName in the panel named APanelName; the detail
    // frames lie ADetailsTopMargin below the tabs.
    TChildListView(QWidget* AOwner, const QString& APanelName, const QString& AGridName,
                   int ADetailsTopMargin = 0);

    // The grid's look and the green refresh button.
    void InitStyleLookups() override;
    // The drawer with the screen's filter panel (CreateFilter), which gets
    // the view model's criteria.
    void InitControls() override;
    // Then the view model reads its page again.
    void DoShow() override;
    // The grid's columns declared again (DeclareColumns); the bind source
    // shows the view table.
    void BindControls() override;
    // The grid stops repainting until the update ends.
    void DoViewBeginUpdate() override;
    void DoViewEndUpdate() override;
    TFrameBase* CreatePaginationView() override;

    // The screen's filter panel, made in ADrawer.
    virtual TFrameFilter* CreateFilter(QWidget* ADrawer) const = 0;
    // The grid's columns, added to the link in their order (the screen's
    // table of them, TStoreScreenHelper::HDeclareColumns).
    virtual void DeclareColumns() = 0;
    // What a detail frame is updated with for the record AID.
    virtual TModelArgs DetailArgs(const QString& AID, const TFrameBase& AFrame) const = 0;
    // Clears the frames' shown marks and updates the active tab.
    virtual void ViewDataChange();
    // AGrid's look applied: a dragged width goes through its column's limits,
    // and the grid auto-width service sizes the columns.
    virtual void GridApplyStyleLookup();

    // A tab for each detail frame registered under the name of one of
    // TFrames, in their order; from then on a tab that becomes active is
    // updated.
    template <class... TFrames> void AddDetailFrames()
    {
        AddDetailFrames({TStoreScreenHelper::HClassName<TFrames>()...});
    }
    void AddDetailFrames(const QStringList& AClassNames);
    // A tab for the detail frame registered as AClassName.
    void AddDetailFrame(const QString& AClassName);
    // Clears every detail frame's shown mark.
    void ResetShownFlags();
    // The active tab's frame, when it does not show the current record yet,
    // is updated with DetailArgs and marked shown.
    void UpdateActiveFrame();
    // From now on every data change of the view table runs ViewDataChange;
    // false when it did already.
    bool FollowViewData();
    // The vertical splitter AName between AListSide and lDetails, the details
    // ADetailsHeight high at first and kept so; no pane below 200.
    QSplitter* NewDetailsSplitter(const QString& AName, QWidget* AListSide, int ADetailsHeight,
                                  QWidget* AParent = nullptr);

    // The filter panel, of the class CreateFilter made.
    TFrameFilter* FilterPanel() const;

    QPushButton* btnRefresh = nullptr;
    QPushButton* btnFilter = nullptr;
    // The bordered panel that holds the grid and the pagination strip.
    QWidget* pnlGrid = nullptr;
    QWidget* lPagination = nullptr;
    QWidget* lDetails = nullptr;
    QTabWidget* tcDetails = nullptr;
    TBindSourceDB* BindSourceDB = nullptr;
    TLinkGridToDataSource* LinkGridToDataSource = nullptr;
    std::unique_ptr<TDictionaryFrames> FDetailsTabs;

private:
    void btnRefreshClick();
    void LinkGridActivated();

    TStyledGrid* FGrid = nullptr;
    const int FDetailsTopMargin;
    QPointer<TQzMultiView> FMultiView;
    QPointer<TFrameFilter> FFilter;
};
