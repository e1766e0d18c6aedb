/*
 * Tests the row property classes of the vertical grid. It checks how each kind turns a written
 * value into what it reads back, and how number edits work out typed arithmetic under the
 * invariant and the German format. It also checks how a refused expression reaches the main
 * thread's exception hook, and how editors sit and look inside their rows. Most tests use the
 * VerticalGridFixture's Grid. Tests that change the locale, the style sheet or a class-wide
 * setting build their own TQzKeyVerticalGrid under that change.
 */
#include "QtPrinters.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.NumberBox.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.VerticalGrid.Arithmetic.h"
#include "Qz.FMX.VerticalGrid.TokenProperties.h"
#include "Qz.Threading.h"
#include "Qz.Variants.h"
#include "TestGermanLocale.h"
#include "TestShots.h"
#include "VerticalGridTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using VerticalGridPropertiesTest = VerticalGridFixture;

// Types AText into the number edit of AProperties' kind, in a grid made under
// the German locale when AGerman, and commits it with Return; the text shown
// afterwards.
QString TypeAndCommit(TVerticalGridRowPropertiesClass AKind, bool AGerman, const QString& AText)
{
    // Held in an optional, so the German locale is set before the grid is built, stays set until
    // the text is read back, and is undone on return.
    std::optional<TestGermanLocale> german;
    if (AGerman)
        german.emplace();
    TQzKeyVerticalGrid grid;
    grid.AddRow(u"n"_s, TVerticalGridRowParams::Create(AKind).SetCaption(u"N"_s));
    // The cast is not checked, so AKind must be a kind whose inline editor is a TQzEdit; any other
    // kind leaves edit null.
    auto* edit = qobject_cast<TQzEdit*>(grid.GetRow(u"n"_s)->GetInlineEditor());
    QTest::keyClicks(edit, AText);
    // Return is the commit: the typed expression is worked out then and the result written back
    // into the edit.
    QTest::keyClick(edit, Qt::Key_Return);
    return edit->text();
}

} // namespace

