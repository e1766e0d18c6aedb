/*
 * Runs a paged list view model. Each refresh saves edits, then reads the page either from the
 * cache table on a pool thread or from the store through GraphQL, and shows it. A refresh arriving
 * while a page read or store query runs is parked in FPendingRefresh and replayed when that work
 * ends. FStoreQuery's request tokens tell current answers from superseded ones. TPageStarts keeps
 * the row ids that pages begin at, and stale cached rows are asked for again by id after the page
 * shows. Children from AddChild are saved and cancelled with the list.
 */
#include "Shopify.ViewModel.Child.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.Notification.h"
#include "Qz.SysUtils.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.Constants.h"
#include "Shopify.Services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// Why a failure kept the store's answer away, for the user.
QString FailureText(const std::exception& AE)
{
    // Own exceptions carry a readable Message; any other falls back to what(), read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&AE))
        return own->Message();
    return QString::fromUtf8(AE.what());
}

} // namespace

TViewModelChild::~TViewModelChild()
{
    // This runs before unsubscribing, so queued callbacks that check the alive flag see it false.
    AbandonWork();
    TMessageManager& manager = TMessageManager::DefaultManager();
    manager.Unsubscribe(FDataRefreshClass, FDataRefreshSubscription);
    manager.Unsubscribe(FCountChangeClass, FCountChangeSubscription);
}

void TViewModelChild::AbandonWork()
{
    FStoreQuery.Abandon();
    FAlive->store(false);
}

void TViewModelChild::AfterConstruction()
{
    TViewModelChanges::AfterConstruction();
    // A descendant may return an empty class to run without a cache. FCacheData then stays null
    // and every cache path is skipped.
    if (const TClassOf<TModelCacheData> cacheDataClass = GetCacheDataClass();
        !cacheDataClass.IsEmpty())
        FCacheData = cacheDataClass.Create();
    // The mutation is created for every list, with or without a cache.
    FApiMutation = GetApiMutationClass().Create();
    // The list's changes are settled in its cache table, also once the list
    // is gone.
    if (FCacheData)
        FApiMutation->SetRowCache(GetCacheDataClass().Create());
    FFilterCriteria = GetFilterCriteriaClass().Create();
    FPagination = std::make_unique<TPaginations>();
    // A page change comes back through DoChangePage, which saves and refreshes.
    FPagination->SetOnChangePage([this] { DoChangePage(); });

    // The classes are stored so that the destructor unsubscribes from the same types. Both
    // subscriptions share one listener that dispatches on the runtime type.
    FCountChangeClass = GetCountChangeMessageClass();
    FDataRefreshClass = GetDataRefreshMessageClass();
    TMessageManager& manager = TMessageManager::DefaultManager();
    const auto listener = [this](const TMessageBase& AMessage) {
        DoAppMessage(AMessage);
    };
    FCountChangeSubscription = manager.SubscribeToMessage(FCountChangeClass, listener);
    FDataRefreshSubscription = manager.SubscribeToMessage(FDataRefreshClass, listener);

    // DoInitialize runs last, once the filter, the pagination and the subscriptions exist.
    DoInitialize();
}

TPaginations& TViewModelChild::GetPagination() const
{
    return *FPagination;
}

TShopifyFilterCriteria& TViewModelChild::GetFilterCriteria() const
{
    return *FFilterCriteria;
}

void TViewModelChild::AddChild(IViewModel* AChild)
{
    // Only children that are TViewModelChanges are tracked; any other is ignored.
    if (auto* child = dynamic_cast<TViewModelChanges*>(AChild))
        FChilds.append(child);
}

void TViewModelChild::RemoveChild(IViewModel* AChild)
{
    if (auto* child = dynamic_cast<TViewModelChanges*>(AChild))
        FChilds.removeOne(child);
}

void TViewModelChild::ActivateView()
{
    DoActivateView();
}

void TViewModelChild::DoRefresh(const TModelArgs& AArgs)
{
    // The flag is reset before parsing, so args without it mean no reload.
    FReloadData = false;
    TModelParamsHelper::ParseArgsReloadData(AArgs, FReloadData);
    // NewRequest makes any answer already on its way non-current, even when this refresh is only
    // parked.
    FStoreQuery.NewRequest();
    // Only the latest parked args are kept; an earlier parked refresh is overwritten.
    if (FRunningQuery || FReadingPage) {
        FPendingRefresh = AArgs;
        return;
    }
    // Edits are saved before the view is emptied.
    AutoProcessChanges();
    BeginRefresh();
    LoadPage(AArgs);
}

