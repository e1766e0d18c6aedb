#include "Qz.DB.h"
#include "Qz.Data.Query.h"
#include "Qz.Data.SQLite.h"
#include "Qz.Entity.h"
#include "Qz.FireDAC.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Variants.h"
#include "TestTempDir.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Column names shared by the fixture and the tests. SetUp creates them in this order, which is the
// order Fields().Keys() is expected to report.
const QString Id = QStringLiteral("id");
const QString Title = QStringLiteral("title");
const QString Qty = QStringLiteral("totalInventory");
const QString Price = QStringLiteral("price");
const QString Active = QStringLiteral("active");
const QString PublishedAt = QStringLiteral("publishedAt");
const QString SeoTitle = QStringLiteral("seo_title");

// The names of the fields an entity has marked, in field order.
QStringList ModifiedNames(const TEntityBase& AEntity)
{
    QStringList names;
    for (const auto& [name, field] : AEntity.Fields().ToArrayByIndex()) {
        if (field->IsModified())
            names.append(name);
    }
    return names;
}

// A view table of products with one row whose publishedAt and seo_title are
// null.
class EntityTest : public ::testing::Test
{
protected:
    // Fields must exist before Open. AddRow never sets publishedAt or seo_title, so both stay
    // null, and the date tests rely on that.
    void SetUp() override
    {
        Table.CreateField(Id, TFieldType::WideString, 64);
        Table.CreateField(Title, TFieldType::WideString, 255);
        Table.CreateField(Qty, TFieldType::Integer);
        Table.CreateField(Price, TFieldType::Float);
        Table.CreateField(Active, TFieldType::Boolean);
        Table.CreateField(PublishedAt, TFieldType::DateTime);
        Table.CreateField(SeoTitle, TFieldType::WideString, 255);
        Table.Open();
        AddRow(QStringLiteral("gid://shopify/Product/1"), QStringLiteral("Mug"), 5);
    }

    // Price and Active are the same for every row, so rows differ only in id, title and quantity.
    void AddRow(const QString& AId, const QString& ATitle, int AQty)
    {
        Table.Append();
        Table.FieldByName(Id).SetValue(AId);
        Table.FieldByName(Title).SetValue(ATitle);
        Table.FieldByName(Qty).SetValue(AQty);
        Table.FieldByName(Price).SetValue(12.5);
        Table.FieldByName(Active).SetValue(true);
        Table.Post();
    }

    TFDMemTable Table;
};

} // namespace

TEST_F(EntityTest, SetDataThenAssignOfTheEditedRowMarksExactlyTheEditedColumn)
{
    // The snapshot of the single row has all seven columns in table order and no flags set.
    TEntityBase snapshot(QStringLiteral("products"));
    snapshot.SetData(Table);
    EXPECT_FALSE(snapshot.IsModified());
    EXPECT_TRUE(ModifiedNames(snapshot).isEmpty());
    EXPECT_EQ(snapshot.Fields().Keys(),
              (QList<QString> {Id, Title, Qty, Price, Active, PublishedAt, SeoTitle}));

    Table.Edit();
    Table.FieldByName(Title).SetValue(QStringLiteral("Big mug"));
    Table.Post();
    // Assign compares the posted row with the snapshot, and only the title differs.
    snapshot.Assign(Table);

    EXPECT_TRUE(snapshot.IsModified());
    EXPECT_EQ(ModifiedNames(snapshot), QStringList {Title});
    EXPECT_EQ(snapshot.GetValueAsString(Title), QStringLiteral("Big mug"));
    TEntityField* field = nullptr;
    // FindModifiedField succeeds only for an existing, marked field. On failure it resets the out
    // pointer to null, as the Qty check shows.
    EXPECT_TRUE(snapshot.FindModifiedField(Title, field));
    EXPECT_EQ(field, snapshot.FieldValue(Title));
    EXPECT_FALSE(snapshot.FindModifiedField(Qty, field));
    EXPECT_EQ(field, nullptr);
    EXPECT_FALSE(snapshot.FindModifiedField(QStringLiteral("missing"), field));

    // SetData over an entity that differs from the row clears every flag.
    snapshot.SetValueAsInteger(Qty, 99);
    ASSERT_EQ(ModifiedNames(snapshot), (QStringList {Title, Qty}));
    // SetData over an existing entity replaces every value from the row and drops every flag, so
    // Qty reads 5 again, the value posted in SetUp.
    snapshot.SetData(Table);
    EXPECT_FALSE(snapshot.IsModified());
    EXPECT_TRUE(ModifiedNames(snapshot).isEmpty());
    EXPECT_EQ(snapshot.GetValueAsInteger(Qty), 5);
}

