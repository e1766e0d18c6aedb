/*
 * Gives the row widgets of registered QListWidgets a hover style lookup while the pointer is over
 * their row, and a normal style otherwise. ApplyHotTrack keeps one THotTrackEvents record per
 * list, connects the list's selection signal and installs the service as event filter on the
 * viewport and on each of its direct children. eventFilter finds the record with ItemOf and turns
 * moves, enters and leaves into MouseMoved and MouseLeft. LiveListBox guards every step against a
 * list that is being destroyed, and Release removes the filters and connection and restores the
 * tracking.
 */
#include "Shopify.FMX.ListBoxHotTrack.h"

#include "Qz.FMX.Controls.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QListWidget>

namespace {

// The item's lookup is other than its default.
bool HasOwnStyle(const QWidget& AItem)
{
    // Styled controls answer through their helper; a plain widget counts as having its own style
    // as soon as its lookup is not empty.
    if (const TStyledControl* styled = TStyledControl::Of(&AItem))
        return TStyledControlHelper::HIsCustomStyleLookup(styled);
    return !TControlHelper::HGetStyleLookup(&AItem).isEmpty();
}

// Only a plain widget whose lookup already equals AStyle is skipped; a styled control gets the
// call every time.
void SetStyle(QWidget& AItem, const QString& AStyle)
{
    // A plain widget is polished again on every assignment.
    if (!TStyledControl::Of(&AItem) && TControlHelper::HGetStyleLookup(&AItem) == AStyle)
        return;
    TControlHelper::HSetStyleLookup(&AItem, AStyle);
}

// The widgets of the rows that are not selected and have a style of their
// own, except AExcept, get ANormalStyle.
void ResetOthers(const QListWidget& AListBox, const QListWidgetItem* AExcept,
                 const QString& ANormalStyle)
{
    // With rows 0 to 3, hot row 2 and row 1 selected, only rows 0 and 3 are reset, and only if
    // they have left their default lookup.
    for (int row = 0; row < AListBox.count(); ++row) {
        QListWidgetItem* item = AListBox.item(row);
        QWidget* widget = AListBox.itemWidget(item);
        if (item != AExcept && widget && !item->isSelected() && HasOwnStyle(*widget))
            SetStyle(*widget, ANormalStyle);
    }
}

} // namespace

TListBoxHotTrack::TListBoxHotTrack(QObject* AOwner)
    : QObject(AOwner)
{
}

TListBoxHotTrack::~TListBoxHotTrack() = default;

TListBoxHotTrack& TListBoxHotTrack::Instance()
{
    return TServiceInstance<TListBoxHotTrack>();
}

void TListBoxHotTrack::ApplyHotTrack(QListWidget* AListBox, const QString& AHotStyle,
                                     const QString& ANormalStyle)
{
    // A second registration is ignored, so the styles and saved tracking of the first stay in
    // force.
    if (!AListBox || FItems.Contains(AListBox))
        return;
    QWidget* viewport = AListBox->viewport();
    // The viewport's tracking is read before it is switched on below, so Release can restore it.
    auto item = std::make_unique<THotTrackEvents>(THotTrackEvents {
        *this, AListBox, viewport, AHotStyle, ANormalStyle, viewport->hasMouseTracking(), {}});
    item->SelectionChanged = connect(AListBox, &QListWidget::itemSelectionChanged, this,
                                     [events = item.get()] { SelectionChanged(*events); });

    // Moves over the gaps between the rows reach the viewport; a row's
    // widget tells when the pointer comes in.
    viewport->setMouseTracking(true);
    // The viewport's filter also sees ChildAdded, which puts filters on row widgets added later.
    viewport->installEventFilter(this);
    for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
    // The record is stored only after every hook is in place.
    FItems.Add(AListBox, std::move(item));
}

void TListBoxHotTrack::Remove(QListWidget* AListBox)
{
    FItems.Remove(AListBox);
}

void TListBoxHotTrack::Clear()
{
    FItems.Clear();
}

bool TListBoxHotTrack::IsRegistered(const QListWidget* AListBox) const
{
    return FItems.Contains(AListBox);
}

