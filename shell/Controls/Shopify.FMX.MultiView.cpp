/*
 * Implements a sliding drawer whose place follows one animated value, ShowProgress, from 0 (out)
 * to 1 (in). ShowMaster and HideMaster set FShowed and call SlideTo, which animates that property.
 * Each step passes through SetShowProgress to the presentation's Realign, which places the drawer
 * and its shadow; SlideFinished then emits shown, or hides the drawer, calls Closed and emits
 * hidden. SetMode and every parent change build a new presentation; the pushing kind also moves
 * TargetControl sideways and watches it for layout moves. A filter on the parent runs Realign
 * again when the parent is resized.
 */
#include "Shopify.FMX.MultiView.h"

#include "Qz.Classes.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The shadow over the parent's content: the drawer's shadow colour, as
// opaque as the drawer is in; presses go to the presentation.
class TMultiViewShadow : public QWidget
{
public:
    TMultiViewShadow(TMultiViewDrawerPresentation& APresentation, QWidget* AParent)
        : QWidget(AParent)
        , FPresentation(APresentation)
    {
        setObjectName(u"shadow"_s);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TQzMultiView& view = FPresentation.MultiView();
        QColor color = view.ShadowColor();
        // Black at full alpha, opacity 0.3 and progress 0.5 give an alpha of 0.15, so the shadow
        // fades in with the slide.
        color.setAlphaF(float(color.alphaF() * view.ShadowOpacity() * view.ShowProgress()));
        QPainter(this).fillRect(rect(), color);
    }

    // The presentation decides what a press does; HideMaster has already made the shadow
    // transparent to the mouse while it slides out.
    void mousePressEvent(QMouseEvent* AEvent) override { FPresentation.MouseDown(*AEvent); }

private:
    TMultiViewDrawerPresentation& FPresentation;
};

} // namespace

// ---------------------------------------------------------------------------
// TMultiViewDrawerPresentation

TMultiViewDrawerPresentation::TMultiViewDrawerPresentation(TQzMultiView& AMultiView)
    : QObject(&AMultiView)
    , FMultiView(AMultiView)
{
    // Without a parent there is no shadow, and every use of FShadow checks for that.
    if (QWidget* parent = AMultiView.parentWidget())
        FShadow = new TMultiViewShadow(*this, parent);
}

TMultiViewDrawerPresentation::~TMultiViewDrawerPresentation()
{
    // The shadow is a child of the parent widget, not of the presentation, so it is deleted here;
    // the QPointer is null if the parent already deleted it.
    delete FShadow.data();
}

int TMultiViewDrawerPresentation::VisibleWidth() const
{
    // Progress 0.5 with a width of 250 gives 125 px.
    return int(std::lround(FMultiView.ShowProgress() * FMultiView.DrawerWidth()));
}

void TMultiViewDrawerPresentation::Realign()
{
    const QWidget* parent = FMultiView.parentWidget();
    if (!parent)
        return;
    const int width = FMultiView.DrawerWidth();
    // Right placement in an 800 px parent with 125 px showing gives x = 675; left placement gives
    // 125 - 250 = -125, so only the right 125 px are inside the parent.
    const int x = FMultiView.Placement() == TPanelPlacement::Right
        ? parent->width() - VisibleWidth()
        : VisibleWidth() - width;
    FMultiView.setGeometry(x, 0, width, parent->height());
    if (FShadow) {
        // The shadow covers the whole parent, and update repaints it with the alpha of the new
        // progress.
        FShadow->setGeometry(parent->rect());
        FShadow->update();
    }
}

void TMultiViewDrawerPresentation::Opening()
{
    if (!FShadow)
        return;
    // Presses are enabled again after HideMaster disabled them, and stackUnder keeps the shadow
    // directly below the drawer.
    FShadow->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    FShadow->show();
    FShadow->stackUnder(&FMultiView);
}

void TMultiViewDrawerPresentation::Closed()
{
    if (FShadow)
        FShadow->hide();
}

