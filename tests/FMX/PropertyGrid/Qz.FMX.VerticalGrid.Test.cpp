/*
 * Tests the vertical grid itself: how rows are keyed, added and removed, and how the names column
 * and its divider are sized. It also covers how row heights and spacing follow minimums and
 * details, how read-only rows look and behave, and how headings and the selection are drawn.
 * Further tests cover auto height, the grid's event hooks, and editing a data set record through
 * field links. Most tests use the fixture's Grid, drive it with real or synthesized mouse and key
 * input, and check widget geometry as well as pixel colours in written shots.
 */
#include "QtPrinters.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.NumberBox.h"
#include "Qz.FMX.Style.Shapes.h"
#include "TestShots.h"
#include "VerticalGridTestSupport.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using VerticalGridTest = VerticalGridFixture;

// button is the button that changed: none for a move, left for a press or a release. buttons is
// what is held afterwards: left, except after a release. The event is sent directly, so it is
// handled before the call returns and the next line can check its effect.
void SendMouse(QWidget* AWidget, QEvent::Type AType, QPointF APosition)
{
    const Qt::MouseButton button = AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons
        = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(AType, APosition, AWidget->mapToGlobal(APosition), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(AWidget, &event);
}

// The centre of AWidget in AGrid's coordinates, the point at which shots are read.
QPoint CentreIn(QWidget& AGrid, const QWidget* AWidget)
{
    return AWidget->mapTo(&AGrid, AWidget->rect().center());
}

} // namespace

TEST_F(VerticalGridTest, KeysAreTrimmedUniqueAndExact)
{
    ASSERT_NE(Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s, u"Hat"_s)),
              nullptr);

    struct TRefused
    {
        const char* name;
        QString key;
        TVerticalGridRowParams params;
    };
    // Keys are trimmed of blanks and tabs before they are compared. Blank keys therefore become
    // empty, and title with a leading blank and a trailing tab duplicates title. A row also needs
    // a caption or details.
    const TRefused refused[] = {
        {"empty key", u""_s, RowOf<TVerticalGridRowEditProperties>(u"A"_s, u"x"_s)},
        {"two blanks", u"  "_s, RowOf<TVerticalGridRowEditProperties>(u"A"_s, u"x"_s)},
        {"duplicate", u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"B"_s, u"Cap"_s)},
        {"duplicate once trimmed", u" title\t"_s,
         RowOf<TVerticalGridRowEditProperties>(u"B"_s, u"Cap"_s)},
        {"neither caption nor details", u"empty"_s, TVerticalGridRowParams::Default()},
    };
    for (const TRefused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Grid.AddRow(r.key, r.params), nullptr);
        EXPECT_EQ(Grid.Count(), 1);
        EXPECT_EQ(Grid.GetRowValue(u"title"_s), QVariant(u"Hat"_s)) << "the first value stays";
    }
    EXPECT_EQ(Grid.GetRow(u"empty"_s), nullptr) << "a refused row takes no key";

    // The key is stored trimmed, as TagString shows. Lookups neither trim nor fold case, so a
    // leading blank or a capital V both miss.
    TQzVerticalGridRow* vendor
        = Grid.AddRow(u" vendor\t"_s, TVerticalGridRowParams::Default().SetDetails(u"Brand"_s));
    ASSERT_NE(vendor, nullptr) << "details alone make a row";
    EXPECT_EQ(vendor->TagString(), u"vendor"_s);
    EXPECT_EQ(Grid.GetRow(u"vendor"_s), vendor);
    EXPECT_EQ(Grid.GetRow(u"Vendor"_s), nullptr) << "keys compare exactly";
    EXPECT_EQ(Grid.GetRow(u" vendor"_s), nullptr);

    // Reading an unknown key gives an invalid value, and writing to one changes nothing.
    EXPECT_FALSE(Grid.GetRowValue(u"missing"_s).isValid());
    Grid.SetRowValue(u"missing"_s, u"x"_s);
    Grid.SetRowValue(u"vendor"_s, u"Acme"_s);
    EXPECT_EQ(Grid.GetRowValue(u"vendor"_s), QVariant(u"Acme"_s));

    Grid.RemoveRow(u"vendor"_s);
    EXPECT_EQ(Grid.GetRow(u"vendor"_s), nullptr);
    EXPECT_EQ(Grid.Count(), 1);

    // Rows that go another way take their keys with them.
    Grid.Clear();
    EXPECT_EQ(Grid.Count(), 0);
    EXPECT_TRUE(Grid.Keys().isEmpty());
    EXPECT_NE(Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s)), nullptr);
    // Deleting the row directly rather than through RemoveRow still drops its key from the grid.
    delete Grid.GetRow(u"title"_s);
    EXPECT_TRUE(Grid.Keys().isEmpty());
}

