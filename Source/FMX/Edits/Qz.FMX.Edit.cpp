/*
 * Implements the kit's line edit and memo. Each constructor makes a TEditorParts, which carries
 * their background and border parts, and each drops a leading "qz" from the default style lookup.
 * The edit links Return to Validate and a refused input to ShowRefusal. It filters characters
 * through a validator that is rebuilt whenever FilterChar changes, and sends the paste key and the
 * context menu's Paste through the one-line paste. It emits textSettingsChanged after an
 * alignment, font or style change.
 */
#include "Qz.FMX.Edit.h"

#include "Qz.Classes.h"
#include "Qz.FMX.EditorParts.h"
#include "Qz.FMX.UserInput.h"
#include "Qz.Threading.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QMenu>

namespace {

// Removes a leading "qz" only, compared case by case: "qzeditstyle" gives "editstyle", and a name
// without the prefix comes back unchanged.
QString StripQz(QString AName)
{
    if (AName.startsWith(u"qz"))
        AName.remove(0, 2);
    return AName;
}

// Lets no character outside the filter into the text: an edit is accepted
// when it holds no more of any such character than the text before it (the
// text code set last, or the user's last accepted edit).
class TFilterCharValidator : public QValidator
{
public:
    TFilterCharValidator(const QString& AFilter, QLineEdit& AEdit)
        : QValidator(&AEdit)
        , FFilter(AFilter)
        , FKnown(Outside(AEdit.text()))
    {
        // Every text change, whether set by code or an accepted user edit, resets the allowance to
        // the new text's outside characters.
        connect(&AEdit, &QLineEdit::textChanged, this,
                [this](const QString& AText) { FKnown = Outside(AText); });
    }

    State validate(QString& AInput, int& APosition) const override
    {
        Q_UNUSED(APosition)
        const QHash<QChar, int> outside = Outside(AInput);
        for (auto it = outside.cbegin(); it != outside.cend(); ++it) {
            // Counts are compared per character. With filter "0123456789" and known text "1a2",
            // the input "1a23" holds one 'a' against one known and is accepted; "1aa2" holds two
            // and is Invalid.
            if (it.value() > FKnown.value(it.key()))
                return Invalid;
        }
        return Acceptable;
    }

private:
    QHash<QChar, int> Outside(const QString& AText) const
    {
        QHash<QChar, int> counts;
        for (const QChar c : AText) {
            if (!FFilter.contains(c))
                ++counts[c];
        }
        return counts;
    }

    QString FFilter;
    QHash<QChar, int> FKnown;
};

} // namespace

// ---------------------------------------------------------------------------
// TQzEdit

TQzEdit::TQzEdit(QWidget* AParent)
    : TStyledWidget(AParent)
{
    new TEditorParts(*this);
    connect(this, &QLineEdit::returnPressed, this, &TQzEdit::Validate);
    connect(this, &QLineEdit::inputRejected, this, &TQzEdit::ShowRefusal);
}

TQzEdit::~TQzEdit()
{
    TComponentHelper::HDestroying(this);
}

void TQzEdit::SetFilterChar(const QString& AValue)
{
    if (AValue == FFilterChar)
        return;
    FFilterChar = AValue;
    // The old validator is deleted only after the new one is set, so the edit never points at a
    // deleted validator; validator() returns a const pointer, hence the cast.
    QValidator* old = const_cast<QValidator*>(validator());
    setValidator(AValue.isEmpty() ? nullptr : new TFilterCharValidator(AValue, *this));
    delete old;
}

TQzEdit::TTextAlign TQzEdit::TextAlign() const
{
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    // A centred flag wins over any other bit; Right and Trailing both read as Trailing, and Left,
    // Leading or no horizontal flag read as Leading.
    if (horizontal & Qt::AlignHCenter)
        return TTextAlign::Center;
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        return TTextAlign::Trailing;
    return TTextAlign::Leading;
}

