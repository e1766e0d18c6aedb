/*
 * Tests the rows of a keyed property grid set up as the detail frames set theirs up: the id row,
 * the country row and the inventory-policy row. Each test adds a row by its properties class,
 * reaches the row's inline editor, and drives it with clicks and keys, or binds it to a field of a
 * one-row in-memory table and reads back what the table holds. The country list is checked against
 * the CountryCode values that the fake store's GraphQL schema lists. Pictures of the rows are
 * written as they are drawn.
 */
#include "FakeStore.h"
#include "Qz.Countries.h"
#include "Qz.Data.DataSet.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.ListItems.h"
#include "Qz.FMX.Popup.h"
#include "Qz.FMX.VerticalGrid.h"
#include "ScreensTestSupport.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "TestShots.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Clicks the box where its indicator is, as a user does.
void ClickIndicator(QCheckBox& ABox)
{
    // The indicator's rectangle comes from the box's own style, so the click lands where the box
    // is drawn under whatever style is in use.
    QStyleOptionButton option;
    option.initFrom(&ABox);
    const QRect indicator
        = ABox.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &ABox);
    QTest::mouseClick(&ABox, Qt::LeftButton, {}, indicator.center());
}

// The colour the id row paints its text in; the picture test counts pixels of exactly this value.
constexpr quint32 CIdBlue = TVerticalGridRowIDEditProperties::CFontColor;

// A keyed property grid as the detail frames set theirs up.
class VerticalGridRowsTest : public ScreensTest
{
protected:
    VerticalGridRowsTest()
    {
        Grid.resize(480, 300);
        Grid.SetShowDetails(true);
        Grid.SetRowAutoHeight(true);
        Grid.SetRowMinHeight(36);
        Grid.SetNamesColumnMinWidth(100);
        Grid.SetNamesColumnWidth(180);
    }

    // Adds a row keyed AKey with the properties class T and the caption. Every other parameter
    // keeps the value Create gives it.
    template <class T> TQzVerticalGridRow* AddRow(const QString& AKey, const QString& ACaption)
    {
        return Grid.AddRow(
            AKey, TVerticalGridRowParams::Create(RowPropertiesClass<T>()).SetCaption(ACaption));
    }

    // The row's inline editor cast to T. It is nullptr when the editor is of another class. The
    // row for AKey must exist, since GetRow's result is used unchecked.
    template <class T> T* EditorOf(const QString& AKey) const
    {
        return qobject_cast<T*>(Grid.GetRow(AKey)->GetInlineEditor());
    }

    TQzKeyVerticalGrid Grid;
};

// A one-row table of a variant's inventory policy and country of origin.
struct VariantRow
{
    // Creates two wide-string fields and appends and posts one record holding the two values. The
    // table is therefore open and on that record when an edit link binds to it. Field 0 is the
    // policy and field 1 the country, in CreateField order.
    VariantRow(const QString& APolicy, const QString& ACountry)
    {
        Table.CreateField(u"inventoryPolicy"_s, TFieldType::WideString, 16);
        Table.CreateField(u"countryCodeOfOrigin"_s, TFieldType::WideString, 32);
        Table.Open();
        Table.Append();
        Table.Field(0).SetValue(APolicy);
        Table.Field(1).SetValue(ACountry);
        Table.Post();
    }

    QString Value(const QString& AField) { return Table.FieldByName(AField).AsString(); }

    // Source is declared after Table, so it is built after the table whose address it takes and
    // destroyed before it.
    TFDMemTable Table;
    TDataSource Source {&Table};
};

// The codes of the store's CountryCode, read from the fake store's schema.
QSet<QString> StoreCountryCodes()
{
    // Asks the schema for the CountryCode enum by introspection. Missing members read as undefined
    // through the chained lookups, so a failed reply gives an empty set.
    const TestHttpReply reply = FakeStore::shared().postGraphQL(
        u"{ __type(name: \"CountryCode\") { enumValues { name } } }"_s);
    QSet<QString> codes;
    const QJsonArray values = reply.json()["data"]["__type"]["enumValues"].toArray();
    for (const QJsonValue& value : values)
        codes.insert(value["name"].toString());
    // Fewer than 201 codes means the query failed; the reply body is printed to show why.
    EXPECT_GT(codes.size(), 200) << reply.body.toStdString();
    return codes;
}

QStringList ItemTexts(const QComboBox& ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts.append(ACombo.itemText(i));
    return texts;
}

} // namespace

