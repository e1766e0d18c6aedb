#pragma once

// The edit-locations popup of the inventory tab: where the inventory item is
// stocked.
//
// TFrameInventoryEditLocations (375 x 270) lists, with check boxes, the
// active locations of the shop's shared locations list (TViewModelLocations
// of the model factory, made there when missing), each checked when the
// levels it was given (Init) have a row of that location. An item's tag
// string is the location's id; it remembers whether it was checked when the
// list was filled. "Apply" closes the popup with mrOk, "Cancel" with
// mrCancel; ApplyChanges then sends, for each item in order whose box was
// changed, inventoryActivate (newly checked; the item's id) or
// inventoryDeactivate (newly unchecked, and only for a location that has a
// level). Each of them, once the store has answered, has the levels read
// again from the store, which rebuilds the location frames. An item checked
// and unchecked again sends nothing.
//
// TFrameInventoryEditLocationsPopup (287 x 165) holds the frame.
//
// Main thread only. The popup owns its frame. The shared locations list is
// not owned and outlives the frame (the main window goes before the model
// factory); the levels view model belongs to the quantity frame, which owns
// the popup.

#include "Frame.Base.h"
#include "Frame.Inventory.Popup.h"
#include "Shopify.Mutations.h"

#include <QtCore/QSize>
#include <QtCore/qnamespace.h>

class QListWidget;
class QPushButton;
class TViewModelInventoryLevels;
class TViewModelLocations;

class TFrameInventoryEditLocations : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr QSize CSize {375, 270};
    static constexpr int CItemHeight = 30;
    static constexpr int CListBottomMargin = 8;
    // The role of an item's mark: 1 when it was checked when the list was
    // filled, else 0.
    static constexpr int CTagRole = Qt::UserRole + 3;

    explicit TFrameInventoryEditLocations(QWidget* AOwner = nullptr);
    ~TFrameInventoryEditLocations() override;

    // The levels to edit; the list is filled from the locations when they are
    // loaded, else once they are.
    void Init(TViewModelInventoryLevels* ALevels);
    // Sends what the changed boxes ask for.
    void ApplyChanges();

    QListWidget* ListBox() const { return ListBox1; }
    QPushButton* ApplyButton() const { return btnOk; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    void InitStyleLookups() override;
    // The list of the active locations, filled again.
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    // The finish event of both mutations: the levels, read again from the store.
    void MutationFinished();
    // The finish event of a mutation sent now, which does nothing once this
    // frame is gone.
    TMutationFinishEvent FinishEvent();

    QListWidget* ListBox1 = nullptr; // the active locations, each with its check box
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    TViewModelLocations* FModelLocations = nullptr;
    TViewModelInventoryLevels* FModelInventoryLevels = nullptr;
};

class TFrameInventoryEditLocationsPopup : public TFrameInventoryPopup
{
    Q_OBJECT

public:
    static constexpr QSize CSize {287, 165};

    explicit TFrameInventoryEditLocationsPopup(QWidget* AParent);

    TFrameInventoryEditLocations* Frame() const;
};
