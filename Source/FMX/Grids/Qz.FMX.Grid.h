#pragma once

// Keeping the column layout of a styled grid in a settings file.
//
// SaveToIni writes, for every column in model order, into the group
// ASection: "<grid objectName>.<column Header>.Visible" (Boolean) and
// "<grid objectName>.<column Header>.Width" (number). LoadFromIni reads the
// same keys back, a missing key leaving the column as it is. A null grid is
// nothing to do. Main thread only; the settings object stays the caller's.

#include <QtCore/QString>

class QSettings;
class TStyledGrid;

struct TCustomGridHelper
{
    static void SaveToIni(const TStyledGrid* AGrid, QSettings& AIni, const QString& ASection);
    static void LoadFromIni(TStyledGrid* AGrid, QSettings& AIni, const QString& ASection);
};
