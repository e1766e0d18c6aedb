/*
 * Checks that a grid's column widths and visibility go into an INI file and come back onto a
 * second grid over the same model. The keys sit under the group passed to the helpers and have the
 * form "grid name.column caption.property", as in "Grids/ProductG.Title.Width". The test also
 * checks that a key missing from the file changes nothing, and that a null grid is accepted by
 * both helpers.
 */
#include "Qz.Data.Model.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Grid.h"
#include "TestTempDir.h"

#include <QtCore/QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(CustomGridHelperTest, ColumnLayoutGoesToTheIniFileAndBack)
{
    TFDMemTable table;
    table.CreateField(u"title"_s, TFieldType::WideString, 255);
    table.CreateField(u"vendor"_s, TFieldType::WideString, 255);
    table.CreateField(u"qty"_s, TFieldType::Integer);
    table.Open();
    TBindSourceDB source(&table);
    TDataSetModel model(source.DataSource());
    model.SetColumns({{u"title"_s, u"Title"_s}, {u"vendor"_s, u"Vendor"_s}, {u"qty"_s, u"Qty"_s}});

    TestTempDir dir;
    const QString file = dir.filePath(u"layout.ini"_s);
    {
        TStyledGrid grid;
        grid.setObjectName(u"ProductG"_s);
        grid.setModel(&model);
        grid.Columns(0)->SetWidth(180);
        grid.Columns(1)->SetVisible(false);
        grid.Columns(2)->SetWidth(60);
        QSettings ini(file, QSettings::IniFormat);
        TCustomGridHelper::SaveToIni(&grid, ini, u"Grids"_s);
        // Drops the Qty width so the load below has one column with no width key.
        ini.remove(u"Grids/ProductG.Qty.Width"_s);
    }

    QSettings ini(file, QSettings::IniFormat);
    EXPECT_EQ(ini.value(u"Grids/ProductG.Title.Width"_s).toDouble(), 180);
    EXPECT_EQ(ini.value(u"Grids/ProductG.Vendor.Visible"_s).toBool(), false);
    EXPECT_EQ(ini.value(u"Grids/ProductG.Qty.Visible"_s).toBool(), true);

    TStyledGrid grid;
    grid.setObjectName(u"ProductG"_s);
    grid.setModel(&model);
    // Set before loading so the check below can see that column 2 keeps its own width.
    grid.Columns(2)->SetWidth(77);
    TCustomGridHelper::LoadFromIni(&grid, ini, u"Grids"_s);
    EXPECT_EQ(grid.Columns(0)->Width(), 180);
    EXPECT_TRUE(grid.Columns(0)->Visible());
    EXPECT_FALSE(grid.Columns(1)->Visible());
    // A key that is missing leaves the column as it is.
    EXPECT_EQ(grid.Columns(2)->Width(), 77);

    // Passes if neither call crashes when given a null grid.
    TCustomGridHelper::SaveToIni(nullptr, ini, u"Grids"_s);
    TCustomGridHelper::LoadFromIni(nullptr, ini, u"Grids"_s);
}
