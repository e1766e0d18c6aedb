#pragma once

// TFrameProductDetails, the "Details" tab of the products screen: a keyed
// property grid whose editors are bound to the current product row of the
// screen's bind source, so that an edit goes straight into the products view
// table and is saved with the product. Rows, in order: "ID" (read-only, only
// while the active store connection shows ids), "Product status" (a
// drop-down of "Active", "Draft" and "Archived"), "Title", "Description" (a
// word-wrapping memo, 90 high), "Vendor" and "Product type" (editable combos
// of the shop's vendors and product types, refilled whenever the shared
// product data announce a refresh, and empty before; a typed value that is
// not in the list is kept).
//
// The store keeps a status in upper case ("DRAFT"): the status row shows the
// display name of the stored value in any letter case and writes the value in
// the store's spelling (TComboBoxProductStatus, bound by TProductStatusLink).
//
// Made by TFrameDetail::Create with the screen's bind source; the grid
// follows the bind source's current row, so the frame has no update of its
// own. Main thread only; the Qt parent owns the frame.

#include "Frame.Detail.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.Messaging.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TBindingsList;
class TQzKeyVerticalGrid;

// A drop-down of the product statuses, showing their display names.
// ProductStatus is the selected status as the store spells it ("ACTIVE";
// empty with none selected); writing it selects the status of that name in
// any letter case, or none.
class TComboBoxProductStatus : public TQzComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString ProductStatus READ ProductStatus WRITE SetProductStatus)

public:
    // The statuses in the order of the list.
    static const QStringList& Statuses();

    explicit TComboBoxProductStatus(QWidget* AParent = nullptr);

    QString ProductStatus() const;
    void SetProductStatus(const QString& AValue);
};

// The field link of a TComboBoxProductStatus: it shows the stored status and
// stores the one chosen through ProductStatus. Made and owned as its base.
class TProductStatusLink : public TFieldEditLink
{
    Q_OBJECT

public:
    TProductStatusLink(TComboBoxProductStatus* AControl, TDataSource* ASource,
                       const QString& AFieldName);

protected:
    void ShowFieldValue(const TField* AField) override;
    QVariant ControlValue() const override;

private:
    QPointer<TComboBoxProductStatus> FCombo;
};

// A combo row whose editor is a TComboBoxProductStatus.
class TVerticalGridRowProductStatusProperties : public TVerticalGridRowComboBoxProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowProductStatusProperties(TQzVerticalGridRow& ARow);

protected:
    QWidget* CreateInlineEditor() override;
    void AfterConstruction() override;
};

class TFrameProductDetails : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr int CNamesColumnWidth = 150;
    static constexpr int CNamesColumnMinWidth = 100;
    static constexpr int CRowMinHeight = 36;
    static constexpr int CDescriptionHeight = 90;

    explicit TFrameProductDetails(QWidget* AOwner = nullptr);
    // Unsubscribes from the product data's announcement.
    ~TFrameProductDetails() override;

    // "Details", "details".
    QString GetTitle() const override;
    QString GetImageName() const override;

    TQzKeyVerticalGrid* Grid() const { return vgData; }

protected:
    // The rows.
    void InitControls() override;
    // Binds the editors of id (when that row exists), title, descriptionHtml,
    // status, vendor and productType to the fields of the same names.
    void BindSource(TBindSourceDB& ABindSource) override;

private:
    void InitRows();
    // The vendor and product-type lists from the shared product data, once
    // they are loaded; nothing before.
    void FillChoiceLists();
    void ProductDataRefreshed();

    TQzKeyVerticalGrid* vgData = nullptr;
    TBindingsList* BindingsList = nullptr;
    TMessageManager::TSubscriptionID FProductDataSubscription = 0;
};
