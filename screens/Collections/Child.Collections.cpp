#include "Child.Collections.h"

#include "Frame.Detail.h"
#include "Frame.Filter.Collections.h"
#include "Frame.Pagination.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.Grid.Styles.Thumb.h"
#include "Shopify.ViewModel.Collections.h"
#include "Shopify.ViewModel.h"

#include <QtGui/QColor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb CCollectionsShadowColor = 0xFF23384A;
constexpr qreal CCollectionsShadowOpacity = 0.24;

QWidget* NewCollectionsLayout(const QString& AName, QWidget* AParent = nullptr)
{
    auto* control = new QWidget(AParent);
    control->setObjectName(AName);
    auto* layout = new QVBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return control;
}

QPushButton* NewCollectionsButton(const QString& AName, const QString& AText, int AWidth,
                                  QWidget* AParent)
{
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    button->setFixedSize(AWidth, TChildCollections::CButtonHeight);
    return button;
}

} // namespace

TChildCollections::TChildCollections(QWidget* AOwner)
    : TChildView(AOwner)
    , BindSourceDB(new TBindSourceDB(this))
    , LinkGridToDataSource(new TLinkGridToDataSource(this))
{
    LabelTitle->setText(u"Collections"_s);
    auto* headerLayout = static_cast<QBoxLayout*>(lHeader->layout());
    btnRefresh = NewCollectionsButton(u"btnRefresh"_s, u"Refresh"_s, CRefreshWidth, lHeader);
    TControlHelper::HSetStyleLookup(btnRefresh, u"button.green"_s);
    btnFilter = NewCollectionsButton(u"btnFilter"_s, u"Filter"_s, CFilterWidth, lHeader);
    for (QPushButton* button : {btnRefresh, btnFilter}) {
        headerLayout->addSpacing(CButtonSpacing);
        headerLayout->addWidget(button);
    }

    QWidget* pnlContainer = NewCollectionsLayout(u"pnlContainer"_s);
    TControlHelper::HSetStyleLookup(pnlContainer, u"container.with.border"_s);
    pnlContainer->layout()->setContentsMargins(1, 3, 1, 3);
    CollectionsG = new TStyledGrid(pnlContainer);
    CollectionsG->setObjectName(u"CollectionsG"_s);
    // Before the look: the grid applies it at once.
    connect(CollectionsG, &TStyledGrid::applyStyleLookup, this,
            &TChildCollections::GridApplyStyleLookup);
    TControlHelper::HSetStyleLookup(CollectionsG, u"grid.style"_s);
    CollectionsG->setSelectionBehavior(QAbstractItemView::SelectRows);
    CollectionsG->setSelectionMode(QAbstractItemView::SingleSelection);
    CollectionsG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A column may be dragged as narrow as its declared limit allows.
    CollectionsG->Header()->setMinimumSectionSize(TColumnParams::CDefaultMinWidth);
    pnlContainer->layout()->addWidget(CollectionsG);
    lPagination = NewCollectionsLayout(u"lPagination"_s, pnlContainer);
    lPagination->setFixedHeight(CPaginationHeight);
    QWidget* FooterLine = NewCollectionsLayout(u"FooterLine"_s, lPagination);
    FooterLine->setFixedHeight(1);
    lPagination->layout()->addWidget(FooterLine);
    lPagination->hide();
    pnlContainer->layout()->addWidget(lPagination);

    QWidget* lDetails = NewCollectionsLayout(u"lDetails"_s);
    tcDetails = new QTabWidget(lDetails);
    tcDetails->setObjectName(u"tcDetails"_s);
    tcDetails->setTabPosition(QTabWidget::North);
    lDetails->layout()->addWidget(tcDetails);

    splDetails = new QSplitter(Qt::Vertical, lClient);
    splDetails->setObjectName(u"splDetails"_s);
    TControlHelper::HSetStyleLookup(splDetails, u"splitter.horizontal"_s);
    splDetails->setChildrenCollapsible(false);
    splDetails->addWidget(pnlContainer);
    splDetails->addWidget(lDetails);
    pnlContainer->setMinimumHeight(CSplitterMinSize);
    lDetails->setMinimumHeight(CSplitterMinSize);
    // The list takes what the window gains or loses; the tabs keep their height.
    splDetails->setStretchFactor(0, 1);
    splDetails->setStretchFactor(1, 0);
    splDetails->setSizes({CSplitterMinSize, CDetailsHeight});
    lClient->layout()->addWidget(splDetails);
    static_cast<QBoxLayout*>(lClient->layout())->setStretchFactor(splDetails, 1);

    LinkGridToDataSource->setObjectName(u"LinkGridToDataSource"_s);
    LinkGridToDataSource->SetGridControl(CollectionsG);
    LinkGridToDataSource->SetDataSource(BindSourceDB);
    connect(LinkGridToDataSource, &TLinkGridToDataSource::activated, this,
            &TChildCollections::LinkGridActivated);
    connect(btnRefresh, &QPushButton::clicked, this, &TChildCollections::btnRefreshClick);
}

