/*
 * Tests TStyledGrid against a small data set held in memory. TestProducts builds a table with four
 * fields and three records, binds it through TBindSourceDB and exposes a TDataSetModel; ShowGrid
 * puts that model in a grid on screen whose viewport has an exact size. The tests cover column
 * styles, row height, sort marks, elided titles, automatic widths, resize handlers, column order,
 * the menu button and its column chooser, check cells and the filter row. Most assertions compare
 * the grid's TColumn objects (index, model column, width, visibility) with the header sections
 * underneath, because every column change must reach both. Style sheets are scoped TestStyleSheet
 * objects, and screenshots from TestShots also serve for reading painted colours.
 */
#include "Qz.Data.Model.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.Style.Shapes.h"
#include "TestAppSheet.h"
#include "TestGridDrag.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Three products with a title, a vendor, an active flag and a quantity.
struct TestProducts
{
    TestProducts()
    {
        // Registers the kit classes before any grid or column is created from them.
        registerKitClasses();
        // The order of creation fixes the field indexes 0 to 3 that Field(i) and the model columns
        // use below.
        Table.CreateField(u"title"_s, TFieldType::WideString, 255);
        Table.CreateField(u"vendor"_s, TFieldType::WideString, 255);
        Table.CreateField(u"active"_s, TFieldType::Boolean);
        Table.CreateField(u"qty"_s, TFieldType::Integer);
        Table.Open();
        for (const auto& [title, vendor, qty] :
             {std::tuple {"Shirt", "Acme", 3}, {"Mug", "Brew", 0}, {"Cap", "Acme", 7}}) {
            Table.Append();
            Table.Field(0).SetValue(QString::fromLatin1(title));
            Table.Field(1).SetValue(QString::fromLatin1(vendor));
            // Every record starts with active set to false, so the check-cell tests can see a
            // click turn it on.
            Table.Field(2).SetValue(false);
            Table.Field(3).SetValue(qty);
            Table.Post();
        }
        // Moves the cursor back to the first record after the appends.
        Table.First();
    }

    TFDMemTable Table;
    // Members are initialised in declaration order. Table therefore exists before Source binds to
    // it, and Source exists before Model takes its data source.
    TBindSourceDB Source {&Table};
    TDataSetModel Model {Source.DataSource()};
};

// A grid over AModel on screen, sized so that its viewport is AViewport.
std::unique_ptr<TStyledGrid> ShowGrid(QAbstractItemModel* AModel, QSize AViewport = {600, 200})
{
    registerKitClasses();
    auto grid = std::make_unique<TStyledGrid>();
    grid->setModel(AModel);
    grid->show();
    // The difference between grid size and viewport size covers the frame, the header and any
    // scroll bars. For example, a 640 x 480 grid with a 620 x 440 viewport is resized to 620 x
    // 240, which leaves a 600 x 200 viewport. The grid is shown first, so those parts already have
    // their sizes.
    grid->resize(AViewport + grid->size() - grid->viewport()->size());
    return grid;
}

QPoint InGrid(const TStyledGrid& AGrid, QPoint AHeaderPoint)
{
    // Converts a point from header coordinates to grid coordinates, which is what screenshots of
    // the grid use.
    return AGrid.Header()->mapTo(&AGrid, AHeaderPoint);
}

// AModelColumns[i] is the model column expected at visual position i. The grid's column list, each
// column's own index and the header's visual order must all agree.
void ExpectModelOrder(const TStyledGrid& AGrid, const QList<int>& AModelColumns)
{
    ASSERT_EQ(AGrid.ColumnCount(), AModelColumns.size());
    for (int i = 0; i < AGrid.ColumnCount(); ++i) {
        SCOPED_TRACE(i);
        const TColumn* column = AGrid.Columns(i);
        EXPECT_EQ(column->ModelColumn(), AModelColumns.at(i));
        EXPECT_EQ(column->Index(), i);
        EXPECT_EQ(AGrid.Header()->visualIndex(column->ModelColumn()), i);
    }
}

} // namespace

