#pragma once

// The benchmarks of the program, by name, and the registration of each group.
// The figures table pairs the application's benchmark of a measure with the
// bare SQLite C API's by these names. A benchmark that runs at several cache
// sizes takes the size as its first argument; its results are named
// "<name>/<size>[/<page>]".

#include <functional>
#include <string>

struct TBenchNames
{
    static constexpr const char* PageViewModel = "ProductsPage/ViewModel";
    static constexpr const char* PageWithUrls = "ProductsPage/ViewModelWithUrls";
    static constexpr const char* PageJump = "ProductsPage/ViewModelJump";
    static constexpr const char* PageJumpAgain = "ProductsPage/ViewModelJumpAgain";
    static constexpr const char* PageNext = "ProductsPage/ViewModelNext";
    static constexpr const char* PageOpen = "ProductsPage/ViewModelOpen";
    static constexpr const char* PageCApi = "ProductsPage/CApi";
    static constexpr const char* PageCApiWithImages = "ProductsPage/CApiWithImages";
    static constexpr const char* PageCApiByKey = "ProductsPage/CApiByKey";
    static constexpr const char* HandOver = "ProductsPage/HandOver";
    static constexpr const char* PageWriteCacheTask = "PageWrite/CacheTask";
    static constexpr const char* PageWriteCApi = "PageWrite/CApi";
    static constexpr const char* RowCountDataApp = "RowCount/DataApp";
    static constexpr const char* RowCountCApi = "RowCount/CApi";
    static constexpr const char* PicturesFirst = "Pictures/FirstShow";
    static constexpr const char* PicturesAgain = "Pictures/ShownAgain";
    static constexpr const char* PicturesBare = "Pictures/BareDecode";
    static constexpr const char* CacheFill = "CacheFill/FakeStore";
    static constexpr const char* PeakMemory = "PeakMemory/PageShown";

    static std::string WithArgs(const char* AName, long long AFirst, long long ASecond = -1)
    {
        std::string name = std::string(AName) + '/' + std::to_string(AFirst);
        if (ASecond >= 0)
            name += '/' + std::to_string(ASecond);
        return name;
    }
};

// The page reads and writes run at the cache size given.
void RegisterProductsPageBenchmarks(int AProducts);
// Once: a pool thread's hand-over back to the main thread, with no work.
void RegisterHandOverBenchmark();
void RegisterPageWriteBenchmarks(int AProducts);
void RegisterPictureBenchmarks(int AProducts);
void RegisterCacheFillBenchmarks();
void RegisterPeakMemoryBenchmarks(int AProducts);

// Runs ACleanup when the benchmarks have ended, while the application object
// lives; cleanups run in the reverse order of their adding.
void AddBenchCleanup(std::function<void()> ACleanup);

// The memory benchmark's child process: shows page 1 of the generated cache
// in AHome and prints its peak resident size. Returns the exit code.
int RunPeakMemoryProbe(const char* AHome);
