#pragma once

// Property animations of the control kit and the helpers that start and stop
// them.
//
// An animation is a child of its target (its parent, set with SetParent) and
// drives one writable Q_PROPERTY of it, found by its exact name, else
// ignoring case. Start runs it from StartValue (or the property's current
// value with StartFromCurrent) to StopValue, backwards with Inverse. Stop
// jumps to the end and runs the finish step (the Finish signal) once; an
// animation that ends by itself runs it once too. Triggers start it when the
// state of the control it belongs to changes: "IsMouseOver=true" (enter,
// leave), "IsPressed=true" (mouse press, release), "IsFocused=true" (focus in,
// out), several joined with ";"; Trigger runs it forwards, TriggerInverse
// backwards. The control is the nearest widget up from the parent that is no
// style shape, so that an animation of a part follows its control.
//
// Self-freeing animations (those the animator starts, and TMMFloatAnimation
// with FreeOnFinished) delete themselves after their finish step, through
// deleteLater, never inside it.
//
// Main thread only.

#include "Qz.UITypes.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>

#include <functional>

class QWidget;

enum class TAnimationType
{
    In,
    Out,
    InOut
};

enum class TInterpolationType
{
    Linear,
    Quadratic,
    Cubic,
    Quartic,
    Quintic,
    Sinusoidal,
    Exponential,
    Circular,
    Elastic,
    Back,
    Bounce
};

class TCustomPropertyAnimation : public QVariantAnimation
{
    Q_OBJECT
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(float Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString TriggerInverse READ TriggerInverse WRITE SetTriggerInverse)

public:
    explicit TCustomPropertyAnimation(QObject* AOwner = nullptr);

    QObject* Parent() const { return parent(); }
    // Makes AParent the target (and owner) and follows its control's triggers.
    void SetParent(QObject* AParent);

    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString& AValue) { FPropertyName = AValue; }
    // Seconds.
    float Duration() const { return float(duration()) / 1000; }
    void SetDuration(float AValue);
    TAnimationType AnimationType() const { return FAnimationType; }
    void SetAnimationType(TAnimationType AValue);
    TInterpolationType Interpolation() const { return FInterpolation; }
    void SetInterpolation(TInterpolationType AValue);
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool AValue) { FStartFromCurrent = AValue; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool AValue) { FInverse = AValue; }
    QString Trigger() const { return FTrigger; }
    void SetTrigger(const QString& AValue);
    QString TriggerInverse() const { return FTriggerInverse; }
    void SetTriggerInverse(const QString& AValue);

    bool Running() const { return state() != QAbstractAnimation::Stopped; }
    // Starts over from the beginning (the end when Inverse); nothing happens
    // without a parent. Without the property the run writes nothing, but
    // ends and finishes all the same.
    void Start();
    // When running: the property takes the end value, the finish step runs.
    void Stop();

    // Whether the animation deletes itself once finished.
    virtual bool IsSelfFreeing() const { return FDeleteWhenFinished; }
    // The animator's own animations delete themselves once finished.
    void SetDeleteWhenFinished(bool AValue) { FDeleteWhenFinished = AValue; }

    // The property of AObject named AName exactly, else ignoring case, that
    // can be written; invalid when there is none.
    static QMetaProperty FindProperty(const QObject& AObject, const QString& AName);

signals:
    // The finish step (the animation ended or was stopped).
    void Finish();

protected:
    // The values the run goes from and to (the start is the property's
    // current value instead when StartFromCurrent).
    virtual QVariant StartVariant() const = 0;
    virtual QVariant StopVariant() const = 0;
    // A value read from the property as the run's type, and the run's value
    // as the property's type.
    virtual QVariant ToAnimated(const QVariant& AValue) const = 0;
    virtual QVariant FromAnimated(const QVariant& AValue, QMetaType APropertyType) const = 0;
    // Emits Finish, then deletes the animation later when it frees itself.
    virtual void DoFinish();

    void updateCurrentValue(const QVariant& AValue) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void UpdateEasing();
    void WatchTriggers();
    void StartTrigger(const QString& ATriggerName);
    bool TriggerHolds(const QString& ATrigger, const QString& ATriggerName) const;

    QString FPropertyName;
    TAnimationType FAnimationType = TAnimationType::In;
    TInterpolationType FInterpolation = TInterpolationType::Linear;
    bool FStartFromCurrent = false;
    bool FInverse = false;
    QString FTrigger;
    QString FTriggerInverse;
    bool FDeleteWhenFinished = false;
    QMetaProperty FProperty;

    QPointer<QWidget> FTriggerSource;
    bool FIsMouseOver = false;
    bool FIsPressed = false;
    bool FIsFocused = false;
};

class TFloatAnimation : public TCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(float StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(float StopValue READ StopValue WRITE SetStopValue)

public:
    explicit TFloatAnimation(QObject* AOwner = nullptr);

    float StartValue() const { return FStartValue; }
    void SetStartValue(float AValue) { FStartValue = AValue; }
    float StopValue() const { return FStopValue; }
    void SetStopValue(float AValue) { FStopValue = AValue; }

protected:
    QVariant StartVariant() const override { return double(FStartValue); }
    QVariant StopVariant() const override { return double(FStopValue); }
    QVariant ToAnimated(const QVariant& AValue) const override { return AValue.toDouble(); }
    QVariant FromAnimated(const QVariant& AValue, QMetaType) const override { return AValue; }

private:
    float FStartValue = 0;
    float FStopValue = 0;
};

