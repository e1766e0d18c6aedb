/*
 * Drives a styled autocomplete edit with simulated keys and mouse clicks, and checks its pop-up
 * list. It checks which candidates are listed for the typed prefix, ignoring case, and how Down,
 * Up, Escape, Enter, Ctrl+Space and a double click move or choose the selection. It also checks
 * the pop-up's size and place below the edit. Each test starts from the fixture's shown, active
 * form, whose edit gets three candidates and a counting selection event through its string-keyed
 * SetData channel. Keys go to whichever pop-up is active, and TearDown closes the pop-up after
 * each test.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Edit.Autocomplete.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.Popup.h"
#include "TestAppSheet.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shown, active form under the application's sheet with a focused
// autocomplete edit over the candidates 'Summer Sale', 'Summer Hats' and
// 'Winter', counting the selection events.
class AutocompleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept in a member so the sheet stays applied for the whole test, up to TearDown.
        Sheet = std::make_unique<TestStyleSheet>(TestAppSheet());
        Form.resize(320, 120);
        auto* layout = new QVBoxLayout(&Form);
        Edit = new TStyledAutocompleteEdit(&Form);
        layout->addWidget(Edit);
        layout->addStretch();
        SetCandidates({u"Summer Sale"_s, u"Summer Hats"_s, u"Winter"_s});
        // The event goes in as the edit's own TNotifyEvent type under the "on_select_item" key;
        // the last test shows that values of other types are ignored.
        Edit->SetData(
            u"on_select_item"_s,
            QVariant::fromValue(TStyledAutocompleteEdit::TNotifyEvent([this](QObject* ASender) {
                ++Selections;
                Sender = ASender;
            })));
        Form.show();
        Form.activateWindow();
        // A fatal failure here ends SetUp before setFocus, and gtest then skips the test body
        // instead of typing into an inactive form.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        Edit->setFocus();
    }

    // Closing here keeps the list from staying the active pop-up after the fixture's form goes.
    void TearDown() override { Edit->Popup()->ClosePopup(); }

    void SetCandidates(const QStringList& AValues)
    {
        Edit->SetData(u"lookup_list"_s, QVariant::fromValue(AValues));
    }

    bool IsOpen() const { return Edit->Popup()->IsOpen(); }

    QStringList Listed() const
    {
        QStringList texts;
        // Texts in row order, so comparisons check the order of listing as well as its content.
        for (int row = 0; row < Edit->ListBox()->count(); ++row)
            texts.append(Edit->ListBox()->item(row)->text());
        return texts;
    }

    // The row that is selected, -1 for none.
    int Selected() const
    {
        const QList<QListWidgetItem*> items = Edit->ListBox()->selectedItems();
        // A second selected row fails the test.
        EXPECT_LE(items.size(), 1);
        return items.isEmpty() ? -1 : Edit->ListBox()->row(items.first());
    }

    // Keys go where the window system sends them: to the open list, else to
    // the edit.
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // Null when no pop-up is open, and then the key goes to the edit.
        QWidget* receiver = QApplication::activePopupWidget();
        QTest::keyClick(receiver ? receiver : Edit, AKey, AModifiers);
    }
    void Type(const QString& AText)
    {
        // The receiver is looked up again for each character because typing opens the list
        // partway. For "sum", 's' goes to the edit and opens the list, then 'u' and 'm' go to the
        // pop-up, which must pass them on to the edit.
        for (const QChar c : AText) {
            QWidget* receiver = QApplication::activePopupWidget();
            QTest::keyClicks(receiver ? receiver : Edit, QString(c));
        }
    }

    std::unique_ptr<TestStyleSheet> Sheet;
    QWidget Form;
    TStyledAutocompleteEdit* Edit = nullptr;
    int Selections = 0;
    QObject* Sender = nullptr;
};

} // namespace

TEST_F(AutocompleteTest, TypingListsTheCandidatesThatStartWithTheText)
{
    Type(u"sum"_s);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), Edit->Popup());
    EXPECT_EQ(Listed(), QStringList({u"Summer Sale"_s, u"Summer Hats"_s}));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Edit->text(), u"sum"_s) << "keys typed into the open list reach the edit";
    const QImage shot = TestShots::Write(*Edit->Popup(), u"fmx_autocomplete_list"_s);
    // The selected row in the accent colour of the list's style.
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(shot.width() - 20, 14)), 0xFF2F80EDu);

    // No candidate starts with "sumx", so the list closes while the edit keeps the key.
    Type(u"x"_s);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Edit->text(), u"sumx"_s);

    // Upper case matches too; the list keeps the candidates' spelling.
    Edit->clear();
    Type(u"WI"_s);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Listed(), QStringList({u"Winter"_s}));
}

TEST_F(AutocompleteTest, EmptyingTheText)
{
    // Erasing the last character closes the list.
    Type(u"s"_s);
    ASSERT_TRUE(IsOpen());
    // With the list open, Backspace is sent to the pop-up and still edits the text.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Edit->text(), QString());
    EXPECT_FALSE(IsOpen());

    // Emptying it another way lists every candidate, none selected.
    Type(u"s"_s);
    // Home then Delete removes the 's' with no Backspace.
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Edit->text(), QString());
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(Listed(), QStringList({u"Summer Sale"_s, u"Summer Hats"_s, u"Winter"_s}));
    EXPECT_EQ(Selected(), -1);

    // Enter with no item selected leaves the text as it is.
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit->text(), QString());
    EXPECT_EQ(Selections, 0);
}

TEST_F(AutocompleteTest, EscapeClosesTheListAndClearsTheSelection)
{
    Type(u"sum"_s);
    ASSERT_EQ(Selected(), 0);
    // Escape goes to the open pop-up; the check on the form shows it went no further.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(Form.isVisible()) << "the list took the Escape";

    // With the list closed, Enter chooses nothing.
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit->text(), u"sum"_s);
    EXPECT_EQ(Selections, 0);
}

TEST_F(AutocompleteTest, ATextThatMatchesNothingLeavesNoItemToChoose)
{
    Type(u"sum"_s);
    Type(u"x"_s);
    ASSERT_FALSE(IsOpen());
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit->text(), u"sumx"_s);
    EXPECT_EQ(Selections, 0);
}

TEST_F(AutocompleteTest, ChoosingSetsTheTextAndCallsTheEventOnce)
{
    // "sum" lists Summer Sale at row 0, selected, and Summer Hats at row 1. Down moves the
    // selection to row 1.
    Type(u"sum"_s);
    Key(Qt::Key_Down);
    ASSERT_EQ(Selected(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit->text(), u"Summer Hats"_s);
    // 11 is the length of "Summer Hats": the cursor ends after the chosen text.
    EXPECT_EQ(Edit->cursorPosition(), 11);
    EXPECT_EQ(Selections, 1);
    EXPECT_EQ(Sender, Edit);
    EXPECT_FALSE(IsOpen());

    // A double click on an item chooses it too.
    Edit->clear();
    Type(u"w"_s);
    ASSERT_TRUE(IsOpen());
    QListWidget* list = Edit->ListBox();
    // The rectangle is in viewport coordinates, which is why the clicks below go to the viewport.
    const QPoint center = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    EXPECT_TRUE(IsOpen()) << "a single click only selects";
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    EXPECT_EQ(Edit->text(), u"Winter"_s);
    EXPECT_EQ(Selections, 2);
    EXPECT_FALSE(IsOpen());
}

TEST_F(AutocompleteTest, UpAndDownMoveTheSelection)
{
    const struct
    {
        const char* name;
        QString text; // emptied with Delete when empty: nothing selected
        Qt::Key key;
        int from;
        int to;
    } cases[] = {
        {"down from none to the first", {}, Qt::Key_Down, -1, 0},
        {"up from none to the last", {}, Qt::Key_Up, -1, 2},
        {"down to the next", {}, Qt::Key_Down, 0, 1},
        {"down stops at the last", {}, Qt::Key_Down, 2, 2},
        {"up to the previous", {}, Qt::Key_Up, 2, 1},
        {"up stops at the first", u"sum"_s, Qt::Key_Up, 0, 0},
    };
    // Each case reopens the list from closed. Home then Delete lists all three candidates with
    // none selected, while typed text lists its matches with the first selected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit->Popup()->ClosePopup();
        Edit->clear();
        if (c.text.isEmpty()) {
            Type(u"s"_s);
            Key(Qt::Key_Home);
            Key(Qt::Key_Delete);
        } else {
            Type(c.text);
        }
        ASSERT_TRUE(IsOpen());
        // For from = -1 the selection is also cleared, so the case starts with nothing selected.
        Edit->ListBox()->setCurrentRow(c.from);
        if (c.from < 0)
            Edit->ListBox()->clearSelection();
        Key(c.key);
        EXPECT_EQ(Selected(), c.to);
    }
}

TEST_F(AutocompleteTest, CtrlSpaceListsTheMatchesOfTheCurrentText)
{
    const struct
    {
        const char* name;
        QString text;
        QStringList listed;
        int selected;
    } cases[] = {
        {"empty text: every candidate", {}, {u"Summer Sale"_s, u"Summer Hats"_s, u"Winter"_s}, -1},
        {"a prefix: its matches", u"win"_s, {u"Winter"_s}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text set from code does not open the list, so Ctrl+Space is what opens it. The closing
        // Escape readies the next case.
        Edit->setText(c.text);
        ASSERT_FALSE(IsOpen());
        Key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(IsOpen());
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Edit->text(), c.text);
        Key(Qt::Key_Escape);
    }
}

TEST_F(AutocompleteTest, TheListIsAsWideAsTheEditAndShowsAtMostEightItems)
{
    QStringList candidates;
    // The padding makes "Item 01" to "Item 12". So "i" matches the twelve items but no gift, and
    // "item 1" matches Item 10, 11 and 12.
    for (int i = 1; i <= 12; ++i)
        candidates.append(u"Item %1"_s.arg(i, 2, 10, QChar(u'0')));
    candidates << u"Gift card"_s << u"Gift wrap"_s;
    SetCandidates(candidates);
    // The cap on visible rows: above it the list scrolls, as in the twelve-match case.
    EXPECT_EQ(Edit->DropDownCount(), 8);

    const struct
    {
        const char* name;
        QString typed;
        int listed;
        int shown;
    } cases[] = {
        {"twelve matches", u"i"_s, 12, 8},
        {"three matches", u"item 1"_s, 3, 3},
        {"two matches", u"gift"_s, 2, 2},
        {"one match", u"gift c"_s, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit->Popup()->ClosePopup();
        Edit->clear();
        Type(c.typed);
        ASSERT_TRUE(IsOpen());
        QListWidget* list = Edit->ListBox();
        ASSERT_EQ(list->count(), c.listed);
        // Room for the rows shown, and not for one more.
        EXPECT_GE(list->viewport()->height(), c.shown * TStyledAutocompleteEdit::CItemHeight);
        EXPECT_LT(list->viewport()->height(), (c.shown + 1) * TStyledAutocompleteEdit::CItemHeight);
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 28);
        // Exactly the rows shown and the list's frame: no blank below them;
        // the pop-up 4 higher, 2 above the list and 2 below.
        const QMargins frame = list->contentsMargins();
        EXPECT_EQ(list->viewport()->height(), c.shown * TStyledAutocompleteEdit::CItemHeight);
        EXPECT_EQ(Edit->Popup()->height(),
                  c.shown * TStyledAutocompleteEdit::CItemHeight + frame.top() + frame.bottom()
                      + 4);
        EXPECT_EQ(list->geometry().top(), 2);
        // QRect::bottom is top + height - 1, so height - 3 leaves two pixels between the list and
        // the pop-up's lower edge.
        EXPECT_EQ(list->geometry().bottom(), Edit->Popup()->height() - 3);
        // The absolute height for the two-row case catches a change in item height or frame that
        // the relations above would still allow.
        if (c.shown == 2) {
            EXPECT_EQ(Edit->Popup()->height(), 62);
        }
        EXPECT_EQ(Edit->Popup()->width(), Edit->width());
        // The pop-up opens at the edit's lower edge, in global coordinates, aligned with its left
        // side.
        EXPECT_EQ(Edit->Popup()->geometry().top(),
                  Edit->mapToGlobal(QPoint(0, Edit->height())).y());
        EXPECT_EQ(Edit->Popup()->geometry().left(), Edit->mapToGlobal(QPoint(0, 0)).x());
        TestShots::Write(*Edit->Popup(), u"fmx_autocomplete_%1"_s.arg(c.listed));
    }

    // A new size of the edit is the list's new width.
    Edit->setFixedWidth(200);
    // The layout applies the fixed width on its own turn, so the test waits for it before reading
    // the pop-up.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Edit->width() == 200; }));
    EXPECT_EQ(Edit->Popup()->width(), 200);
}

TEST_F(AutocompleteTest, TheDataChannelIgnoresValuesOfAnotherType)
{
    // Each call below is wrong in one way only: a plain string, a QVariantList rather than a
    // QStringList, an int for the event, or the key spelt with capitals, which also shows that
    // keys match case.
    const QStringList before = Edit->LookupValues();
    Edit->SetData(u"lookup_list"_s, u"Summer Sale"_s);
    Edit->SetData(u"lookup_list"_s, QVariantList {u"Spring"_s});
    Edit->SetData(u"on_select_item"_s, 1);
    Edit->SetData(u"Lookup_List"_s, QVariant::fromValue(QStringList {u"Spring"_s}));
    EXPECT_EQ(Edit->LookupValues(), before);

    Type(u"winter"_s);
    Key(Qt::Key_Return);
    // "winter" lists Winter selected at row 0, and Enter calls the fixture's counter. The int set
    // above did not replace it.
    EXPECT_EQ(Selections, 1) << "the selection event is the one set first";
}