// An Edit and Post with no change must not mark anything, even for columns whose round trip might
// alter the representation: nulls, a Boolean and a float.
TEST_F(EntityTest, AnUneditedRowStaysUnmodified)
{
    // Null date, null text, a Boolean and a float posted back as they were.
    TEntityBase snapshot;
    snapshot.SetData(Table);
    Table.Edit();
    Table.Post();
    snapshot.Assign(Table);
    EXPECT_FALSE(snapshot.IsModified());
    EXPECT_TRUE(ModifiedNames(snapshot).isEmpty());

    // The same values written again through the editor.
    Table.Edit();
    Table.FieldByName(Qty).SetValue(5);
    // The text "12.5" written into a Float column must still compare equal to the held 12.5.
    Table.FieldByName(Price).SetValue(QStringLiteral("12.5"));
    Table.FieldByName(SeoTitle).SetValue(VarNull());
    Table.FieldByName(PublishedAt).SetValue(VarNull());
    Table.Post();
    snapshot.Assign(Table);
    EXPECT_FALSE(snapshot.IsModified());
    EXPECT_TRUE(ModifiedNames(snapshot).isEmpty());
}

// A null DateTime column is snapshotted as a quint8 zero and not as a null, so it types as Int.
TEST_F(EntityTest, ANullDateBecomesTheIntegerZeroAndAGivenDateMarksTheField)
{
    TEntityBase snapshot;
    snapshot.SetData(Table);
    const TEntityField& published = *snapshot.FieldValue(PublishedAt);
    EXPECT_EQ(published.Value().typeId(), QMetaType::UChar);
    EXPECT_EQ(published.ValueType(), TEntityFieldValueType::Int);
    EXPECT_EQ(published.AsSQLString(), QStringLiteral("0"));
    EXPECT_EQ(published.AsString(), QStringLiteral("0"));
    EXPECT_TRUE(VarIsNull(snapshot.FieldValue(SeoTitle)->Value())) << "only dates take the 0";

    const QDateTime when(QDate(2024, 3, 1), QTime(9, 30));
    Table.Edit();
    Table.FieldByName(PublishedAt).SetValue(when);
    Table.Post();
    snapshot.Assign(Table);
    EXPECT_EQ(ModifiedNames(snapshot), QStringList {PublishedAt});
    EXPECT_EQ(snapshot.GetValueAsDate(PublishedAt), when);

    // Clearing a date again is a change too, to the same 0 a null date reads as.
    snapshot.SetData(Table);
    Table.Edit();
    Table.FieldByName(PublishedAt).Clear();
    Table.Post();
    snapshot.Assign(Table);
    EXPECT_EQ(ModifiedNames(snapshot), QStringList {PublishedAt});
    // The cleared date reads back as the same quint8 zero that a null date gives.
    EXPECT_EQ(snapshot.FieldValue(PublishedAt)->Value().typeId(), QMetaType::UChar);
}

// The same no-change check against a SQLite file. publishedAt is left out of the INSERT, so it
// holds NULL.
TEST_F(EntityTest, UnchangedProductFromTheCacheFileStaysUnmodified)
{
    const TestTempDir dir;
    TSQLiteConnection db;
    db.Open(dir.filePath(QStringLiteral("store.db")));
    db.ExecScript(QStringLiteral(
        "CREATE TABLE products (id NVARCHAR2 PRIMARY KEY NOT NULL, title NVARCHAR2(255) "
        "DEFAULT '', totalInventory INTEGER DEFAULT 0, seo_title NVARCHAR2(255) DEFAULT NULL, "
        "tags TEXT DEFAULT '', createdAt DATETIME, publishedAt DATETIME, "
        "CONSTRAINT PK_products UNIQUE(id));"
        "INSERT INTO products (id, title, totalInventory, createdAt) VALUES "
        "('gid://shopify/Product/7', 'Draft', 3, '2024-01-02 03:04:05.000')"));
    TFDQuery query;
    query.SetConnection(&db);
    query.SetSQL(QStringLiteral("SELECT * FROM products"));
    query.Open();
    ASSERT_EQ(query.FieldByName(PublishedAt).DataType(), TFieldType::DateTime);
    ASSERT_TRUE(query.FieldByName(PublishedAt).IsNull());

    // The view model's snapshot: taken before the edit, assigned after the post.
    TEntityBase snapshot(QStringLiteral("products"));
    // Each Edit rebuilds the snapshot from the row as it stands, so the second Edit compares
    // against the first post. Clear drops the fields before SetData rebuilds them.
    query.BeforeEdit = [&snapshot](TDataSet& ADataSet) {
        snapshot.Clear();
        snapshot.SetData(ADataSet);
    };
    query.Edit();
    query.Post();
    snapshot.Assign(query);
    EXPECT_FALSE(snapshot.IsModified());
    EXPECT_TRUE(ModifiedNames(snapshot).isEmpty());
    // A null DATETIME read from SQLite becomes "0", just as it does in the memory table.
    EXPECT_EQ(snapshot.FieldValue(PublishedAt)->AsSQLString(), QStringLiteral("0"));

    // An edit of one column after that marks only that column.
    query.Edit();
    query.FieldByName(QStringLiteral("tags")).SetValue(QStringLiteral("sale"));
    query.Post();
    snapshot.Assign(query);
    EXPECT_EQ(ModifiedNames(snapshot), QStringList {QStringLiteral("tags")});
}

