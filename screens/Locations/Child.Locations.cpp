#include "Child.Locations.h"

#include "Frame.Detail.h"
#include "Frame.Filter.Locations.h"
#include "Frame.Pagination.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.ViewModel.Locations.h"
#include "Shopify.ViewModel.h"

#include <QtGui/QColor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb CLocationsShadowColor = 0xFF23384A;
constexpr qreal CLocationsShadowOpacity = 0.24;

QWidget* NewLocationsLayout(const QString& AName, QWidget* AParent = nullptr)
{
    auto* control = new QWidget(AParent);
    control->setObjectName(AName);
    auto* layout = new QVBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return control;
}

QPushButton* NewLocationsButton(const QString& AName, const QString& AText, int AWidth,
                                QWidget* AParent)
{
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    button->setFixedSize(AWidth, TChildLocations::CButtonHeight);
    return button;
}

} // namespace

TChildLocations::TChildLocations(QWidget* AOwner)
    : TChildView(AOwner)
    , BindSourceDB(new TBindSourceDB(this))
    , LinkGridToDataSource(new TLinkGridToDataSource(this))
{
    LabelTitle->setText(u"Locations"_s);
    auto* headerLayout = static_cast<QBoxLayout*>(lHeader->layout());
    btnRefresh = NewLocationsButton(u"btnRefresh"_s, u"Refresh"_s, CRefreshWidth, lHeader);
    TControlHelper::HSetStyleLookup(btnRefresh, u"button.green"_s);
    btnFilter = NewLocationsButton(u"btnFilter"_s, u"Filter"_s, CFilterWidth, lHeader);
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

    QWidget* LLeftSide = NewLocationsLayout(u"LLeftSide"_s);
    QWidget* pnlContainer = NewLocationsLayout(u"pnlContainer"_s, LLeftSide);
    TControlHelper::HSetStyleLookup(pnlContainer, u"container.with.border"_s);
    pnlContainer->layout()->setContentsMargins(1, 3, 1, 3);
    LLeftSide->layout()->addWidget(pnlContainer);
    DataG = new TStyledGrid(pnlContainer);
    DataG->setObjectName(u"DataG"_s);
    // Before the look: the grid applies it at once.
    connect(DataG, &TStyledGrid::applyStyleLookup, this, &TChildLocations::GridApplyStyleLookup);
    TControlHelper::HSetStyleLookup(DataG, u"grid.style"_s);
    DataG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataG->setSelectionMode(QAbstractItemView::SingleSelection);
    DataG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A column may be dragged as narrow as its declared limit allows.
    DataG->Header()->setMinimumSectionSize(TColumnParams::CDefaultMinWidth);
    pnlContainer->layout()->addWidget(DataG);
    lPagination = NewLocationsLayout(u"lPagination"_s, pnlContainer);
    lPagination->setFixedHeight(CPaginationHeight);
    QWidget* FooterLine = NewLocationsLayout(u"FooterLine"_s, lPagination);
    FooterLine->setFixedHeight(1);
    static_cast<QBoxLayout*>(lPagination->layout())->addWidget(FooterLine, 0, Qt::AlignTop);
    lPagination->hide();
    pnlContainer->layout()->addWidget(lPagination);

    QWidget* lDetails = NewLocationsLayout(u"lDetails"_s);
    tcDetails = new QTabWidget(lDetails);
    tcDetails->setObjectName(u"tcDetails"_s);
    tcDetails->setTabPosition(QTabWidget::North);
    lDetails->layout()->addWidget(tcDetails);

    splDetails = new QSplitter(Qt::Vertical, lClient);
    splDetails->setObjectName(u"splDetails"_s);
    TControlHelper::HSetStyleLookup(splDetails, u"splitter.horizontal"_s);
    splDetails->setChildrenCollapsible(false);
    splDetails->addWidget(LLeftSide);
    splDetails->addWidget(lDetails);
    LLeftSide->setMinimumHeight(CSplitterMinSize);
    lDetails->setMinimumHeight(CSplitterMinSize);
    // The list takes what the window gains or loses; the tabs keep their height.
    splDetails->setStretchFactor(0, 1);
    splDetails->setStretchFactor(1, 0);
    splDetails->setSizes({CSplitterMinSize, CDetailsHeight});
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

    FMultiView = new TQzMultiView(this);
    FMultiView->setObjectName(u"MultiView"_s);
    FMultiView->SetMode(TSlidingMode::OverlapDetailView);
    FMultiView->SetMasterButton(btnFilter);
    FMultiView->SetPlacement(TPanelPlacement::Right);
    FMultiView->SetShadowColor(QColor::fromRgba(CLocationsShadowColor));
    FMultiView->SetShadowOpacity(CLocationsShadowOpacity);
    FMultiView->SetDrawerWidth(CDrawerWidth);
    FMultiView->hide();
    TControlHelper::HSetStyleLookup(FMultiView, u"multi.view.filter"_s);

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
    const TFrameViewClass frameClass = GetFrameViewClass(AClassName);
    if (frameClass.IsEmpty())
        return;
    QWidget* page = NewLocationsLayout(AClassName + u"Tab"_s);
    TFrameBase* frame = TFrameDetail::Create(frameClass, BindSourceDB, page);
    page->layout()->addWidget(frame);
    QIcon icon;
    if (const std::shared_ptr<IDataStyles> styles = DataStyles())
        icon = styles->GetImageList().Icon(styles->GetImageIndex(frame->GetImageName()));
    const int index = tcDetails->addTab(page, icon, frame->GetTitle());
    tcDetails->tabBar()->setTabData(index, AClassName);
    frame->Show();
    FDetailsTabs->Add(AClassName, frame);
}

