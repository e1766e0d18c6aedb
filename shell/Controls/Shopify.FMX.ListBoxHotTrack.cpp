#include "Shopify.FMX.ListBoxHotTrack.h"

#include "Qz.FMX.Controls.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QListWidget>

namespace {

// The item's lookup is other than its default.
bool HasOwnStyle(const QWidget& AItem)
{
    if (const TStyledControl* styled = TStyledControl::Of(&AItem))
        return TStyledControlHelper::HIsCustomStyleLookup(styled);
    return !TControlHelper::HGetStyleLookup(&AItem).isEmpty();
}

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

TListBoxHotTrack::~TListBoxHotTrack()
{
    Clear();
}

TListBoxHotTrack& TListBoxHotTrack::Instance()
{
    static QPointer<TListBoxHotTrack> instance;
    if (!instance)
        instance = new TListBoxHotTrack(QCoreApplication::instance());
    return *instance;
}

void TListBoxHotTrack::ApplyHotTrack(QListWidget* AListBox, const QString& AHotStyle,
                                     const QString& ANormalStyle)
{
    if (!AListBox || FItems.contains(AListBox))
        return;
    auto item = std::make_unique<THotTrackEvents>();
    item->ListBox = AListBox;
    item->Viewport = AListBox->viewport();
    item->HotStyle = AHotStyle;
    item->NormalStyle = ANormalStyle;
    item->ViewportTracking = AListBox->viewport()->hasMouseTracking();
    const THotTrackEvents* events = item.get();
    item->SelectionChanged = connect(AListBox, &QListWidget::itemSelectionChanged, this,
                                     [events] { SelectionChanged(*events); });
    item->Destroyed = connect(AListBox, &QObject::destroyed, this, [this](QObject* AList) {
        const auto found = FItems.find(AList);
        if (found == FItems.end())
            return;
        Release(*found->second, false);
        FItems.erase(found);
    });

    // Moves over the gaps between the rows reach the viewport; a row's
    // widget tells when the pointer comes in.
    QWidget* viewport = AListBox->viewport();
    viewport->setMouseTracking(true);
    viewport->installEventFilter(this);
    for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
    FItems.emplace(AListBox, std::move(item));
}

void TListBoxHotTrack::Remove(QListWidget* AListBox)
{
    const auto found = FItems.find(AListBox);
    if (found == FItems.end())
        return;
    Release(*found->second, true);
    FItems.erase(found);
}

void TListBoxHotTrack::Clear()
{
    for (auto& [list, item] : FItems)
        Release(*item, true);
    FItems.clear();
}

bool TListBoxHotTrack::IsRegistered(const QListWidget* AListBox) const
{
    return FItems.contains(AListBox);
}

void TListBoxHotTrack::Release(THotTrackEvents& AItem, bool AListAlive)
{
    disconnect(AItem.SelectionChanged);
    disconnect(AItem.Destroyed);
    if (!AListAlive || !LiveListBox(AItem) || !AItem.Viewport)
        return;
    QWidget* viewport = AItem.Viewport;
    viewport->removeEventFilter(this);
    viewport->setMouseTracking(AItem.ViewportTracking);
    for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->removeEventFilter(this);
}

TListBoxHotTrack::THotTrackEvents* TListBoxHotTrack::ItemOf(const QObject* AWatched) const
{
    for (const auto& [list, item] : FItems) {
        const QWidget* viewport = item->Viewport;
        if (viewport && (AWatched == viewport || AWatched->parent() == viewport))
            return item.get();
    }
    return nullptr;
}

bool TListBoxHotTrack::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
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
            if (QObject* child = static_cast<QChildEvent*>(AEvent)->child(); child->isWidgetType())
                child->installEventFilter(this);
        }
        break;
    case QEvent::MouseMove: {
        const auto* move = static_cast<const QMouseEvent*>(AEvent);
        const QPoint pos = move->position().toPoint();
        MouseMoved(*item, onViewport ? pos : static_cast<QWidget*>(AWatched)->mapToParent(pos));
        break;
    }
    case QEvent::Enter:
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
    for (QListWidgetItem* selected : list->selectedItems()) {
        if (QWidget* widget = list->itemWidget(selected))
            SetStyle(*widget, AItem.NormalStyle);
    }
}

void TListBoxHotTrack::MouseMoved(const THotTrackEvents& AItem, QPoint AViewportPos)
{
    const QListWidget* list = LiveListBox(AItem);
    QListWidgetItem* hot = list ? list->itemAt(AViewportPos) : nullptr;
    if (!hot)
        return;
    ResetOthers(*list, hot, AItem.NormalStyle);
    if (QWidget* widget = list->itemWidget(hot); widget && !hot->isSelected())
        SetStyle(*widget, AItem.HotStyle);
}

void TListBoxHotTrack::MouseLeft(const THotTrackEvents& AItem)
{
    if (const QListWidget* list = LiveListBox(AItem))
        ResetOthers(*list, nullptr, AItem.NormalStyle);
}
