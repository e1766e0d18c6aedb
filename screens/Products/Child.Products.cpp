#include "Child.Products.h"

#include "Frame.ApplyChanges.h"
#include "Frame.Filter.Products.h"
#include "Frame.Pagination.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Controls.h"
#include "Shopify.FMX.GridAutoWidth.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.Products.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

const QString CProductsVariantsFrame = u"TFrameProductVariants"_s;
const QString CProductsCollectionsFrame = u"TFrameProductCollections"_s;

} // namespace

TChildProducts::TChildProducts(QWidget* AOwner)
    : TChildView(AOwner)
    , BindSourceDB(new TBindSourceDB(this))
    , LinkGridToDataSource(new TLinkGridToDataSource(this))
{
    LabelTitle->setText(u"Products"_s);
    auto* headerLayout = static_cast<QBoxLayout*>(lHeader->layout());
    btnRefresh = TStoreScreenHelper::HNewButton(u"btnRefresh"_s, tr("Refresh"), CRefreshWidth,
                                                CButtonHeight, lHeader);
    btnFilter = TStoreScreenHelper::HNewButton(u"btnFilter"_s, tr("Filter"), CFilterWidth,
                                               CButtonHeight, lHeader);
    for (QPushButton* button : {btnRefresh, btnFilter}) {
        headerLayout->addSpacing(CButtonSpacing);
        headerLayout->addWidget(button);
    }

    QWidget* pnlProdG = TStoreScreenHelper::HNewGridPanel(u"pnlProdG"_s);
    // Named after the grid's thumbnail provider.
    ProductG = TStoreScreenHelper::HNewGrid(TViewModelProducts::CGridName, pnlProdG);
    // Before the look (InitStyleLookups): the grid applies it at once.
    connect(ProductG, &TStyledGrid::applyStyleLookup, this, &TChildProducts::GridApplyStyleLookup);
    lPagination = TStoreScreenHelper::HNewPaginationStrip(pnlProdG, CPaginationHeight);

    QWidget* lDetails = TStoreScreenHelper::HNewLayout(u"lDetails"_s);
    tcDetails = TStoreScreenHelper::HNewTabs(u"tcDetails"_s, lDetails);
    // The grid takes what the window gains or loses; the tabs keep their height.
    splProdDetails = TStoreScreenHelper::HNewSplitter(Qt::Vertical, u"splProdDetails"_s,
                                                      u"splitter.horizontal"_s, pnlProdG, lDetails,
                                                      CDetailsSplitterMinSize, CDetailsHeight);

    QWidget* lLeftSide = TStoreScreenHelper::HNewLayout(u"lLeftSide"_s);
    lLeftSide->layout()->addWidget(splProdDetails);
    lRightSide = TStoreScreenHelper::HNewLayout(u"lRightSide"_s);
    // The list takes what the window gains or loses; the right side keeps its width.
    splVariants = TStoreScreenHelper::HNewSplitter(
        Qt::Horizontal, u"splVariants"_s, u"splitter.vertical"_s, lLeftSide, lRightSide,
        CVariantsSplitterMinSize, CRightSideWidth, lClient);
    lClient->layout()->addWidget(splVariants);

    LinkGridToDataSource->setObjectName(u"LinkGridToDataSource"_s);
    LinkGridToDataSource->SetGridControl(ProductG);
    LinkGridToDataSource->SetDataSource(BindSourceDB);
    LinkGridToDataSource->OnSelectCell
        = [this](TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect) {
              ProductGSelectCell(ASender, AColumn, ARow, ACanSelect);
          };
    connect(LinkGridToDataSource, &TLinkGridToDataSource::activated, this,
            &TChildProducts::LinkGridActivated);
    connect(ProductG, &TStyledGrid::columnMoved, this, &TChildProducts::ProductGColumnMoved);
    connect(btnRefresh, &QPushButton::clicked, this, &TChildProducts::btnRefreshClick);
}

TChildProducts::~TChildProducts()
{
    TGridAutoWidth::Instance().Remove(ProductG);
    if (IViewModelChild* viewModel = ViewModelIntf()) {
        if (FVariantsFrame)
            viewModel->RemoveChild(FVariantsFrame->GetViewModel());
        if (TFrameBase* collections = DetailFrame(CProductsCollectionsFrame))
            viewModel->RemoveChild(collections->GetViewModel());
    }
    FDetailsTabs.reset();
    delete FVariantsFrame.data();
    delete FFilter.data();
    delete FMultiView.data();
    BindSourceDB->DataSource()->OnDataChange = nullptr;
    // The view table goes with the view model, before this screen's children.
    BindSourceDB->SetDataSet(nullptr);
}

