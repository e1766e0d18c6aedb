#include "Frame.Product.Variants.h"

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
#include "Shopify.Settings.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "Shopify.ViewModel.Variants.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

const QString CVariantInventoryItemID = u"inventory_item_id"_s;
const QString CVariantHSCode = u"harmonizedSystemCode"_s;
const QString CVariantID = u"id"_s;

// The keys of the details' rows, in order.
const QStringList& VariantRowKeys()
{
    static const QStringList keys {CVariantID,
                                   u"title"_s,
                                   u"sku"_s,
                                   u"barcode"_s,
                                   u"price"_s,
                                   u"compareAtPrice"_s,
                                   u"unitCost"_s,
                                   u"taxable"_s,
                                   u"requiresShipping"_s,
                                   u"weight"_s,
                                   u"countryCodeOfOrigin"_s,
                                   CVariantHSCode};
    return keys;
}

} // namespace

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
    TabControlDetail = TStoreScreenHelper::HNewTabs(u"TabControlDetail"_s, lDetails);

    QWidget* TabItem1 = TStoreScreenHelper::HNewLayout(u"TabItem1"_s);
    vgVariantDetails = new TQzKeyVerticalGrid(TabItem1);
    vgVariantDetails->setObjectName(u"vgVariantDetails"_s);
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

    FViewModel->Subscribe(
        TQzMessageListenerEvent(this, &TFrameProductVariants::OnViewModelMessaging));
}

TFrameProductVariants::~TFrameProductVariants()
{
    TGridAutoWidth::Instance().Remove(DataG);
    FViewModel->UnSubscribe(
        TQzMessageListenerEvent(this, &TFrameProductVariants::OnViewModelMessaging));
    // The inventory tab follows the bind source: it goes first.
    delete FFrameInventory;
    if (FBindSourceDB) {
        FBindSourceDB->DataSource()->OnDataChange = nullptr;
        FBindSourceDB->SetDataSet(nullptr);
    }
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
    if (AMsgID != TViewModelMessages::CEditBegan && AMsgID != TViewModelMessages::CChangesDone)
        return;
    if (TViewModel* parent = ParentViewModel())
        parent->DoSendMessage(AMsgID, AData);
}

void TFrameProductVariants::InitControls()
{
    TFrameBase::InitControls();
    InitBindings();
    InitRows();

    const int index = TabControlDetail->indexOf(vgVariantDetails->parentWidget());
    if (const std::shared_ptr<IDataStyles> styles = DataStyles())
        TabControlDetail->setTabIcon(index, styles->GetImageList().Icon(CDetailsImageIndex));

    FFrameInventory = TStoreScreenHelper::HAddFrameTab(TabControlDetail, u"TFrameInventoryMain"_s,
                                                       FBindSourceDB.get());
    if (FFrameInventory)
        FFrameInventory->SetParentViewModel(FViewModel.get());
}

void TFrameProductVariants::InitBindings()
{
    FBindSourceDB = std::make_unique<TBindSourceDB>(&FViewModel->GetViewData());
    FBindSourceDB->DataSource()->OnDataChange = [this](TDataSource&, TField*) {
        VariantDataChange();
    };
    FLinkGridToDS = std::make_unique<TLinkGridToDataSource>();
    FLinkGridToDS->setObjectName(u"LinkGridToDataSource"_s);
    FLinkGridToDS->SetGridControl(DataG);
    FLinkGridToDS->SetDataSource(FBindSourceDB.get());
    FLinkGridToDS->OnSelectCell
        = [this](TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect) {
              DataGSelectCell(ASender, AColumn, ARow, ACanSelect);
          };
    connect(FLinkGridToDS.get(), &TLinkGridToDataSource::activated, this,
            &TFrameProductVariants::LinkGridActivated);
    // Once, when the grid takes its look, which it does at once.
    connect(DataG, &TStyledGrid::applyStyleLookup, this,
            &TFrameProductVariants::GridApplyStyleLookup, Qt::SingleShotConnection);
    TControlHelper::HSetStyleLookup(DataG, u"grid.style"_s);
}

