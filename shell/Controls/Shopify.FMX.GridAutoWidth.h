#pragma once

// TGridAutoWidth sizes the columns of registered grids to their content
// whenever a grid's viewport changes width, its link has applied its
// declarations again (a screen declares its columns on every show), or its
// model's rows or values have changed (a page shown, a price set):
// 1. Each shown column's least width keeps its minimum and shows its title
//    whole (TitleWidth); its most is its maximum, never below the least. Its
//    width is what its title and its rows need (ContentWidth), within the
//    two. A column the user cannot size (minimum and maximum equal) that is
//    narrower than its content has both limits widened to it, so that it
//    shows its content whole and a drag on its border keeps it so.
// 2. When room is left in the viewport, the last column takes it, up to its
//    most; what that leaves goes to the column before it, and so on.
// 3. When room is missing, the widest column gives a pixel, again and again,
//    down to its least width, so that the narrow columns keep their whole
//    content; what no column can give is left to the scroll bar.
// 4. The grid's columns and the link's declarations take those widths;
//    hidden columns keep theirs.
// A change of content is fitted once the changes of the moment are in (a
// queued call); the other fits run at once. A guard keeps the grid's own
// width changes from starting another pass. Changes of the viewport's height
// alone (a horizontal scroll bar coming or going) leave the columns as they
// are.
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
        QMetaObject::Connection Activated;
        QMetaObject::Connection ContentChanged;
        // A fit for changed content is queued.
        bool FitQueued;

        void Release(bool AGridAlive);
    };

    friend TGridAutoWidth& TServiceInstance<TGridAutoWidth>();
    explicit TGridAutoWidth(QObject* AOwner);
    ~TGridAutoWidth() override;

    static void FitColumns(TGridAutoWidthItem& AItem);
    void FitLater(TGridAutoWidthItem& AItem);

    TControlRegistry<TGridAutoWidthItem> FItems {*this};
};
