#pragma once

// The base of every data model of the store (cache tables, mutations, lookups)
// and the factory that keeps one instance of each shared model class.

#include "Qz.Model.h"
#include "Shopify.API.Connection.h"
#include "Shopify.Data.Connection.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>
#include <map>
#include <memory>

// Where a model's data stands: not loaded (or to be loaded again), being
// loaded in the background, loaded.
enum class TModelState
{
    Empty,
    Working,
    Done,
};

class TModelStateHelper
{
public:
    TModelStateHelper() = delete;

    static void SetNeedRefresh(TModelState& AState) { AState = TModelState::Empty; }
    static void SetIsWorking(TModelState& AState) { AState = TModelState::Working; }
    static void SetRefreshed(TModelState& AState) { AState = TModelState::Done; }

    static bool IsEmpty(TModelState AState) { return AState == TModelState::Empty; }
    static bool IsWorking(TModelState AState) { return AState == TModelState::Working; }
    static bool IsRefreshed(TModelState AState) { return AState == TModelState::Done; }
};

class TModelBase : public TModelAbstract
{
public:
    // Empties the model's data.
    void Clear();
    // Forgets all the model holds of the store: a load in flight is dropped
    // (its answer is never applied), the data emptied, the state Empty. A
    // store switch does this before the models load from the new store.
    void Reset();

    // Where the model's data stands: views that fill controls from a shared
    // model wait for Done.
    TModelState GetState() const { return FState; }

    // The store's API connection registered as a platform service; nullptr,
    // with a warning in the log, when none is registered.
    std::shared_ptr<IShopifyConnection> GetApiConnection() const;
    // The cache database registered as a platform service; nullptr, with a
    // warning in the log, when none is registered.
    std::shared_ptr<IDataConnection> GetDataConnection() const;

protected:
    virtual void DoClear() { }
    // Drops the loads in flight, so that their answers are not applied;
    // nothing here.
    virtual void DoCancelLoads() { }

    // A background load sets Working when it starts, Done once its result has
    // been applied on the main thread, and Empty when the request failed.
    TModelState FState = TModelState::Empty;
};

// Keeps one model per class name and owns them. Used from the main thread.
class TModelFactory
{
public:
    TModelFactory() = default;
    ~TModelFactory() = default;
    TModelFactory(const TModelFactory&) = delete;
    TModelFactory& operator=(const TModelFactory&) = delete;

    // Takes AModel under its class name and returns nothing. When that name is
    // taken already, nothing changes and AModel comes back to the caller.
    [[nodiscard]] std::unique_ptr<TModelAbstract> Add(std::unique_ptr<TModelAbstract> AModel);

    // Frees the model registered under AModel's class name, which need not be
    // AModel itself. Do not use AModel afterwards when it was the one registered.
    void Remove(const TModelAbstract* AModel);

    // Frees every model.
    void Clear();

    bool Contains(const QString& AClassName) const;
    template <std::derived_from<TModelAbstract> T> bool Contains() const
    {
        return Contains(TModelAbstract::ClassNameOf<T>());
    }

    // Refresh() on every model, in no particular order.
    void RefreshAll();
    // Reset() on every model that is a TModelBase, in no particular order.
    void ResetAll();

    // The model registered under T's class name, or nullptr when the model
    // registered there is of another class that happens to have that name.
    // When none is registered: nullptr, or with ACreate a new T that is
    // registered and returned; a class built in two steps (one with an
    // AfterConstruction, such as a view model) is completed first.
    template <std::derived_from<TModelAbstract> T>
    requires std::default_initializable<T> T* GetModel(bool ACreate)
    {
        const QString className = TModelAbstract::ClassNameOf<T>();
        if (TModelAbstract* model = Find(className))
            return dynamic_cast<T*>(model);
        if (!ACreate)
            return nullptr;
        auto created = std::make_unique<T>();
        if constexpr (requires(T & AModel) { AModel.AfterConstruction(); })
            created->AfterConstruction();
        T* result = created.get();
        FItems.emplace(className, std::move(created));
        return result;
    }

private:
    TModelAbstract* Find(const QString& AClassName) const;

    std::map<QString, std::unique_ptr<TModelAbstract>> FItems;
};

// The process-wide factory, created on the first call. Main thread only.
TModelFactory& ModelFactory();

// Frees the process-wide factory with every model it holds; the next
// ModelFactory() call creates a new one. The composition root calls it at
// shutdown, while the services the models use are still registered; it runs
// again at process exit for whatever is left then.
void FreeModelFactory();