TEST(StyledGridTest, MadeByNameWithItsColumnStyles)
{
    TestProducts products;
    QWidget form;
    // Creates the grid by its class name through the registry, with the form as its parent.
    auto* grid = qobject_cast<TStyledGrid*>(TKitClassRegistry::Create(u"TStyledGrid"_s, &form));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget(), &form);
    EXPECT_EQ(grid->StyleLookup(), u"styledgridstyle"_s);
    EXPECT_EQ(TGridColumnStyles::Names(), QStringList({u"CheckColumn"_s, u"StringColumn"_s}));

    // An unknown style draws text.
    grid->setModel(&products.Model);
    // An unknown style name falls back to a TStringColumn delegate, and that delegate is the one
    // installed on the view for column 0.
    grid->Columns(0)->SetColumnStyle(u"ColumnThumb"_s);
    EXPECT_NE(qobject_cast<TStringColumn*>(grid->Columns(0)->Delegate()), nullptr);
    EXPECT_EQ(grid->itemDelegateForColumn(0), grid->Columns(0)->Delegate());
    grid->Columns(0)->SetColumnStyle(u"CheckColumn"_s);
    EXPECT_NE(qobject_cast<TCheckColumn*>(grid->Columns(0)->Delegate()), nullptr);
}

TEST(StyledGridTest, RowHeight)
{
    // The guard puts MinRowHeight back to 21 even when an assertion leaves the test early, because
    // the value is static.
    const auto minimum = qScopeGuard([] { TStyledGrid::MinRowHeight = 21; });
    QFont small = QApplication::font();
    small.setPixelSize(6);
    const int text = int(std::ceil(QFontMetricsF(small).boundingRect(u"p|bl"_s).height()));
    // The check keeps text + 6 below 21, so in the first case the default height must be raised to
    // the minimum.
    ASSERT_LT(text + 6, 21) << "the font must give a default below the minimum";
    // A set height wins over the minimum, as the case with 30 and 36 shows. With paddings, the
    // larger vertical total (10 + 12 = 22 beats 3 + 3 = 6) is added to the text height.
    const struct
    {
        const char* name;
        int minRowHeight;
        int rowHeight;
        QList<QMarginsF> paddings;
        int expected;
    } cases[] = {
        {"a computed height below the minimum", 21, 0, {}, 21},
        {"a set height", 21, 30, {}, 30},
        {"a set height below the minimum", 36, 30, {}, 30},
        {"the styles' minimum", 36, 0, {}, 36},
        {"the largest vertical padding of the columns",
         21,
         0,
         {QMarginsF(8, 3, 8, 3), QMarginsF(0, 10, 0, 12)},
         text + 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStyledGrid::MinRowHeight = c.minRowHeight;
        // Each case builds fresh data and a fresh grid, so nothing carries over from the previous
        // case except MinRowHeight.
        TestProducts products;
        const auto grid = ShowGrid(&products.Model);
        grid->setFont(small);
        grid->SetRowHeight(c.rowHeight);
        for (int i = 0; i < c.paddings.size(); ++i)
            grid->Columns(i)->SetPadding(c.paddings.at(i));
        EXPECT_EQ(grid->rowHeight(0), c.expected);
        // Rows are of equal height, so row 2 starts two row heights down.
        EXPECT_EQ(grid->rowViewportPosition(2), 2 * c.expected);
    }
}

TEST(StyledGridTest, SortMarkOnTheColumnTaggedExactly)
{
    const TestStyleSheet sheet(uR"(
        TStyledGrid TStyleShape#sort_A { qproperty-fill: #FFE0201A; }
        TStyledGrid TStyleShape#sort_D { qproperty-fill: #FF1A40E0; }
    )"_s);
    constexpr quint32 red = 0xFFE0201A;
    constexpr quint32 blue = 0xFF1A40E0;
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    // The two tags differ only in case, so marking "title" must pick column 0 alone, by exact
    // comparison.
    grid->Columns(0)->SetTagString(u"title"_s);
    grid->Columns(1)->SetTagString(u"Title"_s);
    const TGridHeader& header = *grid->Header();
    // Samples the painted colour at the centre of the column's sort-mark rectangle, after mapping
    // that point from the header into the grid.
    const auto markColor = [&](const QImage& AImage, int AColumn) {
        const int logical = grid->Columns(AColumn)->ModelColumn();
        return TestShots::ColorAt(AImage, InGrid(*grid, header.SortMarkRect(logical).center()));
    };

    grid->SetStyleData(u"sort_column"_s, u"title"_s);
    QImage image = TestShots::Write(*grid, u"fmx_grid_sort_mark"_s);
    EXPECT_EQ(markColor(image, 0), red);
    for (const int column : {1, 2, 3})
        EXPECT_NE(markColor(image, column), red) << column;

    // The header draws the state as it is now, without a new style.
    grid->SetStyleData(u"sort_order"_s, true);
    image = TestShots::Write(*grid, u"fmx_grid_sort_mark_descending"_s);
    EXPECT_EQ(markColor(image, 0), blue);
    EXPECT_EQ(grid->GetStyleData(u"sort_order"_s), QVariant(true));

    grid->SetStyleData(u"sort_column"_s, u"Title"_s);
    image = TestShots::Write(*grid, u"fmx_grid_sort_mark_moved"_s);
    EXPECT_NE(markColor(image, 0), blue);
    EXPECT_EQ(markColor(image, 1), blue);

    // An empty key marks nothing, not even the columns without a tag.
    grid->SetStyleData(u"sort_column"_s, QString());
    image = TestShots::Write(*grid, u"fmx_grid_sort_mark_none"_s);
    for (const int column : {0, 1, 2, 3})
        EXPECT_NE(markColor(image, column), blue) << column;
}

// Titles that do not fit are elided as Qt's own header elides them; the sort
// mark and the menu button keep their place.
TEST(StyledGridTest, TitlesThatDoNotFitEndInAnEllipsis)
{
    const TestStyleSheet sheet(TestAppSheet());
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    const struct
    {
        const char* name;
        int column;
        QString title;
        int width;
        bool sorted;
        bool elided;
    } cases[] = {
        {"a sorted column of 100 px", 3, u"Inventory quantity"_s, 100, true, true},
        {"the first column, beside the menu button", 0, u"Product title"_s, 70, false, true},
        {"a column too narrow for the ellipsis", 1, u"Vendor"_s, 20, false, true},
        {"a title that fits", 2, u"Active"_s, 100, false, false},
    };
    for (const auto& c : cases) {
        grid->Columns(c.column)->SetHeader(c.title);
        grid->Columns(c.column)->SetWidth(c.width);
        // Each tag is the case name, so sorting by cases[0].name below puts the mark on column 3.
        grid->Columns(c.column)->SetTagString(QString::fromLatin1(c.name));
    }
    grid->SetStyleData(u"sort_column"_s, QString::fromLatin1(cases[0].name));
    const QImage image = TestShots::Write(*grid, u"fmx_grid_titles_elided"_s);

    const TGridHeader& header = *grid->Header();
    const QFontMetrics metrics(header.font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int logical = grid->Columns(c.column)->ModelColumn();
        const QString shown = header.SectionText(logical);
        if (!c.elided) {
            EXPECT_EQ(shown, c.title);
            continue;
        }
        // Elided text is either empty, when the column is too narrow even for an ellipsis, or a
        // prefix of the title ending in U+2026. In both cases it must be narrower than the column.
        EXPECT_TRUE(shown.isEmpty() || shown.endsWith(u'\u2026')) << qPrintable(shown);
        EXPECT_TRUE(c.title.startsWith(shown.chopped(shown.isEmpty() ? 0 : 1)));
        EXPECT_LT(metrics.horizontalAdvance(shown), c.width);
    }
    // Even with the sort mark beside it, column 3 keeps more than the ellipsis alone.
    EXPECT_TRUE(header.SectionText(3).size() > 1) << "some of the title shows";
    // The mark in the sheet's colour, beside the shortened title.
    EXPECT_EQ(
        TestShots::ColorAt(
            image, InGrid(*grid, header.SortMarkRect(grid->Columns(3)->ModelColumn()).center())),
        0xFF65767Cu);
}

TEST(StyledGridTest, AutoWidthSharesTheViewportAmongTheShownColumns)
{
    TestProducts products;
    const auto grid = ShowGrid(&products.Model, QSize(600, 200));
    ASSERT_EQ(grid->viewport()->width(), 600);
    // Also checks that each header section matches its column's width, or is 0 when the column is
    // hidden. A hidden column's own Width still reads back unchanged.
    const auto widths = [&] {
        QList<int> result;
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            EXPECT_EQ(grid->Header()->sectionSize(i),
                      grid->Columns(i)->Visible() ? grid->Columns(i)->Width() : 0);
            result.append(grid->Columns(i)->Width());
        }
        return result;
    };
    const QList<int> before = widths();

    // Turning autowidth off leaves the existing widths as they are.
    grid->SetModelData(u"autowidth"_s, false);
    EXPECT_EQ(widths(), before);

    grid->SetModelData(u"autowidth"_s, true);
    // 600 / 4 = 150 for each of the four columns.
    EXPECT_EQ(widths(), QList<int>({150, 150, 150, 150}));

    // A hidden column takes no share and keeps its width; 600 / 3 = 200.
    grid->Columns(3)->SetVisible(false);
    grid->SetModelData(u"autowidth"_s, true);
    EXPECT_EQ(widths(), QList<int>({200, 200, 200, 150}));

    // Rounded down: 590 / 3 leaves 2 pixels over.
    grid->resize(grid->size() - QSize(10, 0));
    // Recomputes the shares from the viewport's current width.
    grid->ApplyAutoWidth();
    EXPECT_EQ(widths(), QList<int>({196, 196, 196, 150}));
}

