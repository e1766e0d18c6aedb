/*
 * Checks that TQzAction::Assign copies the text, checked state, enabled state and shortcut of
 * another action. It takes the path name only when the source is also a TQzAction. A plain QAction
 * leaves the target's path name as it was.
 */
#include "Qz.FMX.Actions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ActionTest, AssignTakesThePathNameFromAnotherKitAction)
{
    TQzAction source;
    source.setText(u"&Settings"_s);
    source.setCheckable(true);
    source.setChecked(true);
    source.setEnabled(false);
    source.setShortcut(QKeySequence(u"Ctrl+,"_s));
    source.SetPathName(u"path_settings"_s);

    TQzAction target;
    // The target starts with no path name, so the later match can only come from Assign.
    EXPECT_TRUE(target.PathName().isEmpty());
    target.Assign(&source);
    EXPECT_EQ(target.PathName(), u"path_settings"_s);
    EXPECT_EQ(target.text(), u"&Settings"_s);
    EXPECT_TRUE(target.isChecked());
    EXPECT_FALSE(target.isEnabled());
    EXPECT_EQ(target.shortcut(), QKeySequence(u"Ctrl+,"_s));

    // A plain action brings no path name: the target keeps its own.
    QAction plain(u"Plain"_s);
    target.Assign(&plain);
    EXPECT_EQ(target.text(), u"Plain"_s);
    EXPECT_EQ(target.PathName(), u"path_settings"_s);
}
