// The tables the screens declare their grid columns and property-grid rows
// in, as the one function of each reads them: every field of a line reaches
// the column or the row, texts are translated in the table's context unless
// marked verbatim, and a store id row is there only while ids are shown.

#include "Qz.Data.Bind.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "ScreensTestSupport.h"
#include "Shopify.Settings.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "TestTempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The one context the translator below answers for; the tables are translated in it, so a text of
// any other context would come back untranslated.
constexpr char CContext[] = "TestScreen";

// Translates a few texts of CContext, and no other context's.
class TestTranslator : public QTranslator
{
public:
    // Gives the translation of the three listed source texts of CContext, and an empty string for
    // any other text or context. Qt takes an empty result as no translation and falls back to the
    // source text, which is why "Is Manual" keeps its own words below.
    QString translate(const char* AContext, const char* ASourceText,
                      const char* /*ADisambiguation*/, int /*AN*/) const override
    {
        static const QHash<QString, QString> texts {
            {u"Title"_s, u"Titel"_s}, {u"Status"_s, u"Zustand"_s}, {u"Name"_s, u"Benennung"_s}};
        // qstrcmp compares the characters, so any pointer to the same text matches; comparing the
        // pointers would not.
        if (qstrcmp(AContext, CContext) != 0)
            return QString();
        return texts.value(QString::fromUtf8(ASourceText));
    }
    // A QTranslator that loaded no file counts as empty by default; this one loads none and holds
    // its texts in code, so it says it is not empty.
    bool isEmpty() const override { return false; }
};

// Each test gets settings that start from a fresh temporary folder and this translator installed.
// The destructor undoes both in the reverse order.
class StoreScreenTablesTest : public ScreensTest
{
protected:
    StoreScreenTablesTest()
    {
        // The store configurations that ShowIDs creates are kept in the temporary folder, not in
        // the real settings.
        TAppSettings::ResetInstance(FSettings.path());
        QCoreApplication::installTranslator(&FTranslator);
    }
    ~StoreScreenTablesTest() override
    {
        QCoreApplication::removeTranslator(&FTranslator);
        TAppSettings::ResetInstance();
    }

    // The active store connection shows ids, or not.
    static void ShowIDs(bool AValue)
    {
        // Each call adds another configuration, named after the flag, and makes it the active one.
        // As the row test checks, rows flagged StoreID appear only while the active configuration
        // shows ids.
        TConfigItem* config = AppSettings()->CreateItem();
        config->SetConfigName(AValue ? u"Store with ids"_s : u"Store without ids"_s);
        config->SetShowIDs(AValue);
        AppSettings()->SetDisableEvents(true);
        AppSettings()->Activate(config->ConfigName());
    }

private:
    TestTempDir FSettings;
    TestTranslator FTranslator;
};

// Each table line gives the member, header text, width, minimum, maximum, style and flags. The
// expected headers are the translated text upper-cased: "Title" becomes "Titel" and then "TITEL".
// The Verbatim "Name" skips translation, so it reads "NAME" and not "BENENNUNG".
TEST_F(StoreScreenTablesTest, ColumnsAreDeclaredAsTheirTableSays)
{
    using enum TColumnDescription::TStyle;
    using enum TColumnDescription::TFlag;
    // The thumbnail column is a shared declaration. Its expected line is the first one below:
    // member "image", no header, fixed 50 wide.
    static constexpr TColumnDescription columns[] = {
        TStoreScreenHelper::CThumbnailColumn,
        {u"title", "Title", 230, 100, 800, String, ReadOnly},
        {u"status", "Status", 68, 68, 68, Status, ReadOnly},
        {u"isCustom", "Is Manual", 80, 80, 80, Check, Editable},
        {u"name", "Name", 250, 20, 800, String, ReadOnly | Verbatim},
    };
    TLinkGridToDataSource link;
    TStoreScreenHelper::HDeclareColumns(&link, columns, CContext);

    // DefWidth is checked against the same Width, so a declared column's default width equals its
    // table width.
    struct TExpected
    {
        QString Member;
        QString Header;
        QString Style;
        int Width;
        int MinWidth;
        int MaxWidth;
        bool ReadOnly;
    };
    const TExpected expected[] = {
        {u"image"_s, QString(), u"ColumnThumb"_s, 50, 50, 50, true},
        {u"title"_s, u"TITEL"_s, u"StringColumn"_s, 230, 100, 800, true},
        {u"status"_s, u"ZUSTAND"_s, u"ColumnStatus"_s, 68, 68, 68, true},
        // A text without a translation shows its source.
        {u"isCustom"_s, u"IS MANUAL"_s, u"CheckColumn"_s, 80, 80, 80, false},
        {u"name"_s, u"NAME"_s, u"StringColumn"_s, 250, 20, 800, true},
    };
    // One column for each table line, in table order.
    ASSERT_EQ(link.ColumnCount(), int(std::size(expected)));
    for (int index = 0; index < link.ColumnCount(); ++index) {
        SCOPED_TRACE(index);
        // The link hands its columns out as a base type. The cast gives nullptr for any other
        // column class, and the ASSERT then stops the loop.
        const auto* column = qobject_cast<TQzLinkGridToDataSourceColumn*>(link.Columns(index));
        ASSERT_NE(column, nullptr);
        const TExpected& want = expected[index];
        EXPECT_EQ(column->MemberName(), want.Member);
        EXPECT_EQ(column->Header(), want.Header);
        EXPECT_EQ(column->ColumnStyle(), want.Style);
        EXPECT_EQ(column->Width(), want.Width);
        EXPECT_EQ(column->DefWidth(), want.Width);
        EXPECT_EQ(column->MinWidth(), want.MinWidth);
        EXPECT_EQ(column->MaxWidth(), want.MaxWidth);
        EXPECT_EQ(column->ReadOnly(), want.ReadOnly);
    }
}

