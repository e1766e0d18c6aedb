/*
 * Tests the variants view model over a cache database and the fake store, through the
 * DetailViewModelTest fixture. A load shows the cached variant rows or, with ReloadData, fetches
 * the product's variants, replaces that product's cached rows and stores their fields. Saving an
 * edited row writes the cache and sends a productVariantUpdate, plus an inventory-item mutation
 * for a changed country of origin. When the store refuses a mutation, only the values that change
 * wrote are put back, in the view and in the cache. Make rebuilds the view model and its listener
 * log, so a test can start over on the same database and check lifetime rules such as thumbnail
 * registration and late answers.
 */
#include "QtPrinters.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.ViewModel.Variants.h"
#include "TestDetailViewModels.h"
#include "TestGermanLocale.h"

#include <QtCore/QDateTime>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

QString VariantsProductId(int ANumber)
{
    return FakeCatalogue::productId(ANumber);
}

QString VariantId(int ANumber)
{
    return FakeCatalogue::variantId(ANumber);
}

// The stored form of a date-time of the store.
QString Stored(const char* AIso)
{
    // Parses an ISO date in UTC and formats it in local time with milliseconds, the text the cache
    // holds; 2021-01-01T09:00:00Z in a UTC+1 zone, for example, gives 2021-01-01 10:00:00.000.
    return QDateTime::fromString(QString::fromLatin1(AIso), Qt::ISODate)
        .toLocalTime()
        .toString("yyyy-MM-dd HH:mm:ss.zzz");
}

class VariantsTest : public DetailViewModelTest
{
protected:
    void Make()
    {
        // The old log is freed before the old view model is replaced, because the log holds a
        // reference to it.
        FLog.reset();
        FViewModel = TViewModel::Create<TViewModelVariants>();
        FLog = std::make_unique<TestListenerLog>(*FViewModel);
    }

    void Load(int AProduct, bool AReloadData = false)
    {
        // Returns without waiting: rows from the cache are already shown when Refresh returns, as
        // the first test relies on, while a store load has to be awaited.
        FViewModel->Refresh({{"ProductID", VariantsProductId(AProduct)},
                             TModelParamsHelper::ReloadData(AReloadData)});
    }

    // Caches a variant of a product with only its id and title.
    void CacheVariant(int AProduct, const QString& AVariant, const QString& ATitle)
    {
        // Only id, id_parent and title are set, so position stays unset and CachedVariants falls
        // back on rowid for the order.
        FDatabase.Exec(QStringLiteral("INSERT INTO variants (id, id_parent, title) VALUES "
                                      "('%1', '%2', '%3')")
                           .arg(AVariant, VariantsProductId(AProduct), ATitle));
    }

    QStringList CachedVariants(int AProduct)
    {
        // Rows joins each row's columns with " | ", as the expected strings show.
        return Rows("SELECT id, title FROM variants WHERE id_parent = '"
                    + VariantsProductId(AProduct) + "' ORDER BY position, rowid");
    }

    TFDMemTable& View() { return FViewModel->GetViewData(); }
    QStringList ViewColumn(const QString& AName)
    {
        return TViewModelChanges::GetFieldValues(View(), AName);
    }

    // FLog refers to *FViewModel, so tests reset FLog before FViewModel.
    std::unique_ptr<TViewModelVariants> FViewModel;
    std::unique_ptr<TestListenerLog> FLog;
};

} // namespace

