#pragma once

// The property-grid rows of the store screens, on the kit's row-properties
// family (Qz.FMX.VerticalGrid.Properties):
//
// - TVerticalGridRowIDEditProperties: a store id, read-only (DefaultParams),
//   its text blue (CFontColor) whatever the sheet says.
// - TVerticalGridRowCountryEditProperties: a country, chosen from a
//   TComboBoxCountries; the row's value is the selected item's text, the
//   two-letter code (as the kit's combo rows read and write it: a code not in
//   the list selects nothing).
// - TVerticalGridRowInventoryPolicyProperties: "Continue selling when out of
//   stock" as a TCheckBoxInventoryPolicy; the row's value is whether it is
//   checked (as the kit's check-box rows read and write it), while a field
//   link binds the box's InventoryPolicy.
//
// registerVerticalGridProperties, called by the store screens' registration,
// makes every edit row of the property grid align its text at the leading
// edge.
//
// Main thread only. Ownership as in the kit's family: the row owns its
// properties object, which owns the editor.

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.UITypes.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QStandardItem>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class TQzPopup;

void registerVerticalGridProperties();

// A read-only edit row for a store id.
class TVerticalGridRowIDEditProperties : public TVerticalGridRowEditProperties
{
    Q_OBJECT

public:
    static constexpr TAlphaColor CFontColor = 0xFF0000FF;

    explicit TVerticalGridRowIDEditProperties(TQzVerticalGridRow& ARow);

    // A row of this class captioned "ID", read-only.
    static TVerticalGridRowParams DefaultParams();

protected:
    QWidget* CreateInlineEditor() override;
    void InlineEditorApplyStyleLookup(QObject* ASender) override;
};

// One item of the country combo's list: the two-letter code as its text, the
// English name as its detail (TItemRoles::Detail).
class TListBoxItemCountry : public QStandardItem
{
public:
    TListBoxItemCountry(const QString& ACode, const QString& AName);
};

// The kit's combo box over a list of countries, whose drop-down has a search
// field above the list: typing keeps the countries whose code or name holds
// the text (ignoring letter case). Each item shows its code and, beside it,
// its name (the item look "listboxitem.country", drawn by the combo's item
// delegate in the colours of the list "ListBox"). Clicking an item, or Return on
// the highlighted one, chooses it as a user change (activated), so that a
// field link stores it; Escape or a click outside closes the drop-down.
// The combo owns its drop-down.
class TComboBoxCountries : public TQzComboBox
{
    Q_OBJECT

public:
    // The drop-down's size: the search field over this many items.
    static constexpr int CDropDownCount = 8;
    static constexpr int CMinDropDownWidth = 260;

    explicit TComboBoxCountries(QWidget* AParent = nullptr);
    ~TComboBoxCountries() override;

    // The kit combo's default lookup, without the word "Countries":
    // "comboboxstyle".
    QString GetDefaultStyleLookupName() const override;

    // Made on the first opening.
    TQzPopup* DropDown() const { return FDropDown; }
    QLineEdit* SearchBox() const { return FSearchBox; }
    QListView* ListBox() const { return FListBox; }

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CreateDropDown();
    void FilterChanged(const QString& AText);
    void Choose(const QModelIndex& AIndex);

    TQzPopup* FDropDown = nullptr;
    QLineEdit* FSearchBox = nullptr;
    QListView* FListBox = nullptr;
    QSortFilterProxyModel* FFilter = nullptr;
};

// A combo row of the countries of TCountries::List(), in its order, less
// ExcludedCodes().
class TVerticalGridRowCountryEditProperties : public TVerticalGridRowComboBoxProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowCountryEditProperties(TQzVerticalGridRow& ARow);

    // The codes the list leaves out: territories the store does not take as
    // countries of their own.
    static const QSet<QString>& ExcludedCodes();

protected:
    QWidget* CreateInlineEditor() override;
    void AfterConstruction() override;
};

// A check box whose InventoryPolicy, the property a field link binds, is
// "CONTINUE" while checked and "DENY" while not; writing checks it exactly
// for "CONTINUE".
class TCheckBoxInventoryPolicy : public TQzCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString InventoryPolicy READ InventoryPolicy WRITE SetInventoryPolicy USER true)

public:
    explicit TCheckBoxInventoryPolicy(QWidget* AParent = nullptr);

    QString InventoryPolicy() const;
    void SetInventoryPolicy(const QString& AValue);
};

class TVerticalGridRowInventoryPolicyProperties : public TVerticalGridRowCheckBoxProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowInventoryPolicyProperties(TQzVerticalGridRow& ARow);

protected:
    QWidget* CreateInlineEditor() override;
};
