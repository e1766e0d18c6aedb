/*
 * Tests a notification centre base through a subclass that copies each displayed notice into a
 * shared record and throws when it is asked to display a notice named "boom". Every notice the
 * centre creates is a counted notice, so TearDown can destroy the centre and then wait until the
 * live count is back to zero. The tests push notices through the shortcut calls, sometimes from
 * several threads, and expect DoShow to run on the main thread in push order. WaitShown runs the
 * main thread's posted calls until enough notices have been recorded. Other tests cover the
 * before-show hook, the click handler, use after StopLoop, and destruction with a full queue; the
 * last of these counts the loop thread through /proc/self/task.
 */
#include "Qz.Notification.h"
#include "TestWaits.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counts the notices alive, so that tests see every one freed.
class TCountedNotification : public TQzNotification
{
public:
    // Live goes up on every construction and down on every destruction, whatever thread frees the
    // notice.
    TCountedNotification() { ++Live; }
    ~TCountedNotification() override { --Live; }

    // One counter is shared by every test in the process, so a notice leaked by one test would
    // also break the next TearDown check.
    static inline std::atomic<int> Live {0};
};

// What a recording centre saw; outlives the centre.
struct TRecord
{
    // These are uncounted copies made with Assign, so the centre's own notices can be freed while
    // the record still holds what was displayed.
    std::vector<std::unique_ptr<TQzNotification>> Shown;
    int ShownOffMainThread = 0;
};

// Keeps a copy of every notice it shows and raises for notices named "boom".
class TRecordingCentre : public TQzNotificationCenterBase
{
public:
    explicit TRecordingCentre(std::shared_ptr<TRecord> ARecord)
        : FRecord(std::move(ARecord))
    {
    }
    // The loop is stopped while the derived object is still whole, because DoShow and FRecord
    // cannot be used once the base destructor is running.
    ~TRecordingCentre() override { StopLoop(); }

    using TQzNotificationCenterBase::StopLoop;

    QString NotificationCenterID() const override { return QStringLiteral("Recording"); }
    // Every notice the centre creates goes through here, so Live covers all of them.
    std::unique_ptr<TQzNotification> CreateNotification() const override
    {
        return std::make_unique<TCountedNotification>();
    }
    void Cancel(const QString& /*AName*/) override { }
    void CancelAll() override { }

protected:
    // The thread check comes before the "boom" throw, so a failing display is still counted if it
    // runs off the main thread. A failing notice is never copied into Shown.
    void DoShow(TQzNotification& ANotification) override
    {
        if (!TMainThread::IsMainThread())
            ++FRecord->ShownOffMainThread;
        if (ANotification.Name() == u"boom")
            throw EInvalidOperation(QStringLiteral("display failed"));
        auto copy = std::make_unique<TQzNotification>();
        copy->Assign(ANotification);
        FRecord->Shown.push_back(std::move(copy));
    }

private:
    std::shared_ptr<TRecord> FRecord;
};

class NotificationCentreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FRecord = std::make_shared<TRecord>();
        FCentre = std::make_unique<TRecordingCentre>(FRecord);
    }

    void TearDown() override
    {
        // The centre is destroyed first, and only then is Live checked. Freeing can happen in
        // posted main-thread calls, so the check waits for it.
        FCentre.reset();
        EXPECT_TRUE(TMainThread::WaitFor([] { return TCountedNotification::Live == 0; }, 5000))
            << TCountedNotification::Live << " notices were not freed";
    }

    // Runs the main thread's posted calls until ACount notices have been shown.
    bool WaitShown(size_t ACount) const
    {
        // The wait uses ">=" so that an extra display cannot make it hang; the tests check the
        // exact size afterwards.
        return TMainThread::WaitFor([this, ACount] { return FRecord->Shown.size() >= ACount; },
                                    10000);
    }

    QStringList ShownNames() const
    {
        QStringList names;
        for (const auto& notification : FRecord->Shown)
            names << notification->Name();
        return names;
    }

    std::shared_ptr<TRecord> FRecord;
    std::unique_ptr<TRecordingCentre> FCentre;
};

