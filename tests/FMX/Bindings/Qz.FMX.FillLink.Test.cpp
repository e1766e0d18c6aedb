/*
 * Checks that a combo box bound through a fill link lists the display titles of a lookup table and
 * shows and writes the key held by the current record of another table. The fixture fills two
 * in-memory tables, wraps each in a bind source, and creates the link through the bindings list
 * helper in SetUp. The tests then move records, pick items, change lookup rows, or destroy the
 * sources, and compare the combo's items and selection with the field values. Choose stands in for
 * the user, and Items reads the combo's list for comparison.
 */
#include "QtPrinters.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.FillLink.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two collections with a sort order key, and the sort orders to choose from
// (key and title), as the collection screens bind them.
class FillLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AddCollection writes by position, so title must stay field 0 and sortOrder field 1.
        Collections.CreateField(u"title"_s, TFieldType::String);
        Collections.CreateField(u"sortOrder"_s, TFieldType::String);
        Collections.Open();
        AddCollection(u"Summer"_s, u"MANUAL"_s);
        AddCollection(u"Winter"_s, u"PRICE_DESC"_s);
        Collections.First();

        SortOrders.CreateField(u"sortOrder"_s, TFieldType::String);
        SortOrders.CreateField(u"sort_order_title"_s, TFieldType::String);
        SortOrders.Open();
        // The listed order is the combo's item order: Winter's key PRICE_DESC is the third lookup
        // row, so it shows "By highest price".
        for (const auto& [key, title] : {std::pair {"MANUAL", "Manually"},
                                         {"BEST_SELLING", "By best selling"},
                                         {"PRICE_DESC", "By highest price"}})
            AddSortOrder(QString::fromLatin1(key), QString::fromLatin1(title));
        SortOrders.First();

        // A placeholder the lookup replaces.
        Combo.addItem(u"(placeholder)"_s);
        // The record field and the lookup value field are both sortOrder, and the lookup's
        // sort_order_title gives the shown text; the test at 625 finds only the three titles, so
        // the placeholder was replaced.
        Link = TBindingsListHelper::HCreateLinkFillControlToField(
            &Bindings, u"sortOrder"_s, u"sortOrder"_s, u"sort_order_title"_s, &Combo,
            &CollectionSource, &SortOrderSource);
    }

    void AddCollection(const QString& ATitle, const QString& ASortOrder)
    {
        Collections.Append();
        Collections.Field(0).SetValue(ATitle);
        Collections.Field(1).SetValue(ASortOrder);
        Collections.Post();
    }

    void AddSortOrder(const QString& AKey, const QString& ATitle)
    {
        SortOrders.Append();
        SortOrders.Field(0).SetValue(AKey);
        SortOrders.Field(1).SetValue(ATitle);
        SortOrders.Post();
    }

    QStringList Items() const
    {
        QStringList result;
        for (int i = 0; i < Combo.count(); ++i)
            result.append(Combo.itemText(i));
        return result;
    }

    // The user picks the item at AIndex from the combo's list.
    void Choose(int AIndex)
    {
        Combo.setCurrentIndex(AIndex);
        // Qt emits activated only for a user's pick, not for setCurrentIndex, so the test emits it
        // to reach the link's write path.
        emit Combo.activated(AIndex);
    }

    TFDMemTable Collections;
    TFDMemTable SortOrders;
    TBindSourceDB CollectionSource {&Collections};
    TBindSourceDB SortOrderSource {&SortOrders};
    QComboBox Combo;
    TBindingsList Bindings;
    TLinkFillControlToField* Link = nullptr;
};

} // namespace