void TMultiViewDrawerPresentation::MouseDown(QMouseEvent& AEvent)
{
    // The press is accepted so it does not travel on to the parent.
    AEvent.accept();
    FMultiView.HideMaster();
}

// ---------------------------------------------------------------------------
// TMultiViewDrawerPushingPresentation

TMultiViewDrawerPushingPresentation::~TMultiViewDrawerPushingPresentation()
{
    // The detail view goes back to its rest place when the presentation goes.
    ShiftTarget(0);
}

void TMultiViewDrawerPushingPresentation::Realign()
{
    TMultiViewDrawerPresentation::Realign();
    const int shown = VisibleWidth();
    // A right drawer pushes the detail view left by the width it shows, a left drawer pushes it
    // right.
    ShiftTarget(MultiView().Placement() == TPanelPlacement::Right ? -shown : shown);
}

void TMultiViewDrawerPushingPresentation::Closed()
{
    TMultiViewDrawerPresentation::Closed();
    ShiftTarget(0);
}

void TMultiViewDrawerPushingPresentation::ShiftTarget(int AShift)
{
    QWidget* target = MultiView().TargetControl();
    // On a new target the old one is moved back if it was shifted and loses the filter; the new
    // one starts unshifted.
    if (FTarget != target) {
        if (FTarget) {
            FTarget->removeEventFilter(this);
            if (FShift != 0) {
                const QScopedValueRollback moving(FMoving, true);
                FTarget->move(FRestPos);
            }
        }
        FTarget = target;
        FShift = 0;
        if (FTarget)
            FTarget->installEventFilter(this);
    }
    if (!FTarget || AShift == FShift)
        return;
    // The rest place is taken only while unshifted, so repeated shifts do not add up.
    if (FShift == 0)
        FRestPos = FTarget->pos();
    FShift = AShift;
    // FMoving marks this move as the presentation's own, so eventFilter does not take it for a
    // layout move.
    const QScopedValueRollback moving(FMoving, true);
    FTarget->move(FRestPos + QPoint(FShift, 0));
}

bool TMultiViewDrawerPushingPresentation::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The parent's layout put the detail view back in its place: that is
    // its new place, and it is pushed aside from there.
    if (AWatched == FTarget && AEvent->type() == QEvent::Move && !FMoving && FShift != 0) {
        FRestPos = FTarget->pos();
        const QScopedValueRollback moving(FMoving, true);
        FTarget->move(FRestPos + QPoint(FShift, 0));
    }
    return TMultiViewDrawerPresentation::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------
// TQzMultiViewDrawerOverlapPresentation

void TQzMultiViewDrawerOverlapPresentation::MouseDown(QMouseEvent& AEvent)
{
    // IsShowed is false while sliding out, so presses then are ignored.
    if (MultiView().IsShowed())
        TMultiViewDrawerPresentation::MouseDown(AEvent);
}

// ---------------------------------------------------------------------------
// TQzMultiView

