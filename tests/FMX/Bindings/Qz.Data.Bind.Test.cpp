/*
 * Tests the declaration and binding of grid columns, together with the TBindingsList helpers.
 * TColumnParams is a chained builder, and HBindGridColumn turns it into a
 * TQzLinkGridToDataSourceColumn appended to a TLinkGridToDataSource. The column helpers clamp,
 * assign, grow and measure widths against each column's declared limits, while plain
 * TLinkGridToDataSourceColumn objects take part without limits. The bindings tests create a
 * TFieldEditLink between a QLineEdit and a field of a TFDMemTable through a TBindSourceDB. They
 * then check that the list, the link and the edited control drop one another in whichever order
 * they are destroyed.
 */
#include "QtPrinters.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.EditLink.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TColumnHelper = TLinkGridToDataSourceColumnHelper;

// A link column with the limits AMin and AMax, AWidth wide.
TQzLinkGridToDataSourceColumn* LimitedColumn(TLinkGridToDataSource& ALink, int AWidth, int AMin,
                                             int AMax)
{
    // Every such column binds the member "f"; only the width and its limits differ.
    return TLinkGridToDataSourceHelper::HBindGridColumn(
        &ALink, TColumnParams::Create(u"f"_s).SetWidth(AWidth).SetMinWidth(AMin).SetMaxWidth(AMax));
}

} // namespace

TEST(ColumnParamsTest, CreateDeclaresATextColumnWithoutWidth)
{
    const TColumnParams params = TColumnParams::Create(u"title"_s);
    EXPECT_EQ(params.FName, u"title"_s);
    EXPECT_EQ(params.FCaption, u"title"_s);
    // A width of -1 means undeclared, so binding gives the column the link's default width.
    EXPECT_EQ(params.FWidth, -1);
    EXPECT_EQ(params.FColumnStyle, u"StringColumn"_s);
    EXPECT_FALSE(params.FReadOnly);
    EXPECT_EQ(params.FMinWidth, 20);
    EXPECT_EQ(params.FMaxWidth, 800);
}

TEST(ColumnParamsTest, SettersChangeTheRecordAndChain)
{
    TColumnParams params = TColumnParams::Create(u"status"_s);
    // The setters return copies, so only the first call changes params itself; the rest of the
    // chain builds up the copies.
    const TColumnParams chained = params.SetCaption(u"Status"_s)
                                      .SetWidth(68)
                                      .SetColumnStyle(u"ColumnStatus"_s)
                                      .SetReadOnly(true)
                                      .SetMinWidth(40)
                                      .SetMaxWidth(90);
    // The first setter changed the record it was called on; the rest changed
    // the copies it handed on.
    EXPECT_EQ(params.FCaption, u"Status"_s);
    // SetWidth was applied to a copy, so params keeps -1.
    EXPECT_EQ(params.FWidth, -1);
    EXPECT_EQ(chained.FName, u"status"_s);
    EXPECT_EQ(chained.FCaption, u"Status"_s);
    EXPECT_EQ(chained.FWidth, 68);
    EXPECT_EQ(chained.FColumnStyle, u"ColumnStatus"_s);
    EXPECT_TRUE(chained.FReadOnly);
    EXPECT_EQ(chained.FMinWidth, 40);
    EXPECT_EQ(chained.FMaxWidth, 90);

    // A fixed width sets all three, after and before other limits alike.
    const TColumnParams fixed = TColumnParams::Create(u"image"_s).SetMinWidth(5).SetFixedWidth(60);
    EXPECT_EQ(fixed.FWidth, 60);
    EXPECT_EQ(fixed.FMinWidth, 60);
    EXPECT_EQ(fixed.FMaxWidth, 60);
    // Width alone leaves the limits.
    EXPECT_EQ(TColumnParams::Create(u"a"_s).SetWidth(900).FMaxWidth, 800);
}

