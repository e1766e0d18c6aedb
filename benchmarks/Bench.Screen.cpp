#include "Bench.Screen.h"

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Qz.SysUtils.Values.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>
#include <time.h>

double MainThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

TBenchScreen& TBenchScreen::Of(int AProducts)
{
    // One at a time, as the application shows one products screen: the
    // screen of another size would take its part of every page change.
    static std::unique_ptr<TBenchScreen> screen;
    if (screen && screen->FProducts != AProducts) {
        TBenchCache::Of(screen->FProducts);
        screen.reset();
    }
    TBenchCache::Of(AProducts);
    if (!screen) {
        screen.reset(new TBenchScreen(AProducts));
        // Before its cache goes; a no-op once another size's has replaced it.
        AddBenchCleanup([AProducts] {
            if (screen && screen->FProducts == AProducts)
                screen.reset();
        });
    }
    return *screen;
}

TBenchScreen::TBenchScreen(int AProducts)
    : FProducts(AProducts)
    , FCanvas(TGridThumbsItem::CThumbSize, TBenchCache::PageSize * TGridThumbsItem::CThumbSize,
              QImage::Format_ARGB32_Premultiplied)
{
    TBenchCache::Of(AProducts);
    TBenchCache::UseThumbsManager(FThumbsManager);
    FViewModel = TViewModel::Create<TViewModelProducts>();
    FThumbs = FThumbsManager->FindItem(TViewModelProducts::CGridName);
    FThumbs->SetOnThumbsChanged([this] { FPicturesChanged = true; });
    FBindSource.SetDataSet(&FViewModel->GetViewData());
    // The columns of the products screen's grid (TChildProducts::DeclareColumns):
    // a grid asks only for the cells of the columns it shows.
    FGrid.SetColumns({{QStringLiteral("image"), QString(), false, true},
                      {QStringLiteral("title"), QStringLiteral("Product title"), false, true},
                      {QStringLiteral("status"), QStringLiteral("Status"), false, true},
                      {QStringLiteral("productType"), QStringLiteral("Product type"), false, true},
                      {QStringLiteral("vendor"), QStringLiteral("Vendor"), false, true}});
    FGrid.SetDataSource(FBindSource.DataSource());
    FViewModel->Subscribe(TQzMessageListenerEvent(this, &TBenchScreen::OnViewModelMessage));
    // Wakes a wait for a page once a second, so that a page that never comes
    // ends it (see ChangePage).
    FWaitTick.start(1000);
}

TBenchScreen::~TBenchScreen()
{
    FViewModel->UnSubscribe(TQzMessageListenerEvent(this, &TBenchScreen::OnViewModelMessage));
}

void TBenchScreen::OnViewModelMessage(TQzMessageID AMsgID, const TMessageBase* /*AData*/)
{
    if (AMsgID == TViewModelMessages::CEndRefresh)
        FRefreshEnded = true;
}

bool TBenchScreen::ChangePage(const std::function<void()>& AChange, double* AMainMs)
{
    constexpr qint64 WaitNs = 60'000'000'000;
    QElapsedTimer wall;
    wall.start();
    const double cpu = MainThreadCpuMs();
    FRefreshEnded = false;
    AChange();
    while (!FRefreshEnded && wall.nsecsElapsed() < WaitNs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    benchmark::DoNotOptimize(PaintGrid());
    FLastChangeSeconds = double(wall.nsecsElapsed()) / 1e9;
    if (AMainMs)
        *AMainMs += MainThreadCpuMs() - cpu;
    return FRefreshEnded;
}

void TBenchScreen::RunPendingWork()
{
    QCoreApplication::processEvents();
}

qsizetype TBenchScreen::PaintGrid() const
{
    // Its date cells look at the local zone once, as in the grid's paint.
    const TLocalTime::TZoneScope zone;
    qsizetype characters = 0;
    for (int row = 0; row < FGrid.rowCount(); ++row) {
        for (int column = 0; column < FGrid.columnCount(); ++column)
            characters += FGrid.data(FGrid.index(row, column)).toString().size();
    }
    return characters;
}

int TBenchScreen::PaintPictures()
{
    FPicturesChanged = false;
    QPainter painter(&FCanvas);
    const int imageColumn = 0;
    int made = 0;
    for (int row = 0; row < FGrid.rowCount(); ++row) {
        const TShopifyID id = FGrid.data(FGrid.index(row, imageColumn)).toString();
        const QImage* picture = FThumbs->GetThumb(id);
        if (!picture)
            continue;
        painter.drawImage(0, row * TGridThumbsItem::CThumbSize, *picture);
        // The placeholders are 48 x 48.
        if (picture->size() == QSize(TGridThumbsItem::CThumbSize, TGridThumbsItem::CThumbSize))
            ++made;
    }
    return made;
}