// Threads of this process whose name starts like the loop thread's (the
// system keeps the first 15 characters).
int LoopThreadsRunning()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread can exit after it is listed, so a comm file that fails to open is skipped
        // rather than counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("TQzNotificatio"))
            ++count;
    }
    return count;
}

} // namespace

TEST_F(NotificationCentreTest, ShortcutsFillTheNotice)
{
    struct Expected
    {
        TMsgDlgType Kind;
        QString Title;
        bool EnableSound;
    };
    FCentre->ShowError(QStringLiteral("text 0"));
    FCentre->ShowError(QStringLiteral("text 1"), QStringLiteral("Upload failed"),
                       QStringLiteral("upload"), QStringLiteral("img_error"));
    FCentre->ShowInfo(QStringLiteral("text 2"));
    FCentre->ShowWarning(QStringLiteral("text 3"));
    FCentre->ShowSuccess(QStringLiteral("text 4"));
    FCentre->ShowAlert(TMsgDlgType::mtCustom, QStringLiteral("text 5"), QString(), QString(),
                       QString(), false);
    // Row i belongs to the i-th call above. For example, ShowSuccess gives kind mtConfirmation
    // with title "Confirmation", and the ShowAlert call with an empty title and sound off keeps
    // both.
    const Expected expected[] = {
        {TMsgDlgType::mtError, QStringLiteral("Error"), true},
        {TMsgDlgType::mtError, QStringLiteral("Upload failed"), true},
        {TMsgDlgType::mtInformation, QStringLiteral("Information"), true},
        {TMsgDlgType::mtWarning, QStringLiteral("Warning"), true},
        {TMsgDlgType::mtConfirmation, QStringLiteral("Confirmation"), true},
        {TMsgDlgType::mtCustom, QString(), false},
    };

    ASSERT_TRUE(WaitShown(std::size(expected)));
    ASSERT_EQ(FRecord->Shown.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TQzNotification& shown = *FRecord->Shown[i];
        // Each call's text carries its index, so a notice shown out of order fails here.
        EXPECT_EQ(shown.Text(), QStringLiteral("text %1").arg(i)) << i;
        EXPECT_EQ(shown.Kind(), expected[i].Kind) << i;
        EXPECT_EQ(shown.Title(), expected[i].Title) << i;
        EXPECT_EQ(shown.EnableSound(), expected[i].EnableSound) << i;
    }
    // Only the second call passes a name and an image, so only that notice is checked for them.
    EXPECT_EQ(FRecord->Shown[1]->Name(), QStringLiteral("upload"));
    EXPECT_EQ(FRecord->Shown[1]->ImageName(), QStringLiteral("img_error"));
    EXPECT_EQ(FRecord->ShownOffMainThread, 0);
}

TEST_F(NotificationCentreTest, NoticesFromThreeThreadsArriveInPushOrder)
{
    // Three threads push 40 notices each, 120 in all.
    constexpr int CPerThread = 40;
    std::mutex pushLock;
    QStringList pushed;
    // The pushers never wait for the main thread (the queue has room for
    // all), so joining them plainly is safe.
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < CPerThread; ++i) {
                const QString name = QStringLiteral("%1.%2").arg(t).arg(i);
                // The lock makes the Show call and the append to pushed one step, so pushed
                // records the order in which the centre received the notices.
                const std::lock_guard lock(pushLock);
                FCentre->ShowInfo(QStringLiteral("text"), QString(), name);
                pushed << name;
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_TRUE(WaitShown(3 * CPerThread));
    // The names are converted to std::string so that a failure prints both full sequences.
    EXPECT_EQ(ShownNames().join(u' ').toStdString(), pushed.join(u' ').toStdString());
    EXPECT_EQ(FRecord->ShownOffMainThread, 0);
}

