/*
 * Fills a combo box from a lookup data source and binds the chosen item's key, kept as item data,
 * to a field of another source. TFillLink hears each change of the lookup records and calls
 * FillList. FillList rebuilds the items and then shows the bound value again through ShowValue.
 * ShowFieldValue picks the item by its key's text, and ControlValue hands the chosen item's key to
 * the base link, which writes it into the field.
 */
#include "Qz.FMX.FillLink.h"

#include <QtWidgets/QComboBox>

// ---------------------------------------------------------------------------
// TLinkFillControlToField::TFillLink

// Fills the combo again whenever the lookup records change.
class TLinkFillControlToField::TFillLink : public TDataLink
{
public:
    explicit TFillLink(TLinkFillControlToField& AOwner)
        : FOwner(AOwner)
    {
    }

protected:
    void DataSetChanged() override { FOwner.FillList(); }
    void RecordChanged(TField*) override { FOwner.FillList(); }
    void RowsInserted() override { FOwner.FillList(); }
    void RowsRemoved() override { FOwner.FillList(); }

private:
    TLinkFillControlToField& FOwner;
};

// ---------------------------------------------------------------------------
// TLinkFillControlToField

TLinkFillControlToField::TLinkFillControlToField(QComboBox* AControl, TDataSource* ASource,
                                                 const QString& AFieldName,
                                                 TDataSource* AFillSource,
                                                 const QString& AFillValueFieldName,
                                                 const QString& AFillDisplayFieldName)
    : TFieldEditLink(AControl)
    , FCombo(AControl)
    , FFillValueFieldName(AFillValueFieldName)
    , FFillDisplayFieldName(AFillDisplayFieldName)
    , FFillLink(std::make_unique<TFillLink>(*this))
{
    // Bind runs here, after FCombo and FFillLink are set, because the base constructor could not
    // reach the overridden ShowFieldValue. Until FillList runs, the empty combo shows no item.
    Bind(ASource, AFieldName);
    FFillLink->SetDataSource(AFillSource);
    FillList();
}

TLinkFillControlToField::~TLinkFillControlToField() = default;

TDataSource* TLinkFillControlToField::FillDataSource() const
{
    return FFillLink->DataSource();
}

void TLinkFillControlToField::FillList()
{
    if (!FCombo)
        return;
    const TDataSet* lookup = FFillLink->Active() ? FFillLink->DataSet() : nullptr;
    const TField* key = lookup ? lookup->FindField(FFillValueFieldName) : nullptr;
    const TField* display = lookup ? lookup->FindField(FFillDisplayFieldName) : nullptr;
    // The combo's own items go too. Clearing emits no activated signal, so the bound field is not
    // written while the list is rebuilt.
    FCombo->clear();
    if (key && display) {
        for (int row = 0; row < lookup->RecordCount(); ++row)
            FCombo->addItem(TField::ValueToText(lookup->RecordValue(row, display->Index())),
                            lookup->RecordValue(row, key->Index()));
    }
    ShowValue();
}

void TLinkFillControlToField::ShowFieldValue(const TField* AField)
{
    if (!FCombo)
        return;
    int index = -1;
    if (AField && !AField->IsNull()) {
        const QString value = AField->AsString();
        for (int i = 0; i < FCombo->count() && index < 0; ++i) {
            // Item keys and the field are compared by their text forms, not by QVariant type.
            if (TField::ValueToText(FCombo->itemData(i)) == value)
                index = i;
        }
    }
    // An index of -1 clears the selection, so a null field or a key no item holds shows no item.
    FCombo->setCurrentIndex(index);
}

QVariant TLinkFillControlToField::ControlValue() const
{
    return FCombo ? FCombo->currentData() : QVariant();
}
