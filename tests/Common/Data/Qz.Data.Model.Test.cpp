/*
 * Checks the Qt item model that shows a data set as a grid. Each test builds a TDataSetModel on
 * the data source of a TBindSourceDB that is bound to an in-memory table or to a query on a SQLite
 * file. The test then drives the model from both sides: through the model API (data, setData,
 * flags, SetCurrentRow) and through the data set itself (Append, Delete, DisableControls, Close).
 * After each step it checks row counts, emitted signals and the data set's state. In DataModelTest
 * a QAbstractItemModelTester watches the model for the whole test, so any signal sequence that
 * breaks Qt's model rules fails at once.
 */
#include "Qz.DB.h"
#include "Qz.Data.Model.h"
#include "Qz.Data.Query.h"
#include "Qz.Data.SQLite.h"
#include "Qz.SysUtils.Values.h"
#include "TestLogRecorder.h"
#include "TestTempDir.h"

#include <QtCore/QLocale>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// A grid over a table of products, watched by Qt's model checker.
class DataModelTest : public ::testing::Test
{
protected:
    // Builds four fields of different kinds so that text display, integer display and check boxes
    // are all covered. It then posts three records, "a", "b" and "c", each with tracked 1 and
    // active true.
    void SetUp() override
    {
        Table.CreateField(QStringLiteral("id"), TFieldType::WideString, 64);
        Table.CreateField(QStringLiteral("title"), TFieldType::WideString, 255);
        Table.CreateField(QStringLiteral("tracked"), TFieldType::Integer);
        Table.CreateField(QStringLiteral("active"), TFieldType::Boolean);
        Table.Open();
        // Each record goes through Append, field assignments and Post, so the table is back in
        // Browse before the model exists.
        for (const char* id : {"a", "b", "c"}) {
            Table.Append();
            Table.Field(0).SetValue(QString::fromLatin1(id));
            Table.Field(1).SetValue(QStringLiteral("Title ") + QString::fromLatin1(id));
            Table.Field(2).SetValue(1);
            Table.Field(3).SetValue(true);
            Table.Post();
        }
        // After the last Post the cursor sits on record 3. Rewinding makes every test start at
        // RecNo 1, which is model row 0, and the assertions on RecNo and CurrentRow rely on that.
        Table.First();
        Model = std::make_unique<TDataSetModel>(Source.DataSource());
        // Created after the model so that it sees the finished table. Fatal mode aborts on the
        // first violation, including violations inside signals caused later by table changes.
        Tester = std::make_unique<QAbstractItemModelTester>(
            Model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Declaration order matters: Table is declared before Source, so Source can take &Table in its
    // initializer. Members are destroyed in reverse, so Tester and Model go before the source and
    // the table they observe.
    TFDMemTable Table;
    TBindSourceDB Source {&Table};
    std::unique_ptr<TDataSetModel> Model;
    std::unique_ptr<QAbstractItemModelTester> Tester;
};

// A grid over a query of a store's cache file.
class DataModelQueryTest : public ::testing::Test
{
protected:
    // Creates a fresh file-backed stock table with two rows and only connects the query. Each test
    // then opens the query with its own SQL through Open.
    void SetUp() override
    {
        Db.Open(Dir.filePath(QStringLiteral("store.db")));
        // The CHECK on qty is what makes a later post of a negative quantity fail inside SQLite.
        Db.ExecScript(QStringLiteral(
            "CREATE TABLE stock (id TEXT PRIMARY KEY NOT NULL, qty INTEGER CHECK (qty >= 0),"
            " tracked BOOLEAN);"
            "INSERT INTO stock VALUES ('a', 1, 1), ('b', 2, 0);"));
        Query.SetConnection(&Db);
    }

    // The model is built only after the query is open, so it takes the fields that this particular
    // SELECT produces.
    void Open(const QString& ASql)
    {
        Query.SetSQL(ASql);
        Query.Open();
        Model = std::make_unique<TDataSetModel>(Source.DataSource());
    }

    // Dir is declared first and therefore destroyed last, after the connection that holds the file
    // inside it has been destroyed.
    TestTempDir Dir;
    TSQLiteConnection Db;
    TFDQuery Query;
    TBindSourceDB Source {&Query};
    std::unique_ptr<TDataSetModel> Model;
};

} // namespace

TEST_F(DataModelTest, ShowsRecordsAsRowsWithoutStartingAnEdit)
{
    // Three records and four fields become three rows and four columns, with field names as header
    // captions.
    ASSERT_EQ(Model->rowCount(), 3);
    ASSERT_EQ(Model->columnCount(), 4);
    EXPECT_EQ(Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("title"));
    EXPECT_EQ(Model->data(Model->index(2, 1)).toString(), QStringLiteral("Title c"));
    // Under the display role an integer field reads as its text, so the stored 1 shows as "1".
    EXPECT_EQ(Model->data(Model->index(1, 2)).toString(), QStringLiteral("1"));
    EXPECT_EQ(Model->data(Model->index(1, 3), Qt::CheckStateRole), QVariant(Qt::Checked))
        << "Boolean fields show as check boxes";
    // A boolean cell gives no display value at all; its state comes only through
    // Qt::CheckStateRole.
    EXPECT_FALSE(Model->data(Model->index(1, 3)).isValid());
    EXPECT_TRUE(Model->flags(Model->index(1, 3)).testFlag(Qt::ItemIsUserCheckable));
    const QModelIndex last = Model->index(2, 3);
    EXPECT_TRUE(last.isValid() && last.row() == 2 && last.column() == 3
                && last.model() == Model.get());
    // No cell outside the table, nor under a cell.
    for (const auto& [row, column] : {std::pair {3, 0}, {0, 4}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(Model->index(row, column).isValid()) << row << ", " << column;
    // The model is flat: asking for a child of a valid cell gives an invalid index.
    EXPECT_FALSE(Model->index(0, 0, Model->index(1, 1)).isValid());

    // Reads every cell in every role. The checks afterwards show that reading alone starts no edit
    // and does not move the cursor off record 1.
    for (int row = 0; row < Model->rowCount(); ++row) {
        for (int column = 0; column < Model->columnCount(); ++column) {
            for (const int role : {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole})
                Model->data(Model->index(row, column), role);
        }
    }
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_EQ(Table.RecNo(), 1);
}

// A date and time reads as the user's locale writes one (ISO 8601 under the
// C locale), to the minute; the stored form's milliseconds made a
// last-updated column wrap.
TEST(DataModelDateTest, DateTimesShowInTheUsersLocaleToTheMinute)
{
    // The default locale is process-wide, so the one in force now is captured and restored at the
    // end to keep other tests unaffected.
    const QLocale previous;
    TFDMemTable table;
    table.CreateField(QStringLiteral("updatedAt"), TFieldType::DateTime);
    table.Open();
    for (const QDateTime& value :
         {TLocalTime::FromLocal(QDate(2022, 2, 3), QTime(5, 7, 9, 120)), QDateTime()}) {
        table.Append();
        table.Field(0).SetValue(value);
        table.Post();
    }
    TBindSourceDB source {&table};
    TDataSetModel model(source.DataSource());
    QStringList shown;
    // Reads the same cell under German and then under the C locale; shown collects one string per
    // locale, in that order.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        QLocale::setDefault(locale);
        shown.append(model.data(model.index(0, 0)).toString());
    }
    // Read while the C locale is still the default, before the previous locale is restored.
    const QString empty = model.data(model.index(1, 0)).toString();
    QLocale::setDefault(previous);

    EXPECT_EQ(shown,
              (QStringList {QStringLiteral("03.02.22 05:07"), QStringLiteral("2022-02-03 05:07")}));
    EXPECT_EQ(empty, QString());
    // Under Qt::EditRole the value keeps its seconds and milliseconds, so an editor starts from
    // the exact stored moment.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toDateTime(),
              TLocalTime::FromLocal(QDate(2022, 2, 3), QTime(5, 7, 9, 120)))
        << "an edit still gets the whole value";
}

// Each locale's own short form, whatever its order, separators, day halves
// and digits, as the locale itself writes the value.
TEST(DataModelDateTest, EveryLocaleWritesDateTimesAsItsOwnShortForm)
{
    const QLocale previous;
    TFDMemTable table;
    table.CreateField(QStringLiteral("updatedAt"), TFieldType::DateTime);
    table.Open();
    // Times at 00:07, 12:30 and 23:59 fall on both sides of noon, so locales with 12-hour forms
    // must show both day halves.
    const QList<QDateTime> values {TLocalTime::FromLocal(QDate(2005, 2, 3), QTime(0, 7, 9)),
                                   TLocalTime::FromLocal(QDate(2022, 11, 23), QTime(12, 30)),
                                   TLocalTime::FromLocal(QDate(1999, 12, 31), QTime(23, 59))};
    for (const QDateTime& value : values) {
        table.Append();
        table.Field(0).SetValue(value);
        table.Post();
    }
    TBindSourceDB source {&table};
    TDataSetModel model(source.DataSource());
    // Walks every locale Qt knows. The C locale is skipped because the previous test already
    // covers it.
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        if (locale.language() == QLocale::C)
            continue;
        QLocale::setDefault(locale);
        for (int row = 0; row < values.size(); ++row) {
            QDate date;
            QTime time;
            // The expected text is built from the local date and time with the locale's own short
            // format. The model's display text must match that string exactly, locale by locale.
            TLocalTime::ToLocal(values[row], date, time);
            const QString expected = locale.toString(QDateTime(date, time),
                                                     locale.dateTimeFormat(QLocale::ShortFormat));
            EXPECT_EQ(model.data(model.index(row, 0)).toString(), expected)
                << locale.name().toStdString();
        }
    }
    QLocale::setDefault(previous);
}