// The id row must keep its blue text under a sheet rule that colours every TQzEdit red, even after
// restyling. Keys typed into it must leave the value as set.
TEST_F(VerticalGridRowsTest, IdRowIsBlueWhateverTheSheetAndTakesNoKeys)
{
    const TestStyleSheet red(qApp->styleSheet() + u"TQzEdit { color: #FF0000; }"_s);
    // The row is added straight from DefaultParams, which give the caption "ID" and read-only.
    const TVerticalGridRowParams params = TVerticalGridRowIDEditProperties::DefaultParams();
    EXPECT_EQ(params.FCaption, u"ID"_s);
    EXPECT_TRUE(params.FReadOnly);
    TQzVerticalGridRow* row = Grid.AddRow(u"id"_s, params);
    Grid.SetRowValue(u"id"_s, u"gid://shopify/Product/1001"_s);
    Grid.show();
    auto* edit = EditorOf<TQzEdit>(u"id"_s);
    ASSERT_NE(edit, nullptr);
    TestShots::Write(Grid, u"screens_row_id"_s);
    // Large and bold, so that the glyphs have pixels of their full colour.
    QFont font = edit->font();
    font.setPixelSize(20);
    font.setBold(true);
    edit->setFont(font);

    const auto textPixels = [&](const QString& AName) {
        const QImage image = TestShots::Write(Grid, AName);
        // Counts pixels of exactly CIdBlue inside the editor's rectangle, mapped into grid
        // coordinates. Text drawn red from the sheet would give zero.
        return CountColor(image, QRect(edit->mapTo(&Grid, QPoint(0, 0)), edit->size()), CIdBlue);
    };
    EXPECT_GT(textPixels(u"screens_row_id_large"_s), 0);
    // Applied again, the style gives the colour back to the sheet; the row
    // takes it again.
    edit->ApplyStyleLookup();
    EXPECT_GT(textPixels(u"screens_row_id_restyled"_s), 0);

    // Typing, Backspace and Return all reach the read-only edit, yet the row value stays the id
    // written before.
    EXPECT_EQ(edit->TextAlign(), TQzEdit::TTextAlign::Leading);
    edit->setFocus();
    QTest::keyClicks(edit, u"abc"_s);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(row->GetValue(), QVariant(u"gid://shopify/Product/1001"_s));
}

TEST_F(VerticalGridRowsTest, CountryListHoldsOnlyCountriesTheStoreTakes)
{
    AddRow<TVerticalGridRowCountryEditProperties>(u"country"_s, u"Country/region"_s);
    auto* combo = EditorOf<TComboBoxCountries>(u"country"_s);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->StyleLookup(), u"comboboxstyle"_s);

    const QStringList codes = ItemTexts(*combo);
    // Five codes that must not be in the list.
    for (const QString& code : {u"AS"_s, u"AQ"_s, u"GU"_s, u"FM"_s, u"VI"_s})
        EXPECT_FALSE(codes.contains(code)) << code.toStdString();
    // Every listed code must be one the store's schema accepts.
    const QSet<QString> storeCodes = StoreCountryCodes();
    for (const QString& code : codes)
        EXPECT_TRUE(storeCodes.contains(code)) << code.toStdString() << " is no CountryCode";

    // The table's countries in its order, each with its English name.
    QStringList expected;
    // The list must equal the countries table filtered to the store's codes, kept in the table's
    // order, so nothing is added or reordered.
    for (const TCountries::TCountryInfo& country : TCountries::List()) {
        if (storeCodes.contains(country.Alpha2))
            expected.append(country.Alpha2);
    }
    EXPECT_EQ(codes, expected);
    // Items show the code; the English name is held in the Detail role.
    const int germany = combo->findText(u"DE"_s);
    EXPECT_EQ(combo->itemData(germany, TItemRoles::Detail), QVariant(u"Germany"_s));
}

