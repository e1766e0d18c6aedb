/*
 * Sets the default form size at construction and runs the style-lookup step afterwards.
 */
#include "Form.Base.h"

TFormBase::TFormBase(QWidget* AOwner)
    : TFormBase(AOwner, Qt::Window)
{
}

TFormBase::TFormBase(QWidget* AParent, Qt::WindowFlags AFlags)
    : QWidget(AParent, AFlags)
{
    resize(CDefaultSize);
}

void TFormBase::AfterConstruction()
{
    InitStyleLookups();
}