TEST(StyledGridTest, ColumnResizeHandlerSeesTheUsersDrags)
{
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    TColumn& title = *grid->Columns(0);
    QList<int> asked;
    // The handler gets the proposed width by reference and may change it. Here it caps the width
    // at 800 and records each width it was asked for.
    grid->SetModelData(
        u"on_column_resize"_s,
        QVariant::fromValue(TStyledGrid::TResizeItemEvent([&](TColumn& AColumn, int& ANewSize) {
            EXPECT_EQ(&AColumn, &title);
            asked.append(ANewSize);
            ANewSize = qMin(ANewSize, 800);
        })));
    EXPECT_TRUE(grid->ModelData(u"on_column_resize"_s).isValid());

    // A drag may report several widths on the way, so only the last one asked, 900, is checked.
    // The capped 800 reaches both the column and its header section.
    TestGridDrag::ColumnBorder(*grid, title, 900);
    EXPECT_EQ(asked.value(asked.size() - 1), 900);
    EXPECT_EQ(title.Width(), 800);
    EXPECT_EQ(grid->Header()->sectionSize(title.ModelColumn()), 800);

    // A width set in code is no drag, through the column or the view.
    asked.clear();
    title.SetWidth(120);
    // Neither call runs the handler, and the width set through the view (130) ends up in the
    // column.
    grid->setColumnWidth(title.ModelColumn(), 130);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(title.Width(), 130);

    // A value that is not a TResizeItemEvent leaves no handler stored, so the next drag keeps its
    // full 900.
    grid->SetModelData(u"on_column_resize"_s, 42);
    EXPECT_FALSE(grid->ModelData(u"on_column_resize"_s).isValid());
    TestGridDrag::ColumnBorder(*grid, title, 900);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(title.Width(), 900);
}

