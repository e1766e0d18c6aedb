/*
 * Builds the product's details tab: a keyed vertical grid with rows for id, status, title,
 * description, vendor and product type. Each editor is bound to the field of the same key in the
 * screen's bind source. InitControls must build the rows before BindSource runs, because
 * BindSource walks the grid's rows. The status row uses its own combo, which shows display names
 * but reads and writes the store's spelling through TProductStatusLink. Every other editor is
 * bound by the bindings helper. The vendor and product-type lists are refilled from the product
 * data model on each TMessageProductDataRefresh.
 */
#include "Frame.Product.Details.h"

#include "Qz.Data.Bind.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.Types.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

namespace {

const QString CDetailKeyID = u"id"_s;
const QString CDetailKeyStatus = u"status"_s;
const QString CDetailKeyTitle = u"title"_s;
const QString CDetailKeyDescription = u"descriptionHtml"_s;
const QString CDetailKeyVendor = u"vendor"_s;
const QString CDetailKeyProductType = u"productType"_s;

// The items of a combo row become AItems; the text shown stays, also while
// the user types into it.
void ReplaceComboItems(TQzKeyVerticalGrid& AGrid, const QString& AKey, const QStringList& AItems)
{
    // A missing row, or an editor that is not a TQzStyledComboEdit, leaves everything unchanged.
    const TQzVerticalGridRow* row = AGrid.GetRow(AKey);
    if (auto* combo = row ? qobject_cast<TQzStyledComboEdit*>(row->GetInlineEditor()) : nullptr)
        combo->SetItems(AItems);
}

} // namespace

// ---------------------------------------------------------------------------
// TComboBoxProductStatus

const QStringList& TComboBoxProductStatus::Statuses()
{
    // This order fixes the combo indexes (ACTIVE 0, DRAFT 1, ARCHIVED 2). The constructor adds the
    // display names in the same order, so an index maps straight back to a status.
    static const QStringList statuses {u"ACTIVE"_s, u"DRAFT"_s, u"ARCHIVED"_s};
    return statuses;
}

TComboBoxProductStatus::TComboBoxProductStatus(QWidget* AParent)
    : TQzComboBox(AParent)
{
    for (const QString& status : Statuses())
        addItem(TShopifyProductStatus(status).ToDisplayName());
    // Nothing is selected at first, so ProductStatus is empty.
    setCurrentIndex(-1);
}

QString TComboBoxProductStatus::ProductStatus() const
{
    // With no selection the index is -1, and value(-1) gives an empty string.
    return Statuses().value(currentIndex());
}

void TComboBoxProductStatus::SetProductStatus(const QString& AValue)
{
    // Parse's result is looked up in Statuses. A result that is not in the list gives -1, which
    // clears the selection.
    setCurrentIndex(Statuses().indexOf(TShopifyProductStatus::Parse(AValue)));
}

// ---------------------------------------------------------------------------
// TProductStatusLink

TProductStatusLink::TProductStatusLink(TComboBoxProductStatus* AControl, TDataSource* ASource,
                                       const QString& AFieldName)
    : TFieldEditLink(AControl)
    , FCombo(AControl)
{
    Bind(ASource, AFieldName);
}

void TProductStatusLink::ShowFieldValue(const TField* AField)
{
    // A destroyed combo is skipped. A null field shows as no selection.
    if (FCombo)
        FCombo->SetProductStatus(AField ? AField->AsString() : QString());
}

QVariant TProductStatusLink::ControlValue() const
{
    // Empty when the combo is gone or nothing is selected. The field then receives an empty
    // string.
    return FCombo ? FCombo->ProductStatus() : QString();
}

// ---------------------------------------------------------------------------
// TVerticalGridRowProductStatusProperties

TVerticalGridRowProductStatusProperties::TVerticalGridRowProductStatusProperties(
    TQzVerticalGridRow& ARow)
    : TVerticalGridRowComboBoxProperties(ARow)
{
}

QWidget* TVerticalGridRowProductStatusProperties::CreateInlineEditor()
{
    // Replaces the kit's combo with the status combo, which maps display names to the store's
    // values.
    return new TComboBoxProductStatus;
}

