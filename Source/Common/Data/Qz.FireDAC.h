#pragma once

// Typing of statement parameters.

#include "Qz.Data.SQLite.h"

class TFDParamHelper
{
public:
    // Sets the data type; returns the parameter.
    static TFDParam& SetProperties(TFDParam& AParam, TFieldType ADataType);
    // The same, and the size when it is above 0 and the type is a string or
    // wide string.
    static TFDParam& SetProperties(TFDParam& AParam, TFieldType ADataType, int ASize);
};