TEST(StyledGridTest, ColumnsKeepModelOrderAndTheirState)
{
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    // Records columnMoved, which must fire only for moves made through the header.
    const QSignalSpy moved(grid.get(), &TStyledGrid::columnMoved);
    ExpectModelOrder(*grid, {0, 1, 2, 3});
    EXPECT_EQ(grid->Columns(0)->Header(), u"title"_s);
    EXPECT_EQ(grid->Columns(0)->ColumnStyle(), u"StringColumn"_s);

    // The user drags "qty" to the front.
    grid->Header()->moveSection(3, 0);
    ExpectModelOrder(*grid, {3, 0, 1, 2});
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0), QVariantList({3, 0}));

    // Code moves a column without telling anyone.
    grid->Columns(1)->SetIndex(3);
    ExpectModelOrder(*grid, {3, 1, 2, 0});
    EXPECT_EQ(moved.size(), 1);

    // Refilling the data set keeps the columns as they were set.
    TColumn* vendor = grid->ColumnOfModelColumn(1);
    vendor->SetWidth(140);
    grid->ColumnOfModelColumn(2)->SetVisible(false);
    // Disabling and enabling the controls refills the model, but the same TColumn objects must
    // keep their order, width and hidden state.
    products.Table.DisableControls();
    products.Table.EnableControls();
    EXPECT_EQ(grid->ColumnOfModelColumn(1), vendor);
    ExpectModelOrder(*grid, {3, 1, 2, 0});
    EXPECT_EQ(grid->Header()->sectionSize(1), 140);
    EXPECT_TRUE(grid->Header()->isSectionHidden(2));

    // Other columns in the model are new columns.
    products.Model.SetColumns({{u"title"_s, u"Title"_s}, {u"qty"_s, u"Quantity"_s}});
    ExpectModelOrder(*grid, {0, 1});
    EXPECT_EQ(grid->Columns(1)->Header(), u"Quantity"_s);
    EXPECT_FALSE(grid->Header()->isSectionHidden(1));
}

