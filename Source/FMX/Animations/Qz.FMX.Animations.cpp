/*
 * Drives a property of a Qt object over time with QVariantAnimation: each animation writes to a
 * property of its parent, found by name, and can be started by hover, press and focus events on
 * the nearest widget above that parent. Start resolves the property and the start and stop values,
 * then either runs or, with zero duration, writes the final value at once. updateCurrentValue
 * writes each step, and DoFinish emits Finish and may delete the animation. TAnimator and the
 * helpers create animations as children of their target, stop those already running on the same
 * property first, and can tie an animation's lifetime to an owner.
 */
#include "Qz.FMX.Animations.h"

#include "Qz.FMX.Style.Shapes.h"
#include "Qz.SysUtils.h"
#include "Qz.Threading.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <exception>

namespace {

// Picks a Qt curve by indexing the table with the enum's integer value, so that value must lie
// within the table's eleven rows, in the table's order; for example, row 1 with
// TAnimationType::Out gives OutQuad.
QEasingCurve::Type EasingOf(TInterpolationType AInterpolation, TAnimationType AType)
{
    struct TCurves
    {
        QEasingCurve::Type In, Out, InOut;
    };
    static constexpr TCurves curves[] = {
        {QEasingCurve::Linear, QEasingCurve::Linear, QEasingCurve::Linear},
        {QEasingCurve::InQuad, QEasingCurve::OutQuad, QEasingCurve::InOutQuad},
        {QEasingCurve::InCubic, QEasingCurve::OutCubic, QEasingCurve::InOutCubic},
        {QEasingCurve::InQuart, QEasingCurve::OutQuart, QEasingCurve::InOutQuart},
        {QEasingCurve::InQuint, QEasingCurve::OutQuint, QEasingCurve::InOutQuint},
        {QEasingCurve::InSine, QEasingCurve::OutSine, QEasingCurve::InOutSine},
        {QEasingCurve::InExpo, QEasingCurve::OutExpo, QEasingCurve::InOutExpo},
        {QEasingCurve::InCirc, QEasingCurve::OutCirc, QEasingCurve::InOutCirc},
        {QEasingCurve::InElastic, QEasingCurve::OutElastic, QEasingCurve::InOutElastic},
        {QEasingCurve::InBack, QEasingCurve::OutBack, QEasingCurve::InOutBack},
        {QEasingCurve::InBounce, QEasingCurve::OutBounce, QEasingCurve::InOutBounce},
    };
    const TCurves& c = curves[int(AInterpolation)];
    switch (AType) {
    case TAnimationType::In:
        return c.In;
    case TAnimationType::Out:
        return c.Out;
    case TAnimationType::InOut:
        return c.InOut;
    }
    // A type outside the three cases falls back to the In curve.
    return c.In;
}

// The control whose state fires an animation's triggers: the nearest widget
// up from its parent that is no style shape.
QWidget* TriggerSourceOf(QObject* AParent)
{
    QObject* object = AParent;
    // Climbs past non-widgets and style shapes; the result is null when the chain ends without a
    // match, since qobject_cast of null is null.
    while (object && (!object->isWidgetType() || qobject_cast<TStyleShape*>(object)))
        object = object->parent();
    return qobject_cast<QWidget*>(object);
}

// Only an owner other than the parent needs this link, because the parent already frees its
// children; a null owner ties nothing, and the deletion is deferred through deleteLater.
void DeleteWithOwner(QObject* AAnimation, QObject* AOwner, QObject* AParent)
{
    if (AOwner && AOwner != AParent)
        QObject::connect(AOwner, &QObject::destroyed, AAnimation, &QObject::deleteLater);
}

bool IsAnimationOf(QObject* AChild, const QString& APropertyName)
{
    // Matches the name through TQzStringHelper::CompareText, and only for objects that are
    // property animations.
    const auto* animation = qobject_cast<TCustomPropertyAnimation*>(AChild);
    return animation && TQzStringHelper::CompareText(animation->PropertyName(), APropertyName) == 0;
}

} // namespace

// --- TCustomPropertyAnimation --------------------------------------------------

