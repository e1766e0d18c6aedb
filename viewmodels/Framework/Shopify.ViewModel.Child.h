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
//     count falls or the data is refreshed. When the cache holds the page
//     and "ReloadData" is not asked, its rows are copied into the view table
//     and the refresh ends, stale rows included (see below);
//   - otherwise the store is asked, on a pool thread: for the page after the
//     filter's cursor, or, with "ReloadData" over a cached page, for exactly
//     that page's rows by id. Back on the main thread the answer's rows go
//     into the cache table (then into the view table) for an unfiltered list,
//     straight into the view table for a filtered one. An unfiltered list's
//     answer that comes after a store switch is dropped, logged: its rows
//     belong to the cache of the store it asked, which is closed by then.
//     A row the store answers null for by id is gone from the store: it
//     leaves the cache. When no answer comes, a reloaded page shows what the
//     cache holds.
// Every refresh ends with EndRefresh: controls repaint, CEndRefresh,
// CViewDataChanged with whether the rows shown came from the store; the
// first one to end asks for the cache task (InitCacheTask).
//
// When the store cannot answer a query (no connection, a dropped one, a
// status other than 2xx), the user is told so once, with the reason, in the
// notice the whole program uses for it (TNotificationNames::StoreUnreachable),
// until a query of the list is answered again; a refused token is told where
// it is met (Shopify.API.GraphQL.Client.h).
//
// A saved row is written to the cache marked stale until the store has
// taken its mutation (TModelCacheData::UpdateUnsent), so that a row whose
// change may not have reached the store is asked from it again when its page
// is shown. Such a page is shown from the cache at once; its stale rows are
// then asked from the store by id on a pool thread, each by one query at a
// time, and the answer replaces them in the cache and in the view, where it
// still shows them (a row being edited keeps what the user typed); a row
// that is no longer stale by then, or whose change is on its way, is left as
// it is. While a mutation of this list is on its way, a store query of the
// list waits for it: the rows it reads are then those the store holds after
// the change. Each change is settled by the store's answer, in the cache of
// the store it went to, whether or not the list still lives
// (TRowChanges): the store's answer is written to the cache and the view;
// the values that a change the store did not take replaced are put back, and
// the row keeps its stale mark, so that the next read repairs it (a dropped
// connection may still have reached the store). The user is told of each
// change not saved by the core (TCore::OnMutationError).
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
#include "Shopify.API.Types.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.FilterCriteria.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.API.h"
#include "Shopify.Model.CacheData.h"
#include "Shopify.Pagination.h"
#include "Shopify.ViewModel.Changes.h"
#include "Shopify.ViewModel.StoreQuery.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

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
    // The cache model, whose table holds the rows of an unfiltered list.
    TModelCacheData* GetRowChangesCache() const override { return FCacheData.get(); }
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
        // The ids it asks for by id, in order.
        QStringList NodeIDs;
        // Its answer has been written.
        bool Answered = false;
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
        // stands.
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
    // the store asked; or, given AReadIntoView, that page, whose stale rows
    // are AStaleIDs. The stale rows of a page shown are then asked from the
    // store (AskStaleRows).
    void ShowPage(const TModelArgs& AArgs, TFDQueryRead* AReadIntoView = nullptr,
                  QStringList AStaleIDs = {});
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
    // The pool thread's part of a query: posts the document and hands the
    // answer's data to APopulate. Failures are logged; the result says why
    // the store gave no answer, for the user: empty when it answered, and
    // for a refused token, which is told where it is met.
    static QString GetData(const std::shared_ptr<IShopifyConnection>& AConnection,
                           const QString& AQuery, const QString& AVariables,
                           const std::function<void(const QJsonObject&)>& APopulate);
    // Main thread: the end of a store query, with why the store gave no
    // answer (empty when it did): a page reloaded in vain shows what the
    // cache holds; the refresh that waited for it runs, or the refresh ends.
    void EndStoreQuery(const QString& AFailure);
    // The user is told, once until a query of the list is answered, that the
    // store could not be reached and why, and whether the list shows what
    // the cache holds instead (AShowsCache): a list the cache cannot serve
    // (locations with the inactive ones, a filtered list) or that it holds
    // nothing of shows nothing then.
    void TellStoreUnreachable(const QString& AFailure, bool AShowsCache);
    // Main thread: the rows of a "nodes" answer that the store answered null
    // for (AAskedIDs are the ids asked, in order) are gone from the store:
    // those of AKeep leave ATarget, which writes through to the cache, and
    // the items count falls by as many. Nothing when the answer does not
    // hold one node per id asked. The ids of the rows removed.
    QStringList RemoveGoneRows(const QJsonObject& AData, const QStringList& AAskedIDs,
                               const QSet<QString>& AKeep, TDataSet& ATarget);

    // The stale rows AIDs of a page shown are asked from the store by id on
    // a pool thread, but those whose change is on its way or that are asked
    // already.
    void AskStaleRows(QStringList AIDs);
    // Main thread: the store's answer to AskStaleRows for the rows AIDs,
    // asked of the cache ACache; dropped when that cache is closed.
    void ApplyStaleAnswer(const QStringList& AIDs, const TStoreCache& ACache,
                          const QJsonObject& AData);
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
    // The stale rows being asked from the store (AskStaleRows).
    QSet<QString> FStaleAsked;
    // The user has been told that the store could not be reached, and no
    // query of the list has been answered since.
    bool FToldUnreachable = false;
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