TEST_F(VariantsTest, ReloadDataReplacesTheProductsRowsInTheCacheAndTheView)
{
    CacheVariant(1001, VariantId(200101), "Cached S");
    CacheVariant(1001, VariantId(200199), "Gone from the store");
    CacheVariant(1002, VariantId(200201), "Another product");
    Make();

    Load(1001);
    // Without ReloadData the rows come from the cache in insertion order, and no request reaches
    // the store.
    EXPECT_EQ(ViewColumn("title"), (QStringList {"Cached S", "Gone from the store"}));
    // The image column holds each variant's own id.
    EXPECT_EQ(ViewColumn("image"), ViewColumn("id"));
    EXPECT_TRUE(store().requestLog().isEmpty());

    EXPECT_EQ(FLog->Messages(), (QList<TQzMessageID> {6, 2}));

    Make();
    Load(1001, true);
    // A reloading load clears the view at once, before the answer arrives.
    EXPECT_EQ(View().RecordCount(), 0) << "emptied while the store is asked";
    ASSERT_TRUE(FLog->WaitFor(TViewModelMessages::CViewDataChanged));
    EXPECT_EQ(FLog->Messages(), (QList<TQzMessageID> {2, 6}));

    EXPECT_EQ(Queries(),
              QStringList {
                  R"({ product(id: "gid://shopify/Product/1001") { id options { id name values } )"
                  R"(variants(first: 100) { edges { cursor node { id sku title barcode )"
                  R"(displayName availableForSale inventoryQuantity inventoryPolicy image { id } )"
                  R"(inventoryItem { id requiresShipping tracked countryCodeOfOrigin )"
                  R"(provinceCodeOfOrigin harmonizedSystemCode unitCost { amount } } price )"
                  R"(compareAtPrice taxable taxCode weight weightUnit createdAt updatedAt )"
                  R"(position } } } } })"});
    QStringList storeIds;
    for (int variant = 200101; variant <= 200109; ++variant)
        storeIds.append(VariantId(variant));
    // The store has nine variants, 200101 to 200109; the cached 200199 is replaced, and product
    // 1002's row is left alone.
    EXPECT_EQ(ViewColumn("id"), storeIds);
    EXPECT_EQ(ViewColumn("image"), storeIds);
    EXPECT_EQ(ViewColumn("title").first(), "S / Natural");
    const QStringList cached = CachedVariants(1001);
    ASSERT_EQ(cached.size(), 9) << "the variant gone from the store is gone from the cache";
    EXPECT_EQ(cached.first(), VariantId(200101) + " | S / Natural");
    EXPECT_EQ(CachedVariants(1002), QStringList {VariantId(200201) + " | Another product"});
}

TEST_F(VariantsTest, AStoredVariantHoldsTheStoresValues)
{
    // Under a German locale the stored numbers must still use a point, as in 17.5 and 0.5.
    const TestGermanLocale german;
    const QString columns = "sku, title, barcode, displayName, availableForSale, "
                            "inventoryQuantity, inventoryPolicy, inventory_item_id, "
                            "requiresShipping, tracked, countryCodeOfOrigin, provinceCodeOfOrigin, "
                            "harmonizedSystemCode, unitCost, price, compareAtPrice, taxable, "
                            "taxCode, weight, weightUnit, createdAt, updatedAt, position";
    // Values follow the order of columns; booleans are stored as 1 or 0, an absent unitCost as
    // NULL and absent text as empty.
    const struct
    {
        int Product;
        int Variant;
        QStringList Values;
    } cases[] = {
        {1001,
         200101,
         {"CRA-1001-1",
          "S / Natural",
          "40001001001",
          "Oak Classic Crate - S / Natural",
          "1",
          "30",
          "DENY",
          FakeCatalogue::inventoryItemId(400101),
          "1",
          "1",
          "DE",
          "",
          "",
          "4",
          "10",
          "15",
          "1",
          "",
          "0.5",
          "KILOGRAMS",
          Stored("2021-01-01T09:00:00Z"),
          Stored("2021-01-02T09:00:00Z"),
          "1"}},
        {1002,
         200201,
         {"OAK-1002-1",
          "Default Title",
          "",
          "Pine Classic Crate - Default Title",
          "0",
          "7",
          "DENY",
          FakeCatalogue::inventoryItemId(400201),
          "1",
          "1",
          "PL",
          "",
          "442190",
          "7",
          "17.5",
          "0",
          "1",
          "",
          "0.75",
          "KILOGRAMS",
          Stored("2021-01-02T09:37:00Z"),
          Stored("2021-01-16T09:37:00Z"),
          "1"}},
        {1003,
         200301,
         {"FJO-1003-1",
          "S",
          "",
          "Birch Classic Crate - S",
          "1",
          "33",
          "DENY",
          FakeCatalogue::inventoryItemId(400301),
          "1",
          "1",
          "",
          "",
          "442190",
          "NULL",
          "24",
          "0",
          "1",
          "",
          "1",
          "KILOGRAMS",
          Stored("2021-01-03T09:14:00Z"),
          Stored("2021-01-30T09:14:00Z"),
          "1"}},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Product);
        Load(c.Product);
        // The cache is empty, so each load asks the store; waiting for the pool lets the cache
        // writes finish before they are read.
        ASSERT_TRUE(WaitForPoolIdle());
        EXPECT_EQ(
            Rows("SELECT " + columns + " FROM variants WHERE id = '" + VariantId(c.Variant) + "'"),
            QStringList {c.Values.join(" | ")});
    }
    // After the loop the current row is product 1003's first variant, so these checks read its
    // price of 24 and its null unitCost.
    EXPECT_EQ(View().FieldByName("price").AsFloat(), 24.0);
    EXPECT_TRUE(View().FieldByName("requiresShipping").AsBoolean());
    EXPECT_TRUE(View().FieldByName("unitCost").IsNull());
}

