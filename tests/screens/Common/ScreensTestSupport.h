#pragma once

// Shared by the store screens' tests: the layers registered as the program
// registers them, the application's sheet, colours looked for in an area of a
// picture, and a detail tab made the active one.

#include "Qz.FMX.Kit.h"
#include "Shopify.Screens.h"
#include "TestStyleSheet.h"

#include <QtCore/QFile>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

// The kit and the store screens registered; the application's sheet.
inline QString RegisteredAppSheet()
{
    registerKitClasses();
    registerStoreScreens();
    QFile file(QStringLiteral(":/styles/app.qss"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The number of pixels of AArea (clipped to the picture) whose colour is
// exactly AColor (0xAARRGGBB).
inline int CountColor(const QImage& AImage, const QRect& AArea, quint32 AColor)
{
    const QRect area = AArea & AImage.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (AImage.pixelColor(x, y).rgba() == AColor)
                ++count;
        }
    }
    return count;
}

// The leftmost column of AArea holding a pixel of AColor; -1 when none does.
inline int FirstColumnOf(const QImage& AImage, const QRect& AArea, quint32 AColor)
{
    const QRect area = AArea & AImage.rect();
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (AImage.pixelColor(x, y).rgba() == AColor)
                return x;
        }
    }
    return -1;
}

// The tab of ATabs that holds the detail frame of class AFrameClass (the
// tab's data) becomes the active one.
inline void ShowDetailTab(QTabWidget& ATabs, const QString& AFrameClass)
{
    for (int index = 0; index < ATabs.count(); ++index) {
        if (ATabs.tabBar()->tabData(index).toString() == AFrameClass)
            ATabs.setCurrentIndex(index);
    }
    ASSERT_EQ(ATabs.tabBar()->tabData(ATabs.currentIndex()).toString(), AFrameClass);
}

// The kit, the screens and the application's sheet, for the life of a test.
class ScreensTest : public ::testing::Test
{
protected:
    TestStyleSheet Sheet {RegisteredAppSheet()};
};
