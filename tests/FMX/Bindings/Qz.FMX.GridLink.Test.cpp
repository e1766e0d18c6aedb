/*
 * Checks a grid linked to a table through a bind source. The link keeps column declarations and
 * applies them to the grid's columns in one model reset. Rows appear and the link is activated
 * only once the bind source holds an open data set. The grid's current row and the table's current
 * record follow each other, with OnSelectCell asked before a user's move. Grid, link and source
 * may be destroyed in any order, and fixed columns can be widened to fit their titles.
 */
#include "QtPrinters.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Qz.FMX.GridLink.h"
#include "Qz.FMX.Kit.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two products (title, vendor, active) and a grid linked to them with the
// columns a screen declares: title 230 wide, vendor undeclared, active as a
// read-only check column.
class GridLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKitClasses();
        Table.CreateField(u"title"_s, TFieldType::String);
        Table.CreateField(u"vendor"_s, TFieldType::String);
        Table.CreateField(u"active"_s, TFieldType::Boolean);
        Table.Open();
        for (const auto& [title, vendor, active] :
             {std::tuple {"Shirt", "Acme", true}, {"Mug", "Brew", false}}) {
            Table.Append();
            // Fields are written by position: title, vendor, active.
            Table.Field(0).SetValue(QString::fromLatin1(title));
            Table.Field(1).SetValue(QString::fromLatin1(vendor));
            Table.Field(2).SetValue(active);
            Table.Post();
        }
        Table.First();
        // The grid is attached with no data source yet, so each test chooses when rows and
        // activation come.
        Link.SetGridControl(&Grid);
    }

    void Declare()
    {
        // ClearColumns and the three binds are applied together when EndUpdate runs;
        // GridShowsTheDeclaredColumns counts a single model reset for them.
        Link.BeginUpdate();
        Link.ClearColumns();
        TLinkGridToDataSourceHelper::HBindGridColumn(
            &Link, TColumnParams::Create(u"title"_s).SetCaption(u"TITLE"_s).SetWidth(230));
        // No width is declared, so vendor gets the grid's own width, 64 in the checks below.
        TLinkGridToDataSourceHelper::HBindGridColumn(&Link, TColumnParams::Create(u"vendor"_s));
        TLinkGridToDataSourceHelper::HBindGridColumn(&Link,
                                                     TColumnParams::Create(u"active"_s)
                                                         .SetColumnStyle(u"CheckColumn"_s)
                                                         .SetReadOnly(true)
                                                         .SetFixedWidth(60));
        Link.EndUpdate();
    }

    QStringList Headers() const
    {
        QStringList result;
        // Headers and Widths read the grid's columns, not the link's declarations, so they show
        // only what was last applied.
        for (int i = 0; i < Grid.ColumnCount(); ++i)
            result.append(Grid.Columns(i)->Header());
        return result;
    }

    QList<int> Widths() const
    {
        QList<int> result;
        for (int i = 0; i < Grid.ColumnCount(); ++i)
            result.append(Grid.Columns(i)->Width());
        return result;
    }

    TFDMemTable Table;
    TBindSourceDB Source;
    TStyledGrid Grid;
    TLinkGridToDataSource Link;
};

} // namespace

TEST_F(GridLinkTest, GridShowsTheDeclaredColumns)
{
    QSignalSpy resets(Link.Model(), &QAbstractItemModel::modelReset);
    Declare();
    // One application for the whole declaration.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(Grid.model(), Link.Model());
    EXPECT_EQ(Headers(), QStringList({u"TITLE"_s, u"vendor"_s, u"active"_s}));
    EXPECT_EQ(Widths(), QList<int>({230, 64, 60}));
    EXPECT_EQ(Grid.Columns(2)->ColumnStyle(), u"CheckColumn"_s);
    EXPECT_NE(qobject_cast<TCheckColumn*>(Grid.Columns(2)->Delegate()), nullptr);
    EXPECT_TRUE(Grid.Columns(2)->ReadOnly());
    EXPECT_FALSE(Grid.Columns(0)->ReadOnly());

    // The columns exist before any data set; the rows come once the source has the table and the
    // link has the source.
    Source.SetDataSet(&Table);
    Link.SetDataSource(&Source);
    QAbstractItemModel& model = *Grid.model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), u"Mug"_s);
    EXPECT_EQ(model.index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // The read-only check column still reports its check state, but offers no toggle to the user.
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsUserCheckable));

    // Without declarations the grid shows every field.
    Link.ClearColumns();
    // Undeclared columns take the field names as headers.
    EXPECT_EQ(Headers(), QStringList({u"title"_s, u"vendor"_s, u"active"_s}));
}

