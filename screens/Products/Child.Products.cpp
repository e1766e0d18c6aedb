#include "Child.Products.h"

#include "Frame.ApplyChanges.h"
#include "Frame.Filter.Products.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Shopify.ViewModel.Products.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSplitter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString CProductsVariantsFrame = u"TFrameProductVariants"_s;
const QString CProductsCollectionsFrame = u"TFrameProductCollections"_s;

} // namespace

TChildProducts::TChildProducts(QWidget* AOwner)
    // Named after the grid's thumbnail provider.
    : TChildListView(AOwner, u"pnlProdG"_s, TViewModelProducts::CGridName, CDetailsTopMargin)
{
    LabelTitle->setText(u"Products"_s);

    // The grid takes what the window gains or loses; the tabs keep their height.
    splProdDetails = NewDetailsSplitter(u"splProdDetails"_s, pnlGrid, CDetailsHeight);
    QWidget* lLeftSide = TStoreScreenHelper::HNewLayout(u"lLeftSide"_s);
    lLeftSide->layout()->addWidget(splProdDetails);
    lRightSide = TStoreScreenHelper::HNewLayout(u"lRightSide"_s);
    // The list takes what the window gains or loses; the right side keeps its width.
    splVariants = TStoreScreenHelper::HNewSplitter(
        Qt::Horizontal, u"splVariants"_s, u"splitter.vertical"_s, lLeftSide, lRightSide,
        CVariantsSplitterMinSize, CRightSideWidth, lClient);
    lClient->layout()->addWidget(splVariants);

    LinkGridToDataSource->OnSelectCell
        = [this](TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect) {
              ProductGSelectCell(ASender, AColumn, ARow, ACanSelect);
          };
    connect(Grid(), &TStyledGrid::columnMoved, this, &TChildProducts::ProductGColumnMoved);
}

TChildProducts::~TChildProducts()
{
    if (IViewModelChild* viewModel = ViewModelIntf()) {
        if (FVariantsFrame)
            viewModel->RemoveChild(FVariantsFrame->GetViewModel());
        if (TFrameBase* collections = DetailFrame(CProductsCollectionsFrame))
            viewModel->RemoveChild(collections->GetViewModel());
    }
    delete FVariantsFrame.data();
}

TFrameFilterProducts* TChildProducts::Filter() const
{
    return static_cast<TFrameFilterProducts*>(FilterPanel());
}

void TChildProducts::InitControls()
{
    TChildListView::InitControls();

    if (const TFrameViewClass variantsClass = GetFrameViewClass(CProductsVariantsFrame);
        !variantsClass.IsEmpty()) {
        FVariantsFrame = variantsClass.Create(lRightSide);
        lRightSide->layout()->addWidget(FVariantsFrame);
        FVariantsFrame->SetParentViewModel(GetViewModel());
        FVariantsFrame->Show();
    }

    AddDetailFrames({u"TFrameProductDetails"_s, u"TFrameProductOptions"_s,
                     CProductsCollectionsFrame, u"TFrameProductImages"_s, u"TFrameProductMeta"_s});

    if (FVariantsFrame)
        ViewModelIntf()->AddChild(FVariantsFrame->GetViewModel());
    if (TFrameBase* collections = DetailFrame(CProductsCollectionsFrame)) {
        ViewModelIntf()->AddChild(collections->GetViewModel());
        collections->SetParentViewModel(GetViewModel());
    }
}

void TChildProducts::DoUpdateView(const TModelArgs& AArgs)
{
    bool reloadData = false;
    if (TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData) && reloadData) {
        // When the rows this refresh brought showed another product, its
        // frames asked the store for it already: asking once more would only
        // repeat the same question.
        if (!FActiveAskedStore)
            FActiveViewID.clear();
        for (TFrameBase* frame : ReloadableFrames())
            TStoreScreenHelper::HSetFlag(frame, TStoreScreenHelper::CReloadFlag);
    }
    TChildListView::DoUpdateView(AArgs);
    if (FollowViewData())
        ViewDataChange();
}

void TChildProducts::DoViewBeginUpdate()
{
    TChildListView::DoViewBeginUpdate();
    FActiveAskedStore = false;
}

void TChildProducts::resizeEvent(QResizeEvent* AEvent)
{
    TChildListView::resizeEvent(AEvent);
    FrameResize();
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

TFrameFilter* TChildProducts::CreateFilter(QWidget* ADrawer) const
{
    return TViewFactory::Create<TFrameFilterProducts>(ADrawer);
}

void TChildProducts::DeclareColumns()
{
    DeclareThumbnailColumn();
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
}

TModelArgs TChildProducts::DetailArgs(const QString& AID, const TFrameBase& AFrame) const
{
    return {{TModelArgNames::ProductID, AID},
            TModelParamsHelper::ReloadData(
                TStoreScreenHelper::HIsFlagSet(&AFrame, TStoreScreenHelper::CReloadFlag))};
}

void TChildProducts::ViewDataChange()
{
    const QString id = ViewModelIntf()->GetActiveID();
    if (id == FActiveViewID)
        return;
    FActiveViewID = id;
    const QList<TFrameBase*> frames = ReloadableFrames();
    FActiveAskedStore = !frames.isEmpty()
        && std::all_of(frames.cbegin(), frames.cend(), [](const TFrameBase* AFrame) {
               return TStoreScreenHelper::HIsFlagSet(AFrame, TStoreScreenHelper::CReloadFlag);
           });
    TChildListView::ViewDataChange();
    if (FVariantsFrame)
        FVariantsFrame->UpdateView(DetailArgs(id, *FVariantsFrame));
}

QList<TFrameBase*> TChildProducts::ReloadableFrames() const
{
    QList<TFrameBase*> frames = FDetailsTabs->Values();
    if (FVariantsFrame)
        frames.append(FVariantsFrame);
    return frames;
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