TEST_F(DataModelTest, DeclaredColumnsPickFieldsCaptionsAndCheckBoxes)
{
    // Three declared columns: "tracked" with a caption and the first flag set, "id" with the
    // second flag set, and "gone", which names no field. The checks below show the first flag
    // turns the integer column into a check box and the second makes "id" not editable.
    Model->SetColumns(
        {TDataModelColumn {QStringLiteral("tracked"), QStringLiteral("Tracked"), true, false},
         TDataModelColumn {QStringLiteral("id"), QStringLiteral("ID"), false, true},
         TDataModelColumn {QStringLiteral("gone"), QStringLiteral("Gone"), false, false}});
    ASSERT_EQ(Model->columnCount(), 3);
    EXPECT_EQ(Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tracked"));
    EXPECT_EQ(Model->data(Model->index(0, 0), Qt::CheckStateRole), QVariant(Qt::Checked));
    // Column 1 maps to "id", which the declaration made read-only, so both the flag and setData
    // refuse it.
    EXPECT_FALSE(Model->flags(Model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(Model->setData(Model->index(0, 1), QStringLiteral("x")));
    // A column naming no field has no TField behind it and yields no data, instead of failing.
    EXPECT_EQ(Model->ColumnField(2), nullptr);
    EXPECT_FALSE(Model->data(Model->index(0, 2)).isValid());

    // Unchecking an integer column stores 0.
    ASSERT_TRUE(Model->setData(Model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    // setData opens an edit and leaves it pending; nothing is posted until the cursor moves.
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
    EXPECT_EQ(Table.FieldByName(QStringLiteral("tracked")).Value(), QVariant(0));
}

TEST_F(DataModelTest, UserEditPutsTheRowInEditAndLeavesItPending)
{
    QSignalSpy changed(Model.get(), &QAbstractItemModel::dataChanged);
    // Row 1 is record 2, because RecNo counts from 1. Editing it moves the table's cursor there
    // first.
    ASSERT_TRUE(Model->setData(Model->index(1, 1), QStringLiteral("Renamed")));
    EXPECT_EQ(Table.RecNo(), 2) << "the cursor follows the edited row";
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
    EXPECT_EQ(Model->data(Model->index(1, 1)).toString(), QStringLiteral("Renamed"));
    // The edit is reported as a single dataChanged.
    EXPECT_EQ(changed.count(), 1);

    // Moving to another row posts the pending edit.
    ASSERT_TRUE(Model->SetCurrentRow(0));
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    // RecordValue addresses records from 0, so (1, 1) is the title of record "b".
    EXPECT_EQ(Table.RecordValue(1, 1).toString(), QStringLiteral("Renamed"));

    // Closing an editor on the unchanged value starts nothing.
    ASSERT_TRUE(Model->setData(Model->index(0, 1), QStringLiteral("Title a")));
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
}

TEST_F(DataModelTest, BadInputIsRefusedAndReported)
{
    QSignalSpy failed(Model.get(), &TDataSetModel::editFailed);
    // Take empties the shared log recorder, so the error counts below only see what this test
    // causes.
    TTestLogRecorder::Shared()->Take();
    // Three inputs the integer field must refuse: a word, a fraction, and 3000000000, which is
    // above the 32-bit integer maximum of 2147483647.
    for (const char* text : {"many", "1.5", "3000000000"}) {
        SCOPED_TRACE(text);
        const QString input = QString::fromLatin1(text);
        QString expected;
        // The expected message comes from the same conversion the field uses, so the test does not
        // depend on its wording.
        try {
            TField::ConvertValue(input, TFieldType::Integer);
        } catch (const EConvertError& error) {
            expected = error.Message();
        }
        ASSERT_FALSE(expected.isEmpty());

        failed.clear();
        EXPECT_FALSE(Model->setData(Model->index(1, 2), input));
        // The refused input leaves the stored 1 in place under Qt::EditRole.
        EXPECT_EQ(Model->data(Model->index(1, 2), Qt::EditRole), QVariant(1));
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), expected);
        // Each refusal is logged exactly once at error level, and that entry carries the
        // conversion message.
        const QStringList errors = TTestLogRecorder::Shared()->TakeLevel(TTestLogRecorder::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.at(0).contains(expected));
    }
    // None of the three refusals left an edit open.
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
}

TEST_F(DataModelTest, CurrentRowFollowsTheCursorBothWays)
{
    QSignalSpy current(Model.get(), &TDataSetModel::currentRowChanged);
    // Moving the table's cursor is reported as currentRowChanged with the new row first and the
    // old row second.
    Table.Next();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);
    EXPECT_EQ(current.at(0).at(1).toInt(), 0);
    EXPECT_EQ(Model->CurrentRow(), 1);

    EXPECT_TRUE(Model->SetCurrentRow(2));
    EXPECT_EQ(Table.RecNo(), 3);
    EXPECT_EQ(Model->CurrentRow(), 2);
    // Row 3 is past the last row, so the call fails and the cursor stays on record 3.
    EXPECT_FALSE(Model->SetCurrentRow(3));
    EXPECT_EQ(Table.RecNo(), 3);
}

TEST_F(DataModelTest, RowsAreInsertedAndRemovedOneByOne)
{
    QSignalSpy inserted(Model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(Model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(Model.get(), &QAbstractItemModel::modelReset);

    // Appending to three rows inserts model row 3 and makes it the current row, before anything is
    // posted.
    Table.Append();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(Model->CurrentRow(), 3);
    // Cancelling the unposted append takes that row away again.
    Table.Cancel();
    EXPECT_EQ(removed.count(), 1);

    Table.First();
    // Deleting record "a" removes model row 0, so "b" moves up to row 0. Both changes arrive as
    // row signals, with no reset.
    Table.Delete();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(Model->rowCount(), 2);
    EXPECT_EQ(Model->data(Model->index(0, 0)).toString(), QStringLiteral("b"));
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(DataModelTest, DisabledControlsGiveNoRowSignalsAndOneResetAtTheEnd)
{
    int dataChanges = 0;
    // Counts the data source's own change notifications, to show that a batch done under
    // DisableControls produces only one.
    Source.DataSource()->OnDataChange = [&dataChanges](TDataSource&, TField*) {
        ++dataChanges;
    };
    QSignalSpy inserted(Model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(Model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(Model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(Model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy current(Model.get(), &TDataSetModel::currentRowChanged);

    // While controls are disabled the table changes by 10 appends, 1 delete and 1 edit.
    Table.DisableControls();
    for (int i = 0; i < 10; ++i) {
        Table.Append();
        Table.FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("n%1").arg(i));
        Table.Post();
    }
    Table.First();
    Table.Delete();
    // After First and Delete the cursor is on "b", so this edit retitles the record that becomes
    // model row 0.
    Table.Edit();
    Table.FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("edited"));
    Table.Post();
    EXPECT_EQ(Model->rowCount(), 3) << "the view keeps what it was told";
    // Re-enabling delivers everything as one reset: 3 + 10 - 1 = 12 rows. There is one
    // currentRowChanged and no row or data signals.
    Table.EnableControls();

    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(Model->rowCount(), 12);
    EXPECT_EQ(Model->data(Model->index(0, 1)).toString(), QStringLiteral("edited"));

    // The helpers' walks are one reset each too.
    reset.clear();
    QStringList ids;
    TQzDataSetHelper::FieldValuesToList(Table, QStringLiteral("id"), ids);
    // FieldValuesToList visited all 12 records.
    EXPECT_EQ(ids.size(), 12);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);
}

TEST_F(DataModelTest, FollowsTheDataSourceThroughCloseAndDestruction)
{
    QSignalSpy reset(Model.get(), &QAbstractItemModel::modelReset);
    // Closing empties the model and reopening fills it again; each of the two is reported as a
    // reset.
    Table.Close();
    EXPECT_EQ(Model->rowCount(), 0);
    Table.Open();
    EXPECT_EQ(reset.count(), 2);

    auto other = std::make_unique<TFDMemTable>();
    other->CreateField(QStringLiteral("name"), TFieldType::WideString);
    other->Open();
    other->Append();
    other->Post();
    // Rebinding the source to a one-field table changes the model's shape to that table's single
    // column and single row.
    Source.SetDataSet(other.get());
    EXPECT_EQ(Model->columnCount(), 1);
    EXPECT_EQ(Model->rowCount(), 1);
    // Destroying the bound table leaves the model empty with no current row. The model does not
    // keep reading it.
    other.reset();
    EXPECT_EQ(Model->rowCount(), 0);
    EXPECT_EQ(Model->CurrentRow(), -1);
}

TEST_F(DataModelQueryTest, ReadOnlyQueryOffersNoEditing)
{
    // GROUP BY leaves the query without a table to write to, which the ASSERT checks before the
    // model's flags are examined.
    Open(QStringLiteral("SELECT id, qty, tracked FROM stock GROUP BY id"));
    ASSERT_TRUE(Query.UpdateTableName().isEmpty());
    QSignalSpy failed(Model.get(), &TDataSetModel::editFailed);
    for (int column = 0; column < Model->columnCount(); ++column) {
        const Qt::ItemFlags flags = Model->flags(Model->index(0, column));
        EXPECT_TRUE(flags.testFlag(Qt::ItemIsEnabled));
        EXPECT_FALSE(flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) << column;
    }
    // Both refusals happen without an editFailed signal and leave the query in Browse, because
    // editing was never offered.
    EXPECT_FALSE(Model->setData(Model->index(0, 1), 5));
    EXPECT_FALSE(Model->setData(Model->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(Query.State(), TDataSetState::Browse);
    EXPECT_EQ(Model->data(Model->index(0, 1)).toString(), QStringLiteral("1"));
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(DataModelQueryTest, ComputedColumnsAreNotOfferedForEditing)
{
    // Editability is decided per column: qty * 2 is computed, so it alone is not editable, while
    // id and tracked stay open.
    Open(QStringLiteral("SELECT id, qty * 2 AS qty, tracked FROM stock"));
    EXPECT_TRUE(Model->flags(Model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(Model->flags(Model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(Model->flags(Model->index(0, 2)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(Model->setData(Model->index(0, 1), 5));
    EXPECT_EQ(Query.State(), TDataSetState::Browse);
}

TEST_F(DataModelQueryTest, RowChangeThatCannotWriteKeepsTheEditAndReports)
{
    Open(QStringLiteral("SELECT * FROM stock"));
    ASSERT_TRUE(Model->flags(Model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    QSignalSpy failed(Model.get(), &TDataSetModel::editFailed);
    // The -1 is accepted into the pending edit. The CHECK on qty is only tested when the row is
    // written.
    ASSERT_TRUE(Model->setData(Model->index(0, 1), -1));

    // Moving away posts the edit, and SQLite refuses it. The model reports the failure once, stays
    // on row 0 and keeps the query in Edit with -1 visible, so the user can correct it.
    EXPECT_FALSE(Model->SetCurrentRow(1));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(Model->CurrentRow(), 0);
    EXPECT_EQ(Query.State(), TDataSetState::Edit);
    EXPECT_EQ(Model->data(Model->index(0, 1)).toString(), QStringLiteral("-1"));

    // Editing another row has to move there first, so it fails the same way.
    EXPECT_FALSE(Model->setData(Model->index(1, 1), 7));
    EXPECT_EQ(failed.count(), 2);
    // Record 1 still holds its original qty of 2.
    EXPECT_EQ(Query.RecordValue(1, 1), QVariant(2));
}