TEST(StyledGridTest, MenuButtonSitsInTheFirstColumnInView)
{
    TestProducts products;
    const auto grid = ShowGrid(&products.Model, QSize(300, 200));
    for (int i = 0; i < grid->ColumnCount(); ++i)
        grid->Columns(i)->SetWidth(200);
    // The view sets its scroll range from the new widths in a posted layout.
    QCoreApplication::processEvents();
    // Four columns of 200 px in a 300 px viewport give a scroll range of 800 - 300 = 500.
    ASSERT_EQ(grid->horizontalScrollBar()->maximum(), 500);
    const TGridHeader& header = *grid->Header();
    const auto* button = grid->FindStyleResource<QToolButton>(u"menu_btn"_s);
    ASSERT_NE(button, nullptr);
    const auto left = [&](int AIndex) {
        return header.sectionViewportPosition(grid->Columns(AIndex)->ModelColumn());
    };
    EXPECT_EQ(grid->FirstVisibleColumnInView(), 0);
    EXPECT_EQ(button->x(), 0);

    // At 150 the first column, which spans 0 to 199, is still partly in view. The button follows
    // that column's left edge, which is now off to the left.
    grid->horizontalScrollBar()->setValue(150);
    EXPECT_EQ(grid->FirstVisibleColumnInView(), 0);
    EXPECT_EQ(button->x(), left(0));

    // Scrolled out of view up to its right edge: still in view.
    grid->horizontalScrollBar()->setValue(200);
    EXPECT_EQ(grid->FirstVisibleColumnInView(), 0);
    // At 201 no pixel of column 0 is left in view, so the button moves to column 1.
    grid->horizontalScrollBar()->setValue(201);
    EXPECT_EQ(grid->FirstVisibleColumnInView(), 1);
    EXPECT_EQ(button->x(), left(1));

    // A hidden column is skipped, so the next shown column, 2, takes the button.
    grid->Columns(1)->SetVisible(false);
    EXPECT_EQ(grid->FirstVisibleColumnInView(), 2);
    EXPECT_EQ(button->x(), left(2));

    // Without a column the button goes to the right end.
    TStyledGrid empty;
    empty.resize(300, 200);
    empty.show();
    const auto* emptyButton = empty.FindStyleResource<QToolButton>(u"menu_btn"_s);
    EXPECT_EQ(empty.FirstVisibleColumnInView(), 0);
    EXPECT_GT(emptyButton->height(), 0);
    EXPECT_EQ(emptyButton->geometry().right(), empty.Header()->width() - 1);
}

