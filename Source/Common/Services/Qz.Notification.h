#pragma once

// Notices and the notification centre. Any thread posts a notice through
// IQzNotificationCenter; the centre keeps it in a bounded queue, and a loop
// thread hands the notices one by one to the main thread, where a display
// (a descendant of TQzNotificationCenterBase) shows them.

#include "Qz.Classes.h"
#include "Qz.Generics.h"
#include "Qz.System.h"
#include "Qz.Threading.h"
#include "Qz.UITypes.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TQzNotification : public TQzObject
{
public:
    TQzNotification() = default;
    TQzNotification(const TQzNotification&) = delete;
    TQzNotification& operator=(const TQzNotification&) = delete;

    // Copies the six properties; a descendant copies its own as well.
    virtual void Assign(const TQzNotification& ASource);

    // Identifies the notice for cancelling and for click events.
    const QString& Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }
    TMsgDlgType Kind() const { return FKind; }
    void SetKind(TMsgDlgType AValue) { FKind = AValue; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& AValue) { FTitle = AValue; }
    const QString& Text() const { return FText; }
    void SetText(const QString& AValue) { FText = AValue; }
    bool EnableSound() const { return FEnableSound; }
    void SetEnableSound(bool AValue) { FEnableSound = AValue; }
    // The name of an image shown with the notice.
    const QString& ImageName() const { return FImageName; }
    void SetImageName(const QString& AValue) { FImageName = AValue; }

private:
    QString FName;
    TMsgDlgType FKind = TMsgDlgType::mtInformation;
    QString FTitle;
    QString FText;
    bool FEnableSound = true;
    QString FImageName;
};

class IQzNotificationCenter : public virtual IInterface
{
    QZ_INTERFACE(IQzNotificationCenter, "{375B6314-F27C-402D-BE9F-68DA02BE50EA}")

public:
    // A new notice of the centre's own notice class, owned by the caller.
    virtual std::unique_ptr<TQzNotification> CreateNotification() const = 0;
    // Shows a notice now, in the calling thread (the main thread); null is
    // ignored. The notice stays the caller's.
    virtual void Show(TQzNotification* ANotification) = 0;
    // Withdraws the notice of that name, or all of them.
    virtual void Cancel(const QString& AName) = 0;
    virtual void CancelAll() = 0;

    // Queue a new notice; safe from any thread. An empty caption becomes the
    // kind's name ("Error"). Waits while the queue is full and raises
    // EAssertionFailed when it stays full or has been shut down.
    virtual void ShowAlert(TMsgDlgType AKind, const QString& AText, const QString& ACaption,
                           const QString& AName, const QString& AImageName, bool AEnableSound)
        = 0;
    virtual void ShowError(const QString& AText, const QString& ACaption = QString(),
                           const QString& AName = QString(), const QString& AImageName = QString())
        = 0;
    virtual void ShowInfo(const QString& AText, const QString& ACaption = QString(),
                          const QString& AName = QString(), const QString& AImageName = QString())
        = 0;
    virtual void ShowWarning(const QString& AText, const QString& ACaption = QString(),
                             const QString& AName = QString(),
                             const QString& AImageName = QString())
        = 0;
    virtual void ShowSuccess(const QString& AText, const QString& ACaption = QString(),
                             const QString& AName = QString(),
                             const QString& AImageName = QString())
        = 0;
};

class TQzNotificationCenterBase;

// Runs before a notice is shown; clearing AAllow suppresses it.
using TBeforeShowProc = std::function<void(TQzNotification& ANotification, bool& AAllow)>;
// The user clicked the notice named AName.
using TNotificationClickEvent
    = std::function<void(TQzNotificationCenterBase& ASender, const QString& AName)>;

// Everything of a centre but the display: the queue, the loop thread and the
// way to the main thread. A descendant shows notices in DoShow and answers
// the abstract operations. A descendant whose DoShow or cancelling uses its
// own members calls StopLoop first in its destructor, so that no notice
// reaches it while it is being torn down.
class TQzNotificationCenterBase : public TQzObject, public IQzNotificationCenter
{
public:
    static constexpr int CQueueDepth = 500;
    static constexpr int CPushTimeout = 3000;
    static constexpr int CPopTimeout = 300;

    // Starts the loop thread.
    TQzNotificationCenterBase();
    ~TQzNotificationCenterBase() override;
    TQzNotificationCenterBase(const TQzNotificationCenterBase&) = delete;
    TQzNotificationCenterBase& operator=(const TQzNotificationCenterBase&) = delete;

    // Identifies the kind of centre ("Internal" for the toast display).
    virtual QString NotificationCenterID() const = 0;

    // The hook, then DoShow, unless the hook vetoes.
    void Show(TQzNotification* ANotification) override;

    void ShowAlert(TMsgDlgType AKind, const QString& AText, const QString& ACaption,
                   const QString& AName, const QString& AImageName, bool AEnableSound) override;
    void ShowError(const QString& AText, const QString& ACaption = QString(),
                   const QString& AName = QString(),
                   const QString& AImageName = QString()) override;
    void ShowInfo(const QString& AText, const QString& ACaption = QString(),
                  const QString& AName = QString(), const QString& AImageName = QString()) override;
    void ShowWarning(const QString& AText, const QString& ACaption = QString(),
                     const QString& AName = QString(),
                     const QString& AImageName = QString()) override;
    void ShowSuccess(const QString& AText, const QString& ACaption = QString(),
                     const QString& AName = QString(),
                     const QString& AImageName = QString()) override;

    // The display calls it when the user clicks a notice; calls OnClick.
    virtual void DoClick(const QString& AName);

    // Hooks run on the main thread; set them there.
    const TBeforeShowProc& OnBeforeShowProc() const { return FOnBeforeShowProc; }
    void SetOnBeforeShowProc(TBeforeShowProc AValue) { FOnBeforeShowProc = std::move(AValue); }
    const TNotificationClickEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotificationClickEvent AValue) { FOnClick = std::move(AValue); }

protected:
    // Shows one notice; does nothing here. The notice is freed after the
    // call: keep a copy of what is needed later.
    virtual void DoShow(TQzNotification& ANotification);

    // Ends the loop: shuts the queue down, asks the loop thread to terminate
    // and waits until it has ended. Notices still waiting, or posted to the
    // main thread and not shown yet, are discarded. Runs once; the
    // destructor calls it.
    void StopLoop();

private:
    // Lets posted calls reach Show only while the centre takes notices; a
    // posted call holds it while it shows, so StopLoop never closes it midway.
    struct TShowGate
    {
        std::recursive_mutex Lock;
        bool Open = true;
    };

    // One pass of the loop thread.
    void Loop();

    TBeforeShowProc FOnBeforeShowProc;
    TNotificationClickEvent FOnClick;
    std::shared_ptr<TShowGate> FGate;
    TQzThreadedQueue<std::unique_ptr<TQzNotification>> FNotifications;
    std::atomic<TQzThread*> FThread {nullptr};
};
