/*
 * Builds the Products list screen. The grid and its tabs are stacked in a vertical splitter on the
 * left of a horizontal splitter whose right side holds the variants frame. The variants frame and
 * the collections tab are added as child view models of the screen's view model in InitControls
 * and removed in the destructor. A reload update flags every reloadable frame so that DetailArgs
 * passes ReloadData. ViewDataChange passes a new active id to the frames and records in
 * FActiveAskedStore whether all of them were flagged. DoUpdateView reads that flag, and
 * DoViewBeginUpdate resets it.
 */
#include "Child.Products.h"

#include "Frame.ApplyChanges.h"
#include "Frame.Filter.Products.h"
#include "Frame.Product.Collections.h"
#include "Frame.Product.Details.h"
#include "Frame.Product.Images.h"
#include "Frame.Product.Meta.h"
#include "Frame.Product.Options.h"
#include "Frame.Product.Variants.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.GridLink.h"
#include "Shopify.ViewModel.Products.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

#include <algorithm>

using namespace Qt::StringLiterals;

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

    // Selecting a cell first lets the view model process pending changes.
    LinkGridToDataSource->OnSelectCell
        = [this](TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect) {
              ProductGSelectCell(ASender, AColumn, ARow, ACanSelect);
          };
    // Moving a grid column moves the linked column to the same index.
    connect(Grid(), &TStyledGrid::columnMoved, this, &TChildProducts::ProductGColumnMoved);
}

TChildProducts::~TChildProducts()
{
    // The children are removed while both frames still exist, then the variants frame is deleted.
    // Deleting a null QPointer's data does nothing.
    if (IViewModelChild* viewModel = ViewModelIntf()) {
        if (FVariantsFrame)
            viewModel->RemoveChild(FVariantsFrame->GetViewModel());
        if (TFrameBase* collections = DetailFrame<TFrameProductCollections>())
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

    // The variants frame exists only when a class is registered under that name; otherwise
    // FVariantsFrame stays null, and every use checks it.
    if (const TFrameViewClass variantsClass
        = GetFrameViewClass(TStoreScreenHelper::HClassName<TFrameProductVariants>());
        !variantsClass.IsEmpty()) {
        FVariantsFrame = variantsClass.Create(lRightSide);
        lRightSide->layout()->addWidget(FVariantsFrame);
        FVariantsFrame->SetParentViewModel(GetViewModel());
        FVariantsFrame->Show();
    }

    AddDetailFrames<TFrameProductDetails, TFrameProductOptions, TFrameProductCollections,
                    TFrameProductImages, TFrameProductMeta>();

    // The children are added only after the detail frames exist, so DetailFrame can find the
    // collections tab.
    if (FVariantsFrame)
        ViewModelIntf()->AddChild(FVariantsFrame->GetViewModel());
    if (TFrameBase* collections = DetailFrame<TFrameProductCollections>()) {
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
        // The flags are set before the base update, so DetailArgs sees them while the update runs.
        for (TFrameBase* frame : ReloadableFrames())
            TStoreScreenHelper::HSetFlag(frame, TStoreScreenHelper::CReloadFlag);
    }
    TChildListView::DoUpdateView(AArgs);
    // ViewDataChange runs only when FollowViewData reports true.
    if (FollowViewData())
        ViewDataChange();
}

void TChildProducts::DoViewBeginUpdate()
{
    TChildListView::DoViewBeginUpdate();
    // Each view update starts with the flag cleared, so only a ViewDataChange within it can set it
    // again.
    FActiveAskedStore = false;
}

void TChildProducts::resizeEvent(QResizeEvent* AEvent)
{
    TChildListView::resizeEvent(AEvent);
    // The right pane is capped after the base has laid out the new size.
    FrameResize();
}

TFrameBase* TChildProducts::CreateApplyChangesView()
{
    // lChanges gets a zero-margin layout, and the changes frame is bound to the screen's view
    // model.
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
    using enum TColumnDescription::TStyle;
    using enum TColumnDescription::TFlag;
    // Field, header, width, minimum, maximum, style, flags.
    static constexpr TColumnDescription columns[] = {
        TStoreScreenHelper::CThumbnailColumn,
        {u"title", QT_TR_NOOP("Product title"), 230, 100, 800, String, ReadOnly},
        {u"status", QT_TR_NOOP("Status"), 68, 68, 68, Status, ReadOnly},
        {u"productType", QT_TR_NOOP("Product type"), 120, 90, 300, String, ReadOnly},
        {u"vendor", QT_TR_NOOP("Vendor"), 120, 90, 300, String, ReadOnly},
    };
    TStoreScreenHelper::HDeclareColumns(LinkGridToDataSource, columns,
                                        staticMetaObject.className());
}

TModelArgs TChildProducts::DetailArgs(const QString& AID, const TFrameBase& AFrame) const
{
    // ReloadData is true only for a frame still carrying the reload flag.
    return {{TModelArgNames::ProductID, AID},
            TModelParamsHelper::ReloadData(
                TStoreScreenHelper::HIsFlagSet(&AFrame, TStoreScreenHelper::CReloadFlag))};
}

void TChildProducts::ViewDataChange()
{
    const QString id = ViewModelIntf()->GetActiveID();
    // Repeated notices for the same id update no frame. This is also how a cleared FActiveViewID
    // forces a new ask.
    if (id == FActiveViewID)
        return;
    FActiveViewID = id;
    const QList<TFrameBase*> frames = ReloadableFrames();
    // True only if there is at least one frame and every one is flagged. For example, five tabs
    // and the variants frame, all flagged, give true; an empty list gives false.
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
    // A null column, for an index with no linked column, is ignored.
    if (TLinkGridToDataSourceColumn* column = LinkGridToDataSource->Columns(AFromIndex))
        column->SetIndex(AToIndex);
}

void TChildProducts::FrameResize()
{
    // Caps the right pane at the window width minus the left minimum. For example, with most =
    // 700, sizes {100, 750} become {150, 700}.
    const int most = width() - CVariantsSplitterMinSize;
    QList<int> sizes = splVariants->sizes();
    // Nothing changes when there are not two panes, when the right pane already fits, or when the
    // window is narrower than the minimum.
    if (sizes.size() != 2 || sizes[1] <= most || most <= 0)
        return;
    sizes[0] += sizes[1] - most;
    sizes[1] = most;
    splVariants->setSizes(sizes);
}
