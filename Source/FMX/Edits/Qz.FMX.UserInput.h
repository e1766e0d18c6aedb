#pragma once

// What the kit's editors share of how a person types into them: which focus
// changes end an edit, a pasted text as a one-line box holds it, the keys of
// a number box with the sign that one was refused, and the word the user
// gets when a text is refused at the end of an edit (TUserInput); and when
// the user's edit in a control ends (TUserEditWatch). Main thread only, but
// TUserInput::EndsEdit and TUserInput::OneLine, which any thread may call.
// A watch belongs to its Qt parent.

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QKeyEvent;
class QLineEdit;

class TUserInput
{
    Q_DECLARE_TR_FUNCTIONS(TUserInput)

public:
    TUserInput() = delete;

    // The focus leaving an editor for AReason ends the user's edit in it:
    // not when another window takes the focus (Alt+Tab, a dialog, which the
    // application's own dialogs lying over their window do as well) and not
    // when a popup opens. The user then comes back to the editor as it was.
    static bool EndsEdit(Qt::FocusReason AReason);

    // AText as a one-line box holds it: each line break (CR LF, CR, LF, a
    // line or paragraph separator) and each tab becomes a space, as the box
    // shows them, and the line breaks at its end go.
    static QString OneLine(const QString& AText);
    // Pastes the clipboard's text into AEdit as one line, one step of its
    // undo history like any paste; nothing while AEdit is read-only.
    static void PasteOneLine(QLineEdit& AEdit);
    // The paste key (Ctrl+V, Shift+Insert) pastes into AEdit as one line:
    // true when AKey is that key and was handled so.
    static bool PasteOneLine(QLineEdit& AEdit, const QKeyEvent& AKey);

    // The keys of a number box: digits, the operators of a sum, "." and ","
    // (and the user's decimal separator, should it be another one) and an
    // exponent. Which of them make a number is for the reading of the text
    // to say, so that a separator it cannot read is refused where the user
    // sees it rather than left out of the number.
    static QString NumberKeys();
    // The sign that a key was refused: a tooltip at AEdit's cursor naming
    // the keys it takes, AKeys.
    static void ShowRefusedKey(QLineEdit& AEdit, const QString& AKeys);

    // Tells the user with a warning notice (the platform's notification
    // centre, when one is registered) that AText was refused, being no
    // number (ANotANumber) or else no value that can be stored there, and
    // that the value stays AKept (empty: nothing).
    static void TellRefused(const QString& AText, const QString& AKept, bool ANotANumber);
};

// Tells when the user's edit in a control ends. It begins when the focus
// comes into the control or a part of it (a combo's open list too), and ends
// when the focus leaves them in a way that ends an edit (TUserInput::
// EndsEdit), or when the control's window is asked to close: the watch hears
// that before the window's own close handler, which saves what is pending.
// Meanwhile the user is at the control, also while another window or a popup
// holds the focus. A control being destroyed ends nothing: it has no value to
// take any more.
//
// The end may refuse what the user typed. A window asked to close then stays
// open, and the user's edit goes on: the user sees the word about it and
// what the control holds now, which a notice would not outlive, and may
// close the window again.
class TUserEditWatch : public QObject
{
    Q_OBJECT

public:
    // Ends the user's edit; false when it refused what the user typed.
    using TOnEnd = std::function<bool()>;

    // Watches AControl for AParent (null: AControl); AOnEnd runs when the
    // user's edit in it ends.
    TUserEditWatch(QWidget& AControl, TOnEnd AOnEnd, QObject* AParent = nullptr);

    // The user's edit in the control goes on.
    bool UserIsAt() const { return FControl && FUserAt; }
    // AWidget is the control or lies in it.
    bool Holds(const QWidget* AWidget) const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FocusChanged(QWidget* AOld, QWidget* ANow);
    // The control is of its class still, not being destroyed.
    bool ControlIsWhole() const;
    // The user is at the control, on AFocus: the focus leaving AFocus and
    // the control's window closing are heard from now on.
    void CameTo(QWidget* AFocus);
    // The user has left the control: neither is heard any more.
    void Left();

    QPointer<QWidget> FControl;
    // The control's class when the user came to it; another one while the
    // control is being destroyed.
    const QMetaObject* FControlClass = nullptr;
    TOnEnd FOnEnd;
    // The widget of the control that the focus came to, and the control's
    // window, while the user is at the control.
    QPointer<QWidget> FUserAt;
    QPointer<QWidget> FWindow;
    // Why the focus left FUserAt last.
    Qt::FocusReason FFocusOutReason = Qt::OtherFocusReason;
};
