// The collections screen over the fake store: the list and its columns, the
// tabs and the updates they get as the data change, the sort order that the
// details tab writes into the row, and pictures of every tab.

#include "CollectionsTestSupport.h"
#include "Frame.Collection.Conditions.h"
#include "Frame.Collection.Details.h"
#include "Frame.Collection.Meta.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.VerticalGrid.h"
#include "TestGridDrag.h"
#include "TestShots.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class ChildCollectionsTest : public CollectionsScreenTest
{
protected:
    static bool Shown(const TFrameBase* AFrame)
    {
        return (AFrame->Tag() & int(TChildCollections::CShownFlag)) != 0;
    }

    // Types AText at the end of the line edit of the row AKey of AGrid.
    static void TypeInto(TQzKeyVerticalGrid& AGrid, const QString& AKey, const QString& AText)
    {
        auto* edit = qobject_cast<QLineEdit*>(AGrid.GetRow(AKey)->GetInlineEditor());
        ASSERT_NE(edit, nullptr) << AKey.toStdString();
        edit->end(false);
        QTest::keyClicks(edit, AText);
    }
};

TEST_F(ChildCollectionsTest, ListsTheCollectionsWithTheirColumnsAndTabs)
{
    TChildCollections& screen = Open();

    EXPECT_EQ(screen.findChild<QLabel*>(u"LabelTitle"_s)->text(), u"Collections"_s);
    for (const auto& [name, size] :
         {std::pair {u"btnRefresh"_s, QSize(80, 32)}, std::pair {u"btnFilter"_s, QSize(70, 32)}})
        EXPECT_EQ(screen.findChild<QPushButton*>(name)->size(), size) << name.toStdString();

    // 60 collections: a page of 50 and the strip to move on.
    EXPECT_EQ(Titles().size(), 50);
    EXPECT_EQ(Titles().first(), u"Home page"_s);
    EXPECT_FALSE(screen.findChild<QWidget*>(u"lPagination"_s)->isHidden());

    const QAbstractItemModel& model = *screen.Grid()->model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers.append(model.headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({QString(), u"TITLE"_s, u"IS MANUAL"_s, u"LAST UPDATED"_s}));
    // Every collection of the first page is hand-picked: a ticked box.
    EXPECT_EQ(model.index(0, 2).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    QTabWidget& tabs = *screen.DetailsTabs();
    ASSERT_EQ(tabs.count(), 3);
    const QStringList classes {u"TFrameCollectionDetails"_s, u"TFrameCollectionConditions"_s,
                               u"TFrameCollectionMeta"_s};
    const QStringList titles {u"Details"_s, u"Products & Conditions"_s, u"SEO"_s};
    for (int index = 0; index < tabs.count(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(tabs.tabBar()->tabData(index).toString(), classes[index]);
        EXPECT_EQ(screen.DetailFrame(classes[index])->GetTitle(), titles[index]);
        // The tab shows the title's "&" as it is, not as a mnemonic.
        EXPECT_EQ(QString(tabs.tabText(index)).replace(u"&&"_s, u"&"_s), titles[index]);
        EXPECT_FALSE(tabs.tabIcon(index).isNull());
    }
    EXPECT_EQ(tabs.tabBar()->height(), TChildCollections::CTabHeight);
    EXPECT_EQ(tabs.parentWidget()->height(), TChildCollections::CDetailsHeight);
    // No apply-or-discard bar.
    EXPECT_EQ(screen.ApplyChangesView(), nullptr);
}

TEST_F(ChildCollectionsTest, TitleAndDateDragWithinTheirLimitsThePictureAndCheckColumnsStay)
{
    TChildCollections& screen = Open();
    TStyledGrid& grid = *screen.Grid();
    // The fit for the rows shown is queued.
    QCoreApplication::processEvents();
    // Every title and value shows whole and the columns fill the grid: the
    // picture is 50 wide, the check column 80 or as wide as its title needs,
    // the last one takes the room left.
    int total = 0;
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        EXPECT_EQ(grid.Header()->SectionText(column), grid.Columns(column)->Header());
        EXPECT_GE(grid.Columns(column)->Width(), grid.ContentWidth(column)) << column;
        EXPECT_EQ(grid.Columns(column)->Padding().left(), TChildCollections::CColumnPadding);
        EXPECT_EQ(grid.Columns(column)->Padding().right(), TChildCollections::CColumnPadding);
        total += grid.Columns(column)->Width();
    }
    EXPECT_EQ(total, grid.viewport()->width());
    EXPECT_EQ(grid.Columns(0)->Width(), 50);
    const int isManual = grid.Columns(2)->Width();
    EXPECT_GE(isManual, 80);

    struct TCase
    {
        int Column;
        int Dragged;
        int Width;
    };
    for (const TCase& drag : {TCase {1, 900, 800}, TCase {1, 310, 310}, TCase {1, 5, 20},
                              TCase {3, 200, 200}, TCase {3, 5, 20}, TCase {0, 120, 50},
                              TCase {2, 200, isManual}, TCase {2, 30, isManual}}) {
        SCOPED_TRACE(testing::Message() << drag.Column << " dragged to " << drag.Dragged);
        TestGridDrag::ColumnBorder(grid, *grid.Columns(drag.Column), drag.Dragged);
        EXPECT_EQ(grid.Columns(drag.Column)->Width(), drag.Width);
        EXPECT_EQ(grid.Header()->sectionSize(grid.Columns(drag.Column)->ModelColumn()), drag.Width);
    }
}

// In a larger font a title the user may size is not wrapped or cut short:
// its column starts as wide as the title needs, and the others keep their
// widths.
TEST_F(ChildCollectionsTest, ATitleLongerThanItsDeclaredWidthWidensItsColumn)
{
    QFont font = QApplication::font();
    font.setPixelSize(20);
    QApplication::setFont(font);
    TChildCollections& screen = Open();
    TStyledGrid& grid = *screen.Grid();
    EXPECT_EQ(grid.Header()->SectionText(3), grid.Columns(3)->Header());
    EXPECT_GE(grid.Columns(3)->Width(), grid.Header()->TitleWidth(3));
    EXPECT_GT(grid.Columns(3)->Width(), 145);
    EXPECT_EQ(grid.Columns(0)->Width(), 50);
    TestShots::Write(Window(), u"screens_collections_large_font"_s);
}

TEST_F(ChildCollectionsTest, EveryDataChangeClearsTheShownMarksAndUpdatesTheActiveTab)
{
    Open();
    auto* details = Frame<TFrameCollectionDetails>();
    auto* conditions = Frame<TFrameCollectionConditions>();
    auto* meta = Frame<TFrameCollectionMeta>();
    EXPECT_TRUE(Shown(details));
    EXPECT_FALSE(Shown(conditions));
    EXPECT_FALSE(Shown(meta));

    // A tab that becomes active is updated with the current collection.
    TestListenerLog log(conditions->ViewModel());
    ShowTab(u"TFrameCollectionConditions"_s);
    EXPECT_TRUE(Shown(conditions));
    EXPECT_TRUE(log.Messages().contains(TViewModelMessages::CRefreshRequested));

    // Another row: only the active tab is updated.
    Select(u"Summer Sale"_s);
    EXPECT_TRUE(Shown(conditions));
    EXPECT_FALSE(Shown(details));
    EXPECT_FALSE(Shown(meta));

    // An edit within the row is a change too.
    ShowTab(u"TFrameCollectionMeta"_s);
    ShowTab(u"TFrameCollectionDetails"_s);
    EXPECT_TRUE(Shown(meta));
    QComboBox& sortOrder = *details->SortOrderCombo();
    sortOrder.setCurrentIndex(sortOrder.findText(u"By best-selling products"_s) == 0 ? 1 : 0);
    emit sortOrder.activated(sortOrder.currentIndex());
    EXPECT_EQ(View().State(), TDataSetState::Edit);
    EXPECT_TRUE(Shown(details));
    EXPECT_FALSE(Shown(meta));
    EXPECT_FALSE(Shown(conditions));

    // Without a current row nothing is shown.
    ASSERT_TRUE(Filtered(u"no such collection"_s));
    EXPECT_TRUE(Titles().isEmpty());
    EXPECT_FALSE(Shown(details));
}

// Nothing saves a collection: an edit made in a row is dropped when the row
// is left, which shows again what the cache holds.
TEST_F(ChildCollectionsTest, LeavingARowDropsItsEdits)
{
    Open();
    struct TEdit
    {
        QString Field;
        QString Tab;
        std::function<void()> Make;
    };
    const QList<TEdit> edits {
        {u"title"_s, u"TFrameCollectionDetails"_s,
         [this] {
             TypeInto(*Frame<TFrameCollectionDetails>()->Grid(), u"title"_s, u" XL"_s);
         }},
        {u"seo_title"_s, u"TFrameCollectionMeta"_s,
         [this] {
             TypeInto(*Frame<TFrameCollectionMeta>()->Grid(), u"seo_title"_s, u" XL"_s);
         }},
        {u"sortOrder"_s, u"TFrameCollectionDetails"_s,
         [this] {
             QComboBox& combo = *Frame<TFrameCollectionDetails>()->SortOrderCombo();
             combo.setCurrentIndex(combo.currentIndex() == 0 ? 1 : 0);
             emit combo.activated(combo.currentIndex());
         }},
    };
    struct TGesture
    {
        const char* Name;
        std::function<void()> Leave;
    };
    const QList<TGesture> gestures {
        {"a click on another row",
         [this] {
             Select(u"Kitchen Corner"_s);
         }},
        {"the down arrow",
         [this] {
             QTest::keyClick(Screen->Grid(), Qt::Key_Down);
         }},
    };
    for (const TGesture& gesture : gestures) {
        for (const TEdit& edit : edits) {
            SCOPED_TRACE(testing::Message() << edit.Field.toStdString() << ", " << gesture.Name);
            Select(u"Summer Sale"_s);
            ShowTab(edit.Tab);
            const QString id = View().FieldByName(u"id"_s).AsString();
            const QString cached = View().FieldByName(edit.Field).AsString();
            edit.Make();
            ASSERT_NE(View().FieldByName(edit.Field).AsString(), cached);

            gesture.Leave();
            ASSERT_NE(View().FieldByName(u"id"_s).AsString(), id);
            EXPECT_EQ(View().State(), TDataSetState::Browse);
            EXPECT_EQ(View().Lookup(u"id"_s, id, edit.Field).toString(), cached);
            EXPECT_TRUE(Titles().contains(u"Summer Sale"_s));
        }
    }
}

// The store's answer for a tab can wait in the main thread's queue when the
// window closes: it finds the tab gone afterwards, rather than building rows
// inside a window that is being torn down.
TEST_F(ChildCollectionsTest, AnAnswerQueuedAsTheWindowClosesFindsTheTabGone)
{
    Open();
    ShowTab(u"TFrameCollectionConditions"_s);
    bool ran = false;
    bool tabAlive = false;
    TMainThread::Queue(
        [tab = QPointer<TFrameBase>(Frame<TFrameCollectionConditions>()), &ran, &tabAlive] {
            ran = true;
            tabAlive = !tab.isNull();
            if (tab)
                tab->OnViewModelMessaging(TViewModelMessages::CCollectionProductsLoaded, nullptr);
        });
    CloseWindow();
    TMainThread::ProcessPendingCalls();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(tabAlive);
}

TEST_F(ChildCollectionsTest, TheSortOrderListsItsTitlesAndWritesTheKeyIntoTheRow)
{
    Open();
    Select(u"Summer Sale"_s);
    auto* details = Frame<TFrameCollectionDetails>();
    QComboBox& combo = *details->SortOrderCombo();
    ASSERT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.itemText(0), u"By best-selling products"_s);
    // The row's key shown by its title.
    EXPECT_EQ(View().FieldByName(u"sortOrder"_s).AsString(), u"BEST_SELLING"_s);
    EXPECT_EQ(combo.currentText(), u"By best-selling products"_s);

    const int alpha = combo.findText(u"Alphabetically, in descending order (Z - A)"_s);
    combo.setCurrentIndex(alpha);
    emit combo.activated(alpha);
    EXPECT_EQ(View().FieldByName(u"sortOrder"_s).AsString(), u"ALPHA_DESC"_s);
    // The conditions tab's sort combo follows the same row.
    EXPECT_EQ(Frame<TFrameCollectionConditions>()->SortCombo()->currentText(),
              u"Alphabetically, in descending order (Z - A)"_s);
}

