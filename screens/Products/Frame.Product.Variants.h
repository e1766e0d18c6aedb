#pragma once

// TFrameProductVariants, the right-hand side of the products screen: the
// current product's variants in a grid and, below it behind a splitter (no
// pane below 280), two tabs 300 high: "Variant Details", a property grid
// bound to the selected variant, and "Quantity", the inventory tab
// (TFrameInventoryMain, made by name) of the selected variant's inventory
// item.
//
// The grid DataG shows the view model's table through the frame's own bind
// source and grid link: the thumbnail (50, fixed), "VARIANT" (130; dragged
// between 20 and 800), "PRICE" (63), "QUANTITY" (63, read-only) and "SKU"
// (90), each padded 8 on both sides and sized to its title and content by
// the grid auto-width service. The details' rows, in order: "ID"
// (read-only, only while the active store connection shows ids), "Options
// name" (read-only: the variant's option values are shown only), "SKU",
// "Barcode", "Price", "Compare at price", "Cost per item", "Charge tax on
// this variant", "Physical product", "Weight",
// "Country/Region of origin" and "HS code"; an HS code longer than 13
// characters is cut to its first 13 with a warning toast.
//
// The products screen calls UpdateView with "ProductID" and "ReloadData" on
// every change of product: the variants are read (from the store when asked
// to), and the inventory tab is sent the selected variant's inventory item.
// After that the tab is updated only when the selected variant's inventory
// item changes, with "ReloadData" = the frame's reload mark (tag bit 2, set by
// the screen). A user's move to another variant saves the edits of the variant
// being left first. CEditBegan and CChangesDone of the view model go on to the
// parent view model (the screen's), so that the screen offers to save.
//
// Main thread only. Made by TViewFactory (registered by name); the Qt parent
// owns the frame, the frame its view model, bind source, grid link and tabs.

#include "Frame.Base.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class QSplitter;
class QTabWidget;
class TBindSourceDB;
class TBindingsList;
class TLinkGridToDataSource;
class TQzKeyVerticalGrid;
class TStyledGrid;
class TViewModelVariants;

class TFrameProductVariants : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CSplitterMinSize = 280;
    static constexpr int CDetailsHeight = 300;
    static constexpr int CDetailsTopPadding = 8;
    static constexpr int CDetailsImageIndex = 4;
    static constexpr int CRowMinHeight = 36;
    static constexpr int CNamesColumnWidth = 180;
    static constexpr int CNamesColumnMinWidth = 100;
    static constexpr int CColumnPadding = 6;
    static constexpr int CHSCodeMaxLength = 13;

    explicit TFrameProductVariants(QWidget* AOwner = nullptr);
    // Leaves the auto-width service, then frees the link, the bind source and
    // the view model, in that order.
    ~TFrameProductVariants() override;

    TViewModel* GetViewModel() const override;
    // "Variants".
    QString GetTitle() const override;
    // Then CEditBegan and CChangesDone go on to the parent view model.
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

    TStyledGrid* Grid() const { return DataG; }
    TLinkGridToDataSource* GridLink() const { return FLinkGridToDS.get(); }
    TBindSourceDB* BindSource() const { return FBindSourceDB.get(); }
    QTabWidget* DetailsTabs() const { return TabControlDetail; }
    TQzKeyVerticalGrid* DetailsGrid() const { return vgVariantDetails; }
    // The inventory tab's frame; null when its class is not registered.
    TFrameBase* InventoryFrame() const { return FFrameInventory; }

    // An HS code longer than 13 characters is cut to its first 13, and a
    // warning toast says so; shorter ones pass silently.
    void ValidateHSCode(QObject* ASender, QString& AText);

protected:
    // The bind source and grid link, the rows, the inventory tab.
    void InitControls() override;
    // The grid's columns declared again; the rows' editors bound once.
    void BindControls() override;
    // With "ProductID": the view model reads that product's variants and the
    // inventory tab is sent the selected variant's item. Without (the view
    // model's own CViewDataChanged): the tab follows a changed item only.
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    void InitBindings();
    void InitRows();
    void BindRows();
    void GridApplyStyleLookup();
    void LinkGridActivated();
    void DataGSelectCell(TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect);
    void VariantDataChange();
    // The inventory tab gets the selected variant's item unless it was the
    // last one it got.
    void UpdateInventoryFrame();

    QWidget* pnlClient = nullptr;
    TStyledGrid* DataG = nullptr;
    QSplitter* splVarDetails = nullptr;
    QTabWidget* TabControlDetail = nullptr;
    TQzKeyVerticalGrid* vgVariantDetails = nullptr;
    TBindingsList* BindingsList = nullptr;

    std::unique_ptr<TViewModelVariants> FViewModel;
    std::unique_ptr<TBindSourceDB> FBindSourceDB;
    std::unique_ptr<TLinkGridToDataSource> FLinkGridToDS;
    TFrameBase* FFrameInventory = nullptr;
    // The inventory item last sent to the inventory tab; none since the last
    // change of product.
    std::optional<QString> FActiveInventoryID;
    bool FRowsBound = false;
};
