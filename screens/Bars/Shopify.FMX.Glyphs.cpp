#include "Shopify.FMX.Glyphs.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"

#include <QtCore/QRect>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString CIconPart = u"ImgPath"_s;
const QString CGlyphPart = u"glyph"_s;
// A magnifier, path data in a 16 x 16 box, and its distance from the left
// edge of a search edit.
const QString CMagnifierPath
    = u"M6.5 1.5 C9.26 1.5 11.5 3.74 11.5 6.5 C11.5 7.6 11.14 8.62 10.54 9.45 L14.5 13.4 "
      u"L13.4 14.5 L9.45 10.54 C8.62 11.14 7.6 11.5 6.5 11.5 C3.74 11.5 1.5 9.26 1.5 6.5 "
      u"C1.5 3.74 3.74 1.5 6.5 1.5 Z M6.5 3 C4.57 3 3 4.57 3 6.5 C3 8.43 4.57 10 6.5 10 "
      u"C8.43 10 10 8.43 10 6.5 C10 4.57 8.43 3 6.5 3 Z"_s;
constexpr int CSearchGlyphInset = 8;

// A look whose one part is a path named AName holding AData.
TStyleBuilders::TBuilder PathLook(const QString& AName, const QString& AData)
{
    return [AName, AData](TStyledControl& AControl) {
        auto* path = new TStylePath(AName, &AControl.Widget());
        path->SetData(AData);
        path->show();
        AControl.AddStylePart(path);
    };
}

// The magnifier at the left end of a search edit, kept there by a layout of
// the edit's own (made once; a glyph of a style applied before leaves it when
// it goes).
void BuildSearchEdit(TStyledControl& AControl)
{
    QWidget& edit = AControl.Widget();
    auto* layout = qobject_cast<QBoxLayout*>(edit.layout());
    if (!layout) {
        layout = new QHBoxLayout(&edit);
        layout->setContentsMargins(CSearchGlyphInset, 0, 0, 0);
        layout->addStretch();
    }
    auto* glyph = new TStylePath(CGlyphPart, &edit);
    glyph->SetData(CMagnifierPath);
    glyph->setFixedSize(TStyledButton::CGlyphSize, TStyledButton::CGlyphSize);
    layout->insertWidget(0, glyph, 0, Qt::AlignVCenter);
    glyph->show();
    AControl.AddStylePart(glyph);
}

} // namespace

// ---------------------------------------------------------------------------
// TStyledButton

TStyledButton::TStyledButton(QWidget* AParent)
    : TStyledWidget(AParent)
{
    setCursor(Qt::PointingHandCursor);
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
    QRect box(0, 0, CGlyphSize, CGlyphSize);
    box.moveCenter(rect().center());
    for (const QString& name : {CIconPart, CGlyphPart}) {
        if (QWidget* part = FindStyleResource(name))
            part->setGeometry(box);
    }
}

// ---------------------------------------------------------------------------

void registerGlyphLooks()
{
    for (const QString& lookup : {u"button.green.only.icon"_s, u"button.only.icon"_s})
        TStyleBuilders::Register(lookup, PathLook(CIconPart, QString()));
    TStyleBuilders::Register(u"button.close"_s,
                             PathLook(CGlyphPart, PathIcons().GetPathData(u"path_close"_s)));
    TStyleBuilders::Register(u"spinleftbutton"_s,
                             PathLook(CGlyphPart, TStyledButton::CArrowLeftPath));
    TStyleBuilders::Register(u"spinrightbutton"_s,
                             PathLook(CGlyphPart, TStyledButton::CArrowRightPath));
    TStyleBuilders::Register(u"edit.search"_s, BuildSearchEdit);
}
