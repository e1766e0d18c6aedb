/*
 * Builds the locations filter panel: a "Status" expander, captioned at the status font size,
 * holding the "Active" and "Legacy" check boxes. It maps them to a TFilterCriteriaLocations.
 * "Active" is stored inverted, as whether inactive locations are included, while "Legacy" maps
 * straight to including legacy ones. Both directions return early when the criteria are not of
 * that class.
 */
#include "Frame.Filter.Locations.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.FilterCriteria.Locations.h"
#include "Shopify.Messaging.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

TFrameFilterLocations::TFrameFilterLocations(QWidget* AOwner)
    : TFrameFilter(AOwner)
{
    ExpanderStatus = AddExpander(u"ExpanderStatus"_s, u"Status"_s, CStatusFontSize);
    QWidget* content = ExpanderStatus->Content();
    cbActive = new TQzCheckBox(content);
    cbActive->setObjectName(u"cbActive"_s);
    cbActive->setText(u"Active"_s);
    cbLegacy = new TQzCheckBox(content);
    cbLegacy->setObjectName(u"cbLegacy"_s);
    cbLegacy->setText(u"Legacy"_s);
    content->layout()->addWidget(cbActive);
    content->layout()->addWidget(cbLegacy);
}

TClassOf<TMessage> TFrameFilterLocations::GetRefreshMessageClass() const
{
    return TClassOf<TMessage>::Of<TMessageLocationsRefresh>();
}

bool TFrameFilterLocations::AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const
{
    return dynamic_cast<const TFilterCriteriaLocations*>(ACriteria) != nullptr;
}

void TFrameFilterLocations::ClearControls()
{
    TFrameFilter::ClearControls();
    cbActive->setChecked(false);
}

void TFrameFilterLocations::ControlsToCriteria()
{
    auto* criteria = dynamic_cast<TFilterCriteriaLocations*>(FilterCriteria());
    if (!criteria)
        return;
    criteria->SetSearchTerms(edtFilter->text());
    // Checked "Active" means inactive locations are left out; unchecked, which is the cleared
    // state, includes them.
    criteria->SetIncludeInactive(!cbActive->isChecked());
    criteria->SetIncludeLegacy(cbLegacy->isChecked());
}

void TFrameFilterLocations::CriteriaToControls()
{
    const auto* criteria = dynamic_cast<const TFilterCriteriaLocations*>(FilterCriteria());
    if (!criteria)
        return;
    edtFilter->setText(criteria->GetSearchTerms());
    // The inverse of ControlsToCriteria: criteria that include inactive locations show "Active"
    // unchecked, and criteria that exclude them show it checked.
    cbActive->setChecked(!criteria->GetIncludeInactive());
    cbLegacy->setChecked(criteria->GetIncludeLegacy());
}
