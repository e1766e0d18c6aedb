// The peak memory of a process that holds the largest cache of the run open
// with page 1 of the products list shown: a child process (this program with
// --memory-probe=<home>) opens the generated cache as the application does,
// makes the products view model and the grid's model, shows the page, reads
// every cell, and prints its peak resident size (VmHWM).

#include "Bench.Cache.h"
#include "Bench.Registry.h"
#include "Qz.Data.Model.h"
#include "Qz.Threading.h"
#include "Shopify.ViewModel.Products.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The peak resident size of this process in kilobytes; 0 when unknown.
qint64 PeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void PeakMemory(benchmark::State& AState)
{
    const QString home = TBenchCache::Of(int(AState.range(0))).Home();
    for (auto _ : AState) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory-probe=") + home});
        if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
            AState.SkipWithError("the memory probe failed");
            return;
        }
        const QList<QByteArray> words = probe.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 2 || words[0] != "PEAK_KB") {
            AState.SkipWithError("the memory probe answered nothing");
            return;
        }
        AState.counters["peak_MB"] = words[1].toDouble() / 1024;
    }
}

} // namespace

int RunPeakMemoryProbe(const char* AHome)
{
    int rows = 0;
    {
        TBenchCache cache(QString::fromLocal8Bit(AHome));
        const std::unique_ptr<TViewModelProducts> viewModel
            = TViewModel::Create<TViewModelProducts>();
        TBindSourceDB bindSource(&viewModel->GetViewData());
        TDataSetModel grid(bindSource.DataSource());
        viewModel->Refresh();
        // The page is read on the pool, and shown on the main thread.
        TMainThread::WaitFor([&grid] { return grid.rowCount() > 0; }, 60000);
        for (int row = 0; row < grid.rowCount(); ++row) {
            for (int column = 0; column < grid.columnCount(); ++column)
                benchmark::DoNotOptimize(grid.data(grid.index(row, column)).toString());
        }
        rows = grid.rowCount();
        // The shared lookups' store queries (there is no store) have ended.
        TQzThreadPool::Global().WaitForDone();
    }
    if (rows != TBenchCache::PageSize)
        return 1;
    std::printf("PEAK_KB %lld\n", PeakResidentKb());
    return 0;
}

void RegisterPeakMemoryBenchmarks(int AProducts)
{
    benchmark::RegisterBenchmark(TBenchNames::PeakMemory, &PeakMemory)
        ->Arg(AProducts)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
}
