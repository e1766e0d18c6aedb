#pragma once

// TQzPopup: a frameless pop-up window (Qt::Popup) placed next to a target
// control. Opening it shows it at its placement: below the target (Bottom),
// above it (Top), left or right of it, from the target's left (or top)
// edge. Where that side has no room it goes to the other side of the target
// (above for Bottom, below for Top, right for Left, left for Right); where
// it reaches past the right (or bottom) edge it moves back until it fits.
// Room is looked for first inside the target's window, so that a popup that
// fits there does not hang past its edges, then on the available area of
// the target's screen; it never leaves that area's top or left edge. Like
// every Qt pop-up it takes the mouse and the keyboard while open and closes on
// a click outside it.
//
// Its look comes from its style lookup (default "qzpopupstyle"): the sheet's
// background and border of the lookup, then the shapes of its parts, then its
// children. The parent owns it; the target is only watched (a target that
// goes away leaves the pop-up placed by its parent). Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class TQzPopup : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    enum class TPlacement
    {
        Bottom,
        Top,
        Left,
        Right
    };
    Q_ENUM(TPlacement)

    explicit TQzPopup(QWidget* AParent = nullptr);
    ~TQzPopup() override;

    // The control the pop-up is placed by; its parent when none is set.
    QWidget* PlacementTarget() const;
    void SetPlacementTarget(QWidget* AValue) { FPlacementTarget = AValue; }
    TPlacement Placement() const { return FPlacement; }
    void SetPlacement(TPlacement AValue) { FPlacement = AValue; }

    bool IsOpen() const { return isVisible(); }
    // Places the pop-up at its placement and shows it; an open pop-up is
    // placed again.
    void Popup();
    void ClosePopup();

signals:
    void applyStyleLookup();
    // The pop-up has closed, by ClosePopup or by a click outside it.
    void closed();

protected:
    void hideEvent(QHideEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    QPoint PlacedPosition() const;

    QPointer<QWidget> FPlacementTarget;
    TPlacement FPlacement = TPlacement::Bottom;
};