TEST_F(VerticalGridTest, TheNamesColumnIsNeverNarrowerThanItsMinimum)
{
    TQzVerticalGridRow* row
        = Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s));
    ASSERT_NE(row, nullptr);
    struct TCase
    {
        const char* name;
        std::function<void()> change;
        float expected;
    };
    const TCase cases[] = {
        {"a width above the minimum", [&] { Grid.SetNamesColumnWidth(100); }, 100},
        {"a minimum of 120 widens 100", [&] { Grid.SetNamesColumnMinWidth(120); }, 120},
        {"a width of 80 stores 120", [&] { Grid.SetNamesColumnWidth(80); }, 120},
        {"lowering the minimum shows the stored 120", [&] { Grid.SetNamesColumnMinWidth(50); },
         120},
    };
    // The minimum starts at 50, so the first case's 100 lies above it and is taken as given.
    Grid.SetNamesColumnMinWidth(50);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FLOAT_EQ(Grid.NamesColumnWidth(), c.expected);
        // The names background, the right edge of the row's name cell and the editor's left edge
        // must all follow the rounded width in each case.
        EXPECT_EQ(Grid.NamesBackground()->width(), qRound(c.expected));
        const QWidget* cellName = row->findChild<QWidget*>(u"cell_name"_s);
        EXPECT_EQ(cellName->x() + cellName->width(), qRound(c.expected));
        EXPECT_GT(row->GetInlineEditor()->x(), qRound(c.expected)) << "the editor lies right of it";
    }
}

TEST_F(VerticalGridTest, DraggingTheDividerKeepsTheNamesColumnInBounds)
{
    TQzVerticalGridRow* row
        = Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s));
    ASSERT_NE(row, nullptr);
    auto* devider = row->findChild<QWidget*>(u"devider"_s);
    ASSERT_NE(devider, nullptr);
    const float rowWidth = float(row->width());
    // At least 300 keeps 180 below 0.7 of the row (210 at 300) and 0.7 of the row above the
    // minimum.
    ASSERT_GT(rowWidth, 300);

    struct TCase
    {
        const char* name;
        float x;
        float expected;
    };
    // The drop at X 40 shows the minimum here is 100; the largest width the drag allows is 0.7 of
    // the row.
    const TCase cases[] = {
        {"to X 40: the minimum", 40, 100},
        {"to 90 % of the row: 0.7 of the row", 0.9f * rowWidth, 0.7f * rowWidth},
        {"within bounds: where it is dropped", 180, 180},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 150, so the first move to 160 is a 10 px step, which the column
        // follows at once.
        Grid.SetNamesColumnWidth(150);
        // The press hits the devider 4 px right of its line, over the editor.
        SendMouse(devider, QEvent::MouseButtonPress,
                  QPointF(devider->width() / 2 + 4, devider->height() / 2));
        ASSERT_TRUE(TControlHelper::HIsCaptured(row));
        // A step under 15 px is followed at once; a jump is not.
        SendMouse(row, QEvent::MouseMove, QPointF(160, 10));
        EXPECT_FLOAT_EQ(Grid.NamesColumnWidth(), 160);
        SendMouse(row, QEvent::MouseMove, QPointF(c.x, 10));
        // In every case here the drop lies at least 15 px from 160 (180 is 20 away), so the width
        // stays at 160 until the release applies it.
        if (std::abs(c.expected - 160) >= 15) {
            EXPECT_FLOAT_EQ(Grid.NamesColumnWidth(), 160);
        }
        SendMouse(row, QEvent::MouseButtonRelease, QPointF(c.x, 10));
        EXPECT_FLOAT_EQ(Grid.NamesColumnWidth(), c.expected);
        // The release ends the capture the press took.
        EXPECT_FALSE(TControlHelper::HIsCaptured(row));
    }
}

