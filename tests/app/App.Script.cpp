#include "App.Script.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <gtest/gtest.h>

namespace {

// Often enough for a prompt script, seldom enough to leave the application
// its time.
constexpr int CAppScriptTickMs = 25;

} // namespace

TAppScript::~TAppScript()
{
    delete FTimer.data();
}

TAppScript& TAppScript::Do(const QString& AWhat, std::function<void()> AAction)
{
    FSteps.push_back({AWhat, std::move(AAction), {}, {}});
    return *this;
}

TAppScript& TAppScript::WaitFor(const QString& AWhat, std::function<bool()> ACondition,
                                std::chrono::milliseconds ABound)
{
    FSteps.push_back({AWhat, {}, std::move(ACondition), ABound});
    return *this;
}

void TAppScript::Start()
{
    FStepClock.start();
    // The application owns the timer, which goes with it.
    FTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Tick(); });
    FTimer->start(CAppScriptTickMs);
}

void TAppScript::Tick()
{
    if (FActionQueued)
        return;
    while (FFailure.isEmpty() && FNext < FSteps.size()) {
        const TStep& step = FSteps[FNext];
        if (step.Action) {
            // The step counts as taken before it runs, and it runs from a
            // call of its own: an action that opens a modal dialog returns
            // only when the dialog closes, and a timer never fires again
            // while its own handler runs, so the dialog's loop ticks this
            // timer on with the steps after it only once this handler has
            // returned.
            ++FNext;
            FActionQueued = true;
            QMetaObject::invokeMethod(
                FTimer,
                [this, action = step.Action, what = step.What] {
                    FActionQueued = false;
                    FStepClock.start();
                    action();
                    if (::testing::Test::HasFatalFailure())
                        Fail(QStringLiteral("failed: ") + what);
                },
                Qt::QueuedConnection);
            return;
        }
        if (!step.Condition()) {
            if (FStepClock.elapsed() > step.Bound.count())
                Fail(QStringLiteral("did not see within %1 ms: %2")
                         .arg(step.Bound.count())
                         .arg(step.What));
            return;
        }
        ++FNext;
        FStepClock.start();
    }
    if (FTimer && (Finished() || !FFailure.isEmpty()))
        FTimer->stop();
}

void TAppScript::Fail(const QString& AWhy)
{
    if (!FFailure.isEmpty())
        return;
    FFailure = AWhy;
    if (FTimer)
        FTimer->stop();
    ADD_FAILURE() << "The script " << AWhy.toStdString();
    // Every event loop ends, the modal ones too; the application shuts down.
    QCoreApplication::exit(CScriptFailedExit);
}