void TViewModelChild::LoadPage(const TModelArgs& AArgs)
{
    try {
        // Ids from an earlier reload are cleared, so they do not carry into this page's query.
        FFilterCriteria->GetNodeIDs().clear();
        if (FCacheData)
            FCacheData->Clear();
        // The cache read is asynchronous. EndCachePageRead continues the refresh, so this path
        // returns without showing anything.
        if (ReadsFromCache()) {
            // The rows shown until now are freed while the page is read.
            try {
                ReadCachePage(AArgs);
            } catch (...) {
                // When the read cannot be started, the view is still emptied before the outer
                // handler ends the refresh.
                EmptyViewData();
                throw;
            }
            EmptyViewData();
            return;
        }
        EmptyViewData();
    } catch (...) {
        // The refresh ends whatever went wrong: bound controls repaint again.
        FForceRefresh = false;
        EndRefresh();
        throw;
    }
    // Only the store path reaches this call here. With the cache cleared above, ShowPage starts a
    // store query.
    ShowPage(AArgs);
}

void TViewModelChild::ReadCachePage(const TModelArgs& AArgs, bool AIntoView)
{
    const int pageIndex = FPagination->GetPageIndex();
    const int recCount = FFilterCriteria->GetRecCount();
    TModelArgs pageArgs {{TModelArgNames::PageIndex, pageIndex},
                         {TModelArgNames::RecCount, recCount}};
    // A start of 0 means unknown. Example: with page 3 noted as starting at row id 301, the args
    // gain FromRowID 301.
    const qint64 start = FPageStarts.Find(pageIndex);
    if (start > 0)
        pageArgs.append({TModelArgNames::FromRowID, start});
    auto read = std::make_shared<TCachePageRead>();
    read->Database = FCacheData->GetDataConnection();
    read->Read = FCacheData->PreparePage(pageArgs);
    // Each value is read in the type the view shows it in, on the pool; a
    // page that is to be shown as it stands, straight into the view's fields.
    bool reloadData = false;
    TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
    // A reload never goes straight into the view. It must fill the cache model, because ShowPage
    // collects the ids to ask for from there.
    read->IntoView = AIntoView && !reloadData;
    if (read->IntoView) {
        const auto fields = GetViewData().Fields();
        QStringList names;
        QList<TFieldType> types;
        names.reserve(fields.size());
        types.reserve(fields.size());
        for (const TField* field : fields) {
            names.append(field->FieldName());
            types.append(field->DataType());
        }
        read->Read.SetLayout(names, types);
    } else {
        QHash<QString, TFieldType> viewTypes;
        for (const TField* field : GetViewData().Fields())
            viewTypes.insert(field->FieldName(), field->DataType());
        read->Read.SetFieldTypes(viewTypes);
    }
    read->PageIndex = pageIndex;
    read->RecCount = recCount;
    // The pending count table is taken once. The generation lets EndCachePageRead drop a count
    // that a newer SetItemsCount has overtaken.
    read->CountTable = std::exchange(FItemsToCount, TTableName());
    read->CountGeneration = FItemsCountGeneration;
    // The first page is read from the table's start.
    read->FindStarts = start == 0 && pageIndex > 0;

    // A refresh arriving now is parked until EndCachePageRead clears this.
    FReadingPage = true;
    // The request and the starts generation are captured now, so the end step can tell whether a
    // refresh or a Clear happened meanwhile.
    const TViewModelStoreQuery::TRequest request = FStoreQuery.Latest();
    const quint64 generation = FPageStarts.Generation();
    // The pool part only runs the read object. The queued part, which touches this object, goes
    // through the alive flag.
    TQzTask::RunTask([this, read, AArgs, request, generation, alive = TQzAliveFlag(FAlive)] {
        read->Run();
        TMainThread::Queue(alive, [this, read, AArgs, request, generation] {
            EndCachePageRead(*read, AArgs, request, generation);
        });
    });
}

void TViewModelChild::TCachePageRead::Run()
{
    // The page is read even where the count fails.
    if (!CountTable.isEmpty()) {
        try {
            // A count failure is kept apart from Error, so the page is still read and shown.
            Count = Database->GetCountTableRows(CountTable);
        } catch (...) {
            CountError = std::current_exception();
        }
    }
    try {
        if (FindStarts) {
            const std::vector<qint64> rowIds = Read.RowIds();
            // Every RecCount-th row id starts a page, and max(...,1) keeps a zero count from
            // looping forever. Example: ids 10..59 with RecCount 20 give starts 10, 30 and 50, so
            // page 1 reads from 30.
            for (size_t at = 0; at < rowIds.size(); at += size_t(std::max(RecCount, 1)))
                Starts.push_back(rowIds[at]);
            // A page past the last reads after the last row: nothing, at once.
            if (size_t(PageIndex) < Starts.size())
                Read.SetFromRowId(Starts[size_t(PageIndex)]);
            else if (!rowIds.empty())
                Read.SetFromRowId(rowIds.back() + 1);
        }
        Read.Execute();
    } catch (...) {
        Error = std::current_exception();
    }
}

