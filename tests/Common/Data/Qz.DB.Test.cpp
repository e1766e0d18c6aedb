#include "Qz.DB.h"
#include "Qz.FireDAC.h"
#include "Qz.Variants.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A table of (id, name, parent) rows.
class DBHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQzDataSetHelper::HCreateField(Table, QStringLiteral("id"), TFieldType::WideString, 64);
        TQzDataSetHelper::HCreateField(Table, QStringLiteral("name"), TFieldType::WideString);
        TQzDataSetHelper::HCreateField(Table, QStringLiteral("parent"), TFieldType::WideString);
        Table.Open();
    }

    void Add(const QVariant& AId, const QVariant& AName = VarNull(),
             const QVariant& AParent = VarNull())
    {
        Table.Append();
        Table.Field(0).SetValue(AId);
        Table.Field(1).SetValue(AName);
        Table.Field(2).SetValue(AParent);
        Table.Post();
    }

    QStringList Ids()
    {
        QStringList ids;
        TQzDataSetHelper::FieldValuesToList(Table, QStringLiteral("id"), ids);
        return ids;
    }

    TFDMemTable Table;
};

} // namespace

TEST_F(DBHelpersTest, EditAndPostRespectTheState)
{
    Add(QStringLiteral("a"));
    EXPECT_FALSE(TQzDataSetHelper::HPost(Table)) << "browsing: nothing to post";
    TQzDataSetHelper::HEdit(Table);
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
    EXPECT_TRUE(TQzDataSetHelper::HPost(Table));

    Table.Append();
    TQzDataSetHelper::HEdit(Table);
    EXPECT_EQ(Table.State(), TDataSetState::Insert) << "an insert stays an insert";
    Table.Cancel();

    TDataSource source(&Table);
    TQzTDataSourceHelper::HEdit(&source);
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
    EXPECT_TRUE(TQzTDataSourceHelper::HPost(&source));
    EXPECT_FALSE(TQzTDataSourceHelper::HPost(nullptr));
    TQzTDataSourceHelper::DeleteAllRecords(&source);
    EXPECT_TRUE(Table.IsEmpty());

    EXPECT_TRUE(
        TQzFieldHelper::HSetValue(Table.FindField(QStringLiteral("name")), QStringLiteral("n")));
    EXPECT_EQ(Table.State(), TDataSetState::Insert) << "setting a value on an empty table appends";
    Table.Post();
    EXPECT_TRUE(TQzFieldHelper::HClear(Table.FindField(QStringLiteral("name"))));
    EXPECT_TRUE(Table.FieldByName(QStringLiteral("name")).IsNull());
    EXPECT_FALSE(TQzFieldHelper::HClear(Table.FindField(QStringLiteral("missing"))));
}

TEST(DBHelpersStateTest, PredicatesOfStatesAndFieldTypes)
{
    EXPECT_TRUE(TDataSetStateHelper::IsEditing(TDataSetState::Edit));
    EXPECT_TRUE(TDataSetStateHelper::IsEditing(TDataSetState::Insert));
    EXPECT_FALSE(TDataSetStateHelper::IsEditing(TDataSetState::SetKey));
    EXPECT_FALSE(TDataSetStateHelper::IsEditing(TDataSetState::Browse));
    EXPECT_TRUE(TDataSetStateHelper::IsInsert(TDataSetState::Insert));
    EXPECT_FALSE(TDataSetStateHelper::IsInsert(TDataSetState::Edit));

    struct TCase
    {
        TFieldType Type;
        bool Integer, Float, Time, String;
    };
    const TCase cases[] = {
        {TFieldType::Smallint, true, false, false, false},
        {TFieldType::Word, true, false, false, false},
        {TFieldType::AutoInc, true, false, false, false},
        {TFieldType::LargeInt, true, false, false, false},
        {TFieldType::LongWord, true, false, false, false},
        {TFieldType::Byte, true, false, false, false},
        {TFieldType::Currency, false, true, false, false},
        {TFieldType::BCD, false, true, false, false},
        {TFieldType::Date, false, false, true, false},
        {TFieldType::DateTime, false, false, true, false},
        {TFieldType::Memo, false, false, false, true},
        {TFieldType::WideMemo, false, false, false, true},
        {TFieldType::Boolean, false, false, false, false},
        {TFieldType::Blob, false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Type));
        EXPECT_EQ(TFieldTypeHelper::IsInteger(c.Type), c.Integer);
        EXPECT_EQ(TFieldTypeHelper::IsFloat(c.Type), c.Float);
        EXPECT_EQ(TFieldTypeHelper::IsNumeric(c.Type), c.Integer || c.Float);
        EXPECT_EQ(TFieldTypeHelper::IsTime(c.Type), c.Time);
        EXPECT_EQ(TFieldTypeHelper::IsString(c.Type), c.String);
    }
    EXPECT_TRUE(TTableNameHelper::IsEmpty(TTableName()));
}