TEST_F(FillLinkTest, ListsTheTitlesAndShowsTheRecordsKey)
{
    ASSERT_NE(Link, nullptr);
    // Of returns the fill link itself when asked for the combo's edit link.
    EXPECT_EQ(TFieldEditLink::Of(&Combo), Link);
    EXPECT_EQ(Bindings.Links(), QList<QObject*>({Link}));
    EXPECT_EQ(Link->FillDataSource(), SortOrderSource.DataSource());
    EXPECT_EQ(Link->FillValueFieldName(), u"sortOrder"_s);
    EXPECT_EQ(Link->FillDisplayFieldName(), u"sort_order_title"_s);
    EXPECT_EQ(Items(), QStringList({u"Manually"_s, u"By best selling"_s, u"By highest price"_s}));
    EXPECT_EQ(Combo.currentText(), u"Manually"_s);

    Collections.Next();
    EXPECT_EQ(Combo.currentText(), u"By highest price"_s);

    // A key the lookup lacks selects nothing.
    Collections.Edit();
    Collections.FieldByName(u"sortOrder"_s).SetAsString(u"ALPHA_ASC"_s);
    // ALPHA_ASC has no lookup row yet, and a null key matches none either, so both leave index -1.
    EXPECT_EQ(Combo.currentIndex(), -1);
    Collections.FieldByName(u"sortOrder"_s).Clear();
    EXPECT_EQ(Combo.currentIndex(), -1);
    // Cancel restores PRICE_DESC, and the combo selects its title again.
    Collections.Cancel();
    EXPECT_EQ(Combo.currentText(), u"By highest price"_s);
}

TEST_F(FillLinkTest, ChoosingAnItemWritesItsKey)
{
    // Index 1 is "By best selling", so its key BEST_SELLING goes into the record, which puts
    // Collections into Edit.
    Choose(1);
    EXPECT_EQ(Collections.State(), TDataSetState::Edit);
    EXPECT_EQ(Collections.FieldByName(u"sortOrder"_s).AsString(), u"BEST_SELLING"_s);
    Collections.Post();
    // Leaving and coming back shows that the posted key is read back from the record rather than
    // kept by the combo.
    Collections.Next();
    Collections.First();
    EXPECT_EQ(Combo.currentText(), u"By best selling"_s);

    // Read-only: the choice goes back to what the record holds.
    Link->SetReadOnly(true);
    // Index 2 would write PRICE_DESC, but the read-only link writes nothing and reselects the
    // stored key's title.
    Choose(2);
    EXPECT_EQ(Collections.FieldByName(u"sortOrder"_s).AsString(), u"BEST_SELLING"_s);
    EXPECT_EQ(Combo.currentText(), u"By best selling"_s);
}

TEST_F(FillLinkTest, FollowsTheLookupRecords)
{
    // The new lookup row is appended as a fourth item, while the selection stays on the current
    // collection's MANUAL.
    AddSortOrder(u"ALPHA_ASC"_s, u"Alphabetically"_s);
    EXPECT_EQ(Items().size(), 4);
    EXPECT_EQ(Items().last(), u"Alphabetically"_s);
    EXPECT_EQ(Combo.currentText(), u"Manually"_s);

    SortOrders.First();
    SortOrders.Edit();
    SortOrders.FieldByName(u"sort_order_title"_s).SetAsString(u"By hand"_s);
    SortOrders.Post();
    EXPECT_EQ(Items().first(), u"By hand"_s);
    EXPECT_EQ(Combo.currentText(), u"By hand"_s);

    // With the lookup closed there are no titles to list.
    SortOrders.Close();
    EXPECT_EQ(Combo.count(), 0);
}

TEST_F(FillLinkTest, EitherSourceMayGoFirst)
{
    QComboBox combo;
    auto records = std::make_unique<TBindSourceDB>(&Collections);
    auto lookup = std::make_unique<TBindSourceDB>(&SortOrders);
    // The direct constructor takes the record source, the record field, the lookup source, the
    // value field and the display field.
    auto* link
        = new TLinkFillControlToField(&combo, records->DataSource(), u"sortOrder"_s,
                                      lookup->DataSource(), u"sortOrder"_s, u"sort_order_title"_s);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), u"Manually"_s);
    // Without the record source, the items stay but no key selects one; without the lookup as
    // well, the link drops it and the list empties.
    records.reset();
    EXPECT_EQ(combo.currentIndex(), -1);
    lookup.reset();
    EXPECT_EQ(link->FillDataSource(), nullptr);
    EXPECT_EQ(combo.count(), 0);
    // The link dies with its combo.
}
