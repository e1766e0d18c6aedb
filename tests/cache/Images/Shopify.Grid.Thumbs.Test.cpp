/*
 * Tests the grid thumb providers and the manager that finds them by name. A thumb is nothing, the
 * no-image picture, the loading picture or a scaled cached file. A missing file is downloaded once
 * into the store's image folder, and thumbnails are made on the pool and kept for later pages. A
 * provider destroyed before a download or thumbnail ends gets nothing back. Each test adds image
 * rows and files, hands a page of ids to Refresh or RefreshLater, then reads GetThumb, waiting on
 * the main thread where the work runs later.
 */
#include "GridThumbsTest.h"
#include "Shopify.Grid.Thumbs.Collection.h"
#include "Shopify.Grid.Thumbs.Product.h"

#include <QtCore/QFileInfo>

namespace {

// A product whose image rows each test adds itself.
const QString Product = FakeCatalogue::productId(1001);

} // namespace

TEST_F(GridThumbsTest, TheManagerFindsAProviderByItsNameInAnyLetterCase)
{
    TGridThumbsManager manager;
    // Given with spaces and mixed case, the name is kept trimmed and lower-cased.
    const auto products = TGridThumbsItem::Create<TProductGridThumbs>("  ProductG ");
    const auto collections = TGridThumbsItem::Create<TCollectionGridThumbs>("CollectionsG");
    manager.AddItem(products);
    manager.AddItem(collections);
    // Adding the same provider again, or null, leaves the count at two.
    manager.AddItem(products);
    manager.AddItem(nullptr);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(products->GetGridName(), "productg");

    // Lookup ignores letter case but not spaces: a leading space or an empty name finds nothing.
    const std::pair<const char*, std::shared_ptr<IGridThumbsItem>> cases[] = {
        {"ProductG", products}, {"PRODUCTG", products},        {"productg", products},
        {" ProductG", nullptr}, {"collectionsg", collections}, {"", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(manager.FindItem(name), expected);
    }
    // Removal takes the provider out of both the lookup and the count.
    manager.RemoveItem(products);
    EXPECT_EQ(manager.FindItem("ProductG"), nullptr);
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(GridThumbsTest, AThumbIsNothingTheNoImagePictureOrTheCachedFileScaled)
{
    AddImage("images", Product, "gid://shopify/ProductImage/1", "cached.png");
    AddImage("images", FakeCatalogue::productId(1003), "gid://shopify/ProductImage/2",
             "broken.png");
    CacheFile("cached.png");
    // These bytes are no picture, so making the thumbnail fails and the no-image picture shows.
    ASSERT_TRUE(ImageCache().Add("broken.png", "no picture", true));
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    thumbs->Refresh({Product, FakeCatalogue::productId(1003)});

    // An empty or blank id gives no image at all, not the no-image picture.
    EXPECT_EQ(thumbs->GetThumb(TShopifyID()), nullptr);
    EXPECT_EQ(thumbs->GetThumb(" "), nullptr);
    // An id without a URL.
    const QImage* none = thumbs->GetThumb(FakeCatalogue::productId(1002));
    ASSERT_NE(none, nullptr);
    // The no-image picture is 48 by 48.
    EXPECT_EQ(none->size(), QSize(48, 48));
    EXPECT_EQ(*none, NoImagePicture());
    // A cached file, made once.
    const QImage* thumb = thumbs->GetThumb(Product);
    EXPECT_TRUE(IsThumbnail(thumb));
    // The centre pixel shows the thumbnail comes from cached.png and not from a placeholder.
    EXPECT_EQ(thumb->pixelColor(25, 25), QColor(200, 40, 40));
    // The same pointer on a second call shows the thumbnail is made once and kept.
    EXPECT_EQ(thumbs->GetThumb(Product), thumb);
    // A file that is no picture.
    const QImage* broken = thumbs->GetThumb(FakeCatalogue::productId(1003));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(*broken, NoImagePicture());
    // Nothing was asked of the store.
    EXPECT_EQ(FCacheManager->GetCount(), 0);
    EXPECT_TRUE(store().requestLog().isEmpty());
}

TEST_F(GridThumbsTest, AnIdHoldingAQuoteFindsItsUrl)
{
    // Single and double quotes in the ids check that each id reaches the database without breaking
    // the query.
    const QString product = "gid://shopify/Product/1'2";
    const QString collection = "gid://shopify/Collection/5'0\"";
    const QString variant = "gid://shopify/ProductVariant/8'8";
    AddImage("images", product, "gid://shopify/ProductImage/1'1", "quoted.png");
    AddImage("collection_image", collection, "gid://shopify/CollectionImage/3'3", "quoted.png");
    // The link is inserted with bound parameters because the ids hold a quote.
    TFDParams link;
    link.Add("id").SetValue("gid://shopify/ProductImage/1'1");
    link.Add("id_parent").SetValue(variant);
    FCache.Database().ExecSQL("INSERT INTO variant_image (id, id_parent) VALUES (:id, :id_parent)",
                              link);
    CacheFile("quoted.png");

    struct TCase
    {
        const char* Name;
        std::shared_ptr<TGridThumbsItem> Thumbs;
        QString Refreshed;
        QString Shown;
    };
    // The variant provider is refreshed with the product id but read by the variant id linked to
    // the image.
    const TCase cases[] = {
        {"products", TGridThumbsItem::Create<TProductGridThumbs>("ProductG"), product, product},
        {"collections", TGridThumbsItem::Create<TCollectionGridThumbs>("CollectionsG"), collection,
         collection},
        {"variants", TGridThumbsItem::Create<TVariantGridThumbs>("DataG"), product, variant},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        test.Thumbs->Refresh({test.Refreshed});
        EXPECT_TRUE(IsThumbnail(test.Thumbs->GetThumb(test.Shown)));
    }
    EXPECT_EQ(FCacheManager->GetCount(), 0);
}

TEST_F(GridThumbsTest, AMissingFileIsDownloadedOnceIntoTheStoresImageFolder)
{
    const QString path = "shop/products/p1001-1.png";
    store().setFile(path, 200, 1000);
    AddImage("images", Product, "gid://shopify/ProductImage/1", "p1001-1.png");
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    thumbs->Refresh({Product});

    // Repeated asks while the download runs each show the loading picture; the hit count below
    // shows only one download started.
    for (int i = 0; i < 5; ++i) {
        const QImage* loading = thumbs->GetThumb(Product);
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(*loading, LoadingPicture());
    }
    const QString file = ImageFolder() + "p1001-1.png";
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(file).isFile(); }));
    EXPECT_TRUE(IsThumbnail(thumbs->GetThumb(Product)));
    EXPECT_EQ(store().fileHits(path), 1);
    EXPECT_FALSE(QImage(file).isNull());
}

