#pragma once

// TFrameFilterProducts: the filter panel of the products screen. Below the
// filter text, four expanders: "Status" with the check boxes "Active",
// "Draft" and "Archived"; "Vendor" with a drop-down list of the store's
// vendors; "Tag" and "Product type", editable combos of the store's tags and
// product types. The three lists come from the shared product data
// (TModelProductData) the first time the drawer opens after those are
// loaded; each starts with an empty entry, which means "any".
//
// The controls map to a TFilterCriteriaProduct: the filter text to the
// search terms; the checked boxes to the status, their display names joined
// with "," in the order Active, Draft, Archived ("Active,Archived"; empty
// when none is checked), read back in any letter case; the vendor chosen to
// the vendor (empty for the empty entry); the tag and product-type texts as
// typed. Apply and Clear send TMessageProductsRefresh.
//
// Main thread only. Made by TViewFactory with the screen's drawer as owner.

#include "Frame.Filter.h"

#include <QtCore/QStringList>

class QComboBox;
class TQzCheckBox;
class TQzComboBox;
class TQzStyledComboEdit;

class TFrameFilterProducts : public TFrameFilter
{
    Q_OBJECT

public:
    explicit TFrameFilterProducts(QWidget* AOwner = nullptr);

protected:
    TClassOf<TMessage> GetRefreshMessageClass() const override;
    // From the shared product data, once they are loaded; otherwise nothing,
    // and the next opening asks again.
    void FillLists() override;
    // A TFilterCriteriaProduct.
    bool AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const override;
    // Then no status checked, no vendor chosen, no tag, no product type.
    void ClearControls() override;
    void ControlsToCriteria() override;
    void CriteriaToControls() override;

    // AItems := an empty entry, then every string of AList in its order.
    static void FillList(const QStringList& AList, QComboBox& AItems);

    TExpander* ExpanderStatus = nullptr;
    TQzCheckBox* cbActive = nullptr;
    TQzCheckBox* cbDraft = nullptr;
    TQzCheckBox* cbArchived = nullptr;
    TExpander* ExpanderVendor = nullptr;
    TQzComboBox* cbVendors = nullptr;
    TExpander* ExpanderTag = nullptr;
    TQzStyledComboEdit* cbProductTags = nullptr;
    TExpander* ExpanderProductType = nullptr;
    TQzStyledComboEdit* cbProductTypes = nullptr;

private:
    struct TStatusBox
    {
        TQzCheckBox* Box;
        // The status as the store spells it.
        QString Status;
    };
    // The status boxes in the order of the status text.
    QList<TStatusBox> StatusBoxes() const;
};
