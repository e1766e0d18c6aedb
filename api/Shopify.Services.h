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