TEST_F(GridLinkTest, ActivatedOnceTheBindSourceHasAnOpenDataSet)
{
    QSignalSpy activated(&Link, &TLinkGridToDataSource::activated);
    Link.SetDataSource(&Source);
    Declare();
    // Declaring columns while the source has no data set activates nothing.
    EXPECT_EQ(activated.size(), 0);

    Source.SetDataSet(&Table);
    EXPECT_EQ(activated.size(), 1);
    // Activation lays the columns out again, after the grid made them.
    EXPECT_EQ(Widths(), QList<int>({230, 64, 60}));

    // Closed and opened again: activated again.
    Grid.Columns(0)->SetWidth(300);
    // Closing and reopening counts as a new activation and lays out the declared widths again, so
    // the 300 set on the grid is undone.
    Table.Close();
    Table.Open();
    EXPECT_EQ(activated.size(), 2);
    EXPECT_EQ(Widths(), QList<int>({230, 64, 60}));

    // A refill keeps what the user did to the columns.
    Grid.Columns(0)->SetWidth(300);
    // Rows changed inside a batch are refilled without an activation, so the count stays at 2 and
    // no widths are laid out.
    Table.BeginBatch();
    Table.Append();
    Table.Field(0).SetValue(u"Cap"_s);
    Table.Post();
    Table.EndBatch();
    EXPECT_EQ(Grid.model()->rowCount(), 1);
    EXPECT_EQ(Widths(), QList<int>({300, 64, 60}));
    EXPECT_EQ(activated.size(), 2);

    // Declaring again while active: applied and activated.
    Declare();
    EXPECT_EQ(activated.size(), 3);
    EXPECT_EQ(Widths(), QList<int>({230, 64, 60}));
}

TEST_F(GridLinkTest, WidthsAndMovesAreKeptForLater)
{
    Source.SetDataSet(&Table);
    Link.SetDataSource(&Source);
    Declare();
    QSignalSpy resets(Link.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy activated(&Link, &TLinkGridToDataSource::activated);

    // Changes made through the link's columns touch only its declarations: no reset, no
    // activation, and the grid keeps 230, 64, 60.
    Link.Columns(1)->SetWidth(120);
    // Moving active to index 0 shifts the others: title, vendor, active becomes active, title,
    // vendor, so vendor now sits at index 2.
    Link.Columns(2)->SetIndex(0);
    EXPECT_EQ(Link.Columns(0)->MemberName(), u"active"_s);
    EXPECT_EQ(Link.Columns(2)->Index(), 2);
    EXPECT_EQ(Link.Columns(2)->MemberName(), u"vendor"_s);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(activated.size(), 0);
    EXPECT_EQ(Widths(), QList<int>({230, 64, 60}));

    // The next application takes them.
    Link.ApplyColumns();
    EXPECT_EQ(Headers(), QStringList({u"active"_s, u"TITLE"_s, u"vendor"_s}));
    // Widths move with their columns: active 60, title 230, vendor with its new 120.
    EXPECT_EQ(Widths(), QList<int>({60, 230, 120}));
}

TEST_F(GridLinkTest, GridRowAndDataSetRecordFollowEachOther)
{
    Source.SetDataSet(&Table);
    Link.SetDataSource(&Source);
    Declare();
    Grid.resize(500, 200);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    // Reading the current record's title tells which record the table is on.
    const auto title = [this] {
        return Table.FieldByName(u"title"_s).AsString();
    };
    EXPECT_EQ(Grid.currentIndex().row(), 0);

    // The user's row, by click or key, becomes the current record.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {},
                      Grid.visualRect(Grid.model()->index(1, 0)).center());
    // The click on row 1 made Mug the current record, and Key_Up went back to Shirt.
    EXPECT_EQ(title(), u"Mug"_s);
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(title(), u"Shirt"_s);

    // A record made current in code is the grid's current row, also after
    // the grid's rows were made again.
    Table.Last();
    EXPECT_EQ(Grid.currentIndex().row(), 1);
    // Declaring again rebuilds the model, yet the row stays on the current record.
    Declare();
    EXPECT_EQ(Grid.currentIndex().row(), 1);

    // A move the data set refuses leaves the grid on the current record.
    Table.BeforeScroll = [](TDataSet&) {
        throw EAbort();
    };
    // Key_Up would go to row 0, but BeforeScroll aborts the move, so both the record and the row
    // stay.
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(title(), u"Mug"_s);
    EXPECT_EQ(Grid.currentIndex().row(), 1);
    Table.BeforeScroll = nullptr;
}

