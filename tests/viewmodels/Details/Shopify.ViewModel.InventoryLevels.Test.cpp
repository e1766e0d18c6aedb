/*
 * Tests the inventory-levels view model with a fake store and a local cache. It covers loading an
 * item's levels into the cache and the view, levels with no location, saving, and quantity
 * adjustments. Those adjustments are answered after another item is shown, after a switch of
 * store, or never. The fake store can hold a named request and release it later, which lets a test
 * decide when an answer arrives. Shown refreshes and waits for CViewDataChanged, and CachedLevels
 * reads an item's cached levels in the order they were written.
 */
#include "QtPrinters.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "TestDetailViewModels.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace {

const QString LevelsItem = FakeCatalogue::inventoryItemId(400101);

QString Level(int ALocation)
{
    // Level ids are built for item 400101 at the given location.
    return FakeCatalogue::inventoryLevelId(ALocation, 400101);
}

QString Location(int ANumber)
{
    return FakeCatalogue::locationId(ANumber);
}

class InventoryLevelsTest : public DetailViewModelTest
{
protected:
    void Load(bool AReloadData)
    {
        FViewModel->Refresh(
            {{"InventoryID", LevelsItem}, TModelParamsHelper::ReloadData(AReloadData)});
    }
    // Shows the levels of AItem and waits until they are.
    bool Shown(const QString& AItem, bool AReloadData)
    {
        // The log exists before Refresh, so a message sent during the call is not missed.
        TestListenerLog log(*FViewModel);
        FViewModel->Refresh({{"InventoryID", AItem}, TModelParamsHelper::ReloadData(AReloadData)});
        return log.WaitFor(TViewModelMessages::CViewDataChanged);
    }

    QStringList CachedLevels(const QString& AItem = LevelsItem)
    {
        // ORDER BY rowid gives the levels in the order they were written to the cache.
        return Rows("SELECT id, location_id, location_name, available, incoming FROM "
                    "inventory_levels WHERE inventory_item_id = '"
                    + AItem + "' ORDER BY rowid");
    }

    TFDMemTable& View() { return FViewModel->GetViewData(); }

    std::unique_ptr<TViewModelInventoryLevels> FViewModel
        = TViewModel::Create<TViewModelInventoryLevels>();
    TestListenerLog FLog {*FViewModel};
};

} // namespace

TEST_F(InventoryLevelsTest, TheStoresLevelsReplaceTheItemsCachedLevels)
{
    const QString otherItem = FakeCatalogue::inventoryItemId(400201);
    // A cached level at location 7005 that the store no longer has, and a level of another item.
    FDatabase.Exec("INSERT INTO inventory_levels (id, inventory_item_id, location_id, "
                   "location_name, available) VALUES ('"
                   + Level(7005) + "', '" + LevelsItem + "', '" + Location(7005)
                   + "', 'Old Depot', 3), ('" + FakeCatalogue::inventoryLevelId(7001, 400201)
                   + "', '" + otherItem + "', '" + Location(7001) + "', 'Main Warehouse', 9)");

    Load(true);
    ASSERT_TRUE(FLog.WaitFor(TViewModelMessages::CViewDataChanged));
    EXPECT_EQ(FLog.Messages(), (QList<TQzMessageID> {2, 6}));
    // One request asks for up to 100 levels with their location's id and name.
    EXPECT_EQ(Queries(),
              QStringList {R"({ inventoryItem(id: ")" + LevelsItem
                           + R"(") { id inventoryLevels(first: 100) { edges { cursor )"
                             R"(node { id available incoming location { id name } } } } } })"});
    // The 7005 level is gone, replaced by the store's four.
    const QStringList expected {
        Level(7001) + " | " + Location(7001) + " | Main Warehouse | 0 | 0",
        Level(7002) + " | " + Location(7002) + " | Shop Kreuzberg | 5 | 0",
        Level(7003) + " | " + Location(7003) + " | Hamburg Depot | 10 | 0",
        Level(7004) + " | " + Location(7004) + " | Pop-up Wien | 15 | 10",
    };
    EXPECT_EQ(CachedLevels(), expected);
    EXPECT_EQ(CachedLevels(otherItem).size(), 1) << "another item's levels stay";
    EXPECT_EQ(TViewModelChanges::GetFieldValues(View(), "location_name"),
              (QStringList {"Main Warehouse", "Shop Kreuzberg", "Hamburg Depot", "Pop-up Wien"}));
    // Every view row carries the shown item's id.
    EXPECT_EQ(TViewModelChanges::GetFieldValues(View(), "inventory_item_id"),
              QStringList(4, LevelsItem));
    EXPECT_EQ(FViewModel->GetInventoryID(), LevelsItem);
}

