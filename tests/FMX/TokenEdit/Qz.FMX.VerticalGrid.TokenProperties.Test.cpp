/*
 * Tests the token row of a keyed vertical grid. A fixture builds a grid with one "tags" row whose
 * inline editor is a token edit, and counts that editor's change events. One test writes values to
 * the row and checks how they are split into tokens and joined back, without any change being
 * reported. The other test checks the editor's borderless, transparent look, the row height, a
 * screenshot and the read-only state.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.FMX.VerticalGrid.TokenProperties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Qz.Variants.h"
#include "TestAppSheet.h"
#include "TestShots.h"
#include "TestStyleSheet.h"
#include "TokenEditTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A keyed grid with a tags row, shown off screen; the row's token edit counts
// its change events.
class TokenRowTest : public ::testing::Test
{
protected:
    TokenRowTest()
    {
        Grid.resize(420, 300);
        Grid.AddRow(
            u"tags"_s,
            TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowTokenProperties>())
                .SetCaption(u"Tags"_s));
        // qobject_cast gives null if the row's inline editor is not a token edit, so Edit is only
        // usable because the token properties class creates one.
        Edit = qobject_cast<TCustomTokenEdit*>(Grid.GetRow(u"tags"_s)->GetInlineEditor());
        // The handler is attached before any test writes a value, so Changes counts every change
        // event from the start.
        Edit->OnChange = [this](QObject*) {
            ++Changes;
        };
        Grid.show();
    }

    // Declared before Grid, so the style sheet is constructed first and destroyed last, outliving
    // the grid that uses it.
    TestStyleSheet Sheet {TestAppSheet()};
    TQzKeyVerticalGrid Grid;
    TCustomTokenEdit* Edit = nullptr;
    int Changes = 0;
};

} // namespace

TEST_F(TokenRowTest, ValuesAreSplitAtCommasAndJoinedBack)
{
    struct TCase
    {
        const char* name;
        QVariant written;
        QStringList tokens;
        QString read;
    };
    // Each case writes a value and expects the token list and the text read back. For example,
    // "Sale,sale,x" yields Sale and x because the second text counts as present despite its case,
    // and ",b" reads back as "b" because an empty first token adds no comma.
    const TCase cases[] = {
        {"three tokens", u"a,b,c"_s, {u"a"_s, u"b"_s, u"c"_s}, u"a,b,c"_s},
        {"a blank after a comma stays", u"a, b"_s, {u"a"_s, u" b"_s}, u"a, b"_s},
        {"empty gives none", u""_s, {}, u""_s},
        {"Null gives none", VarNull(), {}, u""_s},
        {"Unassigned gives none", QVariant(), {}, u""_s},
        {"an empty part is a token", u"a,,b"_s, {u"a"_s, u""_s, u"b"_s}, u"a,,b"_s},
        {"an empty first token adds no comma", u",b"_s, {u""_s, u"b"_s}, u"b"_s},
        {"a present text is added once", u"Sale,sale,x"_s, {u"Sale"_s, u"x"_s}, u"Sale,x"_s},
        {"short texts are taken too", u"ab"_s, {u"ab"_s}, u"ab"_s},
    };
    // The spy and the Changes counter are checked only after the loop, so a change event from any
    // of the nine writes fails the test.
    QSignalSpy changed(Edit, &TCustomTokenEdit::changed);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing old tokens first makes each case start from a filled edit, so the cases that
        // expect no tokens prove that the write cleared them.
        Grid.SetRowValue(u"tags"_s, u"old,tokens"_s);
        Grid.SetRowValue(u"tags"_s, c.written);
        EXPECT_EQ(Edit->Items().ToStringList(), c.tokens);
        EXPECT_EQ(Grid.GetRowValue(u"tags"_s), QVariant(c.read));
    }
    EXPECT_EQ(Changes, 0) << "writing a value reports no change";
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TokenRowTest, TheEditBlendsIntoTheRow)
{
    auto* background = Edit->FindStyleResource<TStyleShape>(u"background"_s);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->StrokeKind(), TBrushKind::None) << "no border";
    EXPECT_EQ(background->Fill().alpha(), 0) << "transparent";
    ASSERT_NE(Edit->Edit(), nullptr);
    auto* inputBorder = Edit->Edit()->FindStyleResource<TStyleShape>(u"border"_s);
    ASSERT_NE(inputBorder, nullptr);
    EXPECT_EQ(inputBorder->StrokeKind(), TBrushKind::None) << "the input's border is off too";
    EXPECT_EQ(Grid.GetRow(u"tags"_s)->height(), 120) << "the editor's size sets the row's height";

    Grid.SetRowValue(u"tags"_s, u"summer,sale,hats"_s);
    // Pending events are processed so the new tokens are laid out before the screenshot is taken.
    QCoreApplication::processEvents();
    TestShots::Write(Grid, u"fmx_token_edit_row"_s);

    Grid.GetRow(u"tags"_s)->SetIsReadOnly(true);
    EXPECT_FALSE(Edit->isEnabled()) << "no token can be typed or removed";
}
