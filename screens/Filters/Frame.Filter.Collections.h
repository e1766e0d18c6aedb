#pragma once

// TFrameFilterCollections: the filter panel of the collections screen. Below
// the filter text, the expander "Type" with a drop-down list of the kinds of
// collection, "Automated" and "Manual". The controls map to a
// TFilterCriteriaCollections: the filter text to the search terms, the kind
// chosen to the type (empty when none is). Apply and Clear send
// TMessageCollectionsRefresh.
//
// Main thread only. Made by TViewFactory with the screen's drawer as owner.

#include "Frame.Filter.h"

class TQzComboBox;

class TFrameFilterCollections : public TFrameFilter
{
    Q_OBJECT

public:
    explicit TFrameFilterCollections(QWidget* AOwner = nullptr);

protected:
    TClassOf<TMessage> GetRefreshMessageClass() const override;
    // A TFilterCriteriaCollections.
    bool AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const override;
    // Then no type chosen.
    void ClearControls() override;
    void ControlsToCriteria() override;
    void CriteriaToControls() override;

    TExpander* ExpanderType = nullptr;
    TQzComboBox* cbType = nullptr;
};
