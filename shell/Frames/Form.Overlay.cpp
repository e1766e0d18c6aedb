/*
 * Makes a form modal inside its parent window: it covers the parent with a dimmed backdrop and
 * runs a nested event loop in ShowModal. While the loop runs, an application-wide event filter
 * lets only the innermost open form, popups, tooltips, tool windows and an active Qt modal window
 * receive user input, keeps typed keys from the covered window's shortcuts, and remembers the
 * focused child to restore focus. SetModalResult asks CloseQuery before ending the loop; closing
 * the form or its parent ends it with mrCancel, and a refused parent close is requested again
 * after the loop.
 */
#include "Form.Overlay.h"

#include "Qz.FMX.Forms.h"

#include <QtCore/QEventLoop>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>

namespace {

// The forms whose ShowModal runs, innermost last.
QList<QPointer<TFormOverlay>>& OpenForms()
{
    static QList<QPointer<TFormOverlay>> forms;
    return forms;
}

// Event types that the filter swallows when they target anything that may not receive input.
bool IsUserInput(QEvent::Type AType)
{
    switch (AType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The dimmed backdrop: the covered form shows through it.
class TBackdrop final : public QWidget
{
public:
    explicit TBackdrop(QWidget* AParent)
        : QWidget(AParent)
    {
        setObjectName(QStringLiteral("RectBack"));
        // The backdrop only paints: mouse events fall through it to the overlay, which keeps them
        // from the covered form.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* /*AEvent*/) override
    {
        // CBackdropColor gives the hue; CBackdropOpacity replaces its alpha.
        QColor color = QColor::fromRgba(TFormOverlay::CBackdropColor);
        color.setAlphaF(float(TFormOverlay::CBackdropOpacity));
        QPainter(this).fillRect(rect(), color);
    }
};

} // namespace

// With a parent form the overlay is a plain child covering it; without one (no owner window and no
// main form) it is a frameless translucent window centred on the primary screen.
TFormOverlay::TFormOverlay(QWidget* AOwner)
    : TFormBase(ParentFormOf(AOwner),
                ParentFormOf(AOwner) ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint)
    , FParentForm(parentWidget())
{
    setAttribute(Qt::WA_NoMousePropagation);
    RectBack = new TBackdrop(this);
    if (FParentForm) {
        setGeometry(FParentForm->rect());
        // The parent is watched for resizes and close requests.
        FParentForm->installEventFilter(this);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area(QPoint(), size());
            area.moveCenter(screen->availableGeometry().center());
            move(area.topLeft());
        }
    }
    RectBack->setGeometry(rect());
    hide();
}

TFormOverlay::~TFormOverlay()
{
    // Freed while ShowModal runs, the form leaves the stack and ends its loop; ShowModal then sees
    // itself gone and returns mrCancel without touching members.
    OpenForms().removeAll(this);
    if (FLoop)
        FLoop->exit(mrCancel);
}

QWidget* TFormOverlay::ParentFormOf(QWidget* AOwner)
{
    // An owner that is a window is the parent; any other widget, or none, falls back to the main
    // form, which may be null.
    if (AOwner && AOwner->isWindow())
        return AOwner;
    return TApplicationHelper::HMainForm();
}

TModalResult TFormOverlay::ShowModal()
{
    // A second call while the form is already running is refused with mrNone.
    if (FLoop)
        return mrNone;
    FModalResult = mrNone;
    FCloseParentAfter = false;
    const QPointer<QWidget> previousFocus = QApplication::focusWidget();
    if (FParentForm)
        setGeometry(FParentForm->rect());
    OpenForms().append(this);
    // An application filter sees events for every object, which is how input to the covered window
    // is stopped.
    qApp->installEventFilter(this);
    show();
    raise();
    activateWindow();
    // For the covered window the form is another window: the focus goes and
    // comes back as a window's activation moves it, which ends no edit there
    // and keeps the editor's selection.
    FFocus = InitialFocus();
    if (FFocus)
        FFocus->setFocus(Qt::ActiveWindowFocusReason);

    // The loop lives on this stack frame; FLoop points to it only while exec runs, and the result
    // is read from FModalResult, not from exec.
    QEventLoop loop;
    FLoop = &loop;
    const QPointer<TFormOverlay> self(this);
    loop.exec(QEventLoop::DialogExec);
    // Deleted during exec: no member may be touched.
    if (!self)
        return mrCancel;
    FLoop = nullptr;
    qApp->removeEventFilter(this);
    OpenForms().removeAll(this);
    hide();
    if (previousFocus)
        previousFocus->setFocus(Qt::ActiveWindowFocusReason);
    // A close of the parent that came during the run was refused; it is requested again, queued,
    // so it runs after this call returns.
    if (FCloseParentAfter && FParentForm)
        QMetaObject::invokeMethod(FParentForm.data(), &QWidget::close, Qt::QueuedConnection);
    return FModalResult;
}

void TFormOverlay::SetModalResult(TModalResult AValue)
{
    FModalResult = AValue;
    // Without a running loop, or for mrNone, the value is only recorded and CloseQuery is not
    // asked.
    if (!FLoop || AValue == mrNone)
        return;
    bool canClose = true;
    try {
        CloseQuery(canClose);
    } catch (...) {
        // A throwing or refusing CloseQuery leaves the result at mrNone and the loop running.
        FModalResult = mrNone;
        throw;
    }
    if (!canClose) {
        FModalResult = mrNone;
        return;
    }
    EndModal();
}

void TFormOverlay::EndModal()
{
    if (FLoop)
        FLoop->exit(FModalResult);
}

QWidget* TFormOverlay::InitialFocus() const
{
    // Walks the focus chain for the first visible, enabled, tab-focusable descendant; with none,
    // the form itself, so this method returns a widget in every case.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain())
        if (IsInside(widget) && widget->isVisibleTo(this) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    return const_cast<TFormOverlay*>(this);
}

bool TFormOverlay::IsTopmost() const
{
    // Only the innermost running form, last in OpenForms, filters input.
    return !OpenForms().isEmpty() && OpenForms().constLast() == this;
}

bool TFormOverlay::IsInside(const QObject* AObject) const
{
    for (const QObject* object = AObject; object; object = object->parent())
        if (object == this)
            return true;
    return false;
}

// Input may go to this form's objects, to popup, tooltip and tool windows, or to the window of an
// active Qt modal dialog; any other receiver outside the form, widget or not, is refused.
bool TFormOverlay::MayReceiveInput(const QObject* AReceiver) const
{
    if (IsInside(AReceiver))
        return true;
    const auto* widget = qobject_cast<const QWidget*>(AReceiver);
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Tool:
        return true;
    default:
        break;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal == window;
}

bool TFormOverlay::IsOwnShortcut(const QKeyEvent& AKey) const
{
    // The pressed combination is compared with the shortcuts of the form's enabled actions and
    // QShortcuts.
    const QKeySequence pressed(AKey.keyCombination());
    for (const QAction* action : findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    for (const QShortcut* shortcut : findChildren<QShortcut*>())
        if (shortcut->isEnabled() && shortcut->keys().contains(pressed))
            return true;
    return false;
}

bool TFormOverlay::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The parent's resize and close are handled whether or not this form is topmost.
    if (AWatched == FParentForm) {
        if (AEvent->type() == QEvent::Resize) {
            setGeometry(FParentForm->rect());
        } else if (AEvent->type() == QEvent::Close && FLoop) {
            // The window goes once this form has closed, as it was asked to.
            AEvent->ignore();
            FCloseParentAfter = true;
            FModalResult = mrCancel;
            EndModal();
            return true;
        }
    }
    // Outside a run, while a nested form is on top, or for a QWindow object, events pass
    // unfiltered.
    if (!FLoop || !IsTopmost() || AWatched->isWindowType())
        return TFormBase::eventFilter(AWatched, AEvent);
    if (AEvent->type() == QEvent::FocusIn) {
        if (auto* widget = qobject_cast<QWidget*>(AWatched); widget && IsInside(widget))
            FFocus = widget;
    } else if (AEvent->type() == QEvent::ShortcutOverride) {
        // Keys typed here are this form's: a shortcut of the covered window
        // must not take them, only the form's own actions may.
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Accepting ShortcutOverride delivers the key as a plain key press to the focused widget
        // instead of firing a shortcut of the covered window; the form's own shortcuts still fire.
        if (IsInside(AWatched) && !IsOwnShortcut(*key)) {
            key->accept();
            return true;
        }
    } else if (IsUserInput(AEvent->type()) && !MayReceiveInput(AWatched)) {
        // A press elsewhere has taken the focus before it came here: back.
        if (const QWidget* focus = QApplication::focusWidget();
            FFocus && focus && !MayReceiveInput(focus))
            FFocus->setFocus(Qt::OtherFocusReason);
        // The input is swallowed.
        return true;
    }
    return TFormBase::eventFilter(AWatched, AEvent);
}

void TFormOverlay::keyPressEvent(QKeyEvent* AEvent)
{
    // Escape without modifiers cancels through SetModalResult, so CloseQuery still runs.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && FLoop)
        SetModalResult(mrCancel);
    // Keys never reach the covered form.
    AEvent->accept();
}

void TFormOverlay::closeEvent(QCloseEvent* AEvent)
{
    // Not running: an ordinary close.
    if (!FLoop) {
        TFormBase::closeEvent(AEvent);
        return;
    }
    // Closed from outside (the window system, a test): cancelled.
    AEvent->ignore();
    FModalResult = mrCancel;
    EndModal();
}

void TFormOverlay::resizeEvent(QResizeEvent* AEvent)
{
    TFormBase::resizeEvent(AEvent);
    RectBack->setGeometry(rect());
    PlaceContent();
}

bool TFormOverlay::focusNextPrevChild(bool ANext)
{
    QWidget* current = QApplication::focusWidget();
    // With the focus outside the form, the walk starts at the form itself.
    if (!current || !IsInside(current))
        current = this;
    // Tab and Shift+Tab move only among the form's descendants, wrapping at the chain's end.
    for (QWidget* widget = ANext ? current->nextInFocusChain() : current->previousInFocusChain();
         widget && widget != current;
         widget = ANext ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (widget != this && isAncestorOf(widget) && widget->isVisibleTo(this)
            && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(ANext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even when nothing qualifies, so the focus never leaves for the covered window.
    return true;
}