TEST_F(GridThumbsTest, AFailedDownloadShowsTheNoImagePictureUntilTheNextRefresh)
{
    const QString path = "shop/products/gone.png";
    // The store answers 404, so the download fails and no file is written.
    store().setFile(path, 404);
    AddImage("images", Product, "gid://shopify/ProductImage/1", "gone.png");
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    thumbs->Refresh({Product});

    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture());
    ASSERT_TRUE(WaitFor([&] { return *thumbs->GetThumb(Product) != LoadingPicture(); }));
    EXPECT_EQ(*thumbs->GetThumb(Product), NoImagePicture());
    EXPECT_EQ(store().fileHits(path), 1);
    EXPECT_FALSE(QFileInfo::exists(ImageFolder() + "gone.png"));

    // The next page asks again.
    thumbs->Refresh({Product});
    // The Refresh clears the failure, so the product is downloaded again and the store is hit a
    // second time.
    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture());
    ASSERT_TRUE(WaitFor([&] { return store().fileHits(path) == 2; }));
}

TEST_F(GridThumbsTest, ADownloadThatEndsAfterTheProviderIsGoneDoesNothing)
{
    const QString path = "shop/products/late.png";
    store().setFile(path, 200, 500);
    AddImage("images", Product, "gid://shopify/ProductImage/1", "late.png");
    auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    thumbs->Refresh({Product});
    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture());
    // The provider is destroyed while its download is still running.
    thumbs.reset();

    ASSERT_TRUE(WaitFor([&] { return store().fileHits(path) == 1; }));
    // Waits the quiet period with a condition that never holds, so any late callback has time to
    // run; none may write the file.
    TMainThread::WaitFor([] { return false; }, QuietMs);
    EXPECT_FALSE(QFileInfo::exists(ImageFolder() + "late.png"));
}

