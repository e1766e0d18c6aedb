#pragma once

// Operations on forms (top-level widgets), the screens and the application:
// showing a form without taking the focus, the primary display and the
// display of a form, the minimum size, the application's main form, and
// TQzScreenService, the platform screen service over Qt's screens that the
// logic layers reach through IQzScreenService.
//
// Main thread only, like the widgets and screens they touch.

#include "Qz.Screen.h"

#include <QtCore/QSize>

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

    // Form units to screen units and back: both are logical pixels here.
    static int HToScreenUnits(const QWidget* AForm, int AValue);
    static int HFromScreenUnits(const QWidget* AForm, int AValue);

    // The display that shows AForm: the screen of its window, else the
    // primary display.
    static TDisplay HDisplayFromForm(const QWidget* AForm);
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

// Size constraints of a form: its minimum size.
class TSizeConstraintsHelper
{
public:
    TSizeConstraintsHelper() = delete;

    static QSize HGetMinSize(const QWidget* AForm);
    // The minimum width first, then the minimum height.
    static void HSetMinSize(QWidget* AForm, const QSize& ASize);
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
