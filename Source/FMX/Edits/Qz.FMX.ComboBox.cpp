#include "Qz.FMX.ComboBox.h"

#include "Qz.Classes.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.EditorParts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>

namespace {

enum class TWheelMove
{
    // To the next or previous item only when there is one.
    WithinRoom,
    // To the next or previous index limited to 0 ... count - 1.
    Clamped
};

// The open list draws its items as an item view does, with the list's own
// colours. Qt's default delegate for combo lists draws them as menu items
// with the combo's colours, so that a field blended into its row (a
// transparent background) would take the highlight away from the list's
// current item and leave only its highlighted text.
void UseListItemLook(QComboBox& ACombo)
{
    ACombo.setItemDelegate(new QStyledItemDelegate(&ACombo));
}

QAbstractScrollArea* EnclosingScrollArea(const QWidget& AControl)
{
    for (QWidget* ancestor = AControl.parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor))
            return area;
    }
    return nullptr;
}

// Qt passes only the wheel events of the window system on to the parents, so
// the scroll area is sent its own copy.
void PassToScrollArea(const QWidget& AControl, const QWheelEvent& AEvent)
{
    QAbstractScrollArea* area = EnclosingScrollArea(AControl);
    if (!area)
        return;
    QWidget* viewport = area->viewport();
    QWheelEvent forwarded(viewport->mapFromGlobal(AControl.mapToGlobal(AEvent.position())),
                          AEvent.globalPosition(), AEvent.pixelDelta(), AEvent.angleDelta(),
                          AEvent.buttons(), AEvent.modifiers(), AEvent.phase(), AEvent.inverted(),
                          AEvent.source(), AEvent.pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
}

int MovedIndex(const QComboBox& ACombo, int AWheelDelta, TWheelMove AMove)
{
    const int index = ACombo.currentIndex();
    const bool down = AWheelDelta < 0;
    if (AMove == TWheelMove::WithinRoom) {
        if (down)
            return index < ACombo.count() - 1 ? index + 1 : index;
        return index > 0 ? index - 1 : index;
    }
    if (ACombo.count() == 0)
        return index;
    return qBound(0, down ? index + 1 : index - 1, ACombo.count() - 1);
}

struct TSelection
{
    int Index;
    QString Text;

    bool operator==(const TSelection&) const = default;
};

TSelection SelectionOf(const QComboBox& ACombo)
{
    return {ACombo.currentIndex(), ACombo.currentText()};
}

void Restore(QComboBox& ACombo, const TSelection& ASelection)
{
    ACombo.setCurrentIndex(ASelection.Index);
    if (ACombo.isEditable())
        ACombo.setEditText(ASelection.Text);
}

// The wheel as the kit's combos take it; false when Qt's own handling of the
// combo box is to run.
bool HandleWheel(QComboBox& ACombo, QWheelEvent& AEvent,
                 const TQzComboBox::TMouseWheelEvent& AHandler, TWheelMove AMove)
{
    if (!ACombo.hasFocus()) {
        AEvent.accept();
        PassToScrollArea(ACombo, AEvent);
        return true;
    }
    if (!AHandler)
        return false;

    const TSelection before = SelectionOf(ACombo);
    const int delta = AEvent.angleDelta().y();
    bool handled = false;
    AHandler(&ACombo, AEvent.modifiers(), delta, handled);
    if (!handled)
        ACombo.setCurrentIndex(MovedIndex(ACombo, delta, AMove));
    AEvent.accept();

    // The combo edit's selection is its text: an index that stays while the
    // typed text gives way to the item's is a change too.
    TSelection after = SelectionOf(ACombo);
    if (!ACombo.isEditable())
        after.Text = before.Text;
    if (after == before)
        return true;
    if (TFieldEditLink* link = TFieldEditLink::Of(&ACombo);
        link && (link->IsReadOnly() || !link->Edit())) {
        // Show what the data holds, not a value it was refused.
        Restore(ACombo, before);
        return true;
    }
    emit ACombo.activated(after.Index);
    emit ACombo.textActivated(ACombo.currentText());
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TQzComboBox

TQzComboBox::TQzComboBox(QWidget* AParent)
    : TStyledWidget(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    UseListItemLook(*this);
    new TEditorParts(*this);
}

TQzComboBox::~TQzComboBox()
{
    TComponentHelper::HDestroying(this);
}

void TQzComboBox::wheelEvent(QWheelEvent* AEvent)
{
    if (!HandleWheel(*this, *AEvent, OnMouseWheel, TWheelMove::WithinRoom))
        QComboBox::wheelEvent(AEvent);
}

// ---------------------------------------------------------------------------
// TQzStyledComboEdit

TQzStyledComboEdit::TQzStyledComboEdit(QWidget* AParent)
    : TStyledWidget(AParent)
    , FUserEdit(new TUserEditWatch(*this, [this] {
        if (FWaitingItems)
            ReplaceItems(*FWaitingItems);
        return true;
    }))
{
    setEditable(true);
    // Typed text is the value; it does not become an item of the list.
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    UseListItemLook(*this);
    new TEditorParts(*this);
    // Making the line edit polished the combo before anyone could hear
    // applyStyleLookup: the style is applied again before the first paint.
    if (StyleState() == TStyleState::Applied)
        NeedStyleLookup();
}

TQzStyledComboEdit::~TQzStyledComboEdit()
{
    TComponentHelper::HDestroying(this);
}

void TQzStyledComboEdit::wheelEvent(QWheelEvent* AEvent)
{
    if (!HandleWheel(*this, *AEvent, OnMouseWheel, TWheelMove::Clamped))
        QComboBox::wheelEvent(AEvent);
}

void TQzStyledComboEdit::SetItems(const QStringList& AItems)
{
    // Filling the list puts its items' texts into the box, which takes the
    // cursor and the undo history from the user.
    if (FUserEdit->UserIsAt())
        FWaitingItems = AItems;
    else
        ReplaceItems(AItems);
}

void TQzStyledComboEdit::ReplaceItems(const QStringList& AItems)
{
    FWaitingItems.reset();
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    clear();
    addItems(AItems);
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEditText(text);
}

void TQzStyledComboEdit::keyPressEvent(QKeyEvent* AEvent)
{
    if (lineEdit() && TUserInput::PasteOneLine(*lineEdit(), *AEvent))
        return;
    TStyledWidget::keyPressEvent(AEvent);
}
