/*
 * Saves each column's visibility and width into a QSettings group and reads them back, under keys
 * made from the grid's object name and the column's header.
 */
#include "Qz.FMX.Grid.h"

#include "Qz.FMX.Grid.Style.h"

#include <QtCore/QSettings>

#include <cmath>

namespace {

// E.g. grid "grid1", header "Name" and name "Width" give the key "grid1.Name.Width".
QString ColumnKey(const TStyledGrid& AGrid, const TColumn& AColumn, const QString& AName)
{
    return AGrid.objectName() + u'.' + AColumn.Header() + u'.' + AName;
}

} // namespace

void TCustomGridHelper::SaveToIni(const TStyledGrid* AGrid, QSettings& AIni,
                                  const QString& ASection)
{
    if (!AGrid)
        return;
    AIni.beginGroup(ASection);
    for (int i = 0; i < AGrid->ColumnCount(); ++i) {
        const TColumn& column = *AGrid->Columns(i);
        AIni.setValue(ColumnKey(*AGrid, column, QStringLiteral("Visible")), column.Visible());
        AIni.setValue(ColumnKey(*AGrid, column, QStringLiteral("Width")), double(column.Width()));
    }
    AIni.endGroup();
}

void TCustomGridHelper::LoadFromIni(TStyledGrid* AGrid, QSettings& AIni, const QString& ASection)
{
    if (!AGrid)
        return;
    AIni.beginGroup(ASection);
    for (int i = 0; i < AGrid->ColumnCount(); ++i) {
        TColumn& column = *AGrid->Columns(i);
        // The column's current value is the default, so a missing key leaves the column as it is.
        column.SetVisible(
            AIni.value(ColumnKey(*AGrid, column, QStringLiteral("Visible")), column.Visible())
                .toBool());
        bool valid = false;
        const double width
            = AIni.value(ColumnKey(*AGrid, column, QStringLiteral("Width")), column.Width())
                  .toDouble(&valid);
        // A value that does not read as a number leaves the width alone; a valid one is rounded
        // down, so 120.7 becomes 120.
        if (valid)
            column.SetWidth(int(std::floor(width)));
    }
    AIni.endGroup();
}
