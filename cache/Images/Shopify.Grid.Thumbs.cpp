/*
 * Implements the registry of grid thumbnail providers and the providers' shared machinery. A
 * page's ids go from Refresh or RefreshLater through LoadUrls into FThumbName, and ids still
 * without a URL go to an image cache task. GetThumb turns each URL into a kept thumbnail, a
 * download, or a thumbnail made now or on the decode pool. DoClear drops the per-page state (ids,
 * URLs, stored thumbnails, waiting records), while downloads, decodes and made thumbnails outlive
 * a page. Each callback that arrives from another thread or later from the event loop carries
 * FAlive and does nothing once the destructor has cleared it.
 */
#include "Shopify.Grid.Thumbs.h"

#include "Qz.Data.Query.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.Messaging.h"
#include "Qz.SysUtils.h"
#include "Qz.Threading.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.Classes.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.Messaging.h"
#include "Shopify.Tasks.Http.h"

#include <QtCore/QBuffer>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <utility>

// Resources compiled into a static library are registered by hand, outside
// any namespace.
static void InitThumbResources()
{
    // A function-local static is initialised once, even when several threads get here first, so
    // the resource is registered once.
    static const bool initialized = [] {
        Q_INIT_RESOURCE(thumbs);
        return true;
    }();
    Q_UNUSED(initialized);
}

// --- TGridThumbsManager -----------------------------------------------------

void TGridThumbsManager::AddItem(std::shared_ptr<IGridThumbsItem> AItem)
{
    // Null items and items already registered are ignored, so each provider is held once.
    if (AItem && std::find(FItems.cbegin(), FItems.cend(), AItem) == FItems.cend())
        FItems.push_back(std::move(AItem));
}

void TGridThumbsManager::RemoveItem(const std::shared_ptr<IGridThumbsItem>& AItem)
{
    const auto found = std::find(FItems.cbegin(), FItems.cend(), AItem);
    if (found != FItems.cend())
        FItems.erase(found);
}

std::shared_ptr<IGridThumbsItem> TGridThumbsManager::FindItem(const QString& AGridName) const
{
    // Providers store their name trimmed and lowered, so "ProductG" finds "productg"; the argument
    // is lowered here but not trimmed.
    const QString name = TQzStringHelper::ToLowerInvariant(AGridName);
    const auto found = std::find_if(FItems.cbegin(), FItems.cend(), [&name](const auto& AItem) {
        return AItem->GetGridName() == name;
    });
    return found == FItems.cend() ? nullptr : *found;
}

// --- TGridThumbsItem --------------------------------------------------------

TGridThumbsItem::TGridThumbsItem(const QString& AGridName)
    : FGridName(TQzStringHelper::ToLowerInvariant(TQzStringHelper::Trim(AGridName)))
    , FAlive(std::make_shared<std::atomic<bool>>(true))
    , FImageRequests(std::make_shared<TImageRequests>())
{
}

TGridThumbsItem::~TGridThumbsItem()
{
    // Cleared first, so that queued reloads, decode results and download callbacks holding the
    // flag skip this provider from now on.
    FAlive->store(false);
    if (FSubscription != 0)
        TMessageManager::DefaultManager().Unsubscribe(FMessageClass, FSubscription);
}

void TGridThumbsItem::AfterConstruction()
{
    LoadPlaceholders();
    // The notice comes in the cache task's worker; the URLs are read again on
    // the main thread, where GetThumb reads them. The listener hears of it: a
    // grid that painted the page before its URLs were known paints again, and
    // its GetThumb starts the downloads.
    const TQzAliveFlag alive = FAlive;
    FMessageClass = GetCacheMessageClass();
    // The handler runs in the task's worker, so it only queues; given alive, the queued reload is
    // dropped when the provider has gone by then.
    FSubscription = TMessageManager::DefaultManager().SubscribeToMessage(
        FMessageClass, [this, alive](const TMessageBase&) {
            TMainThread::Queue(alive, [this] {
                ReloadUrls();
                NotifyThumbsChanged();
            });
        });
}