void TChildLocations::ResetShownFlags()
{
    for (TFrameBase* frame : FDetailsTabs->Values())
        frame->SetTag(int(TBitwise::UnSetFlag(quint32(frame->Tag()), CShownFlag)));
}

void TChildLocations::UpdateActiveFrame()
{
    const QString id = ViewModelIntf()->GetActiveID();
    const int index = tcDetails->currentIndex();
    if (id.isEmpty() || index < 0)
        return;
    const QString key = TQzStringHelper::Trim(tcDetails->tabBar()->tabData(index).toString());
    TFrameBase* frame = key.isEmpty() ? nullptr : FDetailsTabs->Value(key);
    if (!frame || TBitwise::IsFlagSet(quint32(frame->Tag()), CShownFlag))
        return;
    frame->UpdateView({{TModelArgNames::ID, id}});
    frame->SetTag(int(TBitwise::SetFlag(quint32(frame->Tag()), CShownFlag)));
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
    DataG->SetModelData(
        u"on_column_resize"_s,
        QVariant::fromValue(TStyledGrid::TResizeItemEvent(
            [this](TColumn& ASender, int& ANewSize) { GridColumnResize(ASender, ANewSize); })));
}

void TChildLocations::GridColumnResize(TColumn& ASender, int& ANewSize)
{
    if (&ASender.Grid() != DataG)
        return;
    TLinkGridToDataSourceColumn* column = LinkGridToDataSource->Columns(ASender.Index());
    if (!column)
        return;
    TLinkGridToDataSourceColumnHelper::HWidth(column, float(ANewSize));
    ANewSize = column->Width();
}

void TChildLocations::LinkGridActivated()
{
    for (int index = 0; index < DataG->ColumnCount(); ++index) {
        TColumn* column = DataG->Columns(index);
        QMarginsF padding = column->Padding();
        padding.setLeft(CColumnPadding);
        padding.setRight(CColumnPadding);
        column->SetPadding(padding);
    }
}

void TChildLocations::ViewDataChange(TDataSource& /*ASender*/, TField* /*AField*/)
{
    ResetShownFlags();
    UpdateActiveFrame();
}