TEST_F(VerticalGridTest, RowsAreAtLeastTheMinimumAndGrowToTheirDetails)
{
    const QString longDetail = u"Shown to customers on the product page and in search results "
                               "that list this product"_s;
    TQzVerticalGridRow* plain
        = Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s));
    TQzVerticalGridRow* detailed = Grid.AddRow(
        u"seo"_s, RowOf<TVerticalGridRowEditProperties>(u"Search title"_s).SetDetails(longDetail));
    TQzVerticalGridRow* group
        = Grid.AddRow(u"group"_s, RowOf<TVerticalGridRowGroupProperties>(u"Inventory"_s));
    ASSERT_TRUE(plain && detailed && group);

    EXPECT_EQ(plain->height(), 36) << "a row without detail keeps the minimum";
    EXPECT_EQ(group->height(), 36);
    const auto* caption = detailed->findChild<QLabel*>(u"text"_s);
    const auto* detail = detailed->findChild<QLabel*>(u"detail"_s);
    ASSERT_TRUE(caption && detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_GT(detailed->height(), 36);
    const QWidget* cellText = detailed->findChild<QWidget*>(u"cell_text"_s);
    EXPECT_GE(detail->y(), caption->y() + caption->height()) << "the detail under the caption";
    // The detail's bottom, mapped from its cell into the row, must not pass the row's bottom. Its
    // height must be exactly what its width needs when its text wraps.
    EXPECT_LE(cellText->mapTo(detailed, QPoint(0, detail->y() + detail->height())).y(),
              detailed->height())
        << "the detail fits the row";
    EXPECT_EQ(detail->height(), detail->heightForWidth(detail->width()));

    // Rows sit one pixel apart.
    EXPECT_EQ(detailed->y(), plain->y() + plain->height() + 1);
    EXPECT_EQ(group->y(), detailed->y() + detailed->height() + 1);

    plain->SetIsRequired(true);
    // A required row marks its caption with a trailing asterisk.
    EXPECT_EQ(plain->findChild<QLabel*>(u"text"_s)->text(), u"Title *"_s);

    // Raising the minimum to 50 lifts the rows that were 36 high, the group row among them.
    Grid.SetRowMinHeight(50);
    EXPECT_EQ(plain->height(), 50);
    EXPECT_EQ(group->height(), 50);

    // Without details shown the detail goes, and the row keeps what it had.
    const int before = detailed->height();
    Grid.SetShowDetails(false);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(detailed->height(), before);

    // A fresh grid: rows 28 high without an editor, as high as the editor with one.
    TQzVerticalGrid fresh;
    TQzVerticalGridRow* heading
        = fresh.AddRow(u"Heading"_s, {}, {}, RowPropertiesClass<TVerticalGridRowGroupProperties>());
    TQzVerticalGridRow* edit
        = fresh.AddRow(u"Title"_s, {}, {}, RowPropertiesClass<TVerticalGridRowEditProperties>());
    EXPECT_EQ(heading->height(), TQzVerticalGridRow::CDefaultHeight);
    // A row with an editor is two pixels higher than the editor, matching the one-pixel inset
    // above and below it.
    EXPECT_EQ(edit->height(), edit->GetInlineEditor()->height() + 2);
}

