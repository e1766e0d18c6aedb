/*
 * Checks the cached-data models against a cache database that the core is pointed at before each
 * test. Rows go straight into the cache tables through Insert or raw SQL, a model is built through
 * a Maker factory, and the test then reads the model's data set column by column, or reads the
 * tables back after Update. Paged models are checked for page slicing and for keeping an open page
 * until Clear. Keyed models are checked for filtering on an exact, case-sensitive key argument.
 * CopyDataSetTo is checked for appending into a view by column name, and Update for writing only
 * changed, known columns with the right stored types.
 */
#include "QtPrinters.h"
#include "Qz.DB.h"
#include "Shopify.Model.CacheData.Collection.h"
#include "Shopify.Model.CacheData.InventoryItem.h"
#include "Shopify.Model.CacheData.InventoryLevels.h"
#include "Shopify.Model.CacheData.Locations.h"
#include "Shopify.Model.CacheData.Product.Images.h"
#include "Shopify.Model.CacheData.Product.h"
#include "Shopify.Model.CacheData.Variant.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestGermanLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TModelMaker = std::function<std::unique_ptr<TModelCacheData>()>;

// Returns a factory, so that a case table can hold models of different types and each run gets a
// fresh model through the common TModelCacheData pointer.
template <typename T> TModelMaker Maker()
{
    return [] {
        return std::make_unique<T>();
    };
}

// A cache file that the models reach as the platform service and through the core.
class CacheDataTest : public ::testing::Test
{
protected:
    // Points the core at the app connection of the cache database before each test, so the models
    // read the same file the helpers write to.
    void SetUp() override { FCore->SetDataConnection(FDatabase.App()); }

    // One row per value, in that order; Key holds the value.
    void Insert(const QString& ATable, const QString& AKey, const QStringList& AValues,
                const QString& AOtherColumn = QString(), const QString& AOtherValue = QString())
    {
        // One INSERT per value; with AOtherColumn set, every row also gets AOtherValue. For
        // example, Insert("variants", "id", {"a", "b"}, "id_parent", "p") adds (a, p) and (b, p).
        // Table and column names go into the SQL text; only the values are bound.
        for (const QString& value : AValues) {
            TFDParams params;
            params.Add(QStringLiteral("value")).SetValue(value);
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:value)").arg(ATable, AKey);
            if (!AOtherColumn.isEmpty()) {
                params.Add(QStringLiteral("other")).SetValue(AOtherValue);
                sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:value, :other)")
                          .arg(ATable, AKey, AOtherColumn);
            }
            FDatabase.Exec(sql, params);
        }
    }

    // Reads one field of every row of the model's cached data, in data-set order. An inactive data
    // set gives an empty list, so a cleared or never-filled model compares equal to an empty list.
    static QStringList Column(TModelCacheData& AModel, const QString& AField)
    {
        QStringList values;
        if (AModel.GetCachedData().Active())
            TQzDataSetHelper::FieldValuesToList(AModel.GetCachedData(), AField, values);
        return values;
    }

    TTestCoreScope FCore;
    TestCacheDatabase FDatabase;
};

// Builds APrefix followed by each number from AFirst to ALast inclusive: ("row ", 101, 103) gives
// row 101, row 102, row 103. The list is empty when AFirst is greater than ALast.
QStringList Numbered(const QString& APrefix, int AFirst, int ALast)
{
    QStringList values;
    for (int n = AFirst; n <= ALast; ++n)
        values.append(APrefix + QString::number(n));
    return values;
}

// Ids in falling order, so that the stored order is not the order of the ids.
QStringList FallingIds(const QString& AType, int ACount)
{
    QStringList ids;
    // Pads the number to four digits with zeros, so ACount 200 gives ids ending 0200 down to 0001;
    // the ids fall as text as well as by number, against insertion order.
    for (int n = ACount; n >= 1; --n)
        ids.append(QStringLiteral("gid://shopify/%1/%2").arg(AType).arg(n, 4, 10, QChar(u'0')));
    return ids;
}

// Gives the entity a field whose loaded value is AOld and then sets ANew on it, so the field
// carries both its old and its new value.
void Change(TEntityBase& AEntity, const QString& AName, const QVariant& AOld, const QVariant& ANew)
{
    AEntity.CreateField(AName).SetFieldValue(AOld);
    AEntity.FieldValue(AName)->SetValue(ANew);
}

} // namespace