void TFrameProductVariants::InitRows()
{
    vgVariantDetails->BeginUpdate();
    const TConfigItem* config = AppSettings()->GetActiveConfig();
    if (config && config->ShowIDs())
        vgVariantDetails->AddRow(CVariantID, TVerticalGridRowIDEditProperties::DefaultParams());
    const auto edit = [this](const QString& AKey, const QString& ACaption) {
        vgVariantDetails->AddRow(AKey, TVerticalGridRowParams::Default().SetCaption(ACaption));
    };
    const auto floatEdit = [this](const QString& AKey, const QString& ACaption) {
        vgVariantDetails->AddRow(AKey,
                                 TVerticalGridRowParams::Create(
                                     RowPropertiesClass<TVerticalGridRowFloatEditProperties>())
                                     .SetCaption(ACaption)
                                     .SetValue(0));
    };
    const auto checkBox = [this](const QString& AKey, const QString& ACaption,
                                 const QString& ADetails) {
        vgVariantDetails->AddRow(
            AKey,
            TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowCheckBoxProperties>())
                .SetCaption(ACaption)
                .SetDetails(ADetails)
                .SetValue(true));
    };
    edit(u"title"_s, tr("Options name"));
    edit(u"sku"_s, tr("SKU"));
    vgVariantDetails->AddRow(u"barcode"_s,
                             TVerticalGridRowParams::Default()
                                 .SetCaption(tr("Barcode"))
                                 .SetDetails(tr("ISBN, UPC, GTIN, etc.")));
    floatEdit(u"price"_s, tr("Price"));
    floatEdit(u"compareAtPrice"_s, tr("Compare at price"));
    floatEdit(u"unitCost"_s, tr("Cost per item"));
    checkBox(u"taxable"_s, tr("Charge tax on this variant"), tr("Not displayed for customers"));
    checkBox(u"requiresShipping"_s, tr("Physical product"), QString());
    floatEdit(u"weight"_s, tr("Weight"));
    vgVariantDetails->AddRow(
        u"countryCodeOfOrigin"_s,
        TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowCountryEditProperties>())
            .SetCaption(tr("Country/Region of origin")));
    vgVariantDetails->AddRow(CVariantHSCode,
                             TVerticalGridRowParams::Default()
                                 .SetCaption(tr("HS code"))
                                 .SetDetails(tr("HS (Harmonized System) code")));
    vgVariantDetails->EndUpdate();
}

void TFrameProductVariants::BindControls()
{
    TFrameBase::BindControls();
    FLinkGridToDS->BeginUpdate();
    FLinkGridToDS->ClearColumns();
    TLinkGridToDataSourceHelper::HBindGridColumn(FLinkGridToDS.get(),
                                                 TColumnParams::Create(u"image"_s)
                                                     .SetCaption(QString())
                                                     .SetFixedWidth(50)
                                                     .SetColumnStyle(u"ColumnThumb"_s)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(FLinkGridToDS.get(),
                                                 TColumnParams::Create(u"title"_s)
                                                     .SetCaption(tr("Variant").toUpper())
                                                     .SetWidth(130)
                                                     .SetMinWidth(20)
                                                     .SetMaxWidth(800));
    TLinkGridToDataSourceHelper::HBindGridColumn(
        FLinkGridToDS.get(), TColumnParams::Create(u"price"_s).SetCaption(u"PRICE"_s).SetWidth(63));
    TLinkGridToDataSourceHelper::HBindGridColumn(FLinkGridToDS.get(),
                                                 TColumnParams::Create(u"inventoryQuantity"_s)
                                                     .SetCaption(tr("Quantity").toUpper())
                                                     .SetWidth(63)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(
        FLinkGridToDS.get(), TColumnParams::Create(u"sku"_s).SetCaption(u"SKU"_s).SetWidth(90));
    FLinkGridToDS->EndUpdate();
    BindRows();
}

void TFrameProductVariants::BindRows()
{
    if (FRowsBound)
        return;
    FRowsBound = true;
    for (const QString& key : VariantRowKeys()) {
        const TQzVerticalGridRow* row = vgVariantDetails->GetRow(key);
        if (!row)
            continue;
        TBindingsListHelper::HCreateControlBind(BindingsList, key, row->GetInlineEditor(),
                                                FBindSourceDB.get());
        if (key != CVariantHSCode)
            continue;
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
        if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::ProductID)) {
            FActiveInventoryID.reset();
            FViewModel->ClearRecord();
        }
        UpdateInventoryFrame();
        return;
    }
    bool reloadData = false;
    TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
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
    const bool hasVariant = view.Active() && !view.IsEmpty();
    // Without a variant an edit would have no row to go to.
    vgVariantDetails->setEnabled(hasVariant);
    const QString id
        = hasVariant ? view.FieldByName(CVariantInventoryItemID).AsString() : QString();
    if (FActiveInventoryID && *FActiveInventoryID == id)
        return;
    FActiveInventoryID = id;
    if (FFrameInventory)
        FFrameInventory->UpdateView({{TModelArgNames::InventoryID, id},
                                     TModelParamsHelper::ReloadData(TStoreScreenHelper::HIsFlagSet(
                                         this, TStoreScreenHelper::CReloadFlag))});
}

void TFrameProductVariants::DataGSelectCell(TStyledGrid& /*ASender*/, int /*AColumn*/, int /*ARow*/,
                                            bool& /*ACanSelect*/)
{
    FViewModel->AutoProcessChanges();
}

void TFrameProductVariants::GridApplyStyleLookup()
{
    TStoreScreenHelper::HSetColumnResizeHandler(DataG, FLinkGridToDS.get());
    TGridAutoWidth::Instance().Add(DataG, FLinkGridToDS.get());
}

void TFrameProductVariants::LinkGridActivated()
{
    TStoreScreenHelper::HPadColumns(DataG, CColumnPadding);
}

void TFrameProductVariants::ValidateHSCode(QObject* /*ASender*/, QString& AText)
{
    if (AText.size() <= CHSCodeMaxLength)
        return;
    AText.truncate(CHSCodeMaxLength);
    if (const std::shared_ptr<IQzNotificationCenter> center = NotificationCenter())
        center->ShowWarning(tr("HS code can't be more than 13 numbers long."), u"Validate"_s);
}
