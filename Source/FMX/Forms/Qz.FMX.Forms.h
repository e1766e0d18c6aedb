#pragma once

// Operations on forms (top-level widgets), the screens and the application:
// showing a form without taking the focus, the drop shadow of panels, drawers
// and popups, a form's size in floating units and the client height that
// fits its display, the primary, active and form's displays, the minimum and
// maximum size, the application's main form, and TQzScreenService, the
// platform screen service over Qt's screens that the logic layers reach
// through IQzScreenService.
//
// Main thread only, like the widgets and screens they touch.

#include "Qz.Screen.h"

#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtGui/QColor>

class QScreen;
class QWidget;

class TFormHelper
{
public:
    TFormHelper() = delete;

    // Shows AForm without changing which window is active: the active
    // window is remembered, AForm is shown without activation, and the
    // remembered window is made active again.
    static void HShowNoActivate(QWidget* AForm);

    // The application's drop shadow: the colour of the window's backdrop,
    // FF23384A, at 24 %, blurred over 20 px and cast 4 px down. Panels that
    // float over a window (dialogs, drawers, popups) take it.
    static constexpr QRgb CDropShadowColor = 0x3D23384A;
    static constexpr qreal CDropShadowBlur = 20;
    static constexpr QPointF CDropShadowOffset {0, 4};
    // Gives AControl the drop shadow (a QGraphicsDropShadowEffect that
    // AControl owns), in place of any graphics effect it had.
    static void HSetDropShadowStyle(QWidget* AControl);

    // Form units to screen units and back: both are logical pixels here.
    static int HToScreenUnits(const QWidget* AForm, int AValue);
    static int HFromScreenUnits(const QWidget* AForm, int AValue);

    // The display that shows AForm: the screen of its window, else the
    // primary display.
    static TDisplay HDisplayFromForm(const QWidget* AForm);

    // The form's size as floating values: read as its whole size, written
    // rounded to the nearest integer.
    static float HGetHeightF(const QWidget* AForm);
    static void HSetHeightF(QWidget* AForm, float AValue);
    static float HGetWidthF(const QWidget* AForm);
    static void HSetWidthF(QWidget* AForm, float AValue);
    // The greatest client height that fits the work area of the form's
    // display: the work area's height less the height of the form's frame
    // (the window system's title bar and borders), rounded.
    static int HGetMaxClientHeight(const QWidget* AForm);
    // Device pixels per logical pixel of the form's window; 1 while the form
    // has no window.
    static qreal HGetSceneScale(const QWidget* AForm);
};

class TScreenHelper
{
public:
    TScreenHelper() = delete;

    // The first screen, in Qt's order, that is the primary one; a display
    // with the index -1 when there is none.
    static TDisplay HPrimaryDisplay();
    // AScreen as a display record; -1 and empty when AScreen is not one of
    // the application's screens.
    static TDisplay HDisplayOf(const QScreen* AScreen);
    // The display of the active window, or of the main form when no window
    // is active, while that window exists; else the primary display.
    static TDisplay HActiveDisplay();
};

class TApplicationHelper
{
public:
    TApplicationHelper() = delete;

    // The application's main form: the window the composition root sets; null
    // before that and once the window is gone.
    static QWidget* HMainForm();
    static void HSetMainForm(QWidget* AForm);

    // When there is a main form: raises it and makes it the active window.
    static void HBringToFront();
};

// Size constraints of a form: its minimum and maximum size.
class TSizeConstraintsHelper
{
public:
    TSizeConstraintsHelper() = delete;

    static QSize HGetMinSize(const QWidget* AForm);
    // The minimum width first, then the minimum height.
    static void HSetMinSize(QWidget* AForm, const QSize& ASize);
    static QSize HGetMaxSize(const QWidget* AForm);
    // The maximum width first, then the maximum height.
    static void HSetMaxSize(QWidget* AForm, const QSize& ASize);
};

// Qt's screens and the main form (TApplicationHelper) as IQzScreenService.
class TQzScreenService : public IQzScreenService
{
public:
    int GetDisplayCount() const override;
    TDisplay GetDisplay(int AIndex) const override;
    bool HasMainForm() const override;
    QSize GetMainFormSize() const override;
    TDisplay GetMainFormDisplay() const override;

    // Registers a TQzScreenService as the platform screen service, in place
    // of any registered before. The control kit's registration calls it.
    static void Register();
};
