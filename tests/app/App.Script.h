#pragma once

// The timer script that drives the running application in the end-to-end
// tests: a list of steps, each an action or a wait for a condition with a
// bound. A timer on the main thread works through the steps, also while a
// modal dialog or popup that an action opened runs its own event loop. A wait that passes its bound
// and an action that records a fatal failure are test failures: the script
// stops and ends the application with CScriptFailedExit, so that a fault
// fails its test rather than hanging the run.
//
// Main thread only; the script needs the application object, so it is
// started from inside the running application (see AppTest::RunApplication).

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TAppScript
{
public:
    // The exit code of a run whose script failed.
    static constexpr int CScriptFailedExit = 97;
    // How long a wait may take unless its step says otherwise: generous, as
    // the machine may be busy.
    static constexpr std::chrono::milliseconds CDefaultBound {60000};

    TAppScript() = default;
    ~TAppScript();
    TAppScript(const TAppScript&) = delete;
    TAppScript& operator=(const TAppScript&) = delete;

    // Runs AAction; a fatal failure it records stops the script.
    TAppScript& Do(const QString& AWhat, std::function<void()> AAction);
    // Waits until ACondition holds, at most ABound.
    TAppScript& WaitFor(const QString& AWhat, std::function<bool()> ACondition,
                        std::chrono::milliseconds ABound = CDefaultBound);

    // Starts working through the steps from the event loop.
    void Start();
    // Whether every step has run.
    bool Finished() const { return FNext == FSteps.size(); }
    // What the script waited for or did when it failed; empty while it has not.
    const QString& Failure() const { return FFailure; }

private:
    struct TStep
    {
        QString What;
        std::function<void()> Action; // empty for a wait
        std::function<bool()> Condition; // empty for an action
        std::chrono::milliseconds Bound {0};
    };

    void Tick();
    void Fail(const QString& AWhy);

    std::vector<TStep> FSteps;
    std::size_t FNext = 0;
    QElapsedTimer FStepClock;
    QString FFailure;
    // An action is queued and has not started yet.
    bool FActionQueued = false;
    // Owned by the application object; deleted here when the script goes first.
    QPointer<QTimer> FTimer;
};