TEST_F(VerticalGridPropertiesTest, ValuesAreWrittenAndReadAsText)
{
    struct TCase
    {
        const char* name;
        TVerticalGridRowPropertiesClass kind;
        QVariant written;
        QVariant read;
    };
    const auto check = RowPropertiesClass<TVerticalGridRowCheckBoxProperties>();
    const auto number = RowPropertiesClass<TVerticalGridRowNumberBoxProperties>();
    const auto edit = RowPropertiesClass<TVerticalGridRowEditProperties>();
    const auto combo = RowPropertiesClass<TVerticalGridRowComboBoxProperties>();
    const auto comboEdit = RowPropertiesClass<TVerticalGridRowComboEditProperties>();
    // A check box counts only a Boolean true, True or a nonzero number as checked, so the text yes
    // stays unchecked. The whole-number box turns unreadable text and fractions into 0. A combo
    // selects only an exact, case-sensitive match of a listed item, while a combo edit keeps any
    // text.
    const TCase cases[] = {
        {"yes leaves a check box unchecked", check, u"yes"_s, false},
        {"True checks it", check, u"True"_s, true},
        {"a Boolean checks it", check, true, true},
        {"a number other than 0 checks it", check, u"1"_s, true},
        {"Null unchecks it", check, VarNull(), false},
        {"abc into a whole-number box is 0", number, u"abc"_s, 0.0},
        {"a whole number", number, u"42"_s, 42.0},
        {"a fraction is no whole number", number, u"3.5"_s, 0.0},
        {"an integer value", number, 7, 7.0},
        {"Null into an edit is empty", edit, VarNull(), u""_s},
        {"Unassigned into an edit is empty", edit, QVariant(), u""_s},
        {"a float into an edit", edit, 12.5, u"12.5"_s},
        {"a Boolean into an edit", edit, true, u"True"_s},
        {"a combo selects the item of the text", combo, u"DRAFT"_s, u"DRAFT"_s},
        {"a combo matches exactly", combo, u"draft"_s, u""_s},
        {"a combo without the item selects none", combo, u"ARCHIVED"_s, u""_s},
        {"a combo edit takes any text", comboEdit, u"Acme"_s, u"Acme"_s},
        {"a combo edit selects a listed item", comboEdit, u"DRAFT"_s, u"DRAFT"_s},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys run 1, 2, 3 in case order. Key 6 is the abc whole-number case and key 15 the
        // lowercase draft combo case, both read again after the loop.
        const QString key = QString::number(++n);
        TQzVerticalGridRow* row
            = Grid.AddRow(key, TVerticalGridRowParams::Create(c.kind).SetCaption(key));
        ASSERT_NE(row, nullptr);
        // Only combo editors get the two items, so every combo case has ACTIVE and DRAFT to choose
        // from.
        if (auto* list = qobject_cast<QComboBox*>(row->GetInlineEditor()))
            list->addItems({u"ACTIVE"_s, u"DRAFT"_s});
        // Each row first holds ACTIVE. A case that reads empty or 0 therefore shows that the
        // second write replaced the first value, not that it was ignored.
        Grid.SetRowValue(key, u"ACTIVE"_s);
        Grid.SetRowValue(key, c.written);
        EXPECT_EQ(Grid.GetRowValue(key), c.read);
    }
    auto* box = qobject_cast<TQzNumberBox*>(Grid.GetRow(u"6"_s)->GetInlineEditor());
    EXPECT_EQ(box->text(), u"0"_s) << "abc shows 0";
    // The lowercase draft leaves no item selected (index -1), not the ACTIVE written before it.
    EXPECT_EQ(qobject_cast<QComboBox*>(Grid.GetRow(u"15"_s)->GetInlineEditor())->currentIndex(),
              -1);

    TQzVerticalGridRow* memo = Grid.AddRow(
        u"memo"_s, RowOf<TVerticalGridRowMemoProperties>(u"Memo"_s, u"First line\nSecond"_s));
    EXPECT_EQ(Grid.GetRowValue(u"memo"_s), QVariant(u"First line\nSecond"_s));
    // A memo keeps the line break in its value and wraps its text.
    EXPECT_TRUE(qobject_cast<TQzMemo*>(memo->GetInlineEditor())->WordWrap());

    TQzVerticalGridRow* group
        = Grid.AddRow(u"group"_s, RowOf<TVerticalGridRowGroupProperties>(u"Inventory"_s, u"x"_s));
    // A group row has no editor. Neither the x given when it was made nor the y written afterwards
    // is kept, so its value reads invalid.
    EXPECT_EQ(group->GetInlineEditor(), nullptr);
    Grid.SetRowValue(u"group"_s, u"y"_s);
    EXPECT_FALSE(Grid.GetRowValue(u"group"_s).isValid());

    QCoreApplication::processEvents(); // scroll bars show or hide in a queued call
    TestShots::Write(Grid, u"fmx_property_grid_kinds"_s);
    EXPECT_TRUE(Grid.verticalScrollBar()->isVisible()) << "more rows than room: the grid scrolls";
    // The scroll range is the content widget's height less the viewport's, so the last row can be
    // scrolled fully into view.
    EXPECT_EQ(Grid.verticalScrollBar()->maximum(),
              Grid.widget()->height() - Grid.viewport()->height());
}

TEST(VerticalGridPropertiesGermanTest, AFloatNumberBoxReadsTheUsersFormat)
{
    // The German locale is held for the whole test, so 1,5 is read with a decimal comma.
    const TestGermanLocale german;
    TQzKeyVerticalGrid grid;
    grid.AddRow(u"weight"_s, RowOf<TVerticalGridRowNumberBoxProperties>(u"Weight"_s));
    auto* properties
        = static_cast<TVerticalGridRowNumberBoxProperties*>(grid.GetRow(u"weight"_s)->Properties());
    // Without Float the box reads whole numbers only, and a fraction would read 0 as in the
    // whole-number cases of the test above.
    properties->SetValueType(TNumValueType::Float);
    for (const auto& [written, read] :
         {std::pair {QVariant(u"1,5"_s), 1.5}, {QVariant(2.25), 2.25}, {QVariant(u"x"_s), 0.0}}) {
        grid.SetRowValue(u"weight"_s, written);
        EXPECT_EQ(grid.GetRowValue(u"weight"_s), QVariant(read))
            << written.toString().toStdString();
    }
}