TCustomPropertyAnimation::TCustomPropertyAnimation(QObject* AOwner)
    : QVariantAnimation(AOwner)
{
    // Default run length in milliseconds until SetDuration changes it.
    setDuration(200);
    // Each finished run reaches DoFinish, the same step that a zero-duration Start calls directly.
    connect(this, &QAbstractAnimation::finished, this, &TCustomPropertyAnimation::DoFinish);
    // The owner is already the parent here, so the trigger source is resolved now; with both
    // trigger strings empty it resolves to none.
    WatchTriggers();
}

void TCustomPropertyAnimation::SetParent(QObject* AParent)
{
    // Reparenting can change the trigger source, so the event filter moves to the widget above the
    // new parent.
    setParent(AParent);
    WatchTriggers();
}

void TCustomPropertyAnimation::SetDuration(float AValue)
{
    // Converts seconds to whole milliseconds, clamped at zero: 0.25 gives 250, and -1 gives 0.
    setDuration(qMax(0, qRound(AValue * 1000)));
}

void TCustomPropertyAnimation::SetAnimationType(TAnimationType AValue)
{
    FAnimationType = AValue;
    UpdateEasing();
}

void TCustomPropertyAnimation::SetInterpolation(TInterpolationType AValue)
{
    FInterpolation = AValue;
    UpdateEasing();
}

void TCustomPropertyAnimation::UpdateEasing()
{
    // Both setters call this, so the curve always follows the current pair of type and
    // interpolation.
    setEasingCurve(EasingOf(FInterpolation, FAnimationType));
}

void TCustomPropertyAnimation::SetTrigger(const QString& AValue)
{
    FTrigger = AValue;
    // Both strings empty means no trigger source, so clearing the last trigger removes the filter.
    WatchTriggers();
}

void TCustomPropertyAnimation::SetTriggerInverse(const QString& AValue)
{
    FTriggerInverse = AValue;
    WatchTriggers();
}

QMetaProperty TCustomPropertyAnimation::FindProperty(const QObject& AObject, const QString& AName)
{
    const QMetaObject* meta = AObject.metaObject();
    // An exact lookup comes first; the scan below then accepts any case, for example "opacity"
    // finds a writable "Opacity". Only writable properties count, and an invalid QMetaProperty is
    // returned when none matches.
    const int exact = meta->indexOfProperty(AName.toLatin1().constData());
    if (exact >= 0 && meta->property(exact).isWritable())
        return meta->property(exact);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isWritable()
            && AName.compare(QLatin1StringView(property.name()), Qt::CaseInsensitive) == 0)
            return property;
    }
    return {};
}