TEST_F(DBHelpersTest, CreatedFieldsGetASizeOnlyWhenTheyHoldStrings)
{
    TFDMemTable table;
    struct TCase
    {
        TFieldType Type;
        int Given;
        int Expected;
    };
    const TCase cases[] = {
        {TFieldType::Integer, 50, 0},     {TFieldType::WideString, 50, 50},
        {TFieldType::String, 50, 50},     {TFieldType::WideString, 0, 20},
        {TFieldType::WideString, -1, 20}, {TFieldType::WideMemo, 50, 0},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const TField& field = TQzDataSetHelper::HCreateField(table, QStringLiteral("f%1").arg(n++),
                                                             c.Type, c.Given);
        EXPECT_EQ(field.Size(), c.Expected) << int(c.Type) << " given " << c.Given;
        EXPECT_EQ(field.DataType(), c.Type);
    }

    table.Field(1).SetTag(7);
    table.Field(3).SetTag(7);
    TQzDataSetHelper::HRemoveFieldsByTag(table, 7);
    EXPECT_EQ(table.FieldCount(), 4);
    EXPECT_EQ(table.FindField(QStringLiteral("f1")), nullptr);
    EXPECT_EQ(table.FindField(QStringLiteral("f3")), nullptr);
    // The fields after a removed one move up.
    for (int i = 0; i < table.FieldCount(); ++i)
        EXPECT_EQ(table.Field(i).Index(), i) << table.Field(i).FieldName().toStdString();
    EXPECT_EQ(table.FieldByName(QStringLiteral("f4")).Index(), 2);
}

TEST_F(DBHelpersTest, DeleteByFieldValueTakesNeighbouringMatches)
{
    for (const char* name : {"x", "y", "y", "z", "y"})
        Add(QString::fromLatin1(name), QString::fromLatin1(name));
    TQzDataSetHelper::DeleteByFieldValue(Table, QStringLiteral("name"), QStringLiteral("y"));
    EXPECT_EQ(Ids(), (QStringList {QStringLiteral("x"), QStringLiteral("z")}));
    TQzDataSetHelper::DeleteByFieldValue(Table, QStringLiteral("missing"), QStringLiteral("x"));
    EXPECT_EQ(Table.RecordCount(), 2);
    EXPECT_FALSE(Table.ControlsDisabled());

    TQzDataSetHelper::DeleteAllRecords(Table);
    EXPECT_TRUE(Table.IsEmpty());
}