void TViewModelChild::EndCachePageRead(TCachePageRead& ARead, const TModelArgs& AArgs,
                                       TViewModelStoreQuery::TRequest ARequest,
                                       quint64 AStartsGeneration)
{
    // Cleared first, so a refresh parked meanwhile can run from here.
    FReadingPage = false;
    // A count that the cache tasks reported meanwhile is as new.
    if (ARead.Count && ARead.CountGeneration == FItemsCountGeneration)
        SetItemsCount(*ARead.Count);
    if (ARead.CountError) {
        try {
            std::rethrow_exception(ARead.CountError);
        } catch (const std::exception& E) {
            Log::Exception(E, QStringLiteral("TViewModelChild.CountItemsWithNextRead"));
        }
    }
    // A Clear since the read began bumps the generation, so starts found before it are dropped.
    if (!ARead.Starts.empty() && AStartsGeneration == FPageStarts.Generation())
        FPageStarts.Assign(std::move(ARead.Starts));
    // A superseded read still updates the count and the starts, but the parked refresh runs
    // instead of showing it.
    if (!FStoreQuery.IsCurrent(ARequest)) {
        RunPendingRefresh();
        return;
    }
    // Notes where the page starts, and also where the next page starts when the page is full.
    // Example: page 2 of 20 rows with ids 41..60 notes 41 for page 2 and 61 for page 3; a short
    // page notes only its own start.
    const auto noteStarts
        = [this, &ARead, AStartsGeneration](int ARows, qint64 AFirstRowId, qint64 ALastRowId) {
              if (ARows == 0 || AStartsGeneration != FPageStarts.Generation())
                  return;
              FPageStarts.Note(ARead.PageIndex, AFirstRowId);
              if (ARows == ARead.RecCount)
                  FPageStarts.Note(ARead.PageIndex + 1, ALastRowId + 1);
          };
    try {
        if (ARead.Error)
            std::rethrow_exception(ARead.Error);
        // An empty read skips StaleIDs and takes the store way.
        if (ARead.IntoView) {
            // A page the cache holds is shown at once, its stale rows too.
            const std::optional<QStringList> stale = ARead.Read.RowCount() > 0
                ? FCacheData->StaleIDs(ARead.Read, GetViewData())
                : std::nullopt;
            if (stale) {
                noteStarts(ARead.Read.RowCount(), ARead.Read.FirstRowId(), ARead.Read.LastRowId());
                ShowPage(AArgs, &ARead.Read, *stale);
                return;
            }
            // The store is to be asked for a page the cache lacks (or the
            // view cannot tell the page's stale rows): the page is read again
            // for the cache model, which keeps what the store answers.
            ReadCachePage(AArgs, false);
            return;
        }
        // The read moves into the cache model; ShowPage then copies it to the view or sends the
        // request to the store.
        FCacheData->OpenPage(std::move(ARead.Read));
    } catch (const std::exception& E) {
        // Logged rather than thrown, since this runs from a queued callback; the refresh is ended
        // here.
        Log::Exception(E, QStringLiteral("TViewModelChild.ReadCachePage"));
        FForceRefresh = false;
        EndRefresh();
        return;
    }
    if (FCacheData->HasData())
        noteStarts(FCacheData->GetCachedData().RecordCount(), FCacheData->FirstRowId(),
                   FCacheData->LastRowId());
    ShowPage(AArgs);
}