TEST_F(InventoryLevelsTest, ALevelWithoutALocationIsStoredWithNulls)
{
    // The first level is complete, the second has a null location, and the third has no location
    // key at all.
    const QByteArray answer = R"({"data":{"inventoryItem":{"id":")" + LevelsItem.toUtf8()
        + R"(","inventoryLevels":{"edges":[)"
          R"({"cursor":"a","node":{"id":")"
        + Level(7001).toUtf8() + R"(","available":4,"incoming":1,"location":{"id":")"
        + Location(7001).toUtf8()
        + R"(","name":"Main Warehouse"}}},)"
          R"({"cursor":"b","node":{"id":"gid://shopify/InventoryLevel/9?inventory_item_id=400101",)"
          R"("available":2,"incoming":0,"location":null}},)"
          R"({"cursor":"c","node":{"id":"gid://shopify/InventoryLevel/8?inventory_item_id=400101",)"
          R"("available":6,"incoming":0}}]}}}})";
    // The next request is answered with this text and status 200.
    store().queueFault(FakeFault::status(200, answer, "application/json"));

    Load(false);
    ASSERT_TRUE(FLog.WaitFor(TViewModelMessages::CViewDataChanged));

    // A null location and a missing one are both stored as NULL id and name.
    EXPECT_EQ(CachedLevels(),
              (QStringList {Level(7001) + " | " + Location(7001) + " | Main Warehouse | 4 | 1",
                            "gid://shopify/InventoryLevel/9?inventory_item_id=400101 | NULL | NULL "
                            "| 2 | 0",
                            "gid://shopify/InventoryLevel/8?inventory_item_id=400101 | NULL | NULL "
                            "| 6 | 0"}));
    ASSERT_EQ(View().RecordCount(), 3);
    // The last row is the level with no location key.
    View().Last();
    EXPECT_TRUE(View().FieldByName("location_id").IsNull());
    EXPECT_TRUE(View().FieldByName("location_name").IsNull());
}

TEST_F(InventoryLevelsTest, ASavedLevelGoesToTheCacheOnly)
{
    Load(false);
    ASSERT_TRUE(FLog.WaitFor(TViewModelMessages::CViewDataChanged));
    store().reset();

    // The second row is the level at 7002.
    View().Next();
    View().Edit();
    View().FieldByName("available").SetValue(8);
    FViewModel->Save();

    // The edited quantity of 8 is in the cache's second row.
    EXPECT_EQ(CachedLevels().value(1),
              Level(7002) + " | " + Location(7002) + " | Shop Kreuzberg | 8 | 0");
    EXPECT_TRUE(SentMutations().isEmpty())
        << "the frames send quantity changes as adjustments of their own";
}

