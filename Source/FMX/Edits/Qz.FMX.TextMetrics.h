#pragma once

// Measuring text: the height a label's text needs at a width, the size a label
// takes when sized to its text, and the width a button needs for its text.
// The property grid sizes rows of automatic height with them, the
// application's dialogs their buttons. Main thread only.

#include <QtCore/QSizeF>

class QLabel;
class QWidget;

struct TTextHelper
{
    // The height AText's text takes laid out from the top left corner of a
    // rectangle AWidth wide, in its font, wrapped when it wraps words.
    static float HCalcCanvasTextHeight(const QLabel* AText, float AWidth);
    // Width 0 and the height AText takes when sized to its text at its
    // current width, plus its top and bottom margins (the "Margins" property).
    static QSizeF HCalcAutoSize(const QLabel* AText);
};

struct TButtonHelper
{
    // The advance of the button's text ("text" property) in its font plus the
    // left and right margins of its style's "text" part; 50 when the button
    // has no such part (plain Qt widgets have no parts).
    static float CalcTextWidth(const QWidget* AButton);
};