TEST(EntityDateTest, AClearedDateRoundTripsAsEmptyThroughDataSetsAndTheCacheFile)
{
    const TestTempDir dir;
    TSQLiteConnection db;
    db.Open(dir.filePath(QStringLiteral("store.db")));
    db.ExecScript(QStringLiteral(
        "CREATE TABLE products (id NVARCHAR2 PRIMARY KEY NOT NULL, publishedAt DATETIME);"
        "INSERT INTO products VALUES ('p1', '2024-03-01 09:30:00.000')"));
    TFDQuery query;
    query.SetConnection(&db);
    query.SetSQL(QStringLiteral("SELECT * FROM products"));
    query.Open();

    // The user clears the date; the snapshot taken before marks it.
    TEntityBase edited(QStringLiteral("products"), query);
    query.Edit();
    query.FieldByName(PublishedAt).Clear();
    query.Post();
    edited.Assign(query);
    const TEntityField& cleared = *edited.FieldValue(PublishedAt);
    ASSERT_TRUE(cleared.IsModified());
    EXPECT_TRUE(cleared.AsDate().isNull());
    EXPECT_TRUE(TDateTimeHelper::IsEmpty(edited.GetValueAsDate(PublishedAt)));
    EXPECT_EQ(TDateTimeHelper::ToStringDef(cleared.AsDate(), QString()), QString());
    // AsDate of the cleared value is null, yet its text is "0". That quint8 zero is the value a
    // cache write sends to the database.
    EXPECT_EQ(TField::ValueToText(cleared.Value()), QStringLiteral("0"));

    // The entity's value written back as a cache model writes a modified
    // field: through a typed and an untyped parameter, and into a view table.
    TFDCommand update(&db);
    update.SetCommandText(
        QStringLiteral("UPDATE products SET publishedAt = :publishedAt WHERE id = :id"));
    update.ParamByName(Id).SetValue(QStringLiteral("p1"));
    // The zero is written through a DateTime-typed parameter and through an untyped one. Each pass
    // first restores a real date, so a null afterwards shows that this UPDATE cleared it.
    for (const TFieldType type : {TFieldType::DateTime, TFieldType::Unknown}) {
        SCOPED_TRACE(int(type));
        db.ExecSQL(QStringLiteral("UPDATE products SET publishedAt = '2024-03-01 09:30:00.000'"));
        TFDParamHelper::SetProperties(update.ParamByName(PublishedAt), type)
            .SetValue(cleared.Value());
        // Execute returns the number of rows affected, which is 1 for the single row 'p1'.
        EXPECT_EQ(update.Execute(), 1);
        // Reopening re-reads the row from the file, not from the data set's buffer.
        query.Close();
        query.Open();
        EXPECT_TRUE(query.FieldByName(PublishedAt).IsNull());
        EXPECT_EQ(query.FieldByName(PublishedAt).AsString(), QString());
        const TEntityBase reread(QStringLiteral("products"), query);
        EXPECT_TRUE(TDateTimeHelper::IsEmpty(reread.GetValueAsDate(PublishedAt)));
    }
    // Three forms of empty date must each store as null in a DateTime field: the entity's quint8
    // zero, an invalid QDateTime, and day zero of the day-number calendar. A real date is written
    // first each time, so the null proves the write took effect.
    TFDMemTable view;
    view.CreateField(PublishedAt, TFieldType::DateTime);
    view.Open();
    view.Append();
    for (const QVariant& empty : {cleared.Value(), QVariant(QDateTime()),
                                  QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))}) {
        view.Field(0).SetValue(QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
        view.Field(0).SetValue(empty);
        EXPECT_TRUE(VarIsNull(view.Field(0).Value())) << empty.typeName();
    }
}

