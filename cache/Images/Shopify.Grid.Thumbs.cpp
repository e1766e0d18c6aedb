#include "Shopify.Grid.Thumbs.h"

#include "Qz.Entity.h"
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

#include <algorithm>
#include <utility>

// Resources compiled into a static library are registered by hand, outside
// any namespace.
static void InitThumbResources()
{
    static const bool initialized = [] {
        Q_INIT_RESOURCE(thumbs);
        return true;
    }();
    Q_UNUSED(initialized);
}

// --- TGridThumbsManager -----------------------------------------------------

void TGridThumbsManager::AddItem(std::shared_ptr<IGridThumbsItem> AItem)
{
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
{
}

TGridThumbsItem::~TGridThumbsItem()
{
    FAlive->store(false);
    if (FSubscription != 0)
        TMessageManager::DefaultManager().Unsubscribe(FMessageClass, FSubscription);
}

void TGridThumbsItem::AfterConstruction()
{
    LoadPlaceholders();
    // The notice comes in the cache task's worker; the URLs are read again on
    // the main thread, where GetThumb reads them.
    const TQzAliveFlag alive = FAlive;
    FMessageClass = GetCacheMessageClass();
    FSubscription = TMessageManager::DefaultManager().SubscribeToMessage(
        FMessageClass, [this, alive](const TMessageBase&) {
            TMainThread::Queue(alive, [this] { ReloadUrls(); });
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
    ReloadUrls();
    QStringList missing;
    for (const TShopifyID& id : std::as_const(FRefreshIDs)) {
        if (!FThumbName.contains(id))
            missing.append(id);
    }
    if (!missing.isEmpty())
        RequestUrls(missing);
}

void TGridThumbsItem::DoClear()
{
    FRefreshIDs.clear();
    FThumbName.clear();
    FThumbs.clear();
}

const QImage* TGridThumbsItem::DoGetThumb(const TShopifyID& AID)
{
    if (AID.IsEmpty())
        return nullptr;
    if (const auto thumb = FThumbs.find(AID); thumb != FThumbs.end())
        return thumb->second.get();
    const auto url = FThumbName.constFind(AID);
    if (url == FThumbName.cend())
        return &FBitmapNo;

    const QString fileName = TUtils::Url2FileName(*url);
    if (!TQzStringHelper::Trim(*url).isEmpty() && ImageCache().GetExists(fileName)) {
        auto created = FThumbs.emplace(AID, CreateThumb(ImageCache().GetFilePath(fileName)));
        return created.first->second.get();
    }
    StartDownload(AID, fileName, *url);
    return &FBitmapLoad;
}

std::type_index TGridThumbsItem::GetCacheMessageClass() const
{
    return typeid(TMessageCacheTask);
}

void TGridThumbsItem::LoadThumbNames(const QString& ASQL, const TFDParams& AParams,
                                     const QString& ATableName, const QString& AKeyField)
{
    FThumbName.clear();
    std::shared_ptr<IDataConnection> database;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), database))
        throw EInvalidOperation(QStringLiteral("No cache database is registered"));
    TEntityList rows(ATableName, {AKeyField});
    database->OpenEntityList(ASQL, rows, AParams);
    for (const auto& [key, row] : rows.ItemsList().ToArrayByIndex()) {
        const QString parent = row->GetValueAsString(QStringLiteral("id_parent"));
        if (!TQzStringHelper::Trim(parent).isEmpty())
            FThumbName.insert(parent, row->GetValueAsString(QStringLiteral("originalSrc")));
    }
}