TChildCollections::~TChildCollections()
{
    FDetailsTabs.reset();
    delete FFilter.data();
    delete FMultiView.data();
    BindSourceDB->DataSource()->OnDataChange = nullptr;
    // The view table goes with the view model, before this screen's children.
    BindSourceDB->SetDataSet(nullptr);
}

TFrameBase* TChildCollections::DetailFrame(const QString& AClassName) const
{
    return FDetailsTabs ? FDetailsTabs->Value(AClassName) : nullptr;
}

TQzMultiView* TChildCollections::MultiView() const
{
    return FMultiView;
}

TFrameFilterCollections* TChildCollections::Filter() const
{
    return FFilter;
}

void TChildCollections::InitControls()
{
    TChildView::InitControls();

    FMultiView = new TQzMultiView(this);
    FMultiView->setObjectName(u"MultiView"_s);
    FMultiView->SetMode(TSlidingMode::OverlapDetailView);
    FMultiView->SetMasterButton(btnFilter);
    FMultiView->SetPlacement(TPanelPlacement::Right);
    FMultiView->SetShadowColor(QColor::fromRgba(CCollectionsShadowColor));
    FMultiView->SetShadowOpacity(CCollectionsShadowOpacity);
    FMultiView->SetDrawerWidth(CDrawerWidth);
    FMultiView->hide();
    TControlHelper::HSetStyleLookup(FMultiView, u"multi.view.filter"_s);
    FFilter = TViewFactory::Create<TFrameFilterCollections>(FMultiView);
    FFilter->SetCriteria(&ViewModelIntf()->GetFilterCriteria());

    FDetailsTabs = std::make_unique<TDictionaryFrames>(false);
    AddDetailFrame(u"TFrameCollectionDetails"_s);
    AddDetailFrame(u"TFrameCollectionConditions"_s);
    AddDetailFrame(u"TFrameCollectionMeta"_s);
    connect(tcDetails, &QTabWidget::currentChanged, this, &TChildCollections::tcDetailsChange);

    BindSourceDB->DataSource()->OnDataChange = [this](TDataSource& ASender, TField* AField) {
        ViewDataChange(ASender, AField);
    };
}

void TChildCollections::DoShow()
{
    TChildView::DoShow();
    ViewModelIntf()->Refresh();
}

void TChildCollections::BindControls()
{
    TChildView::BindControls();
    LinkGridToDataSource->BeginUpdate();
    LinkGridToDataSource->ClearColumns();
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"image"_s)
                                                     .SetCaption(QString())
                                                     .SetFixedWidth(50)
                                                     .SetColumnStyle(TColumnThumb::CStyleName)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"title"_s)
                                                     .SetCaption(u"title"_s.toUpper())
                                                     .SetWidth(250)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"isCustom"_s)
                                                     .SetCaption(tr("Is Manual").toUpper())
                                                     .SetFixedWidth(80)
                                                     .SetColumnStyle(u"CheckColumn"_s)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"updatedAt"_s)
                                                     .SetCaption(tr("Last Updated").toUpper())
                                                     .SetWidth(145)
                                                     .SetReadOnly(true));
    LinkGridToDataSource->EndUpdate();
    // "IS MANUAL" needs more than its 80 in the header's font.
    TLinkGridToDataSourceHelper::HFitFixedColumnsToTitles(LinkGridToDataSource);
    BindSourceDB->SetDataSet(&ViewModelIntf()->GetViewData());
}

