// The benchmarks of Crateline: how fast a cached page of the products list
// comes up (page 1, a jump to the last page, the next page), how fast its
// pictures follow, how fast a page of the store's answer is written into the
// cache, how close filling the cache comes to the store's throttle, and how
// much memory a process needs with a large cache open. Each measure of the
// application stands beside the bare equivalent (the SQLite C API doing the
// same work on the same file, the pictures decoded one after the other) in
// the same run, so that the ratios hold on a busy machine.
//
// Usage: bench_crateline [--cache-size=N,...] [--bench-data=FOLDER]
//                        [Google Benchmark options], for instance
//   --cache-size=10000,100000,1000000   the cache sizes (100,000 by default)
//   --bench-data=/var/tmp/bench         where the generated caches are kept
//                                       (or CRATELINE_BENCH_DATA)
//   --benchmark_filter=ProductsPage     only the page reads
//   --benchmark_out=figures.json        every run as JSON as well
// Progress goes to standard error; the figures table, medians of the
// repetitions, to standard output at the end.

#include "Bench.Cache.h"
#include "Bench.Registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The figures of one benchmark: the medians of its repetitions (its one run
// without repetitions).
struct TFigures
{
    double RealMs = 0;
    double CpuMs = 0;
    // Coefficient of variation of the real time over the repetitions.
    double Spread = 0;
    std::map<std::string, double> Counters;
    // Each counter summed over the repetitions.
    std::map<std::string, double> Totals;
    std::string Error;
};

double ToMs(double AValue, benchmark::TimeUnit AUnit)
{
    switch (AUnit) {
    case benchmark::kNanosecond:
        return AValue / 1e6;
    case benchmark::kMicrosecond:
        return AValue / 1e3;
    case benchmark::kMillisecond:
        return AValue;
    case benchmark::kSecond:
        return AValue * 1e3;
    }
    return AValue;
}

std::string LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().split(' ').mid(0, 3).join(' ').toStdString();
}

// The number with that many decimals.
std::string Fixed(double AValue, int ADecimals)
{
    return QString::number(AValue, 'f', ADecimals).toStdString();
}

// One line of the table.
struct TLine
{
    std::string Measure;
    std::string Ours;
    std::string Bare;
    std::string Ratio;
    std::string CpuRatio;
    std::string Target;
    std::string Met;
};