// SetFieldValue loads a value without marking it. SetValue compares against the held value and
// marks only on a difference. The cases show that null and an empty QVariant differ, that 5 equals
// 5.0 and true equals 1, and that text compares case-sensitively.
TEST(EntityFieldTest, ChangeTest)
{
    struct TCase
    {
        const char* Name;
        QVariant Held;
        QVariant Written;
        bool Marks;
    };
    const TCase cases[] = {
        {"same integer", 5, 5, false},
        {"other integer", 5, 6, true},
        {"null over null", VarNull(), VarNull(), false},
        {"empty over empty", QVariant(), QVariant(), false},
        {"empty over null", VarNull(), QVariant(), true},
        {"null over empty", QVariant(), VarNull(), true},
        {"null over a value", QStringLiteral("a"), VarNull(), true},
        {"empty text over null", VarNull(), QString(), true},
        {"value over empty", QVariant(), 0, true},
        {"same number of another kind", 5, 5.0, false},
        {"Boolean as 0 or 1", true, 1, false},
        {"texts exactly", QStringLiteral("a"), QStringLiteral("A"), true},
        {"same text", QStringLiteral("a"), QStringLiteral("a"), false},
        {"same date-time", QDateTime(QDate(2024, 1, 2), QTime(3, 4)),
         QDateTime(QDate(2024, 1, 2), QTime(3, 4)), false},
    };
    for (const TCase& c : cases) {
        // A fresh entity for each case keeps an earlier case's mark from leaking into the entity's
        // flag.
        TEntityBase entity;
        TEntityField& field = entity.CreateField(QStringLiteral("f"));
        field.SetFieldValue(c.Held);
        field.SetValue(c.Written);
        EXPECT_EQ(field.IsModified(), c.Marks) << c.Name;
        EXPECT_EQ(entity.IsModified(), c.Marks) << c.Name;
        if (c.Marks) {
            // When a write marks the field, the written value is held as given.
            EXPECT_TRUE(VarIsSame(field.Value(), c.Written)) << c.Name;
        }
    }

    // A free field has no owner to mark.
    TEntityField free(nullptr);
    EXPECT_TRUE(VarIsNull(free.Value()));
    free.SetValue(1);
    EXPECT_TRUE(free.IsModified());
}

// The German default locale uses a decimal comma and thousands grouping. The cases require floats
// to keep a dot with no grouping, Booleans to become 1 or 0, and text to be double-quoted with
// inner quotes doubled. Null and invalid values both give "".
TEST(EntityFieldTest, AsSQLStringUnderAGermanLocale)
{
    // The previous default is restored at the end. EXPECT failures do not return early, so the
    // restore always runs.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct TCase
    {
        QVariant Value;
        TEntityFieldValueType Type;
        QString Literal;
    };
    const TCase cases[] = {
        {42, TEntityFieldValueType::Int, QStringLiteral("42")},
        {qint64(5000000000), TEntityFieldValueType::Int, QStringLiteral("5000000000")},
        {QVariant::fromValue(quint8(0)), TEntityFieldValueType::Int, QStringLiteral("0")},
        {2.5, TEntityFieldValueType::Float, QStringLiteral("2.5")},
        {1000000.0, TEntityFieldValueType::Float, QStringLiteral("1000000")},
        {true, TEntityFieldValueType::Bool, QStringLiteral("1")},
        {false, TEntityFieldValueType::Bool, QStringLiteral("0")},
        {QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8)), TEntityFieldValueType::Date,
         QStringLiteral("05.04.2023 06:07:08")},
        {QDate(2023, 4, 5), TEntityFieldValueType::Date, QStringLiteral("05.04.2023 00:00:00")},
        {QStringLiteral("say \"hi\""), TEntityFieldValueType::Str,
         QStringLiteral("\"say \"\"hi\"\"\"")},
        {VarNull(), TEntityFieldValueType::Str, QStringLiteral("\"\"")},
        {QVariant(), TEntityFieldValueType::Str, QStringLiteral("\"\"")},
    };
    for (const TCase& c : cases) {
        TEntityField field(nullptr);
        field.SetFieldValue(c.Value);
        EXPECT_EQ(field.ValueType(), c.Type) << c.Literal.toStdString();
        EXPECT_EQ(field.AsSQLString(), c.Literal);
    }
    QLocale::setDefault(previous);
}

