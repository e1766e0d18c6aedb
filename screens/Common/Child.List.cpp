/*
 * Shared body of the paged list screens. The constructor builds the header buttons, the grid panel
 * with its pagination strip and the details holder with its tabs, and ties the grid link to the
 * bind source. The overridden view steps then style these parts, make the filter drawer, declare
 * the columns and point the bind source at the view model's table. Detail frames added by class
 * name are kept in FDetailsTabs. A data change and a tab switch both go through UpdateActiveFrame,
 * whose per-frame shown flag lets each frame be updated at most once per change.
 */
#include "Child.List.h"

#include "Frame.Filter.h"
#include "Frame.Pagination.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Shopify.FMX.GridAutoWidth.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

TChildListView::TChildListView(QWidget* AOwner, const QString& APanelName, const QString& AGridName,
                               int ADetailsTopMargin)
    : TChildView(AOwner)
    , BindSourceDB(new TBindSourceDB(this))
    , LinkGridToDataSource(new TLinkGridToDataSource(this))
    , FDetailsTabs(std::make_unique<TDictionaryFrames>(false))
    , FDetailsTopMargin(ADetailsTopMargin)
{
    auto* headerLayout = static_cast<QBoxLayout*>(lHeader->layout());
    btnRefresh = TStoreScreenHelper::HNewButton(u"btnRefresh"_s, tr("Refresh"), CRefreshWidth,
                                                CButtonHeight, lHeader);
    btnFilter = TStoreScreenHelper::HNewButton(u"btnFilter"_s, tr("Filter"), CFilterWidth,
                                               CButtonHeight, lHeader);
    // Each button is preceded by a CButtonSpacing gap and appended after what the header layout
    // already holds, so Refresh ends up left of Filter.
    for (QPushButton* button : {btnRefresh, btnFilter}) {
        headerLayout->addSpacing(CButtonSpacing);
        headerLayout->addWidget(button);
    }

    pnlGrid = TStoreScreenHelper::HNewGridPanel(APanelName);
    FGrid = TStoreScreenHelper::HNewGrid(AGridName, pnlGrid);
    // The screen's look is applied once it is whole (InitStyleLookups), and
    // the grid applies it at once.
    connect(FGrid, &TStyledGrid::applyStyleLookup, this, [this] { GridApplyStyleLookup(); });
    lPagination = TStoreScreenHelper::HNewPaginationStrip(pnlGrid, CPaginationHeight);

    lDetails = TStoreScreenHelper::HNewLayout(u"lDetails"_s);
    tcDetails = TStoreScreenHelper::HNewTabs(u"tcDetails"_s, lDetails);

    LinkGridToDataSource->setObjectName(u"LinkGridToDataSource"_s);
    LinkGridToDataSource->SetGridControl(FGrid);
    LinkGridToDataSource->SetDataSource(BindSourceDB);
    connect(LinkGridToDataSource, &TLinkGridToDataSource::activated, this,
            &TChildListView::LinkGridActivated);
    connect(btnRefresh, &QPushButton::clicked, this, &TChildListView::btnRefreshClick);
}

TChildListView::~TChildListView()
{
    // The detail frames follow this screen's row and its view model: they go
    // first, so that nothing the view model's end sets off can reach them;
    // the tabs they leave are no change of the active tab.
    tcDetails->disconnect(this);
    // The grid was registered with the auto-width service in GridApplyStyleLookup, so it is
    // removed while it still exists.
    TGridAutoWidth::Instance().Remove(FGrid);
    delete lDetails;
    FDetailsTabs.reset();
    // Both are QPointers: if either was never made or is already gone, this deletes null and does
    // nothing.
    delete FFilter.data();
    delete FMultiView.data();
    // The handler FollowViewData installed captures this screen; clearing it first keeps any
    // change notice during the rest of the teardown from calling back into it.
    BindSourceDB->DataSource()->OnDataChange = nullptr;
    // The view table goes with the view model, before this screen's children.
    BindSourceDB->SetDataSet(nullptr);
}

TFrameBase* TChildListView::DetailFrame(const QString& AClassName) const
{
    return FDetailsTabs ? FDetailsTabs->Value(AClassName) : nullptr;
}

TQzMultiView* TChildListView::MultiView() const
{
    return FMultiView;
}

TFrameFilter* TChildListView::FilterPanel() const
{
    return FFilter;
}

void TChildListView::InitStyleLookups()
{
    TChildView::InitStyleLookups();
    TControlHelper::HSetStyleLookup(FGrid, u"grid.style"_s);
    TControlHelper::HSetStyleLookup(btnRefresh, u"button.green"_s);
}

void TChildListView::InitControls()
{
    TChildView::InitControls();
    FMultiView = TStoreScreenHelper::HNewFilterDrawer(this, btnFilter);
    FFilter = CreateFilter(FMultiView);
    // The filter panel gets the address of the view model's criteria, not a copy.
    FFilter->SetCriteria(&ViewModelIntf()->GetFilterCriteria());
}

