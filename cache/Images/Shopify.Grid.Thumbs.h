#pragma once

// The thumbnails of the grids: TGridThumbsManager finds a grid's provider by
// the grid's name, and a provider (a TGridThumbsItem descendant) gives the
// 50 x 50 picture of each record on the page the grid shows.
//
// A provider knows the image URL of each record of the page, read from the
// cache database (LoadUrls, through a query it keeps). It makes a record's
// thumbnail from the image file in the image cache; when the file is missing
// it starts a download and shows the loading picture meanwhile, one download
// per record while it is in flight. A record without an image URL, a failed
// download and a file that does not decode show the no-image picture. URLs
// the cache does not know yet are asked of an image cache task (RequestUrls);
// when that task has written a batch, the provider reads its URLs again and
// the listener hears of it.
//
// Thumbnails made from files are kept across pages, by file (TMadeThumbs).
// While somebody listens for new thumbnails (SetOnThumbsChanged, as a grid
// does to paint them), a file is decoded and scaled on the provider's own
// pool, two at a time, the loading picture standing in until the listener
// hears that it is ready; the listener also hears when a download has ended.
// Without a listener, which could not learn when to ask again, a file is
// decoded at once. A list view model hands over each page with RefreshLater,
// so that the URLs are read once the page is on screen.
//
// Threads: everything runs on the main thread but the decoding. The image
// cache task's notice arrives in its worker and is passed to the main thread;
// a notice, a decoded thumbnail or a download that arrives after the provider
// is gone does nothing.
//
// Providers are made with Create, which runs the second construction phase:
//
//     auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
//     Core->GetGridThumbsManager()->AddItem(thumbs);

#include "Qz.Classes.h"
#include "Qz.Threading.h"
#include "Shopify.Grid.Thumbs.Made.h"
#include "Shopify.Services.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TFDQuery;
class TImageCacheTask;
class TImageRequests;
class TTaskHttpDownload;

class TGridThumbsManager : public TQzObject, public IGridThumbsManager
{
public:
    TGridThumbsManager() = default;
    TGridThumbsManager(const TGridThumbsManager&) = delete;
    TGridThumbsManager& operator=(const TGridThumbsManager&) = delete;

    void AddItem(std::shared_ptr<IGridThumbsItem> AItem) override;
    void RemoveItem(const std::shared_ptr<IGridThumbsItem>& AItem) override;
    std::shared_ptr<IGridThumbsItem> FindItem(const QString& AGridName) const override;

    int GetCount() const { return int(FItems.size()); }

private:
    std::vector<std::shared_ptr<IGridThumbsItem>> FItems;
};

class TGridThumbsItem : public TQzObject, public IGridThumbsItem
{
public:
    static constexpr int CThumbSize = 50;
    // Files decoded at once on the provider's pool.
    static constexpr int CDecodeThreads = 2;

    // A provider of class T for the grid, both construction phases run.
    template <typename T> static std::shared_ptr<T> Create(const QString& AGridName)
    {
        static_assert(std::is_base_of_v<TGridThumbsItem, T>);
        auto item = std::make_shared<T>(AGridName);
        item->AfterConstruction();
        return item;
    }

    // Use Create.
    explicit TGridThumbsItem(const QString& AGridName);
    ~TGridThumbsItem() override;
    TGridThumbsItem(const TGridThumbsItem&) = delete;
    TGridThumbsItem& operator=(const TGridThumbsItem&) = delete;

    QString GetGridName() const override { return FGridName; }
    const QImage* GetThumb(const TShopifyID& AID) override { return DoGetThumb(AID); }
    // Forgets the page before, reads the URLs of the ids and asks for those
    // the cache does not know.
    void Refresh(const QList<TShopifyID>& AIDs) override;
    void Clear() override { DoClear(); }
    void SetOnThumbsChanged(std::function<void()> AValue) override;

    // As Refresh, for a page about to be shown: the URLs are read, and those
    // the cache does not know asked for, by the first GetThumb or, when none
    // comes first, once the main thread has nothing else to do (the listener
    // then hears of it). With AAskAgain (the user refreshed the page), the
    // images of the ids without a URL are asked of the store again, also
    // when they were asked before: one may have been added since.
    void RefreshLater(const QList<TShopifyID>& AIDs, bool AAskAgain = false);

protected:
    // Second construction phase: loads the placeholders and listens for the
    // cache message. An override calls the base.
    virtual void AfterConstruction();
    // The loading and no-image pictures, from the application's resources.
    virtual void LoadPlaceholders();
    // Reads the URL of each id of RefreshIDs from the cache (SetThumbNames).
    virtual void LoadUrls() = 0;
    // Forgets the ids, the URLs and the thumbnails.
    virtual void DoClear();
    // Asks for the URLs of ids the cache does not know.
    virtual void RequestUrls(const QStringList& AIDs) = 0;
    virtual const QImage* DoGetThumb(const TShopifyID& AID);
    // The message after which the URLs are read again.
    virtual std::type_index GetCacheMessageClass() const;

