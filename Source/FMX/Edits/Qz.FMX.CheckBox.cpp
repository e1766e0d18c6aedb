#include "Qz.FMX.CheckBox.h"

#include "Qz.Classes.h"
#include "Qz.FMX.EditorParts.h"

TQzCheckBox::TQzCheckBox(QWidget* AParent)
    : QCheckBox(AParent)
    , TStyledControl(static_cast<QWidget&>(*this))
{
    new TEditorParts(*this);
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
    PreStyleEvent(AEvent);
    const bool result = QCheckBox::event(AEvent);
    PostStyleEvent(AEvent);
    return result;
}
