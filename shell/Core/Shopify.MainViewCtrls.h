#pragma once

// The window chrome service as the main window sees it: the control by which
// the window is dragged, its size grip, and the buttons of a style that
// carries its own window buttons. The composition root creates the service
// from the class registered with it (TCore::RegisterMainViewCtrls) and
// registers it as a platform service before the main window exists; the main
// window looks it up. Main thread only; the controls handed over stay their
// owners'.

#include "Qz.System.h"

class QAbstractButton;
class QSizeGrip;
class QWidget;

class IMainViewCtrls : public virtual IInterface
{
    QZ_INTERFACE(IMainViewCtrls, "{ECFD8163-9BB3-40A3-8072-7211AE3872AE}")

public:
    // Each keeps the control it is given; the same control again changes nothing.
    virtual void SetTitleArea(QWidget* AValue) = 0;
    virtual void SetSizeGrip(QSizeGrip* AValue) = 0;
    virtual void SetSystemClose(QAbstractButton* AValue) = 0;
    virtual void SetSystemMax(QAbstractButton* AValue) = 0;
    virtual void SetSystemMin(QAbstractButton* AValue) = 0;
    virtual void SetSystemRes(QAbstractButton* AValue) = 0;
};
