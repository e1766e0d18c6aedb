#pragma once

// What the tests of the frames and modal forms (tests/shell/Frames) and of
// the dialogs (tests/shell/Dialogs) share: the application's style sheet, a
// white main window for the modal forms to cover, and a notification centre
// that records the notices it is asked for. Main thread only.

#include "Frame.Factory.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Notification.h"
#include "TestApplicationSheet.h"
#include "TestPainting.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace FrameTest {

// A notice asked of the centre: its kind, text and caption.
struct TNotice
{
    TMsgDlgType Kind;
    QString Text;
    QString Caption;

    friend bool operator==(const TNotice&, const TNotice&) = default;
};

inline void PrintTo(const TNotice& ANotice, std::ostream* AOs)
{
    *AOs << int(ANotice.Kind) << " \"" << ANotice.Text.toStdString() << "\" \""
         << ANotice.Caption.toStdString() << '"';
}

class TRecordingNotificationCenter : public IQzNotificationCenter
{
public:
    QList<TNotice> Notices;

    std::unique_ptr<TQzNotification> CreateNotification() const override
    {
        return std::make_unique<TQzNotification>();
    }
    void Show(TQzNotification* /*ANotification*/) override { }
    void Cancel(const QString& /*AName*/) override { }
    void CancelAll() override { }
    void ShowAlert(TMsgDlgType AKind, const QString& AText, const QString& ACaption,
                   const QString& /*AName*/, const QString& /*AImageName*/,
                   bool /*AEnableSound*/) override
    {
        Notices.append({AKind, AText, ACaption});
    }
    void ShowError(const QString& AText, const QString& ACaption, const QString& AName,
                   const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtError, AText, ACaption, AName, AImageName, true);
    }
    void ShowInfo(const QString& AText, const QString& ACaption, const QString& AName,
                  const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtInformation, AText, ACaption, AName, AImageName, true);
    }
    void ShowWarning(const QString& AText, const QString& ACaption, const QString& AName,
                     const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtWarning, AText, ACaption, AName, AImageName, true);
    }
    void ShowSuccess(const QString& AText, const QString& ACaption, const QString& AName,
                     const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtConfirmation, AText, ACaption, AName, AImageName, true);
    }
};

// The application's sheet, a white main window of 1200 x 800, shown and
// active, and the recording notification centre, for the life of a test,
// which paints.
class OverlayFixture : public ::testing::Test
{
protected:
    static constexpr QRgb CWhite = 0xFFFFFFFF;

    void SetUp() override
    {
        SKIP_PAINTING_UNDER_THREAD_SANITIZER();
        FMain.setObjectName(QStringLiteral("main"));
        FMain.setStyleSheet(QStringLiteral("#main { background: #FFFFFF; }"));
        FMain.resize(1200, 800);
        FMain.show();
        FMain.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FMain));
        TApplicationHelper::HSetMainForm(&FMain);
        TPlatformServicesHelper::HAddPlatformService<IQzNotificationCenter>(
            IQzNotificationCenter::IID(), FNotifications);
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
        TApplicationHelper::HSetMainForm(nullptr);
    }

    TestApplicationSheet FSheet;
    QWidget FMain;
    std::shared_ptr<TRecordingNotificationCenter> FNotifications
        = std::make_shared<TRecordingNotificationCenter>();
};

// |A - B| <= ATolerance for each channel.
inline bool Near(QRgb AActual, QRgb AExpected, int ATolerance = 2)
{
    return qAbs(qRed(AActual) - qRed(AExpected)) <= ATolerance
        && qAbs(qGreen(AActual) - qGreen(AExpected)) <= ATolerance
        && qAbs(qBlue(AActual) - qBlue(AExpected)) <= ATolerance
        && qAlpha(AActual) == qAlpha(AExpected);
}

} // namespace FrameTest
