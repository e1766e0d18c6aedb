#pragma once

// TFrameInventoryQuantity, the stock of an inventory item per location in
// the inventory tab: the "Edit locations" button over one
// TFrameInventoryLevelLocation per level, in the order of the levels view
// table, up to the first level without a location. Its height follows its
// content.
//
// It owns the levels view model (TViewModelInventoryLevels): UpdateView
// refreshes it with its arguments ("InventoryID", "ReloadData") and shows the
// location frames anew; so does every load that ends (CViewDataChanged), and
// every save or cancel of the levels (CChangesDone), then once that message
// has been handled. A new showing closes an open popup of the tab as Cancel
// and releases the old location frames (TFrameInventoryLevelLocation::Release).
// CEditBegan and CChangesDone go on to the parent view model.
//
// "Edit locations" opens the edit-locations popup below the button for the
// levels shown; when it closes with Apply, its changes are sent.
//
// Main thread only. The Qt parent owns the frame; the frame its view model,
// location frames and popup, which go before the view model.

#include "Frame.Base.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <memory>

class QToolButton;
class TFrameInventoryEditLocationsPopup;
class TFrameInventoryLevelLocation;
class TViewModelInventoryLevels;

class TFrameInventoryQuantity : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CButtonRowHeight = 36;
    static constexpr int CButtonRowPadding = 2;
    static constexpr QSize CButtonSize {113, 32};
    // The styles module's picture of the button: "edit".
    static constexpr int CButtonImageIndex = 14;
    static constexpr int CTopGap = 1;
    static constexpr int CBottomGap = 2;

    explicit TFrameInventoryQuantity(QWidget* AOwner = nullptr);
    ~TFrameInventoryQuantity() override;

    TViewModel* GetViewModel() const override;
    // "Quantity", "quantity".
    QString GetTitle() const override;
    QString GetImageName() const override;
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

    // The location frames anew, from the levels view table.
    void RefreshLocations();

    TViewModelInventoryLevels& LevelsViewModel() const { return *FViewModel; }
    // The frames shown, in order.
    QList<TFrameInventoryLevelLocation*> LocationFrames() const;
    QToolButton* EditLocationsButton() const { return Button1; }
    // Made on the first opening.
    TFrameInventoryEditLocationsPopup* EditLocationsPopup() const { return FFrameEditLocations; }

    // "Edit locations": opens the edit-locations popup.
    void Label1Click();

protected:
    void InitStyleLookups() override;
    // The button's picture from the styles module.
    void InitControls() override;
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    void EditLocationsClosed();

    std::unique_ptr<TViewModelInventoryLevels> FViewModel;
    QList<QPointer<TFrameInventoryLevelLocation>> FLocationFrames;
    TFrameInventoryEditLocationsPopup* FFrameEditLocations = nullptr;
    QWidget* Layout1 = nullptr; // the row of the "Edit locations" button
    QToolButton* Button1 = nullptr; // "Edit locations"
};
