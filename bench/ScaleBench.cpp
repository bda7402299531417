// Times RepairFile on generated damaged PDFs of 100 MB and 1 GB with the same page density
// (20 000 and 200 000 pages, three objects a page) and prints the time per MB of each: work
// that grows linearly with the source keeps the two figures close (within 1.5x).
// Usage: dovrel-bench-scale [FOLDER (default: the temporary folder)]
// Needs about 2.5 GB free in FOLDER; the files are deleted afterwards.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchHost.h"
#include "ScalePdf.h"
#include "engine/PDF_Repair.h"

namespace {

namespace fs = std::filesystem;

struct Figures {
    double seconds = 0;
    double megabytes = 0;
    double peakMegabytes = 0;
    int result = 0;
};

// One job in a child process of its own, so that each size starts with fresh memory and
// reports its own peak.
Figures RepairInChild(const fs::path& source, const fs::path& destination)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        BenchHost host;
        PDF_Repair engine;
        auto start = std::chrono::steady_clock::now();
        Figures figures;
        figures.result = engine.RepairFile(source.string(), SaveInto(destination.string() + "/"), host, nullptr).Written();
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        figures.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;
        ssize_t ignored = ::write(channel[1], &figures, sizeof figures);
        (void)ignored;
        ::_exit(0);
    }
    ::close(channel[1]);
    Figures figures;
    if (::read(channel[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures))
        figures = {};
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

Figures Measure(const fs::path& folder, const std::string& name, int pages)
{
    fs::path source = folder / (name + ".pdf");
    fs::path destination = folder / ("out-" + name);
    fs::create_directories(destination);
    uint64_t bytes = WriteScalePdf(source.string(), pages);
    // The job starts with the source written out and no writes pending.
    ::sync();
    Figures figures = RepairInChild(source, destination);
    figures.megabytes = static_cast<double>(bytes) / 1e6;
    std::printf("%-7s %8d pages %8.1f MB  %7.2f s  %7.2f ms/MB  %6.0f MB/s  peak %5.0f MB  result %d\n", name.c_str(),
                pages, figures.megabytes, figures.seconds, 1000 * figures.seconds / figures.megabytes,
                figures.megabytes / figures.seconds, figures.peakMegabytes, figures.result);
    std::fflush(stdout);
    fs::remove(source);
    fs::remove_all(destination);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    fs::path folder = base / "dovrel-bench-scale";
    fs::remove_all(folder);
    fs::create_directories(folder);

    Figures small = Measure(folder, "100MB", 20000);
    Figures large = Measure(folder, "1GB", 200000);
    fs::remove_all(folder);
    if (small.result != 1 || large.result != 1)
        return 1;
    double ratio = (large.seconds / large.megabytes) / (small.seconds / small.megabytes);
    std::printf("time per MB, 1 GB against 100 MB: %.2fx (linear work keeps this below 1.5x)\n", ratio);
    return 0;
}
