/*
 * Notices are built by ShowAlert on any thread and pushed into a bounded queue of up to 500. The
 * loop thread pops one per pass and posts it to the main thread, where the shared gate is checked
 * before Show runs the hook and then DoShow. StopLoop closes the gate, shuts the queue down and
 * waits for the loop thread, so nothing reaches Show afterwards.
 */
#include "Qz.Notification.h"

// --- TQzNotification --------------------------------------------------------

void TQzNotification::Assign(const TQzNotification& ASource)
{
    // Only these six fields are copied; anything a descendant adds is its own Assign's job.
    FName = ASource.FName;
    FKind = ASource.FKind;
    FTitle = ASource.FTitle;
    FText = ASource.FText;
    FEnableSound = ASource.FEnableSound;
    FImageName = ASource.FImageName;
}

// --- TQzNotificationCenterBase ----------------------------------------------

TQzNotificationCenterBase::TQzNotificationCenterBase()
    : FGate(std::make_shared<TShowGate>())
    , FNotifications(CQueueDepth, CPushTimeout, CPopTimeout)
{
    // The created thread is stored in FThread, which StopLoop later uses to terminate it and wait
    // for it.
    TThreadHelper::HCreateLoop(
        QStringLiteral("TQzNotificationCenterBase.Loop"), [this] { Loop(); }, &FThread);
}

TQzNotificationCenterBase::~TQzNotificationCenterBase()
{
    // Running StopLoop here closes the gate before any member of this class is destroyed, so a
    // call still posted to the main thread finds the gate shut.
    StopLoop();
}

void TQzNotificationCenterBase::StopLoop()
{
    {
        // This takes the same lock a posted call holds while it shows, so closing waits until a
        // Show in progress has returned.
        const std::lock_guard lock(FGate->Lock);
        FGate->Open = false;
    }
    // Shutting the queue down wakes a loop thread blocked in HPopItem, and later pushes then fail.
    FNotifications.DoShutDown();
    // Only this centre terminates its loop, so the thread is still there.
    if (TQzThread* thread = FThread.load())
        thread->Terminate();
    TThreadHelper::HWaitLoopEnd(FThread);
}

void TQzNotificationCenterBase::Loop()
{
    std::unique_ptr<TQzNotification> notification;
    // The pass ends when no notice was taken or the thread is terminating; a notice already taken
    // is freed here.
    if (!FNotifications.HPopItem(notification) || TThreadHelper::HIsTerminated())
        return;

    // Posted without waiting and tied to the loop thread: once that has
    // ended, the call is dropped. Either way the notice is freed on the main
    // thread, also when Show raises.
    TThreadHelper::HQueueObject<TQzNotification>(
        QThread::currentThread(), std::move(notification),
        [this, gate = FGate](TQzNotification& ANotification) {
            // The mutex is recursive, so a StopLoop reached on this same thread from inside Show
            // does not deadlock on it.
            const std::lock_guard lock(gate->Lock);
            if (gate->Open)
                Show(&ANotification);
        });
}

void TQzNotificationCenterBase::Show(TQzNotification* ANotification)
{
    if (!ANotification)
        return;
    // An empty hook is skipped, so every notice is shown.
    if (FOnBeforeShowProc) {
        bool allow = true;
        FOnBeforeShowProc(*ANotification, allow);
        if (!allow)
            return;
    }
    DoShow(*ANotification);
}

void TQzNotificationCenterBase::DoShow(TQzNotification& /*ANotification*/) { }

void TQzNotificationCenterBase::DoClick(const QString& AName)
{
    if (FOnClick)
        FOnClick(*this, AName);
}

void TQzNotificationCenterBase::ShowAlert(TMsgDlgType AKind, const QString& AText,
                                          const QString& ACaption, const QString& AName,
                                          const QString& AImageName, bool AEnableSound)
{
    std::unique_ptr<TQzNotification> notification = CreateNotification();
    notification->SetKind(AKind);
    notification->SetName(AName);
    // An empty caption takes the kind's name, so ShowError("Disk full") is titled with
    // TMsgDlgTypeHelper::ToString(mtError).
    notification->SetTitle(ACaption.isEmpty() ? TMsgDlgTypeHelper::ToString(AKind) : ACaption);
    notification->SetText(AText);
    notification->SetEnableSound(AEnableSound);
    notification->SetImageName(AImageName);
    // A push that fails raises here; the notice is freed on the way out.
    FNotifications.HPushItem(std::move(notification));
}

void TQzNotificationCenterBase::ShowError(const QString& AText, const QString& ACaption,
                                          const QString& AName, const QString& AImageName)
{
    // Every one of these four wrappers turns sound on; ShowSuccess uses mtConfirmation as its
    // kind.
    ShowAlert(TMsgDlgType::mtError, AText, ACaption, AName, AImageName, true);
}

void TQzNotificationCenterBase::ShowInfo(const QString& AText, const QString& ACaption,
                                         const QString& AName, const QString& AImageName)
{
    ShowAlert(TMsgDlgType::mtInformation, AText, ACaption, AName, AImageName, true);
}

void TQzNotificationCenterBase::ShowWarning(const QString& AText, const QString& ACaption,
                                            const QString& AName, const QString& AImageName)
{
    ShowAlert(TMsgDlgType::mtWarning, AText, ACaption, AName, AImageName, true);
}

void TQzNotificationCenterBase::ShowSuccess(const QString& AText, const QString& ACaption,
                                            const QString& AName, const QString& AImageName)
{
    ShowAlert(TMsgDlgType::mtConfirmation, AText, ACaption, AName, AImageName, true);
}
