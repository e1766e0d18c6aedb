#pragma once

// TFrameInventoryPopup, the base of the inventory frames' two popups (the
// adjust popup and the edit-locations popup): a TQzPopup of the look
// "combopopupshadowstyle", of a fixed size, that holds one frame inside a
// margin of 8 and closes with a modal result.
//
// Open shows the popup at its placement with the modal result cleared. The
// popup runs no event loop of its own: like every Qt popup it takes the mouse
// and the keyboard while it is open, and its owner learns how it closed from
// closed() and ModalResult(): mrOk or mrCancel when the frame's buttons closed
// it (CloseWith), mrCancel when its owner closed it so, mrNone when Escape or
// a click outside closed it. So nothing can free an owner while a loop of
// the popup still runs on the owner's stack.
//
// Main thread only. The Qt parent owns the popup, the popup its frame.

#include "Qz.FMX.Popup.h"
#include "Qz.UITypes.h"

#include <QtCore/QSize>

class QPushButton;
class TFrameBase;

class TFrameInventoryPopup : public TQzPopup
{
    Q_OBJECT

public:
    static inline const QString CStyleLookup = QStringLiteral("combopopupshadowstyle");
    // Around the frame.
    static constexpr int CFrameMargin = 8;
    // The footer's buttons and the room before each.
    static constexpr QSize CButtonSize {80, 32};
    static constexpr int CButtonMargin = 10;

    TFrameInventoryPopup(const QSize& ASize, QWidget* AParent);

    // The popup that holds AWidget; null when AWidget lies in none.
    static TFrameInventoryPopup* Of(const QWidget* AWidget);

    // A footer of AParent with "Apply" (btnOk) and "Cancel" (btnCancel), each
    // CButtonSize, after a room of CButtonMargin, on the right; its height is
    // the buttons'. They Apply and close with mrCancel the popup that holds
    // the footer.
    static QWidget* CreateFooter(QWidget* AParent, QPushButton*& AOk, QPushButton*& ACancel);

    TFrameBase* Frame() const { return FFrame; }

    TModalResult ModalResult() const { return FModalResult; }
    // Shows the popup at its placement, the modal result cleared.
    void Open();
    // The modal result := AValue, then the popup closes when it is open.
    void CloseWith(TModalResult AValue);
    // "Apply": closes with mrOk when the frame shows what applies
    // (CanApply); otherwise the popup stays open, showing it now.
    void Apply();

protected:
    // AFrame becomes the popup's, filling it inside CFrameMargin.
    void SetFrame(TFrameBase* AFrame);
    // The frame shows what "Apply" applies; true here.
    virtual bool CanApply();

private:
    TFrameBase* FFrame = nullptr;
    TModalResult FModalResult = mrNone;
};