// The store answers an adjustment while another item is shown: the cache
// keeps of the adjusted item what the store holds, the answered quantity, or,
// after a refusal, nothing, so that its levels are read again.
TEST_F(InventoryLevelsTest, AnAdjustmentAnsweredWhileAnotherItemIsShownReachesTheCache)
{
    const struct
    {
        const char* Answer;
        bool Refused;
        int Shown;
        qsizetype StoreReads;
    } cases[] = {{"answered", false, 8, 0}, {"refused", true, 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        store().reset();
        ASSERT_TRUE(Shown(LevelsItem, true));
        // The adjustment is held at the store until released below.
        store().queueFault(FakeFault::hold("adjust"));
        if (c.Refused)
            store().scriptUserErrors(
                "inventoryAdjustQuantity",
                QJsonArray {QJsonObject {{"field", QJsonArray {"input"}}, {"message", "No"}}});
        ASSERT_TRUE(FViewModel->AdjustAvailable(Location(7002), 3));
        EXPECT_TRUE(FViewModel->IsAdjusting(Location(7002)));
        // While the first adjustment is pending, a second one on the same location is refused.
        EXPECT_FALSE(FViewModel->AdjustAvailable(Location(7002), 1))
            << "an adjustment goes from a quantity the store confirmed";
        ASSERT_TRUE(store().waitForHold("adjust"));
        // Another item is shown before the answer comes.
        ASSERT_TRUE(Shown(FakeCatalogue::inventoryItemId(400201), false));

        store().release("adjust");
        ASSERT_TRUE(TMainThread::WaitFor(
            [this, &c] {
                return CachedLevels().value(1).endsWith(" | " + QString::number(c.Shown) + " | 0");
            },
            CTestSettleMs));
        // Counted here, so only the reads made by showing the item again are measured.
        const qsizetype requests = store().requestLog().size();
        ASSERT_TRUE(Shown(LevelsItem, false));
        // A level the store did not confirm is read again.
        ASSERT_TRUE(WaitForPoolIdle());
        EXPECT_EQ(store().requestLog().size() - requests, c.StoreReads);
        ASSERT_TRUE(View().Locate("location_id", Location(7002)));
        EXPECT_EQ(View().FieldByName("available").AsInteger(), c.Shown);
        // The adjustment has ended either way.
        EXPECT_FALSE(FViewModel->IsAdjusting(Location(7002)));
    }
}

// The store answers an adjustment after the user has switched to another
// store: the screens, their view models with them, are gone by then, and the
// cache open is the other store's, which holds a level of the same id. The
// answer belongs to the first store's cache, which is closed: it is dropped,
// logged, and neither cache changes; the first store's cache had the level's
// quantity unknown and marked from the moment the adjustment went, so that,
// back in that store, the level shows what the store holds.
TEST_F(InventoryLevelsTest, AnAdjustmentAnsweredAfterAStoreSwitchLeavesItsLevelToBeReadAgain)
{
    // The first store's cache file, which the expected warning must name.
    const QString firstStore = FDatabase.App()->FileName();
    const QString otherLevel = "'" + Level(7002) + "', '" + LevelsItem + "', '" + Location(7002)
        + "', 'Shop Kreuzberg', 5";
    const auto otherLevels = [this] {
        QStringList rows;
        for (const QVariantList& row :
             FDatabase.OpenFileRows("SELECT id, available FROM inventory_levels"))
            rows.append(row.value(0).toString() + " | " + row.value(1).toString());
        return rows;
    };
    // The same path is run with an accepted and with a refused adjustment.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "answered");
        store().reset();
        FDatabase.SwitchStore("cache-test");
        auto viewModel = TViewModel::Create<TViewModelInventoryLevels>();
        {
            TestListenerLog log(*viewModel);
            viewModel->Refresh({{"InventoryID", LevelsItem}, TModelParamsHelper::ReloadData(true)});
            ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));
        }
        QStringList adjusting = CachedLevels();
        // The expected cache after the adjustment went: the 7002 level's available is NULL.
        adjusting[1].replace(" | 5 | 0", " | NULL | 0");
        store().queueFault(FakeFault::hold("adjust"));
        if (refused)
            store().scriptUserErrors(
                "inventoryAdjustQuantity",
                QJsonArray {QJsonObject {{"field", QJsonArray {"input"}}, {"message", "No"}}});
        ASSERT_TRUE(viewModel->AdjustAvailable(Location(7002), 3));
        ASSERT_TRUE(store().waitForHold("adjust"));

        // The view model goes before the switch, as it does with the screens.
        viewModel.reset();
        FDatabase.SwitchStore("other-store");
        // The other store's cache holds one level with the same id and available 5.
        FDatabase.App()->ExecSQL("DELETE FROM inventory_levels");
        FDatabase.App()->ExecSQL("INSERT INTO inventory_levels (id, inventory_item_id, "
                                 "location_id, location_name, available) VALUES ("
                                 + otherLevel + ")");
        // Earlier log lines are discarded so only warnings after the release are collected.
        FLogRecorder->Take();
        store().release("adjust");
        QStringList warnings;
        // The wait ends on the drop warning or on any change to the other cache, so a wrong write
        // fails the checks below instead of timing out.
        ASSERT_TRUE(TMainThread::WaitFor(
            [&] {
                warnings += FLogRecorder->TakeLevel(TTestLogRecorder::Warning);
                return !warnings.filter("it is dropped").isEmpty()
                    || otherLevels() != QStringList {Level(7002) + " | 5"};
            },
            CTestSettleMs));

        EXPECT_EQ(otherLevels(), QStringList {Level(7002) + " | 5"});
        EXPECT_EQ(CachedLevels(), adjusting);
        EXPECT_EQ(Rows("SELECT table_name, id FROM stale_rows"),
                  QStringList {"inventory_levels | " + Level(7002)});
        // Exactly one warning names the first store's cache path, in native separators.
        EXPECT_EQ(warnings
                      .filter("TRowChanges.Settle: the answer belongs to the cache "
                              + QDir::toNativeSeparators(firstStore))
                      .size(),
                  1)
            << warnings.join('\n').toStdString();

        // Back in the first store, the level is read again: the cache's, then
        // the store's.
        FDatabase.SwitchStore("cache-test");
        const auto shown = TViewModel::Create<TViewModelInventoryLevels>();
        shown->Refresh({{"InventoryID", LevelsItem}});
        // The store holds 8 after an accepted adjustment and still 5 after a refusal.
        const QString expected = refused ? "5" : "8";
        EXPECT_TRUE(TMainThread::WaitFor(
            [&] {
                const TFDMemTable& levels = shown->GetViewData();
                // Done once the view is open with the store's quantity and no row is marked stale.
                return levels.Active()
                    && levels.Lookup("id", Level(7002), "available").toString() == expected
                    && Rows("SELECT id FROM stale_rows").isEmpty();
            },
            CTestSettleMs));
        EXPECT_TRUE(WaitForPoolIdle());
    }
}

