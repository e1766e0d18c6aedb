#pragma once

// The window chrome service: the control by which the main window is dragged,
// its size grip, and the buttons of a style that carries its own window
// buttons; maximizing the window to the work area of its display and
// restoring the bounds it had before.
//
// The composition root creates the service from the class registered with it
// (TCore::RegisterMainViewCtrls) and registers it as a platform service
// before the main window exists; the main window looks it up and hands over
// its controls. Main thread only; the controls handed over stay their
// owners', and the service forgets a control that is destroyed.

#include "Qz.System.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>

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

// The main form is the application's (TApplicationHelper::HMainForm), taken
// the first time it is needed. Dragging the title area moves the form: the
// window system moves it where it can (QWindow::startSystemMove), the service
// follows the mouse where it cannot. A double click on the title area
// maximizes a normal form and restores a maximized one; while maximized, the
// form keeps to the work area of its display whatever resizes it.
class TMainViewCtrls : public QObject, public IMainViewCtrls
{
    Q_OBJECT

public:
    TMainViewCtrls();
    ~TMainViewCtrls() override;
    Q_DISABLE_COPY_MOVE(TMainViewCtrls)

    void SetTitleArea(QWidget* AValue) override;
    void SetSizeGrip(QSizeGrip* AValue) override;
    // Closes the main form once the click has returned.
    void SetSystemClose(QAbstractButton* AValue) override;
    void SetSystemMax(QAbstractButton* AValue) override;
    void SetSystemMin(QAbstractButton* AValue) override;
    // The button is hidden until the form is maximized.
    void SetSystemRes(QAbstractButton* AValue) override;

    // The bounds that restoring gives back; empty when none are held.
    QRect AppResRect() const { return FAppResRect; }

    void DoMaximizeClick();
    void DoRestoreClick();
    void DoMinimizeClick();
    void DoCloseClick();
    // Fits the maximized form to the work area of the display that shows it.
    void MaximizeToWorkArea();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The main form; watched for resizes from the first call on.
    QWidget* MainForm();
    void TitleMouseDown(QPoint AGlobalPos);
    void TitleMouseMove(QPoint AGlobalPos);
    void TitleMouseUp();
    void TitleDblClick();
    void UpdateSystemButtons();
    // Keeps AValue in AField and runs AHandler on its clicks, in place of the
    // button kept before.
    void SetButton(QPointer<QAbstractButton>& AField, QMetaObject::Connection& AConnection,
                   QAbstractButton* AValue, void (TMainViewCtrls::*AHandler)());

    QPointer<QWidget> FMainForm;
    QPointer<QWidget> FTitleArea;
    QPointer<QSizeGrip> FSizeGrip;
    QPointer<QAbstractButton> FSystemClose;
    QPointer<QAbstractButton> FSystemMax;
    QPointer<QAbstractButton> FSystemRes;
    QPointer<QAbstractButton> FSystemMin;
    QMetaObject::Connection FCloseConnection;
    QMetaObject::Connection FMaxConnection;
    QMetaObject::Connection FResConnection;
    QMetaObject::Connection FMinConnection;
    QRect FAppResRect;

    // A press on the title area, waiting for the mouse to move far enough to
    // count as a drag.
    bool FDragArmed = false;
    // The service moves the form itself: the window system could not.
    bool FDragging = false;
    QPoint FPressPos;
    // The form's position minus the mouse's at the start of the drag.
    QPoint FDragOffset;
};
