#pragma once

// TGridAutoWidth keeps the columns of registered grids in proportion to the
// widths they were declared with whenever a grid's viewport changes width,
// within each column's limits (the grid link's TQzLinkGridToDataSourceColumn).
//
// On a change of the viewport's width, unless the grid's content has no
// width:
// 1. total := the sum of the link columns' base widths; each column's share
//    p := its base width as a percentage of total.
// 2. Each link column, in order, takes w := p x viewport width / 100 through
//    its width check (HWidth, so rounded down); what the check took off or
//    added (w - checked) is summed into the rest, and a column whose check
//    changed w counts as limited.
// 3. A rest other than 0 is rounded up and shared equally by the columns
//    that are not limited, each growing through its width check
//    (HInflateWidth). With every column limited the rest is dropped.
// 4. Every grid column takes the width of the link column at the same index.
// The same pass runs each time the link has applied its declarations again
// (a screen declares its columns on every show), so that the grid never
// shows the bare declared widths. A guard keeps the grid's own width changes
// from starting another pass.
// Changes of the viewport's height alone (a horizontal scroll bar coming or
// going) leave the columns as they are.
//
// One process-wide service (Instance), made on first use and owned by the
// application object. A grid is registered once (Add), and dropped by Remove,
// Clear, or when it is destroyed; neither the grid nor the link is owned.
// Main thread only.

#include "Qz.Classes.h"
#include "Shopify.FMX.ControlRegistry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class TLinkGridToDataSource;
class TStyledGrid;

class TGridAutoWidth : public QObject
{
    Q_OBJECT

public:
    static TGridAutoWidth& Instance();

    // Nothing for a null grid or one registered already.
    void Add(TStyledGrid* AGrid, TLinkGridToDataSource* ALink);
    // Nothing for a null grid or one not registered.
    void Remove(TStyledGrid* AGrid);
    void Clear();
    bool IsRegistered(const TStyledGrid* AGrid) const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TGridAutoWidthItem
    {
        QObject& Service;
        // A QObject pointer: while the grid is being destroyed it is no
        // TStyledGrid any more, and nothing of it may be used.
        QPointer<QObject> Grid;
        QPointer<QWidget> Viewport;
        QPointer<TLinkGridToDataSource> Link;
        TSkipChange Guard;
        QMetaObject::Connection Applied;

        void Release(bool AGridAlive);
    };

    friend TGridAutoWidth& TServiceInstance<TGridAutoWidth>();
    explicit TGridAutoWidth(QObject* AOwner);
    ~TGridAutoWidth() override;

    static void FitColumns(TGridAutoWidthItem& AItem);

    TControlRegistry<TGridAutoWidthItem> FItems {*this};
};