void TChildListView::DoShow()
{
    TChildView::DoShow();
    ViewModelIntf()->Refresh();
}

void TChildListView::BindControls()
{
    TChildView::BindControls();
    // The columns are cleared before being declared again, so repeated BindControls calls do not
    // stack duplicates, and BeginUpdate/EndUpdate let the link rebuild once. The data set is
    // attached only after the columns exist.
    LinkGridToDataSource->BeginUpdate();
    LinkGridToDataSource->ClearColumns();
    DeclareColumns();
    LinkGridToDataSource->EndUpdate();
    BindSourceDB->SetDataSet(&ViewModelIntf()->GetViewData());
}

void TChildListView::DoViewBeginUpdate()
{
    TChildView::DoViewBeginUpdate();
    FGrid->setUpdatesEnabled(false);
}

void TChildListView::DoViewEndUpdate()
{
    // Repainting is turned back on before the base's end step, the reverse of the begin order, so
    // the grid can paint whatever that step changes.
    FGrid->setUpdatesEnabled(true);
    TChildView::DoViewEndUpdate();
}

TFrameBase* TChildListView::CreatePaginationView()
{
    auto* pagination = TViewFactory::Create<TFramePagination>(lPagination);
    static_cast<QBoxLayout*>(lPagination->layout())->addWidget(pagination, 1);
    pagination->SetPaginations(&ViewModelIntf()->GetPagination());
    return pagination;
}

void TChildListView::ViewDataChange()
{
    // The marks are cleared first; otherwise the active frame, still marked from the previous row,
    // would be skipped.
    ResetShownFlags();
    UpdateActiveFrame();
}

void TChildListView::GridApplyStyleLookup()
{
    TStoreScreenHelper::HSetColumnResizeHandler(FGrid, LinkGridToDataSource);
    TGridAutoWidth::Instance().Add(FGrid, LinkGridToDataSource);
}

void TChildListView::AddDetailFrames(const QStringList& AClassNames)
{
    for (const QString& className : AClassNames)
        AddDetailFrame(className);
    // UniqueConnection keeps repeated AddDetailFrames calls from running UpdateActiveFrame several
    // times per tab switch.
    connect(tcDetails, &QTabWidget::currentChanged, this, &TChildListView::UpdateActiveFrame,
            Qt::UniqueConnection);
}

void TChildListView::AddDetailFrame(const QString& AClassName)
{
    // HAddFrameTab gives null for an unregistered name, and then no dictionary entry is added.
    if (TFrameBase* frame
        = TStoreScreenHelper::HAddFrameTab(tcDetails, AClassName, BindSourceDB, FDetailsTopMargin))
        FDetailsTabs->Add(AClassName, frame);
}

void TChildListView::ResetShownFlags()
{
    for (TFrameBase* frame : FDetailsTabs->Values())
        TStoreScreenHelper::HClearFlag(frame, CShownFlag);
}

void TChildListView::UpdateActiveFrame()
{
    const QString id = ViewModelIntf()->GetActiveID();
    TFrameBase* frame = TStoreScreenHelper::HActiveTabFrame(tcDetails, *FDetailsTabs);
    // Example: showing row A in tab 1 marks that frame. Switching to tab 2 updates its frame.
    // Switching back skips tab 1, which is still marked, until the next data change clears all
    // marks.
    if (!frame || TStoreScreenHelper::HIsFlagSet(frame, CShownFlag))
        return;
    // With no current record the frame is updated all the same: it shows
    // nothing then, and offers nothing to act on. It shows no record, so it
    // is not marked.
    frame->UpdateView(DetailArgs(id, *frame));
    // An empty id leaves the frame unmarked, so the next tab switch or data change updates it
    // again.
    if (!id.isEmpty())
        TStoreScreenHelper::HSetFlag(frame, CShownFlag);
}

bool TChildListView::FollowViewData()
{
    TDataSource* source = BindSourceDB->DataSource();
    // Only one handler is kept: if any is set, whether by an earlier call or elsewhere, nothing is
    // replaced.
    if (source->OnDataChange)
        return false;
    source->OnDataChange = [this](TDataSource& /*ASender*/, TField* /*AField*/) {
        ViewDataChange();
    };
    return true;
}

QSplitter* TChildListView::NewDetailsSplitter(const QString& AName, QWidget* AListSide,
                                              int ADetailsHeight, QWidget* AParent)
{
    // The list takes what the window gains or loses; the tabs keep their height.
    return TStoreScreenHelper::HNewSplitter(Qt::Vertical, AName, u"splitter.horizontal"_s,
                                            AListSide, lDetails, CSplitterMinSize, ADetailsHeight,
                                            AParent);
}

void TChildListView::btnRefreshClick()
{
    // Unlike DoShow's plain Refresh, this passes ReloadData(true).
    ViewModelIntf()->Refresh({TModelParamsHelper::ReloadData(true)});
}

void TChildListView::LinkGridActivated()
{
    TStoreScreenHelper::HPadColumns(FGrid, CColumnPadding);
}
