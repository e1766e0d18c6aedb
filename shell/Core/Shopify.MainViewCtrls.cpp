/*
 * Implements the window chrome service. Buttons handed over are wired through SetButton to the
 * maximize, restore, minimize and close handlers. An event filter on the title area turns
 * left-button presses, moves, releases and double clicks into dragging or toggling the maximized
 * state. MainForm fetches the main form lazily and installs the same filter on it, so each resize
 * of a maximized form is refitted to the work area. FAppResRect holds the normal bounds saved by
 * DoMaximizeClick and used up by DoRestoreClick, and UpdateSystemButtons shows the controls that
 * suit the current state.
 */
#include "Shopify.MainViewCtrls.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Forms.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QWidget>

#include <cmath>

TMainViewCtrls::TMainViewCtrls() = default;

// Removes the filter from both watched widgets and breaks all four button connections; a QPointer
// whose widget is already destroyed is null, so only live widgets are touched.
TMainViewCtrls::~TMainViewCtrls()
{
    if (FTitleArea)
        FTitleArea->removeEventFilter(this);
    if (FMainForm)
        FMainForm->removeEventFilter(this);
    for (QMetaObject::Connection* connection :
         {&FCloseConnection, &FMaxConnection, &FResConnection, &FMinConnection})
        QObject::disconnect(*connection);
}

void TMainViewCtrls::SetTitleArea(QWidget* AValue)
{
    // Setting the same widget again returns here, leaving its filter and any drag in progress as
    // they are.
    if (FTitleArea == AValue)
        return;
    if (FTitleArea)
        FTitleArea->removeEventFilter(this);
    FTitleArea = AValue;
    // A press armed on the old title area must not become a drag on the new one.
    FDragArmed = false;
    FDragging = false;
    if (FTitleArea)
        FTitleArea->installEventFilter(this);
}

void TMainViewCtrls::SetSizeGrip(QSizeGrip* AValue)
{
    // The grip is only kept here; UpdateSystemButtons sets whether it shows.
    FSizeGrip = AValue;
}

void TMainViewCtrls::SetSystemClose(QAbstractButton* AValue)
{
    SetButton(FSystemClose, FCloseConnection, AValue, &TMainViewCtrls::DoCloseClick);
}

void TMainViewCtrls::SetSystemMax(QAbstractButton* AValue)
{
    SetButton(FSystemMax, FMaxConnection, AValue, &TMainViewCtrls::DoMaximizeClick);
}

void TMainViewCtrls::SetSystemMin(QAbstractButton* AValue)
{
    SetButton(FSystemMin, FMinConnection, AValue, &TMainViewCtrls::DoMinimizeClick);
}

void TMainViewCtrls::SetSystemRes(QAbstractButton* AValue)
{
    // The early return keeps a restore button that is already held, and perhaps showing for a
    // maximized form, from being hidden again.
    if (FSystemRes == AValue)
        return;
    SetButton(FSystemRes, FResConnection, AValue, &TMainViewCtrls::DoRestoreClick);
    // Hidden until UpdateSystemButtons sees the form maximized; a null value leaves nothing to
    // hide.
    if (FSystemRes)
        FSystemRes->hide();
}

void TMainViewCtrls::SetButton(QPointer<QAbstractButton>& AField,
                               QMetaObject::Connection& AConnection, QAbstractButton* AValue,
                               void (TMainViewCtrls::*AHandler)())
{
    // The same button again keeps its existing connection, so no second clicked handler is added.
    if (AField == AValue)
        return;
    QObject::disconnect(AConnection);
    AField = AValue;
    // A null value leaves the field empty and the old connection broken, so the old button no
    // longer drives the form.
    if (AField)
        AConnection = connect(AField, &QAbstractButton::clicked, this, AHandler);
}

QWidget* TMainViewCtrls::MainForm()
{
    // The form is looked up on each call until one exists, and the filter is installed when the
    // pointer first becomes non-null; if the form is destroyed, the QPointer clears and a later
    // call looks it up again.
    if (!FMainForm) {
        FMainForm = TApplicationHelper::HMainForm();
        if (FMainForm)
            FMainForm->installEventFilter(this);
    }
    return FMainForm;
}

// ---------------------------------------------------------------------------
// Maximize and restore

void TMainViewCtrls::DoMaximizeClick()
{
    QWidget* form = MainForm();
    if (!form)
        return;
    // Saved before the state change, while the geometry still holds the normal bounds that
    // DoRestoreClick gives back.
    FAppResRect = form->geometry();
    // Minimized is cleared, so a minimized form comes back maximized; the other state flags are
    // kept.
    form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    UpdateSystemButtons();
    // Runs after the state change, so the final bounds are the work area's and not whatever the
    // window system picked.
    MaximizeToWorkArea();
}

