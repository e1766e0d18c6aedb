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
// table empties (while the page is read, when it comes from the cache) and
// its bound controls stop repainting; then
//   - when the filter allows the cache, the page (PageIndex, RecCount) is
//     read from the cache table on a pool thread, and DoRefresh returns at
//     once: however deep the page and large the table, the main thread only
//     takes the rows read. A page is read by key, from the rowid it starts
//     at: the pages read so far and the page after each full one are noted,
//     and the first page whose start is not known has the start of every
//     page read in one pass over the table's narrowest index (far cheaper
//     than stepping over the rows before it); the starts hold until the row
//     count falls or the data is refreshed. When the cache holds the page,
//     "ReloadData" is not asked and no row of it is stale, its rows are
//     copied into the view table and the refresh ends;
//   - otherwise the store is asked, on a pool thread: for the page after the
//     filter's cursor, or, with "ReloadData" over a cached page, for exactly
//     that page's rows by id, or, for a cached page with stale rows, for
//     those rows by id. Back on the main thread the answer's rows go
//     into the cache table (then into the view table) for an unfiltered list,
//     straight into the view table for a filtered one. An unfiltered list's
//     answer that comes after a store switch is dropped, logged: its rows
//     belong to the cache of the store it asked, which is closed by then.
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
// One page read or store query runs at a time (TViewModelStoreQuery keeps
// the rule). A refresh asked for while it runs (another page, another
// filter, a reload) waits, and the latest of them runs when it ends, for the
// page and the filter of then, as part of the same refresh (no second
// CBeginRefresh). The rows of the read or answer it supersedes are not
// shown; what that answer says about its own page (flags, last cursor) is
// still recorded for the page the query asked for, and what a read learnt of
// the page starts is kept, unless the list was reset meanwhile.
//
// Threads: everything runs on the main thread except the page read and the
// store request. What they read (the filter's document and variables, the
// page's statement) is taken on the main thread before they start; their
// result is applied on the main thread, only while the view model lives (it
// may be freed while they run). The row-count and filter messages may
// arrive on any thread; what they change is changed on the main thread.

#include "Qz.API.Types.h"
#include "Qz.DB.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.Data.Connection.h"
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
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

