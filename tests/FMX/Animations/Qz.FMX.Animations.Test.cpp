/*
 * Tests the animation helpers on a TQzStyledControl and its TStyleShape parts. It covers float
 * animations started through TAnimatorHelper with an optional finish procedure, stopping them by
 * property name, and colour and float animations that react to control-state triggers. Each test
 * starts an animation and then either waits on the event loop or sends events directly, and
 * afterwards checks both the animated value and whether the animation object still exists.
 * Animations are removed through deferred deletion, so the checks on QPointer values come after
 * RunDeferredDeletes or a wait.
 */
#include "Qz.FMX.Animations.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Shapes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Waits (without a limit that a loaded machine could overrun) until ADone.
template <class F> bool WaitUntil(F ADone)
{
    // qWaitFor keeps processing events and polling ADone, and returns false only if ADone is still
    // false after 60000 ms; the callers' ASSERT_TRUE then stops the test.
    return QTest::qWaitFor(ADone, 60000);
}

void RunDeferredDeletes()
{
    // Delivers only DeferredDelete events, for every receiver, so objects queued by deleteLater
    // are destroyed without running timers that could advance other animations.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(AnimatorHelperTest, FinishProcedureGetsTheTargetOnceAndTheAnimationFreesItself)
{
    TQzStyledControl control;
    QList<QObject*> calls;
    bool aliveInProc = false;
    QPointer<TMMFloatAnimation> animation;
    TAnimatorHelper::HAnimateFloatWithProc(
        &control, u"Opacity"_s, 0.25F,
        [&](QObject* ATarget) {
            calls.append(ATarget);
            // The QPointer is filled only after HAnimateFloatWithProc returns, so this records
            // whether the animation object still exists when the procedure runs.
            aliveInProc = !animation.isNull();
        },
        0.05F);
    // The started animation is a child of the control, which is how the test gets hold of it.
    animation = control.findChild<TMMFloatAnimation*>();
    ASSERT_FALSE(animation.isNull());
    EXPECT_TRUE(animation->Running());
    EXPECT_TRUE(animation->FreeOnFinished());

    ASSERT_TRUE(WaitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QList<QObject*>({&control}));
    EXPECT_TRUE(aliveInProc); // released after its finish step, never inside it
    EXPECT_DOUBLE_EQ(control.Opacity(), 0.25);
    // The animation is expected to be gone only once deferred deletes are delivered.
    RunDeferredDeletes();
    EXPECT_TRUE(animation.isNull());
    EXPECT_EQ(calls.size(), 1);
}

TEST(AnimatorHelperTest, StoppingAPropertyIgnoresTheCaseOfItsName)
{
    TQzStyledControl control;
    auto* arc = new TStyleShape(u"CountDown"_s, &control, TStyleShape::TShapeKind::Arc);
    int calls = 0;
    TAnimatorHelper::HAnimateFloatWithProc(
        &control, u"Opacity"_s, 0, [&](QObject*) { ++calls; }, 60);
    TAnimatorHelper::HAnimateFloatWithProc(
        arc, u"EndAngle"_s, 0, [&](QObject*) { ++calls; }, 60);
    // A triggered animation of the same property, which does not free itself.
    const QPointer<TFloatAnimation> triggered = TFloatAnimationHelper::HAddAnimation(
        nullptr, &control, 1, 0.5F, u"OPACITY"_s, u"IsMouseOver=true"_s, QString());
    const QPointer<TMMFloatAnimation> running = control.findChild<TMMFloatAnimation*>();
    ASSERT_FALSE(running.isNull());

    // The name is given in lower case while the animations were set up with "Opacity" and
    // "OPACITY"; both are removed from the control.
    TAnimatorHelper::HStopPropertyAnimation(&control, u"opacity"_s);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(control.Opacity(), 0); // stopping runs to the end
    EXPECT_EQ(control.findChildren<TCustomPropertyAnimation*>(Qt::FindDirectChildrenOnly).size(),
              0);
    EXPECT_TRUE(arc->findChild<TMMFloatAnimation*>()->Running()); // other properties run on
    RunDeferredDeletes();
    EXPECT_TRUE(running.isNull());
    EXPECT_TRUE(triggered.isNull()); // detached, so deleted

    TAnimatorHelper::HStopPropertyAnimation(arc, u"endangle"_s);
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(arc->EndAngle(), 0);
    // A null target is accepted and does nothing.
    TAnimatorHelper::HStopPropertyAnimation(nullptr, u"Opacity"_s);
}

TEST(AnimatorHelperTest, WithoutProcedureTheAnimatorsAnimationRunsAndFreesItself)
{
    // A null target with an empty procedure creates no animation.
    TAnimatorHelper::HAnimateFloatWithProc(nullptr, u"Opacity"_s, 0, {}); // nothing happens

    TQzStyledControl control;
    TAnimatorHelper::HAnimateFloatWithProc(&control, u"opacity"_s, 0.5F, {}, 0.05F);
    const QPointer<TFloatAnimation> animation = control.findChild<TFloatAnimation*>();
    ASSERT_FALSE(animation.isNull());
    // Without a procedure the helper uses a plain TFloatAnimation, not the TMMFloatAnimation
    // subclass.
    EXPECT_EQ(qobject_cast<TMMFloatAnimation*>(animation.data()), nullptr);
    EXPECT_TRUE(animation->IsSelfFreeing());
    // The animation frees itself after it finishes, so the QPointer turning null marks the end of
    // the run.
    ASSERT_TRUE(WaitUntil([&] { return animation.isNull(); }));
    EXPECT_DOUBLE_EQ(control.Opacity(), 0.5);
}

TEST(AnimationHelperTest, ColourAnimationsNeedAParentAndAPropertyName)
{
    TQzStyledControl control;
    // A null parent or an empty property name gives nullptr, and no child is added to the control.
    EXPECT_EQ(TColorAnimationHelper::HAddAnimation(nullptr, u"fill"_s, {}, {}), nullptr);
    EXPECT_EQ(TColorAnimationHelper::HAddAnimation(&control, QString(), {}, {}), nullptr);
    EXPECT_TRUE(control.children().isEmpty());

    auto* animation = TColorAnimationHelper::HAddAnimation(&control, u"fill"_s, {}, {});
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Parent(), &control);
    // These are the start and stop values when none are given.
    EXPECT_EQ(animation->StartValue(), 0xFFFFFFFFu);
    EXPECT_EQ(animation->StopValue(), 0xFF000000u);
}

