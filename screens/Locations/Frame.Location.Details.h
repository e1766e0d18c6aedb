#pragma once

// TFrameLocationDetails, the "Details" tab of the locations screen: the
// current location's facts, each in a disabled editor (see
// TFrameLocationRecord). Rows, in order, keyed by their fields: "ID" (only
// while the active store connection shows ids), "Name", "Active", "Fulfill
// online orders from this location" (with its detail), "Address verified",
// "Activatable", "Deactivatable", "Deletable", "Deactivated at", "Has active
// inventory", "Has unfulfilled orders", "Ships inventory" and "Legacy
// resource id"; the flags as check boxes, the others as edits. Names column
// 155 wide.
//
// Main thread only; made by TFrameDetail::Create, the Qt parent owns it.

#include "Frame.Location.Record.h"

class TFrameLocationDetails : public TFrameLocationRecord
{
    Q_OBJECT

public:
    static constexpr int CNamesColumnWidth = 155;

    explicit TFrameLocationDetails(QWidget* AOwner = nullptr);

    // "Details", "details".
    QString GetTitle() const override;
    QString GetImageName() const override;

protected:
    void InitRows() override;
};