TEST_F(StoreScreenTablesTest, RowsAreAddedAsTheirTableSays)
{
    using enum TPropertyRowDescription::TFlag;
    // The editor classes of the rows that choose one. A row without an Editor gets the plain edit
    // properties, as the title row shows.
    const auto check = RowPropertiesClass<TVerticalGridRowCheckBoxProperties>();
    const auto memo = RowPropertiesClass<TVerticalGridRowMemoProperties>();
    // Members left out of a line keep their defaults. The "id" row has no caption and still reads
    // "ID" when shown.
    const TPropertyRowDescription rows[] = {
        {.Key = u"id"_s, .Flags = StoreID},
        {.Key = u"item_id"_s, .Caption = "Inventory ID", .Flags = StoreID},
        {.Key = u"title"_s, .Caption = "Title", .Details = "Status"},
        {.Key = u"name"_s, .Caption = "Name", .Flags = Verbatim | ReadOnly},
        {.Key = u"taxable"_s, .Caption = "Taxable", .Editor = check, .Value = true},
        {.Key = u"notes"_s, .Caption = "Notes", .Editor = memo, .Height = 90},
    };

    // A new grid on each pass, so rows of the first pass don't carry over. The active
    // configuration is switched before any row is added.
    for (const bool showIDs : {false, true}) {
        SCOPED_TRACE(showIDs ? "ids shown" : "ids hidden");
        ShowIDs(showIDs);
        TQzKeyVerticalGrid grid;
        grid.SetShowDetails(true);
        TStoreScreenHelper::HAddPropertyRows(grid, rows, CContext);

        QStringList keys;
        for (const TQzVerticalGridRow* row : grid.Rows())
            keys.append(row->TagString());
        // Table order, with the two StoreID rows in front only while ids are shown.
        QStringList expected {u"title"_s, u"name"_s, u"taxable"_s, u"notes"_s};
        if (showIDs)
            expected = QStringList {u"id"_s, u"item_id"_s} + expected;
        ASSERT_EQ(keys, expected);

        if (showIDs) {
            for (const auto& [key, caption] :
                 {std::pair {u"id"_s, u"ID"_s}, std::pair {u"item_id"_s, u"Inventory ID"_s}}) {
                // Dereferenced without a check: the key comparison above already proved that the
                // row exists.
                const TQzVerticalGridRow& row = *grid.GetRow(key);
                EXPECT_EQ(row.Text(), caption);
                EXPECT_TRUE(row.IsReadOnly()) << key.toStdString();
                EXPECT_EQ(row.RowPropertiesClass(),
                          RowPropertiesClass<TVerticalGridRowIDEditProperties>());
            }
        }
        const TQzVerticalGridRow& title = *grid.GetRow(u"title"_s);
        // Caption and detail are both translated in CContext, while the Verbatim "Name" row below
        // keeps its source text.
        EXPECT_EQ(title.Text(), u"Titel"_s);
        EXPECT_EQ(title.Detail(), u"Zustand"_s);
        EXPECT_FALSE(title.IsReadOnly());
        EXPECT_EQ(title.RowPropertiesClass(), RowPropertiesClass<TVerticalGridRowEditProperties>());
        const TQzVerticalGridRow& name = *grid.GetRow(u"name"_s);
        EXPECT_EQ(name.Text(), u"Name"_s);
        EXPECT_TRUE(name.IsReadOnly());
        EXPECT_EQ(grid.GetRow(u"taxable"_s)->RowPropertiesClass(), check);
        // The table's Value becomes the row's starting value.
        EXPECT_EQ(grid.GetRowValue(u"taxable"_s), QVariant(true));
        EXPECT_EQ(grid.GetRow(u"notes"_s)->RowPropertiesClass(), memo);
        EXPECT_EQ(grid.GetRow(u"notes"_s)->height(), 90);
    }
}

} // namespace
