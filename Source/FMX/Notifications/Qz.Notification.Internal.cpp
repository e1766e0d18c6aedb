#include "Qz.Notification.Internal.h"

#include "Qz.FMX.Form.Notification.h"
#include "Qz.FMX.Forms.h"

#include <QtCore/QScopeGuard>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A notice with sound rings the terminal's bell: on the standard error when
// that is a terminal, else on the standard output when that is one. An
// application started from the desktop has neither and stays silent.
void RingBell()
{
    static constexpr char bell = '\a';
    for (const int fd : {STDERR_FILENO, STDOUT_FILENO}) {
        if (::isatty(fd)) {
            [[maybe_unused]] const ssize_t written = ::write(fd, &bell, 1);
            return;
        }
    }
}

qreal Bottom(const QRectF& ARect)
{
    return ARect.y() + ARect.height();
}

} // namespace

// --- TQzNotificationInternal ----------------------------------------------------

void TQzNotificationInternal::Assign(const TQzNotification& ASource)
{
    TQzNotification::Assign(ASource);
    if (const auto* source = dynamic_cast<const TQzNotificationInternal*>(&ASource))
        FShowTimeout = source->FShowTimeout;
}

// --- TQzNotificationCenterInternal ----------------------------------------------

TQzNotificationCenterInternal::TQzNotificationCenterInternal() = default;

TQzNotificationCenterInternal::~TQzNotificationCenterInternal()
{
    StopLoop();
    qDeleteAll(std::exchange(FActiveAlerts, {}));
}

QString TQzNotificationCenterInternal::NotificationCenterID() const
{
    return u"Internal"_s;
}

std::unique_ptr<TQzNotification> TQzNotificationCenterInternal::CreateNotification() const
{
    return std::make_unique<TQzNotificationInternal>();
}

void TQzNotificationCenterInternal::Cancel(const QString& AName)
{
    TMainThread::Synchronize([this, &AName] {
        for (qsizetype i = 0; i < FActiveAlerts.size(); ++i) {
            if (FActiveAlerts.at(i)->TagString() == AName) {
                delete FActiveAlerts.takeAt(i);
                return;
            }
        }
    });
}

void TQzNotificationCenterInternal::CancelAll()
{
    // Taken out of the list first: a window going re-stacks none of the
    // others that are going too.
    TMainThread::Synchronize([this] { qDeleteAll(std::exchange(FActiveAlerts, {})); });
}

QRectF TQzNotificationCenterInternal::GetWorkArea()
{
    return TScreenHelper::HPrimaryDisplay().Workarea;
}

void TQzNotificationCenterInternal::DoShow(TQzNotification& ANotification)
{
    const QString name = ANotification.Name();

    // The new window goes above the newest one still in the stack; 0 is the
    // bottom of the work area.
    qreal base = 0;
    for (auto it = FActiveAlerts.crbegin(); it != FActiveAlerts.crend(); ++it) {
        const TFormNotification* window = *it;
        if (window->IsClosing() || window->IsUserMovedOrResized())
            continue;
        if (name.isEmpty() || name != window->TagString())
            base = window->y();
        break;
    }

    // A notice with the name of an open window updates it.
    TFormNotification* window = nullptr;
    if (!name.isEmpty()) {
        for (TFormNotification* open : std::as_const(FActiveAlerts)) {
            if (!open->IsClosing() && open->TagString() == name) {
                window = open;
                break;
            }
        }
    }
    const bool created = window == nullptr;
    if (created) {
        window = new TFormNotification();
        window->SetOnDestroy([this](TFormNotification* ASender) { AlertDestroyed(ASender); });
        window->SetTagString(name);
        window->SetOnUserClick([this](TFormNotification* ASender) { OnAlertClick(ASender); });
        FActiveAlerts.append(window);
    }

    const int oldHeight = window->height();
    window->ApplyNotification(&ANotification);
    if (const auto* notification = dynamic_cast<const TQzNotificationInternal*>(&ANotification))
        window->SetTimerInterval(notification->ShowTimeout());

    if (created) {
        window->SetIsSystemResize(true);
        const auto systemResize = qScopeGuard([window] { window->SetIsSystemResize(false); });
        const QRectF workArea = GetWorkArea();
        if (base == 0)
            base = Bottom(workArea);
        // Placed at its final height before it is shown, so that it appears
        // where it belongs.
        window->UpdateHeight();
        const int x
            = qRound(workArea.right() - TFormHelper::HToScreenUnits(window, window->width()));
        const int y = qRound(base - (TFormHelper::HToScreenUnits(window, window->height()) - 2));
        window->NewPosition(x, y, false);
        TFormHelper::HShowNoActivate(window);
    } else {
        // A window shown again counts its new time down from the start, and
        // its neighbours make room when its height has changed.
        window->RestartCountDown();
        if (window->height() != oldHeight)
            RestackAlerts();
    }

    if (ANotification.EnableSound())
        RingBell();
}

void TQzNotificationCenterInternal::AlertDestroyed(TFormNotification* ASender)
{
    FActiveAlerts.removeOne(ASender);
    RestackAlerts();
}

void TQzNotificationCenterInternal::RestackAlerts()
{
    const QRectF workArea = GetWorkArea();
    qreal bottom = Bottom(workArea);
    for (TFormNotification* window : std::as_const(FActiveAlerts)) {
        if (window->IsUserMovedOrResized() || !window->isVisible())
            continue;
        bottom -= TFormHelper::HToScreenUnits(window, window->height()) - 2;
        const int x
            = qRound(workArea.right() - TFormHelper::HToScreenUnits(window, window->width()));
        window->NewPosition(x, qRound(bottom), true);
    }
}

void TQzNotificationCenterInternal::OnAlertClick(TFormNotification* ASender)
{
    const QString name = ASender->TagString();
    ASender->CloseNotification();
    // The click event comes after the window's own click handling has
    // returned, and not at all once the centre has gone.
    TThreadHelper::HExecuteSyncronized(u"TQzNotificationCenterInternal.OnAlertClick"_s,
                                       [this, alive = std::weak_ptr<char>(FAlive), name] {
                                           if (alive.lock())
                                               DoClick(name);
                                       });
}
