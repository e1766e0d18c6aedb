/*
 * Tests the product-images view model over a real cache database and the fake store. A refresh
 * shows the cached image rows without asking the store. When nothing is cached or ReloadData is
 * set, it fetches the first page of media, replaces that product's cached rows and shows them.
 * Removing and adding images go through the mutation controller, and the view model reloads once
 * the store has answered. The fixture waits on counts of CViewDataChanged, reads the cache with
 * SQL and filters the store's request log by operation name. SetUp points the core's data
 * connection at the test database before any refresh.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Qz.DB.h"
#include "Shopify.ViewModel.Product.Images.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestTempDir.h"
#include "TestWaits.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// Product 1001 has 15 images, ProductImage/600101 to 600115; 1002 has none.
const QString Product = FakeCatalogue::productId(1001);
// Bare has no images in the store, so anything shown for it comes from rows the test writes into
// the cache.
const QString Bare = FakeCatalogue::productId(1002);

QString Image(int ANumber)
{
    return FakeCatalogue::imageId(ANumber);
}

// The images view model over a real cache file and the fake store, with a
// real mutation controller.
class ProductImagesViewModelTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // Set after the base SetUp, so refreshes read and write FDatabase's cache file.
        FCore->SetDataConnection(FDatabase.App());
    }

    void TearDown() override
    {
        store().release();
        FCore->ShutDownMutationController();
        EXPECT_TRUE(WaitForPoolIdle());
    }

    // Refreshes and waits for the rows (CViewDataChanged).
    void Load(const QString& AProductID, bool AReloadData = false)
    {
        // Counting from the current number lets a test load more than once.
        const qsizetype before = Loads();
        FViewModel->Refresh(
            {{"ProductID", AProductID}, TModelParamsHelper::ReloadData(AReloadData)});
        // Waits for one more CViewDataChanged, for at most CTestSettleMs.
        ASSERT_TRUE(
            TMainThread::WaitFor([this, before] { return Loads() > before; }, CTestSettleMs));
    }
    qsizetype Loads() const { return FLog.Messages().count(TViewModelMessages::CViewDataChanged); }

    // Images rows of the product in the cache: "id position".
    QStringList Cached(const QString& AProductID)
    {
        // Ordered by position and then id, so the expected lists follow the cache's order rather
        // than the order of insertion.
        QStringList rows;
        for (const QVariantList& row :
             FDatabase.Rows("SELECT id, position FROM images WHERE id_parent = '" + AProductID
                            + "' ORDER BY position, id"))
            rows.append(row[0].toString() + u' ' + row[1].toString());
        return rows;
    }
    void CacheImage(const QString& AProductID, const QString& AImageID, int APosition)
    {
        // altText is always 'cached', which lets a test tell a row read from the cache from one
        // the store sent.
        FDatabase.Exec(QStringLiteral("INSERT INTO images (id, id_parent, altText, width, height, "
                                      "originalSrc, transformedSrc, position) VALUES ('%1', '%2', "
                                      "'cached', 10, 20, 'o', 't', %3)")
                           .arg(AImageID, AProductID)
                           .arg(APosition));
    }

    QStringList View(const QString& AField)
    {
        return TViewModelChanges::GetFieldValues(FViewModel->GetViewData(), AField);
    }

    static QList<QJsonObject> Requests(const QString& AOperation)
    {
        // Each match is the whole logged request, variables included.
        QList<QJsonObject> found;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationName"].toString() == AOperation)
                found.append(entry);
        }
        return found;
    }
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    std::unique_ptr<TViewModelProductImages> FViewModel
        = TViewModel::Create<TViewModelProductImages>();
    TestListenerLog FLog {*FViewModel};
};

} // namespace

TEST_F(ProductImagesViewModelTest, TheMediaQueryAndItsVariables)
{
    EXPECT_EQ(TViewModelProductImages::GetImagesQuery(),
              "query ProductMedia($productId: ID!, $Count: Int!, $after: String, $isCreating: "
              "Boolean = false) { product(id: $productId) @skip(if: $isCreating) { id "
              "images(first: $Count, after: $after) { pageInfo { hasPreviousPage hasNextPage } "
              "edges { cursor node { id altText width height originalSrc transformedSrc(maxWidth: "
              "300, maxHeight: 300) } } } mediaCount } }");
    // The first page asks for 11 images and starts with no cursor.
    EXPECT_EQ(TViewModelProductImages::GetImagesVariables(Product),
              "{\"productId\": \"gid://shopify/Product/1001\",\"isCreating\": false, \"Count\": "
              "11, \"after\": null }");
}

TEST_F(ProductImagesViewModelTest, FifteenImagesGiveElevenRowsThroughTheCache)
{
    // A cache row the store does not have; a reloading load has to remove it.
    CacheImage(Product, "gid://shopify/ProductImage/gone", 1);

    // ReloadData forces the store query even though the cache holds a row for the product.
    Load(Product, true);

    const QList<QJsonObject> requests = Requests("ProductMedia");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["variables"].toObject(),
              (QJsonObject {{"productId", Product},
                            {"isCreating", false},
                            {"Count", 11},
                            {"after", QJsonValue::Null}}));
    QStringList ids;
    QStringList positions;
    QStringList cached;
    // Of the 15 images only the first page of 11 comes back, 600101 to 600111, with positions 1 to
    // 11 taken from their order in the answer.
    for (int place = 1; place <= 11; ++place) {
        ids.append(Image(600100 + place));
        positions.append(QString::number(place));
        cached.append(Image(600100 + place) + u' ' + QString::number(place));
    }
    EXPECT_EQ(View("id"), ids);
    EXPECT_EQ(View("position"), positions);
    EXPECT_EQ(FViewModel->GetViewData().RecNo(), 1);
    EXPECT_EQ(FViewModel->ProductID(), Product);
    EXPECT_FALSE(View("transformedSrc").first().isEmpty());
    EXPECT_EQ(Cached(Product), cached) << "the stale row is gone, the answer is cached";
    // The message order differs from a load served by the cache, where the same two ids arrive the
    // other way round.
    EXPECT_EQ(FLog.Messages(), (QList<TQzMessageID> {2, 6}));
}

TEST_F(ProductImagesViewModelTest, CachedImagesAreShownWithoutTheStore)
{
    // Inserted out of position order; the view shows them as inserted, img-b first.
    CacheImage(Bare, "img-b", 2);
    CacheImage(Bare, "img-a", 1);

    Load(Bare);

    EXPECT_TRUE(store().requestLog().isEmpty());
    EXPECT_EQ(View("id"), (QStringList {"img-b", "img-a"}));
    EXPECT_EQ(View("altText"), (QStringList {"cached", "cached"}));
    EXPECT_EQ(FLog.Messages(), (QList<TQzMessageID> {6, 2}));

    // Without a product id nothing changes, not even the rows.
    FViewModel->Refresh({{"ProductID", " "}});
    // A blank or missing ProductID leaves the rows as they were, while each such refresh still
    // adds one message to the log.
    FViewModel->Refresh({});
    EXPECT_EQ(View("id").size(), 2);
    EXPECT_EQ(FLog.Messages(), (QList<TQzMessageID> {6, 2, 2, 2}));
}

TEST_F(ProductImagesViewModelTest, AFailedQueryStillEndsTheLoad)
{
    // A 500 still ends the load with an active, empty dataset, so Load's wait for CViewDataChanged
    // succeeds.
    store().queueFault(FakeFault::status(500));
    Load(Product);
    EXPECT_TRUE(FViewModel->GetViewData().Active());
    EXPECT_TRUE(View("id").isEmpty());

    // A reload the store does not answer shows what the cache holds.
    CacheImage(Product, "img-a", 1);
    // The store does not answer this reload, and the view falls back on the cached row.
    store().queueFault(FakeFault::drop());
    Load(Product, true);
    EXPECT_EQ(View("id"), QStringList {"img-a"});
}

TEST_F(ProductImagesViewModelTest, AnAnswerForAnEarlierProductIsDropped)
{
    // The first product's request is held while a second product is loaded from its cache.
    store().queueFault(FakeFault::hold("first"));
    FViewModel->Refresh({{"ProductID", Product}});
    ASSERT_TRUE(store().waitForHold("first"));
    CacheImage(Bare, "img-a", 1);
    Load(Bare);

    // Releasing lets the stale answer arrive; processing the pending main-thread calls makes sure
    // it has been delivered before the checks.
    store().release("first");
    ASSERT_TRUE(WaitForPoolIdle());
    TMainThread::ProcessPendingCalls();

    EXPECT_EQ(View("id"), QStringList {"img-a"});
    // Dropped means the answer is neither shown nor written to the cache.
    EXPECT_TRUE(Cached(Product).isEmpty()) << "the late answer is not cached either";
}

// The store answers after the user has switched to another store, whose
// cache holds images of a product with the same id: the answer belongs to the
// first store's cache, which is closed now. Nothing of it is written; the
// other store's images stay.
TEST_F(ProductImagesViewModelTest, AnAnswerAfterAStoreSwitchLeavesTheOtherStoresImages)
{
    store().queueFault(FakeFault::hold("images"));
    const qsizetype before = Loads();
    FViewModel->Refresh({{"ProductID", Product}});
    ASSERT_TRUE(store().waitForHold("images"));

    // SwitchStore replaces the open cache file, and other-image is written into the new file under
    // the same product id.
    FDatabase.SwitchStore("other-store");
    FDatabase.App()->ExecSQL("INSERT INTO images (id, id_parent, position) VALUES ('other-image', '"
                             + Product + "', 1)");
    store().release("images");
    ASSERT_TRUE(TMainThread::WaitFor([this, before] { return Loads() > before; }, CTestSettleMs));

    QStringList otherImages;
    // Only the row written after the switch may be in the file that is open now.
    for (const QVariantList& row : FDatabase.OpenFileRows("SELECT id FROM images"))
        otherImages.append(row.value(0).toString());
    EXPECT_EQ(otherImages, QStringList {"other-image"});
    EXPECT_TRUE(Cached(Product).isEmpty()) << "the closed cache";
}

TEST_F(ProductImagesViewModelTest, RemovingDeletesTheCacheRowsOnceTheStoreHasThenReloads)
{
    Load(Product);
    // The deletion is held in the store, so the cache can be checked before the store answers.
    store().queueFault(FakeFault::hold("delete"));

    FViewModel->RemoveProductImages({Image(600101), Image(600103)});
    ASSERT_TRUE(store().waitForHold("delete"));
    EXPECT_EQ(Cached(Product).size(), 11) << "kept until the store has deleted them";

    store().release("delete");
    // The second CViewDataChanged comes from the reload that follows the deletion.
    ASSERT_TRUE(TMainThread::WaitFor([this] { return Loads() == 2; }, CTestSettleMs));

    QStringList operations;
    for (const QJsonObject& entry : store().requestLog())
        operations.append(entry["operationName"].toString());
    // Exactly one deletion request between two media reads.
    EXPECT_EQ(operations, (QStringList {"ProductMedia", "productDeleteImages", "ProductMedia"}));
    // With 600101 and 600103 gone the store holds 13 images, so the first page of 11 is 600102
    // followed by 600104 to 600113.
    EXPECT_EQ(View("id").size(), 11);
    EXPECT_EQ(View("id").first(), Image(600102));
    EXPECT_FALSE(View("id").contains(Image(600103)));
    EXPECT_EQ(View("id").last(), Image(600113));
    // Cached rows read as "id position", so the trailing space marks the end of the id.
    EXPECT_FALSE(Cached(Product).join(',').contains(Image(600101) + u' '));
    EXPECT_FALSE(Cached(Product).join(',').contains(Image(600103) + u' '));
}

// The store does not take a deletion and cannot be read afterwards: the
// images stay in the cache and the tab shows them again.
TEST_F(ProductImagesViewModelTest, ADeletionTheStoreDidNotTakeLeavesTheImages)
{
    Load(Product);
    const QStringList shown = View("id");
    store().queueFault(FakeFault::on("productDeleteImages", FakeFault::status(500)));
    // Both the deletion and the read after it are refused, so the view can only be rebuilt from
    // the cache.
    store().queueFault(FakeFault::on("product", FakeFault::status(500)));

    FViewModel->RemoveProductImages({Image(600101)});
    ASSERT_TRUE(TMainThread::WaitFor([this] { return Loads() == 2; }, CTestSettleMs));

    EXPECT_EQ(View("id"), shown);
    EXPECT_EQ(Cached(Product).size(), 11);
}

TEST_F(ProductImagesViewModelTest, AddedImagesAppearOnceTheStoreHasThem)
{
    Load(Bare);
    EXPECT_TRUE(View("id").isEmpty());
    TestTempDir files;
    // The picture's bytes are fetched from the fake store's CDN and written to a temporary file,
    // whose path is handed to AddProductImage.
    const QString picture = files.write(
        "crate.png", testHttpRequest("GET", store().cdnUrl("upload-source.png")).body);

    FViewModel->AddProductImage({picture});
    ASSERT_TRUE(TMainThread::WaitFor([this] { return Loads() == 2; }, CTestSettleMs));

    // The new image gets the id the fake store assigns and, as the product's only image, position
    // 1.
    EXPECT_EQ(View("id"), QStringList {Image(700001)});
    EXPECT_EQ(View("position"), QStringList {"1"});
    EXPECT_EQ(Cached(Bare), QStringList {Image(700001) + " 1"});
}
