#include "QtPrinters.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "TestDetailViewModels.h"

#include <gtest/gtest.h>

namespace {

const QString Item = FakeCatalogue::inventoryItemId(400101);

class InventoryItemTest : public DetailViewModelTest
{
protected:
    void Load(bool AReloadData)
    {
        FViewModel->Refresh({{"InventoryID", Item}, TModelParamsHelper::ReloadData(AReloadData)});
    }

    QStringList CachedItems()
    {
        return Rows("SELECT id, variant_id, countryCodeOfOrigin FROM inventory_items");
    }

    TFDMemTable& View() { return FViewModel->GetViewData(); }

    std::unique_ptr<TViewModelInventoryItem> FViewModel
        = TViewModel::Create<TViewModelInventoryItem>();
    TestListenerLog FLog {*FViewModel};
};

} // namespace

TEST_F(InventoryItemTest, AnItemFromTheStoreReplacesTheCachedRowWithAnEmptyVariantId)
{
    FDatabase.Exec("INSERT INTO inventory_items (id, variant_id, countryCodeOfOrigin) VALUES ('"
                   + Item + "', 'gid://shopify/ProductVariant/200101', 'FR')");
    Load(false);
    EXPECT_EQ(View().FieldByName("countryCodeOfOrigin").AsString(), "FR");
    EXPECT_TRUE(store().requestLog().isEmpty());

    Load(true);
    EXPECT_EQ(View().RecordCount(), 0) << "emptied while the store is asked";
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(FLog.Messages(), (QList<TQzMessageID> {2, 2})) << "a load ends without a message";
    EXPECT_EQ(
        Queries(),
        QStringList {R"({ inventoryItem(id: ")" + Item + R"(") { id countryCodeOfOrigin } })"});
    EXPECT_EQ(CachedItems(), QStringList {Item + " |  | DE"});

    ASSERT_EQ(View().RecordCount(), 1);
    EXPECT_EQ(View().FieldByName("id").AsString(), Item);
    EXPECT_FALSE(View().FieldByName("variant_id").IsNull());
    EXPECT_EQ(View().FieldByName("variant_id").AsString(), "");
    EXPECT_EQ(View().FieldByName("countryCodeOfOrigin").AsString(), "DE");
    EXPECT_TRUE(View().FieldByName("sku").IsNull()) << "a column the table does not hold";
    EXPECT_EQ(FViewModel->GetActiveID(), Item);
}

TEST_F(InventoryItemTest, ASavedItemGoesToTheCacheAndTheStore)
{
    Load(false);
    ASSERT_TRUE(WaitForPoolIdle());
    store().reset();

    View().Edit();
    View().FieldByName("countryCodeOfOrigin").SetValue("AT");
    FViewModel->Save();

    EXPECT_EQ(CachedItems(), QStringList {Item + " |  | AT"});
    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_EQ(mutations[0]["rootFields"].toArray(), QJsonArray {"inventoryItemUpdate"});
    EXPECT_EQ(mutations[0]["variables"].toObject(),
              (QJsonObject {{"id", Item}, {"input", QJsonObject {{"countryCodeOfOrigin", "AT"}}}}));
}
