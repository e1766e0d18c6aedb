/*
 * Checks the grid auto-width service. Once a grid and its link are added to the singleton, the
 * service fits the columns the link declares to the grid's viewport and writes each width to both
 * the link's and the grid's columns. The fixture puts three products in a memory table behind a
 * bind source, binds a styled grid to it through the link and shows it at 400 x 200. Tests declare
 * columns, register the grid, change the viewport width and compare widths.
 */
#include "QtPrinters.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.Kit.h"
#include "Shopify.FMX.Classes.h"
#include "TestApplicationSheet.h"
#include "TestShots.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A grid on screen whose columns a link declares, over three products.
class GridAutoWidthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKitClasses();
        registerShellControls();
        // The image field is never given a value, so its column has only its caption to fit.
        for (const char* name : {"image", "title", "status", "productType", "vendor"})
            Table.CreateField(QString::fromLatin1(name), TFieldType::String);
        Table.Open();
        for (const auto& [title, status, type, vendor] :
             {std::tuple {"Linen shirt", "ACTIVE", "Shirts", "Acme"},
              {"Stoneware mug", "DRAFT", "Kitchen", "Brew & Co"},
              {"Wool cap", "ARCHIVED", "Hats", "Acme"}}) {
            Table.Append();
            Table.FieldByName(u"title"_s).SetAsString(QString::fromUtf8(title));
            Table.FieldByName(u"status"_s).SetAsString(QString::fromUtf8(status));
            Table.FieldByName(u"productType"_s).SetAsString(QString::fromUtf8(type));
            Table.FieldByName(u"vendor"_s).SetAsString(QString::fromUtf8(vendor));
            Table.Post();
        }
        Link.SetGridControl(Grid.get());
        Link.SetDataSource(&Source);
        Grid->resize(400, 200);
        Grid->show();
    }

    // The service is a singleton; without clearing it, a grid registered here would stay
    // registered in the next test.
    void TearDown() override { TGridAutoWidth::Instance().Clear(); }

    void Declare(const QList<TColumnParams>& AColumns)
    {
        // Columns are cleared and bound again inside one update, so a registered grid sees a
        // single declaration.
        Link.BeginUpdate();
        Link.ClearColumns();
        for (const TColumnParams& params : AColumns)
            TLinkGridToDataSourceHelper::HBindGridColumn(&Link, params);
        Link.EndUpdate();
    }

    // Sizes the grid so that its viewport is AWidth wide (again when a
    // scroll bar came or went).
    void SetViewportWidth(int AWidth)
    {
        // Each pass adds the frame (the grid's width minus its viewport's) to the wanted width: a
        // 400 grid with a 398 viewport, asked for 800, becomes 802. A scroll bar coming or going
        // changes that frame, hence up to three tries.
        for (int pass = 0; pass < 3 && Grid->viewport()->width() != AWidth; ++pass)
            Grid->resize(AWidth + Grid->width() - Grid->viewport()->width(), Grid->height());
        ASSERT_EQ(Grid->viewport()->width(), AWidth);
    }

    QList<int> GridWidths() const
    {
        QList<int> result;
        for (int i = 0; i < Grid->ColumnCount(); ++i)
            result.append(Grid->Columns(i)->Width());
        return result;
    }

    // The link's widths can differ from the grid's once the user resizes a grid column.
    QList<int> LinkWidths() const
    {
        QList<int> result;
        for (int i = 0; i < Link.ColumnCount(); ++i)
            result.append(Link.Columns(i)->Width());
        return result;
    }

    static QList<TColumnParams> ProductColumns()
    {
        // The products screen's columns: image and status fixed, title with a least width, type
        // and vendor kept between 90 and 300.
        return {TColumnParams::Create(u"image"_s).SetCaption(QString()).SetFixedWidth(50),
                TColumnParams::Create(u"title"_s)
                    .SetCaption(u"PRODUCT TITLE"_s)
                    .SetWidth(230)
                    .SetMinWidth(100),
                TColumnParams::Create(u"status"_s).SetCaption(u"STATUS"_s).SetFixedWidth(68),
                TColumnParams::Create(u"productType"_s)
                    .SetCaption(u"PRODUCT TYPE"_s)
                    .SetWidth(120)
                    .SetMinWidth(90)
                    .SetMaxWidth(300),
                TColumnParams::Create(u"vendor"_s)
                    .SetCaption(u"VENDOR"_s)
                    .SetWidth(120)
                    .SetMinWidth(90)
                    .SetMaxWidth(300)};
    }

    TFDMemTable Table;
    TBindSourceDB Source {&Table};
    std::unique_ptr<TStyledGrid> Grid = std::make_unique<TStyledGrid>();
    TLinkGridToDataSource Link;
};

} // namespace

