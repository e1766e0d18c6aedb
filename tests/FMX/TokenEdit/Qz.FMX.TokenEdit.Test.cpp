/*
 * Tests the token edit: Return in its input splits the text at commas, trims each part and keeps
 * only new parts of the minimum length. The tokens are laid out in rows inside a scrolled content
 * widget, and remove buttons take them out. The Items string list acts as a view of the tokens,
 * and a style builds the input and the tokens' look. Further tests cover a field link and creation
 * by class name. The fixture shows an edit under the application's sheet and counts OnChange
 * calls; tests compare that count with the changed signal to show one change per update.
 */
#include "QtPrinters.h"
#include "Qz.Data.DataSet.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.System.h"
#include "TestAppSheet.h"
#include "TestShots.h"
#include "TestStyleSheet.h"
#include "TokenEditTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A token edit with the application's sheet, shown off screen, counting its
// change events.
class TokenEditTest : public ::testing::Test
{
protected:
    TokenEditTest()
    {
        // Every OnChange must name the edit as its sender; Changes counts the calls for the tests
        // to reset and compare.
        Edit.OnChange = [this](QObject* ASender) {
            EXPECT_EQ(ASender, &Edit);
            ++Changes;
        };
        Edit.show();
    }

    // The token texts in their order.
    QStringList Tokens() const { return Edit.Items().ToStringList(); }

    // Puts AText into the input and presses Return there.
    void TypeAndReturn(const QString& AText)
    {
        // The input exists only once the style has built it, which happens when the edit is
        // polished by being shown.
        ASSERT_NE(Edit.Edit(), nullptr);
        Edit.Edit()->setText(AText);
        QTest::keyClick(Edit.Edit(), Qt::Key_Return);
    }

    // Sizes the edit so that its view, and so its content, is AWidth wide.
    void SetContentWidth(int AWidth)
    {
        // Adds the frame and scroll-bar room, the edit's width minus the viewport's, so the
        // viewport comes out exactly AWidth wide.
        Edit.resize(AWidth + Edit.width() - Edit.viewport()->width(), 240);
        QCoreApplication::processEvents(); // scroll bars show or hide in a queued call
        ASSERT_EQ(Edit.viewport()->width(), AWidth);
    }

    TestStyleSheet Sheet {TestAppSheet()};
    TTokenEdit Edit;
    int Changes = 0;
};

} // namespace