void TGridThumbsItem::LoadPlaceholders()
{
    InitThumbResources();
    FBitmapLoad = QImage(QStringLiteral(":/RCDATA/thumb_load_image"));
    FBitmapNo = QImage(QStringLiteral(":/RCDATA/thumb_no_image"));
}

void TGridThumbsItem::Refresh(const QList<TShopifyID>& AIDs)
{
    DoClear();
    FRefreshIDs.append(AIDs);
    LoadPageUrls();
}

void TGridThumbsItem::SetOnThumbsChanged(std::function<void()> AValue)
{
    FOnThumbsChanged = std::move(AValue);
}

void TGridThumbsItem::RefreshLater(const QList<TShopifyID>& AIDs, bool AAskAgain)
{
    DoClear();
    FRefreshIDs.append(AIDs);
    // Forgetting them lets FImageRequests->Take hand these ids out again on the next RequestUrls.
    if (AAskAgain)
        FImageRequests->Forget(QStringList(AIDs.cbegin(), AIDs.cend()));
    // Calls are coalesced: two RefreshLater calls in a row queue one call, which reads the URLs of
    // the second page only, because DoClear dropped the first page's ids.
    FUrlsPending = true;
    if (FUrlsQueued)
        return;
    FUrlsQueued = true;
    TMainThread::Queue(FAlive, [this] {
        // Reset before the check, so that a RefreshLater made after this point queues again; a
        // GetThumb that already read the URLs has cleared FUrlsPending.
        FUrlsQueued = false;
        if (!FUrlsPending)
            return;
        LoadPendingUrls();
        NotifyThumbsChanged();
    });
}

void TGridThumbsItem::LoadPageUrls()
{
    ReloadUrls();
    QStringList missing;
    // After the reload, the ids the cache has no URL row for, e.g. 3 of 25 on a page, go to
    // RequestUrls.
    for (const TShopifyID& id : std::as_const(FRefreshIDs)) {
        if (!FThumbName.contains(id))
            missing.append(id);
    }
    if (!missing.isEmpty())
        RequestUrls(missing);
}

void TGridThumbsItem::LoadPendingUrls()
{
    if (!FUrlsPending)
        return;
    // Cleared before the read, so a GetThumb during it does not read the URLs again.
    FUrlsPending = false;
    LoadPageUrls();
}

void TGridThumbsItem::DoClear()
{
    FRefreshIDs.clear();
    FThumbName.clear();
    FThumbs.clear();
    FWaitingFor.clear();
    // FDownloads, FDecoding and FMadeThumbs are kept: downloads and decodes in flight still
    // finish, and a file is not decoded twice.
    FUrlsPending = false;
}

const QImage* TGridThumbsItem::DoGetThumb(const TShopifyID& AID)
{
    // An empty id gets no picture at all, not a placeholder.
    if (AID.IsEmpty())
        return nullptr;
    // The first GetThumb of a page handed over by RefreshLater reads its URLs here.
    LoadPendingUrls();
    if (const auto thumb = FThumbs.find(AID); thumb != FThumbs.end())
        return thumb->second.get();
    // Asked again while its file is decoded, as a grid paints again and again.
    if (FWaitingFor.contains(AID))
        return &FBitmapLoad;
    const auto url = FThumbName.constFind(AID);
    if (url == FThumbName.cend())
        return &FBitmapNo;

    const QString fileName = TUtils::Url2FileName(*url);
    // The cached file is used only for a non-blank URL whose file the image cache holds; otherwise
    // a download is started, which StartDownload skips when one for this id is in flight.
    if (!TQzStringHelper::Trim(*url).isEmpty() && ImageCache().GetExists(fileName))
        return ThumbOfFile(AID, ImageCache().GetFilePath(fileName));
    StartDownload(AID, fileName, *url);
    return &FBitmapLoad;
}

