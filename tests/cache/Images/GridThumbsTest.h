#pragma once

// What the thumbnail providers' tests share: the fake store's cache database
// and image folder in a temporary home, a core with a task manager for the
// downloads, and a cache manager for the image cache tasks.

#include "QtPrinters.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.CacheManager.h"
#include "Shopify.Classes.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.Tasks.h"
#include "TestAppFolder.h"
#include "TestCacheStore.h"
#include "TestCore.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>

class GridThumbsTest : public FakeStoreTest
{
protected:
    static constexpr int WaitMs = 60000;
    // How long a test watches for something that must not happen.
    static constexpr int QuietMs = 1500;

    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FCore->SetTaskManager(FTasks);
        TPlatformServicesHelper::HAddPlatformService<ICacheManager>(ICacheManager::IID(),
                                                                    FCacheManager);
        ImageCache().SetCacheDir(TShopifyPath::GetCacheImageDir(store().storeName()));
    }
    void TearDown() override
    {
        FCacheManager->Clear();
        FTasks->Clear();
        TPlatformServicesHelper::HRemovePlatformService(ICacheManager::IID());
    }

    // Where the store's images are kept.
    QString ImageFolder() const
    {
        return TestAppFolder(FCache.HomePath()) + "/Cache/" + store().storeName() + "/Images/";
    }
    // A URL of the fake store's file endpoint, with a query as the store's CDN has.
    static QString ImageUrl(const QString& AFileName)
    {
        return store().cdnUrl("shop/products/" + AFileName) + "?v=1656670830";
    }
    // A picture of 120 x 80 in the image cache.
    static void CacheFile(const QString& AFileName)
    {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        picture.save(&bytes, "PNG");
        ASSERT_TRUE(ImageCache().Add(AFileName, bytes.data(), true));
    }
    void AddImage(const QString& ATable, const QString& AParent, const QString& AImageId,
                  const QString& AFileName)
    {
        TFDParams params;
        params.Add("id").SetValue(AImageId);
        params.Add("id_parent").SetValue(AParent);
        params.Add("url").SetValue(ImageUrl(AFileName));
        FCache.Database().ExecSQL("INSERT INTO " + ATable
                                      + " (id, id_parent, originalSrc) "
                                        "VALUES (:id, :id_parent, :url)",
                                  params);
    }
    // A product image at a position in the product's list.
    void AddImage(const QString& AParent, const QString& AImageId, const QString& AFileName,
                  int APosition)
    {
        AddImage("images", AParent, AImageId, AFileName);
        TFDParams params;
        params.Add("id").SetValue(AImageId);
        params.Add("position").SetValue(APosition);
        FCache.Database().ExecSQL("UPDATE images SET position = :position WHERE id = :id", params);
    }

    // A thumbnail made from a file: the size, and neither placeholder.
    static bool IsThumbnail(const QImage* AImage)
    {
        return AImage && AImage->size() == QSize(50, 50) && *AImage != LoadingPicture()
            && *AImage != NoImagePicture();
    }
    static QImage LoadingPicture() { return QImage(":/RCDATA/thumb_load_image"); }
    static QImage NoImagePicture() { return QImage(":/RCDATA/thumb_no_image"); }

    static bool WaitFor(const std::function<bool()>& ACondition)
    {
        return TMainThread::WaitFor(ACondition, WaitMs);
    }

    TTestCacheStore FCache;
    TTestCoreScope FCore;
    std::shared_ptr<TTaskManager> FTasks = std::make_shared<TTaskManager>();
    std::shared_ptr<TCacheManager> FCacheManager = std::make_shared<TCacheManager>();
};