TEST_F(TokenEditTest, ReturnAddsEachTrimmedPartWhenLongEnoughAndNew)
{
    struct TCase
    {
        const char* name;
        int minTokenLength;
        QStringList present;
        QString typed;
        QStringList tokens;
    };
    // Each case gives the minimum length, the tokens already present, the typed text and the
    // tokens expected after Return. Only A to Z fold for the duplicate check, so Ä and ä count as
    // different.
    const TCase cases[] = {
        {"two letters are too short", 3, {}, u"ab"_s, {}},
        {"blanks around are trimmed", 3, {}, u" abc "_s, {u"abc"_s}},
        {"control characters are trimmed", 3, {}, u"\tabc\u0001"_s, {u"abc"_s}},
        {"too short once trimmed", 3, {}, u"  ab  "_s, {}},
        {"blanks inside stay", 3, {}, u"summer sale"_s, {u"summer sale"_s}},
        {"present in another letter case", 3, {u"sale"_s}, u"Sale"_s, {u"sale"_s}},
        {"only A to Z fold", 3, {u"\u00e4bc"_s}, u"\u00c4bc"_s, {u"\u00e4bc"_s, u"\u00c4bc"_s}},
        {"a longer minimum", 5, {}, u"abcd"_s, {}},
        {"as long as the minimum", 5, {}, u"abcde"_s, {u"abcde"_s}},
        {"each part between commas", 3, {}, u"red, blue"_s, {u"red"_s, u"blue"_s}},
        {"each part on its own", 3, QStringList {u"sale"_s}, u" new ,ab,Sale,,new,eco"_s,
         QStringList {u"sale"_s, u"new"_s, u"eco"_s}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Edit.SetMinTokenLength(c.minTokenLength);
        // SetItems replaces all tokens, so each case starts from its own present list.
        Edit.SetItems(c.present);
        Changes = 0;
        QSignalSpy changed(&Edit, &TCustomTokenEdit::changed);
        TypeAndReturn(c.typed);
        EXPECT_EQ(Tokens(), c.tokens);
        // At most one change per Return, for all new tokens together. For example, the last case
        // adds new and eco to sale: 3 > 1 tokens, so one change; when every part is rejected,
        // none.
        const int changes = c.tokens.size() > c.present.size() ? 1 : 0;
        EXPECT_EQ(Changes, changes) << "one change for the new tokens, none otherwise";
        EXPECT_EQ(changed.count(), changes);
        EXPECT_TRUE(Edit.Edit()->text().isEmpty()) << "the input is emptied in any case";
    }
}

TEST(TokenEditSettingsTest, DefaultsAndClampedValues)
{
    TTokenEdit edit;
    EXPECT_EQ(edit.size(), QSize(200, 120));
    EXPECT_EQ(edit.ItemHeight(), 28);
    EXPECT_EQ(edit.HorizontalGap(), 4);
    EXPECT_EQ(edit.VerticalGap(), 4);
    EXPECT_EQ(edit.MinTokenLength(), 3);
    EXPECT_EQ(edit.StyleLookup(), u"tokeneditstyle"_s);

    // Values below 3 are raised to 3; larger ones are kept.
    for (const auto& [written, stored] :
         {std::pair {1, 3}, {2, 3}, {-5, 3}, {3, 3}, {4, 4}, {12, 12}}) {
        edit.SetMinTokenLength(written);
        EXPECT_EQ(edit.MinTokenLength(), stored) << "MinTokenLength " << written;
    }
    // Heights below 20 are raised to 20.
    for (const auto& [written, stored] : {std::pair {10, 20}, {19, 20}, {20, 20}, {32, 32}}) {
        edit.SetItemHeight(written);
        EXPECT_EQ(edit.ItemHeight(), stored) << "ItemHeight " << written;
    }
}

TEST_F(TokenEditTest, TokensFlowInRowsAcrossTheContent)
{
    // Content 200 wide: two tokens of 90 and a gap of 4 take 184, and a third would end at 278, so
    // it starts the next row at 28 + 4 = 32.
    SetContentWidth(200);
    QList<TTokenEditItem*> tokens;
    for (const float width : {90.0f, 90.0f, 90.0f}) {
        tokens.append(new TFixedWidthToken(width));
        Edit.AddObject(tokens.last());
    }
    EXPECT_EQ(tokens[0]->geometry(), QRect(0, 0, 90, 28));
    EXPECT_EQ(tokens[1]->geometry(), QRect(94, 0, 90, 28));
    EXPECT_EQ(tokens[2]->geometry(), QRect(0, 32, 90, 28));
    // Height 60 is two rows of 28 with one gap of 4 between them.
    EXPECT_EQ(Edit.Content()->size(), QSize(200, 60)) << "as wide as the view, as high as the rows";

    // Wider than the content: clipped, and alone on its row.
    tokens.append(new TFixedWidthToken(300));
    Edit.AddObject(tokens.last());
    tokens.append(new TFixedWidthToken(90));
    Edit.AddObject(tokens.last());
    // The 300-wide token starts a new row at 64 and is cut to the content width of 200; the next
    // token goes on the row at 96.
    EXPECT_EQ(tokens[3]->geometry(), QRect(0, 64, 200, 28));
    EXPECT_EQ(tokens[4]->geometry(), QRect(0, 96, 90, 28));

    // Only visible tokens take room.
    tokens[1]->hide();
    // With the second token hidden, the third moves into its place at x 94.
    EXPECT_EQ(tokens[2]->geometry(), QRect(94, 0, 90, 28));
    tokens[1]->show();
    EXPECT_EQ(tokens[2]->geometry(), QRect(0, 32, 90, 28));

    // Gaps and row height are only stored; they count from the next layout.
    Edit.SetHorizontalGap(10);
    Edit.SetVerticalGap(6);
    Edit.SetItemHeight(30);
    // Unchanged, since the setters only store the values.
    EXPECT_EQ(tokens[2]->geometry(), QRect(0, 32, 90, 28));
    Edit.RealignContent();
    // After the layout, tokens in a row are 6 apart (96 = 90 + 6) and rows are 10 apart (40 = 30 +
    // 10), so the value given to SetVerticalGap spaces tokens across and SetHorizontalGap spaces
    // rows.
    EXPECT_EQ(tokens[1]->geometry(), QRect(96, 0, 90, 30));
    EXPECT_EQ(tokens[2]->geometry(), QRect(0, 40, 90, 30));

    // Margins of the first token add to every row's height.
    TControlHelper::HSetMargins(tokens[0], QMarginsF(2, 3, 2, 1));
    Edit.RealignContent();
    EXPECT_EQ(tokens[0]->geometry(), QRect(2, 3, 94, 34));
    // The row height is the first token's 30 plus its top and bottom margins of 3 and 1, which
    // gives the second token 34 as well.
    EXPECT_EQ(tokens[1]->geometry(), QRect(100, 0, 90, 34));
}

TEST_F(TokenEditTest, ARemoveButtonTakesItsTokenOutAndDeletesItLater)
{
    Edit.SetItems({u"alpha"_s, u"beta"_s, u"gamma"_s});
    EXPECT_EQ(Changes, 0) << "copying strings into the tokens is one update";
    // The QPointer lets the test see when the removed token is actually destroyed.
    QPointer<TTokenEditItem> beta = Edit.ItemByIndex(1);
    const QPoint betaPlace = beta->pos();
    auto* remove = beta->findChild<QToolButton*>(u"btnRemove"_s);
    ASSERT_NE(remove, nullptr);
    QSignalSpy changed(&Edit, &TCustomTokenEdit::changed);

    // The click removes the token from inside the button's own handler and reports one change.
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Tokens(), QStringList({u"alpha"_s, u"gamma"_s}));
    EXPECT_EQ(Edit.ItemByIndex(1)->pos(), betaPlace) << "the next token takes its place";
    ASSERT_FALSE(beta.isNull()) << "never deleted inside its own click";
    // Detached from the edit but kept alive until deferred deletions run.
    EXPECT_EQ(beta->parent(), nullptr);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(beta.isNull());
}

