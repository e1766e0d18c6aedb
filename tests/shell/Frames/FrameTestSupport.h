#pragma once

// What the tests of the frames and modal forms (tests/shell/Frames) and of
// the dialogs (tests/shell/Dialogs) share: the application's style sheet, a
// white main window for the modal forms to cover, and the recording
// notification centre in place of the toasts. Main thread only.

#include "Frame.Factory.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.Platform.h"
#include "TestApplicationSheet.h"
#include "TestNotificationCenter.h"
#include "TestPainting.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace FrameTest {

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
    std::shared_ptr<TTestNotificationCenter> FNotifications
        = std::make_shared<TTestNotificationCenter>();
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
