#pragma once

// TBindingsList holds the data links of a frame or screen and deletes those
// still alive when it is destroyed. A link made for one control (a field
// edit link) stays that control's child, so that it also dies with the
// control and TFieldEditLink::Of finds it; a link without a parent (a grid
// link) becomes the list's child. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class TBindingsList : public QObject
{
    Q_OBJECT

public:
    explicit TBindingsList(QObject* AOwner = nullptr);
    ~TBindingsList() override;

    // ALink from now on belongs to the list; null is ignored.
    void Add(QObject* ALink);
    // The links added, in order, that are still alive.
    QList<QObject*> Links() const;

private:
    QList<QPointer<QObject>> FLinks;
};
