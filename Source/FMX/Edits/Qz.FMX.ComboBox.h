#pragma once

// The kit's combo box (TQzComboBox) and combo edit (TQzStyledComboEdit, an
// editable combo box; every combo edit of the application is one), which
// leave the mouse wheel to the surrounding scroll area unless they have the
// focus, so that turning the wheel over a form full of combos scrolls the form
// instead of changing values under the pointer.
//
// The wheel:
// - Unfocused: the event is taken (it goes no further). The viewport of the
//   nearest enclosing scroll area, if any, is sent the same wheel event; the
//   selection stays as it was. A real wheel turn does not focus the control
//   first (focus policy StrongFocus, not WheelFocus).
// - Focused, with an OnMouseWheel handler: the handler is called; when it
//   leaves AHandled false, the selection moves one item, down the list for a
//   negative delta, else up. The combo box moves only when there is room; the
//   combo edit, when it has items, goes to the moved index limited to
//   0 ... count - 1 (so from no selection to the first item either way).
//   The event is taken.
// - Focused, without a handler: Qt's own wheel handling of the combo box.
// A selection the wheel changed is a user change: activated and
// textActivated are emitted, so that field links (TFieldEditLink) store it.
// When the control's field link is read-only or refuses to edit, the stored
// selection is put back and nothing is emitted.
//
// The combo edit's box holds one line: a pasted text comes in as one line
// (TUserInput::OneLine). Its list is filled again (SetItems) without
// disturbing the user's typing: while the user's edit in the box goes on
// (TUserEditWatch), the new list waits, so that the text, cursor, selection
// and undo history stay as the user has them.
//
// Both are kit controls (style lookup, applyStyleLookup) whose "background"
// and "border" parts go into their own widget sheet (TEditorParts). Their
// open lists draw items as item views do, in the list's own colours
// (QStyledItemDelegate), so that a blended field leaves its list's current
// item marked as selected.
//
// Main thread only.

#include "Qz.FMX.Styles.h"
#include "Qz.FMX.UserInput.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>

#include <functional>
#include <optional>

class QWheelEvent;

class TQzComboBox : public TStyledWidget<QComboBox>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    // ASender is the control; AShift the keyboard modifiers; AWheelDelta the
    // vertical wheel turn in eighths of a degree, positive away from the user.
    using TMouseWheelEvent = std::function<void(QObject* ASender, Qt::KeyboardModifiers AShift,
                                                int AWheelDelta, bool& AHandled)>;

    explicit TQzComboBox(QWidget* AParent = nullptr);
    ~TQzComboBox() override;

    TMouseWheelEvent OnMouseWheel;

signals:
    void applyStyleLookup();

protected:
    void wheelEvent(QWheelEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
};

class TQzStyledComboEdit : public TStyledWidget<QComboBox>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    using TMouseWheelEvent = TQzComboBox::TMouseWheelEvent;

    explicit TQzStyledComboEdit(QWidget* AParent = nullptr);
    ~TQzStyledComboEdit() override;

    TMouseWheelEvent OnMouseWheel;

    // The list becomes AItems, at once or once the user's edit in the box
    // has ended; the text stays, and so does the item of that text.
    void SetItems(const QStringList& AItems);

signals:
    void applyStyleLookup();

protected:
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void ReplaceItems(const QStringList& AItems);

    TUserEditWatch* FUserEdit;
    // The list that waits for the user's edit to end.
    std::optional<QStringList> FWaitingItems;
};