void TViewModelChild::ShowPage(const TModelArgs& AArgs, TFDQueryRead* AReadIntoView,
                               QStringList AStaleIDs)
{
    bool storeQuery = true;
    try {
        // The store is asked only when there is neither a direct read nor any cached rows.
        storeQuery = !AReadIntoView && (!FCacheData || !FCacheData->HasData());
        bool reloadData = false;
        TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
        if (!storeQuery && !AReadIntoView) {
            // A reload asks for every row of the cached page by id; otherwise
            // the page is shown, and its stale rows asked for afterwards.
            if (reloadData) {
                const QStringList ids
                    = GetFieldValues(FCacheData->GetCachedData(), GetKeyFieldName());
                // A reload of a cached page with no ids shows it without asking the store.
                storeQuery = !ids.isEmpty();
                for (const QString& id : ids)
                    FFilterCriteria->GetNodeIDs().append(id);
            } else {
                AStaleIDs = FCacheData->StaleIDs();
            }
        }
        if (AReadIntoView)
            MoveReadRowsToView(*FCacheData, *AReadIntoView);
        else if (!storeQuery)
            CopyCacheToView();
        // EndRefresh passes this flag on with CViewDataChanged.
        FForceRefresh = storeQuery;
        if (storeQuery) {
            // The refresh stays open; EndStoreQuery ends it.
            StartStoreQuery(reloadData);
            return;
        }
        // On this path the pagination takes the known total, and its pages are reset.
        FPagination->SetItemsCount(FItemsCount);
        FPagination->ResetPages();
    } catch (...) {
        // The refresh ends whatever went wrong: bound controls repaint again.
        FForceRefresh = storeQuery;
        EndRefresh();
        throw;
    }
    EndRefresh();
    // Stale rows are asked for only after the refresh has ended, so the page is already on screen.
    AskStaleRows(std::move(AStaleIDs));
}

bool TViewModelChild::HasPendingChanges() const
{
    for (const TViewModelChanges* child : FChilds) {
        if (child->HasChanges())
            return true;
    }
    return false;
}

void TViewModelChild::ApplyChanges(TEntityBase& AEntity)
{
    // An unchanged row is neither written to the cache nor queued, but the children are saved
    // either way.
    if (AEntity.IsModified()) {
        if (FCacheData)
            FCacheData->UpdateUnsent(&AEntity);
        QueueRowChange(AEntity, *FApiMutation);
    }
    // A child's save may reach back here (a frame removing its view model);
    // go by the children of now.
    const QList<TViewModelChanges*> childs = FChilds;
    for (TViewModelChanges* child : childs) {
        if (child->HasChanges())
            child->Save();
    }
}

void TViewModelChild::DoCancel()
{
    TViewModelChanges::DoCancel();
    const QList<TViewModelChanges*> childs = FChilds;
    for (TViewModelChanges* child : childs) {
        if (child->HasChanges())
            child->Cancel();
    }
}

void TViewModelChild::InitCacheTask()
{
    FInitCacheTask = true;
}

void TViewModelChild::BeginRefresh()
{
    SendMessage(TViewModelMessages::CBeginRefresh);
    GetViewData().DisableControls();
}

void TViewModelChild::EndRefresh()
{
    // The view is opened on its first row before the controls are enabled, so they repaint on that
    // row.
    OpenViewDataAtFirst();
    GetViewData().EnableControls();
    SendMessage(TViewModelMessages::CEndRefresh);
    SendMessage(TViewModelMessages::CViewDataChanged,
                std::make_unique<TValueMessage<bool>>(FForceRefresh));
    // The base InitCacheTask sets the flag, so it runs on the first end of a refresh only.
    if (!FInitCacheTask)
        InitCacheTask();
}

TClassOf<TModelCacheData> TViewModelChild::GetCacheDataClass() const
{
    return TClassOf<TModelCacheData>::Of<TModelCacheData>();
}

TClassOf<TModelApiMutation> TViewModelChild::GetApiMutationClass() const
{
    return TClassOf<TModelApiMutation>::Of<TModelApiMutation>();
}

std::type_index TViewModelChild::GetCountChangeMessageClass() const
{
    return typeid(TMessageCountChange);
}

std::type_index TViewModelChild::GetDataRefreshMessageClass() const
{
    return typeid(TMessageDataRefresh);
}

TClassOf<TShopifyFilterCriteria> TViewModelChild::GetFilterCriteriaClass() const
{
    return TClassOf<TShopifyFilterCriteria>::Of<TShopifyFilterCriteria>();
}

void TViewModelChild::AddPageRecord(const TPaginationPage& APage)
{
    // Without a running query, the page is appended. With one, it is placed at that query's index,
    // but only if the pagination has not been reset since the query started.
    if (!FRunningQuery)
        FPagination->AddNextPage(APage);
    else if (FRunningQuery->PagesGeneration == FPagination->GetGeneration())
        FPagination->AddPage(FRunningQuery->PageIndex, APage);
}