TEST_F(TokenEditTest, ItemsAreAViewOfTheTokens)
{
    TTokenStrings& items = Edit.Items();
    // Add returns the new index, or -1 when the text is already present ignoring A to Z case;
    // AddToken returns null for the same reason, so only the two real additions count as changes.
    EXPECT_EQ(items.Add(u"alpha"_s), 0);
    EXPECT_EQ(items.Add(u"beta"_s), 1);
    EXPECT_EQ(items.Add(u"ALPHA"_s), -1) << "present, ignoring the case of A to Z";
    EXPECT_EQ(Edit.AddToken(u"Beta"_s), nullptr);
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(items.IndexOf(u"BETA"_s), 1);
    EXPECT_EQ(items.IndexOf(u"gamma"_s), -1);
    // Each token's text is followed by a line feed.
    EXPECT_EQ(items.Text(), u"alpha\nbeta\n"_s);
    EXPECT_EQ(Edit.ItemsText(), items.Text());

    // Insert and Put check nothing and report nothing.
    items.Insert(0, u"beta"_s);
    items.Put(2, u"alpha"_s);
    EXPECT_EQ(Tokens(), QStringList({u"beta"_s, u"alpha"_s, u"alpha"_s}));
    EXPECT_EQ(Changes, 2);

    // Objects are attached, not owned.
    auto* attached = new QObject;
    items.PutObject(1, attached);
    EXPECT_EQ(items.GetObject(1), attached);
    delete attached;
    EXPECT_EQ(items.GetObject(1), nullptr);

    // Exchange swaps the tokens and their places.
    items.Put(2, u"gamma"_s);
    TTokenEditItem* beta = Edit.ItemByIndex(0);
    TTokenEditItem* gamma = Edit.ItemByIndex(2);
    // Exchange swaps the token objects: gamma moves to the first place at 0,0, and beta is laid
    // out after alpha.
    items.Exchange(0, 2);
    EXPECT_EQ(Tokens(), QStringList({u"gamma"_s, u"alpha"_s, u"beta"_s}));
    EXPECT_EQ(gamma->pos(), QPoint(0, 0));
    const TTokenEditItem* alpha = Edit.ItemByIndex(1);
    EXPECT_GT(std::pair(beta->y(), beta->x()), std::pair(alpha->y(), alpha->x()))
        << "laid out again: beta after alpha";
    EXPECT_EQ(Changes, 2);

    // An index without token.
    EXPECT_THROW(items.Get(3), EListError);
    EXPECT_THROW(items.Put(-1, u"x"_s), EListError);
    EXPECT_THROW(items.Exchange(0, 3), EListError);
    EXPECT_THROW(items.Insert(4, u"x"_s), EListError);
    EXPECT_EQ(Edit.ItemByIndex(-1), nullptr);
    EXPECT_EQ(Edit.ItemByIndex(3), nullptr);
    items.Delete(3);
    EXPECT_EQ(Changes, 2);

    QPointer<TTokenEditItem> deleted = Edit.ItemByIndex(1);
    items.Delete(1);
    // Delete destroys the token at once, unlike the remove button, and reports one change.
    EXPECT_TRUE(deleted.isNull());
    EXPECT_EQ(Changes, 3);

    // Inside an update nothing is reported, neither then nor at its end.
    items.BeginUpdate();
    items.Add(u"delta"_s);
    items.Delete(0);
    items.EndUpdate();
    // Neither the Add nor the Delete inside the update was reported, even at EndUpdate.
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(Tokens(), QStringList({u"beta"_s, u"delta"_s}));
    EXPECT_EQ(Edit.ItemByIndex(1)->y(), 0) << "laid out at the end of the update";

    // Text is read line by line, whatever ends a line.
    Edit.SetItemsText(u"x\r\ny\rz\n\nw\nX\n"_s);
    // CR LF, CR and LF each end a line. The empty line stays as an empty token, one-letter texts
    // are kept because the minimum length is not applied on this path, and X is dropped as a
    // case-insensitive duplicate of x.
    EXPECT_EQ(Tokens(), QStringList({u"x"_s, u"y"_s, u"z"_s, u""_s, u"w"_s}));
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    // Clear empties the list without reporting a change.
    EXPECT_EQ(Changes, 3);
}

