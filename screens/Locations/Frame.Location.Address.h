#pragma once

// TFrameLocationAddress, the "Address" tab of the locations screen: the
// current location's address, each part in a disabled editor (see
// TFrameLocationRecord). Rows, in order, keyed by their fields:
// "Country/region" (the country list, showing the two-letter code),
// "Address", "Apartment, suite, etc.", "City", "Postal code", "Phone",
// "Latitude" and "Longitude" (read-only), "Provience" and "Provience code".
// Names column 150 wide.
//
// Main thread only; made by TFrameDetail::Create, the Qt parent owns it.

#include "Frame.Location.Record.h"

class TFrameLocationAddress : public TFrameLocationRecord
{
    Q_OBJECT

public:
    static constexpr int CNamesColumnWidth = 150;

    explicit TFrameLocationAddress(QWidget* AOwner = nullptr);

    // "Address", "address".
    QString GetTitle() const override;
    QString GetImageName() const override;

protected:
    void InitRows() override;
};