TEST(VerticalGridPropertiesCalcTest, NumberEditsWorkOutWhatIsTyped)
{
    const auto integer = RowPropertiesClass<TVerticalGridRowIntEditProperties>();
    const auto floating = RowPropertiesClass<TVerticalGridRowFloatEditProperties>();
    struct TCase
    {
        TVerticalGridRowPropertiesClass kind;
        bool german;
        QString typed;
        QString shown;
    };
    // The int edit still shows a fractional result: 7/2 reads 3.5, or 3,5 under German. In the
    // last case the edit lets no letters in, so 2a+b3 arrives as 2+3 and shows 5.
    const TCase cases[] = {
        {integer, false, u"2+3*4"_s, u"14"_s},
        {integer, false, u"7/2"_s, u"3.5"_s},
        {integer, false, u"-5"_s, u"-5"_s},
        {integer, false, u"12"_s, u"12"_s},
        {floating, false, u"0.1+0.2"_s, u"0.3"_s},
        {floating, true, u"1,5+1"_s, u"2,5"_s},
        {integer, true, u"7/2"_s, u"3,5"_s},
        {integer, false, u"2a+b3"_s, u"5"_s}, // letters are not let in
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(TypeAndCommit(c.kind, c.german, c.typed), c.shown);
    }
}

TEST(VerticalGridPropertiesCalcTest, ARefusedExpressionStaysAndIsReported)
{
    QStringList reported;
    // Turns each error reaching the main thread into one entry: the message of an
    // EArithmeticError, or ? for anything else. One entry per commit shows the error was reported
    // exactly once.
    TMainThread::SetExceptionHook([&](const std::exception_ptr& AException, const QString&) {
        try {
            std::rethrow_exception(AException);
        } catch (const EArithmeticError& E) {
            reported.append(E.Message());
        } catch (...) {
            reported.append(u"?"_s);
        }
    });
    // Unsets the hook when the test ends, even after an assertion returns early, so later errors
    // are not appended to a list that has gone out of scope.
    const auto restore = qScopeGuard([] { TMainThread::SetExceptionHook(nullptr); });
    for (const QString& typed : {u"2+"_s, u"2*/3"_s, u"4/0"_s}) {
        SCOPED_TRACE(typed.toStdString());
        reported.clear();
        // A refused text stays in the edit exactly as typed, neither cleared nor replaced by a
        // result.
        EXPECT_EQ(
            TypeAndCommit(RowPropertiesClass<TVerticalGridRowIntEditProperties>(), false, typed),
            typed);
        ASSERT_EQ(reported.size(), 1);
        EXPECT_FALSE(reported.constFirst().isEmpty());
    }
}

TEST_F(VerticalGridPropertiesTest, AllowCalcDecidesOverOperators)
{
    Grid.AddRow(u"qty"_s, RowOf<TVerticalGridRowIntEditProperties>(u"Qty"_s));
    Grid.AddRow(u"price"_s, RowOf<TVerticalGridRowFloatEditProperties>(u"Price"_s));
    auto* qty
        = static_cast<TVerticalGridRowNumEditProperties*>(Grid.GetRow(u"qty"_s)->Properties());
    auto* edit = EditorOf<TQzEdit>(u"qty"_s);
    EXPECT_TRUE(qty->AllowCalc());
    // With calc on, the int edit lets in digits and the four operators; the float edit also lets
    // in both separators and an exponent letter.
    EXPECT_EQ(edit->FilterChar(), u"1234567890+-*/"_s);
    EXPECT_EQ(EditorOf<TQzEdit>(u"price"_s)->FilterChar(), u"1234567890+-*/.,eE"_s);

    qty->SetAllowCalc(false);
    EXPECT_EQ(edit->FilterChar(), u"1234567890"_s);
    QTest::keyClicks(edit, u"2+3"_s);
    EXPECT_EQ(edit->text(), u"23"_s) << "operators are refused";
    // Set as a value rather than typed, since the filter would keep the + out.
    Grid.SetRowValue(u"qty"_s, u"2+3"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), u"2+3"_s) << "nothing is worked out";

    // Turning calc back on and pressing Return works out the text still in the edit, so 2+3
    // becomes 5.
    qty->SetAllowCalc(true);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), u"5"_s);
}