TEST_F(GridThumbsTest, WhileAGridListensFilesAreMadeOnThePoolAndKeptForLaterPages)
{
    AddImage("images", Product, "gid://shopify/ProductImage/1", "cached.png");
    AddImage("images", FakeCatalogue::productId(1003), "gid://shopify/ProductImage/2",
             "broken.png");
    CacheFile("cached.png");
    ASSERT_TRUE(ImageCache().Add("broken.png", "no picture", true));
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    int changes = 0;
    thumbs->SetOnThumbsChanged([&changes] { ++changes; });
    const auto shown = [&thumbs] {
        return IsThumbnail(thumbs->GetThumb(Product))
            && *thumbs->GetThumb(FakeCatalogue::productId(1003)) == NoImagePicture();
    };

    thumbs->Refresh({Product, FakeCatalogue::productId(1003)});
    // Before the pool has made them, both the good and the broken file show the loading picture.
    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture());
    EXPECT_EQ(*thumbs->GetThumb(FakeCatalogue::productId(1003)), LoadingPicture());
    ASSERT_TRUE(WaitFor(shown));
    // The grid was told at least once when the made thumbnails came back.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(thumbs->GetThumb(Product)->pixelColor(25, 25), QColor(200, 40, 40));

    // The next page has them at once.
    thumbs->Refresh({Product, FakeCatalogue::productId(1003)});
    // The same page again shows the kept thumbnails at once, with no loading picture.
    EXPECT_TRUE(shown());

    // A file written again is made again.
    QImage other(60, 40, QImage::Format_RGB32);
    other.fill(QColor(40, 40, 200));
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    other.save(&bytes, "PNG");
    // cached.png is rewritten as a blue image of another size, so the kept thumbnail is not
    // reused: loading shows until a blue one is made.
    ASSERT_TRUE(ImageCache().Add("cached.png", bytes.data(), true));
    thumbs->Refresh({Product});
    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture());
    ASSERT_TRUE(WaitFor([&thumbs] {
        return IsThumbnail(thumbs->GetThumb(Product))
            && thumbs->GetThumb(Product)->pixelColor(25, 25) == QColor(40, 40, 200);
    }));
    EXPECT_EQ(FCacheManager->GetCount(), 0);
}

TEST_F(GridThumbsTest, APageLeftForLaterIsReadAtTheFirstAskOrWhenTheMainThreadIsFree)
{
    AddImage("images", Product, "gid://shopify/ProductImage/1", "cached.png");
    CacheFile("cached.png");
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    int changes = 0;
    thumbs->SetOnThumbsChanged([&changes] { ++changes; });

    // Product 1002 has no image row: it is asked of an image cache task once
    // the page is read.
    thumbs->RefreshLater({Product, FakeCatalogue::productId(1002)});
    // RefreshLater reads nothing at once, so no cache task exists yet.
    EXPECT_EQ(FCacheManager->GetCount(), 0) << "nothing read yet";
    // The page is read when the main thread is free. By the change event, the id without a row has
    // started an image cache task.
    ASSERT_TRUE(WaitFor([&changes] { return changes > 0; }));
    EXPECT_NE(FCacheManager->FindTask("image_cache_task"), nullptr);

    // Asked for at once, the page is read then.
    thumbs->RefreshLater({Product});
    // GetThumb reads the pending page at once, so the URL is known and its file is already being
    // made.
    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture()) << "a URL, its file being made";
    ASSERT_TRUE(WaitFor([&thumbs] { return IsThumbnail(thumbs->GetThumb(Product)); }));
}

TEST_F(GridThumbsTest, AThumbnailMadeAfterTheProviderIsGoneIsDropped)
{
    AddImage("images", Product, "gid://shopify/ProductImage/1", "cached.png");
    CacheFile("cached.png");
    auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    int changes = 0;
    thumbs->SetOnThumbsChanged([&changes] { ++changes; });
    thumbs->Refresh({Product});
    EXPECT_EQ(*thumbs->GetThumb(Product), LoadingPicture());
    // The provider is destroyed while the pool makes its thumbnail; the finished thumbnail must
    // not raise the change event.
    thumbs.reset();

    TMainThread::WaitFor([] { return false; }, QuietMs);
    EXPECT_EQ(changes, 0);
}
