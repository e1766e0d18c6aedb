#pragma once

// TLinkFillControlToField binds a combo box to a field of a data source's
// current record through a second, lookup data source: the combo lists the
// display field of every record of the lookup source, in record order, and
// shows the item whose key field has the bound field's value (none when no
// item has it). Choosing an item writes its key into the field, as a field
// edit link does: the record goes into edit mode first; a read-only link, or
// a data set that refuses the edit, shows the stored value again.
//
// The list follows the lookup data set: it is filled again when that data set
// opens, closes, is refilled, or has records added, changed or removed.
// Whatever the combo held before is replaced by the lookup records.
//
// The link is a child of its combo box and dies with it (TFieldEditLink::Of
// finds it); either data source may go first. Main thread only.

#include "Qz.FMX.EditLink.h"

#include <memory>

class QComboBox;

class TLinkFillControlToField : public TFieldEditLink
{
    Q_OBJECT

public:
    TLinkFillControlToField(QComboBox* AControl, TDataSource* ASource, const QString& AFieldName,
                            TDataSource* AFillSource, const QString& AFillValueFieldName,
                            const QString& AFillDisplayFieldName);
    ~TLinkFillControlToField() override;

    TDataSource* FillDataSource() const;
    QString FillValueFieldName() const { return FFillValueFieldName; }
    QString FillDisplayFieldName() const { return FFillDisplayFieldName; }

protected:
    void ShowFieldValue(const TField* AField) override;
    QVariant ControlValue() const override;

private:
    class TFillLink;

    void FillList();

    QPointer<QComboBox> FCombo;
    const QString FFillValueFieldName;
    const QString FFillDisplayFieldName;
    std::unique_ptr<TFillLink> FFillLink;
};