TEST_F(VerticalGridTest, AReadOnlyRowIsGreySkippedByTabAndUnchangeable)
{
    Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s, u"Hat"_s));
    Grid.AddRow(u"id"_s, RowOf<TVerticalGridRowEditProperties>(u"ID"_s, u"4711"_s).SetReadOnly());
    Grid.AddRow(u"vendor"_s, RowOf<TVerticalGridRowEditProperties>(u"Vendor"_s, u"Acme"_s));
    Grid.AddRow(u"taxable"_s,
                RowOf<TVerticalGridRowCheckBoxProperties>(u"Taxable"_s, true).SetReadOnly());
    Grid.AddRow(u"qty"_s, RowOf<TVerticalGridRowNumberBoxProperties>(u"Qty"_s, 3).SetReadOnly());
    Grid.AddRow(u"status"_s, RowOf<TVerticalGridRowComboBoxProperties>(u"Status"_s).SetReadOnly());

    // Each read-only kind is kept from selection three ways: by index, where ItemIndex stays -1;
    // by a click on the row; and by Tab, whose focus its editor does not take.
    for (const QString& key : {u"id"_s, u"taxable"_s, u"qty"_s, u"status"_s}) {
        SCOPED_TRACE(key.toStdString());
        TQzVerticalGridRow* row = Grid.GetRow(key);
        EXPECT_TRUE(row->IsRowReadOnly());
        EXPECT_FALSE(row->Selectable());
        Grid.SetItemIndex(int(Grid.Rows().indexOf(row)));
        EXPECT_EQ(Grid.ItemIndex(), -1);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
        EXPECT_EQ(Grid.Selected(), nullptr);
        EXPECT_FALSE(row->GetInlineEditor()->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_TRUE(EditorOf<TQzEdit>(u"id"_s)->isReadOnly());
    EXPECT_TRUE(EditorOf<TQzNumberBox>(u"qty"_s)->isReadOnly());
    EXPECT_FALSE(EditorOf<TQzCheckBox>(u"taxable"_s)->isEnabled()) << "no readOnly: disabled";
    EXPECT_FALSE(EditorOf<TQzComboBox>(u"status"_s)->isEnabled());

    const QImage shot = TestShots::Write(Grid, u"fmx_property_grid_read_only"_s);
    // The edit's centre shows the row's read-only colour, not a background of the edit's own.
    EXPECT_EQ(TestShots::ColorAt(shot, CentreIn(Grid, EditorOf(u"id"_s))),
              TVerticalGridRowProperties::ReadOnlyColor);
    // Grey to the left edge of the editor space, the check box's too.
    for (const QString& key : {u"id"_s, u"taxable"_s, u"qty"_s, u"status"_s}) {
        SCOPED_TRACE(key.toStdString());
        const auto* space = Grid.GetRow(key)->findChild<QWidget*>(u"cell_inplace_editor_space"_s);
        const QPoint nearLeft = space->mapTo(&Grid, QPoint(3, space->height() / 2));
        EXPECT_EQ(TestShots::ColorAt(shot, nearLeft), TVerticalGridRowProperties::ReadOnlyColor);
    }
    // The disabled combo's drop-down is flat, its arrow alone on the row's grey.
    const QWidget* status = EditorOf(u"status"_s);
    // Points 3 and 21 px in from the right edge and 6 px down fall on the drop-down part; both
    // must show the plain grey.
    for (const int fromRight : {3, 21}) {
        const QPoint inButton = status->mapTo(&Grid, QPoint(status->width() - fromRight, 6));
        EXPECT_EQ(TestShots::ColorAt(shot, inButton), TVerticalGridRowProperties::ReadOnlyColor)
            << fromRight;
    }
    EXPECT_EQ(TestShots::ColorAt(shot, CentreIn(Grid, EditorOf(u"vendor"_s))), 0xFFFFFFFF)
        << "an editable row's editor shows the row's white";

    auto* title = EditorOf<TQzEdit>(u"title"_s);
    auto* id = EditorOf<TQzEdit>(u"id"_s);
    auto* vendor = EditorOf<TQzEdit>(u"vendor"_s);
    // Focus and Tab need an active window, so the test stops if the window never becomes active.
    Grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), vendor) << "Tab skips the read-only row";
    // Typing straight into the read-only edit leaves its text as it was.
    QTest::keyClicks(id, u"9"_s);
    EXPECT_EQ(id->text(), u"4711"_s);

    // Read-only on the grid reaches every row, also those added later.
    Grid.SetIsReadOnly(true);
    // A row added after the grid was made read-only takes the setting when it is added.
    TQzVerticalGridRow* late
        = Grid.AddRow(u"late"_s, RowOf<TVerticalGridRowEditProperties>(u"Late"_s, u"x"_s));
    for (TQzVerticalGridRow* row : {Grid.GetRow(u"vendor"_s), late}) {
        EXPECT_FALSE(row->Selectable());
        EXPECT_TRUE(qobject_cast<TQzEdit*>(row->GetInlineEditor())->isReadOnly());
    }
    const QImage grey = TestShots::Write(Grid, u"fmx_property_grid_grid_read_only"_s);
    EXPECT_EQ(TestShots::ColorAt(grey, CentreIn(Grid, late->GetInlineEditor())),
              TVerticalGridRowProperties::ReadOnlyColor);

    // Clearing the grid's flag gives the late row back selection, editing and Tab.
    Grid.SetIsReadOnly(false);
    EXPECT_TRUE(late->Selectable());
    EXPECT_FALSE(EditorOf<TQzEdit>(u"late"_s)->isReadOnly());
    EXPECT_TRUE(EditorOf(u"late"_s)->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(EditorOf<TQzEdit>(u"id"_s)->focusPolicy() & Qt::TabFocus)
        << "a row read-only of its own stays so";
}