class IDataConnection;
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
    // CBeginRefresh; bound controls stop repainting.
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
    // The rows of the cache table are counted with the next page read from
    // the cache, on the pool, and become the items count as the page is
    // shown: counted at once, a table of a million products would hold the
    // window up while its screen opens. A count heard from the cache tasks
    // in the meantime is as new and stays.
    void CountItemsWithNextRead(const TTableName& ATableName);

    // The store answer being applied was asked for with "ReloadData": its
    // rows are written whatever the rows of the target hold.
    bool IsReloadingData() const { return FRunningQuery && FRunningQuery->ReloadData; }

    // The cache task has been asked for.
    bool GetInitCacheTask() const { return FInitCacheTask; }
    // The last refresh asked the store.
    bool GetForceRefresh() const { return FForceRefresh; }
    // The latest refresh asked for "ReloadData" (the user's Refresh): what
    // it shows is read from the store again.
    bool GetReloadData() const { return FReloadData; }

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
        // The cache of the store it asks, where its rows go.
        TStoreCache Cache;
    };

    // The rowid each page of the cache table starts at, as far as known:
    // every page once they have been read in one pass, besides the pages
    // read and the page after each full one. Rows are only ever added at the
    // end of the cache tables, so a start stays right while the row count
    // does not fall and the data is not refreshed. Main thread only.
    class TPageStarts
    {
    public:
        // 0 when not known.
        qint64 Find(int APageIndex) const;
        void Note(int APageIndex, qint64 ARowId);
        // The start of every page, from the first.
        void Assign(std::vector<qint64> AStarts);
        void Clear();
        // Moves on with every Clear: what was learnt before it no longer holds.
        quint64 Generation() const { return FGeneration; }

    private:
        std::vector<qint64> FAll;
        QHash<int, qint64> FNoted;
        quint64 FGeneration = 0;
    };

    // A page of the cache table, read on a pool thread.
    struct TCachePageRead
    {
        // Keeps the cache connection the reading uses open.
        std::shared_ptr<IDataConnection> Database;
        TFDQueryRead Read;
        int PageIndex = 0;
        int RecCount = 0;
        // The page's start is not known: every page's is read first.
        bool FindStarts = false;
        // Read straight into the view table's fields, to be shown as it
        // stands (see ShowsAsRead).
        bool IntoView = false;
        // The table whose rows are counted first (see CountItemsWithNextRead),
        // the items count's generation then, and the count or what kept it.
        TTableName CountTable;
        quint64 CountGeneration = 0;
        std::optional<int> Count;
        std::exception_ptr CountError;
        std::vector<qint64> Starts;
        std::exception_ptr Error;

        // Pool thread.
        void Run();
    };

    // The refresh: the view table empties, and the page comes from the cache
    // or a store query.
    void LoadPage(const TModelArgs& AArgs);
    // Starts the read of the current page of the cache table: straight into
    // the view table's fields (AIntoView, unless the refresh reloads the
    // page from the store), or for the cache model.
    void ReadCachePage(const TModelArgs& AArgs, bool AIntoView = true);
    // Main thread: the end of a page read: the refresh that waited for it
    // runs, or the page read is shown.
    void EndCachePageRead(TCachePageRead& ARead, const TModelArgs& AArgs,
                          TViewModelStoreQuery::TRequest ARequest, quint64 AStartsGeneration);
    // The page the cache model holds (none for a filtered list) is shown, or
    // the store asked; or, given AReadIntoView, that page (see ShowsAsRead).
    void ShowPage(const TModelArgs& AArgs, TFDQueryRead* AReadIntoView = nullptr);
    // A page read into the view table's fields can be shown as it stands: it
    // has rows, and none that the store is to be asked for (see ShowPage).
    bool ShowsAsRead(const TFDQueryRead& ARead) const;
    // The refresh that waited for the page read or store query runs.
    void RunPendingRefresh();
    // Main thread: a store answer's data written, and shown while its query
    // is current.
    void PopulateData(const QJsonObject& AData);
    // The list is read from the cache table: it has a cache model and its
    // filter allows the cache.
    bool ReadsFromCache() const;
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
    // ended, each taken by the store, the row's stale mark goes. (Once none
    // of the list is on its way, the mutation model runs the store query
    // that waited for them.)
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
    // Set while a page of the cache table is read.
    bool FReadingPage = false;
    // The arguments of the latest refresh asked for while a query ran.
    std::optional<TModelArgs> FPendingRefresh;
    // The rows whose mutations have not ended, by id.
    QHash<QString, TRowMutations> FRowMutations;
    std::unique_ptr<TModelCacheData> FCacheData;
    std::unique_ptr<TModelApiMutation> FApiMutation;
    std::unique_ptr<TShopifyFilterCriteria> FFilterCriteria;
    std::unique_ptr<TPaginations> FPagination;
    // The latest row count of the cache table.
    int FItemsCount = 0;
    // Moves on with every items count set.
    quint64 FItemsCountGeneration = 0;
    // The table the next page read counts (see CountItemsWithNextRead).
    TTableName FItemsToCount;
    TPageStarts FPageStarts;
    bool FForceRefresh = false;
    bool FReloadData = false;

    // Set once, before the subscriptions; read by DoAppMessage in any thread.
    std::type_index FCountChangeClass = typeid(void);
    std::type_index FDataRefreshClass = typeid(void);
    TMessageManager::TSubscriptionID FCountChangeSubscription = 0;
    TMessageManager::TSubscriptionID FDataRefreshSubscription = 0;
    // False once the destructor has begun: calls on their way to the main
    // thread are dropped.
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
};
