// The benchmarks of Crateline: how fast a cached page of the products list
// comes up, how fast a page of the store's answer is written into the cache,
// how close filling the cache comes to the store's throttle, and how much
// memory a process needs with a large cache open. Each measure of the
// application stands beside the bare SQLite C API doing the same work on the
// same file in the same run, so that the ratios hold on a busy machine.
//
// Usage: bench_crateline [Google Benchmark options], for instance
//   --benchmark_filter=ProductsPage   only the page reads
//   --benchmark_out=figures.json      every run as JSON as well
// Progress goes to standard error; the figures table, medians of the
// repetitions, to standard output at the end.

#include "Bench.Registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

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
        PageLine(lines, "Page 1 of 50 products to the grid", 1, 3.0, "<= 3x and < 2 ms", 2.0);
        PairLine(lines, "Page 1, bare also reading the thumbnails",
                 TBenchNames::WithArg(TBenchNames::PageViewModel, 1),
                 TBenchNames::WithArg(TBenchNames::PageCApiWithImages, 1), 0, "(both SELECTs)");
        PageLine(lines, "Page 1000", 1000, 1.5, "<= 1.5x", 0);
        PageLine(lines, "Last page (2000)", TBenchNames::LastPage, 1.5, "<= 1.5x", 0);
        KeyLine(lines);
        PairLine(lines, "Write 250 products, answer to commit", TBenchNames::PageWriteCacheTask,
                 TBenchNames::PageWriteCApi, 2.0, "<= 2x");
        FillLine(lines);
        MemoryLine(lines);
        Print(lines);
    }

private:
    const TFigures* Find(const std::string& AName) const
    {
        const auto found = FFigures.find(AName);
        return found == FFigures.end() || !found->second.Error.empty() ? nullptr : &found->second;
    }

    static std::string Millis(const TFigures& AFigures)
    {
        std::string text = Fixed(AFigures.RealMs, 3) + " ms";
        if (AFigures.Spread > 0)
            text += " ±" + Fixed(AFigures.Spread * 100, 0) + "%";
        return text;
    }

    void PairLine(std::vector<TLine>& ALines, const char* AMeasure, const std::string& AOurs,
                  const std::string& ABare, double AMaxRatio, const char* ATarget,
                  double AMaxMs = 0) const
    {
        const TFigures* ours = Find(AOurs);
        const TFigures* bare = Find(ABare);
        if (!ours || !bare)
            return;
        const double ratio = ours->RealMs / bare->RealMs;
        const bool met = ratio <= AMaxRatio && (AMaxMs <= 0 || ours->RealMs < AMaxMs);
        // Without a ratio to meet the line is there to compare.
        const char* verdict = AMaxRatio <= 0 ? "-" : met ? "yes" : "no";
        ALines.push_back({AMeasure, Millis(*ours), Millis(*bare), Fixed(ratio, 2) + "x",
                          Fixed(ours->CpuMs / bare->CpuMs, 2) + "x", ATarget, verdict});
    }

    void PageLine(std::vector<TLine>& ALines, const char* AMeasure, int APage, double AMaxRatio,
                  const char* ATarget, double AMaxMs) const
    {
        PairLine(ALines, AMeasure, TBenchNames::WithArg(TBenchNames::PageViewModel, APage),
                 TBenchNames::WithArg(TBenchNames::PageCApi, APage), AMaxRatio, ATarget, AMaxMs);
    }

    // The last page asked for by key: against the bare query by offset.
    void KeyLine(std::vector<TLine>& ALines) const
    {
        const TFigures* byKey
            = Find(TBenchNames::WithArg(TBenchNames::PageCApiByKey, TBenchNames::LastPage));
        const TFigures* byOffset
            = Find(TBenchNames::WithArg(TBenchNames::PageCApi, TBenchNames::LastPage));
        if (!byKey || !byOffset)
            return;
        ALines.push_back({"Last page by key (rowid > last shown)", "-", Millis(*byKey),
                          "1/" + Fixed(byOffset->RealMs / byKey->RealMs, 0) + " of offset",
                          "1/" + Fixed(byOffset->CpuMs / byKey->CpuMs, 0), "(what keys give)",
                          "-"});
    }

    void FillLine(std::vector<TLine>& ALines) const
    {
        const TFigures* fill = Find(TBenchNames::CacheFill);
        if (!fill)
            return;
        const auto counter = [fill](const char* AName) {
            const auto found = fill->Counters.find(AName);
            return found == fill->Counters.end() ? 0.0 : found->second;
        };
        const double rate = counter("products_per_s");
        const double bound = counter("bound_per_s");
        const double share = bound > 0 ? rate / bound : 0;
        // A Throttled answer in any repetition counts.
        const auto total = fill->Totals.find("throttled");
        const double throttled = total == fill->Totals.end() ? 0.0 : total->second;
        const bool met = share >= 0.95 && throttled == 0;
        ALines.push_back(
            {"Cache fill, products a second", Fixed(rate, 1) + "/s", Fixed(bound, 1) + "/s bound",
             Fixed(share * 100, 1) + "%",
             "steady " + Fixed(counter("steady_bound_per_s"), 1) + "/s",
             ">= 95% of bound, 0 Throttled",
             std::string(met ? "yes" : "no") + ", " + Fixed(throttled, 0) + " Throttled"});
    }

    void MemoryLine(std::vector<TLine>& ALines) const
    {
        const TFigures* memory = Find(TBenchNames::PeakMemory);
        if (!memory)
            return;
        const auto found = memory->Counters.find("peak_MB");
        const double peak = found == memory->Counters.end() ? 0.0 : found->second;
        ALines.push_back({"Peak memory, 100,000 cached, page 1 shown", Fixed(peak, 1) + " MB", "-",
                          "-", "-", "< 150 MB", peak > 0 && peak < 150 ? "yes" : "no"});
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

    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    RegisterProductsPageBenchmarks();
    RegisterPageWriteBenchmarks();
    RegisterCacheFillBenchmarks();
    RegisterPeakMemoryBenchmarks();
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