// A group's row reads as a heading across the grid, not as an empty field.
TEST_F(VerticalGridTest, AGroupRowIsAHeading)
{
    TQzVerticalGridRow* group = Grid.AddRow(
        u"inventory"_s,
        TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowGroupProperties>())
            .SetCaption(u"Inventory"_s));
    TQzVerticalGridRow* title
        = Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s, u""_s));
    EXPECT_TRUE(group->IsHeading());
    EXPECT_FALSE(title->IsHeading());

    const QImage shot = TestShots::Write(Grid, u"fmx_property_grid_heading"_s);
    // The colour at the centre of a row's editor space.
    const auto spaceColor = [&](TQzVerticalGridRow* ARow) {
        return TestShots::ColorAt(
            shot, CentreIn(Grid, ARow->findChild<QWidget*>(u"cell_inplace_editor_space"_s)));
    };
    const auto* names = Grid.findChild<QWidget*>(u"names_background"_s);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(spaceColor(group), TestShots::ColorAt(shot, CentreIn(Grid, names)))
        << "one band across the row";
    EXPECT_EQ(spaceColor(title), 0xFFFFFFFFu) << "an empty field is white";
    EXPECT_TRUE(group->findChild<QLabel*>(u"text"_s)->font().bold());
    EXPECT_FALSE(title->findChild<QLabel*>(u"text"_s)->font().bold());
}

