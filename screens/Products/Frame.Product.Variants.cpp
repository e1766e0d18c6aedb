/*
 * Connects a variants view model to a grid and to a property grid that shows the selected
 * variant's details. The constructor builds the widgets and subscribes to the view model.
 * InitControls creates the bind source and grid link, the rows and the inventory tab, and it must
 * run before BindControls, which uses all of them. DoUpdateView refreshes the view model. After
 * that, the bind source's data-change callback runs UpdateInventoryFrame, which keeps the details
 * enabled and the inventory tab in step with the current row. The destructor takes these apart in
 * reverse order.
 */
#include "Frame.Product.Variants.h"

#include "Frame.Inventory.Main.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Qz.Notification.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.FMX.GridAutoWidth.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "Shopify.ViewModel.Variants.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The column of the view model's table that UpdateInventoryFrame reads to find the current
// variant's inventory item.
const QString CVariantInventoryItemID = u"inventory_item_id"_s;
// BindRows matches rows against this key to find the editor that gets the HS code validator.
const QString CVariantHSCode = u"harmonizedSystemCode"_s;

} // namespace

// BindingsList has this frame as its Qt parent, so it is freed with the frame, and the view model
// exists before any widget is built.
TFrameProductVariants::TFrameProductVariants(QWidget* AOwner)
    : TFrameBase(AOwner)
    , BindingsList(new TBindingsList(this))
    , FViewModel(TViewModel::Create<TViewModelVariants>())
{
    pnlClient = TStoreScreenHelper::HNewGridPanel(u"pnlClient"_s);
    // Named after the grid's thumbnail provider.
    DataG = TStoreScreenHelper::HNewGrid(u"DataG"_s, pnlClient);

    QWidget* lDetails = TStoreScreenHelper::HNewLayout(u"lDetails"_s);
    lDetails->layout()->setContentsMargins(0, CDetailsTopPadding, 0, 0);
    // The page of the first tab is looked up again in InitControls through vgVariantDetails'
    // parent, so that its icon can be set.
    TabControlDetail = TStoreScreenHelper::HNewTabs(u"TabControlDetail"_s, lDetails);

    QWidget* TabItem1 = TStoreScreenHelper::HNewLayout(u"TabItem1"_s);
    vgVariantDetails = new TQzKeyVerticalGrid(TabItem1);
    vgVariantDetails->setObjectName(u"vgVariantDetails"_s);
    // Row heights follow their content with a floor of 36. The names column starts at 180 and can
    // be made no narrower than 100.
    vgVariantDetails->SetShowDetails(true);
    vgVariantDetails->SetRowAutoHeight(true);
    vgVariantDetails->SetRowMinHeight(CRowMinHeight);
    vgVariantDetails->SetNamesColumnMinWidth(CNamesColumnMinWidth);
    vgVariantDetails->SetNamesColumnWidth(CNamesColumnWidth);
    TabItem1->layout()->addWidget(vgVariantDetails);
    TabControlDetail->addTab(TabItem1, tr("Variant Details"));

    // The grid takes what the frame gains or loses; the tabs keep their height.
    splVarDetails = TStoreScreenHelper::HNewSplitter(Qt::Vertical, u"splVarDetails"_s,
                                                     u"splitter.horizontal"_s, pnlClient, lDetails,
                                                     CSplitterMinSize, CDetailsHeight, lClient);
    lClient->layout()->addWidget(splVarDetails);

    // The destructor unsubscribes with an identical listener.
    FViewModel->Subscribe(
        TQzMessageListenerEvent(this, &TFrameProductVariants::OnViewModelMessaging));
}

TFrameProductVariants::~TFrameProductVariants()
{
    // The grid is removed while it is still alive, so its item is released with Release(true) and
    // its viewport's event filter comes off.
    TGridAutoWidth::Instance().Remove(DataG);
    FViewModel->UnSubscribe(
        TQzMessageListenerEvent(this, &TFrameProductVariants::OnViewModelMessaging));
    // The inventory tab follows the bind source: it goes first.
    delete FFrameInventory;
    // The callback is cleared and the data set detached first, so that freeing the link and the
    // bind source cannot call VariantDataChange on a frame that is being destroyed.
    if (FBindSourceDB) {
        FBindSourceDB->DataSource()->OnDataChange = nullptr;
        FBindSourceDB->SetDataSet(nullptr);
    }
    // The link refers to the bind source and the bind source to the view model's table, so they
    // are freed in that order.
    FLinkGridToDS.reset();
    FBindSourceDB.reset();
    FViewModel.reset();
}

TViewModel* TFrameProductVariants::GetViewModel() const
{
    return FViewModel.get();
}

QString TFrameProductVariants::GetTitle() const
{
    return tr("Variants");
}

void TFrameProductVariants::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    TFrameBase::OnViewModelMessaging(AMsgID, AData);
    // Only these two messages are passed on; every other message stops after the base class has
    // handled it.
    if (AMsgID != TViewModelMessages::CEditBegan && AMsgID != TViewModelMessages::CChangesDone)
        return;
    // Without a parent view model nothing is passed on.
    if (TViewModel* parent = ParentViewModel())
        parent->DoSendMessage(AMsgID, AData);
}

