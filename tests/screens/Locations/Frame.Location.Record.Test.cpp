// The locations screen's tabs, TFrameLocationDetails and
// TFrameLocationAddress, over the fake store's locations: their rows, what
// each shows of the current location, the id row, and that no editor takes
// input.

#include "Frame.Location.Address.h"
#include "Frame.Location.Details.h"
#include "LocationsTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.VerticalGrid.Properties.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row a tab's grid must hold, in grid order: Key is compared with the row's TagString, the
// field name read from the view, and Caption with the row's shown text.
struct TLocationRecordRow
{
    QString Key;
    QString Caption;
};

// The details tab's twelve rows when ids are hidden; with ids shown an "id" row comes before them,
// which makes thirteen.
const QList<TLocationRecordRow> CLocationDetailsRows = {
    {u"name"_s, u"Name"_s},
    {u"isActive"_s, u"Active"_s},
    {u"fulfillsOnlineOrders"_s, u"Fulfill online orders from this location"_s},
    {u"addressVerified"_s, u"Address verified"_s},
    {u"activatable"_s, u"Activatable"_s},
    {u"deactivatable"_s, u"Deactivatable"_s},
    {u"deletable"_s, u"Deletable"_s},
    {u"deactivatedAt"_s, u"Deactivated at"_s},
    {u"hasActiveInventory"_s, u"Has active inventory"_s},
    {u"hasUnfulfilledOrders"_s, u"Has unfulfilled orders"_s},
    {u"shipsInventory"_s, u"Ships inventory"_s},
    {u"legacyResourceId"_s, u"Legacy resource id"_s},
};

// The address tab's ten rows in grid order; captions are compared word for word, so a caption
// changed in the frame has to be changed here as well.
const QList<TLocationRecordRow> CLocationAddressRows = {
    {u"countryCode"_s, u"Country/region"_s},
    {u"address1"_s, u"Address"_s},
    {u"address2"_s, u"Apartment, suite, etc."_s},
    {u"city"_s, u"City"_s},
    {u"zip"_s, u"Postal code"_s},
    {u"phone"_s, u"Phone"_s},
    {u"latitude"_s, u"Latitude"_s},
    {u"longitude"_s, u"Longitude"_s},
    {u"province"_s, u"Provience"_s},
    {u"provinceCode"_s, u"Provience code"_s},
};

// Every helper reaches the grids through FrameGrid, so Open has to run first; before that there is
// no screen to look the frames up in.
class FrameLocationRecordTest : public LocationsScreenTest
{
protected:
    TQzKeyVerticalGrid& DetailsGrid() const { return FrameGrid(u"TFrameLocationDetails"_s); }
    TQzKeyVerticalGrid& AddressGrid() const { return FrameGrid(u"TFrameLocationAddress"_s); }

    // What the row's editor shows, as text ("true" or "false" for a box).
    static QString Shown(const TQzKeyVerticalGrid& AGrid, const QString& AKey)
    {
        // The kind of the row's inline editor decides how its value is read; a check box turns
        // into "true" or "false" so it can be compared with Stored's text for booleans.
        const QWidget* editor = AGrid.GetRow(AKey)->GetInlineEditor();
        if (const auto* box = qobject_cast<const QAbstractButton*>(editor))
            return box->isChecked() ? u"true"_s : u"false"_s;
        if (const auto* combo = qobject_cast<const QComboBox*>(editor))
            return combo->currentText();
        // Any editor that is neither a button nor a combo box is read as a QLineEdit.
        return qobject_cast<const QLineEdit*>(editor)->text();
    }

    // The current row's value of AKey as the editor of its kind shows it.
    QString Stored(const TQzKeyVerticalGrid& AGrid, const QString& AKey) const
    {
        const TField& field = View().FieldByName(AKey);
        // The same editor test as in Shown picks the boolean form, so a check box row compares
        // "true" or "false" and not the field's string form.
        if (qobject_cast<const QAbstractButton*>(AGrid.GetRow(AKey)->GetInlineEditor()))
            return field.AsBoolean() ? u"true"_s : u"false"_s;
        return field.AsString();
    }

    // Every row of the grid shows the current row's value of its field.
    void ExpectShowsCurrentRow(const TQzKeyVerticalGrid& AGrid) const
    {
        // The grid's own keys are walked, so the id row is checked too when the grid has one.
        for (const QString& key : AGrid.Keys())
            EXPECT_EQ(Shown(AGrid, key), Stored(AGrid, key)) << key.toStdString();
    }
};

