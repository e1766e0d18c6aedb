#include "Child.Locations.h"

#include "Frame.Filter.Locations.h"
#include "Frame.Pagination.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.Locations.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

TChildLocations::TChildLocations(QWidget* AOwner)
    : TChildView(AOwner)
    , BindSourceDB(new TBindSourceDB(this))
    , LinkGridToDataSource(new TLinkGridToDataSource(this))
{
    LabelTitle->setText(u"Locations"_s);
    auto* headerLayout = static_cast<QBoxLayout*>(lHeader->layout());
    btnRefresh = TStoreScreenHelper::HNewButton(u"btnRefresh"_s, u"Refresh"_s, CRefreshWidth,
                                                CButtonHeight, lHeader);
    TControlHelper::HSetStyleLookup(btnRefresh, u"button.green"_s);
    btnFilter = TStoreScreenHelper::HNewButton(u"btnFilter"_s, u"Filter"_s, CFilterWidth,
                                               CButtonHeight, lHeader);
    for (QPushButton* button : {btnRefresh, btnFilter}) {
        headerLayout->addSpacing(CButtonSpacing);
        headerLayout->addWidget(button);
    }

    auto* clientLayout = static_cast<QBoxLayout*>(lClient->layout());
    auto* Label1 = new QLabel(
        u"Manage the places you stock inventory, fulfill orders, and sell products"_s, lClient);
    Label1->setObjectName(u"Label1"_s);
    TControlHelper::HSetStyleLookup(Label1, u"listboxitemdetaillabel"_s);
    clientLayout->addWidget(Label1);
    clientLayout->addSpacing(CDescriptionSpacing);

    QWidget* LLeftSide = TStoreScreenHelper::HNewLayout(u"LLeftSide"_s);
    QWidget* pnlContainer = TStoreScreenHelper::HNewGridPanel(u"pnlContainer"_s, LLeftSide);
    LLeftSide->layout()->addWidget(pnlContainer);
    DataG = TStoreScreenHelper::HNewGrid(u"DataG"_s, pnlContainer);
    // Before the look: the grid applies it at once.
    connect(DataG, &TStyledGrid::applyStyleLookup, this, &TChildLocations::GridApplyStyleLookup);
    TControlHelper::HSetStyleLookup(DataG, u"grid.style"_s);
    lPagination = TStoreScreenHelper::HNewPaginationStrip(pnlContainer, CPaginationHeight);

    QWidget* lDetails = TStoreScreenHelper::HNewLayout(u"lDetails"_s);
    tcDetails = TStoreScreenHelper::HNewTabs(u"tcDetails"_s, lDetails);

    // The list takes what the window gains or loses; the tabs keep their height.
    splDetails = TStoreScreenHelper::HNewSplitter(Qt::Vertical, u"splDetails"_s,
                                                  u"splitter.horizontal"_s, LLeftSide, lDetails,
                                                  CSplitterMinSize, CDetailsHeight, lClient);
    clientLayout->addWidget(splDetails, 1);

    LinkGridToDataSource->setObjectName(u"LinkGridToDataSource"_s);
    LinkGridToDataSource->SetGridControl(DataG);
    LinkGridToDataSource->SetDataSource(BindSourceDB);
    connect(LinkGridToDataSource, &TLinkGridToDataSource::activated, this,
            &TChildLocations::LinkGridActivated);
    connect(btnRefresh, &QPushButton::clicked, this, &TChildLocations::btnRefreshClick);
}

TChildLocations::~TChildLocations()
{
    FDetailsTabs.reset();
    delete FFilter.data();
    delete FMultiView.data();
    BindSourceDB->DataSource()->OnDataChange = nullptr;
    // The view table goes with the view model, before this screen's children.
    BindSourceDB->SetDataSet(nullptr);
}

QString TChildLocations::GetImageName() const
{
    return u"location"_s;
}

TFrameBase* TChildLocations::DetailFrame(const QString& AClassName) const
{
    return FDetailsTabs ? FDetailsTabs->Value(AClassName) : nullptr;
}

TQzMultiView* TChildLocations::MultiView() const
{
    return FMultiView;
}

TFrameFilterLocations* TChildLocations::Filter() const
{
    return FFilter;
}

