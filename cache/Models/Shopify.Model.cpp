/*
 * Implements the model base and the factory that owns the shared models. Reset drops loads in
 * flight, empties the data and marks the state Empty. Each connection getter looks up its platform
 * service on every call. The factory keeps models in a map by class name and moves each one out of
 * the map before freeing it. The process-wide factory is created on first use and freed by
 * FreeModelFactory, which a static finalizer calls again at exit.
 */
#include "Shopify.Model.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"

#include <utility>

void TModelBase::Clear()
{
    DoClear();
}

void TModelBase::Reset()
{
    // Loads are dropped first, so no answer to an older request is applied to the data emptied
    // next.
    DoCancelLoads();
    DoClear();
    TModelStateHelper::SetNeedRefresh(FState);
}

std::shared_ptr<IShopifyConnection> TModelBase::GetApiConnection() const
{
    std::shared_ptr<IShopifyConnection> connection;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection))
        Log::w(
            QStringLiteral("TModelBase.GetApiConnection: Service IShopifyConnection not found!!!"));
    return connection;
}

std::shared_ptr<IDataConnection> TModelBase::GetDataConnection() const
{
    std::shared_ptr<IDataConnection> connection;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), connection))
        Log::w(
            QStringLiteral("TModelBase.GetDataConnection: Service IDataConnection not found!!!"));
    return connection;
}

std::unique_ptr<TModelAbstract> TModelFactory::Add(std::unique_ptr<TModelAbstract> AModel)
{
    if (!AModel)
        return nullptr;
    const QString className = AModel->ClassName();
    // On a duplicate name the registered model stays, and AModel goes back to the caller, who
    // still owns it.
    if (FItems.contains(className))
        return AModel;
    FItems.emplace(className, std::move(AModel));
    return nullptr;
}

void TModelFactory::Remove(const TModelAbstract* AModel)
{
    if (!AModel)
        return;
    // Taken out of the dictionary before it is freed, so that a model whose
    // destructor reaches the factory finds it consistent.
    const auto it = FItems.find(AModel->ClassName());
    if (it == FItems.end())
        return;
    // The model is held by removed until the function returns, so its destructor runs after the
    // map entry is erased.
    const std::unique_ptr<TModelAbstract> removed = std::move(it->second);
    FItems.erase(it);
}

void TModelFactory::Clear()
{
    // The map is swapped for an empty one, and the models are freed when items goes out of scope,
    // with FItems already empty.
    const auto items = std::exchange(FItems, {});
}

bool TModelFactory::Contains(const QString& AClassName) const
{
    return FItems.contains(AClassName);
}

void TModelFactory::RefreshAll()
{
    // A refresh may register or remove shared models; go by the names
    // registered now and skip those removed meanwhile.
    QStringList classNames;
    for (const auto& item : FItems)
        classNames.append(item.first);
    for (const QString& className : std::as_const(classNames)) {
        if (TModelAbstract* model = Find(className))
            model->Refresh();
    }
}

void TModelFactory::ResetAll()
{
    for (const auto& item : FItems) {
        if (auto* model = dynamic_cast<TModelBase*>(item.second.get()))
            model->Reset();
    }
}

TModelAbstract* TModelFactory::Find(const QString& AClassName) const
{
    const auto it = FItems.find(AClassName);
    return it != FItems.end() ? it->second.get() : nullptr;
}

namespace {

TModelFactory* GModelFactory = nullptr;

struct TModelFactoryFinalizer
{
    // Runs at static destruction; after an earlier FreeModelFactory call the pointer is null and
    // the delete does nothing.
    ~TModelFactoryFinalizer() { FreeModelFactory(); }
} GFinalizer;

} // namespace

TModelFactory& ModelFactory()
{
    if (!GModelFactory)
        GModelFactory = new TModelFactory;
    return *GModelFactory;
}

void FreeModelFactory()
{
    delete std::exchange(GModelFactory, nullptr);
}
