/*
 * Implements the busy veil and its spinner. TAniIndicator draws a faint full circle and a
 * 270-degree arc over it. A looping QVariantAnimation turns the arc by setting FAngle and
 * repainting. Show, Hide and EnabledChange events start or stop the animation, so it runs only
 * while the widget is visible and enabled. TFrameProgress centres a 64 x 64 indicator in lClient
 * and sizes itself to its owner's rect. It keeps that rect by filtering the owner's resize events,
 * and Start and Stop only show and hide the frame.
 */
#include "Frame.Progress.h"

#include "Qz.FMX.Controls.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace {

// One turn a second; the arc covers a quarter of the circle's rest.
constexpr int CTurnMs = 1000;
// The span is drawn as -270 * 16 = -4320 sixteenths of a degree; the negative sign makes Qt draw
// it clockwise from FAngle.
constexpr int CArcSpan = 270;
constexpr qreal CArcWidth = 5;

} // namespace

// --- TAniIndicator --------------------------------------------------------------

TAniIndicator::TAniIndicator(QWidget* AParent)
    : TStyledWidget(AParent)
    , FSpin(new QVariantAnimation(this))
{
    FSpin->setStartValue(0);
    FSpin->setEndValue(360);
    FSpin->setDuration(CTurnMs);
    // A loop count of -1 repeats the 0 to 360 run until FollowState stops it.
    FSpin->setLoopCount(-1);
    connect(FSpin, &QVariantAnimation::valueChanged, this, [this](const QVariant& AValue) {
        // Qt angles grow counter-clockwise, so subtracting turns the arc clockwise: value 0 puts
        // its start at 90 (twelve o'clock), value 90 puts it at 0 (three o'clock).
        FAngle = 90 - AValue.toInt();
        update();
    });
}

TAniIndicator::~TAniIndicator()
{
    TComponentHelper::HDestroying(this);
}

bool TAniIndicator::event(QEvent* AEvent)
{
    // The base handler runs first; by the time these events arrive, isVisible and isEnabled
    // already report the new state, which FollowState reads.
    const bool result = TStyledWidget::event(AEvent);
    switch (AEvent->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        FollowState();
        break;
    default:
        break;
    }
    return result;
}

void TAniIndicator::FollowState()
{
    if (isVisible() && isEnabled())
        FSpin->start();
    else
        FSpin->stop();
}

void TAniIndicator::paintEvent(QPaintEvent* /*AEvent*/)
{
    QPainter painter(this);
    PaintStyleBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen width plus one pixel keeps the stroke inside the widget: a 64 px side gives a
    // circle 64 - 2 * 3.5 = 57 px across.
    const qreal inset = CArcWidth / 2 + 1;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor track = palette().color(QPalette::WindowText);
    // The track is the text colour at 15% opacity, under the full-colour arc.
    track.setAlphaF(0.15F);
    painter.setPen(QPen(track, CArcWidth));
    painter.drawEllipse(circle);
    painter.setPen(
        QPen(palette().color(QPalette::WindowText), CArcWidth, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(circle, FAngle * 16, -CArcSpan * 16);
}

// --- TFrameProgress -------------------------------------------------------------

TFrameProgress::TFrameProgress(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    setAttribute(Qt::WA_StyledBackground);
    // The indicator lives in lClient, whose layout holds it centred at a fixed 64 x 64.
    AniIndicator = new TAniIndicator(lClient);
    AniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    AniIndicator->setFixedSize(CIndicatorSize, CIndicatorSize);
    lClient->layout()->addWidget(AniIndicator);
    lClient->layout()->setAlignment(AniIndicator, Qt::AlignCenter);
    if (AOwner) {
        // rect() starts at 0,0 in the owner's own coordinates, so the frame lies exactly over it.
        setGeometry(AOwner->rect());
        AOwner->installEventFilter(this);
    }
}

void TFrameProgress::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(AniIndicator, QStringLiteral("ani.indicator.logo"));
}

void TFrameProgress::Start(int /*AMin*/, int /*AMax*/)
{
    Show();
}

void TFrameProgress::Stop()
{
    Hide();
}

bool TFrameProgress::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Only the parent's resizes reset the geometry; every event still goes on to the base filter.
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return TFrameBase::eventFilter(AWatched, AEvent);
}
