#pragma once

// The service interfaces that the store layers share. The composition root
// creates the services and registers them in the platform-services registry
// (TPlatformServicesHelper); everyone else looks them up there by interface.

#include "Qz.System.h"

#include <memory>

class TTaskBase;

// The application's view of the store's cost budget (TThrottleManager).
// Safe to call from any thread.
class IThrottleManager : public virtual IInterface
{
    QZ_INTERFACE(IThrottleManager, "{CE54867C-DBD9-4503-B996-AC3B7381E7ED}")

public:
    // The points currently available, 0 to 1000.
    virtual int GetAvailPoints() const = 0;
    // Enough points are left to start more background work (at least 250).
    virtual bool IsAvailable() const = 0;
};

class TCacheTask;

// Which screen a cache task works for; the task of the screen on show runs first.
using TCacheTaskGroup = int;

struct TCacheTaskGroups
{
    static constexpr TCacheTaskGroup None = 0;
    static constexpr TCacheTaskGroup Products = 1;
    static constexpr TCacheTaskGroup Collections = 2;
};

// The manager of the background tasks that fill the store's cache
// (TCacheManager). It runs one task at a time, preferring the active group.
// Called on the main thread only.
class ICacheManager : public virtual IInterface
{
    QZ_INTERFACE(ICacheManager, "{2DFA2466-5A35-4AE6-BF19-80E7A4F30935}")

public:
    // Takes effect when the next task is chosen.
    virtual void SetActiveGroup(TCacheTaskGroup AGroup) = 0;
    // The manager owns the task from now on; a null task is ignored. With
    // AStart, ActivateTask(its name).
    virtual void AddTask(std::unique_ptr<TCacheTask> ATask, bool AStart) = 0;
    // Stops the running task and starts the first task of that name, unless
    // the running task has that name already.
    virtual void ActivateTask(const QString& AName) = 0;
    // The first task of that name in the order they were added; null when
    // there is none.
    virtual TCacheTask* FindTask(const QString& AName) const = 0;
    // Stops and frees every task. When it returns no task runs, none will
    // start on its own and no task's handler runs any more.
    virtual void Clear() = 0;
};

// The background task scheduler (TTaskManager). A task handed over becomes
// the manager's, which frees it once its handlers have run; a null task is
// ignored. Called on the main thread.
class ITaskManager : public virtual IInterface
{
    QZ_INTERFACE(ITaskManager, "{2A9CD747-ED3C-42FA-8C7E-C82B1AA99D36}")

public:
    // Priority Normal.
    virtual void AddTask(std::unique_ptr<TTaskBase> ATask) = 0;
    virtual void AddTaskImmediate(std::unique_ptr<TTaskBase> ATask) = 0;
    virtual void AddTaskHigh(std::unique_ptr<TTaskBase> ATask) = 0;
    virtual void AddTaskLow(std::unique_ptr<TTaskBase> ATask) = 0;
    // Drops the waiting tasks, then stops and frees the running ones without
    // calling their handlers.
    virtual void Clear() = 0;
};
