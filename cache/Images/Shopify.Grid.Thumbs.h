#pragma once

// The thumbnails of the grids: TGridThumbsManager finds a grid's provider by
// the grid's name, and a provider (a TGridThumbsItem descendant) gives the
// 50 x 50 picture of each record on the page the grid shows.
//
// A provider knows the image URL of each record of the page, read from the
// cache database (LoadUrls). It makes a record's thumbnail from the image
// file in the image cache; when the file is missing it starts a download and
// shows the loading picture meanwhile, one download per record while it is
// in flight. A record without an image URL, a failed download and a file
// that does not decode show the no-image picture. URLs the cache does not
// know yet are asked of an image cache task (RequestUrls); when that task has
// written a batch, the provider reads its URLs again.
//
// Threads: everything runs on the main thread. The image cache task's notice
// arrives in its worker and is passed to the main thread; a notice or a
// download that arrives after the provider is gone does nothing.
//
// Providers are made with Create, which runs the second construction phase:
//
//     auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
//     Core->GetGridThumbsManager()->AddItem(thumbs);

#include "Qz.Classes.h"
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

class TEntityList;
class TFDParams;
class TImageCacheTask;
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
    // Runs the query on the cache into an entity list of ATableName keyed by
    // AKeyField, and keeps id_parent -> originalSrc of every row whose
    // id_parent is not blank as the URLs. A blank query runs nothing and
    // leaves no URL.
    void LoadThumbNames(const QString& ASQL, const TFDParams& AParams, const QString& ATableName,
                        const QString& AKeyField);
    // LoadThumbNames of one image row of ATableName per id of RefreshIDs:
    // of the rows whose id_parent is one of the ids, AFields, ordered by
    // AOrderField when one is given, then grouped by id_parent. No ids, no
    // query.
    void LoadParentImages(const QString& ATableName, const QStringList& AFields,
                          const QString& AOrderField = QString());
    // Adds a parameter per id (id0, id1, ...) and returns their placeholders.
    static QStringList BindIDs(const QList<TShopifyID>& AIDs, TFDParams& AParams);
    // Hands the ids to the running image cache task of that name, or, when
    // there is none or it has finished, to a new one started with them.
    static void RequestFromCacheTask(const QString& ATaskName,
                                     const std::function<std::unique_ptr<TImageCacheTask>()>& ANew,
                                     const QStringList& AIDs);

private:
    void StartDownload(const TShopifyID& AID, const QString& AFileName, const QString& AUrl);
    void DownloadComplete(TTaskHttpDownload& ATask);
    void DownloadError(TTaskHttpDownload& ATask);
    // LoadUrls, its errors logged.
    void ReloadUrls();
    // The file scaled to the thumbnail size; the no-image picture when it
    // does not decode.
    std::unique_ptr<QImage> CreateThumb(const QString& AFilePath) const;

    QString FGridName;
    QList<TShopifyID> FRefreshIDs;
    QImage FBitmapLoad;
    QImage FBitmapNo;
    std::unordered_map<QString, std::unique_ptr<QImage>> FThumbs;
    QHash<QString, QString> FThumbName;
    // The ids whose download is in flight.
    QSet<QString> FDownloads;
    std::shared_ptr<std::atomic<bool>> FAlive;
    // The message class listened to, as subscribed.
    std::type_index FMessageClass = typeid(void);
    int FSubscription = 0;
};
