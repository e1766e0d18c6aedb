/*
 * Checks the list box item control. Its text and icon name fill the parts its style provides, and
 * an unknown icon hides both the icon and its room. Inside a list widget the item sits in its own
 * row, follows that row's height and selection, and is freed with the row. Icon and IconRoom find
 * the parts by their resource names in the item's style.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"
#include "Shopify.FMX.Classes.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ListBoxItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKitClasses();
        registerShellControls();
    }

    static TStylePath* Icon(const TQzListBoxItem& AItem)
    {
        return AItem.FindStyleResource<TStylePath>(u"ImgPath"_s);
    }
    // The part that holds the icon; it is hidden along with the icon.
    static QWidget* IconRoom(const TQzListBoxItem& AItem)
    {
        return AItem.FindStyleResource(u"lImgPath"_s);
    }
};

} // namespace

TEST_F(ListBoxItemTest, ShowsItsTextAndIcon)
{
    TQzListBoxItem item;
    EXPECT_EQ(item.StyleLookup(), u"qzlistboxitemstyle"_s);
    EXPECT_TRUE(item.ImagePathName().isEmpty());
    item.SetText(u"Store connection"_s);
    item.SetImagePathName(u"path_store_connection"_s);
    // Polishing applies the style, after which the parts can be looked up.
    item.ensurePolished();
    ASSERT_NE(Icon(item), nullptr);
    ASSERT_NE(IconRoom(item), nullptr);
    EXPECT_EQ(item.FindStyleResource<QLabel>(u"text"_s)->text(), u"Store connection"_s);
    // The icon takes the path data the shared icon set holds under that name.
    EXPECT_EQ(Icon(item)->Data(), PathIcons().GetPathData(u"path_store_connection"_s));
    EXPECT_FALSE(Icon(item)->Data().isEmpty());
    EXPECT_FALSE(Icon(item)->isHidden());
    EXPECT_FALSE(IconRoom(item)->isHidden());

    // A new text and a new style keep what was set.
    item.SetText(u"Store"_s);
    item.SetStyleLookup(u"list.item.menu.hover"_s);
    EXPECT_EQ(item.FindStyleResource<QLabel>(u"text"_s)->text(), u"Store"_s);
    EXPECT_FALSE(Icon(item)->Data().isEmpty());
}

TEST_F(ListBoxItemTest, AnUnknownIconHidesItsRoom)
{
    struct TCase
    {
        const char* name;
        QString icon;
        bool shown;
        bool hasData;
    };
    // A blank or empty name keeps both parts shown with no path; an unknown one hides both.
    const TCase cases[] = {
        {"known", u"path_settings"_s, true, true},
        {"unknown", u"path_no_such_icon"_s, false, false},
        {"blank: the style's own parts", u"  "_s, true, false},
        {"empty: the style's own parts", QString(), true, false},
    };
    TQzListBoxItem item;
    // Polished once before the loop, so each case sets the name on an item whose style is already
    // in place.
    item.ensurePolished();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set after the style was applied: the parts follow at once.
        item.SetImagePathName(c.icon);
        ASSERT_NE(Icon(item), nullptr);
        EXPECT_EQ(!Icon(item)->isHidden(), c.shown);
        EXPECT_EQ(!IconRoom(item)->isHidden(), c.shown);
        EXPECT_EQ(!Icon(item)->Data().isEmpty(), c.hasData);
    }
}

TEST_F(ListBoxItemTest, BelongsToTheRowOfItsList)
{
    QListWidget list;
    auto* first = new TQzListBoxItem(&list);
    auto* second
        = qobject_cast<TQzListBoxItem*>(TKitClassRegistry::Create(u"TQzListBoxItem"_s, &list));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(first->ListBox(), &list);
    EXPECT_EQ(first->ListItem(), list.item(0));
    EXPECT_EQ(list.itemWidget(list.item(1)), second);
    // A row is 28 high until SetItemHeight changes its size hint.
    EXPECT_EQ(list.item(0)->sizeHint().height(), 28);
    second->SetItemHeight(33);
    EXPECT_EQ(list.item(1)->sizeHint().height(), 33);

    list.resize(200, 120);
    list.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(second->geometry(), list.visualItemRect(list.item(1)));
    EXPECT_EQ(second->height(), 33);

    list.setCurrentRow(1);
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(first->IsSelected());

    // Removing a row takes its item along.
    QPointer<TQzListBoxItem> removed = first;
    delete list.takeItem(0);
    EXPECT_EQ(list.count(), 1);
    // The item widget goes some time after its row, hence the wait rather than an immediate check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return removed.isNull(); }, 5000));
    QPointer<TQzListBoxItem> cleared = second;
    list.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cleared.isNull(); }, 5000));

    // Outside a list the item is a plain control.
    TQzListBoxItem loose;
    EXPECT_EQ(loose.ListBox(), nullptr);
    EXPECT_EQ(loose.ListItem(), nullptr);
    EXPECT_FALSE(loose.IsSelected());
    loose.SetItemHeight(40);
    // Outside a list, the item height is the widget's own height.
    EXPECT_EQ(loose.height(), 40);
}
