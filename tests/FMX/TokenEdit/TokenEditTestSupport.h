#pragma once

// Shared by the token-edit tests: a token of a fixed preferred width.

#include "Qz.FMX.TokenEdit.h"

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
