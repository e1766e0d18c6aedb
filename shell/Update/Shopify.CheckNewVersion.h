#pragma once

// The update check: once per process, a few seconds after the navigation
// menu is first shown, a background task asks the update server whether a
// newer release exists and, when one does, broadcasts TMessageIsNewVersion
// on the main thread. The menu then shows its notice, and the release-notes
// view shows the notes of the answer.
//
// The request is one GET of the update server's "check_new_version" action
// (TUrlManager) with "&version=" and the running version; while no update
// server is configured there is none. Only a 200 answer is read, a JSON
// object {"version": "1.2.0.0", "notes": "<p>...</p>"}. Another status, a
// failed transfer or a body that is no such object end the check without a
// trace, and it is not tried again before the next start.
//
// Threads: Instance, Run and StopTask on the main thread; the result may be
// read from any thread (it is written by the task before the message). The
// task runs on the global TQzThreadPool. The process-wide check is stopped
// when the application leaves its event loop, and freed at exit.

#include "Qz.Classes.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Threading.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class TCheckNewVersion : public TQzObject
{
public:
    // Idle: nothing is asked before Run.
    TCheckNewVersion();
    // Stops the task first.
    ~TCheckNewVersion() override;
    TCheckNewVersion(const TCheckNewVersion&) = delete;
    TCheckNewVersion& operator=(const TCheckNewVersion&) = delete;

    // The process-wide check, created on first use.
    static TCheckNewVersion& Instance();
    // Stops and frees the process-wide check, if there is one; the next
    // Instance() is a new one.
    static void FinalizeInstance();

    // Starts the check task the first time; later calls do nothing.
    void Run();
    // Ends the check: a task still waiting ends at once without asking, one
    // whose request is under way abandons it. Returns once the task has
    // ended; pending main-thread calls run meanwhile.
    void StopTask();

    // The newest version the update server named; empty before its answer.
    TVersion NewVersion() const;
    // The newest version is newer than the running one.
    bool IsNewVersion() const;
    // The release notes of the newest version, an HTML fragment.
    QString ReleaseNotes() const;

private:
    // A manual-reset event: set by StopTask, waited on by the task.
    class TWaitEvent
    {
    public:
        void Set();
        void Reset();
        bool IsSet() const;
        // True as soon as the event is set; false after AMs without it.
        bool WaitFor(int AMs);

    private:
        mutable std::mutex FLock;
        std::condition_variable FSignal;
        bool FSet = false;
    };

    void Execute();
    // Waits 5, 6 or 7 seconds; false when the check was stopped meanwhile.
    bool WaitBeforeAsking();
    // Keeps the answer's version and notes; false for a body that is no answer.
    bool ReadAnswer(const QByteArray& ABody);

    std::shared_ptr<IQzTask> FTask;
    TWaitEvent FWaitEvent;

    // Guards the result, written by the task and read on the main thread.
    mutable std::mutex FLock;
    TVersion FNewVersion;
    bool FIsNewVersion = false;
    QString FReleaseNotes;
};
