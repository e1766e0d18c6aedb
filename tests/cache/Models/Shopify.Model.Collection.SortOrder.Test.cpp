/*
 * Checks the sort-order model: a fixed list of eight order keys with titles. Its table is active
 * from construction and bound to the model's own data source, and each Refresh restores the same
 * eight rows, also after Clear.
 */
#include "QtPrinters.h"
#include "Shopify.Model.Collection.SortOrder.h"

#include <gtest/gtest.h>

namespace {

// Reads the key and the title of every row as strings.
QList<QStringList> SortOrderRows(const TDataSet& ATable)
{
    QList<QStringList> rows;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        rows.append({ATable.RecordValue(row, 0).toString(), ATable.RecordValue(row, 1).toString()});
    return rows;
}

} // namespace

TEST(CollectionSortOrderModelTest, HoldsTheEightOrdersAfterEveryRefresh)
{
    const QList<QStringList> orders = {
        {"BEST_SELLING", "By best-selling products"},
        {"ALPHA_ASC", "Alphabetically, in ascending order (A - Z)"},
        {"ALPHA_DESC", "Alphabetically, in descending order (Z - A)"},
        {"PRICE_DESC", "By price, in descending order (highest - lowest)"},
        {"PRICE_ASC", "By price, in ascending order (lowest - highest)"},
        {"CREATED_DESC", "By date created, in descending order (newest - oldest)"},
        {"CREATED", "By date created, in ascending order (oldest - newest)"},
        {"MANUAL", "In the order set manually by the merchant"},
    };
    TModelCollectionSortOrder model;
    const TFDMemTable& table = model.GetViewData();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(model.GetBindSource().DataSet(), &table);
    EXPECT_EQ(table.Field(0).FieldName(), "sortOrder");
    EXPECT_EQ(table.Field(1).FieldName(), "sort_order_title");

    int changes = 0;
    model.GetBindSource().OnDataChange = [&changes](TDataSource&, TField*) {
        ++changes;
    };
    model.Refresh();
    // One Refresh fires the bind source's data-change event exactly once.
    EXPECT_EQ(changes, 1);
    // A second Refresh leaves eight rows, not sixteen, and the state stays Empty.
    model.Refresh();
    EXPECT_EQ(SortOrderRows(table), orders);
    EXPECT_EQ(model.GetState(), TModelState::Empty);

    // Clear removes the rows but keeps the table open.
    model.Clear();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
    model.Refresh();
    EXPECT_EQ(SortOrderRows(table), orders);
}
