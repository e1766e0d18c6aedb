#pragma once

// TFormBase, the base of every form: the main window, the splash, and the
// application's dialogs and modal forms (Form.Overlay.h). A form is made by
// TViewFactory (Frame.Factory.h), whose AfterConstruction step runs
// InitStyleLookups, where a form sets the style lookups of its controls.
// A form is 640 x 480 until it says otherwise; with an owner it is a window
// of its own that the owner frees. Main thread only.

#include <QtCore/QSize>
#include <QtWidgets/QWidget>

class TFormBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize CDefaultSize {640, 480};

    explicit TFormBase(QWidget* AOwner = nullptr);

    // The second construction step, run once by the factory: InitStyleLookups.
    // An override calls the inherited one.
    virtual void AfterConstruction();

protected:
    // A form that is no window of its own (an overlay inside its parent form)
    // passes its own window flags.
    TFormBase(QWidget* AParent, Qt::WindowFlags AFlags);

    // Descendants set the style lookups of their controls.
    virtual void InitStyleLookups() { }
};
