#include "Qz.Data.Model.h"
#include "Qz.FMX.Grid.Style.h"
#include "ScreensTestSupport.h"
#include "Shopify.Grid.Styles.h"
#include "TestShots.h"

#include <QtCore/QLocale>
#include <QtGui/QFont>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using ColumnStatusTest = ScreensTest;

constexpr quint32 CGrey = TColumnStatus::CArchivedColor;
constexpr quint32 CBlue = TColumnStatus::CDraftColor;
constexpr quint32 CGreen = TColumnStatus::CActiveColor;

// A grid over a memory table of statuses and titles, the status column drawn
// by "ColumnStatus", the text large and bold so that glyphs have pixels of
// their full colour.
struct StatusGrid
{
    explicit StatusGrid(const QStringList& AStatuses)
    {
        Table.CreateField(u"status"_s, TFieldType::WideString, 32);
        Table.CreateField(u"title"_s, TFieldType::WideString, 64);
        Table.Open();
        for (const QString& status : AStatuses) {
            Table.Append();
            Table.Field(0).SetValue(status);
            Table.Field(1).SetValue(u"Shirt"_s);
            Table.Post();
        }
        Table.First();
        Grid.setModel(&Model);
        QFont font = Grid.font();
        font.setPixelSize(22);
        font.setBold(true);
        Grid.setFont(font);
        Grid.Columns(0)->SetColumnStyle(TColumnStatus::CStyleName);
        Grid.Columns(0)->SetWidth(220);
        // The column keeps its text at the leading edge whatever the grid says.
        Grid.SetTextAlign(Qt::AlignRight);
        Grid.resize(520, 60 + 40 * int(AStatuses.size()));
        Grid.show();
    }

    // The status cell of ARow in the grid's picture, less its grid lines.
    QRect Cell(int ARow) const
    {
        const QRect cell = Grid.visualRect(Model.index(ARow, 0));
        return QRect(Grid.viewport()->mapTo(&Grid, cell.topLeft()), cell.size())
            .adjusted(1, 1, -2, -2);
    }

    TFDMemTable Table;
    TBindSourceDB Source {&Table};
    TDataSetModel Model {Source.DataSource()};
    TStyledGrid Grid;
};

} // namespace

TEST_F(ColumnStatusTest, DrawsTheDisplayNameInTheStatusColour)
{
    // The sheet's colour of the grid's items does not reach the status.
    const TestStyleSheet red(qApp->styleSheet() + u"TStyledGrid::item { color: #FF0000; }"_s);
    const struct
    {
        QString status;
        QString text;
        quint32 color;
    } cases[] = {
        {u"archived"_s, u"Archived"_s, CGrey}, {u"ARCHIVED"_s, u"Archived"_s, CGrey},
        {u"DRAFT"_s, u"Draft"_s, CBlue},       {u"draft"_s, u"Draft"_s, CBlue},
        {u"ACTIVE"_s, u"Active"_s, CGreen},    {u"foo"_s, u"Foo"_s, CGreen},
    };
    QStringList statuses;
    for (const auto& c : cases)
        statuses.append(c.status);
    StatusGrid grid(statuses);
    // A selected row keeps its status colour.
    grid.Grid.selectRow(2);
    const QImage image = TestShots::Write(grid.Grid, u"screens_column_status"_s);

    const auto* delegate = grid.Grid.Columns(0)->Delegate();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(delegate->displayText(c.status, QLocale::c()), c.text);
        const QRect cell = grid.Cell(row);
        EXPECT_GT(CountColor(image, cell, c.color), 0);
        for (const quint32 other : {CGrey, CBlue, CGreen, 0xFFFF0000u}) {
            if (other != c.color) {
                EXPECT_EQ(CountColor(image, cell, other), 0) << Qt::hex << other;
            }
        }
        // At the leading edge of the cell, though the grid aligns right.
        const int left = FirstColumnOf(image, cell, c.color);
        EXPECT_LT(left - cell.left(), 12);
    }
}

TEST_F(ColumnStatusTest, AnEmptyStatusDrawsNoGlyph)
{
    StatusGrid grid({u"ACTIVE"_s, QString()});
    grid.Grid.clearSelection();
    grid.Grid.setCurrentIndex(QModelIndex());
    const QImage image = TestShots::Write(grid.Grid, u"screens_column_status_empty"_s);
    const QRect cell = grid.Cell(1);
    const quint32 background = TestShots::ColorAt(image, cell.topLeft());
    EXPECT_EQ(CountColor(image, cell, background), cell.width() * cell.height());
    EXPECT_EQ(grid.Grid.Columns(0)->Delegate()->displayText(QString(), QLocale::c()), QString());
}