TEST(BindGridColumnTest, ColumnsTakeTheDeclarationInOrder)
{
    TLinkGridToDataSource link;
    // Columns with no declared width take this 64.
    link.SetDefaultColumnWidth(64);
    struct TCase
    {
        const char* name;
        TColumnParams params;
        int width;
        int defWidth;
    };
    // Widths of zero or below count as undeclared: the column gets 64 and a DefWidth of 0, while a
    // declared 230 sets both.
    const TCase cases[] = {
        {"no width: the link's default", TColumnParams::Create(u"vendor"_s), 64, 0},
        {"width 0 is no width", TColumnParams::Create(u"a"_s).SetWidth(0), 64, 0},
        {"negative width is no width", TColumnParams::Create(u"b"_s).SetWidth(-5), 64, 0},
        {"declared width", TColumnParams::Create(u"title"_s).SetWidth(230), 230, 230},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TQzLinkGridToDataSourceColumn* column
            = TLinkGridToDataSourceHelper::HBindGridColumn(&link, c.params);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(link.Columns(link.ColumnCount() - 1), column);
        EXPECT_EQ(column->parent(), &link);
        EXPECT_EQ(column->MemberName(), c.params.FName);
        EXPECT_EQ(column->Header(), c.params.FName);
        EXPECT_EQ(column->Width(), c.width);
        EXPECT_EQ(column->DefWidth(), c.defWidth);
        // Nothing has resized these columns, so the base width equals the current width.
        EXPECT_EQ(TColumnHelper::HBaseWidth(column), c.width);
    }

    // Style, read-only flag and limits as declared, the limits unchecked.
    TQzLinkGridToDataSourceColumn* status
        = TLinkGridToDataSourceHelper::HBindGridColumn(&link,
                                                       TColumnParams::Create(u"status"_s)
                                                           .SetCaption(u"STATUS"_s)
                                                           .SetColumnStyle(u"CheckColumn"_s)
                                                           .SetReadOnly(true)
                                                           .SetMinWidth(900)
                                                           .SetMaxWidth(-3));
    EXPECT_EQ(status->Header(), u"STATUS"_s);
    EXPECT_EQ(status->ColumnStyle(), u"CheckColumn"_s);
    EXPECT_TRUE(status->ReadOnly());
    EXPECT_EQ(status->MinWidth(), 900);
    EXPECT_EQ(status->MaxWidth(), -3);
    // Four columns come from the loop and one is the status column.
    EXPECT_EQ(link.ColumnCount(), 5);

    // A null link gives nullptr.
    EXPECT_EQ(TLinkGridToDataSourceHelper::HBindGridColumn(nullptr, cases[0].params), nullptr);
}

TEST(BindGridColumnTest, ContentWidthSumsBaseWidths)
{
    TLinkGridToDataSource link;
    EXPECT_EQ(TLinkGridToDataSourceHelper::HCalcContentDefWidth(&link), 0);
    EXPECT_EQ(TLinkGridToDataSourceHelper::HCalcContentDefWidth(nullptr), 0);

    TQzLinkGridToDataSourceColumn* declared = LimitedColumn(link, 100, 20, 800);
    LimitedColumn(link, 300, 20, 800);
    // Undeclared: its current width stands for it, also on a plain column.
    TLinkGridToDataSourceHelper::HBindGridColumn(&link, TColumnParams::Create(u"x"_s));
    (new TLinkGridToDataSourceColumn(&link))->SetWidth(36);
    // Declared 100 and 300, plus the undeclared column's current 64 and the plain column's 36,
    // give 500.
    EXPECT_EQ(TLinkGridToDataSourceHelper::HCalcContentDefWidth(&link), 100 + 300 + 64 + 36);

    // The declared width counts, not the width it has now.
    declared->SetWidth(250);
    // HBaseWidth keeps using the declared DefWidth of 100 and ignores the new width of 250.
    EXPECT_EQ(TLinkGridToDataSourceHelper::HCalcContentDefWidth(&link), 100 + 300 + 64 + 36);
}

