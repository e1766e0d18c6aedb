// The locations screen over the fake store: the list and its columns, the
// filter drawer, the pagination strip, the tabs and the updates they get as
// the data change, and pictures of both tabs.

#include "Frame.Filter.Locations.h"
#include "LocationsTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.CheckBox.h"
#include "Shopify.FMX.MultiView.h"
#include "TestGridDrag.h"
#include "TestShots.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ChildLocationsTest : public LocationsScreenTest
{
protected:
    static bool Shown(const TFrameBase* AFrame)
    {
        return (AFrame->Tag() & int(TChildLocations::CShownFlag)) != 0;
    }
    TFrameBase* Details() const { return Screen->DetailFrame(u"TFrameLocationDetails"_s); }
    TFrameBase* Address() const { return Screen->DetailFrame(u"TFrameLocationAddress"_s); }
};

TEST_F(ChildLocationsTest, ListsTheStoresLocationsAndTheirTabs)
{
    EXPECT_FALSE(TChildView::GetChildViewClass(u"TChildLocations"_s).IsEmpty());
    TChildLocations& screen = Open();

    EXPECT_EQ(screen.findChild<QLabel*>(u"LabelTitle"_s)->text(), u"Locations"_s);
    EXPECT_EQ(screen.GetImageName(), u"location"_s);
    EXPECT_EQ(screen.findChild<QLabel*>(u"Label1"_s)->text(),
              u"Manage the places you stock inventory, fulfill orders, and sell products"_s);
    for (const auto& [name, size] :
         {std::pair {u"btnRefresh"_s, QSize(80, 32)}, std::pair {u"btnFilter"_s, QSize(70, 32)}})
        EXPECT_EQ(screen.findChild<QPushButton*>(name)->size(), size) << name.toStdString();

    // Active and inactive locations by name, the legacy one left out: one page.
    EXPECT_EQ(Names(),
              QStringList({u"Hamburg Depot"_s, u"Main Warehouse"_s, u"Old Depot Leipzig"_s,
                           u"Pop-up Wien"_s, u"Shop Kreuzberg"_s}));
    auto* pagination = screen.findChild<QWidget*>(u"lPagination"_s);
    EXPECT_TRUE(pagination->isHidden());
    // Its top line, light grey, when it shows.
    pagination->show();
    pagination->layout()->activate();
    const QImage strip = pagination->grab().toImage();
    EXPECT_EQ(TestShots::ColorAt(strip, QPoint(strip.width() / 2, 0)), 0xFFF0F5F9u);
    pagination->hide();

    const QAbstractItemModel& model = *screen.Grid()->model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers.append(model.headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({u"NAME"_s, u"IS ACTIVE"_s, u"ADDRESS"_s}));
    const auto isActive = [&model](int ARow) {
        return model.index(ARow, 1).data(Qt::CheckStateRole).value<Qt::CheckState>();
    };
    EXPECT_EQ(isActive(1), Qt::Checked);
    EXPECT_EQ(isActive(2), Qt::Unchecked) << "Old Depot Leipzig is inactive";
    EXPECT_EQ(model.index(1, 2).data().toString(),
              u"Lagerstra\u00dfe 12, Halle 3, 10117 Berlin, Germany"_s);

    // A click on the check box changes nothing: the screen only shows.
    TStyledGrid& grid = *screen.Grid();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(model.index(2, 1)).center());
    EXPECT_EQ(isActive(2), Qt::Unchecked);
    EXPECT_EQ(View().State(), TDataSetState::Browse);

    QTabWidget& tabs = *screen.DetailsTabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), u"Details"_s);
    EXPECT_EQ(tabs.tabText(1), u"Address"_s);
    EXPECT_FALSE(tabs.tabIcon(0).isNull());
    EXPECT_FALSE(tabs.tabIcon(1).isNull());
    EXPECT_EQ(tabs.tabBar()->height(), TChildLocations::CTabHeight);
    EXPECT_EQ(tabs.parentWidget()->height(), TChildLocations::CDetailsHeight);
}

TEST_F(ChildLocationsTest, NameColumnDragsWithinItsLimitsTheOthersStay)
{
    TChildLocations& screen = Open();
    TStyledGrid& grid = *screen.Grid();
    // The fit for the rows shown is queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.Columns(0)->Padding().left(), TChildLocations::CColumnPadding);
    EXPECT_EQ(grid.Columns(2)->Padding().right(), TChildLocations::CColumnPadding);

    // Every title and value shows whole, and the columns fill the grid: the
    // fixed ones are 80 and 250 wide, or as wide as their content needs;
    // the name takes the room left.
    int total = 0;
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        EXPECT_EQ(grid.Header()->SectionText(column), grid.Columns(column)->Header());
        EXPECT_GE(grid.Columns(column)->Width(), grid.ContentWidth(column));
        total += grid.Columns(column)->Width();
    }
    // The name grows up to its maximum; only beyond it is room left.
    EXPECT_TRUE(total == grid.viewport()->width() || grid.Columns(0)->Width() == 800) << total;
    EXPECT_GE(grid.Columns(0)->Width(), 250);
    const int isActive = grid.Columns(1)->Width();
    const int address = grid.Columns(2)->Width();
    EXPECT_GE(isActive, 80);
    EXPECT_GE(address, 250);

    struct TCase
    {
        int Column;
        int Dragged;
        int Width;
    };
    for (const TCase& drag :
         {TCase {0, 900, 800}, TCase {0, 310, 310}, TCase {0, 5, 20}, TCase {1, 200, isActive},
          TCase {1, 30, isActive}, TCase {2, 400, address}}) {
        SCOPED_TRACE(testing::Message() << drag.Column << " dragged to " << drag.Dragged);
        TestGridDrag::ColumnBorder(grid, *grid.Columns(drag.Column), drag.Dragged);
        EXPECT_EQ(grid.Columns(drag.Column)->Width(), drag.Width);
        EXPECT_EQ(grid.Header()->sectionSize(grid.Columns(drag.Column)->ModelColumn()), drag.Width);
    }
}