void TViewModelChild::PopulateData(const QJsonObject& AData)
{
    // A cache-reading query fills the cache model and later copies it to the view; any other
    // writes straight into the view table.
    TDataSet& target = FRunningQuery->ToCache ? static_cast<TDataSet&>(FCacheData->GetCachedData())
                                              : static_cast<TDataSet&>(GetViewData());
    if (!target.Active())
        return;
    // Asked before a store switch, the rows belong to the other store's cache.
    if (FRunningQuery->ToCache
        && !FRunningQuery->Cache.Writable(ClassName() + QStringLiteral(".PopulateData")))
        return;
    // An answer that a later refresh supersedes is kept (rows in the cache,
    // its page's record) but not shown: that refresh empties the view.
    const bool current = FStoreQuery.IsCurrent(FRunningQuery->Request);
    // Set before populating, so EndStoreQuery counts even an answer that fails halfway as
    // answered.
    FRunningQuery->Answered = true;
    try {
        PopulateFromResponse(AData, target);
        if (FRunningQuery->ToCache) {
            const QSet<QString> asked(FRunningQuery->NodeIDs.cbegin(),
                                      FRunningQuery->NodeIDs.cend());
            // Rows that the store answered null for are removed, and only when ids were asked.
            RemoveGoneRows(AData, FRunningQuery->NodeIDs, asked, target);
        }
    } catch (...) {
        // The rows written before the error stay and are shown; the one
        // being written is dropped, never posted half-written.
        target.Cancel();
        if (current)
            CopyCacheToView();
        throw;
    }
    if (current)
        CopyCacheToView();
}

void TViewModelChild::SetItemsCount(int AValue)
{
    // A smaller total can move rows between pages, so the known starts are dropped and their
    // generation is bumped.
    if (AValue < FItemsCount)
        FPageStarts.Clear();
    FItemsCount = AValue;
    // Bumping the generation makes a count carried by a pending page read out of date.
    ++FItemsCountGeneration;
    FItemsToCount.clear();
    if (ReadsFromCache())
        FPagination->SetItemsCount(AValue);
}

void TViewModelChild::CountItemsWithNextRead(const TTableName& ATableName)
{
    FItemsToCount = ATableName;
}

bool TViewModelChild::ReadsFromCache() const
{
    return FCacheData && FFilterCriteria->GetCanUseCache();
}

qint64 TViewModelChild::TPageStarts::Find(int APageIndex) const
{
    // The full list from FindStarts comes first, then a start noted from a shown page, then 0 when
    // neither knows the page.
    if (APageIndex >= 0 && size_t(APageIndex) < FAll.size())
        return FAll[size_t(APageIndex)];
    return FNoted.value(APageIndex, 0);
}

void TViewModelChild::TPageStarts::Note(int APageIndex, qint64 ARowId)
{
    // A page that the full list covers is not noted.
    if (APageIndex < 0 || size_t(APageIndex) >= FAll.size())
        FNoted.insert(APageIndex, ARowId);
}

// Assign neither clears FNoted nor bumps the generation.
void TViewModelChild::TPageStarts::Assign(std::vector<qint64> AStarts)
{
    FAll = std::move(AStarts);
}

void TViewModelChild::TPageStarts::Clear()
{
    FAll.clear();
    FNoted.clear();
    ++FGeneration;
}

void TViewModelChild::CopyCacheToView()
{
    if (FCacheData)
        MoveCachedRowsToView(*FCacheData);
}

void TViewModelChild::DoChangePage()
{
    if (QCoreApplication::closingDown())
        return;
    AutoProcessChanges();
    // The cursor after the new page is set from the pagination before Refresh builds the query.
    FFilterCriteria->SetCursor(FPagination->GetPageAfterCursor());
    Refresh();
}

void TViewModelChild::DoAppMessage(const TMessageBase& AMessage)
{
    const std::type_index messageClass = typeid(AMessage);
    // Compared by exact runtime type, so a subclass of the stored message class does not match.
    // The dynamic_cast then reaches its value.
    if (messageClass == FCountChangeClass) {
        if (const auto* countChange = dynamic_cast<const TMessageCountChange*>(&AMessage))
            RunOnMainThread([this, count = countChange->Value()] { SetItemsCount(count); });
    } else if (messageClass == FDataRefreshClass) {
        // A data refresh starts over: the starts, the pagination and the filter are reset, then a
        // full refresh runs.
        RunOnMainThread([this] {
            // The cache may have been written anew: the page starts are read again.
            FPageStarts.Clear();
            FPagination->Reset();
            FFilterCriteria->Reset();
            Refresh();
        });
    }
}