void TFrameProductVariants::InitControls()
{
    TFrameBase::InitControls();
    // Bindings come before rows, and BindRows later needs both the bind source and the rows.
    InitBindings();
    InitRows();

    const int index = TabControlDetail->indexOf(vgVariantDetails->parentWidget());
    // If there are no data styles, the tab keeps no icon.
    if (const std::shared_ptr<IDataStyles> styles = DataStyles())
        TabControlDetail->setTabIcon(index, styles->GetImageList().Icon(CDetailsImageIndex));

    FFrameInventory = TStoreScreenHelper::HAddFrameTab<TFrameInventoryMain>(TabControlDetail,
                                                                            FBindSourceDB.get());
    // HAddFrameTab may return null, and every later use of FFrameInventory checks for that.
    if (FFrameInventory)
        FFrameInventory->SetParentViewModel(FViewModel.get());
}

void TFrameProductVariants::InitBindings()
{
    // The bind source reads the view model's own table. Any data change there reaches
    // UpdateInventoryFrame through VariantDataChange.
    FBindSourceDB = std::make_unique<TBindSourceDB>(&FViewModel->GetViewData());
    FBindSourceDB->DataSource()->OnDataChange = [this](TDataSource&, TField*) {
        VariantDataChange();
    };
    FLinkGridToDS = std::make_unique<TLinkGridToDataSource>();
    FLinkGridToDS->setObjectName(u"LinkGridToDataSource"_s);
    FLinkGridToDS->SetGridControl(DataG);
    FLinkGridToDS->SetDataSource(FBindSourceDB.get());
    // Selecting a cell first processes the pending edits of the current variant.
    FLinkGridToDS->OnSelectCell
        = [this](TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect) {
              DataGSelectCell(ASender, AColumn, ARow, ACanSelect);
          };
    connect(FLinkGridToDS.get(), &TLinkGridToDataSource::activated, this,
            &TFrameProductVariants::LinkGridActivated);
    // Once, when the grid takes its look, which it does at once.
    connect(DataG, &TStyledGrid::applyStyleLookup, this,
            &TFrameProductVariants::GridApplyStyleLookup, Qt::SingleShotConnection);
    // This is set only after the single-shot connection above exists; otherwise the signal it
    // raises would be missed.
    TControlHelper::HSetStyleLookup(DataG, u"grid.style"_s);
}

void TFrameProductVariants::InitRows()
{
    using enum TPropertyRowDescription::TFlag;
    const auto price = RowPropertiesClass<TVerticalGridRowFloatEditProperties>();
    const auto check = RowPropertiesClass<TVerticalGridRowCheckBoxProperties>();
    const TPropertyRowDescription rows[] = {
        {.Key = u"id"_s, .Flags = StoreID},
        // The variant's option values, as a product's options, are shown
        // only: no mutation of the variant carries them.
        {.Key = u"title"_s, .Caption = QT_TR_NOOP("Options name"), .Flags = ReadOnly},
        {.Key = u"sku"_s, .Caption = QT_TR_NOOP("SKU")},
        {.Key = u"barcode"_s,
         .Caption = QT_TR_NOOP("Barcode"),
         .Details = QT_TR_NOOP("ISBN, UPC, GTIN, etc.")},
        {.Key = u"price"_s, .Caption = QT_TR_NOOP("Price"), .Editor = price, .Value = 0},
        {.Key = u"compareAtPrice"_s,
         .Caption = QT_TR_NOOP("Compare at price"),
         .Editor = price,
         .Value = 0},
        {.Key = u"unitCost"_s, .Caption = QT_TR_NOOP("Cost per item"), .Editor = price, .Value = 0},
        {.Key = u"taxable"_s,
         .Caption = QT_TR_NOOP("Charge tax on this variant"),
         .Details = QT_TR_NOOP("Not displayed for customers"),
         .Editor = check,
         .Value = true},
        {.Key = u"requiresShipping"_s,
         .Caption = QT_TR_NOOP("Physical product"),
         .Editor = check,
         .Value = true},
        {.Key = u"weight"_s, .Caption = QT_TR_NOOP("Weight"), .Editor = price, .Value = 0},
        {.Key = u"countryCodeOfOrigin"_s,
         .Caption = QT_TR_NOOP("Country/Region of origin"),
         .Editor = RowPropertiesClass<TVerticalGridRowCountryEditProperties>()},
        {.Key = CVariantHSCode,
         .Caption = QT_TR_NOOP("HS code"),
         .Details = QT_TR_NOOP("HS (Harmonized System) code")},
    };
    TStoreScreenHelper::HAddPropertyRows(*vgVariantDetails, rows, staticMetaObject.className());
}