TEST(StyledGridTest, ColumnChooserOfAnEmptyGridIsEmpty)
{
    // A null model gives a grid with no columns.
    const auto grid = ShowGrid(nullptr);
    auto* button = grid->FindStyleResource<QToolButton>(u"menu_btn"_s);
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);

    auto* popup = grid->findChild<QWidget*>(u"ConfigColumns"_s);
    ASSERT_NE(popup, nullptr);
    // Closes the popup when the test ends, so no open popup is left for later tests.
    const auto close = qScopeGuard([popup] { popup->close(); });
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popup->property("styleLookup"), QVariant(u"grid.config.popupstyle"_s));
    // The popup opens at a fixed 150 x 200.
    EXPECT_EQ(popup->size(), QSize(150, 200));
    // Under the button, moved back from the grid's window's right edge,
    // inside which it fits.
    EXPECT_EQ(popup->pos(),
              QPoint(grid->geometry().right() + 1 - popup->width(),
                     button->mapToGlobal(QPoint(0, button->height())).y()));
    const auto* list = popup->findChild<QListWidget*>(u"ListColumns"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
}

TEST(StyledGridTest, ColumnChooserShowsAndHidesColumns)
{
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    grid->Columns(0)->SetHeader(u"Title"_s);
    grid->Columns(2)->SetEnabled(false);
    // The disabled column is "active", and qty is moved first, so the chooser's rows read qty,
    // Title, vendor, active, with the last row disabled.
    grid->Columns(3)->SetIndex(0);

    grid->ConfigureColumns(nullptr);
    auto* popup = grid->findChild<QWidget*>(u"ConfigColumns"_s);
    ASSERT_NE(popup, nullptr);
    const auto close = qScopeGuard([popup] { popup->close(); });
    auto* list = popup->findChild<QListWidget*>(u"ListColumns"_s);
    TestShots::Write(*popup, u"fmx_grid_column_chooser"_s);

    // One row per column in model order: its header, checked while shown,
    // enabled with its column.
    const QStringList headers = {u"qty"_s, u"Title"_s, u"vendor"_s, u"active"_s};
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < list->count(); ++i) {
        SCOPED_TRACE(i);
        const QListWidgetItem* item = list->item(i);
        EXPECT_EQ(item->text(), headers.at(i));
        EXPECT_EQ(item->checkState(), Qt::Checked);
        EXPECT_EQ(item->flags().testFlag(Qt::ItemIsEnabled), i != 3);
    }

    // Unchecking every row hides every section. FirstVisibleColumnInView then returns the column
    // count, 4.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(grid->Header()->hiddenSectionCount(), 4);
    EXPECT_EQ(grid->FirstVisibleColumnInView(), 4);
    for (int i = 0; i < grid->ColumnCount(); ++i)
        EXPECT_FALSE(grid->Columns(i)->Visible());
    TestShots::Write(*grid, u"fmx_grid_all_hidden"_s);

    // Checking the rows again from the last to the first must not change the column order.
    for (int i = list->count() - 1; i >= 0; --i)
        list->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(grid->Header()->hiddenSectionCount(), 0);
    ExpectModelOrder(*grid, {3, 0, 1, 2});

    // Made once, filled anew.
    grid->Columns(1)->SetVisible(false);
    grid->ConfigureColumns(nullptr);
    EXPECT_EQ(grid->findChildren<QListWidget*>(u"ListColumns"_s).size(), 1);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
}

