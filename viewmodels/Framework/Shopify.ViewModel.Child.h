#pragma once

// The view model of a list screen (products, collections, locations): one
// page of rows in the view table, from the cache table while the list's
// filter allows it, otherwise from the store.
//
// A descendant chooses its companions through the class queries (cache model,
// mutation model, filter criteria, the messages that announce a new row count
// and a new filter), declares its view table (TViewModelChanges) and writes
// the rows of a store answer in PopulateFromResponse.
//
// A refresh (DoRefresh): pending edits are saved; CBeginRefresh; the view
// table empties and its bound controls stop repainting; then
//   - the page (PageIndex, RecCount) comes from the cache model when the
//     filter allows the cache, the cache holds that page, "ReloadData" is
//     not asked and no row of it is stale: the rows are copied into the
//     view table, and the refresh ends before DoRefresh returns. A page is read by key (from the
//     rowid it starts at) when that is known: for a page seen before, and for the page after or
//     before the one at hand; only a jump to a page not seen yet skips the rows before it, which
//     costs more the deeper it goes;
//   - otherwise the store is asked, on a pool thread: for the page after the
//     filter's cursor, or, with "ReloadData" over a cached page, for exactly
//     that page's rows by id, or, for a cached page with stale rows, for
//     those rows by id. Back on the main thread the answer's rows go
//     into the cache table (then into the view table) for an unfiltered list,
//     straight into the view table for a filtered one.
// Every refresh ends with EndRefresh: controls repaint, CEndRefresh,
// CViewDataChanged with whether the store was asked; the first one to end asks
// for the cache task (InitCacheTask).
//
// A saved row is written to the cache marked stale until the store has
// taken its mutation (TModelCacheData::UpdateUnsent), so that a row whose
// change never reached the store (refused, or the program ended first) is
// asked from the store again when its page is read. While a mutation of
// this list is on its way, a store query of the list waits for it: the rows
// it reads are then those the store holds after the change.
//
// One store query runs at a time (TViewModelStoreQuery keeps the rule). A
// refresh asked for while it runs (another page, another filter, a reload)
// waits, and the latest of them runs when the query ends, for the page and the
// filter of then, as part of the same refresh (no second CBeginRefresh). The
// answer of the query it supersedes is not shown; what that answer says about
// its own page (flags, last cursor) is still recorded for the page the query
// asked for, unless the list was reset to another filter meanwhile.
//
// Threads: everything runs on the main thread except the store request. The
// filter's document and variables are read on the main thread before the
// request starts; the answer is applied on the main thread, the pool thread
// waiting, and only while the view model lives (it may be freed while its
// request runs). The row-count and filter messages may arrive on any thread;
// what they change is changed on the main thread.

#include "Qz.API.Types.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.FilterCriteria.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.API.h"
#include "Shopify.Model.CacheData.h"
#include "Shopify.Pagination.h"
#include "Shopify.ViewModel.Changes.h"
#include "Shopify.ViewModel.StoreQuery.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

class IShopifyConnection;

class TViewModelChild : public TViewModelChanges, public virtual IViewModelChild
{
public:
    TViewModelChild() = default;
    // A store request still running is left to end on its own; its answer is
    // not applied.
    ~TViewModelChild() override;

    // Creates the companions, subscribes to the row-count and filter
    // messages, then DoInitialize.
    void AfterConstruction() override;

    TPaginations& GetPagination() const override;
    TShopifyFilterCriteria& GetFilterCriteria() const override;
    void AddChild(IViewModel* AChild) override;
    void RemoveChild(IViewModel* AChild) override;

    // The screen has come into view.
    void ActivateView();

    // The cursor of a store list that resumes after the row whose id is
    // ALastID: the number after its last "/" as {"last_id":N,"last_value":N}
    // in Base64, on one line (a cursor broken into lines is no cursor to the
    // store). Empty, which means the first page, when that part is no number
    // above 0.
    static QString ResumeCursorOf(const QString& ALastID);

    // The cache model; null for a list without one.
    TModelCacheData* GetCacheData() const { return FCacheData.get(); }
    TModelApiMutation& GetApiMutation() const { return *FApiMutation; }

protected:
    // From now on no step of a running store query reaches this view model.
    void DoRefresh(const TModelArgs& AArgs) override;
    // A child has changes.
    bool HasPendingChanges() const override;
    // A changed row goes to the cache model, then to the mutation model; then
    // every child with changes is saved, in the order they were added.
    void ApplyChanges(TEntityBase& AEntity) override;
    // The row being edited, then every child with changes.
    void DoCancel() override;

    // From now on neither the answer of a running store query nor a call on
    // its way to the main thread reaches this view model. A descendant whose
    // members run pending main-thread calls as they go (they wait for other
    // threads) calls it first in its destructor: such a call would otherwise
    // reach a view model already partly destroyed.
    void AbandonWork();