void TViewModelChild::RunOnMainThread(std::function<void()> AProc)
{
    // Runs at once on the main thread. From another thread it is queued with FAlive, which
    // AbandonWork clears.
    if (TMainThread::IsMainThread())
        AProc();
    else
        TMainThread::Queue(FAlive, std::move(AProc));
}

void TViewModelChild::StartStoreQuery(bool AReloadData)
{
    std::shared_ptr<IShopifyConnection> connection;
    // connection stays null when the service is missing; GetData then logs it and returns no
    // failure text.
    TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection);
    // The filter is main-thread data that the filter panels change: its texts
    // are taken now.
    const QString query = FFilterCriteria->BuildQuery();
    const QString variables = FFilterCriteria->BuildQueryVariables();
    QStringList nodeIDs;
    for (const TShopifyID& id : std::as_const(FFilterCriteria->GetNodeIDs()))
        nodeIDs.append(id);
    // Everything an answer is checked against is fixed here: the request token, the page index,
    // the pagination generation, the cache target, the reload flag, the store cache in use and the
    // asked ids.
    FRunningQuery = TRunningQuery {FStoreQuery.Latest(),
                                   FPagination->GetPageIndex(),
                                   FPagination->GetGeneration(),
                                   ReadsFromCache(),
                                   AReloadData,
                                   TStoreCache::Current(),
                                   nodeIDs};

    TViewModelStoreQuery::TWork work = [this, connection, query, variables](
                                           const TViewModelStoreQuery::TSynchronize& ASynchronize) {
        // Each answer and the end of the work pass through ASynchronize before PopulateData or
        // EndStoreQuery run.
        const QString failure = GetData(connection, query, variables,
                                        [this, &ASynchronize](const QJsonObject& AData) {
                                            ASynchronize([this, &AData] { PopulateData(AData); });
                                        });
        try {
            // An error from EndStoreQuery is logged, so the work still finishes.
            ASynchronize([this, &failure] { EndStoreQuery(failure); });
        } catch (const std::exception& E) {
            Log::Exception(E, QStringLiteral("TViewModelChild.EndRefresh"));
        } catch (...) {
            Log::e(
                QStringLiteral("TViewModelChild.EndRefresh: an unknown error ended the refresh"));
        }
    };
    // While a change of the list is on its way, the store would answer with
    // the values of before it, over the change.
    FApiMutation->AfterMutations(
        [this, work = std::move(work)]() mutable { FStoreQuery.Start(std::move(work)); });
}

QString TViewModelChild::GetData(const std::shared_ptr<IShopifyConnection>& AConnection,
                                 const QString& AQuery, const QString& AVariables,
                                 const std::function<void(const QJsonObject&)>& APopulate)
{
    // A missing connection is logged but gives no failure text, so the user is not told the store
    // is unreachable.
    if (!AConnection) {
        Log::w(QStringLiteral("TViewModelChild.GetData: Service IShopifyConnection not found"));
        return QString();
    }
    try {
        const std::unique_ptr<TGraphQlClient> client
            = TApiClient::Create<TGraphQlClient>(AConnection);
        client->GetRequest().SetRequestBody(AQuery);
        client->GetRequest().SetRequestVariables(AVariables);
        client->Execute();
        const TGraphQLResponse& response = client->GetResponse();
        // A failed status returns its code and text as the failure text, except 401.
        if (!response.IsSuccessful()) {
            Log::w(response.GetStatusText());
            // The store told the refusal of its token when it met it.
            if (int(response.GetStatusCode()) == 401)
                return QString();
            return QStringLiteral("the store answered %1 %2")
                .arg(int(response.GetStatusCode()))
                .arg(response.GetStatusText());
        }
        // GraphQL errors are only logged; any data that came with them is still populated.
        if (response.HasErrors())
            Log::e(QStringLiteral("Response Error Message: ") + response.GetErrorMessage());
        if (const QJsonObject* data = response.GetData())
            APopulate(*data);
    } catch (const ETokenRefused& E) {
        // A refused token gives no failure text, so no unreachable notice follows.
        Log::w(QStringLiteral("TViewModelChild.GetData: ") + E.Message());
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TViewModelChild.GetData"));
        return FailureText(E);
    } catch (...) {
        Log::e(QStringLiteral("TViewModelChild.GetData: an unknown error ended the request"));
    }
    return QString();
}