TEST_F(VerticalGridTest, TheSelectionMarksTheNamesColumnOfTheSelectedRow)
{
    TQzVerticalGridRow* title
        = Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s));
    TQzVerticalGridRow* vendor
        = Grid.AddRow(u"vendor"_s, RowOf<TVerticalGridRowEditProperties>(u"Vendor"_s));
    // A new grid selects nothing and keeps its selection widget hidden.
    EXPECT_EQ(Grid.ItemIndex(), -1);
    EXPECT_FALSE(Grid.Selection()->isVisible());

    QTest::mouseClick(vendor, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(Grid.ItemIndex(), 1);
    TVerticalGridSelection* selection = Grid.Selection();
    EXPECT_EQ(selection->geometry().topLeft(), vendor->geometry().topLeft());
    // The selection sits at the row's top-left, and its names part is as wide as the rounded names
    // column.
    EXPECT_EQ(selection->NamesSelectionArea()->geometry(),
              QRect(0, 0, qRound(Grid.NamesColumnWidth()), vendor->height() - 1));

    const QImage shot = TestShots::Write(Grid, u"fmx_property_grid_selection"_s);
    // Sampled 10 px left of the names column's right edge, inside the marked area.
    const int right = qRound(Grid.NamesColumnWidth()) - 10;
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(right, vendor->y() + vendor->height() / 2)),
              TVerticalGridSelection::CDefaultSelectionColor);
    EXPECT_NE(TestShots::ColorAt(shot, QPoint(right, vendor->y() + vendor->height() - 1)),
              TVerticalGridSelection::CDefaultSelectionColor)
        << "one pixel less high than the row";
    EXPECT_NE(TestShots::ColorAt(shot, QPoint(right, title->y() + title->height() / 2)),
              TVerticalGridSelection::CDefaultSelectionColor);

    // Focusing an editor selects its row; the colour can change.
    Grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid));
    title->GetInlineEditor()->setFocus();
    EXPECT_EQ(Grid.Selected(), title);
    // The colour is opaque, so the shot shows exactly the same ARGB value, with nothing blended
    // in.
    selection->SetSelectionColor(QColor::fromRgba(0xFF2F80ED));
    const QImage blue = TestShots::Write(Grid, u"fmx_property_grid_selection_blue"_s);
    EXPECT_EQ(TestShots::ColorAt(blue, QPoint(right, title->y() + title->height() / 2)),
              0xFF2F80EDu);
}

TEST_F(VerticalGridTest, WithAutoHeigthTheGridIsAsHighAsItsRows)
{
    Grid.SetAutoHeigth(true);
    Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s));
    Grid.AddRow(u"description"_s, RowOf<TVerticalGridRowMemoProperties>(u"Description"_s));
    TQzVerticalGridRow* tracked
        = Grid.AddRow(u"tracked"_s, RowOf<TVerticalGridRowCheckBoxProperties>(u"Track"_s));
    int rows = 0;
    for (const TQzVerticalGridRow* row : Grid.Rows())
        rows += row->height();
    // The content height is the sum of the row heights plus a one-pixel gap between each pair:
    // three rows have two gaps, hence plus 2.
    EXPECT_EQ(Grid.CalcContentHeight(), rows + 2);
    EXPECT_EQ(Grid.height(), rows + 2);

    tracked->hide();
    Grid.RowLayoutChanged();
    // With the check row hidden and the layout redone, two rows leave one gap: the rows' total
    // less the hidden row's height, plus 1.
    EXPECT_EQ(Grid.height(), rows + 1 - tracked->height());

    Grid.SetAutoHeigth(false);
    Grid.resize(420, 400);
    // With auto height off, the grid takes the size it is given, whatever its rows need.
    EXPECT_EQ(Grid.height(), 400);
}

