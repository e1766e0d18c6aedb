#pragma once

// The products screen without its windows, over one of the benchmarks'
// caches: the products view model, the grid's model over its view table (with
// the columns the screen's grid shows) and the grid's picture column, which
// asks the view model's thumbnail provider for each row's picture and paints
// again when the provider says that pictures changed. A page is read on a
// pool thread: a page change is waited for in Qt's event loop, as the
// application waits for it, the main thread delivering each event that
// reaches it and sleeping otherwise. Work left for later is run by
// RunPendingWork: a loop that delivered no events would gather every call
// the pool posts to the main thread, and each change would cost more than
// the one before.
//
// Main thread only.

#include "Qz.Data.Model.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.ViewModel.Products.h"

#include <QtCore/QTimer>

#include <functional>
#include <memory>

// The calling thread's CPU time, in milliseconds.
double MainThreadCpuMs();

class TBenchScreen
{
public:
    // The screen over the cache of that many products (made active), made on
    // first use; the screen of another size made before goes.
    static TBenchScreen& Of(int AProducts);
    // A screen of its own, which has shown no page yet.
    explicit TBenchScreen(int AProducts);
    ~TBenchScreen();
    TBenchScreen(const TBenchScreen&) = delete;
    TBenchScreen& operator=(const TBenchScreen&) = delete;

    TViewModelProducts& ViewModel() const { return *FViewModel; }
    const TDataSetModel& Grid() const { return FGrid; }
    IGridThumbsItem& Thumbs() const { return *FThumbs; }

    // Delivers the events pending for the main thread, as the event loop would
    // between two frames: the work a page change left for later.
    static void RunPendingWork();
    // Reads every cell of the grid as the grid paints it; returns the
    // characters read.
    qsizetype PaintGrid() const;
    // Runs AChange (a refresh, another page chosen), waits until the view
    // model's refresh has ended and paints the grid; false when it did not
    // end in time. AMainMs, when given, adds the main thread's CPU time of
    // it: the change itself, the events it delivered and the paint, not the
    // sleeps between them, in which a window goes on working.
    bool ChangePage(const std::function<void()>& AChange, double* AMainMs = nullptr);
    // The real time of the last ChangePage, from the change until the grid
    // was painted, in seconds.
    double LastChangeSeconds() const { return FLastChangeSeconds; }
    // Paints the picture column: each row's picture, drawn. Returns how many
    // rows show a thumbnail made from a file (neither placeholder).
    int PaintPictures();
    // The provider said that pictures changed since the last paint.
    bool PicturesChanged() const { return FPicturesChanged; }

private:
    void OnViewModelMessage(TQzMessageID AMsgID, const TMessageBase* AData);

    const int FProducts;
    // The screen's own thumbnail manager, so that it finds its own provider.
    const std::shared_ptr<TGridThumbsManager> FThumbsManager
        = std::make_shared<TGridThumbsManager>();
    std::unique_ptr<TViewModelProducts> FViewModel;
    std::shared_ptr<IGridThumbsItem> FThumbs;
    TBindSourceDB FBindSource;
    TDataSetModel FGrid;
    QImage FCanvas;
    QTimer FWaitTick;
    bool FPicturesChanged = false;
    bool FRefreshEnded = false;
    double FLastChangeSeconds = 0;
};
