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

namespace {

// One axis of a popup's placement: a span of the window and one of the
// screen's available area, both as [Start, End).
struct TPopupAxis
{
    int WindowStart;
    int WindowEnd;
    int ScreenStart;
    int ScreenEnd;
    int Length;

    bool FitsWindow(int AStart) const
    {
        return AStart >= WindowStart && AStart + Length <= WindowEnd;
    }
    bool FitsScreen(int AStart) const
    {
        return AStart >= ScreenStart && AStart + Length <= ScreenEnd;
    }
    // Beside the target: AFirst, else the other side AOther; inside the
    // window where one of them fits there, else on the screen.
    int Beside(int AFirst, int AOther) const
    {
        for (const int start : {AFirst, AOther})
            if (FitsWindow(start))
                return start;
        for (const int start : {AFirst, AOther})
            if (FitsScreen(start))
                return start;
        return qMax(ScreenStart, qMin(AOther, ScreenEnd - Length));
    }
    // Along the target from AStart, moved back until it fits the window,
    // else the screen.
    int Along(int AStart) const
    {
        if (FitsWindow(AStart))
            return AStart;
        if (Length <= WindowEnd - WindowStart && AStart >= WindowStart)
            return WindowEnd - Length;
        if (FitsScreen(AStart))
            return AStart;
        return qMax(ScreenStart, qMin(AStart, ScreenEnd - Length));
    }
};

} // namespace

QPoint TQzPopup::PlacedPosition() const
{
    const QWidget* target = PlacementTarget();
    if (!target)
        return pos();
    const QRect area(target->mapToGlobal(QPoint(0, 0)), target->size());
    const QScreen* screen = target->screen();
    if (!screen)
        return pos();
    const QRect available = screen->availableGeometry();
    const QRect window = target->window()->geometry().intersected(available);
    const TPopupAxis x {window.left(), window.right() + 1, available.left(), available.right() + 1,
                        width()};
    const TPopupAxis y {window.top(), window.bottom() + 1, available.top(), available.bottom() + 1,
                        height()};
    const int below = area.bottom() + 1;
    const int above = area.top() - height();
    const int toRight = area.right() + 1;
    const int toLeft = area.left() - width();
    switch (FPlacement) {
    case TPlacement::Bottom:
        return {x.Along(area.left()), y.Beside(below, above)};
    case TPlacement::Top:
        return {x.Along(area.left()), y.Beside(above, below)};
    case TPlacement::Left:
        return {x.Beside(toLeft, toRight), y.Along(area.top())};
    case TPlacement::Right:
        return {x.Beside(toRight, toLeft), y.Along(area.top())};
    }
    return pos();
}

void TQzPopup::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    emit closed();
}