const QImage* TGridThumbsItem::ThumbOfFile(const TShopifyID& AID, const QString& AFilePath)
{
    // The stamp is taken on the main thread when asked, so a thumbnail decoded later is kept under
    // the stamp the file had then.
    const TThumbFileStamp stamp = TThumbFileStamp::Of(AFilePath);
    if (const QImage* made = FMadeThumbs.Find(AFilePath, stamp))
        return StoreThumb(AID, *made);
    if (FOnThumbsChanged) {
        // Several records sharing one file all wait on a single decode.
        FWaitingFor.insert(AID, AFilePath);
        StartDecode(AFilePath, stamp);
        return &FBitmapLoad;
    }
    QImage thumb = MakeThumb(AFilePath, ClassName());
    // A file that does not decode is kept as the no-image picture too, so it is not decoded again
    // until its stamp changes.
    if (thumb.isNull())
        thumb = FBitmapNo;
    FMadeThumbs.Add(AFilePath, stamp, thumb);
    return StoreThumb(AID, thumb);
}

const QImage* TGridThumbsItem::StoreThumb(const TShopifyID& AID, const QImage& AThumb)
{
    // insert_or_assign replaces any thumbnail the record had; the pointer returned stays valid
    // until the record's entry is replaced or DoClear runs.
    const auto stored = FThumbs.insert_or_assign(AID, std::make_unique<QImage>(AThumb));
    return stored.first->second.get();
}

void TGridThumbsItem::StartDecode(const QString& AFilePath, const TThumbFileStamp& AStamp)
{
    // At most one decode per file is in flight; FDecoding survives DoClear for that.
    if (FDecoding.contains(AFilePath))
        return;
    FDecoding.insert(AFilePath);
    const TQzAliveFlag alive = FAlive;
    // The pool task touches no member: MakeThumb is static and the class name is taken by value on
    // the main thread, so only the queued DecodeDone, guarded by alive, uses this.
    FDecoder.Start([this, alive, AFilePath, AStamp, className = ClassName()] {
        // Work still queued when the provider goes is dropped unrun.
        if (!alive->load())
            return;
        const QImage thumb = MakeThumb(AFilePath, className);
        TMainThread::Queue(
            alive, [this, AFilePath, AStamp, thumb] { DecodeDone(AFilePath, AStamp, thumb); });
    });
}

void TGridThumbsItem::DecodeDone(const QString& AFilePath, const TThumbFileStamp& AStamp,
                                 const QImage& AThumb)
{
    // Removed first, so that a later request for the file can start a new decode.
    FDecoding.remove(AFilePath);
    const QImage& thumb = AThumb.isNull() ? FBitmapNo : AThumb;
    FMadeThumbs.Add(AFilePath, AStamp, thumb);
    // Only records still waiting get the thumbnail; those of a page cleared meanwhile are gone
    // from FWaitingFor, though the made thumbnail is still kept.
    for (auto waiting = FWaitingFor.begin(); waiting != FWaitingFor.end();) {
        if (*waiting == AFilePath) {
            StoreThumb(waiting.key(), thumb);
            waiting = FWaitingFor.erase(waiting);
        } else {
            ++waiting;
        }
    }
    // The listener hears of it even when no record waited.
    NotifyThumbsChanged();
}

void TGridThumbsItem::NotifyThumbsChanged() const
{
    if (FOnThumbsChanged)
        FOnThumbsChanged();
}

std::type_index TGridThumbsItem::GetCacheMessageClass() const
{
    return typeid(TMessageCacheTask);
}

