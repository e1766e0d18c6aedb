/*
 * Links are held in guarded pointers, so a link deleted elsewhere drops out of Links and is not
 * deleted again. Add takes each link once and parents only an unparented link.
 */
#include "Qz.FMX.BindingsList.h"

TBindingsList::TBindingsList(QObject* AOwner)
    : QObject(AOwner)
{
}

TBindingsList::~TBindingsList()
{
    // Deleting one link may delete another (a control and its links).
    for (const QPointer<QObject>& link : std::as_const(FLinks))
        delete link.data();
}

void TBindingsList::Add(QObject* ALink)
{
    if (!ALink || FLinks.contains(ALink))
        return;
    if (!ALink->parent())
        ALink->setParent(this);
    FLinks.append(ALink);
}

QList<QObject*> TBindingsList::Links() const
{
    QList<QObject*> result;
    for (const QPointer<QObject>& link : FLinks)
        if (link)
            result.append(link.data());
    return result;
}