    const QList<TShopifyID>& RefreshIDs() const { return FRefreshIDs; }
    // Runs the query on the cache, AValues bound to its parameters in the
    // order they first appear, and keeps id_parent -> originalSrc as the URLs
    // of the rows whose id_parent is not blank; of rows with the same
    // AKeyField, the first. A blank query runs nothing and leaves no URL.
    void LoadThumbNames(const QString& ASQL, const QVariantList& AValues, const QString& AKeyField);
    // LoadThumbNames of one image row of ATableName per id of RefreshIDs:
    // of the rows whose id_parent is one of the ids, AFields, ordered by
    // AOrderField when one is given, then grouped by id_parent, keyed by id.
    // No ids, no query. The text is made again only for another number of
    // ids.
    void LoadParentImages(const QString& ATableName, const QStringList& AFields,
                          const QString& AOrderField = QString());
    // Hands the ids not asked for yet to the running image cache task of
    // that name, or, when there is none or it has finished, to a new one
    // started with them. An id is asked once while this provider lives,
    // unless its task gave it up unanswered or RefreshLater asked again.
    void RequestFromCacheTask(const QString& ATaskName,
                              const std::function<std::unique_ptr<TImageCacheTask>()>& ANew,
                              const QStringList& AIDs) const;

private:
    void StartDownload(const TShopifyID& AID, const QString& AFileName, const QString& AUrl);
    void DownloadComplete(TTaskHttpDownload& ATask);
    void DownloadError(TTaskHttpDownload& ATask);
    // LoadUrls, its errors logged.
    void ReloadUrls();
    // The URLs of the page, then RequestUrls of the ids without one.
    void LoadPageUrls();
    // The page's URLs when RefreshLater left them to be read.
    void LoadPendingUrls();
    // The thumbnail of the record whose image is the cached file: kept, made
    // now, or, while somebody listens, the loading picture until the pool
    // has made it.
    const QImage* ThumbOfFile(const TShopifyID& AID, const QString& AFilePath);
    // AThumb becomes the record's thumbnail until the next page.
    const QImage* StoreThumb(const TShopifyID& AID, const QImage& AThumb);
    // Decodes the file on the pool, unless that is under way already.
    void StartDecode(const QString& AFilePath, const TThumbFileStamp& AStamp);
    // Main thread: a file decoded on the pool; the records of the page that
    // wait for it get its thumbnail.
    void DecodeDone(const QString& AFilePath, const TThumbFileStamp& AStamp, const QImage& AThumb);
    void NotifyThumbsChanged() const;
    // The file scaled to the thumbnail size; null when it does not decode
    // (logged under AClassName). Any thread.
    static QImage MakeThumb(const QString& AFilePath, const QString& AClassName);

    QString FGridName;
    QList<TShopifyID> FRefreshIDs;
    QImage FBitmapLoad;
    QImage FBitmapNo;
    std::unordered_map<QString, std::unique_ptr<QImage>> FThumbs;
    QHash<QString, QString> FThumbName;
    // The ids whose download is in flight.
    QSet<QString> FDownloads;
    TMadeThumbs FMadeThumbs;
    // The files being decoded on the pool, and the records of the page that
    // wait for one of them (id -> file).
    QSet<QString> FDecoding;
    QHash<QString, QString> FWaitingFor;
    std::function<void()> FOnThumbsChanged;
    // The page's URLs are still to be read; a call that reads them is queued.
    bool FUrlsPending = false;
    bool FUrlsQueued = false;
    // The query of the URLs, kept with its statement; the text it was made
    // for by LoadParentImages and the number of ids in it.
    std::unique_ptr<TFDQuery> FUrlQuery;
    QString FParentImagesSQL;
    qsizetype FParentImagesIDs = -1;
    std::shared_ptr<std::atomic<bool>> FAlive;
    // The ids asked of the image cache tasks.
    const std::shared_ptr<TImageRequests> FImageRequests;
    // The message class listened to, as subscribed.
    std::type_index FMessageClass = typeid(void);
    int FSubscription = 0;
    // Last, so that it is the first to go: work still queued finds the
    // provider gone and does nothing.
    TQzThreadPool FDecoder {CDecodeThreads};
};
