#pragma once

// Header-only, for widget test binaries that link the control kit: the
// application's style sheet (resources/styles/app.qss, compiled into the
// kit), set for the life of a test as TestStyleSheet sets a sheet. Main
// thread only.

#include "Qz.FMX.Kit.h"
#include "TestStyleSheet.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

class TestApplicationSheet : public TestStyleSheet
{
public:
    TestApplicationSheet()
        : TestStyleSheet(Read())
    {
    }

    // The sheet's text; the kit's registration makes its resources available.
    static QString Read()
    {
        registerKitClasses();
        QFile file(QStringLiteral(":/styles/app.qss"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
};
