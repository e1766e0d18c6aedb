/*
 * Builds the collections filter panel by adding a "Type" expander, holding a combo of "Automated"
 * and "Manual", to the base filter frame. It moves values between the controls and a
 * TFilterCriteriaCollections: ControlsToCriteria writes the filter text and the chosen type, and
 * CriteriaToControls reads them back. Both return without change when the frame's criteria are of
 * another class.
 */
#include "Frame.Filter.Collections.h"

#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.FilterCriteria.Collections.h"
#include "Shopify.Messaging.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

TFrameFilterCollections::TFrameFilterCollections(QWidget* AOwner)
    : TFrameFilter(AOwner)
{
    ExpanderType = AddExpander(u"ExpanderType"_s, u"Type"_s);
    cbType = new TQzComboBox(ExpanderType->Content());
    cbType->setObjectName(u"cbType"_s);
    cbType->setFixedHeight(CListHeight);
    cbType->addItems({u"Automated"_s, u"Manual"_s});
    // Index -1 starts the combo with no type chosen.
    cbType->setCurrentIndex(-1);
    ExpanderType->Content()->layout()->addWidget(cbType);
}

TClassOf<TMessage> TFrameFilterCollections::GetRefreshMessageClass() const
{
    return TClassOf<TMessage>::Of<TMessageCollectionsRefresh>();
}

bool TFrameFilterCollections::AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const
{
    return dynamic_cast<const TFilterCriteriaCollections*>(ACriteria) != nullptr;
}

void TFrameFilterCollections::ClearControls()
{
    TFrameFilter::ClearControls();
    cbType->setCurrentIndex(-1);
}

void TFrameFilterCollections::ControlsToCriteria()
{
    auto* criteria = dynamic_cast<TFilterCriteriaCollections*>(FilterCriteria());
    if (!criteria)
        return;
    criteria->SetSearchTerms(edtFilter->text());
    // With nothing chosen, itemText(-1) gives an empty string, so the criteria's type is cleared.
    criteria->SetType(cbType->itemText(cbType->currentIndex()));
}

void TFrameFilterCollections::CriteriaToControls()
{
    const auto* criteria = dynamic_cast<const TFilterCriteriaCollections*>(FilterCriteria());
    if (!criteria)
        return;
    edtFilter->setText(criteria->GetSearchTerms());
    // A type not in the list makes findText return -1, which leaves the combo with nothing chosen.
    cbType->setCurrentIndex(cbType->findText(criteria->GetType()));
}