void TGridThumbsItem::LoadParentImages(const QString& ATableName, const QStringList& AFields,
                                       const QString& AOrderField)
{
    TFDParams params;
    QString sql;
    if (!FRefreshIDs.isEmpty()) {
        // One row per record; the ids are bound, never pasted. SQLite takes
        // the other columns of a group from the row that holds its min(), so
        // the first row by the order field comes without any sorting.
        const QString parentField = QStringLiteral("id_parent");
        TShopifySqlBuilderHelper images = TShopifySqlBuilderHelper::New();
        images.Select();
        for (qsizetype i = 0; i < AFields.size(); ++i) {
            if (i > 0)
                images.Comma();
            if (AFields[i] == AOrderField)
                images.Append(QStringLiteral("min(%1)").arg(AOrderField)).Alias(AOrderField);
            else
                images.Fields({AFields[i]});
        }
        sql = images.From()
                  .Table(ATableName)
                  .Where()
                  .Field(parentField)
                  .In(BindIDs(FRefreshIDs, params))
                  .GroupBy()
                  .Field(parentField)
                  .ToString();
    }
    LoadThumbNames(sql, params, ATableName, QStringLiteral("id"));
}

QStringList TGridThumbsItem::BindIDs(const QList<TShopifyID>& AIDs, TFDParams& AParams)
{
    QStringList placeholders;
    placeholders.reserve(AIDs.size());
    for (const TShopifyID& id : AIDs) {
        const QString name = QStringLiteral("id%1").arg(placeholders.size());
        AParams.Add(name).SetValue(QString(id));
        placeholders.append(u':' + name);
    }
    return placeholders;
}

void TGridThumbsItem::RequestFromCacheTask(
    const QString& ATaskName, const std::function<std::unique_ptr<TImageCacheTask>()>& ANew,
    const QStringList& AIDs)
{
    std::shared_ptr<ICacheManager> manager;
    if (!TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager)) {
        Log::w(QStringLiteral("TGridThumbsItem.RequestUrls: Service ICacheManager not found!!!"));
        return;
    }
    // A task that has finished takes no more ids: they go to a new one.
    if (auto* running = dynamic_cast<TImageCacheTask*>(manager->FindTask(ATaskName));
        running && running->AddCacheIDs(AIDs))
        return;
    std::unique_ptr<TImageCacheTask> task = ANew();
    task->SetArgs(QStringLiteral("cache_ids"), AIDs);
    manager->AddTask(std::move(task), true);
}

void TGridThumbsItem::StartDownload(const TShopifyID& AID, const QString& AFileName,
                                    const QString& AUrl)
{
    if (AFileName.isEmpty() || ImageCache().GetExists(AFileName) || FDownloads.contains(AID))
        return;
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
                     if (alive->load())
                         DownloadComplete(static_cast<TTaskHttpDownload&>(ASender));
                 })))
        .SetArgs(QStringLiteral("on_error"),
                 QVariant::fromValue(TTaskNotifyEvent([this, alive](TTaskBase& ASender) {
                     if (alive->load())
                         DownloadError(static_cast<TTaskHttpDownload&>(ASender));
                 })));
    FDownloads.insert(AID);
    tasks->AddTask(std::move(task));
}

void TGridThumbsItem::DownloadComplete(TTaskHttpDownload& ATask)
{
    FDownloads.remove(ATask.GetArgID());
    if (const auto* buffer = qobject_cast<const QBuffer*>(&ATask.GetStream()))
        ImageCache().Add(ATask.GetFileName(), buffer->data(), true);
}

void TGridThumbsItem::DownloadError(TTaskHttpDownload& ATask)
{
    const QString id = ATask.GetArgID();
    FDownloads.remove(id);
    // The no-image picture until the next Refresh.
    if (!TShopifyID(id).IsEmpty() && FThumbs.find(id) == FThumbs.end())
        FThumbs.emplace(id, std::make_unique<QImage>(FBitmapNo));
}

void TGridThumbsItem::ReloadUrls()
{
    try {
        LoadUrls();
    } catch (const std::exception& E) {
        TUtils::ExceptionLog(*this, E, QStringLiteral("LoadUrls"));
    }
}

std::unique_ptr<QImage> TGridThumbsItem::CreateThumb(const QString& AFilePath) const
{
    const QImage image(AFilePath);
    if (image.isNull()) {
        Log::w(QStringLiteral("%1.GetThumb: %2 is no picture").arg(ClassName(), AFilePath));
        return std::make_unique<QImage>(FBitmapNo);
    }
    return std::make_unique<QImage>(
        image.scaled(CThumbSize, CThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
