/*
 * Tests the inventory-item detail view model against a fake store and a local cache database. Load
 * refreshes with the item id and a reload flag. Without the flag, the cached row is shown and no
 * request is sent. With it, the view is emptied and the store's answer replaces the cached row.
 * Other tests check that Save writes the cache and sends one update mutation, and that the view's
 * fields line up with the variants view model's.
 */
#include "QtPrinters.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "Shopify.ViewModel.Variants.h"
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
        // Rows joins each row's columns with " | ", which gives the expected strings below their
        // form.
        return Rows("SELECT id, variant_id, countryCodeOfOrigin FROM inventory_items");
    }

    TFDMemTable& View() { return FViewModel->GetViewData(); }

    std::unique_ptr<TViewModelInventoryItem> FViewModel
        = TViewModel::Create<TViewModelInventoryItem>();
    // Declared after FViewModel, so it subscribes to a view model that already exists.
    TestListenerLog FLog {*FViewModel};
};

} // namespace

TEST_F(InventoryItemTest, AnItemFromTheStoreReplacesTheCachedRowWithAnEmptyVariantId)
{
    FDatabase.Exec("INSERT INTO inventory_items (id, variant_id, countryCodeOfOrigin) VALUES ('"
                   + Item + "', 'gid://shopify/ProductVariant/200101', 'FR')");
    Load(false);
    EXPECT_EQ(View().FieldByName("countryCodeOfOrigin").AsString(), "FR");
    // The cached row is shown without asking the store.
    EXPECT_TRUE(store().requestLog().isEmpty());

    Load(true);
    EXPECT_EQ(View().RecordCount(), 0) << "emptied while the store is asked";
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(FLog.Messages(), (QList<TQzMessageID> {2, 2})) << "a load ends without a message";
    EXPECT_EQ(
        Queries(),
        QStringList {R"({ inventoryItem(id: ")" + Item + R"(") { id countryCodeOfOrigin } })"});
    // The store's answer carries no variant id, so the cached variant_id becomes empty text
    // instead of keeping the old id.
    EXPECT_EQ(CachedItems(), QStringList {Item + " |  | DE"});

    ASSERT_EQ(View().RecordCount(), 1);
    EXPECT_EQ(View().FieldByName("id").AsString(), Item);
    EXPECT_FALSE(View().FieldByName("variant_id").IsNull());
    // Empty, not null.
    EXPECT_EQ(View().FieldByName("variant_id").AsString(), "");
    EXPECT_EQ(View().FieldByName("countryCodeOfOrigin").AsString(), "DE");
    EXPECT_TRUE(View().FieldByName("sku").IsNull()) << "a column the table does not hold";
    EXPECT_EQ(FViewModel->GetActiveID(), Item);
}

TEST_F(InventoryItemTest, ASavedItemGoesToTheCacheAndTheStore)
{
    Load(false);
    ASSERT_TRUE(WaitForPoolIdle());
    // Only the save's traffic is counted from here on.
    store().reset();

    View().Edit();
    View().FieldByName("countryCodeOfOrigin").SetValue("AT");
    FViewModel->Save();

    // The cache row is checked right after Save returns.
    EXPECT_EQ(CachedItems(), QStringList {Item + " |  | AT"});
    const QList<QJsonObject> mutations = SentMutations();
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_EQ(mutations[0]["rootFields"].toArray(), QJsonArray {"inventoryItemUpdate"});
    EXPECT_EQ(mutations[0]["variables"].toObject(),
              (QJsonObject {{"id", Item}, {"input", QJsonObject {{"countryCodeOfOrigin", "AT"}}}}));
}

TEST_F(InventoryItemTest, TheViewHasTheItemsFieldsFirstThenThoseOfAVariantRow)
{
    const QStringList names
        = QStringLiteral("id variant_id countryCodeOfOrigin sku title barcode displayName "
                         "availableForSale inventoryQuantity inventoryPolicy "
                         "inventory_item_id requiresShipping tracked provinceCodeOfOrigin "
                         "harmonizedSystemCode unitCost price compareAtPrice taxable "
                         "taxCode weight weightUnit createdAt updatedAt position")
              .split(u' ');
    QStringList viewNames;
    for (const TField* field : View().Fields())
        viewNames.append(field->FieldName());
    // The order must match exactly: the item's own three fields, then those of a variant row.
    EXPECT_EQ(viewNames, names);

    const auto variants = TViewModel::Create<TViewModelVariants>();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const TField& field = View().FieldByName(name);
        // Every shared field must have the variants view's type and size; variant_id is the one
        // field that view lacks.
        if (const TField* variantField = variants->GetViewData().FindField(name)) {
            EXPECT_EQ(field.DataType(), variantField->DataType());
            EXPECT_EQ(field.Size(), variantField->Size());
        } else {
            EXPECT_EQ(name, "variant_id");
        }
    }
}
