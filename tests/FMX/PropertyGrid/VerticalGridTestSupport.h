#pragma once

// Shared by the property-grid tests: a keyed grid set up as the application's
// forms set theirs up, the application's sheet, and row parameters of a kind.

#include "Qz.FMX.Kit.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "TestAppSheet.h"
#include "TestStyleSheet.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

template <class T>
TVerticalGridRowParams RowOf(const QString& ACaption, const QVariant& AValue = {})
{
    return TVerticalGridRowParams::Create(RowPropertiesClass<T>())
        .SetCaption(ACaption)
        .SetValue(AValue);
}

// Details shown, automatic row height, rows at least 36 high, names column
// 150 wide with a minimum of 100; 420 x 400, shown off screen.
class VerticalGridFixture : public ::testing::Test
{
protected:
    VerticalGridFixture()
    {
        Grid.resize(420, 400);
        Grid.SetShowDetails(true);
        Grid.SetRowAutoHeight(true);
        Grid.SetRowMinHeight(36);
        Grid.SetNamesColumnMinWidth(100);
        Grid.SetNamesColumnWidth(150);
        Grid.show();
    }

    template <class T = QWidget> T* EditorOf(const QString& AKey) const
    {
        TQzVerticalGridRow* row = Grid.GetRow(AKey);
        return row ? qobject_cast<T*>(row->GetInlineEditor()) : nullptr;
    }

    TestStyleSheet Sheet {TestAppSheet()};
    TQzKeyVerticalGrid Grid;
};