class TColorAnimation : public TCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(TAlphaColor StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(TAlphaColor StopValue READ StopValue WRITE SetStopValue)

public:
    explicit TColorAnimation(QObject* AOwner = nullptr);

    // White to black until set.
    TAlphaColor StartValue() const { return FStartValue; }
    void SetStartValue(TAlphaColor AValue) { FStartValue = AValue; }
    TAlphaColor StopValue() const { return FStopValue; }
    void SetStopValue(TAlphaColor AValue) { FStopValue = AValue; }

protected:
    QVariant StartVariant() const override { return QColor::fromRgba(FStartValue); }
    QVariant StopVariant() const override { return QColor::fromRgba(FStopValue); }
    // The property holds a QColor or an ARGB number.
    QVariant ToAnimated(const QVariant& AValue) const override;
    QVariant FromAnimated(const QVariant& AValue, QMetaType APropertyType) const override;

private:
    TAlphaColor FStartValue = 0xFFFFFFFF;
    TAlphaColor FStopValue = 0xFF000000;
};

// A float animation that calls a procedure when it finishes and can free
// itself afterwards. A queued deletion is dropped with the animation when it
// has been deleted before.
class TMMFloatAnimation : public TFloatAnimation
{
    Q_OBJECT

public:
    using TFinishProc = std::function<void(QObject* ASender)>;

    explicit TMMFloatAnimation(QObject* AOwner = nullptr);
    ~TMMFloatAnimation() override;

    bool FreeOnFinished() const { return FFreeOnFinished; }
    void SetFreeOnFinished(bool AValue) { FFreeOnFinished = AValue; }
    // Called with the animation when it finishes; an exception it raises is
    // reported, and the animation still frees itself.
    void SetOnFinishProc(TFinishProc AProc) { FOnFinishProc = std::move(AProc); }

    bool IsSelfFreeing() const override
    {
        return FFreeOnFinished || TCustomPropertyAnimation::IsSelfFreeing();
    }

    // As TFloatAnimationHelper::HAddAnimation.
    static TFloatAnimation* HAddAnimation(QObject* AOwner, QObject* AParent, float AStart,
                                          float AStop, const QString& APropertyName,
                                          const QString& ATrigger, const QString& ATriggerInverse);

protected:
    void DoFinish() override;

private:
    bool FFreeOnFinished = false;
    TFinishProc FOnFinishProc;
};

// The animator: starts self-freeing animations and stops animations of a
// property.
class TAnimator
{
public:
    TAnimator() = delete;

    // Stops ATarget's animations of the property, then animates it from its
    // current value to ANewValue with a float animation that frees itself.
    static void AnimateFloat(QObject* ATarget, const QString& APropertyName, float ANewValue,
                             float ADuration = 0.2F, TAnimationType AType = TAnimationType::In,
                             TInterpolationType AInterpolation = TInterpolationType::Linear);
    // Stops (to their end) ATarget's animations of the property, named
    // ignoring ASCII case; they stay where they are.
    static void StopPropertyAnimation(QObject* ATarget, const QString& APropertyName);
};

struct TAnimatorHelper
{
    // Animates the float property of ATarget to ANewValue and calls
    // AProcOnFinish with ATarget at the end, once. Nothing happens without a
    // target; without a procedure this is TAnimator::AnimateFloat. Otherwise
    // the property's animations are stopped and a self-freeing
    // TMMFloatAnimation starts from the current value.
    static void
    HAnimateFloatWithProc(QObject* ATarget, const QString& APropertyName, float ANewValue,
                          const std::function<void(QObject* ATarget)>& AProcOnFinish,
                          float ADuration = 0.2F, TAnimationType AType = TAnimationType::In,
                          TInterpolationType AInterpolation = TInterpolationType::Linear);
    // Stops ATarget's animations of the property (named ignoring ASCII case),
    // the last child first, and detaches them from it. A detached animation
    // has no owner left: it is deleted later unless it frees itself.
    static void HStopPropertyAnimation(QObject* ATarget, const QString& APropertyName);
};

struct TColorAnimationHelper
{
    // A colour animation of AParent's property with the given triggers,
    // white to black until the caller sets its colours; null without a
    // parent or a property name. AParent owns it; a different AOwner deletes
    // it too when destroyed.
    static TColorAnimation* HAddAnimation(QObject* AParent, const QString& APropertyName,
                                          const QString& ATrigger, const QString& ATriggerInverse);
    static TColorAnimation* HAddAnimation(QObject* AOwner, QObject* AParent,
                                          const QString& APropertyName, const QString& ATrigger,
                                          const QString& ATriggerInverse);
};

struct TFloatAnimationHelper
{
    // A float animation of AParent's property from AStart to AStop with the
    // given triggers, AParent set last. AParent owns it; a different AOwner
    // deletes it too when destroyed; with neither, the caller owns it.
    static TFloatAnimation* HAddAnimation(QObject* AOwner, QObject* AParent, float AStart,
                                          float AStop, const QString& APropertyName,
                                          const QString& ATrigger, const QString& ATriggerInverse);
};
