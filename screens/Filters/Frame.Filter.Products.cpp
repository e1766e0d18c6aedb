/*
 * Builds the products filter panel from four expanders and maps it to a TFilterCriteriaProduct.
 * The status boxes are made from the store's status spellings and captioned with their display
 * names. StatusBoxes pairs each box with its spelling, so Clear, ControlsToCriteria and
 * CriteriaToControls walk the three boxes in one order. FillLists fills the vendor, tag and
 * product-type lists from TModelProductData once that model reports refreshed, then marks the
 * frame loaded so later openings skip it.
 */
#include "Frame.Filter.Products.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"
#include "Shopify.Types.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

namespace {

// The statuses as the store spells them.
const QString CActive = u"ACTIVE"_s;
const QString CDraft = u"DRAFT"_s;
const QString CArchived = u"ARCHIVED"_s;

// Adds a check box to AParent's layout, named AName and captioned with the display name of
// AStatus; AParent must already have a layout.
TQzCheckBox* NewStatusBox(const QString& AName, const QString& AStatus, QWidget* AParent)
{
    auto* box = new TQzCheckBox(AParent);
    box->setObjectName(AName);
    box->setText(TShopifyProductStatus(AStatus).ToDisplayName());
    AParent->layout()->addWidget(box);
    return box;
}

// Adds a TCombo of the filter's list height to the expander's content layout; the same helper
// serves the drop-down list and both editable combos.
template <class TCombo> TCombo* NewList(const QString& AName, TExpander& AExpander)
{
    auto* list = new TCombo(AExpander.Content());
    list->setObjectName(AName);
    list->setFixedHeight(TFrameFilter::CListHeight);
    AExpander.Content()->layout()->addWidget(list);
    return list;
}

} // namespace

TFrameFilterProducts::TFrameFilterProducts(QWidget* AOwner)
    : TFrameFilter(AOwner)
{
    ExpanderStatus = AddExpander(u"ExpanderStatus"_s, u"Status"_s, CStatusFontSize);
    QWidget* statusContent = ExpanderStatus->Content();
    cbActive = NewStatusBox(u"cbActive"_s, CActive, statusContent);
    cbDraft = NewStatusBox(u"cbDraft"_s, CDraft, statusContent);
    cbArchived = NewStatusBox(u"cbArchived"_s, CArchived, statusContent);

    ExpanderVendor = AddExpander(u"ExpanderVendor"_s, u"Vendor"_s);
    cbVendors = NewList<TQzComboBox>(u"cbVendors"_s, *ExpanderVendor);
    ExpanderTag = AddExpander(u"ExpanderTag"_s, u"Tag"_s);
    cbProductTags = NewList<TQzStyledComboEdit>(u"cbProductTags"_s, *ExpanderTag);
    ExpanderProductType = AddExpander(u"ExpanderProductType"_s, u"Product type"_s);
    cbProductTypes = NewList<TQzStyledComboEdit>(u"cbProductTypes"_s, *ExpanderProductType);
}

TClassOf<TMessage> TFrameFilterProducts::GetRefreshMessageClass() const
{
    return TClassOf<TMessage>::Of<TMessageProductsRefresh>();
}

void TFrameFilterProducts::FillLists()
{
    const auto* productData = ModelFactory().GetModel<TModelProductData>(false);
    // While the model is absent or not yet refreshed, nothing is filled and the loaded flag stays
    // false, so MultiViewShown calls this again on the next opening.
    if (!productData || !TModelStateHelper::IsRefreshed(productData->GetState()))
        return;
    FillList(productData->Vendors(), *cbVendors);
    FillList(productData->ProductTags(), *cbProductTags);
    FillList(productData->ProductTypes(), *cbProductTypes);
    SetIsLoaded(true);
}

void TFrameFilterProducts::FillList(const QStringList& AList, QComboBox& AItems)
{
    AItems.setUpdatesEnabled(false);
    AItems.clear();
    // The leading empty entry lets the user go back to no choice, which reads as an empty vendor,
    // tag or type.
    AItems.addItem(QString());
    AItems.addItems(AList);
    AItems.setUpdatesEnabled(true);
}

bool TFrameFilterProducts::AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const
{
    return dynamic_cast<const TFilterCriteriaProduct*>(ACriteria) != nullptr;
}

void TFrameFilterProducts::ClearControls()
{
    TFrameFilter::ClearControls();
    for (const TStatusBox& status : StatusBoxes())
        status.Box->setChecked(false);
    cbVendors->setCurrentIndex(-1);
    cbProductTags->clearEditText();
    cbProductTypes->clearEditText();
}

void TFrameFilterProducts::ControlsToCriteria()
{
    auto* criteria = dynamic_cast<TFilterCriteriaProduct*>(FilterCriteria());
    if (!criteria)
        return;
    criteria->SetSearchTerms(edtFilter->text());
    QStringList statuses;
    for (const TStatusBox& status : StatusBoxes()) {
        if (status.Box->isChecked())
            statuses.append(TShopifyProductStatus(status.Status).ToDisplayName());
    }
    criteria->SetStatus(statuses.join(u','));
    // The text of the item chosen; none chosen is no vendor.
    criteria->SetVendor(cbVendors->itemText(cbVendors->currentIndex()));
    criteria->SetProductTag(cbProductTags->currentText());
    criteria->SetProductType(cbProductTypes->currentText());
}

void TFrameFilterProducts::CriteriaToControls()
{
    const auto* criteria = dynamic_cast<const TFilterCriteriaProduct*>(FilterCriteria());
    if (!criteria)
        return;
    edtFilter->setText(criteria->GetSearchTerms());
    // The stored text is upper-cased before splitting, so a display name that differs from the
    // store spelling only in letter case matches it. An empty status splits into one empty string,
    // which matches no box.
    const QStringList statuses = criteria->GetStatus().toUpper().split(u',');
    for (const TStatusBox& status : StatusBoxes())
        status.Box->setChecked(statuses.contains(status.Status));
    // A vendor not in the list gives -1 from findText and leaves no vendor chosen.
    cbVendors->setCurrentIndex(cbVendors->findText(criteria->GetVendor()));
    cbProductTags->setEditText(criteria->GetProductTag());
    cbProductTypes->setEditText(criteria->GetProductType());
}

QList<TFrameFilterProducts::TStatusBox> TFrameFilterProducts::StatusBoxes() const
{
    // This order is the order in which checked statuses are joined in ControlsToCriteria.
    return {{cbActive, CActive}, {cbDraft, CDraft}, {cbArchived, CArchived}};
}