TEST(ColumnWidthTest, CheckKeepsWidthsWithinTheLimits)
{
    TLinkGridToDataSource link;
    struct TCase
    {
        int min;
        int max;
        float proposed;
        float checked;
        bool fits;
    };
    // With both limits at 0 or -5, any proposal yields 20 and does not fit. With crossed limits of
    // 500 and 300, 400 becomes 300. A proposal of 19.999 lies within the tolerance of 20 and fits,
    // while 19.99 does not.
    const TCase cases[] = {
        {20, 800, 5, 20, false},
        {20, 800, 900, 800, false},
        {20, 800, 300, 300, true},
        {20, 800, 99.9F, 99.9F, true},
        {0, 0, 300, 20, false},
        {-5, -5, 300, 20, false},
        {-5, -5, -40, 20, false},
        // Crossed limits: the maximum wins.
        {500, 300, 400, 300, false},
        // Within a ten-thousandth of the limit: counts as fitting.
        {20, 800, 19.999F, 20, true},
        {20, 800, 19.99F, 20, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " " << c.proposed);
        TQzLinkGridToDataSourceColumn* column = LimitedColumn(link, 100, c.min, c.max);
        EXPECT_FLOAT_EQ(TColumnHelper::HCheckWidth(column, c.proposed), c.checked);
        // The same check, assigned and rounded down.
        TColumnHelper::HWidth(column, c.proposed);
        // HWidth stores the floor of the checked value, so 99.9 becomes 99.
        EXPECT_EQ(column->Width(), int(std::floor(c.checked)));
        // Starting from 0, HInflateWidth adds the whole proposal, so it reaches the same clamped
        // width as the check.
        column->SetWidth(0);
        EXPECT_EQ(TColumnHelper::HInflateWidth(column, c.proposed), c.fits);
        EXPECT_EQ(column->Width(), int(std::floor(c.checked)));
    }
}

TEST(ColumnWidthTest, InflateAndAssignRespectTheLimits)
{
    TLinkGridToDataSource link;
    TQzLinkGridToDataSourceColumn* wide = LimitedColumn(link, 780, 20, 800);
    // 780 + 50 = 830 is clamped to 800, and the call returns false.
    EXPECT_FALSE(TColumnHelper::HInflateWidth(wide, 50));
    EXPECT_EQ(wide->Width(), 800);

    TQzLinkGridToDataSourceColumn* free = LimitedColumn(link, 300, 20, 800);
    EXPECT_TRUE(TColumnHelper::HInflateWidth(free, 10));
    EXPECT_EQ(free->Width(), 310);
    // 310 - 10.5 = 299.5 lies within the limits and is stored rounded down to 299.
    EXPECT_TRUE(TColumnHelper::HInflateWidth(free, -10.5F));
    EXPECT_EQ(free->Width(), 299);

    TQzLinkGridToDataSourceColumn* fixed = TLinkGridToDataSourceHelper::HBindGridColumn(
        &link, TColumnParams::Create(u"image"_s).SetFixedWidth(60));
    // The fixed width set all three values to 60, so 200 is clamped to 60.
    TColumnHelper::HWidth(fixed, 200);
    EXPECT_EQ(fixed->Width(), 60);
    EXPECT_FALSE(TColumnHelper::HInflateWidth(fixed, 1));
    EXPECT_EQ(fixed->Width(), 60);

    // A plain grid-link column has no limits.
    auto* plain = new TLinkGridToDataSourceColumn(&link);
    plain->SetWidth(100);
    // A plain column is not clamped: the check returns 5 unchanged, and inflating gives 100 + 50 =
    // 150 even though the result is false.
    EXPECT_FLOAT_EQ(TColumnHelper::HCheckWidth(plain, 5), 5);
    EXPECT_FALSE(TColumnHelper::HInflateWidth(plain, 50));
    EXPECT_EQ(plain->Width(), 150);
    // A value far above the int range is stored as the largest int and does not wrap.
    TColumnHelper::HWidth(plain, 1e12F);
    EXPECT_EQ(plain->Width(), std::numeric_limits<int>::max());

    // A null column makes HInflateWidth return false and HWidth do nothing.
    EXPECT_FALSE(TColumnHelper::HInflateWidth(nullptr, 5));
    TColumnHelper::HWidth(nullptr, 5);
}