TEST_F(VerticalGridTest, TheGridsEventsReachTheForm)
{
    QList<QWidget*> configured;
    QStringList shownBeforeWrite;
    // Runs as a row is made: for the Taxable caption it replaces the edit class the row asked for
    // with a check box class.
    Grid.OnGetRowProperties = [](QObject*, TQzVerticalGridRow* ARow,
                                 std::unique_ptr<TVerticalGridRowProperties>& AProperties) {
        if (ARow->Text() == u"Taxable"_s)
            AProperties
                = TVerticalGridRowProperties::Create<TVerticalGridRowCheckBoxProperties>(*ARow);
    };
    Grid.OnConfigRowControl = [&](QObject* ASender, TQzVerticalGridRow* ARow, QWidget* AControl) {
        EXPECT_EQ(ASender, &Grid);
        // If the row already has its editor, that editor must be the control passed in; otherwise
        // any control is accepted.
        EXPECT_EQ(ARow->GetInlineEditor() ? ARow->GetInlineEditor() : AControl, AControl);
        configured.append(AControl);
    };
    Grid.OnSetRowControlValue
        = [&](QObject*, TQzVerticalGridRow*, QWidget* AControl, bool AHandled) {
              EXPECT_FALSE(AHandled);
              if (auto* edit = qobject_cast<TQzEdit*>(AControl))
                  shownBeforeWrite.append(edit->text());
          };
    // The hook's answer carries blanks, which the row trims, as the expected row.title shows.
    Grid.OnNeedItemStyleLookup = [](QObject* ASender, QString& AValue) {
        if (qobject_cast<TQzVerticalGridRow*>(ASender)->Text() == u"Title"_s)
            AValue = u" row.title "_s;
    };

    TQzVerticalGridRow* title
        = Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s, u"Hat"_s));
    TQzVerticalGridRow* taxable
        = Grid.AddRow(u"taxable"_s, RowOf<TVerticalGridRowEditProperties>(u"Taxable"_s, u"True"_s));
    Grid.SetRowValue(u"title"_s, u"Cap"_s);

    EXPECT_NE(qobject_cast<TQzCheckBox*>(taxable->GetInlineEditor()), nullptr)
        << "the form's properties win over the row's class";
    EXPECT_EQ(Grid.GetRowValue(u"taxable"_s), QVariant(true));
    // Each editor is configured exactly once and in the order the rows were added, though title's
    // value is written twice.
    EXPECT_EQ(configured, (QList<QWidget*> {title->GetInlineEditor(), taxable->GetInlineEditor()}))
        << "once per editor";
    // Title's first write (Hat) finds the edit empty, and the write of Cap finds Hat. Taxable's
    // editor is a check box, not a TQzEdit, so it adds nothing.
    EXPECT_EQ(shownBeforeWrite, (QStringList {u""_s, u"Hat"_s}))
        << "raised before the value is written";
    EXPECT_EQ(title->StyleLookup(), u"row.title"_s);
    // A row for which the hook sets nothing keeps the default lookup.
    EXPECT_EQ(taxable->StyleLookup(), u"qzverticalgridrowstyle"_s);
}

