#include "Child.Collections.h"

#include "Frame.Filter.Collections.h"
#include "Frame.Pagination.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.Grid.Styles.Thumb.h"
#include "Shopify.ViewModel.Collections.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

TChildCollections::TChildCollections(QWidget* AOwner)
    : TChildView(AOwner)
    , BindSourceDB(new TBindSourceDB(this))
    , LinkGridToDataSource(new TLinkGridToDataSource(this))
{
    LabelTitle->setText(u"Collections"_s);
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

    QWidget* pnlContainer = TStoreScreenHelper::HNewGridPanel(u"pnlContainer"_s);
    CollectionsG = TStoreScreenHelper::HNewGrid(u"CollectionsG"_s, pnlContainer);
    // Before the look: the grid applies it at once.
    connect(CollectionsG, &TStyledGrid::applyStyleLookup, this,
            &TChildCollections::GridApplyStyleLookup);
    TControlHelper::HSetStyleLookup(CollectionsG, u"grid.style"_s);
    lPagination = TStoreScreenHelper::HNewPaginationStrip(pnlContainer, CPaginationHeight);

    QWidget* lDetails = TStoreScreenHelper::HNewLayout(u"lDetails"_s);
    tcDetails = TStoreScreenHelper::HNewTabs(u"tcDetails"_s, lDetails);

    // The list takes what the window gains or loses; the tabs keep their height.
    splDetails = TStoreScreenHelper::HNewSplitter(Qt::Vertical, u"splDetails"_s,
                                                  u"splitter.horizontal"_s, pnlContainer, lDetails,
                                                  CSplitterMinSize, CDetailsHeight, lClient);
    static_cast<QBoxLayout*>(lClient->layout())->addWidget(splDetails, 1);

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

    FMultiView = TStoreScreenHelper::HNewFilterDrawer(this, btnFilter);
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
    if (TFrameBase* frame = TStoreScreenHelper::HAddFrameTab(tcDetails, AClassName, BindSourceDB))
        FDetailsTabs->Add(AClassName, frame);
}

void TChildCollections::ResetShownFlags()
{
    for (TFrameBase* frame : FDetailsTabs->Values())
        TStoreScreenHelper::HClearFlag(frame, CShownFlag);
}

void TChildCollections::UpdateActiveFrame()
{
    const QString id = ViewModelIntf()->GetActiveID();
    TFrameBase* frame = TStoreScreenHelper::HActiveTabFrame(tcDetails, *FDetailsTabs);
    if (id.isEmpty() || !frame || TStoreScreenHelper::HIsFlagSet(frame, CShownFlag))
        return;
    frame->UpdateView({{TModelArgNames::CollectionID, id}});
    TStoreScreenHelper::HSetFlag(frame, CShownFlag);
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
    TStoreScreenHelper::HSetColumnResizeHandler(CollectionsG, LinkGridToDataSource);
}

void TChildCollections::LinkGridActivated()
{
    TStoreScreenHelper::HPadColumns(CollectionsG, CColumnPadding);
}

void TChildCollections::ViewDataChange(TDataSource& /*ASender*/, TField* /*AField*/)
{
    ResetShownFlags();
    UpdateActiveFrame();
}