TEST(StyledGridTest, CheckCellCommitsWhenClicked)
{
    const struct
    {
        const char* name;
        bool modelCheckBox;
        bool readOnly;
        bool enabled;
        bool changes;
    } cases[] = {
        {"a check box of the model", true, false, true, true},
        {"a Boolean the model shows as text", false, false, true, true},
        {"a read-only column", true, true, true, false},
        {"a disabled column", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProducts products;
        // The third element marks the column as a check box in the model. The second case leaves
        // it off, so the model shows the Boolean as text.
        products.Model.SetColumns(
            {{u"title"_s, u"Title"_s}, {u"active"_s, u"Active"_s, c.modelCheckBox}});
        const auto grid = ShowGrid(&products.Model);
        TColumn& active = *grid->Columns(1);
        active.SetColumnStyle(u"CheckColumn"_s);
        active.SetReadOnly(c.readOnly);
        active.SetEnabled(c.enabled);
        ASSERT_NE(qobject_cast<TCheckColumn*>(active.Delegate()), nullptr);

        // Row 1 is the "Mug" record and column 1 shows its active field, which starts out false.
        const QModelIndex cell = products.Model.index(1, 1);
        const auto click = [&] {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(cell).center());
        };
        // A click that is allowed sets the field to true and leaves the table in Edit without
        // posting. A read-only or disabled column leaves the value and the Browse state as they
        // were.
        click();
        EXPECT_EQ(products.Table.RecordValue(1, 2), QVariant(c.changes));
        EXPECT_EQ(products.Table.State(), c.changes ? TDataSetState::Edit : TDataSetState::Browse);
        EXPECT_EQ(TCheckColumn::IsChecked(cell), c.changes);
        // A second click goes back to false, while a refused click had left it false anyway.
        click();
        EXPECT_EQ(products.Table.RecordValue(1, 2), QVariant(false));
        grid->setCurrentIndex(cell);
        // Space on the current cell toggles it like a click, and no inline editor ever opens.
        QTest::keyClick(grid.get(), Qt::Key_Space);
        EXPECT_EQ(products.Table.RecordValue(1, 2), QVariant(c.changes));
        EXPECT_EQ(grid->findChildren<QLineEdit*>().size(), 0) << "no inline editor";
    }
}

TEST(StyledGridTest, OnFilterChangedOfAnotherTypeRaises)
{
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    int calls = 0;
    grid->SetStyleData(u"OnFilterChanged"_s,
                       QVariant::fromValue(TStyledGrid::TFilterChangedEvent(
                           [&](TStyledGrid&, TColumn&) { ++calls; })));
    // A string, or a handler of another event type, raises EInvalidCast and leaves the handler
    // already set in place.
    EXPECT_THROW(grid->SetStyleData(u"OnFilterChanged"_s, u"handler"_s), EInvalidCast);
    EXPECT_THROW(grid->SetStyleData(u"OnFilterChanged"_s,
                                    QVariant::fromValue(TStyledGrid::TResizeItemEvent())),
                 EInvalidCast);
    // The handler set before stays.
    EXPECT_TRUE(grid->GetStyleData(u"OnFilterChanged"_s).isValid());
    // An empty QVariant removes the handler.
    grid->SetStyleData(u"OnFilterChanged"_s, QVariant());
    EXPECT_FALSE(grid->GetStyleData(u"OnFilterChanged"_s).isValid());
}

TEST(StyledGridTest, FilterRowOnlyWhereTheSheetAsksForIt)
{
    const struct
    {
        const char* name;
        QString sheet;
    } cases[] = {
        {"no sheet", QString()},
        {"the application's sheet", TestAppSheet()},
    };
    // Neither no sheet nor the application's sheet asks for a filter row. A handler alone
    // therefore creates no row, and the header is only titles.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestStyleSheet sheet(c.sheet);
        TestProducts products;
        const auto grid = ShowGrid(&products.Model);
        grid->SetStyleData(
            u"OnFilterChanged"_s,
            QVariant::fromValue(TStyledGrid::TFilterChangedEvent([](TStyledGrid&, TColumn&) {})));
        EXPECT_EQ(grid->FindStyleResource(u"header_filter"_s), nullptr);
        EXPECT_EQ(grid->GetHeaderFilterItem(0), nullptr);
        EXPECT_EQ(grid->Header()->TitleHeight(), grid->Header()->height());
    }

    // A sheet that comes later gives a grid on screen its filter row at the
    // next paint, and takes it away when it goes.
    TestProducts products;
    const auto grid = ShowGrid(&products.Model);
    grid->SetStyleData(
        u"OnFilterChanged"_s,
        QVariant::fromValue(TStyledGrid::TFilterChangedEvent([](TStyledGrid&, TColumn&) {})));
    {
        const TestStyleSheet sheet(u"TStyledGrid { qproperty-headerFilter: true; }"_s);
        // Painting makes the grid apply the new sheet, which is when the filter row is built.
        TestShots::Write(*grid, u"fmx_grid_filter_row_later"_s);
        ASSERT_NE(grid->FindStyleResource(u"header_filter"_s), nullptr);
        EXPECT_TRUE(grid->FindStyleResource(u"header_filter"_s)->isVisible());
        EXPECT_NE(grid->GetHeaderFilterItem(3), nullptr);
    }
    // By now the sheet has been destroyed at the end of the scope, so the next paint removes the
    // row.
    TestShots::Write(*grid, u"fmx_grid_filter_row_gone"_s);
    EXPECT_EQ(grid->FindStyleResource(u"header_filter"_s), nullptr);
    EXPECT_EQ(grid->Header()->TitleHeight(), grid->Header()->height());
}