TEST_F(VerticalGridPropertiesTest, EditorsBlendIntoTheRowInsideTheirMargins)
{
    Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s, u"Hat"_s));
    Grid.AddRow(u"taxable"_s, RowOf<TVerticalGridRowCheckBoxProperties>(u"Taxable"_s, true));
    Grid.AddRow(u"status"_s, RowOf<TVerticalGridRowComboBoxProperties>(u"Status"_s));
    Grid.AddRow(u"vendor"_s, RowOf<TVerticalGridRowComboEditProperties>(u"Vendor"_s));
    TestShots::Write(Grid, u"fmx_property_grid_editors"_s);

    for (const auto& [key, left] :
         {std::pair {u"title"_s, 1}, {u"taxable"_s, 1}, {u"status"_s, 1}, {u"vendor"_s, 1}}) {
        SCOPED_TRACE(key.toStdString());
        const TQzVerticalGridRow* row = Grid.GetRow(key);
        const auto* space = row->findChild<QWidget*>(u"cell_inplace_editor_space"_s);
        // Every editor kind lies one pixel in from each side of its row's editor space.
        EXPECT_EQ(row->GetInlineEditor()->geometry(), space->geometry().adjusted(left, 1, -1, -1));
    }
    for (const QString& key : {u"title"_s, u"status"_s, u"vendor"_s}) {
        SCOPED_TRACE(key.toStdString());
        // Text edits and combos drop their own border and background, so the row's colour shows
        // through them; the check box is left out of this check.
        const QString sheet = EditorOf(key)->styleSheet();
        EXPECT_TRUE(sheet.contains(u"border: none"_s)) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(u"background: rgba(0, 0, 0, 0)"_s)) << sheet.toStdString();
    }

    QStyleOptionViewItem option;
    for (const QString& key : {u"status"_s, u"vendor"_s}) {
        SCOPED_TRACE(key.toStdString());
        auto* list = EditorOf<QComboBox>(key);
        list->addItems({u"ACTIVE"_s, u"DRAFT"_s});
        const QModelIndex first = list->model()->index(0, 0);
        // Both combo kinds start with list items 32 px high.
        EXPECT_EQ(list->itemDelegate()->sizeHint(option, first).height(), 32);
    }
    auto* status
        = static_cast<TVerticalGridRowComboBoxProperties*>(Grid.GetRow(u"status"_s)->Properties());
    // Setting the item height on the properties reaches the delegate of an editor that already
    // exists.
    status->SetItemHeight(40);
    EXPECT_EQ(EditorOf<QComboBox>(u"status"_s)
                  ->itemDelegate()
                  ->sizeHint(option, EditorOf<QComboBox>(u"status"_s)->model()->index(0, 0))
                  .height(),
              40);
}