TEST_F(ChildCollectionsTest, DetailsAndSeoShowTheCurrentCollection)
{
    const struct
    {
        bool ShowIDs;
        QStringList Keys;
    } cases[] = {
        {false, {u"title"_s, u"description"_s, u"sortOrder"_s}},
        {true, {u"id"_s, u"title"_s, u"description"_s, u"sortOrder"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ShowIDs);
        Open(c.ShowIDs);
        Select(u"Kitchen Corner"_s);
        TQzKeyVerticalGrid& details = *Frame<TFrameCollectionDetails>()->Grid();
        QStringList keys;
        for (const TQzVerticalGridRow* row : details.Rows())
            keys.append(row->TagString());
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(details.GetRowValue(u"title"_s).toString(), u"Kitchen Corner"_s);
        EXPECT_EQ(details.GetRow(u"description"_s)->height(), 90);
        if (c.ShowIDs) {
            EXPECT_EQ(details.GetRowValue(u"id"_s).toString(), u"gid://shopify/Collection/5004"_s);
        }
    }

    TQzKeyVerticalGrid& meta = *Frame<TFrameCollectionMeta>()->Grid();
    QStringList captions;
    for (const TQzVerticalGridRow* row : meta.Rows())
        captions.append(row->Text());
    EXPECT_EQ(captions, QStringList({u"Page title"_s, u"Meta description"_s, u"URL & handle"_s}));
    Select(u"Home page"_s);
    EXPECT_EQ(meta.GetRowValue(u"seo_title"_s).toString(), u"Home page | Crateline"_s);
    EXPECT_EQ(meta.GetRowValue(u"handle"_s).toString(), u"home-page"_s);
}

TEST_F(ChildCollectionsTest, EveryTabPictured)
{
    TChildCollections& screen = Open(true);
    Select(u"Home page"_s);
    const QImage details = TestShots::Write(Window(), u"screens_collections_details"_s);
    EXPECT_EQ(TestShots::ColorAt(details, QPoint(4, 4)), 0xFFF4F6F8u);
    const QPushButton& refresh = *screen.findChild<QPushButton*>(u"btnRefresh"_s);
    EXPECT_EQ(TestShots::ColorAt(details, refresh.mapTo(&Window(), QPoint(6, 16))), 0xFF27AB63u);

    auto* conditions = Frame<TFrameCollectionConditions>();
    TestListenerLog log(conditions->ViewModel());
    ShowTab(u"TFrameCollectionConditions"_s);
    ASSERT_TRUE(log.WaitFor(TViewModelMessages::CCollectionProductsLoaded));
    TestShots::Write(Window(), u"screens_collections_products"_s);

    ShowTab(u"TFrameCollectionMeta"_s);
    TestShots::Write(Window(), u"screens_collections_seo"_s);
}

} // namespace
