#pragma once

// The base of every view model, and the two tables the program's models and
// view models share: the names of the refresh arguments and the numbers of
// the listener messages.
//
// A view model stands between a screen or frame and the data models: it
// reloads on Refresh and tells its listeners (the screen) what happened
// through numbered messages, delivered at once in the sender's thread.
//
// View models are built in two steps, since their set-up calls virtual
// hooks: the constructor, then AfterConstruction. Make them with
// TViewModel::Create<T>(), a TViewModelClass, or the model factory, which all
// run both steps. Main thread only; owned by whoever made them.

#include "Qz.API.Types.h"
#include "Qz.Messaging.h"
#include "Qz.Model.h"
#include "Shopify.ViewModel.Interfaces.h"

#include <QtCore/QString>

#include <concepts>
#include <memory>
#include <utility>

// Names of the refresh arguments (exact keys, letter case included).
struct TModelArgNames
{
    TModelArgNames() = delete;

    // Integer: the page to load, from 0.
    static inline const QString PageIndex = QStringLiteral("PageIndex");
    // Integer: rows per page.
    static inline const QString RecCount = QStringLiteral("RecCount");
    // 64-bit integer: the page starts at this rowid of the cache table (read
    // by key, in place of skipping PageIndex * RecCount rows).
    static inline const QString FromRowID = QStringLiteral("FromRowID");
    // Boolean: ask the store again although the cache holds the rows.
    static inline const QString ReloadData = QStringLiteral("ReloadData");
    // Text: a product id.
    static inline const QString ProductID = QStringLiteral("ProductID");
    // Text: a collection id.
    static inline const QString CollectionID = QStringLiteral("CollectionID");
    // Text: an inventory item id, as the inventory frames pass it.
    static inline const QString InventoryID = QStringLiteral("InventoryID");
    // Text: an inventory item id, as the inventory levels cache model reads
    // it (spelled so).
    static inline const QString InventotyID = QStringLiteral("InventotyID");
    // Text: a record id.
    static inline const QString ID = QStringLiteral("ID");
    // Text: a product search text.
    static inline const QString QueryArgs = QStringLiteral("QueryArgs");
    // Text: the collection a product search is about.
    static inline const QString ColID = QStringLiteral("ColID");
};

// Numbers of the listener messages of models and view models. Data, where a
// message carries some, is freed by the listener after delivery.
struct TViewModelMessages
{
    TViewModelMessages() = delete;

    // Refresh(Args) has returned; data asked from the store may still be
    // loading. Data: TValueMessage<bool>, the "ReloadData" argument (false
    // when absent).
    static constexpr TQzMessageID CRefreshRequested = 2;
    // The collection products model has loaded a collection's products.
    static constexpr TQzMessageID CCollectionProductsLoaded = 3;
    // A list refresh begins: the view table empties, bound controls stop
    // repainting.
    static constexpr TQzMessageID CBeginRefresh = 4;
    // A list refresh has ended.
    static constexpr TQzMessageID CEndRefresh = 5;
    // The view table holds the new rows. Data from list view models:
    // TValueMessage<bool>, whether the rows were asked from the store; none
    // from detail view models.
    static constexpr TQzMessageID CViewDataChanged = 6;
    // A row of the view table entered edit mode.
    static constexpr TQzMessageID CEditBegan = 7;
    // Edits were saved or discarded.
    static constexpr TQzMessageID CChangesDone = 8;
    // A product image was downloaded into the image cache. Data:
    // TValueMessage<TImageLoadInfo>.
    static constexpr TQzMessageID CImageLoaded = 1001;
    // The product search model's results are ready.
    static constexpr TQzMessageID CProductSearchFinished = 1002;
};

// The "ReloadData" argument.
class TModelParamsHelper : public TModelParams
{
public:
    TModelParamsHelper() = delete;

    // {"ReloadData", AValue} with a Boolean value.
    static TModelArg ReloadData(bool AValue);
    // True with AValue from the first Boolean "ReloadData" pair; false, with
    // AValue untouched, when there is none.
    static bool ParseArgsReloadData(const TModelArgs& AArgs, bool& AValue);
};

class TViewModel : public TModelAbstract, public virtual IViewModel
{
public:
    TViewModel() = default;
    ~TViewModel() override = default;

    // A new T, both construction steps run.
    template <std::derived_from<TViewModel> T, typename... TArgs>
    static std::unique_ptr<T> Create(TArgs&&... AArgs)
    {
        auto viewModel = std::make_unique<T>(std::forward<TArgs>(AArgs)...);
        viewModel->AfterConstruction();
        return viewModel;
    }

    // The second construction step, where descendants create what their
    // virtual hooks choose. An override calls the inherited one first. Runs
    // once.
    virtual void AfterConstruction() { }

    void Refresh() override;
    void Refresh(const TModelArgs& AArgs) override;

    // Sends the message to this view model's listeners and leaves the data
    // to its sender. Shaped as a listener event, so that a view model can
    // pass an inner model's messages on:
    //     FModel->Subscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
    virtual void DoSendMessage(TQzMessageID AMsgID, const TMessageBase* AData);
};

// A view model class, as screens name theirs; Create runs both steps.
using TViewModelClass = TClassOf<TViewModel>;