void TVerticalGridRowProductStatusProperties::AfterConstruction()
{
    // Runs after the base so that the height it set is handed on to this row's own combo.
    TVerticalGridRowComboBoxProperties::AfterConstruction();
    // The kit's combo rows give their combo the item height; this row made
    // its own combo.
    SetItemHeight(ItemHeight());
}

// ---------------------------------------------------------------------------
// TFrameProductDetails

TFrameProductDetails::TFrameProductDetails(QWidget* AOwner)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
{
    // Rows grow with their content but never below 36. The names column starts at 150 and can
    // shrink to 100.
    vgData = new TQzKeyVerticalGrid(lClient);
    vgData->setObjectName(u"vgData"_s);
    vgData->SetShowDetails(true);
    vgData->SetRowAutoHeight(true);
    vgData->SetRowMinHeight(CRowMinHeight);
    vgData->SetNamesColumnMinWidth(CNamesColumnMinWidth);
    vgData->SetNamesColumnWidth(CNamesColumnWidth);
    lClient->layout()->addWidget(vgData);

    // Unsubscribed in the destructor, because the handler captures this frame.
    FProductDataSubscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductDataRefresh>(
            [this](const TMessageProductDataRefresh&) { ProductDataRefreshed(); });
}

TFrameProductDetails::~TFrameProductDetails()
{
    TMessageManager::DefaultManager().Unsubscribe<TMessageProductDataRefresh>(
        FProductDataSubscription);
}

QString TFrameProductDetails::GetTitle() const
{
    return tr("Details");
}

QString TFrameProductDetails::GetImageName() const
{
    return u"details"_s;
}

void TFrameProductDetails::InitControls()
{
    // The base's controls come first, then the rows.
    TFrameDetail::InitControls();
    InitRows();
}

void TFrameProductDetails::InitRows()
{
    using enum TPropertyRowDescription::TFlag;
    // Vendor and product type use the same editable combo class, so a typed value outside the list
    // is allowed.
    const auto choice = RowPropertiesClass<TVerticalGridRowComboEditProperties>();
    const TPropertyRowDescription rows[] = {
        {.Key = CDetailKeyID, .Flags = StoreID},
        {.Key = CDetailKeyStatus,
         .Caption = "Product status",
         .Editor = RowPropertiesClass<TVerticalGridRowProductStatusProperties>(),
         .Flags = Verbatim},
        {.Key = CDetailKeyTitle, .Caption = QT_TR_NOOP("Title")},
        {.Key = CDetailKeyDescription,
         .Caption = QT_TR_NOOP("Description"),
         .Editor = RowPropertiesClass<TVerticalGridRowMemoProperties>(),
         .Height = CDescriptionHeight},
        {.Key = CDetailKeyVendor, .Caption = QT_TR_NOOP("Vendor"), .Editor = choice},
        {.Key = CDetailKeyProductType, .Caption = QT_TR_NOOP("Product type"), .Editor = choice},
    };
    // The class name travels with the captions marked QT_TR_NOOP, whose translation context is
    // this class.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}

void TFrameProductDetails::BindSource(TBindSourceDB& ABindSource)
{
    // A row's TagString is its key, and the key is also the field it binds to.
    for (const TQzVerticalGridRow* row : vgData->Rows()) {
        const QString key = row->TagString();
        // Status combos get the custom link. Every other editor goes through the generic helper,
        // null editors included.
        if (auto* status = qobject_cast<TComboBoxProductStatus*>(row->GetInlineEditor()))
            BindingsList->Add(new TProductStatusLink(status, ABindSource.DataSource(), key));
        else
            TBindingsListHelper::HCreateControlBind(BindingsList, key, row->GetInlineEditor(),
                                                    &ABindSource);
    }
}

void TFrameProductDetails::ProductDataRefreshed()
{
    FillChoiceLists();
}

void TFrameProductDetails::FillChoiceLists()
{
    // While the model is missing or not refreshed, the lists keep their items, empty at first.
    const auto* productData = ModelFactory().GetModel<TModelProductData>(false);
    if (!productData || !TModelStateHelper::IsRefreshed(productData->GetState()))
        return;
    ReplaceComboItems(*vgData, CDetailKeyVendor, productData->Vendors());
    ReplaceComboItems(*vgData, CDetailKeyProductType, productData->ProductTypes());
}