TEST_F(GridAutoWidthTest, ColumnsFitTheirContentAndTheLastTakesTheRoomLeft)
{
    struct TCase
    {
        const char* name;
        QList<TColumnParams> columns;
        int viewport;
        QList<int> widths;
    };
    // In the first case the title shrinks from 300 to its content, 102, and the vendor takes 800 -
    // 102 = 698. In the last, least widths and content add up to 50 + 100 + 69 + 96 + 90 = 405,
    // more than 300, so the grid scrolls.
    const TCase cases[] = {
        {"the last column takes the room left",
         {TColumnParams::Create(u"title"_s).SetWidth(300),
          TColumnParams::Create(u"vendor"_s).SetWidth(100)},
         800,
         {102, 698}},
        {"a fixed column keeps its width",
         {TColumnParams::Create(u"image"_s).SetCaption(QString()).SetFixedWidth(50),
          TColumnParams::Create(u"title"_s).SetWidth(200)},
         500,
         {50, 450}},
        {"every column fixed: the room stays empty; one narrower than its content widens",
         {TColumnParams::Create(u"image"_s).SetCaption(QString()).SetFixedWidth(50),
          TColumnParams::Create(u"status"_s).SetFixedWidth(60)},
         500,
         {50, 69}},
        {"the last column at its maximum: the one before takes the rest",
         {TColumnParams::Create(u"title"_s).SetWidth(100),
          TColumnParams::Create(u"vendor"_s).SetWidth(100).SetMaxWidth(300)},
         800,
         {500, 300}},
        {"a fixed column narrower than its title is as wide as the title",
         {TColumnParams::Create(u"status"_s).SetCaption(u"STATUS"_s).SetFixedWidth(30),
          TColumnParams::Create(u"vendor"_s).SetMaxWidth(100)},
         400,
         {71, 100}},
        {"too narrow: the widest column gives way",
         {TColumnParams::Create(u"title"_s).SetWidth(100).SetMinWidth(20),
          TColumnParams::Create(u"vendor"_s).SetWidth(100).SetMinWidth(20)},
         150,
         {80, 70}},
        {"narrower than every column's least: the grid scrolls",
         ProductColumns(),
         300,
         {50, 100, 69, 96, 90}},
    };
    // The vendor column of the fixed-status case declares no width and so starts at this 100.
    Link.SetDefaultColumnWidth(100);
    TGridAutoWidth::Instance().Add(Grid.get(), &Link);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Declare(c.columns);
        SetViewportWidth(c.viewport);
        // The service writes each fitted width to the link and to the grid, so both are checked.
        EXPECT_EQ(LinkWidths(), c.widths);
        EXPECT_EQ(GridWidths(), c.widths);
        // Back to 400, so every case starts from the same width.
        SetViewportWidth(400);
    }
}

TEST_F(GridAutoWidthTest, NoTitleAndNoValueIsCutWhereTheGridHasRoom)
{
    const TestApplicationSheet sheet;
    Declare(ProductColumns());
    TGridAutoWidth::Instance().Add(Grid.get(), &Link);
    for (const int viewport : {588, 1000}) {
        SCOPED_TRACE(viewport);
        SetViewportWidth(viewport);
        int total = 0;
        for (int i = 0; i < Grid->ColumnCount(); ++i) {
            const TColumn* column = Grid->Columns(i);
            EXPECT_EQ(Grid->Header()->SectionText(column->ModelColumn()), column->Header());
            EXPECT_GE(column->Width(), Grid->ContentWidth(i)) << column->Header().toStdString();
            total += column->Width();
        }
        // At 588 and 1000 every column's content fits, so the columns share out the whole
        // viewport.
        EXPECT_EQ(total, viewport) << "the columns fill the grid";
        TestShots::Write(*Grid, u"grid_autowidth_%1"_s.arg(viewport));
    }

    // A longer value: its column widens once the change is in.
    Table.First();
    Table.Edit();
    Table.FieldByName(u"vendor"_s).SetAsString(u"Stoneware & Linen Traders of the North"_s);
    Table.Post();
    // Lets the posted change reach the grid before column 4, the vendor, is read.
    QCoreApplication::processEvents();
    EXPECT_GE(Grid->Columns(4)->Width(), Grid->ContentWidth(4));
    TestShots::Write(*Grid, u"grid_autowidth_longer_value"_s);
}

