#include "GridThumbsTest.h"
#include "Shopify.CacheTask.Images.h"
#include "Shopify.Grid.Thumbs.Product.h"

#include <QtCore/QJsonArray>

namespace {

QList<TShopifyID> ShopifyProductIds(int AFirst, int ALast)
{
    QList<TShopifyID> ids;
    for (int number = AFirst; number <= ALast; ++number)
        ids.append(FakeCatalogue::productId(number));
    return ids;
}

QStringList Texts(const QList<TShopifyID>& AIds)
{
    return QStringList(AIds.cbegin(), AIds.cend());
}

} // namespace

TEST_F(GridThumbsTest, ProductsWithoutAnImageRowAreAskedOfOneImageCacheTask)
{
    // Products 1002, 1003, 1004 and 1006 have no image row; in the store
    // 1003 and 1004 have images.
    for (const int number : {1001, 1005, 1007, 1008, 1009, 1010})
        AddImage("images", FakeCatalogue::productId(number), FakeCatalogue::imageId(number * 10),
                 QStringLiteral("p%1.png").arg(number));
    store().queueFault(FakeFault::hold("batch"));
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    thumbs->Refresh(ShopifyProductIds(1001, 1010));

    EXPECT_EQ(FCacheManager->GetCount(), 1);
    auto* task = dynamic_cast<TImageCacheTask*>(FCacheManager->FindTask("image_cache_task"));
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(store().waitForHold("batch"));
    const QStringList missing
        = Texts({ShopifyProductIds(1002, 1004) << ShopifyProductIds(1006, 1006)});
    QStringList asked;
    for (const QJsonValue& id : store().requestLog().first()[u"variables"][u"ids"].toArray())
        asked.append(id.toString());
    EXPECT_EQ(asked, missing);

    // The next page while the task runs: the same task takes the new ids.
    thumbs->Refresh(ShopifyProductIds(1001, 1012));
    EXPECT_EQ(FCacheManager->GetCount(), 1);
    EXPECT_EQ(task->GetCacheIDs(), missing + Texts(ShopifyProductIds(1011, 1012)));
    store().release();
    ASSERT_TRUE(WaitFor([this] { return FCacheManager->GetCount() == 0; }));

    // The URLs the task wrote are read again: those products download their
    // files, the others have none.
    for (const int number : {1003, 1004, 1012}) {
        SCOPED_TRACE(number);
        const TShopifyID id = FakeCatalogue::productId(number);
        EXPECT_EQ(*thumbs->GetThumb(id), LoadingPicture());
        ASSERT_TRUE(WaitFor([&] { return IsThumbnail(thumbs->GetThumb(id)); }));
    }
    for (const int number : {1002, 1006, 1011}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(*thumbs->GetThumb(FakeCatalogue::productId(number)), NoImagePicture());
    }
}

// A product without an image is asked of the store once while the provider
// lives, however often its page comes again: the answer would be the same.
// The user's Refresh of the page asks again, so that an image added in the
// store since shows.
TEST_F(GridThumbsTest, ARefreshAsksAgainForAProductWithoutAnImage)
{
    const TShopifyID product = FakeCatalogue::productId(1003);
    // When first asked, the product had no image yet.
    store().queueFault(FakeFault::status(200,
                                         R"({"data":{"nodes":[{"id":")" + QString(product).toUtf8()
                                             + R"(","images":{"edges":[]}}]}})",
                                         "application/json"));
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    const auto pageShown = [this, &thumbs, &product](bool AAskAgain) {
        thumbs->RefreshLater({product}, AAskAgain);
        // The first look reads the page's URLs and asks for those missing.
        thumbs->GetThumb(product);
        return WaitFor([this] { return FCacheManager->GetCount() == 0; });
    };

    ASSERT_TRUE(pageShown(false));
    EXPECT_EQ(*thumbs->GetThumb(product), NoImagePicture());
    ASSERT_TRUE(pageShown(false));
    EXPECT_EQ(store().requestLog().size(), 1) << "the page again asks nothing";

    ASSERT_TRUE(pageShown(true));
    EXPECT_EQ(store().requestLog().size(), 2);
    EXPECT_TRUE(WaitFor([&] { return IsThumbnail(thumbs->GetThumb(product)); }));
}

TEST_F(GridThumbsTest, AProductShowsTheImageAtTheFirstPosition)
{
    // Neither the ids nor the order of writing follow the positions.
    const TShopifyID product = FakeCatalogue::productId(1001);
    AddImage(product, FakeCatalogue::imageId(1), "third.png", 3);
    AddImage(product, FakeCatalogue::imageId(2), "first.png", 1);
    AddImage(product, FakeCatalogue::imageId(3), "second.png", 2);
    const TShopifyID other = FakeCatalogue::productId(1002);
    AddImage(other, FakeCatalogue::imageId(9), "first.png", 1);
    AddImage(other, FakeCatalogue::imageId(4), "fourth.png", 4);
    // Only the first image is on disk: any other would show the loading picture.
    CacheFile("first.png");
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");

    thumbs->Refresh({product, other});
    EXPECT_TRUE(IsThumbnail(thumbs->GetThumb(product)));
    EXPECT_TRUE(IsThumbnail(thumbs->GetThumb(other)));
}

TEST_F(GridThumbsTest, TheVariantProviderShowsTheImagesLinkedToVariantsAndAsksNobody)
{
    const TShopifyID product = FakeCatalogue::productId(1001);
    AddImage("images", product, FakeCatalogue::imageId(1), "linked.png");
    AddImage("images", product, FakeCatalogue::imageId(2), "unlinked.png");
    FCache.Exec("INSERT INTO variant_image (id, id_parent) VALUES "
                "('gid://shopify/ProductImage/1', 'gid://shopify/ProductVariant/11')");
    CacheFile("linked.png");
    CacheFile("unlinked.png");
    const auto thumbs = TGridThumbsItem::Create<TVariantGridThumbs>("DataG");
    EXPECT_EQ(thumbs->GetGridName(), "datag");

    thumbs->Refresh({product, FakeCatalogue::productId(1002)});
    EXPECT_TRUE(IsThumbnail(thumbs->GetThumb(FakeCatalogue::variantId(11))));
    EXPECT_EQ(*thumbs->GetThumb(FakeCatalogue::variantId(12)), NoImagePicture());
    thumbs->Refresh({FakeCatalogue::productId(1002)});
    EXPECT_EQ(*thumbs->GetThumb(FakeCatalogue::variantId(11)), NoImagePicture());
    EXPECT_EQ(FCacheManager->GetCount(), 0);
    EXPECT_TRUE(store().requestLog().isEmpty());
}

// A grid that painted its page before the URLs were known hears when the
// image cache task has written them, so that it paints again and its next
// GetThumb starts the downloads.
TEST_F(GridThumbsTest, AGridHearsWhenTheUrlsOfItsPageArrive)
{
    const auto thumbs = TGridThumbsItem::Create<TProductGridThumbs>("ProductG");
    int changes = 0;
    thumbs->SetOnThumbsChanged([&changes] { ++changes; });
    // Product 1003 has no image row; in the store it has images.
    const TShopifyID product = FakeCatalogue::productId(1003);
    thumbs->Refresh({product});
    EXPECT_EQ(*thumbs->GetThumb(product), NoImagePicture()) << "no URL yet";

    ASSERT_TRUE(WaitFor([&changes] { return changes > 0; }));
    EXPECT_EQ(*thumbs->GetThumb(product), LoadingPicture()) << "its URL read, its file asked for";
}
