/*
 * Paints two invisible style shapes, background and border, under Qt's own check-box drawing, so
 * that styles or helpers can recolour them later.
 */
#include "Qz.FMX.CheckBox.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Style.Shapes.h"

#include <QtGui/QPainter>

TQzCheckBox::TQzCheckBox(QWidget* AParent)
    : TStyledWidget(AParent)
{
    auto* background = new TStyleShape(QStringLiteral("background"), this);
    background->SetFill(Qt::transparent);
    background->SetStrokeKind(TBrushKind::None);
    auto* border = new TStyleShape(QStringLiteral("border"), this);
    border->SetFillKind(TBrushKind::None);
    border->SetStrokeKind(TBrushKind::None);
    AddStylePart(background);
    AddStylePart(border);
}

TQzCheckBox::~TQzCheckBox()
{
    TComponentHelper::HDestroying(this);
}

QString TQzCheckBox::GetDefaultStyleLookupName() const
{
    QString name = TStyledControl::GetDefaultStyleLookupName();
    // The check is case-sensitive: only a lowercase "qz" prefix is dropped, e.g. "qzcheckboxstyle"
    // becomes "checkboxstyle".
    if (name.startsWith(u"qz"))
        name.remove(0, 2);
    return name;
}

void TQzCheckBox::paintEvent(QPaintEvent* AEvent)
{
    {
        QPainter painter(this);
        // The inner scope ends this painter before QCheckBox::paintEvent opens its own on the same
        // widget.
        PaintStyleShapes(painter);
    }
    QCheckBox::paintEvent(AEvent);
}