TEST_F(GridAutoWidthTest, OnlyWidthChangesOfARegisteredGridRefit)
{
    Declare({TColumnParams::Create(u"title"_s).SetWidth(100),
             TColumnParams::Create(u"vendor"_s).SetWidth(300)});
    TGridAutoWidth& service = TGridAutoWidth::Instance();
    // A null grid is ignored. Adding the grid again with a null link leaves it registered and
    // fitted, as the 102 and 698 below show.
    service.Add(nullptr, &Link);
    EXPECT_FALSE(service.IsRegistered(nullptr));
    service.Add(Grid.get(), &Link);
    service.Add(Grid.get(), nullptr);
    EXPECT_TRUE(service.IsRegistered(Grid.get()));
    SetViewportWidth(800);
    const QList<int> fitted = GridWidths();
    EXPECT_EQ(fitted, QList<int>({102, 698}));

    // The user's width stays while only the height changes (a horizontal
    // scroll bar coming or going).
    Grid->Columns(0)->SetWidth(700);
    // A height change alone does not refit, so the width set by hand survives.
    Grid->resize(Grid->width(), Grid->height() + 40);
    EXPECT_EQ(GridWidths(), QList<int>({700, fitted[1]}));

    // A grid without room does nothing.
    Grid->resize(0, Grid->height());
    // At zero width there is no room to share: neither the grid nor the link changes.
    EXPECT_EQ(GridWidths(), QList<int>({700, fitted[1]}));
    EXPECT_EQ(LinkWidths(), fitted);

    service.Remove(Grid.get());
    service.Remove(Grid.get());
    EXPECT_FALSE(service.IsRegistered(Grid.get()));
    SetViewportWidth(400);
    // Once removed, a width change no longer refits.
    EXPECT_EQ(GridWidths(), QList<int>({700, fitted[1]}));
}

TEST_F(GridAutoWidthTest, ColumnsDeclaredAgainAreFittedAtOnce)
{
    const QList<TColumnParams> columns = {TColumnParams::Create(u"title"_s).SetWidth(100),
                                          TColumnParams::Create(u"vendor"_s).SetWidth(300)};
    Declare(columns);
    TGridAutoWidth::Instance().Add(Grid.get(), &Link);
    SetViewportWidth(800);
    const QList<int> fitted = GridWidths();
    // A screen shown again declares its columns again.
    Declare(columns);
    // Declaring the same columns again on a registered grid gives the fitted widths at once, not
    // 100 and 300.
    EXPECT_EQ(GridWidths(), fitted);

    TGridAutoWidth::Instance().Remove(Grid.get());
    Declare(columns);
    // Unregistered, the grid keeps the widths as declared.
    EXPECT_EQ(GridWidths(), QList<int>({100, 300}));
}

TEST_F(GridAutoWidthTest, GridOrLinkMayGoFirst)
{
    TGridAutoWidth& service = TGridAutoWidth::Instance();
    Declare({TColumnParams::Create(u"title"_s).SetWidth(100)});
    {
        // The link dies at the end of this block while its grid stays registered.
        TLinkGridToDataSource other;
        service.Add(Grid.get(), &other);
    }
    // Without its link the grid keeps its widths.
    SetViewportWidth(700);
    EXPECT_EQ(GridWidths(), QList<int>({100}));

    const TStyledGrid* gone = Grid.get();
    Grid.reset();
    EXPECT_FALSE(service.IsRegistered(gone));

    auto grid = std::make_unique<TStyledGrid>();
    service.Add(grid.get(), &Link);
    service.Clear();
    EXPECT_FALSE(service.IsRegistered(grid.get()));
}