TEST(AnimationHelperTest, TriggersOfAPartFollowItsControl)
{
    TQzStyledControl control;
    auto* background = new TStyleShape(u"background"_s, &control);
    TColorAnimation* hover = TColorAnimationHelper::HAddAnimation(
        &control, background, u"fill"_s, u"IsMouseOver=true"_s, u"IsMouseOver=false"_s);
    hover->SetStartValue(0xFF202020);
    hover->SetStopValue(0xFFF0F0F0);
    // With zero duration, each trigger applies its value inside sendEvent, so the checks need no
    // waiting.
    hover->SetDuration(0); // each run ends at once
    TFloatAnimation* press = TFloatAnimationHelper::HAddAnimation(
        nullptr, background, 0, 4, u"strokeThickness"_s, u"IsMouseOver=true;IsPressed=true"_s, {});
    press->SetDuration(0);

    const struct
    {
        QEvent::Type event;
        TAlphaColor fill;
        qreal thickness;
    } steps[] = {
        {QEvent::Enter, 0xFFF0F0F0, 1},
        {QEvent::MouseButtonPress, 0xFFF0F0F0, 4},
        {QEvent::Leave, 0xFF202020, 4},
    };
    // Enter runs hover to its stop value; the press then sets the thickness to 4; Leave runs hover
    // back to its start value, and the thickness stays at 4 because press has no inverse trigger.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event);
        if (step.event == QEvent::Enter) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(&control, &enter);
        } else if (step.event == QEvent::MouseButtonPress) {
            QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(1, 1));
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&control, &leave);
        }
        EXPECT_EQ(background->Fill().rgba(), step.fill);
        EXPECT_DOUBLE_EQ(background->StrokeThickness(), step.thickness);
    }

    // A different owner takes the animation with it.
    const QPointer<TColorAnimation> kept = hover;
    {
        // The animation belongs to this plain owner rather than to the control, so it is deleted
        // with the owner at the end of the scope, and background keeps only hover.
        QObject owner;
        TColorAnimationHelper::HAddAnimation(&owner, background, u"stroke"_s, {}, {});
    }
    RunDeferredDeletes();
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(background->findChildren<TColorAnimation*>().size(), 1);
}