void TViewModelChild::EndStoreQuery(const QString& AFailure)
{
    // The running query is cleared before anything that could throw.
    const TRunningQuery ended = *std::exchange(FRunningQuery, std::nullopt);
    // An answer re-arms the notice; an unanswered failure tells the user, at most once until the
    // next answer.
    if (ended.Answered)
        FToldUnreachable = false;
    else if (!AFailure.isEmpty())
        TellStoreUnreachable(AFailure, ended.ToCache && FCacheData && FCacheData->HasData());
    // Without a parked refresh the refresh ends here. With one, the parked refresh continues and
    // ends it later.
    if (!FPendingRefresh) {
        // A page that the store was to read again shows what the cache holds.
        if (!ended.Answered && FStoreQuery.IsCurrent(ended.Request) && ended.ToCache && FCacheData
            && FCacheData->HasData()) {
            FForceRefresh = false;
            try {
                CopyCacheToView();
            } catch (...) {
                EndRefresh();
                throw;
            }
        }
        EndRefresh();
        return;
    }
    RunPendingRefresh();
}

void TViewModelChild::TellStoreUnreachable(const QString& AFailure, bool AShowsCache)
{
    // Only the first failure in a run of failures is shown; an answered query clears
    // FToldUnreachable.
    if (FToldUnreachable)
        return;
    FToldUnreachable = true;
    // Core is copied into a local shared_ptr, so it stays alive for the whole call.
    const std::shared_ptr<ICore> core = Core;
    const std::shared_ptr<IQzNotificationCenter> centre
        = core ? core->GetNotificationCenter() : nullptr;
    if (!centre)
        return;
    try {
        const QString text = AShowsCache ? QStringLiteral("The store could not be reached (%1). "
                                                          "The list shows what the cache holds.")
                                         : QStringLiteral("The store could not be reached (%1).");
        centre->ShowError(text.arg(AFailure), QString(), TNotificationNames::StoreUnreachable);
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TViewModelChild.TellStoreUnreachable"));
    }
}

QStringList TViewModelChild::RemoveGoneRows(const QJsonObject& AData, const QStringList& AAskedIDs,
                                            const QSet<QString>& AKeep, TDataSet& ATarget)
{
    // Example: asked [a, b, c] and answered [{..}, null, {..}]. Only b can go, and only if AKeep
    // holds it and ATarget locates it.
    const QJsonValue nodes = AData.value(QStringLiteral("nodes"));
    // Only an answer of one node per id says which id each null stands for.
    if (!nodes.isArray() || nodes.toArray().size() != AAskedIDs.size())
        return {};
    QStringList gone;
    const QJsonArray answered = nodes.toArray();
    for (qsizetype i = 0; i < answered.size(); ++i) {
        const QString& id = AAskedIDs[i];
        // Locate puts the target's cursor on the row, which Delete then removes.
        if (!answered[i].isNull() || !AKeep.contains(id) || !ATarget.Locate(GetKeyFieldName(), id))
            continue;
        ATarget.Delete();
        gone.append(id);
    }
    if (!gone.isEmpty()) {
        Log::i(QStringLiteral("%1: the store no longer has %2; left out of the cache")
                   .arg(ClassName(), gone.join(QStringLiteral(", "))));
        // The total drops by the removed rows, clamped at 0, which also drops the known page
        // starts.
        SetItemsCount(std::max(0, FItemsCount - int(gone.size())));
    }
    return gone;
}

void TViewModelChild::AskStaleRows(QStringList AIDs)
{
    // Rows with a change on its way, or already asked, are left out, so no row is asked for twice
    // at once.
    AIDs.removeIf([this](const QString& AID) {
        return IsRowChangeOnItsWay(AID) || FStaleAsked.contains(AID);
    });
    if (AIDs.isEmpty() || !FCacheData)
        return;
    std::shared_ptr<IShopifyConnection> connection;
    TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection);
    // The document asks for the rows by id, whatever the filter holds.
    QList<TShopifyID>& nodeIDs = FFilterCriteria->GetNodeIDs();
    // The filter's node ids hold the stale ids only while the query text is built; the guard
    // restores them on every exit.
    const QList<TShopifyID> kept
        = std::exchange(nodeIDs, QList<TShopifyID>(AIDs.cbegin(), AIDs.cend()));
    const auto restore = qScopeGuard([&nodeIDs, &kept] { nodeIDs = kept; });
    const QString query = FFilterCriteria->BuildQuery();
    const QString variables = FFilterCriteria->BuildQueryVariables();
    // The ids are marked as asked before Start; the end step unmarks them, answered or not.
    for (const QString& id : std::as_const(AIDs))
        FStaleAsked.insert(id);
    // cache is the store cache in use now; ApplyStaleAnswer checks it against a store switch.
    FStoreQuery.Start([this, connection, query, variables, AIDs, cache = TStoreCache::Current()](
                          const TViewModelStoreQuery::TSynchronize& ASynchronize) {
        bool answered = false;
        const QString failure
            = GetData(connection, query, variables,
                      [this, &ASynchronize, &AIDs, &cache, &answered](const QJsonObject& AData) {
                          ASynchronize([this, &AIDs, &cache, &AData, &answered] {
                              answered = true;
                              ApplyStaleAnswer(AIDs, cache, AData);
                          });
                      });
        try {
            // answered is taken by value here, after GetData has returned.
            ASynchronize([this, &AIDs, &failure, answered] {
                for (const QString& id : AIDs)
                    FStaleAsked.remove(id);
                if (answered)
                    FToldUnreachable = false;
                else if (!failure.isEmpty())
                    TellStoreUnreachable(failure, true);
            });
        } catch (const std::exception& E) {
            Log::Exception(E, QStringLiteral("TViewModelChild.AskStaleRows"));
        }
    });
}

