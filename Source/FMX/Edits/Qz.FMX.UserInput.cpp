#include "Qz.FMX.UserInput.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.Notification.h"
#include "Qz.SysUtils.h"

#include <QtGui/QClipboard>
#include <QtGui/QFocusEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

#include <memory>

namespace {

bool IsLineBreak(QChar AChar)
{
    return AChar == u'\n' || AChar == u'\r' || AChar == QChar::LineSeparator
        || AChar == QChar::ParagraphSeparator;
}

// A line edit shows a control character (a tab too) or a line or paragraph
// separator as a space.
bool ShowsAsSpace(QChar AChar)
{
    return AChar.unicode() < 0x20 || IsLineBreak(AChar);
}

// What comes next is a step of AEdit's undo history of its own, as Qt makes
// its own paste one. Qt begins a step wherever the cursor moves: it moves
// away and back, the selection kept.
void BeginUndoStep(QLineEdit& AEdit)
{
    const int cursor = AEdit.cursorPosition();
    const int start = AEdit.selectionStart();
    const int end = AEdit.selectionEnd();
    AEdit.setCursorPosition(cursor == 0 ? int(AEdit.text().size()) : 0);
    if (start < 0)
        AEdit.setCursorPosition(cursor);
    else if (cursor == start)
        AEdit.setSelection(end, start - end);
    else
        AEdit.setSelection(start, end - start);
}

} // namespace

bool TUserInput::EndsEdit(Qt::FocusReason AReason)
{
    return AReason != Qt::ActiveWindowFocusReason && AReason != Qt::PopupFocusReason;
}

QString TUserInput::OneLine(const QString& AText)
{
    // A copied cell or line ends in a line break, which is none of its text.
    qsizetype end = AText.size();
    while (end > 0 && IsLineBreak(AText.at(end - 1)))
        --end;
    QString line;
    line.reserve(end);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = AText.at(i);
        // CR LF is one line break, whose LF becomes the space.
        if (c == u'\r' && i + 1 < end && AText.at(i + 1) == u'\n')
            continue;
        line += ShowsAsSpace(c) ? QChar(u' ') : c;
    }
    return line;
}

void TUserInput::PasteOneLine(QLineEdit& AEdit)
{
    if (AEdit.isReadOnly())
        return;
    // As with Qt's own paste, a text that the edit refuses whole (a key
    // filter) changes nothing and is announced as rejected input.
    BeginUndoStep(AEdit);
    AEdit.insert(OneLine(QGuiApplication::clipboard()->text()));
    BeginUndoStep(AEdit);
}

bool TUserInput::PasteOneLine(QLineEdit& AEdit, const QKeyEvent& AKey)
{
    if (!AKey.matches(QKeySequence::Paste) || AEdit.isReadOnly())
        return false;
    PasteOneLine(AEdit);
    return true;
}

QString TUserInput::NumberKeys()
{
    QString keys = QStringLiteral("1234567890+-*/.,eE");
    if (const QChar separator = TFormatSettings::Create().DecimalSeparator;
        !keys.contains(separator))
        keys += separator;
    return keys;
}

void TUserInput::ShowRefusedKey(QLineEdit& AEdit, const QString& AKeys)
{
    const QRect cursor = AEdit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QToolTip::showText(AEdit.mapToGlobal(cursor.bottomLeft()),
                       tr("Only these characters can be typed here: %1").arg(AKeys), &AEdit);
}

void TUserInput::TellRefused(const QString& AText, const QString& AKept, bool ANotANumber)
{
    const QString refused = ANotANumber ? tr("\"%1\" is not a number").arg(AText)
                                        : tr("\"%1\" cannot be stored here").arg(AText);
    const QString message = AKept.isEmpty() ? tr("%1; the field stays empty.").arg(refused)
                                            : tr("%1; the value stays %2.").arg(refused, AKept);
    Log::i(QStringLiteral("TUserInput: %1").arg(message));
    std::shared_ptr<IQzNotificationCenter> center;
    if (TPlatformServicesHelper::HSupportsPlatformService(IQzNotificationCenter::IID(), center)
        && center)
        center->ShowWarning(message, QStringLiteral("Validate"));
}

// ---------------------------------------------------------------------------
// TUserEditWatch

TUserEditWatch::TUserEditWatch(QWidget& AControl, TOnEnd AOnEnd, QObject* AParent)
    : QObject(AParent ? AParent : &AControl)
    , FControl(&AControl)
    , FOnEnd(std::move(AOnEnd))
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &TUserEditWatch::FocusChanged);
    if (QWidget* focus = QApplication::focusWidget(); Holds(focus))
        CameTo(focus);
}

bool TUserEditWatch::Holds(const QWidget* AWidget) const
{
    // Up through windows too: a combo's open list is a window of its own.
    for (const QWidget* widget = AWidget; widget; widget = widget->parentWidget()) {
        if (widget == FControl)
            return true;
    }
    return false;
}

bool TUserEditWatch::ControlIsWhole() const
{
    // A control that is being destroyed gives up the focus from ~QWidget,
    // when it is no longer of its class.
    return FControl && FControl->metaObject() == FControlClass;
}

void TUserEditWatch::FocusChanged(QWidget* AOld, QWidget* ANow)
{
    if (!FControl)
        return;
    if (Holds(ANow))
        CameTo(ANow);
    // The focus events have been delivered: the control's own end of the
    // edit (a sum worked out) has run.
    else if (UserIsAt() && Holds(AOld) && ControlIsWhole()
             && TUserInput::EndsEdit(FFocusOutReason)) {
        Left();
        FOnEnd();
    }
}

bool TUserEditWatch::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FUserAt && AEvent->type() == QEvent::FocusOut) {
        FFocusOutReason = static_cast<QFocusEvent*>(AEvent)->reason();
    } else if (AWatched == FWindow && AEvent->type() == QEvent::Close && ControlIsWhole()) {
        if (!FOnEnd()) {
            AEvent->ignore();
            return true;
        }
        Left();
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TUserEditWatch::CameTo(QWidget* AFocus)
{
    // The control is whole once the user can come to it.
    FControlClass = FControl->metaObject();
    if (FUserAt != AFocus) {
        if (FUserAt)
            FUserAt->removeEventFilter(this);
        FUserAt = AFocus;
        AFocus->installEventFilter(this);
    }
    if (QWidget* window = FControl->window(); FWindow != window) {
        if (FWindow)
            FWindow->removeEventFilter(this);
        FWindow = window;
        window->installEventFilter(this);
    }
}

void TUserEditWatch::Left()
{
    if (FUserAt)
        FUserAt->removeEventFilter(this);
    if (FWindow)
        FWindow->removeEventFilter(this);
    FUserAt = nullptr;
    FWindow = nullptr;
}
