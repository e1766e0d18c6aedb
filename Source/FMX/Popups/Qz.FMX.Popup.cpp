#include "Qz.FMX.Popup.h"

#include "Qz.Classes.h"

#include <QtGui/QScreen>

TQzPopup::TQzPopup(QWidget* AParent)
    : TStyledWidget(AParent, Qt::Popup | Qt::FramelessWindowHint)
{
}

TQzPopup::~TQzPopup()
{
    TComponentHelper::HDestroying(this);
}

QWidget* TQzPopup::PlacementTarget() const
{
    return FPlacementTarget ? FPlacementTarget.data() : parentWidget();
}

void TQzPopup::Popup()
{
    ensurePolished();
    move(PlacedPosition());
    if (!isVisible())
        show();
}

void TQzPopup::ClosePopup()
{
    if (isVisible())
        hide();
}

QPoint TQzPopup::PlacedPosition() const
{
    const QWidget* target = PlacementTarget();
    if (!target)
        return pos();
    const QRect area(target->mapToGlobal(QPoint(0, 0)), target->size());
    QPoint position;
    switch (FPlacement) {
    case TPlacement::Bottom:
        position = area.bottomLeft() + QPoint(0, 1);
        break;
    case TPlacement::Top:
        position = QPoint(area.left(), area.top() - height());
        break;
    case TPlacement::Left:
        position = QPoint(area.left() - width(), area.top());
        break;
    case TPlacement::Right:
        position = area.topRight() + QPoint(1, 0);
        break;
    }

    const QScreen* screen = target->screen();
    if (!screen)
        return position;
    const QRect available = screen->availableGeometry();
    if (position.y() + height() > available.bottom() + 1)
        position.setY(area.top() - height());
    if (position.x() + width() > available.right() + 1)
        position.setX(available.right() + 1 - width());
    position.setX(qMax(position.x(), available.left()));
    position.setY(qMax(position.y(), available.top()));
    return position;
}

void TQzPopup::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    emit closed();
}