// Collects the results and prints the figures table at the end.
class TFiguresReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context& AContext) override
    {
        FStartLoad = LoadAverage();
        std::fprintf(stderr, "%d CPUs at %.0f MHz, load average %s\n", AContext.cpu_info.num_cpus,
                     AContext.cpu_info.cycles_per_second / 1e6, FStartLoad.c_str());
        return true;
    }

    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        for (const Run& run : ARuns) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += '/' + run.run_name.args;
            TFigures& figures = FFigures[name];
            if (run.error_occurred) {
                figures.Error = run.error_message;
                std::fprintf(stderr, "%s: %s\n", name.c_str(), run.error_message.c_str());
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                std::fprintf(stderr, "  %-32s %10.3f ms\n", name.c_str(),
                             ToMs(run.GetAdjustedRealTime(), run.time_unit));
                for (const auto& [counter, value] : run.counters)
                    figures.Totals[counter] += value;
            }
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "cv") {
                // A share, kept as it is.
                figures.Spread = run.real_accumulated_time;
            } else if (single
                       || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
                figures.RealMs = ToMs(run.GetAdjustedRealTime(), run.time_unit);
                figures.CpuMs = ToMs(run.GetAdjustedCPUTime(), run.time_unit);
                for (const auto& [counter, value] : run.counters)
                    figures.Counters[counter] = value;
            }
        }
    }

    void Finalize() override
    {
        std::vector<TLine> lines;
        if (const TFigures* handOver = Find(TBenchNames::HandOver)) {
            lines.push_back({"Hand-over to a pool thread and back, without the read",
                             Millis(*handOver), "-", "-", "-", "(under every page change)", "-"});
        }
        for (const int size : TBenchCache::Sizes()) {
            const std::string products = Count(size) + " products";
            const int lastPage = size / TBenchCache::PageSize;
            PairLine(lines, "Page 1 of 50 to the grid, " + products,
                     TBenchNames::WithArgs(TBenchNames::PageViewModel, size, 1),
                     TBenchNames::WithArgs(TBenchNames::PageCApi, size, 1), 4.0, "<= 4x and < 1 ms",
                     1.0);
            PairLine(lines, "Page 1 and its thumbnails' URLs",
                     TBenchNames::WithArgs(TBenchNames::PageWithUrls, size, 1),
                     TBenchNames::WithArgs(TBenchNames::PageCApiWithImages, size, 1), 0,
                     "(both SELECTs)");
            PairLine(lines, "Jump to the last page, first (bare: by offset)",
                     TBenchNames::WithArgs(TBenchNames::PageJump, size, lastPage),
                     TBenchNames::WithArgs(TBenchNames::PageCApi, size, lastPage), 1.0,
                     "<= 1x (bare offset)");
            PairLine(lines, "Jump to the last page again (by key)",
                     TBenchNames::WithArgs(TBenchNames::PageJumpAgain, size, lastPage),
                     TBenchNames::WithArgs(TBenchNames::PageCApiByKey, size), 0, "< 2 ms", 2.0);
            PairLine(lines, "Next page (by key), " + products,
                     TBenchNames::WithArgs(TBenchNames::PageNext, size),
                     TBenchNames::WithArgs(TBenchNames::PageCApiByKey, size), 4.0,
                     "<= 4x and < 2 ms", 2.0);
            MainThreadLine(lines, "Page change, main thread's part (most of the above)",
                           {TBenchNames::WithArgs(TBenchNames::PageViewModel, size, 1),
                            TBenchNames::WithArgs(TBenchNames::PageWithUrls, size, 1),
                            TBenchNames::WithArgs(TBenchNames::PageJump, size, lastPage),
                            TBenchNames::WithArgs(TBenchNames::PageJumpAgain, size, lastPage),
                            TBenchNames::WithArgs(TBenchNames::PageNext, size)});
            MainThreadLine(lines, "Screen opened to page 1, main thread's part",
                           {TBenchNames::WithArgs(TBenchNames::PageOpen, size)});
            PairLine(lines, "Write 250 products, answer to commit, " + products,
                     TBenchNames::WithArgs(TBenchNames::PageWriteCacheTask, size),
                     TBenchNames::WithArgs(TBenchNames::PageWriteCApi, size), 1.3, "<= 1.3x");
            PairLine(lines, "Count the products (once per cache task)",
                     TBenchNames::WithArgs(TBenchNames::RowCountDataApp, size),
                     TBenchNames::WithArgs(TBenchNames::RowCountCApi, size), 0, "(once a task)");
        }
        const int pictures = TBenchCache::Sizes().first();
        PictureLine(lines, "Page 1 with 40 pictures, main thread",
                    TBenchNames::WithArgs(TBenchNames::PicturesFirst, pictures), "main_ms", 16.0,
                    "<= 16 ms (a frame)");
        PictureLine(lines, "Page 1 with 40 pictures, all painted",
                    TBenchNames::WithArgs(TBenchNames::PicturesFirst, pictures), "", 500.0,
                    "<= 500 ms (2 threads)");
        PictureLine(lines, "Page 1 shown again, main thread",
                    TBenchNames::WithArgs(TBenchNames::PicturesAgain, pictures), "main_ms", 16.0,
                    "<= 16 ms (a frame)");
        FillLine(lines);
        MemoryLine(lines, TBenchCache::Sizes().last());
        Print(lines);
    }

