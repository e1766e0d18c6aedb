#pragma once

// The "background" and "border" parts of the kit's editors that stand on Qt
// input widgets (TQzComboBox, TQzStyledComboEdit, TQzNumberBox, TQzEdit,
// TQzMemo). Qt draws the frame of such a widget itself, so these parts are never
// painted as shapes: once a part has been changed (by the sheet's qproperty rules, or by
// TControlHelper::HTrySetBGColor and HTryTurnOffBorder, as the property grid
// does to blend an editor into its row), what it says is written into the
// editor's own widget sheet, as one rule on the editor's class. A part never
// changed leaves Qt's own look; the editor's own sheet belongs to its parts.
//
// Until changed, the background holds the palette's base colour and the
// border the palette's mid colour, one pixel wide. Made in the editor's
// constructor (the parts then survive every new style) and owned by it.
// Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class TStyledControl;
class TStyleShape;

class TEditorParts : public QObject
{
    Q_OBJECT

public:
    explicit TEditorParts(TStyledControl& AControl);

private:
    void Mirror();

    TStyledControl& FControl;
    TStyleShape* FBackground;
    TStyleShape* FBorder;
    bool FBackgroundChanged = false;
    bool FBorderChanged = false;
    // The sheet written last; written again only when it differs, because a
    // new widget sheet restyles the editor, which polishes the parts again.
    QString FSheet;
};