TEST(ColumnWidthTest, WidthInPercentOfAFullWidth)
{
    TLinkGridToDataSource link;
    TQzLinkGridToDataSourceColumn* column = LimitedColumn(link, 100, 20, 800);
    // 100 of 400 is 25 percent, and 100 of 300 is 33.33 percent.
    EXPECT_FLOAT_EQ(TColumnHelper::HWidthInPersent(column, 400), 25);
    EXPECT_FLOAT_EQ(TColumnHelper::HWidthInPersent(column, 300), 100.0F / 3);
    // No full width, no share (the division by zero it would be).
    EXPECT_EQ(TColumnHelper::HWidthInPersent(column, 0), 0);
    EXPECT_EQ(TColumnHelper::HWidthInPersent(nullptr, 400), 0);
}

TEST(BindingsListTest, ControlBindShowsTheFieldAndDiesWithTheList)
{
    TFDMemTable table;
    table.CreateField(u"title"_s, TFieldType::String);
    table.Open();
    table.Append();
    table.FieldByName(u"title"_s).SetAsString(u"Summer Hat"_s);
    table.Post();
    // The source wraps the table, which is open on its single posted record.
    TBindSourceDB source(&table);

    QLineEdit edit;
    auto list = std::make_unique<TBindingsList>();
    QPointer<TFieldEditLink> link
        = TBindingsListHelper::HCreateControlBind(list.get(), u"title"_s, &edit, &source);
    ASSERT_NE(link, nullptr);
    // TFieldEditLink::Of finds the link from the edit it is attached to.
    EXPECT_EQ(TFieldEditLink::Of(&edit), link);
    EXPECT_EQ(link->Field(), &table.FieldByName(u"title"_s));
    EXPECT_EQ(edit.text(), u"Summer Hat"_s);
    EXPECT_EQ(list->Links(), QList<QObject*>({link.data()}));

    // The user's change reaches the field.
    QTest::keyClicks(&edit, u"s"_s);
    EXPECT_EQ(table.FieldByName(u"title"_s).AsString(), u"Summer Hats"_s);

    // Deleting the list deletes its link, and the edit then no longer reports one.
    list.reset();
    EXPECT_TRUE(link.isNull());
    EXPECT_EQ(TFieldEditLink::Of(&edit), nullptr);

    // A null list gives nullptr.
    EXPECT_EQ(TBindingsListHelper::HCreateControlBind(nullptr, u"title"_s, nullptr, &source),
              nullptr);
}

TEST(BindingsListTest, ALinkGoneFirstIsNotDeletedAgain)
{
    TBindingsList list;
    auto* control = new QLineEdit;
    // A null source still gives a link, and that link is registered in the list.
    TFieldEditLink* link = TBindingsListHelper::HCreateControlBind(&list, u"x"_s, control, nullptr);
    auto* gridLink = new TLinkGridToDataSource;
    list.Add(gridLink);
    // The second Add of the same link and the Add of nullptr are ignored, so Links holds each
    // object once.
    list.Add(gridLink);
    list.Add(nullptr);
    EXPECT_EQ(gridLink->parent(), &list);
    EXPECT_EQ(list.Links(), QList<QObject*>({link, gridLink}));
    // The control takes its link along.
    delete control;
    EXPECT_EQ(list.Links(), QList<QObject*>({gridLink}));
}