private:
    const TFigures* Find(const std::string& AName) const
    {
        const auto found = FFigures.find(AName);
        return found == FFigures.end() || !found->second.Error.empty() ? nullptr : &found->second;
    }

    static double Counter(const TFigures& AFigures, const char* AName)
    {
        const auto found = AFigures.Counters.find(AName);
        return found == AFigures.Counters.end() ? 0.0 : found->second;
    }

    // 100000 as "100,000".
    static std::string Count(int AValue)
    {
        std::string digits = std::to_string(AValue);
        for (int at = int(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(size_t(at), 1, ',');
        return digits;
    }

    static std::string Millis(const TFigures& AFigures)
    {
        std::string text = Fixed(AFigures.RealMs, 3) + " ms";
        if (AFigures.Spread > 0)
            text += " ±" + Fixed(AFigures.Spread * 100, 0) + "%";
        return text;
    }

    // AMaxRatio 0: no ratio to meet; AMaxMs 0: no time to meet.
    void PairLine(std::vector<TLine>& ALines, const std::string& AMeasure, const std::string& AOurs,
                  const std::string& ABare, double AMaxRatio, const char* ATarget,
                  double AMaxMs = 0) const
    {
        const TFigures* ours = Find(AOurs);
        const TFigures* bare = Find(ABare);
        if (!ours || !bare)
            return;
        const double ratio = ours->RealMs / bare->RealMs;
        const bool hasTarget = AMaxRatio > 0 || AMaxMs > 0;
        const bool met
            = (AMaxRatio <= 0 || ratio <= AMaxRatio) && (AMaxMs <= 0 || ours->RealMs < AMaxMs);
        // Without a target the line is there to compare.
        ALines.push_back({AMeasure, Millis(*ours), Millis(*bare), Fixed(ratio, 2) + "x",
                          Fixed(ours->CpuMs / bare->CpuMs, 2) + "x", ATarget,
                          !hasTarget ? "-"
                              : met  ? "yes"
                                     : "no"});
    }

    // The most main-thread time ("main_ms") a page change of the benchmarks
    // named took; a line without a ratio.
    void MainThreadLine(std::vector<TLine>& ALines, const std::string& AMeasure,
                        const std::vector<std::string>& ANames) const
    {
        double most = -1;
        for (const std::string& name : ANames) {
            if (const TFigures* figures = Find(name))
                most = std::max(most, Counter(*figures, "main_ms"));
        }
        if (most < 0)
            return;
        ALines.push_back({AMeasure, Fixed(most, 3) + " ms", "-", "-", "-", "<= 16 ms (a frame)",
                          most <= 16.0 ? "yes" : "no"});
    }

    // A time of the pictures: the main thread's (ACounter) or until the last
    // is painted (none), against decoding them one after the other.
    void PictureLine(std::vector<TLine>& ALines, const char* AMeasure, const std::string& AOurs,
                     const char* ACounter, double AMaxMs, const char* ATarget) const
    {
        const TFigures* ours = Find(AOurs);
        const TFigures* bare
            = Find(TBenchNames::WithArgs(TBenchNames::PicturesBare, TBenchCache::Sizes().first()));
        if (!ours || !bare)
            return;
        const bool main = ACounter[0] != 0;
        const double ms = main ? Counter(*ours, ACounter) : ours->RealMs;
        const double bareMs = main ? Counter(*bare, ACounter) : bare->RealMs;
        ALines.push_back({AMeasure, Fixed(ms, 3) + " ms", Fixed(bareMs, 3) + " ms decoding",
                          Fixed(ms / bareMs, 2) + "x", "-", ATarget, ms <= AMaxMs ? "yes" : "no"});
    }

    void FillLine(std::vector<TLine>& ALines) const
    {
        const TFigures* fill = Find(TBenchNames::CacheFill);
        if (!fill)
            return;
        const double rate = Counter(*fill, "products_per_s");
        const double bound = Counter(*fill, "bound_per_s");
        const double share = bound > 0 ? rate / bound : 0;
        // A Throttled answer in any repetition counts.
        const auto total = fill->Totals.find("throttled");
        const double throttled = total == fill->Totals.end() ? 0.0 : total->second;
        const bool met = share >= 0.95 && throttled == 0;
        ALines.push_back(
            {"Cache fill, products a second", Fixed(rate, 1) + "/s", Fixed(bound, 1) + "/s bound",
             Fixed(share * 100, 1) + "%",
             "steady " + Fixed(Counter(*fill, "steady_bound_per_s"), 1) + "/s",
             ">= 95% of bound, 0 Throttled",
             std::string(met ? "yes" : "no") + ", " + Fixed(throttled, 0) + " Throttled"});
    }

    void MemoryLine(std::vector<TLine>& ALines, int AProducts) const
    {
        const TFigures* memory = Find(TBenchNames::WithArgs(TBenchNames::PeakMemory, AProducts));
        if (!memory)
            return;
        const double peak = Counter(*memory, "peak_MB");
        ALines.push_back({"Peak memory, " + Count(AProducts) + " cached, page 1 shown",
                          Fixed(peak, 1) + " MB", "-", "-", "-", "< 150 MB",
                          peak > 0 && peak < 150 ? "yes" : "no"});
    }

    void Print(const std::vector<TLine>& ALines) const
    {
        const std::vector<std::string> header {"Measure",     "Crateline", "Bare C API", "Ratio",
                                               "Ratio (CPU)", "Target",    "Met"};
        std::vector<size_t> widths;
        for (const std::string& title : header)
            widths.push_back(title.size());
        const auto cells = [](const TLine& ALine) {
            return std::vector<std::string> {ALine.Measure,  ALine.Ours,   ALine.Bare, ALine.Ratio,
                                             ALine.CpuRatio, ALine.Target, ALine.Met};
        };
        // Display width: the ± sign is two bytes of UTF-8.
        const auto width = [](const std::string& AText) {
            size_t count = 0;
            for (const unsigned char c : AText)
                count += (c & 0xC0) != 0x80;
            return count;
        };
        for (const TLine& line : ALines) {
            const std::vector<std::string> row = cells(line);
            for (size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], width(row[i]));
        }
        const auto print = [&](const std::vector<std::string>& ARow) {
            std::string text = "|";
            for (size_t i = 0; i < ARow.size(); ++i)
                text += ' ' + ARow[i] + std::string(widths[i] - width(ARow[i]), ' ') + " |";
            std::printf("%s\n", text.c_str());
        };
        std::printf("\nCrateline benchmarks: medians of the repetitions (± the spread of the "
                    "real time); load average %s at the start, %s at the end\n\n",
                    FStartLoad.c_str(), LoadAverage().c_str());
        print(header);
        std::vector<std::string> rule;
        for (const size_t w : widths)
            rule.push_back(std::string(w, '-'));
        print(rule);
        for (const TLine& line : ALines)
            print(cells(line));
        for (const auto& [name, figures] : FFigures) {
            if (!figures.Error.empty())
                std::printf("%s failed: %s\n", name.c_str(), figures.Error.c_str());
        }
        std::fflush(stdout);
    }

    std::map<std::string, TFigures> FFigures;
    std::string FStartLoad;
};

std::vector<std::function<void()>>& Cleanups()
{
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}

} // namespace

void AddBenchCleanup(std::function<void()> ACleanup)
{
    Cleanups().push_back(std::move(ACleanup));
}

int main(int argc, char** argv)
{
    const char* const probe = "--memory-probe=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], probe, std::strlen(probe)) == 0) {
            QCoreApplication app(argc, argv);
            return RunPeakMemoryProbe(argv[i] + std::strlen(probe));
        }
    }

    if (!TBenchCache::Configure(argc, argv))
        return 2;
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    RegisterHandOverBenchmark();
    for (const int size : TBenchCache::Sizes()) {
        RegisterProductsPageBenchmarks(size);
        RegisterPageWriteBenchmarks(size);
    }
    RegisterPictureBenchmarks(TBenchCache::Sizes().first());
    RegisterCacheFillBenchmarks();
    RegisterPeakMemoryBenchmarks(TBenchCache::Sizes().last());
    TFiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // What the benchmarks share goes while the application object lives,
    // the last made first.
    while (!Cleanups().empty()) {
        const std::function<void()> cleanup = std::move(Cleanups().back());
        Cleanups().pop_back();
        cleanup();
    }
    return 0;
}
