#pragma once

// The toast display: the notification centre ("Internal") that shows each
// notice as a toast window (TFormNotification) at the bottom right of the
// primary display's work area. New toasts stack upward, each overlapping
// the one below by 2 pixels; a notice with the name of an open toast updates
// that toast instead; when a toast goes, the others slide down to close the
// gap. Toasts the user has dragged stay where they were put and take no part
// in stacking. A click on a toast's text closes it and raises the centre's
// click event with its name.
//
// The centre owns its windows: Cancel, CancelAll and the destructor free
// them. Notices come through the base class's queue and reach DoShow on the
// main thread; the windows live on the main thread, and Cancel and CancelAll
// called from another thread run there.

#include "Qz.Notification.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

#include <memory>

class TFormNotification;

// A notice of the toast display: it adds how long the toast stays.
class TQzNotificationInternal : public TQzNotification
{
public:
    static constexpr int CDefaultShowTimeout = 10000;

    // Copies ShowTimeout too when ASource is a TQzNotificationInternal.
    void Assign(const TQzNotification& ASource) override;

    // Milliseconds until the toast closes itself.
    int ShowTimeout() const { return FShowTimeout; }
    void SetShowTimeout(int AValue) { FShowTimeout = AValue; }

private:
    int FShowTimeout = CDefaultShowTimeout;
};

class TQzNotificationCenterInternal final : public TQzNotificationCenterBase
{
public:
    TQzNotificationCenterInternal();
    // Ends the loop, then frees every window.
    ~TQzNotificationCenterInternal() override;

    QString NotificationCenterID() const override;
    // A new TQzNotificationInternal.
    std::unique_ptr<TQzNotification> CreateNotification() const override;
    // Frees the oldest window whose notice has exactly the name AName.
    void Cancel(const QString& AName) override;
    // Frees every window.
    void CancelAll() override;

    // The windows, oldest first.
    const QList<TFormNotification*>& ActiveAlerts() const { return FActiveAlerts; }

    // The work area of the primary display; empty when no display is primary.
    static QRectF GetWorkArea();

protected:
    void DoShow(TQzNotification& ANotification) override;

private:
    void AlertDestroyed(TFormNotification* ASender);
    // Lays the windows not moved by the user out again from the bottom of the
    // work area, oldest lowest, animated.
    void RestackAlerts();
    void OnAlertClick(TFormNotification* ASender);

    QList<TFormNotification*> FActiveAlerts;
    // Lets a click event that arrives after the centre has gone do nothing.
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};
