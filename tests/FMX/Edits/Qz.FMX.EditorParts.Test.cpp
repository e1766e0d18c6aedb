/*
 * Checks that the kit's border and background helpers work on a combo box, a combo edit and a
 * number box. It also checks that a sheet rule on a combo box's border shape becomes that combo
 * box's own Qt style sheet. CPartEditors pairs a name with a factory for each kind. The first test
 * loops over them and owns each editor through a unique_ptr. It grabs the editor to get it styled,
 * then applies the helpers and checks the style sheet text and a pixel.
 */
#include "QtPrinters.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.NumberBox.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TEditorKind
{
    const char* name;
    // Returns a new widget without a parent; the caller takes ownership.
    std::function<QWidget*()> create;
};

const TEditorKind CPartEditors[] = {
    {"combo box",
     [] {
         auto* combo = new TQzComboBox;
         combo->addItem(u"Active"_s);
         return combo;
     }},
    {"combo edit",
     [] {
         auto* combo = new TQzStyledComboEdit;
         combo->addItem(u"Active"_s);
         return combo;
     }},
    {"number box",
     [] {
         return new TQzNumberBox;
     }},
};

} // namespace

TEST(EditorPartsTest, TheHelpersBlendAnEditorIntoItsRow)
{
    for (const TEditorKind& kind : CPartEditors) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QWidget> editor(kind.create());
        editor->resize(160, 30);
        // The property grid connects to an editor it has made; the style is
        // applied by the time the editor first paints.
        QSignalSpy applied(editor.get(), SIGNAL(applyStyleLookup()));
        // Renders the widget offscreen, which polishes and paints it without showing it.
        editor->grab();
        EXPECT_GE(applied.count(), 1);
        EXPECT_EQ(editor->styleSheet(), QString()) << "untouched parts keep Qt's look";

        EXPECT_TRUE(TControlHelper::HTryTurnOffBorder(editor.get()));
        EXPECT_TRUE(editor->styleSheet().contains(u"border: none"_s))
            << editor->styleSheet().toStdString();
        EXPECT_FALSE(editor->styleSheet().contains(u"background"_s));

        constexpr TAlphaColor red = 0xFFFF0000;
        // The helper returns the colour that was in place before: the palette's base colour at
        // first, red on the second call.
        EXPECT_EQ(TControlHelper::HTrySetBGColor(editor.get(), red, true),
                  editor->palette().color(QPalette::Base).rgba());
        EXPECT_TRUE(editor->styleSheet().contains(u"background: rgba(255, 0, 0, 255)"_s));
        const QImage shot = TestShots::Write(
            *editor, u"fmx_editor_blended_"_s + QString::fromLatin1(kind.name).replace(u' ', u'_'));
        // (100, 15) is inside the 160 by 30 field, where the new background shows.
        EXPECT_EQ(TestShots::ColorAt(shot, QPoint(100, 15)), red);

        // Transparent, as on a row that can be edited.
        EXPECT_EQ(TControlHelper::HTrySetBGColor(editor.get(), 0x00000000, true), red);
        EXPECT_TRUE(editor->styleSheet().contains(u"background: rgba(0, 0, 0, 0)"_s));
    }
}

TEST(EditorPartsTest, TheSheetStylesTheParts)
{
    const TestStyleSheet sheet(uR"(
        TQzComboBox TStyleShape#border {
            qproperty-stroke: #FF2F80ED; qproperty-strokeThickness: 2; qproperty-xRadius: 3;
        }
    )"_s);
    TQzComboBox combo;
    combo.ensurePolished();
    // The shape's stroke and radius become the combo box's border and border-radius. The ARGB hex
    // stroke becomes rgba with alpha last.
    EXPECT_EQ(combo.styleSheet(),
              u"TQzComboBox { border: 2px solid rgba(47, 128, 237, 255); border-radius: 3px; }"_s);
    // Another editor is not touched.
    TQzNumberBox box;
    box.ensurePolished();
    EXPECT_EQ(box.styleSheet(), QString());
}