TEST_F(CacheDataTest, PagedModelsShowTheirPageInStoredOrder)
{
    struct TCase
    {
        const char* Name;
        TModelMaker Make;
        QString Table;
        QString Type;
        QString TextColumn;
    };
    const TCase cases[] = {
        {"products", Maker<TModelCacheDataProducts>(), "products", "Product", "title"},
        {"collections", Maker<TModelCacheDataCollections>(), "collections", "Collection", "title"},
        {"locations", Maker<TModelCacheDataLocations>(), "locations", "Location", "name"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // 200 rows whose ids fall while their text runs from row 1 to row 200 in insertion order,
        // so a model that sorted by id would show the page reversed.
        const QStringList ids = FallingIds(c.Type, 200);
        // The 200 inserts are committed together before the model is made, so the model sees every
        // row.
        TSQLiteTransaction transaction(FDatabase.File());
        for (int row = 0; row < ids.size(); ++row)
            Insert(c.Table, "id", {ids[row]}, c.TextColumn, QStringLiteral("row %1").arg(row + 1));
        transaction.Commit();
        const std::unique_ptr<TModelCacheData> model = c.Make();

        // PageIndex counts from zero: page 2 with 50 rows skips 100 rows and shows rows 101 to
        // 150, which are the ids at positions 100 to 149.
        model->Refresh({{"PageIndex", 2}, {"RecCount", 50}});
        EXPECT_EQ(Column(*model, c.TextColumn), Numbered("row ", 101, 150));
        EXPECT_EQ(Column(*model, "id"), ids.mid(100, 50));

        // An open page stays until the model is cleared.
        model->Refresh({{"PageIndex", 0}, {"RecCount", 50}});
        EXPECT_EQ(Column(*model, c.TextColumn).first(), "row 101");
        // Clear drops the open page, so the next Refresh loads again.
        model->Clear();
        EXPECT_FALSE(model->HasData());

        model->Refresh({{"PageIndex", 3}, {"RecCount", 50}});
        EXPECT_EQ(Column(*model, c.TextColumn), Numbered("row ", 151, 200));
        model->Clear();
        // Page 4 would start at row 201, past the 200 stored rows, so the model ends up with no
        // data.
        model->Refresh({{"PageIndex", 4}, {"RecCount", 50}});
        EXPECT_FALSE(model->HasData());
        model->Clear();
        // Without arguments the model loads all 200 rows instead of one page.
        model->Refresh();
        EXPECT_EQ(Column(*model, c.TextColumn).size(), 200);
    }
}

TEST_F(CacheDataTest, KeyedModelsShowTheRowsOfTheirKeyOnly)
{
    struct TCase
    {
        const char* Name;
        TModelMaker Make;
        QString Argument;
        QString Table;
        QString KeyColumn;
        QString RowColumn;
    };
    const TCase cases[] = {
        {"variants", Maker<TModelCacheDataVariants>(), "ProductID", "variants", "id_parent", "id"},
        {"images", Maker<TModelCacheDataProductImages>(), "ProductID", "images", "id_parent", "id"},
        {"inventory item", Maker<TModelCacheDataInventoryItem>(), "ID", "inventory_items", "id",
         "variant_id"},
        {"inventory levels", Maker<TModelCacheDataInventoryLevel>(), "InventotyID",
         "inventory_levels", "inventory_item_id", "id"},
    };
    const QString keyA = QStringLiteral("gid://shopify/Thing/A");
    const QString keyB = QStringLiteral("gid://shopify/Thing/B");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Key A owns row 1 and row 3, key B only row 2, so a model that ignored the key would show
        // all three rows.
        Insert(c.Table, c.RowColumn, {"row 1", "row 3"}, c.KeyColumn, keyA);
        Insert(c.Table, c.RowColumn, {"row 2"}, c.KeyColumn, keyB);
        const std::unique_ptr<TModelCacheData> model = c.Make();

        model->Refresh({{c.Argument, keyA}});
        EXPECT_EQ(Column(*model, c.RowColumn), QStringList({"row 1", "row 3"}));
        model->Refresh({{c.Argument, keyB}});
        EXPECT_EQ(Column(*model, c.RowColumn), QStringList({"row 2"}));

        // Each of these must give no rows: an empty key, no arguments, the key in lower case, the
        // argument name in lower case, and a name that none of the cases reads as its argument.
        const TModelArgs noRows[] = {
            {{c.Argument, QString()}},      {},
            {{c.Argument, keyA.toLower()}}, {{c.Argument.toLower(), keyA}},
            {{"InventoryID", keyA}},
        };
        for (const TModelArgs& args : noRows) {
            model->Refresh(args);
            EXPECT_FALSE(model->HasData());
            EXPECT_TRUE(Column(*model, c.RowColumn).isEmpty());
        }
    }
}