TEST_F(NotificationCentreTest, VetoedOrFailingNoticesAreFreedAllTheSame)
{
    QStringList seenByHook;
    FCentre->SetOnBeforeShowProc([&](TQzNotification& ANotification, bool& AAllow) {
        seenByHook << ANotification.Name();
        AAllow = ANotification.Name() != u"veto";
    });
    QStringList reported;
    // The "boom" throw happens inside a main-thread call, so it reaches the test only through this
    // hook.
    TMainThread::SetExceptionHook([&](const std::exception_ptr& AException, const QString&) {
        try {
            std::rethrow_exception(AException);
        } catch (const Exception& E) {
            reported << E.Message();
        }
    });

    FCentre->ShowWarning(QStringLiteral("text"), QString(), QStringLiteral("veto"));
    FCentre->ShowWarning(QStringLiteral("text"), QString(), QStringLiteral("boom"));
    FCentre->ShowWarning(QStringLiteral("text"), QString(), QStringLiteral("shown"));
    // "shown" was pushed last. Because order is kept, once it is displayed, "veto" and "boom" have
    // already been handled.
    const bool shown = WaitShown(1);
    // The hook is cleared before any ASSERT can return, because its lambda refers to the local
    // list "reported".
    TMainThread::SetExceptionHook(nullptr);

    ASSERT_TRUE(shown);
    EXPECT_EQ(seenByHook, (QStringList {"veto", "boom", "shown"}));
    EXPECT_EQ(ShownNames(), QStringList {"shown"});
    EXPECT_EQ(reported, QStringList {"display failed"});
    // The vetoed notice and the failing notice must both be freed, not only the displayed one.
    EXPECT_TRUE(TMainThread::WaitFor([] { return TCountedNotification::Live == 0; }, 5000));
}

TEST_F(NotificationCentreTest, ShowRunsTheHookThenTheDisplayAndIgnoresNull)
{
    int hookCalls = 0;
    FCentre->SetOnBeforeShowProc([&](TQzNotification&, bool&) { ++hookCalls; });

    // A null notice runs neither the hook nor the display.
    FCentre->Show(nullptr);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_TRUE(FRecord->Shown.empty());

    // The test owns this notice, and it is freed at the end of the scope, which brings Live back
    // to zero before TearDown.
    const std::unique_ptr<TQzNotification> notification = FCentre->CreateNotification();
    notification->SetName(QStringLiteral("direct"));
    FCentre->Show(notification.get());
    // No wait is needed: Show runs the hook and the display during the call itself.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(ShownNames(), QStringList {"direct"});
}

TEST_F(NotificationCentreTest, ClickReachesTheHandlerWithTheName)
{
    QString clicked;
    // With no handler set, DoClick does nothing.
    FCentre->DoClick(QStringLiteral("ignored without a handler"));
    FCentre->SetOnClick([&](TQzNotificationCenterBase& ASender, const QString& AName) {
        EXPECT_EQ(&ASender, FCentre.get());
        clicked = AName;
    });
    FCentre->DoClick(QStringLiteral("upload"));
    EXPECT_EQ(clicked, QStringLiteral("upload"));
}

TEST_F(NotificationCentreTest, ShowAlertAfterShutDownRaisesAndFreesTheNotice)
{
    FCentre->StopLoop();
    // The notice built for this call must already be freed when the exception leaves the call.
    EXPECT_THROW(FCentre->ShowError(QStringLiteral("too late")), EAssertionFailed);
    EXPECT_EQ(TCountedNotification::Live, 0);
}

TEST_F(NotificationCentreTest, DestroyingWithWaitingNoticesShowsNoneAndEndsTheLoop)
{
    // This makes sure exactly one loop thread is running before the queue is filled, so the final
    // check at zero proves that thread ended.
    ASSERT_TRUE(TMainThread::WaitFor([] { return LoopThreadsRunning() == 1; }, 5000));
    for (int i = 0; i < TQzNotificationCenterBase::CQueueDepth; ++i)
        FCentre->ShowInfo(QStringLiteral("waiting %1").arg(i));

    // Ending does not wait for the waiting notices; the bound is one only a
    // fault reaches (a sanitizer on a busy machine makes the end slow).
    QElapsedTimer timer;
    timer.start();
    FCentre.reset();
    EXPECT_LT(timer.elapsed(), CTestSettleMs);

    // Whatever had been posted to the main thread is dropped there.
    EXPECT_TRUE(TMainThread::WaitFor([] { return TCountedNotification::Live == 0; }, 5000));
    // None of the queued notices may be displayed after destruction.
    EXPECT_TRUE(FRecord->Shown.empty());
    EXPECT_TRUE(TMainThread::WaitFor([] { return LoopThreadsRunning() == 0; }, 5000));
}
