#pragma once

// TFrameInventoryMain, the "Quantity" tab of the variants frame: the selected
// variant's inventory settings over its stock per location, in a scroll box.
//
// A property grid (TFrameInventoryLevelLocation::CreateGrid) over the
// variant row of the bind source the frame is made with
// (TFrameDetail::Create), each row bound to the field of its key:
// "Inventory ID" (inventory_item_id, read-only; only with the active store
// connection's ShowIDs), "Track quantity" (tracked), "Out of stock"
// (inventoryPolicy, "Continue selling when out of stock") and "Quantity"
// (inventoryQuantity, read-only: the quantity changes through the
// adjustments of the locations). "Track
// quantity" and "Out of stock" are saved with the variant.
//
// Below, a TFrameInventoryQuantity shows the levels. UpdateView with
// "InventoryID" and "ReloadData" refreshes the inventory item view model and
// the quantity frame with those arguments. The variants frame follows its
// rows itself and calls UpdateView; when the bind source's data-change event
// is still free at the first UpdateView, the frame takes it (ItemDataChange)
// and gives it back when it goes.
//
// CEditBegan and CChangesDone of the inventory item, and those the quantity
// frame passes on, go on to the parent view model.
//
// Main thread only. The Qt parent owns the frame; the frame its view model
// and controls. The bind source is not owned.

#include "Frame.Detail.h"

#include <QtCore/QString>

#include <memory>

class QScrollArea;
class TBindingsList;
class TFrameInventoryQuantity;
class TQzKeyVerticalGrid;
class TViewModelInventoryItem;

class TFrameInventoryMain : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr int CGridBottomMargin = 4;

    explicit TFrameInventoryMain(QWidget* AOwner = nullptr);
    ~TFrameInventoryMain() override;

    TViewModel* GetViewModel() const override;
    // "Quantity", "quantity".
    QString GetTitle() const override;
    QString GetImageName() const override;
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

    TQzKeyVerticalGrid* Grid() const { return vgData; }
    TFrameInventoryQuantity* QuantityFrame() const { return FFrameQuantity; }

protected:
    // The rows and the quantity frame.
    void InitControls() override;
    // The rows' bindings.
    void BindSource(TBindSourceDB& ABindSource) override;
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    void InitRows();
    // The quantity frame follows the inventory item shown, when it is another.
    void ItemDataChange();

    QScrollArea* ScrollBox1 = nullptr; // scrolls the item's grid and the quantity frame
    TQzKeyVerticalGrid* vgData = nullptr;
    TBindingsList* BindingsList = nullptr;
    std::unique_ptr<TViewModelInventoryItem> FViewModel;
    TFrameInventoryQuantity* FFrameQuantity = nullptr;
    // The inventory item last sent to the quantity frame by ItemDataChange.
    QString FActiveViewID;
    // The bind source's data-change event is ItemDataChange.
    bool FItemDataChangeInstalled = false;
};
