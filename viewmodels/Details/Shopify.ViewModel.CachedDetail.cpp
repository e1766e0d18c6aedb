#include "Shopify.ViewModel.CachedDetail.h"

#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.SysUtils.h"
#include "Shopify.API.Connection.h"
#include "Shopify.Constants.h"
#include "Shopify.Data.Connection.h"

#include <QtCore/QSet>

#include <exception>
#include <optional>
#include <utility>

namespace {

// True with the answer's member loaded into AResult; false, logged, when the
// store gave none.
bool PostQuery(const QString& AClassName, IShopifyConnection* AConnection, const QString& ADocument,
               const QString& ANodeName, TShopifyObjectID& AResult)
{
    QString error;
    if (!AConnection) {
        error = QStringLiteral("Service IShopifyConnection not found");
    } else if (AConnection->PostQuery(ADocument, ANodeName, AResult, QString(), &error)) {
        // A member the answer gives as null loads nothing: no id.
        if (!AResult.IsEmpty())
            return true;
        error.clear();
    }
    Log::w(QStringLiteral("%1.GetData: the store gave no \"%2\"%3")
               .arg(AClassName, ANodeName, error.isEmpty() ? QString() : ": " + error));
    return false;
}

} // namespace

TViewModelCachedDetail::~TViewModelCachedDetail()
{
    AbandonStoreQuery();
}

void TViewModelCachedDetail::AfterConstruction()
{
    TViewModelChanges::AfterConstruction();
    FCacheData = CreateCacheData();
    FApiMutation = CreateApiMutation();
    QzAssert(FCacheData && FApiMutation,
             ClassName() + QStringLiteral(" made no cache model or no mutation model"));
    // The record's changes are settled in its cache table, also once this
    // view model is gone.
    FApiMutation->SetRowCache(CreateCacheData());
}

void TViewModelCachedDetail::AbandonStoreQuery()
{
    FStoreQuery.Abandon();
    if (FApiMutation)
        FApiMutation->SetOnEnd(nullptr);
}

void TViewModelCachedDetail::DoRefresh(const TModelArgs& AArgs)
{
    const QString recordID = TModelParams::ParseArgsValue(AArgs, GetRecordArgName());
    if (TQzStringHelper::Trim(recordID).isEmpty())
        return;
    FRecordID = recordID;
    FStoreQuery.NewRequest();
    FApiMutation->CancelAfterMutations();
    ClearViewData();

    FCacheData->Clear();
    FCacheData->Refresh({{GetCacheArgName(), QString(FRecordID)}});
    bool reloadData = false;
    TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData);
    if (FCacheData->HasData() && !reloadData) {
        if (FCacheData->StaleIDs().isEmpty()) {
            CopyCacheToView();
            EndLoad();
            return;
        }
        // A row whose values may not be what the store holds (a change of it
        // not taken, or lost with the program) is shown as the cache holds
        // it while the store is asked for the record.
        FCacheData->CopyDataSetTo(GetViewData());
        EndLoad();
    }
    // While a change of this view model is on its way, the store would
    // answer with the values of before it, over the change.
    FApiMutation->AfterMutations([this, recordID = FRecordID] { StartStoreQuery(recordID); });
}

void TViewModelCachedDetail::ClearRecord()
{
    FRecordID = TShopifyID();
    FStoreQuery.NewRequest();
    FApiMutation->CancelAfterMutations();
    ClearViewData();
    EndLoad();
}

void TViewModelCachedDetail::ApplyChanges(TEntityBase& AEntity)
{
    if (!AEntity.IsModified())
        return;
    FCacheData->UpdateUnsent(&AEntity);
    QueueRowChange(AEntity, *FApiMutation);
}

void TViewModelCachedDetail::ClearViewData()
{
    EmptyViewData();
}

void TViewModelCachedDetail::EndLoad()
{
    if (!std::exchange(FRowsShownInPlace, false)) {
        OpenViewDataAtFirst();
        return;
    }
    TFDMemTable& viewData = GetViewData();
    if (!viewData.Active())
        viewData.Open();
}

