/*
 * Builds the glyph parts of the styled buttons' looks and keeps them centred.
 * registerStyledButtonLooks registers one builder for each lookup. Run for a control, a builder
 * adds a TStylePath part named "ImgPath" or "glyph". TStyledButton finds these parts by name and
 * centres them each time its style is applied or it is resized.
 */
#include "Shopify.FMX.Buttons.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"

#include <QtCore/QRect>

using namespace Qt::StringLiterals;

namespace {

// These names are shared by the builders and PlaceParts; a part under any other name is never
// placed.
const QString CIconPart = u"ImgPath"_s;
const QString CGlyphPart = u"glyph"_s;

// A look whose one part is a path named AName holding AData.
TStyleBuilders::TBuilder PathLook(const QString& AName, const QString& AData)
{
    // The name and the data are captured by value, so each control the look is applied to gets a
    // path of its own.
    return [AName, AData](TStyledControl& AControl) {
        auto* path = new TStylePath(AName, &AControl.Widget());
        path->SetData(AData);
        path->show();
        AControl.AddStylePart(path);
    };
}

} // namespace

// ---------------------------------------------------------------------------
// TStyledButton

TStyledButton::TStyledButton(QWidget* AParent)
    : TStyledWidget(AParent)
{
}

TStyledButton::~TStyledButton()
{
    TComponentHelper::HDestroying(this);
}

void TStyledButton::ApplyStyle()
{
    PlaceParts();
}

void TStyledButton::resizeEvent(QResizeEvent* AEvent)
{
    QPushButton::resizeEvent(AEvent);
    PlaceParts();
}

void TStyledButton::PlaceParts()
{
    // For a 32 x 32 button, the rect's centre is 15,15 and the box's is 7,7, so the part lands at
    // 8,8, 16 square.
    QRect box(0, 0, CGlyphSize, CGlyphSize);
    box.moveCenter(rect().center());
    for (const QString& name : {CIconPart, CGlyphPart}) {
        // A look without one of the parts leaves FindStyleResource null, and that part is skipped.
        if (QWidget* part = FindStyleResource(name))
            part->setGeometry(box);
    }
}

// ---------------------------------------------------------------------------

void registerStyledButtonLooks()
{
    // Both icon lookups get an empty path, which the button's user fills later.
    for (const QString& lookup : {u"button.green.only.icon"_s, u"button.only.icon"_s})
        TStyleBuilders::Register(lookup, PathLook(CIconPart, QString()));
    TStyleBuilders::Register(u"button.close"_s,
                             PathLook(CGlyphPart, PathIcons().GetPathData(u"path_close"_s)));
    TStyleBuilders::Register(u"spinleftbutton"_s,
                             PathLook(CGlyphPart, TStyledButton::CArrowLeftPath));
    TStyleBuilders::Register(u"spinrightbutton"_s,
                             PathLook(CGlyphPart, TStyledButton::CArrowRightPath));
}