void TFrameProductVariants::BindControls()
{
    TFrameBase::BindControls();
    // The columns are cleared and declared again on every bind, between BeginUpdate and EndUpdate.
    FLinkGridToDS->BeginUpdate();
    FLinkGridToDS->ClearColumns();
    using enum TColumnDescription::TStyle;
    using enum TColumnDescription::TFlag;
    // Field, header, width, minimum, maximum, style, flags.
    static constexpr TColumnDescription columns[] = {
        TStoreScreenHelper::CThumbnailColumn,
        {u"title", QT_TR_NOOP("Variant"), 130, 20, 800, String, Editable},
        {u"price", "PRICE", 63, 20, 800, String, Editable | Verbatim},
        {u"inventoryQuantity", QT_TR_NOOP("Quantity"), 63, 20, 800, String, ReadOnly},
        {u"sku", "SKU", 90, 20, 800, String, Editable | Verbatim},
    };
    TStoreScreenHelper::HDeclareColumns(FLinkGridToDS.get(), columns, staticMetaObject.className());
    FLinkGridToDS->EndUpdate();
    BindRows();
}

void TFrameProductVariants::BindRows()
{
    // The control binds are made only once; a second BindControls would otherwise add duplicate
    // binds to BindingsList.
    if (FRowsBound)
        return;
    FRowsBound = true;
    // Every row, read-only ones included, is bound by its tag string to the field of the same
    // name.
    for (const TQzVerticalGridRow* row : vgVariantDetails->Rows()) {
        TBindingsListHelper::HCreateControlBind(BindingsList, row->TagString(),
                                                row->GetInlineEditor(), FBindSourceDB.get());
        if (row->TagString() != CVariantHSCode)
            continue;
        // The validator is attached only when the inline editor is a TQzEdit; any other editor
        // leaves the HS code unchecked.
        if (auto* edit = qobject_cast<TQzEdit*>(row->GetInlineEditor()))
            edit->OnValidate = [this](QObject* ASender, QString& AText) {
                ValidateHSCode(ASender, AText);
            };
    }
}

void TFrameProductVariants::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    const QString productID = TModelParams::ParseArgsValue(AArgs, TModelArgNames::ProductID);
    if (productID.isEmpty()) {
        // The record is cleared only when the arguments name no record. Either way, the inventory
        // tab is brought in line with the current row.
        if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::ProductID)) {
            FActiveInventoryID.reset();
            FViewModel->ClearRecord();
        }
        UpdateInventoryFrame();
        return;
    }
    bool reloadData = false;
    // reloadData stays false unless the arguments carry the flag.
    TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
    // Clearing the last sent item forces UpdateInventoryFrame to send it again after a change of
    // product, even if the item id is the same.
    FActiveInventoryID.reset();
    FViewModel->Refresh(
        {{TModelArgNames::ProductID, productID}, TModelParamsHelper::ReloadData(reloadData)});
    UpdateInventoryFrame();
}

void TFrameProductVariants::VariantDataChange()
{
    UpdateInventoryFrame();
}

void TFrameProductVariants::UpdateInventoryFrame()
{
    TFDMemTable& view = FViewModel->GetViewData();
    // When the table is inactive or empty, hasVariant is false and the id used is an empty string.
    const bool hasVariant = view.Active() && !view.IsEmpty();
    // Without a variant an edit would have no row to go to.
    vgVariantDetails->setEnabled(hasVariant);
    const QString id
        = hasVariant ? view.FieldByName(CVariantInventoryItemID).AsString() : QString();
    // Only a change is sent. If the last item sent was "A" and the row moves to another variant of
    // item "A", nothing is sent; after a reset, even an empty id is sent once.
    if (FActiveInventoryID && *FActiveInventoryID == id)
        return;
    // The id is recorded even when there is no inventory frame.
    FActiveInventoryID = id;
    if (FFrameInventory)
        FFrameInventory->UpdateView({{TModelArgNames::InventoryID, id},
                                     TModelParamsHelper::ReloadData(TStoreScreenHelper::HIsFlagSet(
                                         this, TStoreScreenHelper::CReloadFlag))});
}

void TFrameProductVariants::DataGSelectCell(TStyledGrid& /*ASender*/, int /*AColumn*/, int /*ARow*/,
                                            bool& /*ACanSelect*/)
{
    // ACanSelect is left as it is, so the selection always moves, after the pending edits are
    // processed.
    FViewModel->AutoProcessChanges();
}

void TFrameProductVariants::GridApplyStyleLookup()
{
    // Both are registered only once the grid has its style, when the single-shot connection runs.
    TStoreScreenHelper::HSetColumnResizeHandler(DataG, FLinkGridToDS.get());
    TGridAutoWidth::Instance().Add(DataG, FLinkGridToDS.get());
}

void TFrameProductVariants::LinkGridActivated()
{
    TStoreScreenHelper::HPadColumns(DataG, CColumnPadding);
}

void TFrameProductVariants::ValidateHSCode(QObject* /*ASender*/, QString& AText)
{
    // A 15-character code becomes its first 13 characters and shows a warning; a code of 13 or
    // fewer characters returns unchanged and silently.
    if (AText.size() <= CHSCodeMaxLength)
        return;
    AText.truncate(CHSCodeMaxLength);
    // Without a notification center the code is cut without any warning.
    if (const std::shared_ptr<IQzNotificationCenter> center = NotificationCenter())
        center->ShowWarning(tr("HS code can't be more than 13 numbers long."), u"Validate"_s);
}