void TListBoxHotTrack::THotTrackEvents::Release(bool AListAlive)
{
    // The connection is always dropped; filters and tracking are only undone for a list that is
    // still alive and still has its viewport.
    QObject::disconnect(SelectionChanged);
    if (!AListAlive || !LiveListBox(*this) || !Viewport)
        return;
    Viewport->removeEventFilter(&Service);
    Viewport->setMouseTracking(ViewportTracking);
    // This also reaches children that got their filter through ChildAdded.
    for (QWidget* child : Viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->removeEventFilter(&Service);
}

TListBoxHotTrack::THotTrackEvents* TListBoxHotTrack::ItemOf(const QObject* AWatched) const
{
    // Matches the viewport or one of its direct children, the same objects that carry the filter.
    return FItems.Find([AWatched](const THotTrackEvents& AItem) {
        const QWidget* viewport = AItem.Viewport;
        return viewport && (AWatched == viewport || AWatched->parent() == viewport);
    });
}

bool TListBoxHotTrack::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    // Other events pass on at once, without the search through the records.
    if (type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::Leave
        && type != QEvent::ChildAdded)
        return QObject::eventFilter(AWatched, AEvent);
    const THotTrackEvents* item = ItemOf(AWatched);
    if (!item || !LiveListBox(*item))
        return QObject::eventFilter(AWatched, AEvent);

    QWidget* viewport = item->Viewport;
    const bool onViewport = AWatched == viewport;
    switch (type) {
    case QEvent::ChildAdded:
        // A row's new widget.
        if (onViewport) {
            // Only widget children get the filter; ChildAdded on a row widget is ignored.
            if (QObject* child = static_cast<QChildEvent*>(AEvent)->child(); child->isWidgetType())
                child->installEventFilter(this);
        }
        break;
    case QEvent::MouseMove: {
        const auto* move = static_cast<const QMouseEvent*>(AEvent);
        const QPoint pos = move->position().toPoint();
        // A row widget's parent is the viewport, so mapToParent gives viewport coordinates: a move
        // at (5, 3) in a widget placed at (0, 56) becomes (5, 59).
        MouseMoved(*item, onViewport ? pos : static_cast<QWidget*>(AWatched)->mapToParent(pos));
        break;
    }
    case QEvent::Enter:
        // Entering the viewport itself does nothing; with tracking on, its next MouseMove does the
        // work.
        if (!onViewport) {
            const auto* enter = static_cast<const QEnterEvent*>(AEvent);
            MouseMoved(*item,
                       static_cast<QWidget*>(AWatched)->mapToParent(enter->position().toPoint()));
        }
        break;
    case QEvent::Leave:
        // Leaving the viewport: out of the list, or onto its scroll bar.
        if (onViewport)
            MouseLeft(*item);
        break;
    default:
        break;
    }
    // Every event goes on to the base filter; none is swallowed.
    return QObject::eventFilter(AWatched, AEvent);
}

QListWidget* TListBoxHotTrack::LiveListBox(const THotTrackEvents& AItem)
{
    // qobject_cast asks the object's own class, which is a mere QWidget
    // once the list's destructor has run.
    return qobject_cast<QListWidget*>(AItem.ListBox.data());
}

void TListBoxHotTrack::SelectionChanged(const THotTrackEvents& AItem)
{
    const QListWidget* list = LiveListBox(AItem);
    if (!list)
        return;
    // Selecting a row that shows the hover look gives it the normal style.
    for (QListWidgetItem* selected : list->selectedItems()) {
        if (QWidget* widget = list->itemWidget(selected))
            SetStyle(*widget, AItem.NormalStyle);
    }
}

void TListBoxHotTrack::MouseMoved(const THotTrackEvents& AItem, QPoint AViewportPos)
{
    const QListWidget* list = LiveListBox(AItem);
    // Over a gap below the last row no row is found, so the last hot row keeps its hover look
    // until another row is reached or the list is left.
    QListWidgetItem* hot = list ? list->itemAt(AViewportPos) : nullptr;
    if (!hot)
        return;
    // The hot row is excluded from the reset, so it is not set to normal and then straight back to
    // hover.
    ResetOthers(*list, hot, AItem.NormalStyle);
    if (QWidget* widget = list->itemWidget(hot); widget && !hot->isSelected())
        SetStyle(*widget, AItem.HotStyle);
}

void TListBoxHotTrack::MouseLeft(const THotTrackEvents& AItem)
{
    if (const QListWidget* list = LiveListBox(AItem))
        ResetOthers(*list, nullptr, AItem.NormalStyle);
}