void TCustomPropertyAnimation::Start()
{
    QObject* target = parent();
    if (!target)
        return;
    // Without such a property the run writes nothing but still ends and
    // finishes, so that callers waiting for the finish step are called.
    FProperty = FindProperty(*target, FPropertyName);
    if (state() != QAbstractAnimation::Stopped)
        QVariantAnimation::stop(); // starts over, without a finish step
    // With StartFromCurrent and a valid property, the target's current value, converted by
    // ToAnimated, becomes the start; otherwise StartVariant is used.
    setStartValue(FStartFromCurrent && FProperty.isValid() ? ToAnimated(FProperty.read(target))
                                                           : StartVariant());
    setEndValue(StopVariant());
    if (duration() == 0) {
        // No run at all: the value it would end at, then the finish step.
        if (FProperty.isValid())
            FProperty.write(
                target, FromAnimated(FInverse ? startValue() : endValue(), FProperty.metaType()));
        DoFinish();
        return;
    }
    // An inverse run plays backward from the stop value to the start value, so one pair of values
    // serves both triggers.
    setDirection(FInverse ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    start();
}

void TCustomPropertyAnimation::Stop()
{
    // On a stopped animation nothing happens, so no second finish step is raised.
    if (state() == QAbstractAnimation::Stopped)
        return;
    // Reaching the end writes the last value and ends the run as finished.
    setCurrentTime(direction() == QAbstractAnimation::Forward ? duration() : 0);
}

void TCustomPropertyAnimation::DoFinish()
{
    // Finish is emitted before deletion is queued, so handlers still see a live object.
    emit Finish();
    if (FDeleteWhenFinished)
        deleteLater();
}

void TCustomPropertyAnimation::updateCurrentValue(const QVariant& AValue)
{
    // Setting the start and stop values of a stopped animation writes nothing.
    if (state() == QAbstractAnimation::Stopped || !FProperty.isValid())
        return;
    // Each step is converted by FromAnimated to the property's own type; without a parent nothing
    // is written.
    if (QObject* target = parent())
        FProperty.write(target, FromAnimated(AValue, FProperty.metaType()));
}

void TCustomPropertyAnimation::WatchTriggers()
{
    QWidget* source
        = FTrigger.isEmpty() && FTriggerInverse.isEmpty() ? nullptr : TriggerSourceOf(parent());
    // The filter is moved only when the source actually changes.
    if (source == FTriggerSource)
        return;
    if (FTriggerSource)
        FTriggerSource->removeEventFilter(this);
    FTriggerSource = source;
    if (!source)
        return;
    source->installEventFilter(this);
    // A new source seeds the flags from its current hover and focus state; the pressed flag starts
    // false.
    FIsMouseOver = source->underMouse();
    FIsPressed = false;
    FIsFocused = source->hasFocus();
}

bool TCustomPropertyAnimation::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Only the source's enter, leave, press, release and focus events update the flags and try the
    // triggers. The result is always false, so the widget still receives every event.
    if (AWatched != FTriggerSource)
        return false;
    switch (AEvent->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        FIsMouseOver = AEvent->type() == QEvent::Enter;
        StartTrigger(QStringLiteral("IsMouseOver"));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        FIsPressed = AEvent->type() == QEvent::MouseButtonPress;
        StartTrigger(QStringLiteral("IsPressed"));
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        FIsFocused = AEvent->type() == QEvent::FocusIn;
        StartTrigger(QStringLiteral("IsFocused"));
        break;
    default:
        break;
    }
    return false;
}

bool TCustomPropertyAnimation::TriggerHolds(const QString& ATrigger,
                                            const QString& ATriggerName) const
{
    // A trigger is considered only when its text names the state that just changed. An empty
    // trigger therefore never holds.
    if (!ATrigger.contains(ATriggerName, Qt::CaseInsensitive))
        return false;
    // "IsMouseOver=true;IsPressed=false": every condition holds.
    for (const QString& condition : ATrigger.split(u';', Qt::SkipEmptyParts)) {
        // A condition without "=" or with an unknown name fails the whole trigger; any value other
        // than "true" means false. After Enter, "IsMouseOver=true;IsFocused=false" holds only
        // while the widget lacks focus.
        const qsizetype equals = condition.indexOf(u'=');
        if (equals < 0)
            return false;
        const QString name = condition.first(equals).trimmed();
        const bool wanted
            = condition.sliced(equals + 1).trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
        bool state = false;
        if (name.compare(u"IsMouseOver", Qt::CaseInsensitive) == 0)
            state = FIsMouseOver;
        else if (name.compare(u"IsPressed", Qt::CaseInsensitive) == 0)
            state = FIsPressed;
        else if (name.compare(u"IsFocused", Qt::CaseInsensitive) == 0)
            state = FIsFocused;
        else
            return false;
        if (state != wanted)
            return false;
    }
    return true;
}

void TCustomPropertyAnimation::StartTrigger(const QString& ATriggerName)
{
    // The inverse trigger is checked first, so it wins when both hold; the direction flag is set
    // before Start reads it.
    if (TriggerHolds(FTriggerInverse, ATriggerName)) {
        FInverse = true;
        Start();
    } else if (TriggerHolds(FTrigger, ATriggerName)) {
        FInverse = false;
        Start();
    }
}

// --- TFloatAnimation, TColorAnimation ------------------------------------------

TFloatAnimation::TFloatAnimation(QObject* AOwner)
    : TCustomPropertyAnimation(AOwner)
{
}

TColorAnimation::TColorAnimation(QObject* AOwner)
    : TCustomPropertyAnimation(AOwner)
{
}