TQzMultiView::TQzMultiView(QWidget* AParent)
    : TStyledWidget(AParent)
    , FSlide(new QPropertyAnimation(this, "ShowProgress", this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // With FPresentation still null, SetMode always builds the presentation here.
    connect(FSlide, &QAbstractAnimation::finished, this, &TQzMultiView::SlideFinished);
    hide();
    WatchParent();
    SetMode(FMode);
    FPresentation->Realign();
}

TQzMultiView::~TQzMultiView()
{
    TComponentHelper::HDestroying(this);
    // Stopping the animation prevents further SetShowProgress calls during destruction.
    FSlide->stop();
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    // Puts the detail view back and takes the shadow away while the
    // parent is still whole.
    delete FPresentation;
}

void TQzMultiView::SetMode(TSlidingMode AValue)
{
    // A null presentation forces a rebuild even for the same mode; event relies on this.
    if (FPresentation && FMode == AValue)
        return;
    FMode = AValue;
    delete FPresentation;
    if (FMode == TSlidingMode::PushingDetailView)
        FPresentation = new TMultiViewDrawerPushingPresentation(*this);
    else
        FPresentation = new TQzMultiViewDrawerOverlapPresentation(*this);
    // A drawer that is already visible shows the shadow of its new presentation at once.
    if (!isHidden())
        FPresentation->Opening();
    FPresentation->Realign();
}

void TQzMultiView::SetPlacement(TPanelPlacement AValue)
{
    FPlacement = AValue;
    FPresentation->Realign();
}

void TQzMultiView::SetDrawerWidth(int AValue)
{
    FDrawerWidth = qMax(0, AValue);
    FPresentation->Realign();
}

void TQzMultiView::SetShadowColor(const QColor& AValue)
{
    FShadowColor = AValue;
    FPresentation->Realign();
}

void TQzMultiView::SetShadowOpacity(qreal AValue)
{
    FShadowOpacity = qBound(0.0, AValue, 1.0);
    FPresentation->Realign();
}

void TQzMultiView::SetMasterButton(QAbstractButton* AValue)
{
    if (FMasterButton == AValue)
        return;
    // The previous button's connection is dropped first, so only one button toggles the drawer.
    disconnect(FMasterClicked);
    FMasterButton = AValue;
    if (FMasterButton)
        FMasterClicked = connect(FMasterButton, &QAbstractButton::clicked, this, [this] {
            // The toggle follows IsShowed, so a click while the drawer slides in closes it.
            if (IsShowed())
                HideMaster();
            else
                ShowMaster();
        });
}

void TQzMultiView::SetTargetControl(QWidget* AValue)
{
    FTargetControl = AValue;
    FPresentation->Realign();
}

void TQzMultiView::ShowMaster()
{
    if (FShowed)
        return;
    // FShowed is set before the slide starts, so a press during the slide-in already closes the
    // drawer.
    FShowed = true;
    show();
    raise();
    FPresentation->Opening();
    SlideTo(1);
}

void TQzMultiView::HideMaster()
{
    if (!FShowed)
        return;
    FShowed = false;
    // The shadow lets clicks through as soon as the slide-out starts.
    if (QWidget* shadow = FPresentation->Shadow())
        shadow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    SlideTo(0);
}

void TQzMultiView::SetShowProgress(qreal AValue)
{
    FShowProgress = qBound(0.0, AValue, 1.0);
    FPresentation->Realign();
}

void TQzMultiView::SlideTo(qreal ATarget)
{
    FSlide->stop();
    // Going from 0.4 to 1 gives 0.6 × 0.2 × 1000 = 120 ms.
    const qreal distance = std::abs(ATarget - FShowProgress);
    FSlide->setStartValue(FShowProgress);
    FSlide->setEndValue(ATarget);
    FSlide->setDuration(int(std::lround(distance * CDuration * 1000)));
    // With no distance to cover, for example HideMaster before the first step of a slide-in,
    // SlideFinished runs at once and emits without animating.
    if (distance == 0) {
        SlideFinished();
        return;
    }
    FSlide->start();
}

void TQzMultiView::SlideFinished()
{
    // FShowed at the end of the slide decides which signal is emitted.
    if (FShowed) {
        emit shown();
        return;
    }
    hide();
    FPresentation->Closed();
    emit hidden();
}

bool TQzMultiView::event(QEvent* AEvent)
{
    const bool result = TStyledWidget::event(AEvent);
    // During destruction this is skipped. The old presentation is deleted before SetMode, so a
    // pushing one puts its detail view back before the new shadow is made under the new parent.
    if (AEvent->type() == QEvent::ParentChange && !TComponentHelper::HIsDestroyingState(this)) {
        WatchParent();
        // The shadow belongs beside the drawer.
        const TSlidingMode mode = FMode;
        delete std::exchange(FPresentation, nullptr);
        SetMode(mode);
    }
    return result;
}

bool TQzMultiView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A new parent size changes the drawer's height and, for a right drawer, its x.
    if (AWatched == FWatchedParent && AEvent->type() == QEvent::Resize)
        FPresentation->Realign();
    return TStyledWidget::eventFilter(AWatched, AEvent);
}

void TQzMultiView::WatchParent()
{
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent)
        FWatchedParent->installEventFilter(this);
}
