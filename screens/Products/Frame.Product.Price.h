#pragma once

// TFrameProductPrice, a "Pricing" tab: "Price", "Compare at price" and "Cost
// per item" (0) and "Charge tax on this variant" (checked), bound to nothing.
// It is registered so that it can be made by name, but no screen shows it:
// prices are edited per variant in the variants frame.
//
// Main thread only; the Qt parent owns the frame.

#include "Frame.Base.h"

class TQzKeyVerticalGrid;

class TFrameProductPrice : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CNamesColumnWidth = 180;

    explicit TFrameProductPrice(QWidget* AOwner = nullptr);

    // "Pricing".
    QString GetTitle() const override;

    TQzKeyVerticalGrid* Grid() const { return vgData; }

private:
    TQzKeyVerticalGrid* vgData = nullptr;
};