TEST_F(CacheDataTest, CopyDataSetToAppendsEveryRowAndKeysThumbnailsByTheRowsId)
{
    struct TCase
    {
        const char* Name;
        TModelMaker Make;
        TModelArgs Args;
        QString Table;
        bool SetsImage;
    };
    const QString product = QStringLiteral("gid://shopify/Product/1");
    const TCase cases[] = {
        {"products", Maker<TModelCacheDataProducts>(), {}, "products", true},
        {"collections", Maker<TModelCacheDataCollections>(), {}, "collections", true},
        {"variants", Maker<TModelCacheDataVariants>(), {{"ProductID", product}}, "variants", true},
        {"locations", Maker<TModelCacheDataLocations>(), {}, "locations", false},
        {"images",
         Maker<TModelCacheDataProductImages>(),
         {{"ProductID", product}},
         "images",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList ids = {c.Table + "/1", c.Table + "/2", c.Table + "/3"};
        // Variants and images are keyed by product, so their rows get id_parent set to the product
        // that the case's arguments ask for.
        if (c.Table == "variants" || c.Table == "images")
            Insert(c.Table, "id", ids, "id_parent", product);
        else
            Insert(c.Table, "id", ids);
        const std::unique_ptr<TModelCacheData> model = c.Make();
        model->Refresh(c.Args);
        // Moves the cursor to the second record; the copy is expected to leave it there.
        model->GetCachedData().SetRecNo(2);

        // The view already has one row, an image column and a column the cache tables lack. The
        // copy must append after the existing row, match columns by name and leave the unknown
        // column null.
        TFDMemTable view;
        view.CreateField("id", TFieldType::WideString, 64);
        view.CreateField("image", TFieldType::WideString, 64);
        view.CreateField("not_a_column", TFieldType::Integer);
        view.Open();
        view.Append();
        view.FieldByName("id").SetValue("kept");
        view.Post();

        model->CopyDataSetTo(view);

        EXPECT_EQ(model->GetCachedData().RecNo(), 2);
        ASSERT_EQ(view.RecordCount(), 4);
        EXPECT_EQ(view.RecordValue(0, 0), "kept");
        for (int row = 1; row < 4; ++row) {
            EXPECT_EQ(view.RecordValue(row, 0), ids[row - 1]);
            // For products, collections and variants, the image column gets the row's own id as
            // its thumbnail key. Locations and images leave it empty.
            EXPECT_EQ(view.RecordValue(row, 1).toString(), c.SetsImage ? ids[row - 1] : "");
            EXPECT_TRUE(view.RecordValue(row, 2).isNull());
        }

        // After Clear the copy adds nothing, so the view keeps its four rows.
        model->Clear();
        model->CopyDataSetTo(view);
        EXPECT_EQ(view.RecordCount(), 4);
    }
}

TEST_F(CacheDataTest, EditedRowsWriteTheirChangedColumnsBoundByKind)
{
    // Whatever the user's decimal separator, a price is stored as a number.
    const TestGermanLocale german;
    const QString variant = QStringLiteral("gid://shopify/ProductVariant/1");
    FDatabase.Exec("INSERT INTO variants (id, id_parent, title, sku, tracked, inventoryQuantity, "
                   "price, compareAtPrice, weight, harmonizedSystemCode) VALUES ('"
                   + variant + "', 'p', 'Small', 'SKU-1', 0, 3, 10.0, 9.5, 1.25, '442190')");

    // The entity names the target table and carries the id only as a loaded value. The row with
    // this id is the one expected to change.
    TEntityBase entity(QStringLiteral("variants"));
    entity.CreateField("id").SetFieldValue(variant);
    Change(entity, "title", "Small", "Large \"XL\"");
    Change(entity, "tracked", false, true);
    Change(entity, "inventoryQuantity", 3, 7);
    Change(entity, "price", 10.0, 12.5);
    // A change to null is expected to be stored as SQL NULL. A change to an empty string stays an
    // empty string, not null.
    Change(entity, "compareAtPrice", 9.5, VarNull());
    Change(entity, "harmonizedSystemCode", "442190", "");
    // weight and sku get the same old and new values, and their stored values must come out
    // unchanged.
    Change(entity, "weight", 1.25, 1.25);
    Change(entity, "sku", "SKU-1", "SKU-1");

    EXPECT_TRUE(TModelCacheDataVariants().Update(&entity));

    // typeof checks the storage class: tracked set to true must be stored as the integer 1, and
    // the price as a real, not as text.
    const QList<QVariantList> rows = FDatabase.Rows(
        "SELECT title, typeof(tracked), tracked, typeof(inventoryQuantity), inventoryQuantity, "
        "typeof(price), price, typeof(compareAtPrice), harmonizedSystemCode, weight, sku "
        "FROM variants");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0],
              QVariantList({"Large \"XL\"", "integer", 1, "integer", 7, "real", 12.5, "null", "",
                            1.25, "SKU-1"}));
}