void TGridThumbsItem::LoadThumbNames(const QString& ASQL, const QVariantList& AValues,
                                     const QString& AKeyField)
{
    FThumbName.clear();
    if (TQzStringHelper::Trim(ASQL).isEmpty())
        return;
    std::shared_ptr<IDataConnection> database;
    // Throws when no cache database is registered.
    if (!TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), database))
        throw EInvalidOperation(QStringLiteral("No cache database is registered"));
    if (!FUrlQuery)
        FUrlQuery = std::make_unique<TFDQuery>();
    database->AttachDataSet(FUrlQuery.get());
    // The text is set only when it changed, so the query keeps its prepared statement between
    // pages.
    if (FUrlQuery->SQL() != ASQL)
        FUrlQuery->SetSQL(ASQL);
    // Values bind by position; extra values or extra parameters are left as they are.
    for (int i = 0; i < FUrlQuery->Params().Count() && i < AValues.size(); ++i)
        FUrlQuery->Params()[i].SetValue(AValues[i]);
    FUrlQuery->Open();
    // The guard closes the query also when a field lookup throws.
    const auto close = qScopeGuard([this] { FUrlQuery->Close(); });
    const TField& key = FUrlQuery->FieldByName(AKeyField);
    const TField& parent = FUrlQuery->FieldByName(QStringLiteral("id_parent"));
    const TField& url = FUrlQuery->FieldByName(QStringLiteral("originalSrc"));
    QSet<QString> keys;
    for (FUrlQuery->First(); !FUrlQuery->Eof(); FUrlQuery->Next()) {
        const QString parentID = parent.AsString();
        const QString keyValue = key.AsString();
        // Rows with a key already seen, or with a blank parent, are skipped; QHash::insert
        // replaces, so if two rows with different keys share a parent, the later URL is kept.
        if (keys.contains(keyValue) || TQzStringHelper::Trim(parentID).isEmpty())
            continue;
        keys.insert(keyValue);
        FThumbName.insert(parentID, url.AsString());
    }
}

void TGridThumbsItem::LoadParentImages(const QString& ATableName, const QStringList& AFields,
                                       const QString& AOrderField)
{
    QVariantList ids;
    ids.reserve(FRefreshIDs.size());
    for (const TShopifyID& id : std::as_const(FRefreshIDs))
        ids.append(QString(id));
    // The text depends only on the number of ids: a page of 25 builds :id0 to :id24, a second page
    // of 25 reuses it, and a last page of 7 builds it again.
    if (!ids.isEmpty() && ids.size() != FParentImagesIDs) {
        // One row per record; the ids are bound, never pasted. SQLite takes
        // the other columns of a group from the row that holds its min(), so
        // the first row by the order field comes without any sorting.
        QStringList placeholders;
        for (qsizetype i = 0; i < ids.size(); ++i)
            placeholders.append(QStringLiteral(":id%1").arg(i));
        const QString parentField = QStringLiteral("id_parent");
        TShopifySqlBuilderHelper images = TShopifySqlBuilderHelper::New();
        images.Select();
        for (qsizetype i = 0; i < AFields.size(); ++i) {
            if (i > 0)
                images.Comma();
            // For products this gives min(position) as position, so the bare columns come from
            // each product's lowest-position row.
            if (AFields[i] == AOrderField)
                images.Append(QStringLiteral("min(%1)").arg(AOrderField)).Alias(AOrderField);
            else
                images.Fields({AFields[i]});
        }
        FParentImagesSQL = images.From()
                               .Table(ATableName)
                               .Where()
                               .Field(parentField)
                               .In(placeholders)
                               .GroupBy()
                               .Field(parentField)
                               .ToString();
        FParentImagesIDs = ids.size();
    }
    // No ids means an empty query, which leaves FThumbName empty.
    LoadThumbNames(ids.isEmpty() ? QString() : FParentImagesSQL, ids, QStringLiteral("id"));
}

void TGridThumbsItem::RequestFromCacheTask(
    const QString& ATaskName, const std::function<std::unique_ptr<TImageCacheTask>()>& ANew,
    const QStringList& AIDs) const
{
    std::shared_ptr<ICacheManager> manager;
    // Without a cache manager, nothing is asked; the ids simply keep no URL.
    if (!TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager)) {
        Log::w(QStringLiteral("TGridThumbsItem.RequestUrls: Service ICacheManager not found!!!"));
        return;
    }
    // An id without an image stays without a URL: asking for it again
    // would only bring the same empty answer.
    const QStringList ids = FImageRequests->Take(AIDs);
    // All of these ids have been asked for already.
    if (ids.isEmpty())
        return;
    // A task that has finished takes no more ids: they go to a new one.
    if (auto* running = dynamic_cast<TImageCacheTask*>(manager->FindTask(ATaskName));
        running && running->AddCacheIDs(ids, FImageRequests))
        return;
    std::unique_ptr<TImageCacheTask> task = ANew();
    task->AddCacheIDs(ids, FImageRequests);
    manager->AddTask(std::move(task), true);
}

