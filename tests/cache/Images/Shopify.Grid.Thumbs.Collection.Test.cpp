/*
 * Checks that a collection grid provider fetches collection images through one cache task in the
 * collections group. A collection with an image in the store shows the loading picture and then
 * its downloaded thumbnail. A collection without one shows the no-image picture.
 */
#include "GridThumbsTest.h"
#include "Shopify.Grid.Thumbs.Collection.h"

#include <QtCore/QFileInfo>

TEST_F(GridThumbsTest, CollectionImagesAreFetchedFromTheStoreAndShown)
{
    // Collection 5001 has an image in the store, 5004 has none.
    const TShopifyID withImage = FakeCatalogue::collectionId(5001);
    const TShopifyID withoutImage = FakeCatalogue::collectionId(5004);
    const auto thumbs = TGridThumbsItem::Create<TCollectionGridThumbs>("CollectionsG");
    EXPECT_EQ(thumbs->GetGridName(), "collectionsg");
    thumbs->Refresh({withImage, withoutImage});

    TCacheTask* task = FCacheManager->FindTask("image_collections_cache_task");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetGroup(), TCacheTaskGroups::Collections);
    // The URLs the task writes are read only after it ends, so every later check waits until the
    // manager holds no task.
    ASSERT_TRUE(WaitFor([this] { return FCacheManager->GetCount() == 0; }));

    EXPECT_EQ(*thumbs->GetThumb(withImage), LoadingPicture());
    ASSERT_TRUE(WaitFor([&] { return IsThumbnail(thumbs->GetThumb(withImage)); }));
    EXPECT_TRUE(QFileInfo(ImageFolder() + "c5001.png").isFile());
    EXPECT_EQ(*thumbs->GetThumb(withoutImage), NoImagePicture());
}
