#pragma once

// TQzAction: an action that carries the name of its vector icon (PathName,
// e.g. "path_settings"), which the navigation menu draws. Main thread only.

#include <QtCore/QString>
#include <QtGui/QAction>

class TQzAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString PathName READ PathName WRITE SetPathName)

public:
    explicit TQzAction(QObject* AOwner = nullptr);

    QString PathName() const { return FPathName; }
    void SetPathName(const QString& AValue) { FPathName = AValue; }

    // Takes over the action properties of ASource (text, icon, tips,
    // shortcuts, check state, enabled, visible, data, font, menu role, ...)
    // and, from another TQzAction, its PathName.
    void Assign(const QAction* ASource);

private:
    QString FPathName;
};
