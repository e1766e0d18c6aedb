#pragma once

// Sets the application's style sheet for the life of a test and puts the one
// before it back afterwards, so that a test's rules never reach another
// test. Main thread only.

#include <QtCore/QString>
#include <QtWidgets/QApplication>

class TestStyleSheet
{
public:
    explicit TestStyleSheet(const QString& ASheet)
        : FPrevious(qApp->styleSheet())
    {
        qApp->setStyleSheet(ASheet);
    }
    ~TestStyleSheet() { qApp->setStyleSheet(FPrevious); }

    TestStyleSheet(const TestStyleSheet&) = delete;
    TestStyleSheet& operator=(const TestStyleSheet&) = delete;

private:
    QString FPrevious;
};
