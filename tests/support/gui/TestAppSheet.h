#pragma once

// Header-only, for the test binaries that link the control kit: the
// application's style sheet as the kit's resources carry it, so that controls
// look and measure as the application shows them. Main thread only.

#include "Qz.FMX.Kit.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

// The whole sheet, after the kit (and with it the resource) is registered; a
// sheet that cannot be read is a test failure.
inline QString TestAppSheet()
{
    registerKitClasses();
    QFile file(QStringLiteral(":/styles/app.qss"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}
