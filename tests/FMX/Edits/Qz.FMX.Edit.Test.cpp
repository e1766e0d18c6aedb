/*
 * Checks the one-line edit in three parts. A filter refuses typed keys and pastes outside its
 * character set and shows a tool tip. An OnValidate handler runs when the edit commits, by Enter
 * or by losing focus after a change, and may rewrite the text. The kit's helpers turn off the
 * border and set the background of edit, memo and check box alike. Each test builds its own
 * widgets; the validation test installs a main-thread exception hook and removes it with a scope
 * guard.
 */
#include "QtPrinters.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.Threading.h"
#include "TestShots.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QzEditTest, FilterCharKeepsOtherCharactersOutVisibly)
{
    TQzEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // The filter is the set of characters that may be typed.
    edit.SetFilterChar(u"0123456789"_s);
    QTest::keyClicks(&edit, u"1"_s);
    EXPECT_FALSE(QToolTip::isVisible());
    // 'a' is refused and shows the tool tip, and '2' still gets in after it.
    QTest::keyClicks(&edit, u"a2"_s);
    EXPECT_EQ(edit.text(), u"12"_s);
    EXPECT_TRUE(QToolTip::isVisible()) << "the refused key is seen";
    EXPECT_EQ(QToolTip::text(), u"Only these characters can be typed here: 0123456789"_s);
    QToolTip::hideText();
    // The whole paste is refused because of the 'x', not only the 'x'.
    QApplication::clipboard()->setText(u"3x"_s);
    edit.paste();
    EXPECT_EQ(edit.text(), u"12"_s) << "a paste with a foreign character is refused";

    // Code may set any text; what it holds may stay, nothing more comes in.
    edit.setText(u"3.5"_s);
    // Moves the cursor to the end without selecting.
    edit.end(false);
    // '7' passes the filter, and '.' is refused although one '.' is already in the text.
    QTest::keyClicks(&edit, u"7."_s);
    EXPECT_EQ(edit.text(), u"3.57"_s);
    // Cursor before the '.', so Delete leaves "357" and the cursor at 1.
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, u"."_s);
    EXPECT_EQ(edit.text(), u"357"_s) << "once deleted, it cannot come back";

    // An empty filter lets everything through. The cursor is still at 1 after the refused '.', so
    // 'x' gives "3x57".
    edit.SetFilterChar(QString());
    QTest::keyClicks(&edit, u"x"_s);
    EXPECT_EQ(edit.text(), u"3x57"_s);
}

TEST(QzEditTest, ValidationRunsWhenTheEditCommits)
{
    QWidget form;
    auto* edit = new TQzEdit(&form);
    auto* other = new TQzEdit(&form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    int calls = 0;
    // The handler gets the text by reference; what it leaves there becomes the edit's text.
    edit->OnValidate = [&](QObject* ASender, QString& AText) {
        EXPECT_EQ(ASender, edit);
        ++calls;
        AText = AText.toUpper();
    };
    QSignalSpy edited(edit, &QLineEdit::textEdited);

    edit->setFocus();
    QTest::keyClicks(edit, u"ab"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(edit->text(), u"AB"_s);
    // The last textEdited carries the validated text, so listeners see "AB" as the user's edit.
    EXPECT_EQ(edited.constLast().constFirst().toString(), u"AB"_s) << "announced as the user's";

    // Adds 'c' at the end, giving "ABc", so leaving counts as a change and the handler makes it
    // "ABC".
    QTest::keyClicks(edit, u"c"_s);
    other->setFocus();
    EXPECT_EQ(calls, 2) << "leaving after a change commits";
    EXPECT_EQ(edit->text(), u"ABC"_s);

    edit->setReadOnly(true);
    edit->setText(u"d"_s);
    edit->Validate();
    EXPECT_EQ(edit->text(), u"d"_s) << "a read-only edit is not validated";

    // A handler that raises leaves the text and reaches the exception hook.
    edit->setReadOnly(false);
    int reported = 0;
    TMainThread::SetExceptionHook([&](const std::exception_ptr&, const QString&) { ++reported; });
    // Clears the hook however the test ends, so later tests do not count into this lambda.
    const auto restore = qScopeGuard([] { TMainThread::SetExceptionHook(nullptr); });
    edit->OnValidate = [](QObject*, QString& AText) {
        AText = u"changed"_s;
        throw Exception(u"refused"_s);
    };
    edit->Validate();
    EXPECT_EQ(reported, 1);
    // The handler's change to AText is dropped when it throws.
    EXPECT_EQ(edit->text(), u"d"_s);
}

TEST(QzEditTest, TheEditorsAreKitControlsWithBackgroundAndBorder)
{
    TQzEdit edit;
    TQzMemo memo;
    TQzCheckBox box;
    box.setText(u"Taxable"_s);
    EXPECT_EQ(edit.StyleLookup(), u"editstyle"_s);
    EXPECT_EQ(memo.StyleLookup(), u"memostyle"_s);
    EXPECT_EQ(box.StyleLookup(), u"checkboxstyle"_s);
    EXPECT_FALSE(memo.WordWrap());
    memo.SetWordWrap(true);
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // The point (150, 20) lies inside each 160 by 40 editor and right of where the check box draws
    // its indicator.
    constexpr TAlphaColor grey = 0xFFE0E0E0;
    for (QWidget* editor : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&memo),
                            static_cast<QWidget*>(&box)}) {
        SCOPED_TRACE(editor->metaObject()->className());
        editor->resize(160, 40);
        EXPECT_TRUE(TControlHelper::HTryTurnOffBorder(editor));
        TControlHelper::HTrySetBGColor(editor, grey, true);
        const QImage shot = TestShots::Write(
            *editor, u"fmx_kit_editor_"_s + QString::fromLatin1(editor->metaObject()->className()));
        EXPECT_EQ(TestShots::ColorAt(shot, QPoint(150, 20)), grey);
    }
    // The check box shows Qt's indicator on a clear background.
    TQzCheckBox plain;
    plain.resize(160, 40);
    // A fully transparent background. The loop below scans x 0 to 29 on the middle row for any
    // pixel with alpha.
    TControlHelper::HTrySetBGColor(&plain, 0x00000000, true);
    const QImage shot = TestShots::Write(plain, u"fmx_kit_editor_checkbox_clear"_s);
    bool indicator = false;
    for (int x = 0; x < 30; ++x)
        indicator = indicator || qAlpha(TestShots::ColorAt(shot, QPoint(x, 20))) > 0;
    EXPECT_TRUE(indicator);
}