TEST_F(VariantsTest, OnlyAVariantWithAnImageAddsAnImagePair)
{
    // Before the load only 200301 has a pair.
    FDatabase.Exec("INSERT INTO variant_image (id, id_parent) VALUES "
                   "('gid://shopify/ProductImage/600301', 'gid://shopify/ProductVariant/200301')");
    Make();
    Load(1003);
    ASSERT_TRUE(FLog->WaitFor(TViewModelMessages::CViewDataChanged));

    EXPECT_EQ(ViewColumn("id"),
              (QStringList {VariantId(200301), VariantId(200302), VariantId(200303)}));
    // After the load 200302 also has a pair from the store's answer and 200303 has none, so two
    // pairs exist and the existing one is not duplicated.
    EXPECT_EQ(Rows("SELECT id_parent, id FROM variant_image ORDER BY id_parent"),
              (QStringList {VariantId(200301) + " | " + FakeCatalogue::imageId(600301),
                            VariantId(200302) + " | " + FakeCatalogue::imageId(600302)}));
}

TEST_F(VariantsTest, AVariantThatCannotBeStoredLeavesTheCachedRowsWhole)
{
    CacheVariant(1001, VariantId(200101), "Cached S");
    CacheVariant(1001, VariantId(200102), "Cached M");
    // The trigger aborts the insert of variant 200105, so the cache write fails partway through
    // the reload.
    FDatabase.Exec("CREATE TRIGGER refuse BEFORE INSERT ON variants "
                   "WHEN NEW.id = 'gid://shopify/ProductVariant/200105' "
                   "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    Make();

    Load(1001, true);
    ASSERT_TRUE(WaitForPoolIdle());
    // The failure is logged as an exception from PopulateData, and the load posts no
    // CViewDataChanged.
    EXPECT_TRUE(Logged(TTestLogRecorder::Exception, "(in TViewModelVariants.PopulateData)"));
    EXPECT_EQ(FLog->Messages(), QList<TQzMessageID> {2})
        << "the load ends without CViewDataChanged";
    EXPECT_EQ(View().RecordCount(), 0);
    // The product's old rows remain whole, so the partial replacement is not kept.
    EXPECT_EQ(CachedVariants(1001),
              (QStringList {VariantId(200101) + " | Cached S", VariantId(200102) + " | Cached M"}));

    FDatabase.Exec("DROP TRIGGER refuse");
    // Once the trigger is gone, a load from the cache shows the untouched rows.
    Load(1001);
    EXPECT_EQ(ViewColumn("title"), (QStringList {"Cached S", "Cached M"}));
}

TEST_F(VariantsTest, ASavedVariantGoesToTheCacheAndTheStore)
{
    const TestGermanLocale german;
    Make();
    Load(1001);
    ASSERT_TRUE(FLog->WaitFor(TViewModelMessages::CViewDataChanged));
    // Reset after the load, so only what Save sends is examined below.
    store().reset();

    View().Edit();
    View().FieldByName("price").SetValue(12.5);
    View().FieldByName("countryCodeOfOrigin").SetValue("PT");
    // Save writes the cache at once and sends two mutations: the variant's own update with the
    // price as a string, and an inventory item update carrying only countryCodeOfOrigin.
    FViewModel->Save();

    // mid(2) skips the two messages of the load.
    EXPECT_EQ(FLog->Messages().mid(2), (QList<TQzMessageID> {7, 8}));
    EXPECT_EQ(Rows("SELECT price, countryCodeOfOrigin FROM variants WHERE id = '"
                   + VariantId(200101) + "'"),
              QStringList {"12.5 | PT"});
    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 2);
    EXPECT_EQ(mutations[0]["rootFields"].toArray(), QJsonArray {"productVariantUpdate"});
    EXPECT_EQ(mutations[0]["variables"]["input"]["id"].toString(), VariantId(200101));
    EXPECT_EQ(mutations[0]["variables"]["input"]["price"].toString(), "12.5");
    EXPECT_EQ(mutations[1]["variables"].toObject(),
              (QJsonObject {{"id", FakeCatalogue::inventoryItemId(400101)},
                            {"input", QJsonObject {{"countryCodeOfOrigin", "PT"}}}}));
}

