#pragma once

// Header-only, for widget test binaries that link the control kit: the
// application's style sheet (resources/styles/app.qss, compiled into the
// kit), set for the life of a test as TestStyleSheet sets a sheet. Main
// thread only.

#include "TestAppSheet.h"
#include "TestStyleSheet.h"

class TestApplicationSheet : public TestStyleSheet
{
public:
    TestApplicationSheet()
        : TestStyleSheet(TestAppSheet())
    {
    }
};
