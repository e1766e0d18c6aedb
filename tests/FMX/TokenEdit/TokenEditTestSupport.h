#pragma once

// Shared by the token-edit tests: the application's sheet with the kit
// registered, and a token of a fixed preferred width.

#include "Qz.FMX.Kit.h"
#include "Qz.FMX.TokenEdit.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

inline QString TokenEditAppSheet()
{
    registerKitClasses();
    QFile file(QStringLiteral(":/styles/app.qss"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// A token that always wants AWidth, whatever its text; margins 0.
class TFixedWidthToken : public TTokenEditItem
{
public:
    explicit TFixedWidthToken(float AWidth)
        : FWidth(AWidth)
    {
    }

    float CalcTokenWidth() const override { return FWidth; }

private:
    float FWidth;
};