TEST_F(TokenEditTest, TheStyleGivesTheBoxTheInputAndTheTokensTheirLook)
{
    ASSERT_NE(Edit.Edit(), nullptr);
    // The input is inset 8 on each side of the 200-wide box, so it is 200 - 16 = 184 wide.
    EXPECT_EQ(Edit.Edit()->geometry(), QRect(8, 8, 184, 28)) << "at the top, inset 8";
    // The view starts 5 below the input (8 + 28 + 5 = 41) and fills the rest down to the bottom
    // inset: 120 - 41 - 8 = 71.
    EXPECT_EQ(Edit.viewport()->geometry(), QRect(8, 41, 184, 71)) << "5 below the input";

    TTokenEditItem* sale = Edit.AddToken(u"Summer & sale"_s);
    ASSERT_NE(sale, nullptr);
    auto* text = sale->findChild<QLabel*>(u"text"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), u"Summer & sale"_s);
    // The text's advance is rounded up, and 40 is added for padding and the remove button.
    const int textWidth
        = int(std::ceil(QFontMetricsF(text->font()).horizontalAdvance(u"Summer & sale"_s)));
    EXPECT_EQ(sale->width(), textWidth + 40) << "text, padding and the remove button";
    EXPECT_GE(text->width(), textWidth);

    // A text wider than the content: the token is clipped to it.
    TTokenEditItem* wide = Edit.AddToken(QString(80, u'W'));
    // Placed on the second row at 32 and cut to the content width of 184.
    EXPECT_EQ(wide->geometry(), QRect(0, 32, 184, 28));
    // Its text ends in "…" instead of a letter cut in half; its remove
    // button stays within reach.
    auto* wideText = wide->findChild<QLabel*>(u"text"_s);
    ASSERT_NE(wideText, nullptr);
    EXPECT_TRUE(wideText->text().endsWith(u'\u2026')) << qPrintable(wideText->text());
    EXPECT_TRUE(wideText->text().startsWith(u"WWW"_s));
    EXPECT_LE(wideText->fontMetrics().horizontalAdvance(wideText->text()), wideText->width());
    // Text keeps all 80 letters; only the label shows them shortened.
    EXPECT_EQ(wide->Text(), QString(80, u'W'));
    const auto* remove = wide->findChild<QWidget*>(u"btnRemove"_s);
    ASSERT_NE(remove, nullptr);
    EXPECT_LE(remove->mapTo(wide, QPoint(remove->width(), 0)).x(), wide->width());
    EXPECT_EQ(text->text(), u"Summer & sale"_s) << "a token that fits shows all of it";

    const QImage shot = TestShots::Write(Edit, u"fmx_token_edit"_s);
    const QPoint besideText = sale->mapTo(&Edit, QPoint(4, sale->height() / 2));
    // The pixel 4 in from the token's left edge lies outside its label and shows the token's own
    // background.
    EXPECT_EQ(TestShots::ColorAt(shot, besideText), 0xFFE7EDF3u) << "the token's background";
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(4, Edit.height() - 4)), 0xFFFFFFFFu)
        << "the box is white";

    // Enough tokens to scroll: the bar is slim and the content keeps to the view.
    for (int i = 0; i < 12; ++i)
        Edit.AddToken(u"token %1"_s.arg(i));
    // Scroll bars show or hide in a queued call, which this runs.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Edit.verticalScrollBar()->isVisible());
    EXPECT_EQ(Edit.verticalScrollBar()->width(), 8);
    EXPECT_EQ(Edit.Content()->width(), Edit.viewport()->width());
    EXPECT_GT(Edit.Content()->height(), Edit.viewport()->height());
    TestShots::Write(Edit, u"fmx_token_edit_scrolling"_s);
}

