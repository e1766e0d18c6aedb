#pragma once

// The benchmarks of the program, by name, and the registration of each group.
// The figures table pairs the application's benchmark of a measure with the
// bare SQLite C API's by these names; a benchmark taking an argument is
// named "<name>/<argument>" in the results.

#include <functional>
#include <string>

struct TBenchNames
{
    // Pages of 50 of the 100,000 cached products: 1, 1000 and this one.
    static constexpr int LastPage = 2000;

    static constexpr const char* PageViewModel = "ProductsPage/ViewModel";
    static constexpr const char* PageCApi = "ProductsPage/CApi";
    static constexpr const char* PageCApiWithImages = "ProductsPage/CApiWithImages";
    static constexpr const char* PageCApiByKey = "ProductsPage/CApiByKey";
    static constexpr const char* PageWriteCacheTask = "PageWrite/CacheTask";
    static constexpr const char* PageWriteCApi = "PageWrite/CApi";
    static constexpr const char* CacheFill = "CacheFill/FakeStore";
    static constexpr const char* PeakMemory = "PeakMemory/PageShown";

    static std::string WithArg(const char* AName, int AArg)
    {
        return std::string(AName) + '/' + std::to_string(AArg);
    }
};

void RegisterProductsPageBenchmarks();
void RegisterPageWriteBenchmarks();
void RegisterCacheFillBenchmarks();
void RegisterPeakMemoryBenchmarks();

// Runs ACleanup when the benchmarks have ended, while the application object
// lives; cleanups run in the reverse order of their adding.
void AddBenchCleanup(std::function<void()> ACleanup);

// The memory benchmark's child process: shows page 1 of the generated cache
// in AHome and prints its peak resident size. Returns the exit code.
int RunPeakMemoryProbe(const char* AHome);
