#pragma once

// The base of the detail view models that show the rows of one record kept in
// a table of the cache: the variants of a product, an inventory item, the
// stock levels of an inventory item.
//
// A refresh names the record with a text argument (GetRecordArgName; nothing
// happens when it is blank). The view table empties at once; then the cache
// model is read for the record (under GetCacheArgName), and
//   - when it holds rows and no reload ("ReloadData" = true) is asked for,
//     they are copied into the view table and the load ends (EndLoad) before
//     the refresh returns; when one of them is marked stale (its values may
//     not be what the store holds), the store is asked for the record
//     besides, as below;
//   - otherwise the store is asked on a pool task (StartStoreQuery, which
//     runs RunStoreQuery) once no mutation of this view model is on its way
//     (the mutation model counts them): a read sent beside a change could
//     reach the store first and bring back the values of before it, which
//     would then be shown although the store holds the change. Back on the
//     main thread, the pool task waiting, the descendant writes the answer
//     into the cache table (ReplaceCachedRows), then shows it
//     (CopyCacheToView); when the store gave no answer (a failed request,
//     no record), the view shows what the cache holds of the record; then
//     EndLoad runs, also when the answer came after a store switch and is
//     dropped (logged: it belongs to the cache of the store it asked, which
//     is closed by then). An error raised on the way is logged and ends that
//     load without EndLoad.
// Several store queries can run at once, one per refresh; a query still
// waiting for the mutations is dropped by the next refresh. Only the query of
// the latest refresh is applied (TViewModelStoreQuery keeps the rule), so an
// older answer never replaces a newer one, for the same record or another.
// A query that a later refresh superseded ends without EndLoad, and the
// record id of an answer dropped so is logged at the debug level. Such a
// query is not sent when it was superseded before its pool task began, nor
// asked again after a throttled answer.
//
// The store's rows replace the record's cached rows and take their stale
// marks, but for a row whose change is on its way. They are shown in the
// rows the view holds when it holds the same ones (a row being edited keeps
// what the user typed, the cursor stays); otherwise they replace them.
//
// A saved edit goes to the cache model, marked stale, then to the mutation
// model, which settles each of its changes in the cache and, through
// TMessageRowSettled, in the view, once the store has answered, whether or
// not this view model still lives then (TRowChanges).
//
// Threads: everything runs on the main thread except the store request. An
// answer that arrives after the view model has been freed is dropped, and its
// pool task no longer waits for the main thread.

#include "Qz.API.Types.h"
#include "Shopify.API.Types.h"
#include "Shopify.Model.API.h"
#include "Shopify.Model.CacheData.h"
#include "Shopify.Types.h"
#include "Shopify.ViewModel.Changes.h"
#include "Shopify.ViewModel.StoreQuery.h"

#include <QtCore/QString>

#include <concepts>
#include <functional>
#include <memory>

class TViewModelCachedDetail : public TViewModelChanges
{
public:
    TViewModelCachedDetail() = default;
    // Store queries still running are left to end on their own; their answers
    // are not applied.
    ~TViewModelCachedDetail() override;

    // Creates the cache model and the mutation model.
    void AfterConstruction() override;

    TModelCacheData& GetCacheData() const { return *FCacheData; }

    // No record is shown (its list has no current row): the record is
    // forgotten, no load under way is applied (nor sent, when it waits for
    // the mutations), the view table is empty and the load ends (EndLoad).
    void ClearRecord();
    TModelApiMutation& GetApiMutation() const { return *FApiMutation; }

protected:
    // From now on no step of a running store query reaches this view model.
    void DoRefresh(const TModelArgs& AArgs) override;
    // A changed row goes to the cache model, then to the mutation model.
    void ApplyChanges(TEntityBase& AEntity) override;
    // The cache model.
    TModelCacheData* GetRowChangesCache() const override { return FCacheData.get(); }

    // From now on no answer of a running store query is applied, nor the end
    // of a change. A descendant whose members run pending main-thread calls
    // as they go (they wait for other threads) calls it first in its
    // destructor: an answer applied there would reach a view model already
    // partly destroyed.
    void AbandonStoreQuery();

    // Empties the view table.
    virtual void ClearViewData();
    // The end of a load: the view table open on its first row. Overrides call
    // the inherited one first.
    virtual void EndLoad();

    virtual std::unique_ptr<TModelCacheData> CreateCacheData() const = 0;
    virtual std::unique_ptr<TModelApiMutation> CreateApiMutation() const = 0;
    // The refresh argument that names the record.
    virtual QString GetRecordArgName() const = 0;
    // The argument under which the cache model reads the record's rows.
    virtual QString GetCacheArgName() const = 0;
    // Asks the store for the record (RunStoreQuery).
    virtual void StartStoreQuery(const TShopifyID& ARecordID) = 0;
    // What the debug line of a dropped answer says before the record's id.
    virtual QString GetDroppedAnswerLog() const = 0;

    // The record the last refresh named; empty before the first one.
    const TShopifyID& GetRecordID() const { return FRecordID; }

    // Posts ADocument on a pool task and loads the answer's member ANodeName
    // into a new TResult. While the refresh that asked is the latest: when
    // the store gives a result, APopulate runs on the main thread with the id
    // of the record asked for and the result; then EndLoad. A member that is
    // missing or null counts as no answer.
    template <std::derived_from<TShopifyObjectID> TResult>
    void RunStoreQuery(
        const QString& ADocument, const QString& ANodeName,
        std::function<void(const TShopifyID& ARecordID, const TResult& AResult)> APopulate)
    {
        RunStoreQuery(
            ADocument, ANodeName, [] { return std::make_unique<TResult>(); },
            [APopulate = std::move(APopulate)](const TShopifyID& ARecordID,
                                               const TShopifyObjectID& AResult) {
                APopulate(ARecordID, static_cast<const TResult&>(AResult));
            });
    }

    // Main thread: stores the store's rows of the record shown. Nothing is
    // stored while the cache model's query is closed. Otherwise every row the
    // query holds is deleted from the cache table, then AAppend appends the
    // new ones to the query, all in one transaction, and the result is true.
    // When that fails, nothing of it is stored: the transaction is rolled
    // back, the cache model cleared and the error raised.
    bool ReplaceCachedRows(const std::function<void(TDataSet& ARows)>& AAppend);
    // Main thread: when the cache model holds rows, they become the view
    // table's (filled in one batch; in place when the view holds the same
    // rows) and the cache model is cleared.
    void CopyCacheToView();

private:
    using TNewResult = std::function<std::unique_ptr<TShopifyObjectID>()>;
    using TPopulate
        = std::function<void(const TShopifyID& ARecordID, const TShopifyObjectID& AResult)>;

    void RunStoreQuery(const QString& ADocument, const QString& ANodeName, TNewResult ANewResult,
                       TPopulate APopulate);

    TShopifyID FRecordID;
    // The rows of the last load were shown in the rows the view held: the
    // load ends without moving the cursor.
    bool FRowsShownInPlace = false;
    std::unique_ptr<TModelCacheData> FCacheData;
    std::unique_ptr<TModelApiMutation> FApiMutation;
    TViewModelStoreQuery FStoreQuery;
};
