#pragma once

// TFormOverlay, the modal form of the application: the base of TFormModal and
// of the application's dialogs. Instead of a window of its own it lies over
// its parent form (the owner when that is a window, else the application's
// main form), as large as the form and following its size, and dims it with
// RectBack, FF23384A at 12 %, so that the form shows through. Without any
// parent form it is a frameless window of its own.
//
// ShowModal shows it, gives the focus to InitialFocus and runs an event loop
// of its own until a modal result closes it, which it returns; the focus then
// goes back where it was. Both moves are a window's activation for the
// covered window (Qt::ActiveWindowFocusReason), as with a dialog of its own:
// an edit there does not end, and its editor keeps its selection. Meanwhile:
// - user input (mouse, wheel, keys, shortcuts) reaches only the form, and
//   what is opened from it (popups, message boxes, toasts); the rest of the
//   application stays as it is but does not react;
// - Tab and Shift+Tab move the focus among the form's own controls only;
// - Escape closes it with mrCancel, unless a control of the form took the key;
// - keys go to the form's controls, never to shortcuts of the covered window;
//   shortcuts of the form's own actions work;
// - a request to close the covered window closes the form with mrCancel; the
//   window is closed as asked once ShowModal has returned.
// SetModalResult closes the form with that result when CloseQuery allows it.
// Forms opened from a modal form lie over it in turn; only the topmost one
// takes input.
//
// Main thread only. The caller owns the form (made by TViewFactory with the
// owner as AOwner) and frees it after ShowModal; a form freed while it is open
// ends its loop with mrCancel.

#include "Form.Base.h"
#include "Qz.UITypes.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class QEventLoop;

class TFormOverlay : public TFormBase
{
    Q_OBJECT

public:
    static constexpr QRgb CBackdropColor = 0xFF23384A;
    static constexpr qreal CBackdropOpacity = 0.12;

    explicit TFormOverlay(QWidget* AOwner = nullptr);
    ~TFormOverlay() override;

    // The form this one covers: AOwner when it is a window, else the
    // application's main form; null when there is neither.
    static QWidget* ParentFormOf(QWidget* AOwner);
    QWidget* ParentForm() const { return FParentForm; }

    // Shows the form modally; the modal result it was closed with. mrNone
    // when it is open already.
    TModalResult ShowModal();
    // ShowModal is running.
    bool IsModal() const { return FLoop != nullptr; }

    TModalResult ModalResult() const { return FModalResult; }
    // While the form is open: CloseQuery, then the form closes with AValue
    // when allowed; otherwise the result goes back to mrNone. mrNone closes
    // nothing.
    void SetModalResult(TModalResult AValue);

protected:
    // Whether the form may close with ModalResult(); allowed here.
    virtual void CloseQuery(bool& /*ACanClose*/) { }
    // The control that takes the focus when the form opens; here the first of
    // the form's controls that Tab reaches, else the form itself.
    virtual QWidget* InitialFocus() const;
    // Places the form's content after the form has changed size.
    virtual void PlaceContent() { }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool focusNextPrevChild(bool ANext) override;

    // Fills the form: the dimmed backdrop, under everything else.
    QWidget* RectBack = nullptr;

private:
    // AObject is this form, one of its controls or actions, or something a
    // control opened (a popup's list is a child of its combo box).
    bool IsInside(const QObject* AObject) const;
    // Input that goes where it may while the form is open: what this form or
    // another window of the moment (popup, tool tip, toast, message box) holds.
    bool MayReceiveInput(const QObject* AReceiver) const;
    // The key is the shortcut of one of the form's own actions or shortcuts.
    bool IsOwnShortcut(const QKeyEvent& AKey) const;
    // Ends the loop with the current modal result.
    void EndModal();
    bool IsTopmost() const;

    QPointer<QWidget> FParentForm;
    TModalResult FModalResult = mrNone;
    // The loop of ShowModal, on its stack; null when the form is not modal.
    QEventLoop* FLoop = nullptr;
    // The covered window was asked to close while the form was open.
    bool FCloseParentAfter = false;
    // The form's control that last had the focus while it is open.
    QPointer<QWidget> FFocus;
};
