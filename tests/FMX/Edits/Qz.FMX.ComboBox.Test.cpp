/*
 * Tests how TQzComboBox and TQzStyledComboEdit handle the mouse wheel, and how their drop-down
 * lists look. Unfocused, the wheel goes to an enclosing scroll area and the selection stays.
 * Focused, the OnMouseWheel handler decides: it can take the wheel, or leave it so the control
 * moves one item and emits activated. Without a handler Qt's own handling applies. A bound field
 * link that is read-only, or whose data set refuses to edit, keeps the stored value. The last test
 * checks that blending a combo into a row leaves the selection colour visible in its open list.
 */
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.EditLink.h"
#include "TestAppSheet.h"
#include "TestShots.h"
#include "TestStyleSheet.h"
#include "TestWheel.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One wheel notch is 120 units: negative turns down, positive turns up.
constexpr int CDown = -120;
constexpr int CUp = 120;

// A shown, active form with a combo box and a combo edit inside a scroll area
// (whose content is much taller than it) and one of each outside it.
class ComboWheelTest : public ::testing::Test
{
protected:
    // The content is 1000 high inside a 120-high area, so the area can scroll. The form must be
    // active before focus can be set and checked.
    void SetUp() override
    {
        Form.resize(300, 300);
        auto* layout = new QVBoxLayout(&Form);
        Area = new QScrollArea(&Form);
        Area->setFixedSize(220, 120);
        auto* content = new QWidget;
        content->setFixedSize(200, 1000);
        auto* contentLayout = new QVBoxLayout(content);
        InnerCombo = Fill(new TQzComboBox(content));
        InnerEdit = Fill(new TQzStyledComboEdit(content));
        contentLayout->addWidget(InnerCombo);
        contentLayout->addWidget(InnerEdit);
        contentLayout->addStretch();
        Area->setWidget(content);
        layout->addWidget(Area);
        OuterCombo = Fill(new TQzComboBox(&Form));
        OuterEdit = Fill(new TQzStyledComboEdit(&Form));
        layout->addWidget(OuterCombo);
        layout->addWidget(OuterEdit);
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    // Index 1 (Active) is the middle of three items, so the wheel can move either way.
    template <class T> static T* Fill(T* ACombo)
    {
        ACombo->addItems({u"Draft"_s, u"Active"_s, u"Archived"_s});
        ACombo->setCurrentIndex(1);
        return ACombo;
    }

    static void Focus(QComboBox& ACombo)
    {
        ACombo.setFocus();
        ASSERT_TRUE(ACombo.hasFocus());
    }

    // A handler that leaves the wheel to the control.
    static void LeaveUnhandled(QObject*, Qt::KeyboardModifiers, int, bool&) { }

    QWidget Form;
    QScrollArea* Area = nullptr;
    TQzComboBox* InnerCombo = nullptr;
    TQzStyledComboEdit* InnerEdit = nullptr;
    TQzComboBox* OuterCombo = nullptr;
    TQzStyledComboEdit* OuterEdit = nullptr;
};

} // namespace

