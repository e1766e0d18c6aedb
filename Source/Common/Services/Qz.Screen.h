#pragma once

// The displays and the application's main form as the logic layers see them.
// The control kit registers an implementation over Qt's screens and windows
// as a platform service (IQzScreenService); code that needs no widgets, such
// as the statistics tracker, asks it for display sizes through this interface
// and works on without it (headless runs, tests) when none is registered.
//
// The implementation reads windows, so call it on the main thread only.

#include "Qz.System.h"

#include <QtCore/QRectF>
#include <QtCore/QSize>

#include <memory>

// One display, in logical (device-independent) pixels.
struct TDisplay
{
    int Index = -1;
    bool Primary = false;
    QRectF Bounds;
    // The part of Bounds not taken by the system's bars and docks.
    QRectF Workarea;

    friend bool operator==(const TDisplay&, const TDisplay&) = default;
};

class IQzScreenService : public virtual IInterface
{
    QZ_INTERFACE(IQzScreenService, "{4C8E2A61-7B3D-4F95-A0C2-9D6E1B58F347}")

public:
    virtual int GetDisplayCount() const = 0;
    // AIndex runs from 0 to GetDisplayCount() - 1.
    virtual TDisplay GetDisplay(int AIndex) const = 0;

    // Whether the application has a main form (its main window) now.
    virtual bool HasMainForm() const = 0;
    // The main form's width and height; empty without a main form.
    virtual QSize GetMainFormSize() const = 0;
    // The display that shows the main form; the primary display when the
    // form is on none, an empty display without a main form.
    virtual TDisplay GetMainFormDisplay() const = 0;
};

class TScreenServiceHelper
{
public:
    TScreenServiceHelper() = delete;

    // The first display marked primary, in index order; without one (or
    // without any display) a display with the index -1, not primary, with
    // empty bounds and work area.
    static TDisplay HPrimaryDisplay(const IQzScreenService& AScreens);

    // The registered platform screen service, or null.
    static std::shared_ptr<IQzScreenService> HScreenService();
};