void TChildLocations::InitControls()
{
    TChildView::InitControls();

    FMultiView = TStoreScreenHelper::HNewFilterDrawer(this, btnFilter);

    FDetailsTabs = std::make_unique<TDictionaryFrames>(false);
    AddDetailFrame(u"TFrameLocationDetails"_s);
    AddDetailFrame(u"TFrameLocationAddress"_s);
    connect(tcDetails, &QTabWidget::currentChanged, this, &TChildLocations::tcDetailsChange);

    BindSourceDB->DataSource()->OnDataChange = [this](TDataSource& ASender, TField* AField) {
        ViewDataChange(ASender, AField);
    };

    FFilter = TViewFactory::Create<TFrameFilterLocations>(FMultiView);
    FFilter->SetCriteria(&ViewModelIntf()->GetFilterCriteria());
}

void TChildLocations::DoShow()
{
    TChildView::DoShow();
    ViewModelIntf()->Refresh();
}

void TChildLocations::BindControls()
{
    TChildView::BindControls();
    LinkGridToDataSource->BeginUpdate();
    LinkGridToDataSource->ClearColumns();
    // The name is a proper name's header, not translated.
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"name"_s)
                                                     .SetCaption(u"Name"_s.toUpper())
                                                     .SetWidth(250)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"isActive"_s)
                                                     .SetCaption(tr("Is Active").toUpper())
                                                     .SetFixedWidth(80)
                                                     .SetColumnStyle(u"CheckColumn"_s)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"formatted"_s)
                                                     .SetCaption(tr("Address").toUpper())
                                                     .SetFixedWidth(250)
                                                     .SetReadOnly(true));
    LinkGridToDataSource->EndUpdate();
    // "IS ACTIVE" needs more than its 80 in the header's font.
    TLinkGridToDataSourceHelper::HFitFixedColumnsToTitles(LinkGridToDataSource);
    BindSourceDB->SetDataSet(&ViewModelIntf()->GetViewData());
}

void TChildLocations::DoViewBeginUpdate()
{
    TChildView::DoViewBeginUpdate();
    DataG->setUpdatesEnabled(false);
}

void TChildLocations::DoViewEndUpdate()
{
    DataG->setUpdatesEnabled(true);
    TChildView::DoViewEndUpdate();
}

TFrameBase* TChildLocations::CreatePaginationView()
{
    auto* pagination = TViewFactory::Create<TFramePagination>(lPagination);
    static_cast<QBoxLayout*>(lPagination->layout())->addWidget(pagination, 1);
    pagination->SetPaginations(&ViewModelIntf()->GetPagination());
    return pagination;
}

TViewModelChildClass TChildLocations::GetViewModelClass() const
{
    return TViewModelChildClass::Of<TViewModelLocations>();
}

void TChildLocations::AddDetailFrame(const QString& AClassName)
{
    if (TFrameBase* frame = TStoreScreenHelper::HAddFrameTab(tcDetails, AClassName, BindSourceDB))
        FDetailsTabs->Add(AClassName, frame);
}

void TChildLocations::ResetShownFlags()
{
    for (TFrameBase* frame : FDetailsTabs->Values())
        TStoreScreenHelper::HClearFlag(frame, CShownFlag);
}

void TChildLocations::UpdateActiveFrame()
{
    const QString id = ViewModelIntf()->GetActiveID();
    TFrameBase* frame = TStoreScreenHelper::HActiveTabFrame(tcDetails, *FDetailsTabs);
    if (id.isEmpty() || !frame || TStoreScreenHelper::HIsFlagSet(frame, CShownFlag))
        return;
    frame->UpdateView({{TModelArgNames::ID, id}});
    TStoreScreenHelper::HSetFlag(frame, CShownFlag);
}

void TChildLocations::btnRefreshClick()
{
    ViewModelIntf()->Refresh({TModelParamsHelper::ReloadData(true)});
}

void TChildLocations::tcDetailsChange()
{
    UpdateActiveFrame();
}

void TChildLocations::GridApplyStyleLookup()
{
    TStoreScreenHelper::HSetColumnResizeHandler(DataG, LinkGridToDataSource);
}

void TChildLocations::LinkGridActivated()
{
    TStoreScreenHelper::HPadColumns(DataG, CColumnPadding);
}

void TChildLocations::ViewDataChange(TDataSource& /*ASender*/, TField* /*AField*/)
{
    ResetShownFlags();
    UpdateActiveFrame();
}