TEST_F(CacheDataTest, InventoryEditsReachEveryRowOfTheirId)
{
    // id is not unique in these tables: item A has two rows, each with its own variant.
    FDatabase.Exec("INSERT INTO inventory_items (id, variant_id, countryCodeOfOrigin) VALUES "
                   "('item A', 'v1', 'DE'), ('item A', 'v2', 'DE'), ('item B', 'v3', 'DE')");
    // level B shares item 1 with level A, so a write matched on inventory_item_id instead of id
    // would wrongly change level B as well.
    FDatabase.Exec("INSERT INTO inventory_levels (id, inventory_item_id, available, incoming) "
                   "VALUES ('level A', 'item 1', 5, 0), ('level A', 'item 2', 5, 0), "
                   "('level B', 'item 1', 5, 0)");

    TEntityBase item(QStringLiteral("inventory_items"));
    item.CreateField("id").SetFieldValue("item A");
    Change(item, "countryCodeOfOrigin", "DE", "FR");
    EXPECT_TRUE(TModelCacheDataInventoryItem().Update(&item));

    TEntityBase level(QStringLiteral("inventory_levels"));
    level.CreateField("id").SetFieldValue("level A");
    Change(level, "available", 5, 8);
    Change(level, "incoming", 0, 2);
    EXPECT_TRUE(TModelCacheDataInventoryLevel().Update(&level));

    // Every row with the edited id changes, and the rows of the other id keep their values.
    EXPECT_EQ(FDatabase.Rows("SELECT id, variant_id, countryCodeOfOrigin FROM inventory_items"),
              (QList<QVariantList> {
                  {"item A", "v1", "FR"}, {"item A", "v2", "FR"}, {"item B", "v3", "DE"}}));
    EXPECT_EQ(FDatabase.Rows("SELECT id, inventory_item_id, available, incoming "
                             "FROM inventory_levels"),
              (QList<QVariantList> {{"level A", "item 1", 8, 2},
                                    {"level A", "item 2", 8, 2},
                                    {"level B", "item 1", 5, 0}}));
}

TEST_F(CacheDataTest, NothingIsWrittenWithoutAChangedColumnOrForReadOnlyTables)
{
    // All three tables hold a row with id p and the text Crate, and that row must survive every
    // call below.
    FDatabase.Exec("INSERT INTO products (id, title) VALUES ('p', 'Crate')");
    FDatabase.Exec("INSERT INTO collections (id, title) VALUES ('p', 'Crate')");
    FDatabase.Exec("INSERT INTO locations (id, name) VALUES ('p', 'Crate')");

    // unchanged has a title with only a loaded value. onlyUnknown changes a column that no table
    // has. changed alters both title and name, so it touches whichever text column a read-only
    // table uses.
    TEntityBase unchanged;
    unchanged.CreateField("id").SetFieldValue("p");
    unchanged.CreateField("title").SetFieldValue("Crate");
    TEntityBase onlyUnknown;
    onlyUnknown.CreateField("id").SetFieldValue("p");
    Change(onlyUnknown, "not_a_column", 1, 2);
    TEntityBase changed;
    changed.CreateField("id").SetFieldValue("p");
    Change(changed, "title", "Crate", "Box");
    Change(changed, "name", "Crate", "Box");

    // These models can write, but they must refuse a null entity, an entity with no changed field,
    // and one whose only change names an unknown column.
    const TModelMaker writable[] = {
        Maker<TModelCacheDataProducts>(),
        Maker<TModelCacheDataVariants>(),
        Maker<TModelCacheDataInventoryItem>(),
        Maker<TModelCacheDataInventoryLevel>(),
    };
    for (const TModelMaker& make : writable) {
        EXPECT_FALSE(make()->Update(nullptr));
        EXPECT_FALSE(make()->Update(&unchanged));
        EXPECT_FALSE(make()->Update(&onlyUnknown));
    }
    // Collections, locations and images must refuse even a real change.
    const TModelMaker readOnly[] = {
        Maker<TModelCacheDataCollections>(),
        Maker<TModelCacheDataLocations>(),
        Maker<TModelCacheDataProductImages>(),
    };
    for (const TModelMaker& make : readOnly)
        EXPECT_FALSE(make()->Update(&changed));

    EXPECT_EQ(FDatabase.Value("SELECT title FROM collections"), "Crate");
    EXPECT_EQ(FDatabase.Value("SELECT name FROM locations"), "Crate");
    // The products row also keeps Crate, since no writable model was given a changed title.
    EXPECT_EQ(FDatabase.Value("SELECT title FROM products"), "Crate");
}