TFrameBase* TChildProducts::DetailFrame(const QString& AClassName) const
{
    return FDetailsTabs ? FDetailsTabs->Value(AClassName) : nullptr;
}

TQzMultiView* TChildProducts::MultiView() const
{
    return FMultiView;
}

TFrameFilterProducts* TChildProducts::Filter() const
{
    return FFilter;
}

void TChildProducts::InitStyleLookups()
{
    TChildView::InitStyleLookups();
    TControlHelper::HSetStyleLookup(ProductG, u"grid.style"_s);
    TControlHelper::HSetStyleLookup(btnRefresh, u"button.green"_s);
}

void TChildProducts::InitControls()
{
    TChildView::InitControls();

    FMultiView = TStoreScreenHelper::HNewFilterDrawer(this, btnFilter);
    FFilter = TViewFactory::Create<TFrameFilterProducts>(FMultiView);
    FFilter->SetCriteria(&ViewModelIntf()->GetFilterCriteria());

    if (const TFrameViewClass variantsClass = GetFrameViewClass(CProductsVariantsFrame);
        !variantsClass.IsEmpty()) {
        FVariantsFrame = variantsClass.Create(lRightSide);
        lRightSide->layout()->addWidget(FVariantsFrame);
        FVariantsFrame->SetParentViewModel(GetViewModel());
        FVariantsFrame->Show();
    }

    FDetailsTabs = std::make_unique<TDictionaryFrames>(false);
    for (const QString& className :
         {u"TFrameProductDetails"_s, u"TFrameProductOptions"_s, CProductsCollectionsFrame,
          u"TFrameProductImages"_s, u"TFrameProductMeta"_s})
        AddDetailFrame(className);
    connect(tcDetails, &QTabWidget::currentChanged, this, &TChildProducts::tcDetailsChange);

    if (FVariantsFrame)
        ViewModelIntf()->AddChild(FVariantsFrame->GetViewModel());
    if (TFrameBase* collections = DetailFrame(CProductsCollectionsFrame)) {
        ViewModelIntf()->AddChild(collections->GetViewModel());
        collections->SetParentViewModel(GetViewModel());
    }
}

void TChildProducts::DoShow()
{
    TChildView::DoShow();
    ViewModelIntf()->Refresh();
}

void TChildProducts::BindControls()
{
    TChildView::BindControls();
    LinkGridToDataSource->BeginUpdate();
    LinkGridToDataSource->ClearColumns();
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"image"_s)
                                                     .SetCaption(QString())
                                                     .SetFixedWidth(50)
                                                     .SetColumnStyle(u"ColumnThumb"_s)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"title"_s)
                                                     .SetCaption(tr("Product title").toUpper())
                                                     .SetWidth(230)
                                                     .SetMinWidth(100)
                                                     .SetMaxWidth(800)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"status"_s)
                                                     .SetCaption(tr("Status").toUpper())
                                                     .SetFixedWidth(68)
                                                     .SetColumnStyle(u"ColumnStatus"_s)
                                                     .SetReadOnly(true));
    for (const auto& [field, caption] :
         {std::pair {u"productType"_s, tr("Product type")}, std::pair {u"vendor"_s, tr("Vendor")}})
        TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                     TColumnParams::Create(field)
                                                         .SetCaption(caption.toUpper())
                                                         .SetWidth(120)
                                                         .SetMinWidth(90)
                                                         .SetMaxWidth(300)
                                                         .SetReadOnly(true));
    LinkGridToDataSource->EndUpdate();
    BindSourceDB->SetDataSet(&ViewModelIntf()->GetViewData());
}

void TChildProducts::DoViewBeginUpdate()
{
    TChildView::DoViewBeginUpdate();
    ProductG->setUpdatesEnabled(false);
}

void TChildProducts::DoViewEndUpdate()
{
    ProductG->setUpdatesEnabled(true);
    TChildView::DoViewEndUpdate();
}

void TChildProducts::DoUpdateView(const TModelArgs& AArgs)
{
    bool reloadData = false;
    if (TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData) && reloadData) {
        FActiveViewID.clear();
        for (TFrameBase* frame : FDetailsTabs->Values())
            TStoreScreenHelper::HSetFlag(frame, TStoreScreenHelper::CReloadFlag);
        if (FVariantsFrame)
            TStoreScreenHelper::HSetFlag(FVariantsFrame, TStoreScreenHelper::CReloadFlag);
    }
    TChildView::DoUpdateView(AArgs);
    TDataSource* source = BindSourceDB->DataSource();
    if (source->OnDataChange)
        return;
    source->OnDataChange = [this](TDataSource& ASender, TField* AField) {
        ViewDataChange(ASender, AField);
    };
    ViewDataChange(*source, nullptr);
}