QVariant TColorAnimation::ToAnimated(const QVariant& AValue) const
{
    // Colors pass through unchanged, and any other value is read as a 32-bit ARGB number, so color
    // and integer properties both animate as QColor.
    if (AValue.metaType() == QMetaType::fromType<QColor>())
        return AValue;
    return QColor::fromRgba(AValue.toUInt());
}

QVariant TColorAnimation::FromAnimated(const QVariant& AValue, QMetaType APropertyType) const
{
    // The reverse of ToAnimated: integer properties get the color's ARGB value back.
    if (APropertyType == QMetaType::fromType<QColor>())
        return AValue;
    return AValue.value<QColor>().rgba();
}

// --- TMMFloatAnimation ---------------------------------------------------------

TMMFloatAnimation::TMMFloatAnimation(QObject* AOwner)
    : TFloatAnimation(AOwner)
{
}

TMMFloatAnimation::~TMMFloatAnimation()
{
    FFreeOnFinished = false;
}

void TMMFloatAnimation::DoFinish()
{
    // The base finish step (the Finish signal and optional deletion) runs first, then the
    // procedure.
    TFloatAnimation::DoFinish();
    if (FOnFinishProc) {
        try {
            FOnFinishProc(this);
        } catch (...) {
            // An exception from the procedure goes to the exception hook instead of escaping
            // through the Qt signal.
            TMainThread::ReportException(std::current_exception(),
                                         QStringLiteral("TMMFloatAnimation.DoFinish"));
        }
    }
    if (FFreeOnFinished)
        deleteLater();
}

TFloatAnimation* TMMFloatAnimation::HAddAnimation(QObject* AOwner, QObject* AParent, float AStart,
                                                  float AStop, const QString& APropertyName,
                                                  const QString& ATrigger,
                                                  const QString& ATriggerInverse)
{
    return TFloatAnimationHelper::HAddAnimation(AOwner, AParent, AStart, AStop, APropertyName,
                                                ATrigger, ATriggerInverse);
}

// --- TAnimator -----------------------------------------------------------------

void TAnimator::AnimateFloat(QObject* ATarget, const QString& APropertyName, float ANewValue,
                             float ADuration, TAnimationType AType,
                             TInterpolationType AInterpolation)
{
    if (!ATarget)
        return;
    // Stopping first lets earlier runs end at their final values before the new run starts from
    // the current value.
    StopPropertyAnimation(ATarget, APropertyName);
    auto* animation = new TFloatAnimation();
    animation->SetParent(ATarget);
    animation->SetAnimationType(AType);
    animation->SetInterpolation(AInterpolation);
    // The animation is a child of the target and frees itself after finishing; with zero duration
    // Start writes the value and finishes within this call.
    animation->SetDeleteWhenFinished(true);
    animation->SetDuration(ADuration);
    animation->SetPropertyName(APropertyName);
    animation->SetStartFromCurrent(true);
    animation->SetStopValue(ANewValue);
    animation->Start();
}

void TAnimator::StopPropertyAnimation(QObject* ATarget, const QString& APropertyName)
{
    if (!ATarget)
        return;
    // Walks the children from last to first. A finish step can remove children, so each round
    // clamps the index to the current count: with five children, if two vanish while i is 3, i
    // becomes min(3, 3) - 1 = 2.
    qsizetype i = ATarget->children().size() - 1;
    while (i >= 0) {
        if (IsAnimationOf(ATarget->children().at(i), APropertyName))
            static_cast<TCustomPropertyAnimation*>(ATarget->children().at(i))->Stop();
        // A finish step may have taken children away.
        i = qMin(i, ATarget->children().size()) - 1;
    }
}

// --- Helpers -------------------------------------------------------------------