TEST_F(ChildLocationsTest, LegacyTickedInTheDrawerListsTheFulfilmentPartner)
{
    TChildLocations& screen = Open();
    TQzMultiView& drawer = *screen.MultiView();
    EXPECT_EQ(drawer.DrawerWidth(), TChildLocations::CDrawerWidth);
    EXPECT_EQ(drawer.Placement(), TPanelPlacement::Right);

    QSignalSpy shown(&drawer, &TQzMultiView::shown);
    QTest::mouseClick(screen.findChild<QPushButton*>(u"btnFilter"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 5000));
    auto* legacy = screen.Filter()->findChild<TQzCheckBox*>(u"cbLegacy"_s);
    ASSERT_NE(legacy, nullptr);
    QTest::mouseClick(legacy, Qt::LeftButton, {}, QPoint(7, legacy->height() / 2));
    ASSERT_TRUE(legacy->isChecked());
    TestShots::Write(Window(), u"screens_locations_filter"_s);

    ASSERT_TRUE(RefreshedBy([&screen] {
        QTest::mouseClick(screen.Filter()->findChild<QPushButton*>(u"btnApply"_s), Qt::LeftButton);
    }));
    EXPECT_EQ(Names().size(), 6);
    EXPECT_TRUE(Names().contains(u"Fulfilment Partner"_s));

    // Refresh asks the store again for the list in force.
    const qsizetype asked = Store().requestLog().size();
    ASSERT_TRUE(RefreshedBy([&screen] {
        QTest::mouseClick(screen.findChild<QPushButton*>(u"btnRefresh"_s), Qt::LeftButton);
    }));
    EXPECT_EQ(Store().requestLog().size(), asked + 1);
    EXPECT_EQ(Names().size(), 6);
}

TEST_F(ChildLocationsTest, EveryDataChangeClearsTheShownMarksAndUpdatesTheActiveTab)
{
    TChildLocations& screen = Open();
    // The first page's current row has been shown on the active tab only.
    EXPECT_TRUE(Shown(Details()));
    EXPECT_FALSE(Shown(Address()));

    ShowTab(u"TFrameLocationAddress"_s);
    EXPECT_TRUE(Shown(Address()));
    EXPECT_TRUE(Shown(Details()));

    // Another row: the hidden tab is shown again only when it becomes active.
    Select(u"Pop-up Wien"_s);
    EXPECT_TRUE(Shown(Address()));
    EXPECT_FALSE(Shown(Details()));
    ShowTab(u"TFrameLocationDetails"_s);
    EXPECT_TRUE(Shown(Details()));

    // The rows read again are a change too.
    ASSERT_TRUE(RefreshedBy([&screen] {
        QTest::mouseClick(screen.findChild<QPushButton*>(u"btnRefresh"_s), Qt::LeftButton);
    }));
    EXPECT_TRUE(Shown(Details()));
    EXPECT_FALSE(Shown(Address()));

    // Without a current row nothing is shown.
    ASSERT_TRUE(RefreshedBy([&screen] {
        auto* search = screen.Filter()->findChild<QLineEdit*>(u"edtFilter"_s);
        search->setText(u"no such location"_s);
        QTest::mouseClick(screen.Filter()->findChild<QPushButton*>(u"btnApply"_s), Qt::LeftButton);
    }));
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_FALSE(Shown(Details()));
    EXPECT_FALSE(Shown(Address()));
}

TEST_F(ChildLocationsTest, BothTabsPictured)
{
    TChildLocations& screen = Open(true);
    Select(u"Old Depot Leipzig"_s);
    const QImage details = TestShots::Write(Window(), u"screens_locations_details"_s);
    // The page behind the screen and the green refresh button.
    EXPECT_EQ(TestShots::ColorAt(details, QPoint(4, 4)), 0xFFF4F6F8u);
    const QPushButton& refresh = *screen.findChild<QPushButton*>(u"btnRefresh"_s);
    EXPECT_EQ(TestShots::ColorAt(details, refresh.mapTo(&Window(), QPoint(6, 16))), 0xFF27AB63u);

    ShowTab(u"TFrameLocationAddress"_s);
    TestShots::Write(Window(), u"screens_locations_address"_s);
}

} // namespace
