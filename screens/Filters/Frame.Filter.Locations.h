#pragma once

// TFrameFilterLocations: the filter panel of the locations screen. Below the
// filter text, the expander "Status" with the check boxes "Active" and
// "Legacy". The controls map to a TFilterCriteriaLocations: the filter text
// to the search terms, "Active" to not including inactive locations,
// "Legacy" to including legacy ones. Clear leaves "Legacy" as it is. Apply
// and Clear send TMessageLocationsRefresh.
//
// Main thread only. Made by TViewFactory with the screen's drawer as owner.

#include "Frame.Filter.h"

class TQzCheckBox;

class TFrameFilterLocations : public TFrameFilter
{
    Q_OBJECT

public:
    explicit TFrameFilterLocations(QWidget* AOwner = nullptr);

protected:
    TClassOf<TMessage> GetRefreshMessageClass() const override;
    // A TFilterCriteriaLocations.
    bool AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const override;
    // Then "Active" unchecked; "Legacy" keeps its state.
    void ClearControls() override;
    void ControlsToCriteria() override;
    void CriteriaToControls() override;

    TExpander* ExpanderStatus = nullptr;
    TQzCheckBox* cbActive = nullptr;
    TQzCheckBox* cbLegacy = nullptr;
};
