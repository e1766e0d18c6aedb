#pragma once

// What the tests of the locations screen and its tabs share: the list
// screen's fixture over the fake store's locations, the names listed and the
// tabs' property grids. Main thread only.

#include "../Common/ListScreenTestSupport.h"
#include "Child.Locations.h"
#include "Qz.FMX.VerticalGrid.h"

class LocationsScreenTest : public ListScreenTest<TChildLocations>
{
protected:
    // The names the grid lists, in order.
    QStringList Names() const { return ColumnTexts(0); }

    // A click on the location's name makes it the current row.
    void Select(const QString& AName) const { SelectRow(0, QStringLiteral("name"), AName); }

    // The property grid of the detail frame of that class.
    TQzKeyVerticalGrid& FrameGrid(const QString& AFrameClass) const
    {
        TFrameBase* frame = Screen->DetailFrame(AFrameClass);
        EXPECT_NE(frame, nullptr) << AFrameClass.toStdString();
        return *frame->findChild<TQzKeyVerticalGrid*>(QStringLiteral("vgData"));
    }
};
