// The picture column of the products grid on page 1, where 40 of the 50
// products have a picture whose original, a JPEG of 1200 x 900, lies in the
// image cache. Measured is what the user waits for: the main thread's time
// from the refresh of the page until every picture is painted into an image
// (the page read and its cells read, the thumbnails' URLs looked up, each
// row's picture asked for, and the column painted again whenever the
// provider says that pictures are ready), and the time until the last
// picture is painted, the provider decoding and scaling them on its pool
// meanwhile. Once as a page first shown (its files written since the
// provider last made thumbnails of them), once as a page shown again (the
// provider keeps them). Beside them, the bare way: the 40 files decoded and
// scaled one after the other on one thread, as the main thread once did for
// every page shown.

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Bench.Screen.h"
#include "Qz.Threading.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int WaitMs = 30000;
// A frame at 60 paints a second.
constexpr qint64 FrameMs = 16;

// The files count as written again: the provider's thumbnails of them no
// longer hold.
bool TouchPictures(const TBenchCache& ACache, int ARound)
{
    const QDateTime written = QDateTime::currentDateTime().addSecs(ARound);
    for (const QString& path : ACache.PictureFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(written, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

// Shows page 1 with its pictures, as a grid does: it paints the column again
// when the provider says that pictures changed, at most once a frame (Qt
// gathers the grid's updates into one paint). False when they did not all
// come.
bool ShowPictures(benchmark::State& AState, TBenchScreen& AScreen, double& AMainMs)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = MainThreadCpuMs();
    if (!AScreen.ChangePage([&AScreen] { AScreen.ViewModel().Refresh(); }))
        return false;
    int painted = AScreen.PaintPictures();
    QElapsedTimer frame;
    frame.start();
    while (painted < TBenchCache::PagePictures && wall.elapsed() < WaitMs) {
        const qint64 rest = std::max<qint64>(FrameMs - frame.elapsed(), 1);
        TMainThread::WaitFor(
            [&AScreen, &frame] { return AScreen.PicturesChanged() && frame.elapsed() >= FrameMs; },
            int(rest));
        if (AScreen.PicturesChanged() && frame.elapsed() >= FrameMs) {
            painted = AScreen.PaintPictures();
            frame.restart();
        }
    }
    AMainMs += MainThreadCpuMs() - cpu;
    AState.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    return painted == TBenchCache::PagePictures;
}

void Pictures(benchmark::State& AState, bool AFirstShown)
{
    const int products = int(AState.range(0));
    TBenchScreen& screen = TBenchScreen::Of(products);
    const TBenchCache& cache = TBenchCache::Of(products);
    // Page 1, where the other benchmarks may have left another page shown.
    if (screen.ViewModel().GetPagination().GetPageIndex() != 0)
        screen.ChangePage([&screen] { screen.ViewModel().GetPagination().SetPageIndex(0); });
    double mainMs = 0;
    int round = 0;
    for (auto _ : AState) {
        if (AFirstShown && !TouchPictures(cache, ++round)) {
            AState.SkipWithError("the pictures cannot be touched");
            break;
        }
        if (!ShowPictures(AState, screen, mainMs)) {
            AState.SkipWithError("the pictures did not all come");
            break;
        }
    }
    AState.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
}

void PicturesFirstShown(benchmark::State& AState)
{
    Pictures(AState, true);
}

void PicturesShownAgain(benchmark::State& AState)
{
    Pictures(AState, false);
}

void BareDecode(benchmark::State& AState)
{
    const QStringList files = TBenchCache::Of(int(AState.range(0))).PictureFiles();
    double mainMs = 0;
    for (auto _ : AState) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = MainThreadCpuMs();
        for (const QString& file : files) {
            const QImage thumb
                = QImage(file).scaled(TGridThumbsItem::CThumbSize, TGridThumbsItem::CThumbSize,
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (thumb.isNull())
                AState.SkipWithError("a picture does not decode");
        }
        mainMs += MainThreadCpuMs() - cpu;
        AState.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    AState.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
}

} // namespace

void RegisterPictureBenchmarks(int AProducts)
{
    benchmark::RegisterBenchmark(TBenchNames::PicturesFirst, &PicturesFirstShown)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PicturesAgain, &PicturesShownAgain)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(5);
    benchmark::RegisterBenchmark(TBenchNames::PicturesBare, &BareDecode)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(5);
}
