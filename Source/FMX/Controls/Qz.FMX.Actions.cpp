/*
 * Copies an action's settings onto a TQzAction: Assign calls each QAction setter in turn, then
 * copies PathName only from a source that is itself a TQzAction.
 */
#include "Qz.FMX.Actions.h"

#include <QtGui/QFont>

TQzAction::TQzAction(QObject* AOwner)
    : QAction(AOwner)
{
}

void TQzAction::Assign(const QAction* ASource)
{
    // A null source, or the action itself, leaves everything unchanged.
    if (!ASource || ASource == this)
        return;
    setText(ASource->text());
    setIconText(ASource->iconText());
    setIcon(ASource->icon());
    setToolTip(ASource->toolTip());
    setStatusTip(ASource->statusTip());
    setWhatsThis(ASource->whatsThis());
    setShortcuts(ASource->shortcuts());
    setShortcutContext(ASource->shortcutContext());
    setAutoRepeat(ASource->autoRepeat());
    // Checkable is set before the check state, since QAction ignores setChecked on an action that
    // is not checkable.
    setCheckable(ASource->isCheckable());
    setChecked(ASource->isChecked());
    setEnabled(ASource->isEnabled());
    setVisible(ASource->isVisible());
    setData(ASource->data());
    setFont(ASource->font());
    setMenuRole(ASource->menuRole());
    setPriority(ASource->priority());
    setIconVisibleInMenu(ASource->isIconVisibleInMenu());
    if (const auto* source = qobject_cast<const TQzAction*>(ASource))
        FPathName = source->FPathName;
}