void TAnimatorHelper::HAnimateFloatWithProc(
    QObject* ATarget, const QString& APropertyName, float ANewValue,
    const std::function<void(QObject* ATarget)>& AProcOnFinish, float ADuration,
    TAnimationType AType, TInterpolationType AInterpolation)
{
    if (!ATarget)
        return;
    // Without a procedure this is plain AnimateFloat.
    if (!AProcOnFinish) {
        TAnimator::AnimateFloat(ATarget, APropertyName, ANewValue, ADuration, AType,
                                AInterpolation);
        return;
    }
    TAnimator::StopPropertyAnimation(ATarget, APropertyName);
    auto* animation = new TMMFloatAnimation();
    animation->SetParent(ATarget);
    animation->SetAnimationType(AType);
    animation->SetInterpolation(AInterpolation);
    // The procedure receives the animation's parent as it is at finish time, and is skipped if
    // there is no parent by then.
    animation->SetOnFinishProc([AProcOnFinish](QObject* ASender) {
        if (QObject* target = ASender->parent())
            AProcOnFinish(target);
    });
    animation->SetFreeOnFinished(true);
    animation->SetDuration(ADuration);
    animation->SetPropertyName(APropertyName);
    animation->SetStartFromCurrent(true);
    animation->SetStopValue(ANewValue);
    animation->Start();
}

void TAnimatorHelper::HStopPropertyAnimation(QObject* ATarget, const QString& APropertyName)
{
    if (!ATarget)
        return;
    // Guarded pointers turn null for stopped animations that have since been destroyed; one that a
    // finish step moved to another parent is left alone.
    QList<QPointer<TCustomPropertyAnimation>> stopped;
    qsizetype i = ATarget->children().size() - 1;
    while (i >= 0) {
        QObject* child = ATarget->children().at(i);
        if (IsAnimationOf(child, APropertyName)) {
            auto* animation = static_cast<TCustomPropertyAnimation*>(child);
            stopped.append(animation);
            animation->Stop();
        }
        // A finish step may have taken children away.
        i = qMin(i, ATarget->children().size()) - 1;
    }
    for (const QPointer<TCustomPropertyAnimation>& animation : std::as_const(stopped)) {
        if (!animation || animation->parent() != ATarget)
            continue;
        animation->SetParent(nullptr);
        // Qt parents own their children: once detached nobody would free it.
        // An animation that frees itself has queued its deletion already;
        // queuing it again is harmless.
        animation->deleteLater();
    }
}

TColorAnimation* TColorAnimationHelper::HAddAnimation(QObject* AParent,
                                                      const QString& APropertyName,
                                                      const QString& ATrigger,
                                                      const QString& ATriggerInverse)
{
    // Owner and parent are the same here, so only parent ownership frees the animation.
    return HAddAnimation(AParent, AParent, APropertyName, ATrigger, ATriggerInverse);
}

TColorAnimation* TColorAnimationHelper::HAddAnimation(QObject* AOwner, QObject* AParent,
                                                      const QString& APropertyName,
                                                      const QString& ATrigger,
                                                      const QString& ATriggerInverse)
{
    // A missing parent or an empty property name creates nothing and returns null.
    if (!AParent || APropertyName.isEmpty())
        return nullptr;
    auto* animation = new TColorAnimation();
    animation->SetParent(AParent);
    DeleteWithOwner(animation, AOwner, AParent);
    animation->SetPropertyName(APropertyName);
    animation->SetTrigger(ATrigger);
    animation->SetTriggerInverse(ATriggerInverse);
    return animation;
}

TFloatAnimation* TFloatAnimationHelper::HAddAnimation(QObject* AOwner, QObject* AParent,
                                                      float AStart, float AStop,
                                                      const QString& APropertyName,
                                                      const QString& ATrigger,
                                                      const QString& ATriggerInverse)
{
    // No null checks are made here. The parent is set last, after the values and triggers, so the
    // trigger source is resolved with both trigger strings in place. A null parent leaves an
    // unparented animation that Start does not run.
    auto* animation = new TFloatAnimation();
    DeleteWithOwner(animation, AOwner, AParent);
    animation->SetPropertyName(APropertyName);
    animation->SetStartValue(AStart);
    animation->SetStopValue(AStop);
    animation->SetTrigger(ATrigger);
    animation->SetTriggerInverse(ATriggerInverse);
    animation->SetParent(AParent);
    return animation;
}