void TViewModelChild::ApplyStaleAnswer(const QStringList& AIDs, const TStoreCache& ACache,
                                       const QJsonObject& AData)
{
    // Asked before a store switch, the rows belong to the other store's cache.
    const std::shared_ptr<IDataConnection> connection
        = ACache.Writable(ClassName() + QStringLiteral(".ApplyStaleAnswer"));
    if (!connection)
        return;
    // The cache rows of the asked ids are opened. Without the stale mark field nothing is written.
    const std::unique_ptr<TFDQuery> rows = FCacheData->OpenRows(AIDs);
    const TField* mark = rows ? rows->FindField(FCacheData->StaleField()) : nullptr;
    if (!mark)
        return;
    // Only the rows still stale and with no change on their way: any other
    // has been written since the question went out, and the answer may be
    // older than what it holds.
    QSet<QString> writable;
    const TField& key = rows->FieldByName(GetKeyFieldName());
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (mark->IsNull() && !IsRowChangeOnItsWay(key.AsString()))
            writable.insert(key.AsString());
    }
    QJsonArray nodes;
    for (const QJsonValue& node : AData.value(QStringLiteral("nodes")).toArray()) {
        // Nodes for rows outside writable are dropped, so only those rows are populated.
        if (writable.contains(node[GetKeyFieldName()].toString()))
            nodes.append(node);
    }
    QStringList gone;
    {
        TDataTransaction transaction(*connection);
        PopulateFromResponse(QJsonObject {{QStringLiteral("nodes"), nodes}}, *rows);
        gone = RemoveGoneRows(AData, AIDs, writable, *rows);
        transaction.Commit();
    }
    // The view takes the answer only while the list reads from the cache.
    if (!ReadsFromCache())
        return;
    for (const QString& id : std::as_const(gone))
        DropViewRow(id);
    // Each written row is shown with every one of its fields through ShowRowValues, which keeps an
    // edit under way.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (!writable.contains(key.AsString()))
            continue;
        QHash<QString, QVariant> values;
        for (const TField* field : rows->Fields())
            values.insert(field->FieldName(), field->Value());
        ShowRowValues(key.AsString(), values);
    }
}

void TViewModelChild::RunPendingRefresh()
{
    // The refresh that waited goes on from here: the view empties again and
    // the page of now is read, after the cursor the pagination knows now.
    const TModelArgs args = *std::exchange(FPendingRefresh, std::nullopt);
    try {
        AutoProcessChanges();
        FFilterCriteria->SetCursor(FPagination->GetPageAfterCursor());
    } catch (...) {
        // A failure before LoadPage still ends the refresh.
        EndRefresh();
        throw;
    }
    LoadPage(args);
}

// Reads the last non-blank slash-separated part of the id as a number and encodes a resume cursor
// from it. Example: a/b/42 gives 42, then the JSON {"last_id":42,"last_value":42} in base64.
QString TViewModelChild::ResumeCursorOf(const QString& ALastID)
{
    const QStringList parts = ALastID.split(u'/');
    qint64 number = 0;
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        const QString text = TQzStringHelper::Trim(*part);
        if (text.isEmpty())
            continue;
        bool ok = false;
        number = QLocale::c().toLongLong(text, &ok);
        // A non-numeric last part gives 0; earlier parts are not tried, because of the break.
        if (!ok)
            number = 0;
        break;
    }
    // Zero or a negative number gives an empty cursor.
    if (number <= 0)
        return QString();
    const QString json
        = QStringLiteral(R"({"last_id":%1,"last_value":%1})").arg(QString::number(number));
    return QString::fromLatin1(json.toUtf8().toBase64());
}