TEST_F(VariantsTest, TheVariantThumbnailsAreRegisteredForTheLifeOfTheViewModel)
{
    const auto manager = std::make_shared<TGridThumbsManager>();
    FCore->SetGridThumbsManager(manager);

    Make();
    // Creating the view model registers a thumbs item named DataG, and destroying it removes that
    // item.
    EXPECT_NE(manager->FindItem("DataG"), nullptr);
    // The log goes first, since it refers to the view model.
    FLog.reset();
    FViewModel.reset();
    EXPECT_EQ(manager->FindItem("DataG"), nullptr);
}

// The thumbnail provider's end runs the calls waiting for the main thread;
// the store's answer, waiting among them, must not reach the view model
// being freed.
TEST_F(VariantsTest, AnAnswerWaitingForTheMainThreadWhenTheViewModelGoesIsDropped)
{
    CacheVariant(1001, VariantId(200101), "Cached S");
    Make();
    Load(1001, true);
    // The answer comes while this thread runs no main-thread call, so that it
    // is still waiting when the view model goes (mostly: nothing here can
    // tell when it has arrived).
    ASSERT_TRUE(store().waitForRequests(1, CTestSettleMs));
    // Half a second for the answer to arrive and queue its main-thread call.
    QThread::msleep(500);
    FLog.reset();
    FViewModel.reset();
    ASSERT_TRUE(WaitForPoolIdle());
    // The late answer writes nothing, so the cache keeps the one variant inserted before the load.
    EXPECT_EQ(CachedVariants(1001), QStringList {VariantId(200101) + " | Cached S"});
}

// The store does not take an edit of one variant and takes that of another:
// the first variant shows, and the cache holds, the values its edit
// replaced; the second keeps its edit.
TEST_F(VariantsTest, AnEditTheStoreDidNotTakeGivesTheVariantBackItsValues)
{
    Make();
    Load(1001, true);
    ASSERT_TRUE(FLog->WaitFor(TViewModelMessages::CViewDataChanged));
    const QString sku = View().Lookup("id", VariantId(200101), "sku").toString();
    // Only the first productVariantUpdate is refused, so 200101's edit fails and 200102's is
    // taken.
    store().queueFault(FakeFault::on("productVariantUpdate", FakeFault::status(500)));
    for (const int variant : {200101, 200102}) {
        ASSERT_TRUE(View().Locate("id", VariantId(variant)));
        View().Edit();
        View().FieldByName("sku").SetValue(QStringLiteral("NEW-%1").arg(variant));
        FViewModel->Save();
    }
    // Waits until the mutation controller has nothing in flight.
    ASSERT_TRUE(TMainThread::WaitFor([this] { return !FViewModel->GetApiMutation().IsSending(); },
                                     CTestSettleMs));

    const auto cachedSku = [this](int AVariant) {
        return Rows("SELECT sku FROM variants WHERE id = '" + VariantId(AVariant) + "'");
    };
    // The refused row gets its old SKU back in the view and in the cache.
    EXPECT_EQ(View().Lookup("id", VariantId(200101), "sku").toString(), sku);
    EXPECT_EQ(cachedSku(200101), QStringList {sku});
    EXPECT_EQ(View().Lookup("id", VariantId(200102), "sku").toString(), "NEW-200102");
    EXPECT_EQ(cachedSku(200102), QStringList {"NEW-200102"});
}