// An adjustment the store does not take while it cannot be reached at all:
// the level shows its quantity of before, and every other level stays as the
// cache held it, although the levels cannot be read again.
TEST_F(InventoryLevelsTest, AFailedAdjustmentWhileTheStoreIsDownKeepsTheLevelsShown)
{
    ASSERT_TRUE(Shown(LevelsItem, true));
    const QStringList levels = CachedLevels();
    ASSERT_EQ(levels.size(), 4);
    // Both the adjustment and the read of the item's levels are dropped.
    store().queueFault(FakeFault::on("inventoryAdjustQuantity", FakeFault::drop()));
    store().queueFault(FakeFault::on("inventoryItem", FakeFault::drop()));
    ASSERT_TRUE(FViewModel->AdjustAvailable(Location(7002), 3));
    // The adjustment has ended, though the store never answered.
    ASSERT_TRUE(TMainThread::WaitFor([this] { return !FViewModel->IsAdjusting(Location(7002)); },
                                     CTestSettleMs));
    ASSERT_TRUE(WaitForPoolIdle());

    EXPECT_EQ(CachedLevels(), levels);
    // The 7002 level is back at 5 in the view, and the others are unchanged.
    EXPECT_EQ(TViewModelChanges::GetFieldValues(View(), "available"),
              (QStringList {"0", "5", "10", "15"}));
    EXPECT_EQ(Rows("SELECT id FROM stale_rows"), QStringList {Level(7002)})
        << "read again once the store answers";
}
