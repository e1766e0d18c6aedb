#include "Qz.FMX.Popup.h"

#include "Qz.Classes.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

TQzPopup::TQzPopup(QWidget* AParent)
    : QWidget(AParent, Qt::Popup | Qt::FramelessWindowHint)
    , TStyledControl(static_cast<QWidget&>(*this))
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

bool TQzPopup::event(QEvent* AEvent)
{
    PreStyleEvent(AEvent);
    const bool result = QWidget::event(AEvent);
    PostStyleEvent(AEvent);
    return result;
}

void TQzPopup::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    PaintStyleShapes(painter);
}

void TQzPopup::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    emit closed();
}
