#include "Qz.FireDAC.h"

TFDParam& TFDParamHelper::SetProperties(TFDParam& param, TFieldType dataType)
{
    param.SetDataType(dataType);
    return param;
}

TFDParam& TFDParamHelper::SetProperties(TFDParam& param, TFieldType dataType, int size)
{
    SetProperties(param, dataType);
    if (size > 0 && (dataType == TFieldType::String || dataType == TFieldType::WideString))
        param.SetSize(size);
    return param;
}