void TChildCollections::DoViewBeginUpdate()
{
    TChildView::DoViewBeginUpdate();
    CollectionsG->setUpdatesEnabled(false);
}

void TChildCollections::DoViewEndUpdate()
{
    CollectionsG->setUpdatesEnabled(true);
    TChildView::DoViewEndUpdate();
}

TFrameBase* TChildCollections::CreatePaginationView()
{
    auto* pagination = TViewFactory::Create<TFramePagination>(lPagination);
    lPagination->layout()->addWidget(pagination);
    pagination->SetPaginations(&ViewModelIntf()->GetPagination());
    return pagination;
}

TViewModelChildClass TChildCollections::GetViewModelClass() const
{
    return TViewModelChildClass::Of<TViewModelCollections>();
}

void TChildCollections::AddDetailFrame(const QString& AClassName)
{
    const TFrameViewClass frameClass = GetFrameViewClass(AClassName);
    if (frameClass.IsEmpty())
        return;
    QWidget* page = NewCollectionsLayout(AClassName + u"Tab"_s);
    TFrameBase* frame = TFrameDetail::Create(frameClass, BindSourceDB, page);
    page->layout()->addWidget(frame);
    QIcon icon;
    if (const std::shared_ptr<IDataStyles> styles = DataStyles())
        icon = styles->GetImageList().Icon(styles->GetImageIndex(frame->GetImageName()));
    // A tab takes "&" for a mnemonic; the title shows it as it is.
    const int index = tcDetails->addTab(page, icon, frame->GetTitle().replace(u'&', u"&&"_s));
    tcDetails->tabBar()->setTabData(index, AClassName);
    frame->Show();
    FDetailsTabs->Add(AClassName, frame);
}

void TChildCollections::ResetShownFlags()
{
    for (TFrameBase* frame : FDetailsTabs->Values())
        frame->SetTag(int(TBitwise::UnSetFlag(quint32(frame->Tag()), CShownFlag)));
}

void TChildCollections::UpdateActiveFrame()
{
    const QString id = ViewModelIntf()->GetActiveID();
    const int index = tcDetails->currentIndex();
    if (id.isEmpty() || index < 0)
        return;
    const QString key = TQzStringHelper::Trim(tcDetails->tabBar()->tabData(index).toString());
    TFrameBase* frame = key.isEmpty() ? nullptr : FDetailsTabs->Value(key);
    if (!frame || TBitwise::IsFlagSet(quint32(frame->Tag()), CShownFlag))
        return;
    frame->UpdateView({{TModelArgNames::CollectionID, id}});
    frame->SetTag(int(TBitwise::SetFlag(quint32(frame->Tag()), CShownFlag)));
}

void TChildCollections::btnRefreshClick()
{
    ViewModelIntf()->Refresh({TModelParamsHelper::ReloadData(true)});
}

void TChildCollections::tcDetailsChange()
{
    UpdateActiveFrame();
}

void TChildCollections::GridApplyStyleLookup()
{
    CollectionsG->SetModelData(
        u"on_column_resize"_s,
        QVariant::fromValue(TStyledGrid::TResizeItemEvent(
            [this](TColumn& ASender, int& ANewSize) { GridColumnResize(ASender, ANewSize); })));
}

void TChildCollections::GridColumnResize(TColumn& ASender, int& ANewSize)
{
    if (&ASender.Grid() != CollectionsG)
        return;
    TLinkGridToDataSourceColumn* column = LinkGridToDataSource->Columns(ASender.Index());
    if (!column)
        return;
    TLinkGridToDataSourceColumnHelper::HWidth(column, float(ANewSize));
    ANewSize = column->Width();
}

void TChildCollections::LinkGridActivated()
{
    for (int index = 0; index < CollectionsG->ColumnCount(); ++index) {
        TColumn* column = CollectionsG->Columns(index);
        QMarginsF padding = column->Padding();
        padding.setLeft(CColumnPadding);
        padding.setRight(CColumnPadding);
        column->SetPadding(padding);
    }
}

void TChildCollections::ViewDataChange(TDataSource& /*ASender*/, TField* /*AField*/)
{
    ResetShownFlags();
    UpdateActiveFrame();
}
