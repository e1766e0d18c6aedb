/*
 * Tests deleting product image rows from the cache database. SetUp points the core's data
 * connection at a test database and inserts four images, three of them under product A. The
 * removal is tried both for the rows a refreshed model holds and for a list of ids.
 */
#include "QtPrinters.h"
#include "Shopify.Model.CacheData.Product.Images.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"

#include <gtest/gtest.h>

namespace {

class ProductImagesCacheDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCore->SetDataConnection(FDatabase.App());
        FDatabase.Exec("INSERT INTO images (id, id_parent) VALUES ('img 1', 'product A'), "
                       "('img 2', 'product A'), ('img 3', 'product B'), ('img 4', 'product A')");
    }

    QStringList Images()
    {
        QStringList ids;
        // Ordering by rowid lists the ids in insertion order.
        for (const QVariantList& row : FDatabase.Rows("SELECT id FROM images ORDER BY rowid"))
            ids.append(row.first().toString());
        return ids;
    }

    TTestCoreScope FCore;
    TestCacheDatabase FDatabase;
};

} // namespace

TEST_F(ProductImagesCacheDataTest, RemovingTheShownImagesDeletesTheirRowsOnly)
{
    TModelCacheDataProductImages model;
    // Before any Refresh the model holds no rows, so this removes nothing.
    model.RemoveProductImages();
    EXPECT_EQ(Images().size(), 4);

    model.Refresh({{"ProductID", "product A"}});
    ASSERT_EQ(model.GetCachedData().RecordCount(), 3);
    // Removes the three rows loaded for product A. The cached data stays active but empty, and img
    // 3 of product B survives.
    model.RemoveProductImages();

    EXPECT_TRUE(model.GetCachedData().Active());
    EXPECT_FALSE(model.HasData());
    EXPECT_EQ(Images(), QStringList({"img 3"}));
}

TEST_F(ProductImagesCacheDataTest, RemovingByIdSkipsBlankAndUnknownIds)
{
    // The null id, the blank id and the unknown "img 9" are skipped, so only img 2 is deleted.
    TModelCacheDataProductImages().RemoveProductImages(
        {TShopifyID(), TShopifyID(" "), TShopifyID("img 2"), TShopifyID("img 9")});
    EXPECT_EQ(Images(), QStringList({"img 1", "img 3", "img 4"}));
}