TEST_F(DBHelpersTest, IterationRestoresTheCursorAndStopsOnRequest)
{
    for (const char* id : {"a", "b", "c", "d"})
        Add(QString::fromLatin1(id));
    Table.SetRecNo(3);

    QStringList seen;
    EXPECT_FALSE(TQzDataSetHelper::HIterate(Table, [&](TDataSet& dataSet) {
        seen.append(dataSet.FieldByName(QStringLiteral("id")).AsString());
    }));
    EXPECT_EQ(seen.size(), 4);
    EXPECT_EQ(Table.RecNo(), 3) << "back on the record current before";

    EXPECT_TRUE(TQzDataSetHelper::HIterate(
        Table, [](TDataSet& dataSet) { return dataSet.RecNo() == 2; }, true, false));
    EXPECT_EQ(Table.RecNo(), 2) << "left where the walk stopped";

    // The current record deleted during the walk: the cursor stays at the end.
    Table.SetRecNo(2);
    TQzDataSetHelper::HIterate(Table, [](TDataSet& ADataSet) {
        if (ADataSet.FieldByName(QStringLiteral("id")).AsString() == QStringLiteral("b"))
            ADataSet.Delete();
    });
    EXPECT_EQ(Ids(), (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));

    int calls = 0;
    TQzDataSetHelper::HIterateByKey(Table, QStringLiteral("id"), QStringLiteral("c"),
                                    [&calls](TDataSet&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(
        TQzDataSetHelper::HIterateByKey(Table, QStringLiteral("nope"), 1, [](TDataSet&) {}),
        EDatabaseError);

    // An error in the callback still enables the controls again.
    EXPECT_THROW(TQzDataSetHelper::HIterate(Table, [](TDataSet&) -> bool { throw EAbort(); }),
                 EAbort);
    EXPECT_FALSE(Table.ControlsDisabled());

    Table.Close();
    EXPECT_FALSE(TQzDataSetHelper::HIterate(Table, [](TDataSet&) { return true; }));
}

TEST_F(DBHelpersTest, FieldValuesJoinListAndCount)
{
    Add(QStringLiteral("1"), QStringLiteral("a"));
    Add(QStringLiteral("2"), QString(""));
    Add(QStringLiteral("3"), VarNull());
    Add(QStringLiteral("4"), QStringLiteral("b"));
    const QString name = QStringLiteral("name");
    EXPECT_EQ(TQzDataSetHelper::FieldValuesToStr(Table, name, QStringLiteral(", ")),
              QStringLiteral("a, b"));
    EXPECT_EQ(TQzDataSetHelper::FieldValuesToStrDef(Table, name, QStringLiteral("?"),
                                                    QStringLiteral(",")),
              QStringLiteral("a,?,b"));
    EXPECT_EQ(TQzDataSetHelper::GetNullRecordsCount(Table, name), 1);
    EXPECT_TRUE(TQzDataSetHelper::GetNullExists(Table, name));
    EXPECT_TRUE(TQzDataSetHelper::GetEmptyExists(Table, name));
    EXPECT_FALSE(TQzDataSetHelper::GetEmptyExists(Table, QStringLiteral("id")));
    EXPECT_THROW(TQzDataSetHelper::FieldValuesToStr(Table, QStringLiteral("nope"), QString()),
                 EDatabaseError);

    Table.SetRecNo(2);
    EXPECT_TRUE(TQzFieldHelper::HIsEmpty(Table.FieldByName(name)));
    EXPECT_EQ(TQzFieldHelper::AsStringDef(Table.FieldByName(name), QStringLiteral("d")), QString());
    Table.SetRecNo(3);
    EXPECT_EQ(TQzDataSetHelper::HFieldValueAsStringDef(Table, name, QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(TQzDataSetHelper::HFieldValueAsIntegerDef(Table, QStringLiteral("id"), 0), 3);
    EXPECT_EQ(TQzDataSetHelper::HFieldValueAsFloatDef(Table, QStringLiteral("nope"), 1.5), 1.5);
    EXPECT_TRUE(VarIsEmpty(TQzDataSetHelper::HFieldValue(Table, QStringLiteral("nope"))));
    EXPECT_FALSE(TQzDataSetHelper::HFieldExists(Table, QStringLiteral("nope")));

    TQzDataSetHelper::SetValueForAllRecords(Table, name, QStringLiteral("same"));
    EXPECT_EQ(TQzDataSetHelper::FieldValuesToStr(Table, name, QStringLiteral("")),
              QStringLiteral("samesamesamesame"));
    EXPECT_EQ(Table.RecNo(), 3);
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
}

TEST_F(DBHelpersTest, AppendCopyAndDisplayRecords)
{
    TQzDataSetHelper::HAppendValues(Table, QStringLiteral("id"),
                                    {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(Ids(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    Table.First();
    Table.Edit();
    Table.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Alpha"));
    Table.Post();

    TFDMemTable target;
    target.CreateField(QStringLiteral("NAME"), TFieldType::WideString);
    target.CreateField(QStringLiteral("id"), TFieldType::WideString);
    target.CreateField(QStringLiteral("extra"), TFieldType::Integer);
    target.Open();
    target.Append();
    EXPECT_EQ(TQzDataSetHelper::CopyFields(target, Table,
                                           [](const QString& name) { return name == u"id"; }),
              2);
    EXPECT_EQ(target.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("a"));
    EXPECT_TRUE(target.FieldByName(QStringLiteral("name")).IsNull());
    TQzDataSetHelper::HCopyFieldValues(target, Table);
    EXPECT_EQ(target.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Alpha"));
    target.Post();
    EXPECT_EQ(TQzDataSetHelper::RecordToDisplay(target),
              QStringLiteral("NAME: Alpha\r\nid: a\r\nextra: "));
}

TEST_F(DBHelpersTest, TreePathFollowsParentsAndStopsOnACycle)
{
    Add(QStringLiteral("root"), QStringLiteral("Root"), VarNull());
    Add(QStringLiteral("mid"), QStringLiteral("Middle"), QStringLiteral("root"));
    Add(QStringLiteral("leaf"), QStringLiteral("Leaf"), QStringLiteral("mid"));
    Add(QStringLiteral("loop1"), QStringLiteral("L1"), QStringLiteral("loop2"));
    Add(QStringLiteral("loop2"), QStringLiteral("L2"), QStringLiteral("loop1"));

    TQzDataSetHelper::TTreePath path;
    TQzDataSetHelper::GetTreeFullPathItem(Table, QStringLiteral("id"), QStringLiteral("parent"),
                                          QStringLiteral("name"), QStringLiteral("leaf"), path);
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path[0].first, QStringLiteral("Root"));
    EXPECT_EQ(path[2].second, QVariant(QStringLiteral("leaf")));

    TQzDataSetHelper::GetTreeFullPathItem(Table, QStringLiteral("id"), QStringLiteral("parent"),
                                          QStringLiteral("name"), QStringLiteral("loop1"), path);
    EXPECT_EQ(path.size(), 2);
}

TEST_F(DBHelpersTest, BookmarkRecordSavesAndRestores)
{
    for (const char* id : {"a", "b", "c"})
        Add(QString::fromLatin1(id));
    Table.SetRecNo(3);
    TQzBookmark bookmark;
    EXPECT_TRUE(bookmark.Save(Table));
    Table.First();
    Table.Delete();
    EXPECT_TRUE(bookmark.Restore(Table));
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("c"));
    EXPECT_EQ(TQzBookmark::Create([this] { return Table.GetBookmark(); }).Bookmark,
              bookmark.Bookmark);
    Table.Delete();
    EXPECT_FALSE(bookmark.Restore(Table));
    EXPECT_THROW(bookmark.Locate(Table), EDatabaseError);
    bookmark.Free(Table);
    EXPECT_TRUE(bookmark.Bookmark.isEmpty());

    Table.Close();
    EXPECT_FALSE(bookmark.Save(Table));
}

TEST(DBHelpersManagerTest, DataSourceManagerKeepsOneSourcePerLiveDataSet)
{
    TDataSourceManager& manager = TDataSourceManager::Instance();
    manager.Clear();
    EXPECT_EQ(manager.GetDataSource(nullptr), nullptr);
    auto table = std::make_unique<TFDMemTable>();
    TDataSource* source = manager.GetDataSource(table.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->DataSet(), table.get());
    EXPECT_EQ(manager.GetDataSource(table.get()), source);

    TFDMemTable other;
    manager.GetDataSource(&other);
    EXPECT_EQ(manager.Count(), 2);
    table.reset();
    EXPECT_EQ(manager.Count(), 1) << "the entry went with its dataset";
    manager.Remove(&other);
    EXPECT_EQ(manager.Count(), 0);
}

TEST(DBHelpersCacheTest, AutoIncCacheResetWaitsForTheLastUnlock)
{
    TAutoIncIDCache cache;
    EXPECT_EQ(TAutoIncIDCache::MakeKey(QStringLiteral("products"), QStringLiteral("id")),
              QStringLiteral("products.id"));
    cache.AddOrSetValue(QStringLiteral("products"), QStringLiteral("id"), 41);
    cache.AddOrSetValue(QStringLiteral("variants"), QStringLiteral("id"), 7);
    cache.ResetLock();
    cache.ResetLock();
    cache.Reset();
    cache.ResetUnLock();
    cache.Reset(QStringLiteral("products"), QStringLiteral("id"));
    EXPECT_EQ(cache.Count(), 2) << "still locked once";
    cache.ResetUnLock();
    cache.Reset(QStringLiteral("products"), QStringLiteral("id"));
    qint64 value = 0;
    EXPECT_FALSE(cache.TryGetValue(QStringLiteral("products"), QStringLiteral("id"), value));
    EXPECT_TRUE(cache.TryGetValue(QStringLiteral("variants"), QStringLiteral("id"), value));
    EXPECT_EQ(value, 7);
    cache.Reset();
    EXPECT_EQ(cache.Count(), 0);
}