bool TViewModelCachedDetail::ReplaceCachedRows(const std::function<void(TDataSet& ARows)>& AAppend)
{
    TFDQuery& rows = FCacheData->GetCachedData();
    if (!rows.Active())
        return false;
    // The rows of one record are replaced whole or not at all: half of them
    // would be shown later as all there is.
    const std::shared_ptr<IDataConnection> connection = FCacheData->GetDataConnection();
    std::optional<TDataTransaction> transaction;
    if (connection)
        transaction.emplace(*connection);
    try {
        TQzDataSetHelper::DeleteAllRecords(rows);
        AAppend(rows);
        // The store's rows are what it holds, but for a row whose change is
        // on its way: its answer settles it.
        if (connection) {
            QStringList read = GetFieldValues(rows, Tfn::Id);
            read.removeIf([this](const QString& AID) { return IsRowChangeOnItsWay(AID); });
            FCacheData->ClearStale(*connection, read);
        }
    } catch (...) {
        // The query no longer shows what the table holds once the transaction
        // is rolled back.
        FCacheData->Clear();
        throw;
    }
    if (transaction)
        transaction->Commit();
    return true;
}

void TViewModelCachedDetail::CopyCacheToView()
{
    // The rows the view shows already take the new values in place, so that
    // a row being edited keeps what the user typed and the cursor stays.
    const TFDQuery& rows = FCacheData->GetCachedData();
    const QStringList cached
        = FCacheData->HasData() ? GetFieldValues(rows, Tfn::Id) : QStringList();
    const QStringList shown
        = GetViewData().Active() ? GetFieldValues(GetViewData(), Tfn::Id) : QStringList();
    if (cached.isEmpty()
        || QSet<QString>(cached.cbegin(), cached.cend())
            != QSet<QString>(shown.cbegin(), shown.cend())
        || cached.size() != shown.size()) {
        MoveCachedRowsToView(*FCacheData);
        return;
    }
    for (int row = 0; row < rows.RecordCount(); ++row) {
        QHash<QString, QVariant> values;
        for (const TField* field : rows.Fields())
            values.insert(field->FieldName(), rows.RecordValue(row, field->Index()));
        ShowRowValues(cached[row], values);
    }
    FCacheData->Clear();
    FRowsShownInPlace = true;
}

void TViewModelCachedDetail::RunStoreQuery(const QString& ADocument, const QString& ANodeName,
                                           TNewResult ANewResult, TPopulate APopulate)
{
    std::shared_ptr<IShopifyConnection> connection;
    TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection);
    // The rows the store gives belong to the cache of the store asked now.
    const TStoreCache cache = TStoreCache::Current();
    FStoreQuery.StartCurrent([this, connection = std::move(connection),
                              request = FStoreQuery.Latest(), recordID = FRecordID,
                              className = ClassName(), cache, ADocument, ANodeName,
                              ANewResult = std::move(ANewResult), APopulate = std::move(APopulate)](
                                 const TViewModelStoreQuery::TSynchronize& ASynchronize) {
        const std::unique_ptr<TShopifyObjectID> result = ANewResult();
        bool loaded = false;
        try {
            loaded = PostQuery(className, connection.get(), ADocument, ANodeName, *result);
        } catch (const ENetHTTPClientException& E) {
            // A throttled request that a later refresh superseded is not
            // asked again: that stop is no failure.
            if (E.IsAborted())
                return;
            Log::Exception(E, className + QStringLiteral(".GetData"));
        } catch (const std::exception& E) {
            Log::Exception(E, className + QStringLiteral(".GetData"));
        } catch (...) {
            Log::e(className + QStringLiteral(".GetData: an unknown error ended the request"));
        }
        try {
            ASynchronize([&] {
                if (!FStoreQuery.IsCurrent(request)) {
                    if (loaded)
                        Log::d(GetDroppedAnswerLog() + recordID);
                    return;
                }
                if (!loaded) {
                    // The store gave no answer: the record shows what the
                    // cache holds of it now.
                    FCacheData->Clear();
                    FCacheData->Refresh({{GetCacheArgName(), QString(recordID)}});
                    CopyCacheToView();
                } else if (cache.Writable(className + QStringLiteral(".PopulateData"))) {
                    // Asked before a store switch, the rows belong to the
                    // other store's cache.
                    APopulate(recordID, *result);
                }
                EndLoad();
            });
        } catch (const std::exception& E) {
            Log::Exception(E, className + QStringLiteral(".PopulateData"));
        } catch (...) {
            Log::e(className + QStringLiteral(".PopulateData: an unknown error ended the load"));
        }
    });
}