TEST_F(GridLinkTest, SelectCellIsAskedWhileTheRecordBeingLeftIsCurrent)
{
    Source.SetDataSet(&Table);
    Link.SetDataSource(&Source);
    Declare();
    Grid.resize(500, 200);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    // The edit of the record being left, as a detail editor makes it.
    Table.Edit();
    // The pending edit belongs to Shirt, the record the click will leave.
    Table.FieldByName(u"title"_s).SetValue(u"Shirt XL"_s);
    QStringList asked;
    bool allow = true;
    // The handler logs column, row, the current title and the state, then posts so that the move
    // may go on, and answers with allow.
    Link.OnSelectCell = [&](TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect) {
        EXPECT_EQ(&ASender, &Grid);
        asked.append(u"%1 %2 %3 %4"_s.arg(AColumn)
                         .arg(ARow)
                         .arg(Table.FieldByName(u"title"_s).AsString())
                         .arg(Table.State() == TDataSetState::Edit ? u"editing"_s : u"browsing"_s));
        if (Table.State() == TDataSetState::Edit)
            Table.Post();
        ACanSelect = allow;
    };

    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {},
                      Grid.visualRect(Grid.model()->index(1, 1)).center());
    // The click at row 1, column 1 asks once with "1 1 Shirt XL editing": the record being left is
    // still current and unposted; after the answer, Mug is current.
    EXPECT_EQ(asked, QStringList({u"1 1 Shirt XL editing"_s}));
    EXPECT_EQ(Table.FieldByName(u"title"_s).AsString(), u"Mug"_s);

    // Refused, or raised: the record and the grid's row stay; a move in code
    // asks nothing.
    allow = false;
    // With allow false, Key_Up is refused and Mug stays.
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(Table.FieldByName(u"title"_s).AsString(), u"Mug"_s);
    EXPECT_EQ(Grid.currentIndex().row(), 1);
    // An EAbort thrown from the handler stops the move just as a refusal does.
    Link.OnSelectCell = [](TStyledGrid&, int, int, bool&) {
        throw EAbort();
    };
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(Grid.currentIndex().row(), 1);
    asked.clear();
    Link.OnSelectCell = [&asked](TStyledGrid&, int, int, bool&) {
        asked.append(u"asked"_s);
    };
    // A move in code does not call OnSelectCell, yet the grid's row still follows it to 0.
    Table.First();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Grid.currentIndex().row(), 0);
}

TEST_F(GridLinkTest, GridOrLinkMayGoFirst)
{
    // The source gets the table once for all three blocks below.
    Source.SetDataSet(&Table);
    {
        auto grid = std::make_unique<TStyledGrid>();
        TLinkGridToDataSource link;
        link.SetDataSource(&Source);
        link.SetGridControl(grid.get());
        TLinkGridToDataSourceHelper::HBindGridColumn(&link, TColumnParams::Create(u"title"_s));
        // With the grid destroyed first, the link forgets it but still builds its own model: title
        // plus vendor makes 2 columns.
        grid.reset();
        EXPECT_EQ(link.GridControl(), nullptr);
        TLinkGridToDataSourceHelper::HBindGridColumn(&link, TColumnParams::Create(u"vendor"_s));
        EXPECT_EQ(link.Model()->columnCount(), 2);
    }
    {
        TStyledGrid grid;
        auto link = std::make_unique<TLinkGridToDataSource>();
        link->SetDataSource(&Source);
        link->SetGridControl(&grid);
        Declare();
        // With the link destroyed first, the grid loses the link's model and its columns.
        link.reset();
        EXPECT_EQ(grid.model(), nullptr);
        EXPECT_EQ(grid.ColumnCount(), 0);
    }
    {
        // A bind source that goes first leaves the grid empty.
        auto source = std::make_unique<TBindSourceDB>(&Table);
        Link.SetDataSource(source.get());
        Declare();
        EXPECT_EQ(Grid.model()->rowCount(), 2);
        // With the source gone, the link has no data source and no rows, but keeps its 3 declared
        // columns.
        source.reset();
        EXPECT_EQ(Link.DataSource(), nullptr);
        EXPECT_EQ(Grid.model()->rowCount(), 0);
        EXPECT_EQ(Grid.ColumnCount(), 3);
    }
}

TEST_F(GridLinkTest, FixedColumnsNarrowerThanTheirTitlesGrowToThem)
{
    Source.SetDataSet(&Table);
    Link.SetDataSource(&Source);
    // Title has a plain width and a long caption, vendor a fixed 90 wider than its one-letter
    // caption, and active a fixed 30 narrower than its caption.
    Link.BeginUpdate();
    Link.ClearColumns();
    for (const TColumnParams& params :
         {TColumnParams::Create(u"title"_s)
              .SetCaption(u"A TITLE FAR LONGER THAN ITS ROOM"_s)
              .SetWidth(30),
          TColumnParams::Create(u"vendor"_s).SetCaption(u"V"_s).SetFixedWidth(90),
          TColumnParams::Create(u"active"_s)
              .SetCaption(u"IS ACTIVE IN THE SHOP"_s)
              .SetFixedWidth(30)})
        TLinkGridToDataSourceHelper::HBindGridColumn(&Link, params);
    Link.EndUpdate();

    // The header's size hint for section 2 is the width the active title needs.
    TLinkGridToDataSourceHelper::HFitFixedColumnsToTitles(&Link);
    const int title = Grid.Header()->sectionSizeHint(2);
    ASSERT_GT(title, 30);
    // Only the fixed column too narrow for its title grows, and stays fixed.
    EXPECT_EQ(Widths(), QList<int>({30, 90, title}));
    const auto* active = qobject_cast<TQzLinkGridToDataSourceColumn*>(Link.Columns(2));
    // Minimum, maximum and default all equal the hint, which keeps the grown column fixed.
    EXPECT_EQ(active->MinWidth(), title);
    EXPECT_EQ(active->MaxWidth(), title);
    EXPECT_EQ(active->DefWidth(), title);

    // A null link is passed to show that the helper accepts it.
    TLinkGridToDataSourceHelper::HFitFixedColumnsToTitles(nullptr);
}