TEST_F(VerticalGridRowsTest, CountryRowSelectsOnlyListedCodes)
{
    TQzVerticalGridRow* row
        = AddRow<TVerticalGridRowCountryEditProperties>(u"country"_s, u"Country/region"_s);
    auto* combo = EditorOf<TComboBoxCountries>(u"country"_s);
    // A new row starts with nothing selected.
    EXPECT_EQ(combo->currentIndex(), -1);
    const struct
    {
        QString written;
        QString read;
    } cases[] = {
        {u"CA"_s, u"CA"_s},   {u"VI"_s, QString()}, {u"PR"_s, QString()},
        {u"de"_s, QString()}, {u"DE"_s, u"DE"_s},   {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        Grid.SetRowValue(u"country"_s, c.written);
        EXPECT_EQ(row->GetValue(), QVariant(c.read));
        EXPECT_EQ(combo->currentText(), c.read);
    }

    // Bound to a field, a code that is not in the list selects nothing.
    VariantRow variant(u"DENY"_s, u"GU"_s);
    // The binding reads the field at once. "GU" is not in the list, so the index stays -1.
    new TFieldEditLink(combo, &variant.Source, u"countryCodeOfOrigin"_s);
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(VerticalGridRowsTest, CountryDropDownSearchesAndChooses)
{
    AddRow<TVerticalGridRowCountryEditProperties>(u"country"_s, u"Country/region"_s);
    Grid.show();
    auto* combo = EditorOf<TComboBoxCountries>(u"country"_s);
    VariantRow variant(u"DENY"_s, u"CA"_s);
    new TFieldEditLink(combo, &variant.Source, u"countryCodeOfOrigin"_s);
    // The bound field's "CA" is selected as soon as the link is made.
    ASSERT_EQ(combo->currentText(), u"CA"_s);
    TestShots::Write(Grid, u"screens_row_country"_s);

    combo->showPopup();
    TQzPopup* dropDown = combo->DropDown();
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(dropDown->IsOpen());
    QListView* list = combo->ListBox();
    // Opened on the chosen country, the items the kit's combo height.
    EXPECT_EQ(list->currentIndex().data().toString(), u"CA"_s);
    // Each list row is 32 high, and the list starts with every country of the combo.
    EXPECT_EQ(list->sizeHintForRow(0), 32);
    EXPECT_EQ(list->model()->rowCount(), combo->count());
    TestShots::Write(*dropDown, u"screens_country_combo_open"_s);

    // Typing keeps the countries whose code or name holds the text.
    QTest::keyClicks(combo->SearchBox(), u"germ"_s);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), u"DE"_s);
    TestShots::Write(*dropDown, u"screens_country_combo_search"_s);
    // Return chooses the one remaining item, closes the drop-down and writes "DE" through the link
    // into the table.
    QTest::keyClick(combo->SearchBox(), Qt::Key_Return);
    EXPECT_FALSE(dropDown->IsOpen());
    EXPECT_EQ(combo->currentText(), u"DE"_s);
    EXPECT_EQ(variant.Value(u"countryCodeOfOrigin"_s), u"DE"_s);

    // Escape closes it without a change; a code matches in any letter case.
    combo->showPopup();
    QTest::keyClicks(combo->SearchBox(), u"fr"_s);
    // "fr" matches more than one country by code or name, so Escape is tested with several items
    // shown.
    EXPECT_GT(list->model()->rowCount(), 1);
    QTest::keyClick(combo->SearchBox(), Qt::Key_Escape);
    EXPECT_FALSE(dropDown->IsOpen());
    EXPECT_EQ(variant.Value(u"countryCodeOfOrigin"_s), u"DE"_s);

    // A click on an item chooses it.
    combo->showPopup();
    // A full name that leaves one item; the click goes to its centre inside the list's viewport.
    QTest::keyClicks(combo->SearchBox(), u"Norway"_s);
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QRect item = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(variant.Value(u"countryCodeOfOrigin"_s), u"NO"_s);
}

TEST_F(VerticalGridRowsTest, InventoryPolicyBoxReadsAndWritesThePolicy)
{
    AddRow<TVerticalGridRowInventoryPolicyProperties>(u"inventoryPolicy"_s, u"Out of stock"_s);
    Grid.GetRow(u"inventoryPolicy"_s)->SetDetail(u"Continue selling when out of stock"_s);
    Grid.show();
    auto* box = EditorOf<TCheckBoxInventoryPolicy>(u"inventoryPolicy"_s);
    ASSERT_NE(box, nullptr);

    // Only the exact text "CONTINUE" checks the box. Lower case, a leading space and empty all
    // read as unchecked, and InventoryPolicy then reports "DENY".
    const struct
    {
        QString stored;
        bool checked;
    } cases[] = {
        {u"DENY"_s, false},      {u"CONTINUE"_s, true}, {u"continue"_s, false},
        {u" CONTINUE"_s, false}, {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Each case gets its own table and link. The link is deleted before the table, declared
        // before it, goes out of scope at the end of the pass.
        VariantRow variant(c.stored, QString());
        auto* link = new TFieldEditLink(box, &variant.Source, u"inventoryPolicy"_s);
        EXPECT_EQ(box->isChecked(), c.checked);
        EXPECT_EQ(box->InventoryPolicy(), c.checked ? u"CONTINUE"_s : u"DENY"_s);
        delete link;
    }

    VariantRow variant(u"DENY"_s, QString());
    new TFieldEditLink(box, &variant.Source, u"inventoryPolicy"_s);
    TestShots::Write(Grid, u"screens_row_inventory_policy"_s);
    // The first click checks the box and writes "CONTINUE" to the field; the second writes "DENY"
    // back.
    ClickIndicator(*box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(variant.Value(u"inventoryPolicy"_s), u"CONTINUE"_s);
    ClickIndicator(*box);
    EXPECT_EQ(variant.Value(u"inventoryPolicy"_s), u"DENY"_s);
}