void TMainViewCtrls::DoRestoreClick()
{
    QWidget* form = MainForm();
    if (!form)
        return;
    // Clears maximized, minimized and full screen together, so the form returns to the normal
    // state from any of them.
    form->setWindowState(form->windowState()
                         & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    UpdateSystemButtons();
    // Emptied after use, so TitleDblClick finds no held bounds and maximizes on the next double
    // click of a normal form.
    if (!FAppResRect.isEmpty()) {
        form->setGeometry(FAppResRect);
        FAppResRect = QRect();
    }
}

void TMainViewCtrls::DoMinimizeClick()
{
    if (QWidget* form = MainForm())
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
}

void TMainViewCtrls::DoCloseClick()
{
    // The QPointer is captured, so the deferred call does nothing if the form is destroyed before
    // it runs.
    const QPointer<QWidget> form = MainForm();
    if (!form)
        return;
    // The click handler returns first; the form closes when the main thread
    // gets to it.
    TThreadHelper::HExecuteSyncronized(QStringLiteral("Close TMainViewCtrls"), [form] {
        if (form)
            form->close();
    });
}

void TMainViewCtrls::MaximizeToWorkArea()
{
    QWidget* form = MainForm();
    if (!form)
        return;
    // The work area's position is rounded as it is, while its width and height are converted from
    // screen units to the form's units.
    const QRectF workArea = TFormHelper::HDisplayFromForm(form).Workarea;
    QRect bounds(qRound(workArea.x()), qRound(workArea.y()),
                 TFormHelper::HFromScreenUnits(form, qRound(workArea.width())),
                 TFormHelper::HFromScreenUnits(form, qRound(workArea.height())));
    if (bounds.isEmpty())
        return;
    const QSize minSize = TSizeConstraintsHelper::HGetMinSize(form);
    // A minimum size larger than the work area in either direction is lowered to the work area's
    // size, e.g. a 1400x900 minimum on a 1280x1000 work area becomes 1280x1000.
    if (minSize.width() > bounds.width() || minSize.height() > bounds.height())
        TSizeConstraintsHelper::HSetMinSize(form, bounds.size());
    // Clamped to the form's minimum and maximum sizes, so the geometry set below is one the form
    // accepts.
    bounds.setSize(bounds.size().expandedTo(form->minimumSize()).boundedTo(form->maximumSize()));
    // This check ends the loop: setting the geometry causes a Resize, the filter calls back here,
    // and the second pass finds the bounds already in place.
    if (form->geometry() == bounds)
        return;
    // Qt takes new bounds of a top-level window for the end of its maximized
    // state; the form stays maximized, at the bounds of the work area.
    const Qt::WindowStates state = form->windowState();
    form->setGeometry(bounds);
    // Puts the maximized state back if setting the geometry ended it.
    if (form->windowState() != state)
        form->setWindowState(state);
}

void TMainViewCtrls::UpdateSystemButtons()
{
    const QWidget* form = MainForm();
    if (!form)
        return;
    const bool maximized = form->isMaximized();
    // A form that is minimized or full screen but not maximized shows none of the three controls.
    const bool normal = !maximized && !form->isMinimized() && !form->isFullScreen();
    if (FSystemMax)
        FSystemMax->setVisible(normal);
    if (FSizeGrip)
        FSizeGrip->setVisible(normal);
    if (FSystemRes)
        FSystemRes->setVisible(maximized);
}

// ---------------------------------------------------------------------------
// Title area

bool TMainViewCtrls::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The form is watched only once MainForm has installed the filter; returning false lets the
    // resize still reach the form.
    if (AWatched == FMainForm && AEvent->type() == QEvent::Resize) {
        if (FMainForm->isMaximized())
            MaximizeToWorkArea();
        return false;
    }
    if (AWatched != FTitleArea)
        return false;
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        const auto* event = static_cast<QMouseEvent*>(AEvent);
        // Global positions stay valid while the form moves under the mouse.
        if (event->button() == Qt::LeftButton)
            TitleMouseDown(event->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        const auto* event = static_cast<QMouseEvent*>(AEvent);
        // During a move, buttons() holds the pressed-button mask; button() would be NoButton.
        if (event->buttons() & Qt::LeftButton)
            TitleMouseMove(event->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
            TitleMouseUp();
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
            TitleDblClick();
        break;
    default:
        break;
    }
    // Every event is passed on, so the title area's own handlers still see the mouse.
    return false;
}

void TMainViewCtrls::TitleMouseDown(QPoint AGlobalPos)
{
    const QWidget* form = MainForm();
    // A maximized form is not dragged, and the press arms nothing.
    if (!form || form->isMaximized())
        return;
    // The drag starts once the mouse moves, so that a double click stays one.
    FDragArmed = true;
    FDragging = false;
    FPressPos = AGlobalPos;
}

void TMainViewCtrls::TitleMouseMove(QPoint AGlobalPos)
{
    QWidget* form = MainForm();
    if (!form)
        return;
    // Manual drag: the form follows the mouse at the offset fixed when the drag started.
    if (FDragging) {
        form->move(AGlobalPos + FDragOffset);
        return;
    }
    // Below the drag distance the press stays armed; e.g. with a distance of 10, a move from
    // (100,100) to (104,105) has a Manhattan length of 9 and does nothing.
    if (!FDragArmed
        || (AGlobalPos - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed before trying, so startSystemMove is asked at most once per press.
    FDragArmed = false;
    QWindow* window = form->windowHandle();
    // When the window system takes the move, it drags the window itself; later moves find neither
    // flag set and return.
    if (window && window->startSystemMove())
        return;
    FDragging = true;
    // Fallback offset: a form at (200,50) pressed at (260,60) gives (-60,-10), so a mouse at
    // (300,80) puts the form at (240,70).
    FDragOffset = form->pos() - FPressPos;
    form->move(AGlobalPos + FDragOffset);
}

void TMainViewCtrls::TitleMouseUp()
{
    FDragArmed = false;
    FDragging = false;
}

void TMainViewCtrls::TitleDblClick()
{
    // A double click ends any armed or manual drag before the state changes.
    FDragArmed = false;
    FDragging = false;
    const QWidget* form = MainForm();
    if (!form)
        return;
    const bool normal = !form->isMaximized() && !form->isMinimized() && !form->isFullScreen();
    // A normal form with no held bounds is maximized; any other state, or bounds still held from
    // an earlier maximize, leads to a restore.
    if (normal && FAppResRect.isEmpty())
        DoMaximizeClick();
    else
        DoRestoreClick();
}