TEST(StyledGridTest, FilterEditReportsItsColumn)
{
    const TestStyleSheet sheet(u"TStyledGrid { qproperty-headerFilter: true; }"_s);
    TestProducts products;
    const auto grid = ShowGrid(&products.Model, QSize(300, 200));
    const TGridHeader& header = *grid->Header();
    QWidget* row = grid->FindStyleResource(u"header_filter"_s);
    ASSERT_NE(row, nullptr);
    // The sheet has created the row, but it stays hidden until a handler is set.
    EXPECT_FALSE(row->isVisible()) << "hidden without a handler";
    const int titles = header.height();

    QList<TColumn*> reported;
    grid->SetStyleData(u"OnFilterChanged"_s,
                       QVariant::fromValue(TStyledGrid::TFilterChangedEvent(
                           [&](TStyledGrid& ASender, TColumn& AColumn) {
                               EXPECT_EQ(&ASender, grid.get());
                               reported.append(&AColumn);
                           })));
    // Setting a handler shows the row. The header grows by the row's height while the title part
    // keeps its height.
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(header.TitleHeight(), titles);
    EXPECT_EQ(header.height(), titles + row->height());

    TGridHeaderFilterItem* vendor = grid->GetHeaderFilterItem(1);
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->Column(), grid->Columns(1));
    EXPECT_EQ(vendor->GetDefaultStyleLookupName(), u"grid.filteritemstyle"_s);
    EXPECT_FALSE(vendor->ClearButton()->isVisible());
    // Each typed character reports the column once, so two keys give two reports.
    QTest::keyClicks(vendor->Edit(), u"Ac"_s);
    EXPECT_EQ(reported, QList<TColumn*>({grid->Columns(1), grid->Columns(1)}));
    EXPECT_EQ(vendor->FilterText(), u"Ac"_s);
    EXPECT_TRUE(vendor->ClearButton()->isVisible());
    TestShots::Write(*grid, u"fmx_grid_filter_row"_s);

    reported.clear();
    // The clear button empties the filter, reports once and then hides itself.
    QTest::mouseClick(vendor->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(vendor->FilterText(), QString());
    EXPECT_EQ(reported, QList<TColumn*>({grid->Columns(1)}));
    EXPECT_FALSE(vendor->ClearButton()->isVisible());

    // The cells stay under their titles when columns are sized, moved and
    // scrolled.
    const auto expectUnderTitles = [&] {
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            SCOPED_TRACE(i);
            const TGridHeaderFilterItem* item = grid->GetHeaderFilterItem(i);
            const int logical = grid->Columns(i)->ModelColumn();
            EXPECT_EQ(item->Column(), grid->Columns(i));
            EXPECT_EQ(item->x(), header.sectionViewportPosition(logical));
            EXPECT_EQ(item->width(), header.sectionSize(logical));
        }
    };
    // Widening column 0, moving qty to index 1 and scrolling by 60 each shift the sections that
    // the filter cells must follow.
    grid->Columns(0)->SetWidth(150);
    grid->Columns(3)->SetIndex(1);
    grid->horizontalScrollBar()->setValue(60);
    expectUnderTitles();
    // The vendor column is now at index 2, and its filter item is still the same object.
    EXPECT_EQ(grid->GetHeaderFilterItem(2), vendor);

    // Removing the handler hides the row again, and the header shrinks back to the height of its
    // titles.
    grid->SetStyleData(u"OnFilterChanged"_s, QVariant());
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(header.height(), titles);
}
