#pragma once

// TListBoxHotTrack gives the items of registered list boxes a hover look
// under the mouse pointer: a style lookup of their own, the hover style,
// which the normal style replaces when the pointer moves on. The items are
// the widgets of the list's rows (QListWidget::itemWidget); rows without a
// widget have no look to change.
//
// - Selection changed: the selected items get the normal style.
// - The pointer moved over a row (into a row's widget, or over the list's
//   viewport): when no row is under it, nothing happens; otherwise every
//   other row that is not selected and has a style of its own (a lookup
//   other than its default) gets the normal style, and the row under the
//   pointer gets the hover style unless it is selected.
// - The pointer left the list: every row that is not selected and has a
//   style of its own gets the normal style.
// An empty normal style gives an item back its default look. The selected
// item keeps its style throughout.
//
// One process-wide service (Instance), made on first use and owned by the
// application object. A list is registered once (ApplyHotTrack) and dropped
// by Remove, Clear, or when it is destroyed, which takes the service's event
// filters and connections off it again. Neither the list nor its items are
// owned. Main thread only.

#include "Shopify.FMX.ControlRegistry.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QListWidget;
class QListWidgetItem;
class QWidget;

class TListBoxHotTrack : public QObject
{
    Q_OBJECT

public:
    static TListBoxHotTrack& Instance();

    // Nothing for a null list or one registered already.
    void ApplyHotTrack(QListWidget* AListBox, const QString& AHotStyle,
                       const QString& ANormalStyle);
    // Nothing for a null list or one not registered.
    void Remove(QListWidget* AListBox);
    void Clear();
    bool IsRegistered(const QListWidget* AListBox) const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct THotTrackEvents
    {
        QObject& Service;
        // A QObject pointer: while the list is being destroyed it is no
        // QListWidget any more (LiveListBox), and nothing of it may be used.
        QPointer<QObject> ListBox;
        QPointer<QWidget> Viewport;
        QString HotStyle;
        QString NormalStyle;
        // The viewport's mouse tracking before the list was registered.
        bool ViewportTracking = false;
        QMetaObject::Connection SelectionChanged;

        void Release(bool AListAlive);
    };

    friend TListBoxHotTrack& TServiceInstance<TListBoxHotTrack>();
    explicit TListBoxHotTrack(QObject* AOwner);
    ~TListBoxHotTrack() override;

    THotTrackEvents* ItemOf(const QObject* AWatched) const;

    // The registered list, null while it is being destroyed.
    static QListWidget* LiveListBox(const THotTrackEvents& AItem);
    static void SelectionChanged(const THotTrackEvents& AItem);
    static void MouseMoved(const THotTrackEvents& AItem, QPoint AViewportPos);
    static void MouseLeft(const THotTrackEvents& AItem);

    TControlRegistry<THotTrackEvents> FItems {*this};
};
