/*
 * Tests that updating the cached products row writes only changed columns, stores text exactly as
 * given and writes values as text. SetUp inserts one product and installs a trigger on each column
 * that logs the column names an UPDATE assigns. Snapshot loads that row into an entity with
 * nothing changed. Each test edits the snapshot, calls Update, and checks the logged names and the
 * stored values.
 */
#include "QtPrinters.h"
#include "Shopify.Model.CacheData.Product.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString ProductId = QStringLiteral("gid://shopify/Product/1001");

// A products row, and a trigger per column that records each column an
// UPDATE assigns, whether or not its value changes.
class ProductCacheDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCore->SetDataConnection(FDatabase.App());
        FDatabase.Exec("INSERT INTO products (id, handle, title, status, vendor, tags, "
                       "seo_title, descriptionHtml) VALUES ('"
                       + ProductId
                       + "', 'oak-crate', 'Oak Crate', 'ACTIVE', 'Crateline', 'wood', "
                         "'Oak Crate | Crateline', '<p>Oak</p>')");
        FDatabase.Exec("CREATE TABLE written (name TEXT)");
        for (const QVariantList& column : FDatabase.Rows("SELECT name FROM pragma_table_info"
                                                         "('products')")) {
            const QString name = column.first().toString();
            FDatabase.Exec(QStringLiteral("CREATE TRIGGER written_%1 AFTER UPDATE OF \"%1\" ON "
                                          "products BEGIN INSERT INTO written VALUES ('%1'); END")
                               .arg(name));
        }
    }

    QStringList Written()
    {
        QStringList names;
        // Sorting by name makes the expected list alphabetical, so tags comes before title.
        for (const QVariantList& row : FDatabase.Rows("SELECT name FROM written ORDER BY name"))
            names.append(row.first().toString());
        return names;
    }

    // An entity of the products row as it is before the edit: every column,
    // none changed.
    std::unique_ptr<TEntityBase> Snapshot()
    {
        auto entity = std::make_unique<TEntityBase>(QStringLiteral("products"));
        // Takes the single row inserted in SetUp; Rows.first() assumes the table is not empty.
        const TSQLiteResult result = FDatabase.File().Query("SELECT * FROM products");
        for (int column = 0; column < result.Columns.size(); ++column)
            entity->CreateField(result.Columns[column].Name)
                .SetFieldValue(result.Rows.first()[column]);
        return entity;
    }

    TTestCoreScope FCore;
    TestCacheDatabase FDatabase;
};

} // namespace

TEST_F(ProductCacheDataTest, AnEditWritesExactlyItsChangedColumns)
{
    const std::unique_ptr<TEntityBase> entity = Snapshot();
    entity->SetValueAsString("title", "Oak Crate, large");
    entity->SetValueAsString("tags", "wood,large");
    // This change never reaches a write: written ends up listing only tags and title.
    entity->SetValueAsString("description", "not a column the update writes");

    EXPECT_TRUE(TModelCacheDataProducts().Update(entity.get()));

    // Handle and vendor keep their inserted values, so no other column was rewritten.
    EXPECT_EQ(Written(), QStringList({"tags", "title"}));
    EXPECT_EQ(FDatabase.Rows("SELECT id, title, tags, handle, vendor FROM products"),
              (QList<QVariantList> {
                  {ProductId, "Oak Crate, large", "wood,large", "oak-crate", "Crateline"}}));
}

TEST_F(ProductCacheDataTest, TextsAreStoredAsTyped)
{
    // The texts hold quotes, a column name, an SQL-like assignment, a statement terminator with a
    // comment marker, and non-ASCII letters. Each must round-trip unchanged while vendor stays
    // "Crateline".
    const QString texts[] = {
        "Say \"hi\"",
        "title",
        "title = 'x', vendor = vendor",
        "\"; DROP TABLE products; --",
        "Caf\u00E9 \u2013 \u00DCbersicht",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // A fresh snapshot each pass makes the before values match what the previous pass stored.
        const std::unique_ptr<TEntityBase> entity = Snapshot();
        entity->SetValueAsString("title", text);
        entity->SetValueAsString("seo_title", text);
        EXPECT_TRUE(TModelCacheDataProducts().Update(entity.get()));
        EXPECT_EQ(FDatabase.Rows("SELECT title, seo_title, vendor FROM products"),
                  (QList<QVariantList> {{text, text, "Crateline"}}));
    }
}

TEST_F(ProductCacheDataTest, ValuesAreWrittenAsTheirText)
{
    const std::unique_ptr<TEntityBase> entity = Snapshot();
    // The integer 42 is stored as the text "42" and the null as empty text, as typeof shows.
    entity->FieldValue("status")->SetValue(42);
    entity->FieldValue("seo_title")->SetValue(VarNull());

    EXPECT_TRUE(TModelCacheDataProducts().Update(entity.get()));

    EXPECT_EQ(FDatabase.Rows("SELECT typeof(status), status, typeof(seo_title), seo_title "
                             "FROM products"),
              (QList<QVariantList> {{"text", "42", "text", ""}}));
}
