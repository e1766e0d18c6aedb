#pragma once

// Turns the mouse wheel over a widget as the window system does: the event is
// spontaneous, so Qt gives the focus by the widgets' focus policies first and
// passes an event that a widget leaves unhandled on to its parents. (A wheel
// event sent with sendEvent does neither.) Main thread only.

#include <QtCore/QPoint>
#include <QtGui/QWheelEvent>
#include <QtTest/QSpontaneKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

class TestWheel
{
public:
    TestWheel() = delete;

    // ADelta in eighths of a degree, 120 a notch, positive away from the user;
    // APosition in AWidget's coordinates, its centre by default.
    static void Turn(QWidget& AWidget, int ADelta, QPoint APosition = QPoint(-1, -1))
    {
        if (APosition == QPoint(-1, -1))
            APosition = AWidget.rect().center();
        QWheelEvent event(APosition, AWidget.mapToGlobal(APosition), QPoint(), QPoint(0, ADelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent would clear the flag; the window system's path calls notify.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(&AWidget, &event);
    }
};