void TQzEdit::SetTextAlign(TTextAlign AValue)
{
    // Setting Leading on a Left-aligned edit counts as no change, so nothing is emitted.
    if (AValue == TextAlign())
        return;
    Qt::Alignment horizontal = Qt::AlignLeading;
    if (AValue == TTextAlign::Center)
        horizontal = Qt::AlignHCenter;
    else if (AValue == TTextAlign::Trailing)
        horizontal = Qt::AlignTrailing;
    // Only the horizontal bits are replaced; the vertical ones are kept.
    setAlignment(horizontal | (alignment() & Qt::AlignVertical_Mask));
    emit textSettingsChanged();
}

void TQzEdit::Validate()
{
    if (!OnValidate || isReadOnly())
        return;
    const QString before = text();
    QString committed = before;
    // The handler works on a copy, so a throwing handler is reported and the text is left as it
    // was.
    try {
        OnValidate(this, committed);
    } catch (...) {
        TMainThread::ReportException(std::current_exception(), QStringLiteral("TQzEdit.Validate"));
        return;
    }
    // An unchanged text emits nothing, so a commit that keeps the text does not look like a user
    // change.
    if (committed == before)
        return;
    setText(committed);
    // setText emits only textChanged; textEdited is emitted here so that listeners for user edits
    // also see the handler's change.
    emit textEdited(committed);
}

void TQzEdit::ShowRefusal()
{
    // The tooltip is shown only while a filter is set and the edit is writable.
    if (FFilterChar.isEmpty() || isReadOnly())
        return;
    TUserInput::ShowRefusedKey(*this, FFilterChar);
}

QString TQzEdit::GetDefaultStyleLookupName() const
{
    return StripQz(TStyledControl::GetDefaultStyleLookupName());
}

bool TQzEdit::event(QEvent* AEvent)
{
    // Read before the call: a deferred delete ends this edit inside it.
    const bool fontChange = AEvent->type() == QEvent::FontChange;
    const bool result = TStyledWidget::event(AEvent);
    // Emitted after the base handling, so the new font is already in effect.
    if (fontChange)
        emit textSettingsChanged();
    return result;
}

void TQzEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // When PasteOneLine takes the key as a paste, the normal key handling is skipped.
    if (TUserInput::PasteOneLine(*this, *AEvent))
        return;
    TStyledWidget::keyPressEvent(AEvent);
}

void TQzEdit::focusOutEvent(QFocusEvent* AEvent)
{
    TStyledWidget::focusOutEvent(AEvent);
    // Validation runs after the base focus-out, and only for reasons that end the user's edit.
    if (TUserInput::EndsEdit(AEvent->reason()))
        Validate();
}

void TQzEdit::contextMenuEvent(QContextMenuEvent* AEvent)
{
    QMenu* menu = createStandardContextMenu();
    // popup does not block, so the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste is Qt's, which takes line breaks in as they come: it
    // pastes one line instead. Qt names its actions by their texts only.
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) != paste)
            continue;
        // Qt's own paste link is cut before the one-line paste is linked, so one choice pastes
        // once.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this] { TUserInput::PasteOneLine(*this); });
    }
    menu->popup(AEvent->globalPos());
}

void TQzEdit::DoApplyStyleLookup()
{
    // The sheet may have set the alignment or the font.
    emit textSettingsChanged();
    emit applyStyleLookup();
}

// ---------------------------------------------------------------------------
// TQzMemo

TQzMemo::TQzMemo(QWidget* AParent)
    : TStyledWidget(AParent)
{
    // NoWrap is set explicitly, because QPlainTextEdit wraps at the widget width by default.
    SetWordWrap(false);
    new TEditorParts(*this);
}

TQzMemo::~TQzMemo()
{
    TComponentHelper::HDestroying(this);
}

void TQzMemo::SetWordWrap(bool AValue)
{
    setLineWrapMode(AValue ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The word mode is set whatever AValue is. It takes effect only while lines wrap, and lets a
    // word longer than the width break anywhere.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QString TQzMemo::GetDefaultStyleLookupName() const
{
    return StripQz(TStyledControl::GetDefaultStyleLookupName());
}