    // The end of construction; nothing here.
    virtual void DoInitialize() { }
    // Runs each time the screen comes into view; nothing here.
    virtual void DoActivateView() { }
    // Asks for the background task that fills the cache table; here only
    // notes that it was asked for. An override calls the inherited one.
    virtual void InitCacheTask();
    // CBeginRefresh; bound controls stop repainting; the view table empties.
    virtual void BeginRefresh();
    // The view table opened on its first row; controls repaint; CEndRefresh,
    // CViewDataChanged with the store flag; the first time, InitCacheTask.
    virtual void EndRefresh();
    // Main thread: writes the rows of a store answer's data into ATarget (the
    // cache model's query of an unfiltered list, the view table of a filtered
    // one): one row per node, updated when ATarget holds its id, appended
    // otherwise; a page's flags and last cursor go to AddPageRecord. The
    // answer holds the list's connection for a page, or "nodes" for a reload
    // by id.
    virtual void PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget) = 0;
    // Records what a store answer says about its page: while an answer is
    // applied, as the record of the page its query asked for (nothing once
    // the list has been reset to another filter since); otherwise as the
    // current page's record.
    void AddPageRecord(const TPaginationPage& APage);

    // The companions. A list without a cache model gives an empty class.
    virtual TClassOf<TModelCacheData> GetCacheDataClass() const;
    virtual TClassOf<TModelApiMutation> GetApiMutationClass() const;
    // The exact class of the message (a TMessageCountChange) that carries the
    // cache table's new row count.
    virtual std::type_index GetCountChangeMessageClass() const;
    // The exact class of the message that asks for the list to be read again
    // after a change of its filter.
    virtual std::type_index GetDataRefreshMessageClass() const;
    virtual TClassOf<TShopifyFilterCriteria> GetFilterCriteriaClass() const;

    // The number of rows of the list's cache table. It gives the pagination
    // its pages only while the list is read from the cache (its filter allows
    // the cache); the pages of a filtered list are those the store reports.
    void SetItemsCount(int AValue);

    // The store answer being applied was asked for with "ReloadData": its
    // rows are written whatever the rows of the target hold.
    bool IsReloadingData() const { return FRunningQuery && FRunningQuery->ReloadData; }

    // The cache task has been asked for.
    bool GetInitCacheTask() const { return FInitCacheTask; }
    // The last refresh asked the store.
    bool GetForceRefresh() const { return FForceRefresh; }

private:
    // The store query that runs.
    struct TRunningQuery
    {
        TViewModelStoreQuery::TRequest Request = 0;
        // The page it asks for, and the pagination's generation then.
        int PageIndex = 0;
        quint64 PagesGeneration = 0;
        // Its rows go to the cache model's query rather than the view table.
        bool ToCache = false;
        // The refresh asked for "ReloadData".
        bool ReloadData = false;
    };

    // The refresh once the view table is empty: the page from the cache or a
    // store query.
    void LoadPage(const TModelArgs& AArgs);
    // Main thread: a store answer's data written, and shown while its query
    // is current.
    void PopulateData(const QJsonObject& AData);
    // The list is read from the cache table: it has a cache model and its
    // filter allows the cache.
    bool ReadsFromCache() const;
    // Main thread: the page of the cache table, when the filter allows it.
    void LoadCachePage();
    // The rowid the cache page starts at, when it is known; 0 otherwise.
    qint64 PageStartRowId(int APageIndex);
    // Main thread: the cache model's rows become the view table's.
    void CopyCacheToView();
    // The pagination moved to another page.
    void DoChangePage();
    // A row-count or filter message, in the sender's thread.
    void DoAppMessage(const TMessageBase& AMessage);
    // Runs AProc now on the main thread, or later there while this lives.
    void RunOnMainThread(std::function<void()> AProc);

    void StartStoreQuery(bool AReloadData);
    // The pool thread's part: posts the document and hands the answer's data
    // to APopulate. Failures are logged.
    static void GetData(const std::shared_ptr<IShopifyConnection>& AConnection,
                        const QString& AQuery, const QString& AVariables,
                        const std::function<void(const QJsonObject&)>& APopulate);
    // Main thread: the end of a store query: the refresh that waited for it
    // runs, or the refresh ends.
    void EndStoreQuery();
    // Main thread: a mutation of the row AID has ended (see
    // TModelApiMutation::TEndEvent). Once every mutation of the row has
    // ended, each taken by the store, the row's stale mark goes; once none
    // of the list is on its way, the store query that waited is sent.
    void MutationEnded(const TShopifyID& AID, const QDateTime& AUpdatedAt);

    // The mutations of a row that have not ended.
    struct TRowMutations
    {
        int Waiting = 0;
        // One of them was not taken by the store.
        bool Failed = false;
    };

    bool FInitCacheTask = false;
    // Not owned; saved and cancelled with this view model.
    QList<TViewModelChanges*> FChilds;
    TViewModelStoreQuery FStoreQuery;
    // Set while a store query runs.
    std::optional<TRunningQuery> FRunningQuery;
    // The arguments of the latest refresh asked for while a query ran.
    std::optional<TModelArgs> FPendingRefresh;
    // The rows whose mutations have not ended, by id.
    QHash<QString, TRowMutations> FRowMutations;
    // The store query that waits until no mutation of the list is on its way.
    std::optional<TViewModelStoreQuery::TWork> FQueryAfterMutations;
    std::unique_ptr<TModelCacheData> FCacheData;
    std::unique_ptr<TModelApiMutation> FApiMutation;
    std::unique_ptr<TShopifyFilterCriteria> FFilterCriteria;
    std::unique_ptr<TPaginations> FPagination;
    // The latest row count of the cache table.
    int FItemsCount = 0;
    // The rowid each cache page starts at, by page index, as far as known:
    // the pages read so far and the page after each full one. Rows are only
    // ever added at the end of the cache tables, so a start stays right while
    // the row count does not fall and the data is not refreshed.
    QHash<int, qint64> FPageStarts;
    bool FForceRefresh = false;

    // Set once, before the subscriptions; read by DoAppMessage in any thread.
    std::type_index FCountChangeClass = typeid(void);
    std::type_index FDataRefreshClass = typeid(void);
    TMessageManager::TSubscriptionID FCountChangeSubscription = 0;
    TMessageManager::TSubscriptionID FDataRefreshSubscription = 0;
    // False once the destructor has begun: calls on their way to the main
    // thread are dropped.
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
};