TEST_F(VerticalGridTest, AKeyedGridBoundToADataSetRowEditsItsFields)
{
    // An in-memory table whose five field names equal the grid's keys, so each key can name the
    // field its link edits.
    TFDMemTable table;
    table.CreateField(u"title"_s, TFieldType::WideString, 255);
    table.CreateField(u"status"_s, TFieldType::WideString, 20);
    table.CreateField(u"price"_s, TFieldType::Float);
    table.CreateField(u"taxable"_s, TFieldType::Boolean);
    table.CreateField(u"descriptionHtml"_s, TFieldType::WideMemo);
    table.Open();
    const auto append = [&](const QString& ATitle, const QString& AStatus, double APrice,
                            bool ATaxable, const QString& ADescription) {
        table.Append();
        table.FieldByName(u"title"_s).SetAsString(ATitle);
        table.FieldByName(u"status"_s).SetAsString(AStatus);
        table.FieldByName(u"price"_s).SetAsFloat(APrice);
        table.FieldByName(u"taxable"_s).SetAsBoolean(ATaxable);
        table.FieldByName(u"descriptionHtml"_s).SetAsString(ADescription);
        table.Post();
    };
    append(u"Summer Hat"_s, u"ACTIVE"_s, 12.5, true, u"Light straw"_s);
    append(u"Winter Scarf"_s, u"DRAFT"_s, 20, false, u"Warm wool"_s);
    // The grid shows the record under the cursor; First puts the cursor on Summer Hat.
    table.First();
    TDataSource source(&table);

    Grid.AddRow(u"title"_s, RowOf<TVerticalGridRowEditProperties>(u"Title"_s));
    Grid.AddRow(u"status"_s, RowOf<TVerticalGridRowComboBoxProperties>(u"Product status"_s));
    EditorOf<TQzComboBox>(u"status"_s)->addItems({u"ACTIVE"_s, u"DRAFT"_s, u"ARCHIVED"_s});
    Grid.AddRow(u"price"_s, RowOf<TVerticalGridRowFloatEditProperties>(u"Price"_s, 0));
    Grid.AddRow(u"taxable"_s,
                RowOf<TVerticalGridRowCheckBoxProperties>(u"Charge tax"_s)
                    .SetDetails(u"Not displayed for customers"_s));
    Grid.AddRow(u"descriptionHtml"_s, RowOf<TVerticalGridRowMemoProperties>(u"Description"_s));
    // One link per row ties the row's editor to the field named by the row's key, through the data
    // source.
    for (const QString& key : Grid.Keys())
        new TFieldEditLink(EditorOf(key), &source, key);

    const auto shown = [&] {
        return QVariantList {Grid.GetRowValue(u"title"_s), Grid.GetRowValue(u"status"_s),
                             Grid.GetRowValue(u"price"_s), Grid.GetRowValue(u"taxable"_s),
                             Grid.GetRowValue(u"descriptionHtml"_s)};
    };
    // The float field's 12.5 reads back as the text 12.5, since the price row is an edit; the
    // check box reads a Boolean.
    EXPECT_EQ(shown(),
              (QVariantList {u"Summer Hat"_s, u"ACTIVE"_s, u"12.5"_s, true, u"Light straw"_s}));
    table.Next();
    EXPECT_EQ(shown(),
              (QVariantList {u"Winter Scarf"_s, u"DRAFT"_s, u"20"_s, false, u"Warm wool"_s}));
    EXPECT_EQ(table.State(), TDataSetState::Browse) << "showing a record starts no edit";
    TestShots::Write(Grid, u"fmx_property_grid_bound"_s);

    // Back on the first record each editor is changed in turn: text is appended, Down picks the
    // next combo item, the price is replaced by an expression worked out on Return, and the check
    // box is toggled.
    table.First();
    QTest::keyClicks(EditorOf(u"title"_s), u" XL"_s);
    QTest::keyClick(EditorOf(u"status"_s), Qt::Key_Down);
    auto* price = EditorOf<TQzEdit>(u"price"_s);
    price->selectAll();
    QTest::keyClicks(price, u"10+2.5*2"_s);
    QTest::keyClick(price, Qt::Key_Return);
    EditorOf<TQzCheckBox>(u"taxable"_s)->click();
    // The first change put the table into Edit, and Post writes all five fields.
    EXPECT_EQ(table.State(), TDataSetState::Edit);
    table.Post();

    EXPECT_EQ(table.FieldByName(u"title"_s).AsString(), u"Summer Hat XL"_s);
    EXPECT_EQ(table.FieldByName(u"status"_s).AsString(), u"DRAFT"_s);
    // 10+2.5*2 is 10+5 = 15, both shown in the edit and stored in the field; the untouched
    // description keeps its value.
    EXPECT_EQ(price->text(), u"15"_s);
    EXPECT_EQ(table.FieldByName(u"price"_s).AsFloat(), 15);
    EXPECT_FALSE(table.FieldByName(u"taxable"_s).AsBoolean());
    EXPECT_EQ(table.FieldByName(u"descriptionHtml"_s).AsString(), u"Light straw"_s);
}