// Text that parses as a number reads as that number, and "12" reads as true. Non-numeric text
// reads as 0, false and an invalid date, and null reads as an empty string.
TEST(EntityFieldTest, TypedReadsAndDates)
{
    TEntityField field(nullptr);
    field.SetFieldValue(QStringLiteral("12"));
    EXPECT_EQ(field.AsInteger(), 12);
    EXPECT_DOUBLE_EQ(field.AsFloat(), 12.0);
    EXPECT_TRUE(field.AsBoolean());
    field.SetFieldValue(QStringLiteral("abc"));
    EXPECT_EQ(field.AsInteger(), 0);
    EXPECT_FALSE(field.AsBoolean());
    EXPECT_FALSE(field.AsDate().isValid());
    field.SetFieldValue(VarNull());
    EXPECT_EQ(field.AsString(), QString());
    EXPECT_FALSE(field.AsDate().isValid());

    // Day numbers count from 30 December 1899, whose 0 (the null date of a
    // row) is the empty date; texts read as the cache writes them.
    field.SetFieldValue(QVariant::fromValue(quint8(0)));
    EXPECT_TRUE(field.AsDate().isNull());
    field.SetFieldValue(45000.5);
    EXPECT_EQ(field.AsDate(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    field.SetFieldValue(QStringLiteral("2024-01-02 03:04:05.000"));
    EXPECT_EQ(field.AsDate(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

// The typed setters go through the same comparison as SetValue, so writing the values already held
// marks nothing.
TEST(EntityBaseTest, TypedWritesGoThroughTheChangeTestAndCreateNothing)
{
    TEntityBase entity(QStringLiteral("variants"));
    entity.CreateField(QStringLiteral("taxable")).SetFieldValue(false);
    entity.CreateField(QStringLiteral("price")).SetFieldValue(12.5);

    entity.SetValueAsFloat(QStringLiteral("price"), 12.5);
    entity.SetValueAsBoolean(QStringLiteral("taxable"), false);
    EXPECT_FALSE(entity.IsModified());

    entity.SetValueAsBoolean(QStringLiteral("taxable"), true);
    // A Boolean written this way is held as the qint32 value 1.
    EXPECT_EQ(entity.FieldValue(QStringLiteral("taxable"))->Value(), QVariant(qint32(1)));
    EXPECT_TRUE(entity.IsModified());

    // Writing to an unknown name creates no field. Reads of an unknown name fall back to 0, empty
    // text, false and an invalid date, and FieldValue returns null.
    entity.SetValueAsString(QStringLiteral("sku"), QStringLiteral("A-1"));
    EXPECT_FALSE(entity.FindField(QStringLiteral("sku")));
    EXPECT_EQ(entity.FieldValue(QStringLiteral("sku")), nullptr);
    EXPECT_EQ(entity.GetValueAsInteger(QStringLiteral("sku")), 0);
    EXPECT_EQ(entity.GetValueAsString(QStringLiteral("sku")), QString());
    EXPECT_FALSE(entity.GetValueAsBoolean(QStringLiteral("sku")));
    EXPECT_FALSE(entity.GetValueAsDate(QStringLiteral("sku")).isValid());
    EXPECT_FALSE(entity.FindField(QStringLiteral("PRICE"))) << "names compare exactly";

    // Writing the flag sets every field's flag; CreateField keeps an existing field.
    entity.SetIsModified(true);
    EXPECT_EQ(ModifiedNames(entity),
              (QStringList {QStringLiteral("taxable"), QStringLiteral("price")}));
    // CreateField returns the existing field for a name it already holds.
    EXPECT_EQ(&entity.CreateField(QStringLiteral("price")),
              entity.FieldValue(QStringLiteral("price")));
    entity.SetIsModified(false);
    EXPECT_TRUE(ModifiedNames(entity).isEmpty());

    // ToString writes one name=value line per field, in field order, with the Boolean as 1.
    EXPECT_EQ(entity.ToString(), QStringLiteral("taxable=1\nprice=12.5\n"));
    // Clear drops every field but keeps the table name.
    entity.Clear();
    EXPECT_EQ(entity.Fields().Count(), 0);
    EXPECT_EQ(entity.TableName(), QStringLiteral("variants"));
}

TEST(EntityBaseTest, AssignFromAnEntityAndCopyField)
{
    TEntityBase variant(QStringLiteral("variants"));
    variant.CreateField(QStringLiteral("inventory_item_id")).SetFieldValue(QStringLiteral("ii/1"));
    variant.CreateField(QStringLiteral("countryCodeOfOrigin")).SetFieldValue(QStringLiteral("DE"));
    variant.SetValueAsString(QStringLiteral("countryCodeOfOrigin"), QStringLiteral("FR"));
    ASSERT_TRUE(variant.IsModified());

    // The copy constructor copies the table name and values but no flags, and the copied fields
    // report the copy as their owner.
    const TEntityBase copy(variant);
    EXPECT_EQ(copy.TableName(), QStringLiteral("variants"));
    EXPECT_EQ(copy.ToString(), variant.ToString());
    EXPECT_FALSE(copy.IsModified());
    EXPECT_TRUE(ModifiedNames(copy).isEmpty());
    EXPECT_EQ(copy.FieldValue(QStringLiteral("countryCodeOfOrigin"))->Owner(), &copy);

    // A name the target already holds is refused, and nothing is added.
    TEntityBase target;
    target.CreateField(QStringLiteral("countryCodeOfOrigin"));
    // Assign from an entity throws EListError on a name the target holds. Even inventory_item_id,
    // which comes before the clashing field, is absent afterwards.
    EXPECT_THROW(target.Assign(variant), EListError);
    EXPECT_EQ(target.Fields().Keys(), QList<QString> {QStringLiteral("countryCodeOfOrigin")});

    // CopyField takes value and flag; the entity's own flag stays.
    TEntityBase item;
    // CopyField can store a field under a new name. It copies the field's flag, but the entity's
    // flag is set only by a write through the entity, so item stays unmarked.
    item.CopyField(Id, *variant.FieldValue(QStringLiteral("inventory_item_id")));
    item.CopyField(QStringLiteral("countryCodeOfOrigin"),
                   *variant.FieldValue(QStringLiteral("countryCodeOfOrigin")));
    EXPECT_EQ(item.GetValueAsString(Id), QStringLiteral("ii/1"));
    EXPECT_EQ(ModifiedNames(item), QStringList {QStringLiteral("countryCodeOfOrigin")});
    EXPECT_FALSE(item.IsModified());
}

TEST(EntityBaseTest, AssignFromAClosedOrEmptyDataSetDoesNothing)
{
    TFDMemTable table;
    table.CreateField(Id, TFieldType::WideString);
    TEntityBase entity;
    // Assign from a closed data set adds no fields, and SetData from an open but empty one adds
    // none either.
    entity.Assign(table);
    EXPECT_EQ(entity.Fields().Count(), 0);
    table.Open();
    entity.SetData(table);
    EXPECT_EQ(entity.Fields().Count(), 0);
}

TEST(EntityListTest, KeyText)
{
    // Keys are built from the two named columns.
    const TEntityList list(QStringLiteral("inventory_levels"),
                           {QStringLiteral("inventory_item_id"), QStringLiteral("location_id")});
    struct TCase
    {
        QVariantList Values;
        QString Key;
    };
    // Parts are trimmed, lowercased and joined with "_". A blank first part leaves no separator
    // ("7"), a blank or missing second part still leaves one ("x_"), values past the key columns
    // are ignored, and all-blank parts give an empty key.
    const TCase cases[] = {
        {{QStringLiteral("  ABC "), 7}, QStringLiteral("abc_7")},
        {{QString(), 7}, QStringLiteral("7")},
        {{VarNull(), 7}, QStringLiteral("7")},
        {{QStringLiteral("x"), QString()}, QStringLiteral("x_")},
        {{QStringLiteral("x")}, QStringLiteral("x_")},
        {{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")}, QStringLiteral("a_b")},
        {{QStringLiteral(" "), QStringLiteral("\t")}, QString()},
        {{}, QString()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(list.GetKey(c.Values), c.Key);

    TEntityBase entity;
    entity.CreateField(QStringLiteral("location_id")).SetFieldValue(QStringLiteral(" L1 "));
    // An entity without inventory_item_id contributes nothing for it, so the key is just the
    // normalised location.
    EXPECT_EQ(list.GetKey(entity), QStringLiteral("l1"));
}

TEST_F(EntityTest, ListOfRowsKeepsTheFirstOfAKeyAndSetsDeletedItemsApart)
{
    // The third row's id differs from the first only in case and a trailing space, so both
    // normalise to one key and the first row, "Mug", is kept.
    AddRow(QStringLiteral("gid://shopify/Product/2"), QStringLiteral("Cup"), 2);
    AddRow(QStringLiteral("GID://shopify/Product/1 "), QStringLiteral("Duplicate"), 9);
    TEntityList list(QStringLiteral("products"), {Id});
    for (TDataSet& record : TQzDataSetHelper::GetEnumerator(Table))
        list.AddEntity(record);

    ASSERT_EQ(list.ItemsCount(), 2);
    EXPECT_EQ(list.ItemsList().Keys(),
              (QList<QString> {QStringLiteral("gid://shopify/product/1"),
                               QStringLiteral("gid://shopify/product/2")}));
    // Locate normalises the raw values it is given, so the mixed-case id finds the item.
    TEntityBase* first = list.Locate({QStringLiteral("gid://shopify/Product/1")});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetValueAsString(Title), QStringLiteral("Mug"));
    EXPECT_EQ(first->TableName(), QStringLiteral("products"));
    EXPECT_FALSE(first->IsModified());
    EXPECT_EQ(list.GetFirstItem(), first);

    // AddEntity returns null when the key is already present, whether it is given values or an
    // entity, and the count stays at two.
    EXPECT_EQ(list.AddEntity(QVariantList {QStringLiteral("gid://shopify/product/2")}), nullptr);
    auto extra = std::make_unique<TEntityBase>();
    extra->CreateField(Id).SetFieldValue(QStringLiteral("gid://shopify/Product/1"));
    EXPECT_EQ(list.AddEntity(std::move(extra)), nullptr);
    EXPECT_EQ(list.ItemsCount(), 2);

    QList<int> quantities {2};
    // Items are visited in key order and hold 5 and 2. Starting from {2}, only 5 is added, so a
    // value already in the list is not added again.
    list.FieldValueToList(Qty, quantities);
    EXPECT_EQ(quantities, (QList<int> {2, 5}));

    // A copy of the list holds unmarked copies; deleted entities stay behind.
    first->SetValueAsInteger(Qty, 6);
    EXPECT_TRUE(list.IsModified());
    // Assign copies the table name and items as unmarked copies that keep their values, including
    // the 6 just written.
    TEntityList copy(QString(), {});
    copy.Assign(list);
    EXPECT_EQ(copy.TableName(), QStringLiteral("products"));
    EXPECT_EQ(copy.ItemsList().Keys(), list.ItemsList().Keys());
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(copy.Locate({QStringLiteral("gid://shopify/Product/1")})->GetValueAsInteger(Qty), 6);

    // Delete moves the same item object into DeletedItems under its normalised key. With the
    // marked item gone, the list is no longer modified. Deleting an unknown key changes nothing.
    list.Delete({QStringLiteral("gid://shopify/Product/1")});
    EXPECT_EQ(list.ItemsCount(), 1);
    EXPECT_EQ(list.DeletedItemsCount(), 1);
    EXPECT_EQ(list.DeletedItems().TryGetValue(QStringLiteral("gid://shopify/product/1")), first);
    EXPECT_FALSE(list.IsModified());
    list.Delete({QStringLiteral("missing")});
    EXPECT_EQ(list.DeletedItemsCount(), 1);

    // The same key deleted again, after it was added back, replaces the earlier one.
    list.AddEntity(QVariantList {QStringLiteral("gid://shopify/Product/1")});
    list.DeleteAll();
    EXPECT_EQ(list.ItemsCount(), 0);
    EXPECT_EQ(list.DeletedItemsCount(), 2);
    EXPECT_EQ(list.GetFirstItem(), nullptr);
    EXPECT_FALSE(list.IsModified());

    // Assign does not carry deleted items over, and Clear empties the deleted map too.
    copy.Assign(list);
    EXPECT_EQ(copy.ItemsCount(), 0);
    EXPECT_EQ(copy.DeletedItemsCount(), 0);
    list.Clear();
    EXPECT_EQ(list.DeletedItemsCount(), 0);
}