TEST(TokenEditStyleTest, ThePromptIsKeptWhileUnstyledAndGoesToEveryNewInput)
{
    const TestStyleSheet sheet(TestAppSheet());
    TTokenEdit edit;
    edit.SetTextPrompt(u"Tags name"_s);
    EXPECT_EQ(edit.Edit(), nullptr) << "unstyled until polished";
    EXPECT_EQ(edit.TextPrompt(), u"Tags name"_s);

    edit.ensurePolished();
    ASSERT_NE(edit.Edit(), nullptr);
    EXPECT_EQ(edit.Edit()->placeholderText(), u"Tags name"_s);

    edit.Edit()->setText(u"half typed"_s);
    const QPointer<TQzEdit> before = edit.Edit();
    // Applying the style again rebuilds the parts and so makes a new input, which gets the stored
    // prompt and the text typed so far.
    edit.ApplyStyleLookup();
    ASSERT_NE(edit.Edit(), nullptr);
    EXPECT_NE(edit.Edit(), before.data()) << "a new style builds a new input";
    EXPECT_EQ(edit.Edit()->placeholderText(), u"Tags name"_s);
    EXPECT_EQ(edit.Edit()->text(), u"half typed"_s) << "what the user typed is kept";

    // A lookup without a builder leaves no input, yet the prompt is still stored.
    edit.SetStyleLookup(u"nostyle"_s);
    EXPECT_EQ(edit.Edit(), nullptr);
    edit.SetTextPrompt(u"Other"_s);
    EXPECT_EQ(edit.TextPrompt(), u"Other"_s);
}

TEST(TokenEditStyleTest, ATokenOutsideAnEditHasAButtonThatDoesNothing)
{
    const TestStyleSheet sheet(TestAppSheet());
    QWidget form;
    auto* token = new TTokenEditItem(&form);
    token->SetText(QString(40, u'W'));
    form.show();
    // Outside a token edit, clicking remove has nothing to take the token out of, and it stays a
    // child of the form even after deferred deletions run.
    EXPECT_EQ(token->TokenEdit(), nullptr);
    auto* remove = token->findChild<QToolButton*>(u"btnRemove"_s);
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(token->parent(), &form);
    EXPECT_EQ(token->width(), 70 + 40) << "its text measured against the default width";
}

TEST(TokenEditLinkTest, AFieldLinkShowsAndTakesTheTokensAsLines)
{
    const TestStyleSheet sheet(TestAppSheet());
    TFDMemTable table;
    table.CreateField(u"tags"_s, TFieldType::String);
    table.Open();
    table.Append();
    // Each line of the field value becomes a token.
    table.FieldByName(u"tags"_s).SetAsString(u"Summer\nSale\n"_s);
    table.Post();
    TDataSource source(&table);

    TTokenEdit edit;
    edit.show();
    int changes = 0;
    edit.OnChange = [&changes](QObject*) {
        ++changes;
    };
    // Linking the edit to the tags field fills it with the field's current value at once.
    new TFieldEditLink(&edit, &source, u"tags"_s);
    EXPECT_EQ(edit.Items().ToStringList(), QStringList({u"Summer"_s, u"Sale"_s}));
    EXPECT_EQ(table.State(), TDataSetState::Browse) << "showing the value starts no edit";
    EXPECT_EQ(changes, 0);

    edit.Edit()->setText(u"hat"_s);
    // Adding a token puts the table into Edit and writes all tokens back as lines, each ending in
    // a line feed.
    QTest::keyClick(edit.Edit(), Qt::Key_Return);
    EXPECT_EQ(table.State(), TDataSetState::Edit);
    EXPECT_EQ(table.FieldByName(u"tags"_s).AsString(), u"Summer\nSale\nhat\n"_s);
}

TEST(TokenEditKitTest, TheEditAndItsTokensAreMadeByName)
{
    // The kit classes must be registered before Create can find them by name.
    registerKitClasses();
    QWidget form;
    for (const QString& name : {u"TCustomTokenEdit"_s, u"TTokenEdit"_s, u"TTokenEditItem"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Each name creates an object of exactly that class, with the form as its parent.
        QObject* made = TKitClassRegistry::Create(name, &form);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), name);
        EXPECT_EQ(made->parent(), &form);
    }
}
