#pragma once

// The vector icon table: the path data of the application's monochrome icons
// by resource name ("path_settings"), read from the raw-data resources
// ":/RCDATA/<name>" that this library carries (resources/icons/) and kept
// once read. Each icon is SVG path data in absolute coordinates within a
// 16 x 16 box, made of the commands M, L, H, V, C and Z; a control draws it in
// its own colour (the kit's "ImgPath" part).
//
// One process-wide table, created on first use and freed at exit. Main
// thread only: it is read while styles are applied to controls, and has no
// lock.

#include "Qz.Classes.h"

#include <QtCore/QHash>
#include <QtCore/QString>

class TPathIcons : public TQzObject
{
public:
    // An empty table that reads this library's icons.
    TPathIcons();
    Q_DISABLE_COPY_MOVE(TPathIcons)

    // The process-wide table.
    static TPathIcons& Instance();

    // The path data of the icon AName (compared exactly, letter case
    // included): the resource's lines, each followed by "\n". An empty name,
    // or a name without resource, gives the empty text; such a miss is not
    // kept, so a later call looks for the resource again.
    QString GetPathData(const QString& AName);

    // The number of icons read so far.
    qsizetype Count() const { return FItems.size(); }

private:
    QHash<QString, QString> FItems;
};

// The process-wide table, the same as TPathIcons::Instance().
TPathIcons& PathIcons();
