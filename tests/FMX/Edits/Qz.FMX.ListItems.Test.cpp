/*
 * Checks the helpers that add an item with a detail string and an optional tag string to a combo
 * box or a list widget. They store the strings under the TItemRoles roles. The combo helper
 * returns the new item's index, and the list helper returns the item it created, appended last.
 */
#include "QtPrinters.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.ListItems.h"

#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ListItemsTest, ItemsKeepTheirDetailAndTagString)
{
    TQzComboBox combo;
    // Item 0 carries 7 as its plain value, to show that the helpers' roles do not overwrite it.
    combo.addItem(u"First"_s, 7);
    EXPECT_EQ(TComboBoxHelper::HAddItem(&combo, u"Canada"_s, u"CA"_s), 1);
    EXPECT_EQ(TComboBoxHelper::HAddItem(&combo, u"Mexico"_s, u"MX"_s, u"tag:mx"_s), 2);
    EXPECT_EQ(combo.itemText(2), u"Mexico"_s);
    EXPECT_EQ(combo.itemData(1, TItemRoles::Detail).toString(), u"CA"_s);
    // Without a tag, no TagString data is stored at all.
    EXPECT_FALSE(combo.itemData(1, TItemRoles::TagString).isValid());
    EXPECT_EQ(combo.itemData(2, TItemRoles::Detail).toString(), u"MX"_s);
    EXPECT_EQ(combo.itemData(2, TItemRoles::TagString).toString(), u"tag:mx"_s);
    EXPECT_EQ(combo.itemData(0).toInt(), 7) << "the item's value stays apart";

    QListWidget list;
    QListWidgetItem* canada = TListBoxHelper::HAddItem(&list, u"Canada"_s, u"CA"_s);
    QListWidgetItem* mexico = TListBoxHelper::HAddItem(&list, u"Mexico"_s, u"MX"_s, u"tag:mx"_s);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0), canada);
    EXPECT_EQ(list.item(1), mexico);
    EXPECT_EQ(mexico->text(), u"Mexico"_s);
    EXPECT_EQ(canada->data(TItemRoles::Detail).toString(), u"CA"_s);
    EXPECT_EQ(mexico->data(TItemRoles::TagString).toString(), u"tag:mx"_s);
}
