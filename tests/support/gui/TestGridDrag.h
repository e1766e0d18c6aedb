#pragma once

// Drags a grid column's border as the user does: a press on the right edge
// of the column's title, a move with the button held and a release, so that
// the grid's header sees a user's sizing. Main thread only.

#include "Qz.FMX.Grid.Style.h"

#include <QtCore/QPoint>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

class TestGridDrag
{
public:
    TestGridDrag() = delete;

    // The user drags AColumn's right border until the column would be AWidth
    // wide.
    static void ColumnBorder(TStyledGrid& AGrid, const TColumn& AColumn, int AWidth)
    {
        TGridHeader& header = *AGrid.Header();
        QWidget* viewport = header.viewport();
        const int logical = AColumn.ModelColumn();
        const int border
            = header.sectionViewportPosition(logical) + header.sectionSize(logical) - 1;
        const int y = header.TitleHeight() / 2;
        const QPoint to(border + AWidth - header.sectionSize(logical), y);
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(border, y));
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
};