void TChildProducts::resizeEvent(QResizeEvent* AEvent)
{
    TChildView::resizeEvent(AEvent);
    FrameResize();
}

TFrameBase* TChildProducts::CreatePaginationView()
{
    auto* pagination = TViewFactory::Create<TFramePagination>(lPagination);
    static_cast<QBoxLayout*>(lPagination->layout())->addWidget(pagination, 1);
    pagination->SetPaginations(&ViewModelIntf()->GetPagination());
    return pagination;
}

TFrameBase* TChildProducts::CreateApplyChangesView()
{
    auto* layout = new QVBoxLayout(lChanges);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* changes = TViewFactory::Create<TFrameApplyChanges>(lChanges);
    layout->addWidget(changes);
    changes->SetViewModel(ViewModelIntf());
    return changes;
}

TViewModelChildClass TChildProducts::GetViewModelClass() const
{
    return TViewModelChildClass::Of<TViewModelProducts>();
}

void TChildProducts::AddDetailFrame(const QString& AClassName)
{
    if (TFrameBase* frame
        = TStoreScreenHelper::HAddFrameTab(tcDetails, AClassName, BindSourceDB, CDetailsTopMargin))
        FDetailsTabs->Add(AClassName, frame);
}

void TChildProducts::ResetShownFlags()
{
    for (TFrameBase* frame : FDetailsTabs->Values())
        TStoreScreenHelper::HClearFlag(frame, TStoreScreenHelper::CShownFlag);
}

void TChildProducts::UpdateActiveFrame()
{
    const QString id = ViewModelIntf()->GetActiveID();
    TFrameBase* frame = TStoreScreenHelper::HActiveTabFrame(tcDetails, *FDetailsTabs);
    if (id.isEmpty() || !frame
        || TStoreScreenHelper::HIsFlagSet(frame, TStoreScreenHelper::CShownFlag))
        return;
    frame->UpdateView({{TModelArgNames::ProductID, id},
                       TModelParamsHelper::ReloadData(TStoreScreenHelper::HIsFlagSet(
                           frame, TStoreScreenHelper::CReloadFlag))});
    TStoreScreenHelper::HSetFlag(frame, TStoreScreenHelper::CShownFlag);
}

void TChildProducts::btnRefreshClick()
{
    ViewModelIntf()->Refresh({TModelParamsHelper::ReloadData(true)});
}

void TChildProducts::tcDetailsChange()
{
    UpdateActiveFrame();
}

void TChildProducts::ProductGSelectCell(TStyledGrid& /*ASender*/, int /*AColumn*/, int /*ARow*/,
                                        bool& /*ACanSelect*/)
{
    ViewModelIntf()->AutoProcessChanges();
}

void TChildProducts::ProductGColumnMoved(int AFromIndex, int AToIndex)
{
    if (TLinkGridToDataSourceColumn* column = LinkGridToDataSource->Columns(AFromIndex))
        column->SetIndex(AToIndex);
}

void TChildProducts::GridApplyStyleLookup()
{
    TStoreScreenHelper::HSetColumnResizeHandler(ProductG, LinkGridToDataSource);
    TGridAutoWidth::Instance().Add(ProductG, LinkGridToDataSource);
}

void TChildProducts::LinkGridActivated()
{
    TStoreScreenHelper::HPadColumns(ProductG, CColumnPadding);
}

void TChildProducts::FrameResize()
{
    const int most = width() - CVariantsSplitterMinSize;
    QList<int> sizes = splVariants->sizes();
    if (sizes.size() != 2 || sizes[1] <= most || most <= 0)
        return;
    sizes[0] += sizes[1] - most;
    sizes[1] = most;
    splVariants->setSizes(sizes);
}

void TChildProducts::ViewDataChange(TDataSource& /*ASender*/, TField* /*AField*/)
{
    const QString id = ViewModelIntf()->GetActiveID();
    if (id == FActiveViewID)
        return;
    FActiveViewID = id;
    ResetShownFlags();
    UpdateActiveFrame();
    if (FVariantsFrame)
        FVariantsFrame->UpdateView({{TModelArgNames::ProductID, id},
                                    TModelParamsHelper::ReloadData(TStoreScreenHelper::HIsFlagSet(
                                        FVariantsFrame, TStoreScreenHelper::CReloadFlag))});
}
