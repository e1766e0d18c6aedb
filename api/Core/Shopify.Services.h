#pragma once

// The service interfaces that the store layers share. The composition root
// creates the services and registers them in the platform-services registry
// (TPlatformServicesHelper); everyone else looks them up there by interface.

#include "Qz.System.h"
#include "Shopify.Types.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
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
    // The first task of that name in the order they were added that has not
    // ended (completed or failed): an ended task only waits to be dropped.
    // Null when there is none.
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

// --- Grid thumbnails ---------------------------------------------------------

QT_FORWARD_DECLARE_CLASS(QImage)

// The thumbnails of one grid's records (TGridThumbsItem and its descendants),
// found by the grid's name. Called on the main thread.
class IGridThumbsItem : public virtual IInterface
{
    QZ_INTERFACE(IGridThumbsItem, "{F1AB9641-D5EF-4FE3-91A4-077132B39BFF}")

public:
    // Trimmed and lower-cased.
    virtual QString GetGridName() const = 0;
    // The picture to paint for the record: its thumbnail, the no-image
    // picture or the loading picture; null for an empty id. It belongs to the
    // provider and stays valid until the next Refresh or Clear.
    virtual const QImage* GetThumb(const TShopifyID& AID) = 0;
    // The records of the page on show; forgets the thumbnails made so far.
    virtual void Refresh(const QList<TShopifyID>& AIDs) = 0;
    virtual void Clear() = 0;
    // Called on the main thread when GetThumb may give another picture than
    // it gave (a thumbnail made, a download ended), so that a grid paints
    // again; nothing when empty.
    virtual void SetOnThumbsChanged(std::function<void()> AValue) = 0;
};

// The thumbnail providers of the grids (TGridThumbsManager). Holding a
// provider keeps it alive. Called on the main thread.
class IGridThumbsManager : public virtual IInterface
{
    QZ_INTERFACE(IGridThumbsManager, "{7F71EAAB-B08F-4BA3-8ABA-33FDE76E11E8}")

public:
    // Adds the provider unless it is held already; null is ignored.
    virtual void AddItem(std::shared_ptr<IGridThumbsItem> AItem) = 0;
    virtual void RemoveItem(const std::shared_ptr<IGridThumbsItem>& AItem) = 0;
    // The first provider whose name equals AGridName lower-cased (not
    // trimmed); null when there is none.
    virtual std::shared_ptr<IGridThumbsItem> FindItem(const QString& AGridName) const = 0;
};

// --- Mutation controller ----------------------------------------------------

class TMutationItem;
class TShopifyMutation;
template <typename TBase> class TClassOf;
using TMutationItemClass = TClassOf<TMutationItem>;

// The queue through which every change travels to the store
// (TMutationController, Shopify.MutationController.h). Called on the main
// thread, or any other.
class IMutationController : public virtual IInterface
{
    QZ_INTERFACE(IMutationController, "{7A2B16A0-02AC-4140-ACC3-AC8938C7E323}")

public:
    // A new item of AClass, made with its constructor (a TMutationItem when
    // AClass is empty); not queued, owned by the caller until it is added.
    virtual std::unique_ptr<TMutationItem>
    CreateMutation(const TMutationItemClass& AClass) const = 0;
    // A new TMutationItem.
    std::unique_ptr<TMutationItem> CreateMutation() const;
    // False for a null item, and for one that comes after the controller has
    // begun to shut down (it is logged by name and id and dropped). Otherwise
    // the item is queued, the caller waiting while 10 items are queued (on the
    // main thread, running pending main-thread calls meanwhile), and the
    // result is true; the controller then owns the item and frees it after it
    // has run.
    virtual bool AddMutation(std::unique_ptr<TShopifyMutation> AMutation) = 0;
};

// --- Core -------------------------------------------------------------------

// Services of the layers above this one; ICore hands them out without this
// layer knowing more of them than their names.
class IShopifyConnection;
class IDataConnection;
class IQzNotificationCenter;
class IDataStyles;

// The composition root as the rest of the program reaches it (TCore). It
// holds no state of its own: each operation reads a service of the core or
// looks one up, and returns null where that service does not exist (yet, or
// any more); it raises nothing. Callable from any thread.
class ICore : public virtual IInterface
{
    QZ_INTERFACE(ICore, "{A5DFBE47-F4CF-4D16-BEAF-A06278E8E907}")

public:
    // The store connection; null before the run-time services are registered
    // and after they are removed at shutdown.
    virtual std::shared_ptr<IShopifyConnection> GetApiConnection() const = 0;
    // The cache database; same lifetime as the store connection.
    virtual std::shared_ptr<IDataConnection> GetDataConnection() const = 0;
    virtual std::shared_ptr<IQzNotificationCenter> GetNotificationCenter() const = 0;
    virtual std::shared_ptr<ITaskManager> GetTaskManager() const = 0;
    // Looked up in the platform-services registry on every call.
    virtual std::shared_ptr<IGridThumbsManager> GetGridThumbsManager() const = 0;
    // Looked up in the platform-services registry on every call.
    virtual std::shared_ptr<IDataStyles> GetDataStyles() const = 0;
    virtual std::shared_ptr<IMutationController> GetMutationController() const = 0;
    // Shows the text on the splash window while it is visible.
    virtual void UpdateSplashMessage(const QString& AMessage) = 0;
};

// The one core of the program. Set once on the main thread before any other
// thread starts, and read from any thread afterwards; cleared at process end.
// Tests set and clear it around a test, while no other thread runs.
extern std::shared_ptr<ICore> Core;