TEST_F(FrameLocationRecordTest, RowsShowTheCurrentLocationAllOfThem)
{
    Open();
    // Both tabs get the same checks; each tuple pairs a grid with its expected rows and with the
    // names column width of its frame.
    for (const auto& [grid, rows, namesWidth] :
         {std::tuple {&DetailsGrid(), CLocationDetailsRows,
                      TFrameLocationDetails::CNamesColumnWidth},
          std::tuple {&AddressGrid(), CLocationAddressRows,
                      TFrameLocationAddress::CNamesColumnWidth}}) {
        // If the counts differ, the test stops here, before rows[index] is read past either end.
        ASSERT_EQ(grid->Count(), rows.size());
        for (int index = 0; index < rows.size(); ++index) {
            EXPECT_EQ(grid->Row(index)->TagString(), rows[index].Key);
            EXPECT_EQ(grid->Row(index)->Text(), rows[index].Caption);
        }
        EXPECT_EQ(grid->NamesColumnWidth(), namesWidth);
        // The minimum names width and the row height come from the shared TFrameLocationRecord, so
        // both tabs must show the same values.
        EXPECT_EQ(grid->NamesColumnMinWidth(), TFrameLocationRecord::CNamesColumnMinWidth);
        EXPECT_EQ(grid->RowMinHeight(), TFrameLocationRecord::CRowMinHeight);
    }
    EXPECT_EQ(DetailsGrid().GetRow(u"fulfillsOnlineOrders"_s)->Detail(),
              u"Inventory at this location is available for sale online."_s);
    EXPECT_TRUE(AddressGrid().GetRow(u"latitude"_s)->IsReadOnly());
    EXPECT_TRUE(AddressGrid().GetRow(u"longitude"_s)->IsReadOnly());

    // Each row follows the current location, the facts of a closed depot
    // included: deletable, deactivated, not active.
    Select(u"Old Depot Leipzig"_s);
    // Old Depot Leipzig is the inactive location, so its boolean rows hold values unlike an active
    // one's and show that the boxes follow false values as well as true.
    ExpectShowsCurrentRow(DetailsGrid());
    ExpectShowsCurrentRow(AddressGrid());
    EXPECT_EQ(Shown(DetailsGrid(), u"isActive"_s), u"false"_s);
    EXPECT_EQ(Shown(DetailsGrid(), u"deletable"_s), u"true"_s);
    EXPECT_EQ(Shown(DetailsGrid(), u"deactivatable"_s), u"false"_s);
    EXPECT_EQ(Shown(DetailsGrid(), u"legacyResourceId"_s), u"7005"_s);
    EXPECT_FALSE(Shown(DetailsGrid(), u"deactivatedAt"_s).isEmpty());
    EXPECT_EQ(Shown(AddressGrid(), u"countryCode"_s), u"DE"_s);
    EXPECT_EQ(Shown(AddressGrid(), u"city"_s), u"Leipzig"_s);

    // Another location leaves none of the depot's values behind.
    Select(u"Pop-up Wien"_s);
    // Pop-up Wien has no deactivation time, so an empty deactivatedAt shows that the depot's value
    // was not left in the editor.
    ExpectShowsCurrentRow(DetailsGrid());
    ExpectShowsCurrentRow(AddressGrid());
    EXPECT_EQ(Shown(DetailsGrid(), u"deactivatedAt"_s), QString());
    EXPECT_EQ(Shown(DetailsGrid(), u"addressVerified"_s), u"false"_s);
    EXPECT_EQ(Shown(AddressGrid(), u"countryCode"_s), u"AT"_s);
    EXPECT_EQ(Shown(AddressGrid(), u"provinceCode"_s), u"AT-9"_s);
}

TEST_F(FrameLocationRecordTest, IdRowOnlyWhileTheConnectionShowsIds)
{
    // Each pass opens the screen again with its own id setting, so the two passes share no grid.
    for (const bool showIDs : {false, true}) {
        SCOPED_TRACE(showIDs);
        Open(showIDs);
        const TQzKeyVerticalGrid& grid = DetailsGrid();
        // With ids shown the count is 12 + 1 = 13, and the id row must be the first.
        EXPECT_EQ(grid.Count(), CLocationDetailsRows.size() + (showIDs ? 1 : 0));
        EXPECT_EQ(grid.GetRow(u"id"_s) != nullptr, showIDs);
        if (showIDs) {
            EXPECT_EQ(grid.Row(0)->TagString(), u"id"_s);
            EXPECT_EQ(grid.Row(0)->Text(), u"ID"_s);
            // The first location by name, Hamburg Depot.
            EXPECT_EQ(Shown(grid, u"id"_s), FakeCatalogue::locationId(7003));
        }
    }
}

TEST_F(FrameLocationRecordTest, NoEditorTakesKeysOrClicks)
{
    // Opened with ids shown so that the id row's editor is tried as well.
    Open(true);
    Select(u"Old Depot Leipzig"_s);
    for (const QString& frame : {u"TFrameLocationDetails"_s, u"TFrameLocationAddress"_s}) {
        // The tab is made active first, so its grid is filled for the selected location before its
        // editors are tried.
        ShowTab(frame);
        const TQzKeyVerticalGrid& grid = FrameGrid(frame);
        for (const QString& key : grid.Keys()) {
            SCOPED_TRACE(key.toStdString());
            QWidget* editor = grid.GetRow(key)->GetInlineEditor();
            EXPECT_FALSE(editor->isEnabled());
            const QString before = Shown(grid, key);
            QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(12, editor->height() / 2));
            // Typing "9 " would change a line edit's text and, by the space, toggle a focused
            // check box, so an unchanged value after the click and the keys shows that neither
            // took input.
            QTest::keyClicks(editor, u"9 "_s);
            EXPECT_EQ(Shown(grid, key), before);
            // Browse state shows that none of the clicks or keys put the view into editing.
            EXPECT_EQ(View().State(), TDataSetState::Browse);
        }
    }
}

} // namespace
