#include "Qz.FMX.Edit.Autocomplete.h"

#include "Qz.FMX.Popup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

bool IsEnter(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

} // namespace

TStyledAutocompleteEdit::TStyledAutocompleteEdit(QWidget* AParent)
    : QLineEdit(AParent)
    , FPopup(new TQzPopup(this))
    , FListBox(new QListWidget(FPopup))
{
    // The parts are named before the lookup polishes them: the sheet matches
    // a widget's name only at its polish.
    FPopup->setObjectName(QStringLiteral("Popup"));
    FListBox->setObjectName(QStringLiteral("ListBox"));
    FListBox->setFocusPolicy(Qt::NoFocus);
    FListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    FListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FListBox->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(FPopup);
    // The pop-up's room above and below the list.
    layout->setContentsMargins(0, CPopupPadding / 2, 0, CPopupPadding / 2);
    // The pop-up is sized to its rows; the list's minimum size (room for
    // its scroll bars) would raise a short list to the height of two rows
    // or more, leaving a blank below the last.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(FListBox);

    FPopup->SetPlacementTarget(this);
    FPopup->SetPlacement(TQzPopup::TPlacement::Bottom);
    FPopup->SetStyleLookup(QStringLiteral("combopopupstyle"));
    // Keys typed while the list is open belong to the edit.
    FPopup->installEventFilter(this);

    connect(FListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* AItem) {
        FListBox->setCurrentItem(AItem);
        ChooseSelected();
    });
    connect(this, &QLineEdit::textEdited, this, &TStyledAutocompleteEdit::TrackChange);
}

TStyledAutocompleteEdit::~TStyledAutocompleteEdit() = default;

void TStyledAutocompleteEdit::SetData(const QString& AKey, const QVariant& AValue)
{
    if (AKey == u"lookup_list") {
        if (AValue.metaType() == QMetaType::fromType<QStringList>())
            FLookupValues = AValue.toStringList();
    } else if (AKey == u"on_select_item") {
        if (AValue.metaType() == QMetaType::fromType<TNotifyEvent>())
            FOnSelectItem = AValue.value<TNotifyEvent>();
    }
}

bool TStyledAutocompleteEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FPopup) {
        switch (AEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            QCoreApplication::sendEvent(this, AEvent);
            return true;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(AWatched, AEvent);
}

void TStyledAutocompleteEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // The edit's own list takes the keyboard only to hand the keys back: the
    // caret stays while the user types on.
    if (AEvent->reason() == Qt::PopupFocusReason && QApplication::activePopupWidget() == FPopup)
        return;
    QLineEdit::focusOutEvent(AEvent);
}

void TStyledAutocompleteEdit::keyPressEvent(QKeyEvent* AEvent)
{
    const int key = AEvent->key();
    const bool open = FPopup->IsOpen();
    const int count = FListBox->count();
    const int row = FListBox->currentRow();

    // The list's own keys; they never reach the edit's handling, so that
    // Enter on an item is not also taken as the end of the edit.
    if (key == Qt::Key_Space && AEvent->modifiers().testFlag(Qt::ControlModifier)) {
        if (!open)
            TrackChange();
        AEvent->accept();
        return;
    }
    if (open && key == Qt::Key_Escape) {
        CloseList();
        AEvent->accept();
        return;
    }
    if (open && IsEnter(key) && row >= 0) {
        ChooseSelected();
        AEvent->accept();
        return;
    }
    if (open && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (count > 0) {
            if (key == Qt::Key_Up)
                SelectRow(row >= 0 ? qMax(row - 1, 0) : count - 1);
            else
                SelectRow(row >= 0 ? qMin(row + 1, count - 1) : 0);
        }
        AEvent->accept();
        return;
    }

    QLineEdit::keyPressEvent(AEvent);
    // Erasing the last character closes the list that emptying the text
    // opened with every candidate.
    if (key == Qt::Key_Backspace && text().isEmpty())
        CloseList();
}

void TStyledAutocompleteEdit::resizeEvent(QResizeEvent* AEvent)
{
    QLineEdit::resizeEvent(AEvent);
    FPopup->resize(width(), FPopup->height());
}

void TStyledAutocompleteEdit::TrackChange()
{
    const QLocale locale;
    const QString typed = locale.toLower(text());
    QStringList matches;
    for (const QString& value : std::as_const(FLookupValues)) {
        if (locale.toLower(value).startsWith(typed))
            matches.append(value);
    }
    if (matches.isEmpty()) {
        FPopup->ClosePopup();
        return;
    }

    FListBox->setUpdatesEnabled(false);
    FListBox->clear();
    for (const QString& value : std::as_const(matches)) {
        auto* item = new QListWidgetItem(value, FListBox);
        item->setSizeHint(QSize(0, CItemHeight));
    }
    FListBox->setUpdatesEnabled(true);

    FPopup->resize(width(), PopupHeight());
    SelectRow(typed.isEmpty() ? -1 : 0);
    FPopup->Popup();
}

void TStyledAutocompleteEdit::ChooseSelected()
{
    const QListWidgetItem* item = FListBox->currentItem();
    if (!item)
        return;
    setText(item->text());
    setCursorPosition(int(text().size()));
    if (FOnSelectItem)
        FOnSelectItem(this);
    FPopup->ClosePopup();
}

void TStyledAutocompleteEdit::CloseList()
{
    SelectRow(-1);
    FPopup->ClosePopup();
}

void TStyledAutocompleteEdit::SelectRow(int ARow)
{
    if (ARow < 0) {
        FListBox->setCurrentRow(-1);
        FListBox->clearSelection();
        return;
    }
    FListBox->setCurrentRow(ARow);
}

int TStyledAutocompleteEdit::PopupHeight() const
{
    FListBox->ensurePolished();
    // The list's frame (border and padding) makes its contents margins; the
    // margins of its content are the viewport's.
    const QMargins outside = FListBox->contentsMargins();
    const QMargins content = FListBox->viewport()->contentsMargins();
    const int rows = qMin(FDropDownCount, FListBox->count());
    return rows * CItemHeight + outside.top() + outside.bottom() + content.top() + content.bottom()
        + CPopupPadding;
}