void TGridThumbsItem::StartDownload(const TShopifyID& AID, const QString& AFileName,
                                    const QString& AUrl)
{
    // Nothing is done when there is no file name, the file is already cached, or a download for
    // this id is in flight.
    if (AFileName.isEmpty() || ImageCache().GetExists(AFileName) || FDownloads.contains(AID))
        return;
    // Core may be null, and then no download is possible.
    const std::shared_ptr<ITaskManager> tasks = Core ? Core->GetTaskManager() : nullptr;
    if (!tasks) {
        Log::w(QStringLiteral("TGridThumbsItem.StartDownload: no task manager"));
        return;
    }
    const TQzAliveFlag alive = FAlive;
    auto task = std::make_unique<TTaskHttpDownload>();
    task->SetArgs(QStringLiteral("id"), QString(AID))
        .SetArgs(QStringLiteral("filename"), AFileName)
        .SetArgs(QStringLiteral("url"), AUrl)
        .SetArgs(QStringLiteral("on_complete"),
                 QVariant::fromValue(TTaskNotifyEvent([this, alive](TTaskBase& ASender) {
                     // The task may finish after the provider has gone; alive keeps this from
                     // being touched then.
                     if (alive->load())
                         DownloadComplete(static_cast<TTaskHttpDownload&>(ASender));
                 })))
        .SetArgs(QStringLiteral("on_error"),
                 QVariant::fromValue(TTaskNotifyEvent([this, alive](TTaskBase& ASender) {
                     if (alive->load())
                         DownloadError(static_cast<TTaskHttpDownload&>(ASender));
                 })));
    // Marked before the task is queued, so a repaint before it starts does not queue a second one.
    FDownloads.insert(AID);
    tasks->AddTask(std::move(task));
}

void TGridThumbsItem::DownloadComplete(TTaskHttpDownload& ATask)
{
    FDownloads.remove(ATask.GetArgID());
    // Only a stream that is a QBuffer is stored in the image cache; the next GetThumb then finds
    // the file and makes the thumbnail.
    if (const auto* buffer = qobject_cast<const QBuffer*>(&ATask.GetStream()))
        ImageCache().Add(ATask.GetFileName(), buffer->data(), true);
    NotifyThumbsChanged();
}

void TGridThumbsItem::DownloadError(TTaskHttpDownload& ATask)
{
    const QString id = ATask.GetArgID();
    FDownloads.remove(id);
    // The no-image picture until the next Refresh.
    if (!TShopifyID(id).IsEmpty() && FThumbs.find(id) == FThumbs.end())
        FThumbs.emplace(id, std::make_unique<QImage>(FBitmapNo));
    NotifyThumbsChanged();
}

void TGridThumbsItem::ReloadUrls()
{
    // Errors are logged rather than thrown, because this also runs from queued main-thread calls.
    try {
        LoadUrls();
    } catch (const std::exception& E) {
        TUtils::ExceptionLog(*this, E, QStringLiteral("LoadUrls"));
    }
}

QImage TGridThumbsItem::MakeThumb(const QString& AFilePath, const QString& AClassName)
{
    const QImage image(AFilePath);
    if (image.isNull()) {
        Log::w(QStringLiteral("%1.GetThumb: %2 is no picture").arg(AClassName, AFilePath));
        return QImage();
    }
    // Aspect ratio is ignored: a 100 x 200 image is stretched to 50 x 50.
    return image.scaled(CThumbSize, CThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