// A changed country of origin goes to the variant's inventory item, in a
// mutation of its own, alone or beside the variant's. When the store does
// not take it, the variant shows, and the cache holds, its country again,
// but the price the store took beside it stays, and the row no longer counts
// as changing: a later edit the store does not take is put back too.
TEST_F(VariantsTest, ACountryTheStoreDidNotTakeIsGivenBackAndTheVariantChangesAgain)
{
    Make();
    Load(1001, true);
    ASSERT_TRUE(FLog->WaitFor(TViewModelMessages::CViewDataChanged));

    const struct
    {
        int Variant;
        bool WithPrice;
    } cases[] = {{200101, false}, {200102, true}};
    for (const auto& change : cases) {
        SCOPED_TRACE(change.WithPrice ? "country and price" : "country alone");
        const QString id = VariantId(change.Variant);
        const auto cached = [this, &id](const QString& AField) {
            return Rows("SELECT " + AField + " FROM variants WHERE id = '" + id + "'");
        };
        const auto settled = [this] {
            return TMainThread::WaitFor(
                [this] { return !FViewModel->GetApiMutation().IsSending(); }, CTestSettleMs);
        };
        const QString country = View().Lookup("id", id, "countryCodeOfOrigin").toString();
        const QString sku = View().Lookup("id", id, "sku").toString();
        // PT has to differ from the current country, or the edit would change nothing.
        ASSERT_NE(country, "PT");

        // Only the inventory item update is refused; when a price is edited too, the variant's own
        // update is still taken.
        store().queueFault(FakeFault::on("inventoryItemUpdate", FakeFault::status(500)));
        ASSERT_TRUE(View().Locate("id", id));
        View().Edit();
        View().FieldByName("countryCodeOfOrigin").SetValue("PT");
        if (change.WithPrice)
            View().FieldByName("price").SetValue(99.5);
        FViewModel->Save();
        ASSERT_TRUE(settled());
        EXPECT_EQ(View().Lookup("id", id, "countryCodeOfOrigin").toString(), country);
        EXPECT_EQ(cached("countryCodeOfOrigin"), QStringList {country});
        if (change.WithPrice) {
            EXPECT_EQ(View().Lookup("id", id, "price").toDouble(), 99.5);
            EXPECT_EQ(cached("price"), QStringList {"99.5"});
        }

        // Once the country is put back, the row must no longer count as changing, so this refused
        // SKU edit is put back as well.
        store().queueFault(FakeFault::on("productVariantUpdate", FakeFault::status(500)));
        ASSERT_TRUE(View().Locate("id", id));
        View().Edit();
        View().FieldByName("sku").SetValue("NEW-SKU");
        FViewModel->Save();
        ASSERT_TRUE(settled());
        EXPECT_EQ(View().Lookup("id", id, "sku").toString(), sku);
        EXPECT_EQ(cached("sku"), QStringList {sku});
    }
}

// Two edits of a variant's SKU on their way, the first refused and the
// second taken: the variant shows, and the cache holds, the second, as the
// store does; the refusal of the first gives back nothing the second wrote.
// Then the reverse: the second refused gives back the first, which the store
// holds, not the SKU of before both.
TEST_F(VariantsTest, AFailureGivesBackOnlyWhatItsOwnChangeWrote)
{
    Make();
    Load(1001, true);
    ASSERT_TRUE(FLog->WaitFor(TViewModelMessages::CViewDataChanged));
    const QString id = VariantId(200101);
    const struct
    {
        const char* Name;
        int Refused;
        const char* Settled;
    } cases[] = {{"first refused", 0, "SECOND-SKU"}, {"second refused", 1, "FIRST-SKU"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        // The first productVariantUpdate is held, and in the first case also refused with a 500,
        // so both edits are queued before either is answered.
        QJsonObject first {{"hold", "first"}};
        if (c.Refused == 0)
            first.insert("status", 500);
        store().queueFault(FakeFault::on("productVariantUpdate", first));
        for (const char* sku : {"FIRST-SKU", "SECOND-SKU"}) {
            ASSERT_TRUE(View().Locate("id", id));
            View().Edit();
            View().FieldByName("sku").SetValue(QString::fromLatin1(sku));
            FViewModel->Save();
        }
        ASSERT_TRUE(store().waitForHold("first"));
        // In the second case the refusal is queued only after the first update is held, so it
        // falls on the second update.
        if (c.Refused == 1)
            store().queueFault(FakeFault::on("productVariantUpdate", FakeFault::status(500)));
        store().release("first");
        ASSERT_TRUE(TMainThread::WaitFor(
            [this] { return !FViewModel->GetApiMutation().IsSending(); }, CTestSettleMs));

        // Whichever update is refused, the view and the cache end with what the store holds.
        EXPECT_EQ(View().Lookup("id", id, "sku").toString(), c.Settled);
        EXPECT_EQ(Rows("SELECT sku FROM variants WHERE id = '" + id + "'"),
                  QStringList {c.Settled});
        // Gives the fake store points enough for the direct read below.
        store().setAvailablePoints(1000);
        EXPECT_EQ(
            store()
                .postGraphQL("{ nodes(ids: [\"" + id + "\"]) { ... on ProductVariant { sku } } }")
                .json()["data"]["nodes"][0]["sku"]
                .toString(),
            c.Settled);
    }
}
