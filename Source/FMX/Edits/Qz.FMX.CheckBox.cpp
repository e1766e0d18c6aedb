#include "Qz.FMX.CheckBox.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Style.Shapes.h"

#include <QtGui/QPainter>

TQzCheckBox::TQzCheckBox(QWidget* AParent)
    : QCheckBox(AParent)
    , TStyledControl(static_cast<QWidget&>(*this))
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
    if (name.startsWith(u"qz"))
        name.remove(0, 2);
    return name;
}

bool TQzCheckBox::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::DeferredDelete)
        return QCheckBox::event(AEvent); // deletes this: nothing may follow
    PreStyleEvent(AEvent);
    const bool result = QCheckBox::event(AEvent);
    PostStyleEvent(AEvent);
    return result;
}

void TQzCheckBox::paintEvent(QPaintEvent* AEvent)
{
    {
        QPainter painter(this);
        PaintStyleShapes(painter);
    }
    QCheckBox::paintEvent(AEvent);
}