TEST_F(ComboWheelTest, UnfocusedTheWheelScrollsTheScrollAreaAndKeepsTheSelection)
{
    const struct
    {
        const char* name;
        QComboBox* combo;
        bool inArea;
    } cases[] = {
        {"combo box in the area", InnerCombo, true},
        {"combo edit in the area", InnerEdit, true},
        {"combo box outside", OuterCombo, false},
        {"combo edit outside", OuterEdit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Area->verticalScrollBar()->setValue(0);
        // Focus goes to an outer control other than the one under test, so the tested control is
        // never focused here.
        Focus(c.combo == OuterCombo ? static_cast<QComboBox&>(*OuterEdit) : *OuterCombo);
        QSignalSpy activated(c.combo, &QComboBox::activated);
        // Both controls get the handler that would move them if focused.
        InnerCombo->OnMouseWheel = OuterCombo->OnMouseWheel = LeaveUnhandled;
        InnerEdit->OnMouseWheel = OuterEdit->OnMouseWheel = LeaveUnhandled;

        TestWheel::Turn(*c.combo, CDown);

        EXPECT_FALSE(c.combo->hasFocus()) << "a wheel turn does not focus the control";
        EXPECT_EQ(c.combo->currentIndex(), 1);
        EXPECT_EQ(c.combo->currentText(), u"Active"_s);
        EXPECT_EQ(activated.count(), 0);
        // Only the controls inside the area pass the wheel on to scroll it; the outer ones leave
        // it at 0.
        if (c.inArea)
            EXPECT_GT(Area->verticalScrollBar()->value(), 0);
        else
            EXPECT_EQ(Area->verticalScrollBar()->value(), 0);
    }
    TestShots::Write(Form, u"fmx_combos_in_scroll_area"_s);
}

// The wheel never wraps: down from the last item and up from the first stay put. A delta of 0
// counts as up. From no selection (-1), down picks item 0. Up leaves the combo box at -1 but moves
// the combo edit to 0.
TEST_F(ComboWheelTest, FocusedWithAHandlerTheWheelMovesOneItem)
{
    const struct
    {
        const char* name;
        QComboBox* combo;
        int index;
        int delta;
        int moved;
    } cases[] = {
        {"combo box: down from the last item", OuterCombo, 2, CDown, 2},
        {"combo box: up from the last item", OuterCombo, 2, CUp, 1},
        {"combo box: up from the first item", OuterCombo, 0, CUp, 0},
        {"combo box: down from the first item", OuterCombo, 0, CDown, 1},
        {"combo box: a delta of 0 is up", OuterCombo, 1, 0, 0},
        {"combo box: down from none", OuterCombo, -1, CDown, 0},
        {"combo box: up from none", OuterCombo, -1, CUp, -1},
        {"combo edit: down from none", OuterEdit, -1, CDown, 0},
        {"combo edit: up from none", OuterEdit, -1, CUp, 0},
        {"combo edit: down from the last item", OuterEdit, 2, CDown, 2},
        {"combo edit: up from the last item", OuterEdit, 2, CUp, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OuterCombo->OnMouseWheel = LeaveUnhandled;
        OuterEdit->OnMouseWheel = LeaveUnhandled;
        c.combo->setCurrentIndex(c.index);
        Focus(*c.combo);
        QSignalSpy activated(c.combo, &QComboBox::activated);
        QSignalSpy textActivated(c.combo, &QComboBox::textActivated);

        TestWheel::Turn(*c.combo, c.delta);

        EXPECT_EQ(c.combo->currentIndex(), c.moved);
        // activated and textActivated fire once only when the index moved, carrying the new index
        // and text.
        const bool changed = c.moved != c.index;
        ASSERT_EQ(activated.count(), changed ? 1 : 0);
        if (changed) {
            EXPECT_EQ(activated.first().first().toInt(), c.moved);
            EXPECT_EQ(textActivated.first().first().toString(), c.combo->currentText());
        }
    }
}

TEST_F(ComboWheelTest, FocusedTheHandlerDecides)
{
    // A handler that takes the wheel leaves the selection alone.
    int calls = 0;
    // A handler that sets AHandled is called once with the control and the delta, and the
    // selection and activated stay untouched.
    OuterCombo->OnMouseWheel
        = [&calls, this](QObject* ASender, Qt::KeyboardModifiers, int AWheelDelta, bool& AHandled) {
              ++calls;
              EXPECT_EQ(ASender, OuterCombo);
              EXPECT_EQ(AWheelDelta, CDown);
              AHandled = true;
          };
    Focus(*OuterCombo);
    QSignalSpy activated(OuterCombo, &QComboBox::activated);
    TestWheel::Turn(*OuterCombo, CDown);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(OuterCombo->currentIndex(), 1);
    EXPECT_EQ(activated.count(), 0);

    // Typed text that the wheel replaces by an item is a change of the combo
    // edit's selection, though its index stays.
    OuterEdit->OnMouseWheel = LeaveUnhandled;
    OuterEdit->setCurrentIndex(2);
    // With index 2 and typed text "Archi", turning down at the last item restores the item text.
    // That counts as one activation although the index stays 2.
    OuterEdit->setEditText(u"Archi"_s);
    Focus(*OuterEdit);
    QSignalSpy editActivated(OuterEdit, &QComboBox::activated);
    TestWheel::Turn(*OuterEdit, CDown);
    EXPECT_EQ(OuterEdit->currentText(), u"Archived"_s);
    EXPECT_EQ(editActivated.count(), 1);

    // Without a handler Qt's own wheel handling moves the combo box.
    OuterCombo->OnMouseWheel = nullptr;
    OuterCombo->setCurrentIndex(0);
    Focus(*OuterCombo);
    activated.clear();
    TestWheel::Turn(*OuterCombo, CDown);
    EXPECT_EQ(OuterCombo->currentIndex(), 1);
    EXPECT_EQ(activated.count(), 1);
}

// Only an editable link whose data set accepts the edit lets the wheel move the combo to Archived
// and put the table in Edit. A read-only link, or a BeforeEdit handler that throws EAbort, leaves
// Active, index 1 and Browse.
TEST_F(ComboWheelTest, AFieldLinkThatTakesNoChangeKeepsTheStoredSelection)
{
    TFDMemTable table;
    table.CreateField(u"status"_s, TFieldType::String);
    table.Open();
    table.Append();
    table.FieldByName(u"status"_s).SetAsString(u"Active"_s);
    table.Post();
    TDataSource source(&table);

    enum class TLink
    {
        Editable,
        ReadOnly,
        Refusing
    };
    const struct
    {
        const char* name;
        QComboBox* combo;
        TLink link;
    } cases[] = {
        {"combo box, editable link", OuterCombo, TLink::Editable},
        {"combo box, read-only link", OuterCombo, TLink::ReadOnly},
        {"combo box, refusing data set", OuterCombo, TLink::Refusing},
        {"combo edit, editable link", OuterEdit, TLink::Editable},
        {"combo edit, read-only link", OuterEdit, TLink::ReadOnly},
        {"combo edit, refusing data set", OuterEdit, TLink::Refusing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelling the previous case's edit restores Browse and the stored Active, so each case
        // starts alike.
        if (table.State() != TDataSetState::Browse)
            table.Cancel();
        table.BeforeEdit = nullptr;
        OuterCombo->OnMouseWheel = LeaveUnhandled;
        OuterEdit->OnMouseWheel = LeaveUnhandled;
        // A new link per case shows the field's value in the combo, which the next line checks.
        // The old link is destroyed at the end of the iteration.
        auto link = std::make_unique<TFieldEditLink>(c.combo, &source, u"status"_s);
        ASSERT_EQ(c.combo->currentText(), u"Active"_s);
        link->SetReadOnly(c.link == TLink::ReadOnly);
        if (c.link == TLink::Refusing)
            table.BeforeEdit = [](TDataSet&) {
                throw EAbort();
            };
        Focus(*c.combo);
        QSignalSpy activated(c.combo, &QComboBox::activated);

        TestWheel::Turn(*c.combo, CDown);

        const bool takes = c.link == TLink::Editable;
        EXPECT_EQ(c.combo->currentText(), takes ? u"Archived"_s : u"Active"_s);
        EXPECT_EQ(c.combo->currentIndex(), takes ? 2 : 1);
        EXPECT_EQ(activated.count(), takes ? 1 : 0);
        EXPECT_EQ(table.State(), takes ? TDataSetState::Edit : TDataSetState::Browse);
        // The changed value sits in the record still being edited, not yet posted.
        EXPECT_EQ(table.FieldByName(u"status"_s).AsString(), takes ? u"Archived"_s : u"Active"_s);
    }
}

namespace {

// Opens the list of ACombo blended into a row as the property grid blends it
// (no border, a transparent field) and reads the colour just right of the
// current item's text, where a selected item shows its selection colour.
template <class T> void ExpectCurrentItemReadsAsSelected(const QString& AName)
{
    QWidget row;
    row.resize(260, 40);
    auto* combo = new T(&row);
    combo->setGeometry(1, 1, 258, 38);
    combo->addItems({u"Active"_s, u"Draft"_s, u"Archived"_s});
    combo->setCurrentIndex(1);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // These two calls blend the combo into the row: no border, and a fully transparent fill, as
    // the property grid does.
    TControlHelper::HTryTurnOffBorder(combo);
    TControlHelper::HTrySetBGColor(combo, 0x00000000, true);

    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QWidget* list = view->window();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const QImage shot = TestShots::Write(*list, AName);
    // Row 1 is the current item, whose right end beside the text must show the selection colour.
    const QRect item = view->visualRect(view->model()->index(1, 0));
    const QPoint besideText
        = view->viewport()->mapTo(list, QPoint(item.right() - 8, item.center().y()));
    // The style may shade the selection a little under the pointer.
    const QColor selection = view->palette().color(QPalette::Active, QPalette::Highlight);
    // A pixel counts as selection when each channel is within 8 of the palette's Highlight colour
    // and it is fully opaque.
    const auto isSelection = [&selection](quint32 AColor) {
        const QColor color = QColor::fromRgba(AColor);
        return qAbs(color.red() - selection.red()) <= 8
            && qAbs(color.green() - selection.green()) <= 8
            && qAbs(color.blue() - selection.blue()) <= 8 && color.alpha() == 255;
    };
    const quint32 current = TestShots::ColorAt(shot, besideText);
    EXPECT_TRUE(isSelection(current)) << std::hex << current << " is not " << selection.rgba();
    // The same spot on row 2 must not read as selected, which rules out a list painted all in the
    // highlight colour.
    const QPoint other = view->viewport()->mapTo(
        list, QPoint(item.right() - 8, view->visualRect(view->model()->index(2, 0)).center().y()));
    EXPECT_FALSE(isSelection(TestShots::ColorAt(shot, other))) << "only the current item";
    combo->hidePopup();
}

} // namespace

// The field's blend (no border, transparent) stays out of its open list.
TEST(ComboListTest, TheCurrentItemOfAnOpenListReadsAsSelected)
{
    // The check runs once with no application sheet and once with the test application sheet, for
    // both combo kinds.
    const struct
    {
        const char* name;
        QString sheet;
    } sheets[] = {{"plain", QString()}, {"sheet", TestAppSheet()}};
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        const TestStyleSheet sheet(s.sheet);
        ExpectCurrentItemReadsAsSelected<TQzComboBox>(u"fmx_combo_list_blended_"_s
                                                      + QString::fromLatin1(s.name));
        ExpectCurrentItemReadsAsSelected<TQzStyledComboEdit>(u"fmx_combo_edit_list_blended_"_s
                                                             + QString::fromLatin1(s.name));
    }
}
