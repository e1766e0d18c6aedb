#include "QtPrinters.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.UserInput.h"

#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UserInputTest, APastedTextIsOneLineAsTheBoxShowsIt)
{
    const std::pair<QString, QString> cases[] = {
        {u"Oak crate\nwith lid"_s, u"Oak crate with lid"_s},
        {u"Oak crate\r\n\twith lid\n"_s, u"Oak crate  with lid"_s},
        {u"12.50\r\n"_s, u"12.50"_s},
        {u"a\rb\u2028c\u2029d\x0b"
         "e"_s,
         u"a b c d e"_s},
        {u"\n\nx"_s, u"  x"_s},
        {u"plain"_s, u"plain"_s},
    };
    for (const auto& [pasted, line] : cases)
        EXPECT_EQ(TUserInput::OneLine(pasted), line) << pasted.toStdString();
}

// The context menu's Paste of a one-line edit pastes one line, a step of
// its own in the undo history.
TEST(UserInputTest, TheContextMenusPasteIsOneLine)
{
    TQzEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QTest::keyClicks(&edit, u"Oak"_s);
    QApplication::clipboard()->setText(u" crate\nwith lid\n"_s);
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &menuAsked);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(u"&Paste"_s))
            paste = action;
    }
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(edit.text(), u"Oak crate with lid"_s);
    edit.undo();
    EXPECT_EQ(edit.text(), u"Oak"_s);
}

// The user's edit in a control goes on while another window has the focus,
// and ends when the focus goes to another control of the window, or when
// the window is asked to close; a refusal keeps the window open.
TEST(UserInputTest, AnEditEndsWhenTheUserLeavesTheControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TQzEdit;
    auto* other = new TQzEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    int ends = 0;
    bool refuse = false;
    const auto* watch = new TUserEditWatch(*edit, [&] {
        ++ends;
        return !refuse;
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(watch->UserIsAt());

    QWidget another;
    another.show();
    another.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&another));
    EXPECT_EQ(ends, 0) << "another window ends nothing";
    EXPECT_TRUE(watch->UserIsAt());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    refuse = true;
    EXPECT_FALSE(window.close()) << "a refusal keeps the window open";
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(watch->UserIsAt());

    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(watch->UserIsAt());
    EXPECT_TRUE(window.close()) << "nothing goes on to end";
    EXPECT_EQ(ends, 2);
}