TEST(VerticalGridPropertiesAlignTest, EditTextAlignHoldsAgainstTheStyle)
{
    // The sheet right-aligns every TQzEdit. The guard clears the class-wide EditTextAlign at the
    // end, since that setting outlives this grid and would reach rows made in later tests.
    const TestStyleSheet sheet(u"TQzEdit { qproperty-alignment: AlignRight; }"_s);
    const auto clear = qScopeGuard([] { TVerticalGridRowEditProperties::EditTextAlign.Clear(); });
    TQzKeyVerticalGrid grid;
    grid.resize(400, 200);

    grid.AddRow(u"free"_s, RowOf<TVerticalGridRowEditProperties>(u"Free"_s));
    // Set between the two rows. The first row was made without it and keeps the sheet's right
    // alignment, reported as Trailing. The second row is centred although the sheet says
    // otherwise.
    TVerticalGridRowEditProperties::EditTextAlign = TQzEdit::TTextAlign::Center;
    grid.AddRow(u"held"_s, RowOf<TVerticalGridRowEditProperties>(u"Held"_s));
    TestShots::Write(grid, u"fmx_property_grid_text_align"_s);

    const auto* free = qobject_cast<TQzEdit*>(grid.GetRow(u"free"_s)->GetInlineEditor());
    const auto* held = qobject_cast<TQzEdit*>(grid.GetRow(u"held"_s)->GetInlineEditor());
    EXPECT_EQ(free->TextAlign(), TQzEdit::TTextAlign::Trailing) << "the sheet's alignment";
    EXPECT_EQ(held->TextAlign(), TQzEdit::TTextAlign::Center);
}

// Under the application's sheet every editor's value (its text, the check
// mark, the first token) starts at one inset from the names column.
TEST_F(VerticalGridPropertiesTest, EveryEditorShowsItsValueAtOneInset)
{
    const struct
    {
        const char* key;
        TVerticalGridRowPropertiesClass kind;
        QVariant value;
    } rows[] = {
        {"edit", RowPropertiesClass<TVerticalGridRowEditProperties>(), u"Hat"_s},
        {"int", RowPropertiesClass<TVerticalGridRowIntEditProperties>(), u"44"_s},
        {"number", RowPropertiesClass<TVerticalGridRowNumberBoxProperties>(), 44},
        {"combo", RowPropertiesClass<TVerticalGridRowComboBoxProperties>(), u"Hat"_s},
        {"comboedit", RowPropertiesClass<TVerticalGridRowComboEditProperties>(), u"Hat"_s},
        {"memo", RowPropertiesClass<TVerticalGridRowMemoProperties>(), u"Hat"_s},
        {"check", RowPropertiesClass<TVerticalGridRowCheckBoxProperties>(), true},
        {"tags", RowPropertiesClass<TVerticalGridRowTokenProperties>(), u"Hat"_s},
    };
    for (const auto& r : rows) {
        const QString key = QString::fromLatin1(r.key);
        Grid.AddRow(key, TVerticalGridRowParams::Create(r.kind).SetCaption(key));
        // A combo gets Hat listed before its value is written, so the value selects that item
        // instead of selecting none.
        if (auto* combo = EditorOf<QComboBox>(key))
            combo->addItem(u"Hat"_s);
        Grid.SetRowValue(key, r.value);
    }
    const QImage shot = TestShots::Write(Grid, u"fmx_property_grid_insets"_s);

    // The first dark pixel of a value: the left edge of its first letter or
    // of the check box; a token's own left edge.
    const auto valueLeft = [&](const QString& AKey) {
        const QWidget* editor = EditorOf(AKey);
        if (const auto* tokens = qobject_cast<const TCustomTokenEdit*>(editor)) {
            const QWidget* token = tokens->ItemByIndex(0);
            return token ? token->mapTo(&Grid, QPoint(0, 0)).x() : -1;
        }
        const QRect area(editor->mapTo(&Grid, QPoint(0, 0)), editor->size());
        // Scans column by column from the editor's left edge, skipping its top two pixel rows and
        // looking at most 30 px down, for the first pixel whose gray is below 160. It returns -1
        // when none is found.
        for (int x = area.left(); x < area.right(); ++x)
            for (int y = area.top() + 2; y < qMin(area.bottom(), area.top() + 30); ++y)
                if (qGray(TestShots::ColorAt(shot, QPoint(x, y))) < 160)
                    return x;
        return -1;
    };
    const int inset = valueLeft(u"edit"_s);
    // The plain edit's text starts 8 px right of the editor's left edge, and every other kind must
    // start at that same x.
    EXPECT_EQ(inset, EditorOf(u"edit"_s)->mapTo(&Grid, QPoint(0, 0)).x() + 8);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(valueLeft(QString::fromLatin1(r.key)), inset);
    }
}
