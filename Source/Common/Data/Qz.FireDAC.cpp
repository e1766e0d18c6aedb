/*
 * Sets a statement parameter's data type and, for string and wide string types only, a positive
 * size, returning the parameter for chaining.
 */
#include "Qz.FireDAC.h"

TFDParam& TFDParamHelper::SetProperties(TFDParam& AParam, TFieldType ADataType)
{
    AParam.SetDataType(ADataType);
    return AParam;
}

TFDParam& TFDParamHelper::SetProperties(TFDParam& AParam, TFieldType ADataType, int ASize)
{
    SetProperties(AParam, ADataType);
    if (ASize > 0 && (ADataType == TFieldType::String || ADataType == TFieldType::WideString))
        AParam.SetSize(ASize);
    return AParam;
}
